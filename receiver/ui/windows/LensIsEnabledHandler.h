#pragma once

#include "DisplayViewWindowHandler.h"

#include <string>

namespace Receiver {

// Session.#.RemoteDisplayWindow.Lens.IsEnabled: nothing at once; the window reads
// the setting when it places its view.
class LensIsEnabledHandler final : public DisplayViewWindowHandlerBool
{
public:
    explicit LensIsEnabledHandler(DisplayViewWindow& window);
    std::string getPropertyName() const override { return m_propertyName; }
    void updateProperty(bool on) override { ZyrUtilities::writeSetting(m_propertyName, on); }

private:
    std::string m_propertyName;
};

} // namespace Receiver
