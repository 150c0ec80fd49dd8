/*
 * Ties one boolean setting to a session window: the key kept in m_propertyName is both the name
 * getPropertyName reports and the key updateProperty writes, so the two cannot differ.
 */
#pragma once

#include "DisplayViewWindowHandler.h"

#include <string>

namespace Receiver {

// Session.#.RemoteDisplayWindow.IsHighlightColorEnabled: the view's tint on or off.
class IsHighlightColorEnabledHandler final : public DisplayViewWindowHandlerBool
{
public:
    explicit IsHighlightColorEnabledHandler(DisplayViewWindow& window);
    std::string getPropertyName() const override { return m_propertyName; }
    void updateUi(bool on) override;
    void updateProperty(bool on) override { ZyrUtilities::writeSetting(m_propertyName, on); }

private:
    std::string m_propertyName;
};

} // namespace Receiver
