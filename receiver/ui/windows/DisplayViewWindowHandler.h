#pragma once

#include "HandlerStep.h"

#include <QObject>
#include <QString>

#include <string>

namespace Receiver {

class DisplayViewWindow;

// The full name of one of the window's per-session settings: "Tralvic." and the
// template ("Session.#.RemoteDisplayWindow.ScrollX") with the number of the
// window's session for the "#" (a template without ".#." as it is).
std::string sessionWindowSettingName(const DisplayViewWindow& window, const char* templ);

// A per-session window setting handler: it carries a change of one setting of
// the window's session ("Tralvic.Session.<n>.RemoteDisplayWindow....") to the
// window or its view (propertyHandler: updateDomain, then updateUi), and writes
// a value from the window side into the setting (uiHandler: updateProperty,
// unless it is the echo of a value being applied). The steps do nothing here,
// and the setting's name is empty; a concrete handler overrides what it needs.
//
// Threads: GUI thread only; no lock: m_state only breaks the loop from setting
// to window and back. Ownership: made without a parent by its window when the
// window's view is put into it; the window deletes it.
template <class T> class DisplayViewWindowHandler : public QObject
{
public:
    explicit DisplayViewWindowHandler(DisplayViewWindow& window)
        : QObject(nullptr), m_window(window), m_state(ZyrUtilities::HandlerIdle)
    {
    }

    // The setting's full name.
    virtual std::string getPropertyName() const { return std::string(); }
    virtual void updateUi(T) {}
    virtual void enableUi(bool) {}
    virtual void updateDomain(T) {}
    virtual void updateProperty(T) {}
    virtual void updatePropertyWithDefaultValue() {}

    void propertyHandler(T value) { ZyrUtilities::applySettingValue(*this, m_state, value); }
    void defaultUiHandler() { updatePropertyWithDefaultValue(); }
    void isMutablePropertyHandler(const ZyrUtilities::QProperty& property)
    {
        enableUi(property.slotGetValueAsBool());
    }
    void uiHandler(T value) { ZyrUtilities::writeWidgetValue(*this, m_state, value); }

protected:
    DisplayViewWindow& m_window;
    int m_state;
};

// The Qt faces of the three families: the slots the settings connect to. A
// failure inside a slot is logged and ends there.
class DisplayViewWindowHandlerBool : public DisplayViewWindowHandler<bool>
{
    Q_OBJECT
public:
    using DisplayViewWindowHandler<bool>::DisplayViewWindowHandler;
public slots:
    void slotPropertyHandler(const ZyrUtilities::QProperty& property)
    {
        ZyrUtilities::handlePropertySlot<bool>(*this, property);
    }
    void slotDefaultUiHandler() { ZyrUtilities::handleDefaultUiSlot(*this); }
    void slotIsMutablePropertyHandler(const ZyrUtilities::QProperty& property)
    {
        ZyrUtilities::handleIsMutableSlot(*this, property);
    }
    void slotUiHandler(bool val) { ZyrUtilities::handleUiSlot(*this, val); }
};

class DisplayViewWindowHandlerInt : public DisplayViewWindowHandler<int>
{
    Q_OBJECT
public:
    using DisplayViewWindowHandler<int>::DisplayViewWindowHandler;
public slots:
    void slotPropertyHandler(const ZyrUtilities::QProperty& property)
    {
        ZyrUtilities::handlePropertySlot<int>(*this, property);
    }
    void slotDefaultUiHandler() { ZyrUtilities::handleDefaultUiSlot(*this); }
    void slotIsMutablePropertyHandler(const ZyrUtilities::QProperty& property)
    {
        ZyrUtilities::handleIsMutableSlot(*this, property);
    }
    void slotUiHandler(int val) { ZyrUtilities::handleUiSlot(*this, val); }
};

class DisplayViewWindowHandlerString : public DisplayViewWindowHandler<QString>
{
    Q_OBJECT
public:
    using DisplayViewWindowHandler<QString>::DisplayViewWindowHandler;
public slots:
    void slotPropertyHandler(const ZyrUtilities::QProperty& property)
    {
        ZyrUtilities::handlePropertySlot<QString>(*this, property);
    }
    void slotDefaultUiHandler() { ZyrUtilities::handleDefaultUiSlot(*this); }
    void slotIsMutablePropertyHandler(const ZyrUtilities::QProperty& property)
    {
        ZyrUtilities::handleIsMutableSlot(*this, property);
    }
    void slotUiHandler(const QString& val) { ZyrUtilities::handleUiSlot(*this, val); }
};

} // namespace Receiver
