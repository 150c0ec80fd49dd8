#pragma once

#include "HandlerStep.h"

#include <QString>

#include <string>

namespace Receiver {

class DisplayViewWindow;

// A per-session window setting handler: the handler protocol
// (ZyrUtilities::PropertyHandler) bound to one session window and to a setting
// of that window's session ("Tralvic.Session.<n>.RemoteDisplayWindow...."). A
// change of the setting reaches the window or its view through propertyHandler.
// GUI thread only; the window makes its handlers when its view is put into it and
// deletes them before itself.
template <class T> class DisplayViewWindowHandler : public ZyrUtilities::PropertyHandler<T>
{
public:
    explicit DisplayViewWindowHandler(DisplayViewWindow& window) : m_window(window) {}

    // The setting's full name; empty here.
    virtual std::string getPropertyName() const { return std::string(); }
    std::string settingName() const override { return getPropertyName(); }

protected:
    DisplayViewWindow& m_window;
};

// The Qt faces of the three families: the slots the settings connect to. A
// failure inside a slot is logged and ends there.
class DisplayViewWindowHandlerBool : public DisplayViewWindowHandler<bool>
{
    Q_OBJECT
public:
    using DisplayViewWindowHandler<bool>::DisplayViewWindowHandler;
public slots:
    void slotPropertyHandler(const ZyrUtilities::QProperty& property) { onPropertySlot(property); }
    void slotDefaultUiHandler() { onDefaultSlot(); }
    void slotIsMutablePropertyHandler(const ZyrUtilities::QProperty& property)
    {
        onIsMutableSlot(property);
    }
    void slotUiHandler(bool value) { onUiSlot(value); }
};

class DisplayViewWindowHandlerInt : public DisplayViewWindowHandler<int>
{
    Q_OBJECT
public:
    using DisplayViewWindowHandler<int>::DisplayViewWindowHandler;
public slots:
    void slotPropertyHandler(const ZyrUtilities::QProperty& property) { onPropertySlot(property); }
    void slotDefaultUiHandler() { onDefaultSlot(); }
    void slotIsMutablePropertyHandler(const ZyrUtilities::QProperty& property)
    {
        onIsMutableSlot(property);
    }
    void slotUiHandler(int value) { onUiSlot(value); }
};

class DisplayViewWindowHandlerString : public DisplayViewWindowHandler<QString>
{
    Q_OBJECT
public:
    using DisplayViewWindowHandler<QString>::DisplayViewWindowHandler;
public slots:
    void slotPropertyHandler(const ZyrUtilities::QProperty& property) { onPropertySlot(property); }
    void slotDefaultUiHandler() { onDefaultSlot(); }
    void slotIsMutablePropertyHandler(const ZyrUtilities::QProperty& property)
    {
        onIsMutableSlot(property);
    }
    void slotUiHandler(const QString& value) { onUiSlot(value); }
};

} // namespace Receiver
