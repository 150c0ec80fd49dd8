#pragma once

#include "DisplayViewWindowHandler.h"

#include <string>

namespace Receiver {

// Session.#.RemoteDisplayWindow.HighlightColor: the Setup Mode tint the view
// stores (opacity, red, green, blue); shown the next time the tint is switched on.
class HighlightColorHandler final : public DisplayViewWindowHandlerString
{
public:
    explicit HighlightColorHandler(DisplayViewWindow& window);
    std::string getPropertyName() const override { return m_propertyName; }
    void updateUi(QString text) override;
    void updateProperty(QString text) override { ZyrUtilities::writeSetting(m_propertyName, text); }

private:
    std::string m_propertyName;
};

} // namespace Receiver
