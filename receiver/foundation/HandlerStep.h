#pragma once

#include "QProperty.h"

#include <QObject>
#include <QString>

#include <functional>
#include <string>

namespace ZyrUtilities {

// What the setting handlers share (the UI director's global ones and a session
// window's own): the typed reads and writes of a setting, the handler's state
// for the length of one call, and the guard that turns a failing step into one
// log line. GUI thread only.

// A setting's value in a handler's value type (bool, int or QString): the value,
// the default and the typed write.
template <class T> struct PropertyValue;

template <> struct PropertyValue<bool>
{
    static bool read(const QProperty& p) { return p.slotGetValueAsBool(); }
    static bool readDefault(const QProperty& p) { return p.slotGetDefaultValueAsBool(); }
    static void write(QProperty& p, bool value) { p.slotSetValueAsBool(value); }
};

template <> struct PropertyValue<int>
{
    static int read(const QProperty& p) { return p.slotGetValueAsInt(); }
    static int readDefault(const QProperty& p) { return p.slotGetDefaultValueAsInt(); }
    static void write(QProperty& p, int value) { p.slotSetValueAsInt(value); }
};

template <> struct PropertyValue<QString>
{
    static QString read(const QProperty& p) { return p.slotGetValueAsQString(); }
    static QString readDefault(const QProperty& p) { return p.slotGetDefaultValueAsQString(); }
    static void write(QProperty& p, const QString& value) { p.slotSetValue(value); }
};

// The setting of that full name in the receiver's table, or null.
QProperty* findSetting(const std::string& fullName);

// Writes value into the setting of that full name; quietly: with the setting's
// change notification suppressed. False when the table has no such setting.
template <class T> bool writeSetting(const std::string& fullName, const T& value, bool quietly = false)
{
    QProperty* setting = findSetting(fullName);
    if (!setting)
        return false;
    if (!quietly) {
        PropertyValue<T>::write(*setting, value);
        return true;
    }
    setting->m_isSignalSuppressed = true;
    try {
        PropertyValue<T>::write(*setting, value);
    } catch (...) {
        setting->m_isSignalSuppressed = false;
        throw;
    }
    setting->m_isSignalSuppressed = false;
    return true;
}

// A handler's m_state: idle, writing a widget's value into the setting
// (uiHandler), or applying the setting's value (propertyHandler), which is the
// one state that swallows a widget's echo.
enum HandlerState { HandlerIdle = 0, HandlerWritingProperty = 1, HandlerApplyingProperty = 2 };

// Holds a handler's state for one call and leaves it idle at the end, also when
// a step throws: a failed step must not leave every later widget value swallowed.
class HandlerStateScope
{
public:
    HandlerStateScope(int& state, HandlerState value) : m_state(state) { m_state = value; }
    ~HandlerStateScope() { m_state = HandlerIdle; }
    HandlerStateScope(const HandlerStateScope&) = delete;
    HandlerStateScope& operator=(const HandlerStateScope&) = delete;

private:
    int& m_state;
};

// The two directions of a handler H with state state: a setting's value goes to
// the domain first, then to the widgets; a widget's value is written into the
// setting unless it is the echo of a value being applied.
template <class H, class T> void applySettingValue(H& handler, int& state, const T& value)
{
    const HandlerStateScope scope(state, HandlerApplyingProperty);
    handler.updateDomain(value);
    handler.updateUi(value);
}
template <class H, class T> void writeWidgetValue(H& handler, int& state, const T& value)
{
    if (state == HandlerApplyingProperty)
        return;
    const HandlerStateScope scope(state, HandlerWritingProperty);
    handler.updateProperty(value);
}

// Runs one step of a setting handler's Qt slot; a failure (any exception)
// becomes one ERROR line naming the handler's class, the slot and, where the
// slot carries one, the setting, and goes no further: no exception leaves a Qt
// slot.
void runHandlerStep(const QObject& handler, const char* slot, const std::string& setting,
                    const std::function<void()>& work);

// The bodies of the four Qt slots of a handler's typed face (H: the face, T: its
// value type).
template <class T, class H> void handlePropertySlot(H& handler, const QProperty& property)
{
    runHandlerStep(handler, "slotPropertyHandler", property.getId(),
                   [&] { handler.propertyHandler(PropertyValue<T>::read(property)); });
}
template <class H> void handleDefaultUiSlot(H& handler)
{
    runHandlerStep(handler, "slotDefaultUiHandler", std::string(), [&] { handler.defaultUiHandler(); });
}
template <class H> void handleIsMutableSlot(H& handler, const QProperty& property)
{
    runHandlerStep(handler, "slotIsMutablePropertyHandler", property.getId(),
                   [&] { handler.isMutablePropertyHandler(property); });
}
template <class T, class H> void handleUiSlot(H& handler, const T& value)
{
    runHandlerStep(handler, "slotUiHandler", std::string(), [&] { handler.uiHandler(value); });
}

} // namespace ZyrUtilities
