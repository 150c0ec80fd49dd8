#pragma once

#include "ExperienceMinimumHandler.h"
#include "HandlerSupport.h"

namespace Receiver {

// Experience.MinUpdateRate: the panel's minimum rate box; every session's minimum
// update rate (no ceiling).
class ExperienceMinUpdateRateHandler final : public ExperienceMinimumHandler
{
    Q_OBJECT

public:
    explicit ExperienceMinUpdateRateHandler(UIDirector& director);
    void updateUi(int rate) override;
    void updateDomain(int rate) override;
    void updateProperty(int rate) override { HandlerSupport::writeSetting(m_key, rate); }

public slots:
    void slotEnableUi(bool checked) { enableFromAdjustButton(checked); }
};

} // namespace Receiver
