#pragma once

#include "DisplayViewWindowHandler.h"

#include <string>

namespace Receiver {

// Session.#.RemoteDisplayWindow.IsVisible: the window shown (at its stored
// position) or hidden.
class IsRemoteDisplayWindowVisibleHandler final : public DisplayViewWindowHandlerBool
{
public:
    explicit IsRemoteDisplayWindowVisibleHandler(DisplayViewWindow& window);
    std::string getPropertyName() const override { return m_propertyName; }
    void updateUi(bool on) override;
    void updateProperty(bool on) override { ZyrUtilities::writeSetting(m_propertyName, on); }

private:
    std::string m_propertyName;
};

} // namespace Receiver
