#pragma once

#include "QProperty.h"

#include <QObject>
#include <QString>

#include <functional>
#include <string>

namespace ZyrUtilities {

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

// Runs one step of a setting handler; a failure (any exception) becomes one
// ERROR line naming the handler's class, the step and the setting, and goes no
// further, so no exception leaves a Qt slot. GUI thread.
void runHandlerStep(const QObject& handler, const char* step, const std::string& setting,
                    const std::function<void()>& work);

// The protocol of a setting handler, which keeps a named setting, the widgets that
// show it and its domain (the live sessions, channels, views or windows it
// governs) in step:
// - propertyHandler(v): the setting's value v goes to the domain first
//   (updateDomain), then to the widgets (updateUi);
// - uiHandler(v): a widget's value v is written into the setting (updateProperty),
//   unless it is the echo of a widget that propertyHandler is just setting;
// - isMutablePropertyHandler(flag): enableUi with the flag's value;
// - defaultUiHandler(): updatePropertyWithDefaultValue.
// The five steps do nothing here; a concrete handler overrides those it needs.
// The written setting announces its change later, from the event loop, and that
// notification brings the then-current value back through propertyHandler.
//
// Threads: GUI thread only; no lock: the state below only breaks the loop from
// setting to widget and back. Ownership: made without a parent by the owner of the
// handler (the UI director, a session window), which deletes it.
template <class T> class PropertyHandler : public QObject
{
public:
    // Values of state().
    static constexpr int Idle = 0;
    static constexpr int WritingProperty = 1;  // inside uiHandler
    static constexpr int ApplyingProperty = 2; // inside propertyHandler

    PropertyHandler() : QObject(nullptr) {}
    ~PropertyHandler() override = default;
    PropertyHandler(const PropertyHandler&) = delete;
    PropertyHandler& operator=(const PropertyHandler&) = delete;

    virtual void updateUi(T) {}
    virtual void enableUi(bool) {}
    virtual void updateDomain(T) {}
    virtual void updateProperty(T) {}
    virtual void updatePropertyWithDefaultValue() {}

    void propertyHandler(T value)
    {
        const StateScope scope(m_state, ApplyingProperty);
        updateDomain(value);
        updateUi(value);
    }
    void isMutablePropertyHandler(const QProperty& flag) { enableUi(flag.slotGetValueAsBool()); }
    void uiHandler(T value)
    {
        if (m_state == ApplyingProperty)
            return;
        const StateScope scope(m_state, WritingProperty);
        updateProperty(value);
    }
    void defaultUiHandler() { updatePropertyWithDefaultValue(); }

    int state() const { return m_state; }
    // The full name of the handler's setting, for log lines.
    virtual std::string settingName() const = 0;

    // Writes value into the setting of that full name; quietly: with the setting's
    // change notification suppressed. False when the table has no such setting.
    static bool write(const std::string& fullName, const T& value, bool quietly = false);

protected:
    // The bodies of the four Qt slots of the typed faces (failures logged).
    void onPropertySlot(const QProperty& p)
    {
        runHandlerStep(*this, "slotPropertyHandler", settingName(),
                       [&] { propertyHandler(PropertyValue<T>::read(p)); });
    }
    void onDefaultSlot()
    {
        runHandlerStep(*this, "slotDefaultUiHandler", settingName(), [&] { defaultUiHandler(); });
    }
    void onIsMutableSlot(const QProperty& p)
    {
        runHandlerStep(*this, "slotIsMutablePropertyHandler", settingName(),
                       [&] { isMutablePropertyHandler(p); });
    }
    void onUiSlot(const T& value)
    {
        runHandlerStep(*this, "slotUiHandler", settingName(), [&] { uiHandler(value); });
    }

private:
    // Holds a state for one call and leaves the handler idle at its end, also
    // when a step throws: a failed step must not leave every later widget value
    // swallowed.
    class StateScope
    {
    public:
        StateScope(int& state, int value) : m_state(state) { m_state = value; }
        ~StateScope() { m_state = Idle; }
        StateScope(const StateScope&) = delete;
        StateScope& operator=(const StateScope&) = delete;

    private:
        int& m_state;
    };

    int m_state = Idle;
};

// The setting of that full name in the receiver's table, or null.
QProperty* findSetting(const std::string& fullName);

template <class T>
bool PropertyHandler<T>::write(const std::string& fullName, const T& value, bool quietly)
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

} // namespace ZyrUtilities
