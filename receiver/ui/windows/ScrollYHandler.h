#pragma once

#include "DisplayViewWindowHandler.h"

#include <string>

namespace Receiver {

// Session.#.RemoteDisplayWindow.ScrollY: the window scrolls its view again from
// its scroll settings.
class ScrollYHandler final : public DisplayViewWindowHandlerInt
{
    Q_OBJECT

public:
    explicit ScrollYHandler(DisplayViewWindow& window);
    std::string getPropertyName() const override { return m_propertyName; }
    void updateUi(int y) override;
    void updateProperty(int y) override { ZyrUtilities::writeSetting(m_propertyName, y); }

private:
    std::string m_propertyName;
    DisplayViewWindow& m_sessionWindow;
};

} // namespace Receiver
