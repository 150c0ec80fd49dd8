#pragma once

#include "DisplayViewWindowHandler.h"

#include <string>

namespace Receiver {

// Session.#.RemoteDisplayWindow.ScrollBar.IsEnabled: both scroll bars shown as
// needed, or never.
class ScrollBarIsEnabledHandler final : public DisplayViewWindowHandlerBool
{
public:
    explicit ScrollBarIsEnabledHandler(DisplayViewWindow& window);
    std::string getPropertyName() const override { return m_propertyName; }
    void updateUi(bool on) override;
    void updateProperty(bool on) override { ZyrUtilities::writeSetting(m_propertyName, on); }

private:
    std::string m_propertyName;
};

} // namespace Receiver
