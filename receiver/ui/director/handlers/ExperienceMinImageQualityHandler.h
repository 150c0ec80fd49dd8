#pragma once

#include "ExperienceMinimumHandler.h"

namespace Receiver {

// Experience.MinImageQuality: the panel's minimum quality box; every session's
// minimum image quality. A widget value above ImageCodec.Quality is brought down
// to it (and the box reset).
class ExperienceMinImageQualityHandler final : public ExperienceMinimumHandler
{
    Q_OBJECT

public:
    explicit ExperienceMinImageQualityHandler(UIDirector& director);
    void updateUi(int quality) override;
    void updateDomain(int quality) override;
    void updateProperty(int quality) override;

public slots:
    void slotEnableUi(bool checked) { enableFromAdjustButton(checked); }
};

} // namespace Receiver
