#pragma once

#include "DisplayViewWindowHandler.h"

#include <string>

namespace Receiver {

// Session.#.RemoteDisplayWindow.ScrollX: the window scrolls its view again from
// its scroll settings.
class ScrollXHandler final : public DisplayViewWindowHandlerInt
{
    Q_OBJECT

public:
    explicit ScrollXHandler(DisplayViewWindow& window);
    std::string getPropertyName() const override { return m_propertyName; }
    void updateUi(int x) override;
    void updateProperty(int x) override { ZyrUtilities::writeSetting(m_propertyName, x); }

private:
    std::string m_propertyName;
    DisplayViewWindow& m_sessionWindow;
};

} // namespace Receiver
