#pragma once

#include "QProperty.h"
#include "Singleton.h"
#include "UserProperties.h"

#include <QObject>
#include <QString>

#include <string>

namespace Receiver {

class UIDirector;

// The value of a setting in a handler's value type, and the write back.
template <class T>
struct HandlerValue;

template <>
struct HandlerValue<bool>
{
    static bool read(const ZyrUtilities::QProperty& p) { return p.slotGetValueAsBool(); }
    static bool readDefault(const ZyrUtilities::QProperty& p) { return p.slotGetDefaultValueAsBool(); }
    static void write(ZyrUtilities::QProperty& p, bool v) { p.slotSetValueAsBool(v); }
};

template <>
struct HandlerValue<int>
{
    static int read(const ZyrUtilities::QProperty& p) { return p.slotGetValueAsInt(); }
    static int readDefault(const ZyrUtilities::QProperty& p) { return p.slotGetDefaultValueAsInt(); }
    static void write(ZyrUtilities::QProperty& p, int v) { p.slotSetValueAsInt(v); }
};

template <>
struct HandlerValue<QString>
{
    static QString read(const ZyrUtilities::QProperty& p) { return p.slotGetValueAsQString(); }
    static QString readDefault(const ZyrUtilities::QProperty& p) { return p.slotGetDefaultValueAsQString(); }
    static void write(ZyrUtilities::QProperty& p, const QString& v) { p.slotSetValue(v); }
};

// Carries one global setting between its widgets, its named setting and the live
// sessions. propertyHandler applies a value to the sessions (updateDomain), then to
// the widgets (updateUi); a widget's change is written into the setting unless it
// is the echo of the handler's own update. This is the handler in its first form:
// the setting steps and the session steps that the UI director relies on; the
// control panel's widget steps come with the control panel.
// GUI thread only; the UI director owns every handler and outlives none.
template <class T>
class UIDirectorHandler
{
public:
    UIDirectorHandler(UIDirector& director, const char* key) : m_director(director), m_key(key) {}
    virtual ~UIDirectorHandler() = default;
    UIDirectorHandler(const UIDirectorHandler&) = delete;
    UIDirectorHandler& operator=(const UIDirectorHandler&) = delete;

    // The setting's key, without the program prefix.
    const std::string& key() const { return m_key; }

    virtual void updateUi(T) {}
    virtual void enableUi(bool) {}
    virtual void updateDomain(T) {}
    // Writes value into the setting.
    virtual void updateProperty(T value)
    {
        if (ZyrUtilities::QProperty* p = property())
            HandlerValue<T>::write(*p, value);
    }
    virtual void updatePropertyWithDefaultValue()
    {
        if (ZyrUtilities::QProperty* p = property())
            HandlerValue<T>::write(*p, HandlerValue<T>::readDefault(*p));
    }

    // Applies value to the sessions, then to the widgets.
    void propertyHandler(T value)
    {
        m_isUpdatingFromProperty = true;
        updateDomain(value);
        updateUi(value);
        m_isUpdatingFromProperty = false;
    }
    // Enables or disables the handler's widgets as the (".IsMutable") setting says.
    void isMutablePropertyHandler(const ZyrUtilities::QProperty& isMutable) { enableUi(isMutable.slotGetValueAsBool()); }
    // A widget's new value: written into the setting unless it echoes propertyHandler.
    void uiHandler(T value)
    {
        if (m_isUpdatingFromProperty)
            return;
        m_isUpdatingFromProperty = true;
        updateProperty(value);
        m_isUpdatingFromProperty = false;
    }

protected:
    // The handler's setting, or null when the table lacks it.
    ZyrUtilities::QProperty* property() const
    {
        return ZyrUtilities::Singleton<UserProperties>::Instance()->getProperty(UserProperties::fullName(m_key));
    }

    UIDirector& m_director;

private:
    std::string m_key;
    bool m_isUpdatingFromProperty = false;
};

// The Qt faces of the three handler families: the slots that settings and
// widgets connect to.
class UIDirectorHandlerBool : public QObject, public UIDirectorHandler<bool>
{
    Q_OBJECT
public:
    using UIDirectorHandler<bool>::UIDirectorHandler;
public slots:
    void slotPropertyHandler(const ZyrUtilities::QProperty& p) { propertyHandler(HandlerValue<bool>::read(p)); }
    void slotDefaultUiHandler() { updatePropertyWithDefaultValue(); }
    void slotIsMutablePropertyHandler(const ZyrUtilities::QProperty& p) { isMutablePropertyHandler(p); }
    void slotUiHandler(bool value) { uiHandler(value); }
};

class UIDirectorHandlerInt : public QObject, public UIDirectorHandler<int>
{
    Q_OBJECT
public:
    using UIDirectorHandler<int>::UIDirectorHandler;
public slots:
    void slotPropertyHandler(const ZyrUtilities::QProperty& p) { propertyHandler(HandlerValue<int>::read(p)); }
    void slotDefaultUiHandler() { updatePropertyWithDefaultValue(); }
    void slotIsMutablePropertyHandler(const ZyrUtilities::QProperty& p) { isMutablePropertyHandler(p); }
    void slotUiHandler(int value) { uiHandler(value); }
};

class UIDirectorHandlerString : public QObject, public UIDirectorHandler<QString>
{
    Q_OBJECT
public:
    using UIDirectorHandler<QString>::UIDirectorHandler;
public slots:
    void slotPropertyHandler(const ZyrUtilities::QProperty& p) { propertyHandler(HandlerValue<QString>::read(p)); }
    void slotDefaultUiHandler() { updatePropertyWithDefaultValue(); }
    void slotIsMutablePropertyHandler(const ZyrUtilities::QProperty& p) { isMutablePropertyHandler(p); }
    void slotUiHandler(const QString& value) { uiHandler(value); }
};

} // namespace Receiver
