#pragma once

#include "HandlerStep.h"
#include "UserProperties.h"

#include <QString>

#include <string>

namespace Receiver {

class UIDirector;

// A global setting handler: the handler protocol (ZyrUtilities::PropertyHandler)
// bound to one receiver-wide setting and to the UI director, through whose tables
// it reaches its domain (sessions, channels, views, windows) and the control panel.
// GUI thread only; the UI director makes one of each kind, owns it and outlives it.
template <class T>
class UIDirectorHandler : public ZyrUtilities::PropertyHandler<T>
{
public:
    // key: the setting's key without the program prefix ("Audio.IsEnabled").
    UIDirectorHandler(UIDirector& director, const char* key) : m_director(director), m_key(key) {}

    const char* key() const { return m_key; }
    std::string settingName() const override { return UserProperties::fullName(m_key); }

protected:
    // Writes value into the handler's own setting (quietly: no notification follows).
    void writeValue(const T& value, bool quietly = false)
    {
        ZyrUtilities::PropertyHandler<T>::write(settingName(), value, quietly);
    }

    UIDirector& m_director;

private:
    const char* m_key;
};

// The Qt faces of the three handler families: the slots that the settings and
// the widgets connect to. A failure inside a slot is logged and ends there.
class UIDirectorHandlerBool : public UIDirectorHandler<bool>
{
    Q_OBJECT
public:
    using UIDirectorHandler<bool>::UIDirectorHandler;
public slots:
    void slotPropertyHandler(const ZyrUtilities::QProperty& property) { onPropertySlot(property); }
    void slotDefaultUiHandler() { onDefaultSlot(); }
    void slotIsMutablePropertyHandler(const ZyrUtilities::QProperty& property) { onIsMutableSlot(property); }
    void slotUiHandler(bool value) { onUiSlot(value); }
};

class UIDirectorHandlerInt : public UIDirectorHandler<int>
{
    Q_OBJECT
public:
    using UIDirectorHandler<int>::UIDirectorHandler;
public slots:
    void slotPropertyHandler(const ZyrUtilities::QProperty& property) { onPropertySlot(property); }
    void slotDefaultUiHandler() { onDefaultSlot(); }
    void slotIsMutablePropertyHandler(const ZyrUtilities::QProperty& property) { onIsMutableSlot(property); }
    void slotUiHandler(int value) { onUiSlot(value); }
};

class UIDirectorHandlerString : public UIDirectorHandler<QString>
{
    Q_OBJECT
public:
    using UIDirectorHandler<QString>::UIDirectorHandler;
public slots:
    void slotPropertyHandler(const ZyrUtilities::QProperty& property) { onPropertySlot(property); }
    void slotDefaultUiHandler() { onDefaultSlot(); }
    void slotIsMutablePropertyHandler(const ZyrUtilities::QProperty& property) { onIsMutableSlot(property); }
    void slotUiHandler(const QString& value) { onUiSlot(value); }
};

} // namespace Receiver
