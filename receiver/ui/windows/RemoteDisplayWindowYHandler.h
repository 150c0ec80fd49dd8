#pragma once

#include "DisplayViewWindowHandler.h"

#include <string>

namespace Receiver {

// Session.#.RemoteDisplayWindow.Y: the window goes to its stored position. The
// window writes the setting itself; nothing is written from here.
class RemoteDisplayWindowYHandler final : public DisplayViewWindowHandlerInt
{
    Q_OBJECT

public:
    explicit RemoteDisplayWindowYHandler(DisplayViewWindow& window);
    std::string getPropertyName() const override { return m_propertyName; }
    void updateUi(int y) override;

private:
    std::string m_propertyName;
    DisplayViewWindow& m_sessionWindow;
};

} // namespace Receiver
