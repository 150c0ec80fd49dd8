#pragma once

#include "HandlerStep.h"

#include <QObject>
#include <QString>

namespace ZyrUtilities {
class QProperty;
}

namespace Receiver {

class UIDirector;

// A global setting handler: it keeps one receiver-wide setting, the widgets that
// show it (control panel, session toolbars) and its domain (the live sessions,
// channels, views and windows it governs) in step:
// - propertyHandler(v): the setting's value v goes to the domain first
//   (updateDomain), then to the widgets (updateUi);
// - isMutablePropertyHandler(flag): enableUi with the flag's value;
// - uiHandler(v): a widget's value v is written into the setting
//   (updateProperty), unless it is the echo of a widget that propertyHandler is
//   just setting;
// - defaultUiHandler(): updatePropertyWithDefaultValue.
// The five steps do nothing here; a concrete handler overrides those it needs. A
// written setting announces its change later, from the event loop, and that
// notification brings the then-current value back through propertyHandler.
//
// Threads: GUI thread only; no lock: m_state only breaks the loop from setting to
// widget and back. Ownership: made without a parent by the UI director, which
// owns it, hands it out through its getters and outlives its users.
template <class T> class UIDirectorHandler : public QObject
{
public:
    explicit UIDirectorHandler(UIDirector& director)
        : QObject(nullptr), m_director(director), m_state(ZyrUtilities::HandlerIdle)
    {
    }
    ~UIDirectorHandler() override {}

    virtual void updateUi(T) {}
    virtual void enableUi(bool) {}
    virtual void updateDomain(T) {}
    virtual void updateProperty(T) {}
    virtual void updatePropertyWithDefaultValue() {}

    void propertyHandler(T value) { ZyrUtilities::applySettingValue(*this, m_state, value); }
    void isMutablePropertyHandler(const ZyrUtilities::QProperty& property)
    {
        enableUi(property.slotGetValueAsBool());
    }
    void uiHandler(T value) { ZyrUtilities::writeWidgetValue(*this, m_state, value); }
    void defaultUiHandler() { updatePropertyWithDefaultValue(); }

protected:
    UIDirector& m_director;
    int m_state;
};

// The Qt faces of the three handler families: the slots that the settings and
// the widgets connect to. A failure inside a slot is logged and ends there.
class UIDirectorHandlerBool : public UIDirectorHandler<bool>
{
    Q_OBJECT
public:
    using UIDirectorHandler<bool>::UIDirectorHandler;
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

class UIDirectorHandlerInt : public UIDirectorHandler<int>
{
    Q_OBJECT
public:
    using UIDirectorHandler<int>::UIDirectorHandler;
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

class UIDirectorHandlerString : public UIDirectorHandler<QString>
{
    Q_OBJECT
public:
    using UIDirectorHandler<QString>::UIDirectorHandler;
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
