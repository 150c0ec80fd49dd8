#pragma once

#include "UIDirectorHandler.h"

namespace Receiver {

// ImageCodec.Quality: every toolbar's quality slider and the panel's slider;
// every connected session's codec quality at its sender. A quality written from
// a widget also lowers Experience.MinImageQuality to it when the minimum is
// higher (a write from elsewhere leaves the minimum alone).
class ImageCodecQualityHandler final : public UIDirectorHandlerInt
{
public:
    explicit ImageCodecQualityHandler(UIDirector& director);
    void updateUi(int quality) override;
    void enableUi(bool on) override;
    void updateDomain(int quality) override;
    void updateProperty(int quality) override;
};

} // namespace Receiver
