// A session window's per-session settings: the window's nine handlers, the
// settings they follow and the bindings between them, and the handlers' code.
#include "DisplayView.h"
#include "DisplayViewWindow.h"
#include "HighlightColor.h"
#include "HighlightColorHandler.h"
#include "IsHighlightColorEnabledHandler.h"
#include "IsRemoteDisplayWindowVisibleHandler.h"
#include "LensIsEnabledHandler.h"
#include "RemoteDisplayWindowXHandler.h"
#include "RemoteDisplayWindowYHandler.h"
#include "ScrollBarIsEnabledHandler.h"
#include "ScrollXHandler.h"
#include "ScrollYHandler.h"
#include "SettingKeys.h"
#include "Singleton.h"
#include "UserProperties.h"
#include "ViewSettings.h"
#include "WindowPlacement.h"

namespace Receiver {

namespace {

// The process-wide table, for the free function below, which has no access to the window's own
// m_userProperties.
UserProperties& table()
{
    return *ZyrUtilities::Singleton<UserProperties>::Instance();
}

} // namespace

// Without a view the session number falls back to 0. The handlers call this in their constructors
// and keep the result, so a view attached later does not change their names: the window needs its
// view before setupPerSessionProperties runs. For session 2 the "#" of the template becomes 2.
std::string sessionWindowSettingName(const DisplayViewWindow& window, const char* templ)
{
    const DisplayView* view = window.getDisplayView();
    return table().buildPerSessionPropertyName(templ, view ? view->getSessionId() : 0);
}

// ---- the window's handlers and settings ----

void DisplayViewWindow::setupPerSessionProperties()
{
    // The order of the three stages matters. The handlers come first because registration asks
    // them for the setting names, and the settings must be in the table before
    // initDisplayViewSignals looks them up. Connecting last also keeps the starting position,
    // written during registration, from reaching the x and y handlers through these connections.
    m_highlightColorHandler = new HighlightColorHandler(*this);
    m_isHighlightColorEnabledHandler = new IsHighlightColorEnabledHandler(*this);
    m_isRemoteDisplayWindowVisibleHandler = new IsRemoteDisplayWindowVisibleHandler(*this);
    m_scrollBarIsEnabledHandler = new ScrollBarIsEnabledHandler(*this);
    m_scrollXHandler = new ScrollXHandler(*this);
    m_scrollYHandler = new ScrollYHandler(*this);
    m_lensIsEnabledHandler = new LensIsEnabledHandler(*this);
    m_remoteDisplayWindowXHandler = new RemoteDisplayWindowXHandler(*this);
    m_remoteDisplayWindowYHandler = new RemoteDisplayWindowYHandler(*this);
    addPerSessionProperties();
    initDisplayViewSignals();
}

void DisplayViewWindow::addPerSessionProperties()
{
    using ZyrUtilities::Property;
    // The colour is one string setting holding all four parts, which
    // HighlightColorHandler::updateUi takes apart again.
    m_userProperties->addProperty(m_highlightColorHandler->getPropertyName(), "0.5 128 128 128", Property::String);
    m_userProperties->addProperty(m_isHighlightColorEnabledHandler->getPropertyName(), "0", Property::Bool);
    m_userProperties->addProperty(m_isRemoteDisplayWindowVisibleHandler->getPropertyName(), "1", Property::Bool);
    m_userProperties->addProperty(m_scrollBarIsEnabledHandler->getPropertyName(), "1", Property::Bool);
    m_userProperties->addProperty(m_scrollXHandler->getPropertyName(), "0", Property::Int);
    m_userProperties->addProperty(m_scrollYHandler->getPropertyName(), "0", Property::Int);
    m_userProperties->addProperty(m_lensIsEnabledHandler->getPropertyName(), "0", Property::Bool);
    // The position has no real default. It is registered with a marker value, by which the call at
    // the end of this method recognises that no position has been stored yet.
    m_userProperties->addProperty(m_remoteDisplayWindowXHandler->getPropertyName(), Keys::UnsetWindowPosition,
                                  Property::Int);
    m_userProperties->addProperty(m_remoteDisplayWindowYHandler->getPropertyName(), Keys::UnsetWindowPosition,
                                  Property::Int);
    // Must follow the registration of x and y, since it looks both settings up and fills them in.
    initRemoteDisplayWindowXYPropertyValues();
}

void DisplayViewWindow::initRemoteDisplayWindowXYPropertyValues()
{
    const std::string x = m_remoteDisplayWindowXHandler->getPropertyName();
    const std::string y = m_remoteDisplayWindowYHandler->getPropertyName();
    const ZyrUtilities::QProperty* xSetting = m_userProperties->getProperty(x);
    const ZyrUtilities::QProperty* ySetting = m_userProperties->getProperty(y);
    // The marker is compared as text, in the same form in which it was registered. A setting that
    // cannot be found counts as unset.
    const bool xSet = xSetting && xSetting->slotGetValue() != Keys::UnsetWindowPosition;
    const bool ySet = ySetting && ySetting->slotGetValue() != Keys::UnsetWindowPosition;
    // Only a complete position is kept. If x holds 300 and y is still unset, both are replaced
    // below, so that a stored coordinate is never paired with one from another position.
    if (xSet && ySet)
        return;
    // Stays empty when the table has no list of recent positions; a position is still asked for
    // then, with the empty list.
    std::vector<int> recent;
    if (const ZyrUtilities::QProperty* positions =
            m_userProperties->getProperty(UserProperties::fullName(Keys::RecentWindowPositions)))
        recent = positions->slotGetValueAsIntVector();
    // The session number goes in along with the list; a window without a view uses 0, as in
    // sessionWindowSettingName.
    const QPoint position =
        WindowPlacement::recentPosition(recent, m_displayView ? m_displayView->getSessionId() : 0);
    // Settings are written as text, so a coordinate of 120 is stored as "120".
    ViewSettings::setByName(*m_userProperties, x, std::to_string(position.x()));
    ViewSettings::setByName(*m_userProperties, y, std::to_string(position.y()));
}

namespace {

// Connects the changes of handler's setting to the handler.
template <class H> void follow(UserProperties& table, H* handler)
{
    // A name missing from the table is passed over silently, and that handler then hears of no
    // changes. As the handler is the receiver, Qt drops the connection when either object is
    // destroyed.
    if (ZyrUtilities::QProperty* setting = table.getProperty(handler->getPropertyName()))
        QObject::connect(setting, &ZyrUtilities::QProperty::signalModified, handler, &H::slotPropertyHandler);
}

} // namespace

// Run this once per set of handlers: Qt does not merge equal connections here, so a second run
// would deliver each change twice. The handlers and their settings must exist already.
void DisplayViewWindow::initDisplayViewSignals()
{
    follow(*m_userProperties, m_highlightColorHandler);
    follow(*m_userProperties, m_isHighlightColorEnabledHandler);
    follow(*m_userProperties, m_isRemoteDisplayWindowVisibleHandler);
    follow(*m_userProperties, m_scrollBarIsEnabledHandler);
    follow(*m_userProperties, m_scrollXHandler);
    follow(*m_userProperties, m_scrollYHandler);
    follow(*m_userProperties, m_lensIsEnabledHandler);
    follow(*m_userProperties, m_remoteDisplayWindowXHandler);
    follow(*m_userProperties, m_remoteDisplayWindowYHandler);
}

// There is a handler to return only once setupPerSessionProperties has run; the same holds for the
// getters that follow.
HighlightColorHandler* DisplayViewWindow::getHighlightColorHandler() const
{
    return m_highlightColorHandler;
}

IsHighlightColorEnabledHandler* DisplayViewWindow::getIsHighlightColorEnabledHandler() const
{
    return m_isHighlightColorEnabledHandler;
}

IsRemoteDisplayWindowVisibleHandler* DisplayViewWindow::getIsRemoteDisplayWindowVisibleHandler() const
{
    return m_isRemoteDisplayWindowVisibleHandler;
}

ScrollBarIsEnabledHandler* DisplayViewWindow::getScrollBarIsEnabledHandler() const
{
    return m_scrollBarIsEnabledHandler;
}

ScrollXHandler* DisplayViewWindow::getScrollXHandler() const
{
    return m_scrollXHandler;
}

ScrollYHandler* DisplayViewWindow::getScrollYHandler() const
{
    return m_scrollYHandler;
}

LensIsEnabledHandler* DisplayViewWindow::getLensIsEnabledHandler() const
{
    return m_lensIsEnabledHandler;
}

RemoteDisplayWindowXHandler* DisplayViewWindow::getRemoteDisplayWindowXHandler() const
{
    return m_remoteDisplayWindowXHandler;
}

RemoteDisplayWindowYHandler* DisplayViewWindow::getRemoteDisplayWindowYHandler() const
{
    return m_remoteDisplayWindowYHandler;
}

// ---- the nine handlers ----

HighlightColorHandler::HighlightColorHandler(DisplayViewWindow& window)
    : DisplayViewWindowHandlerString(window),
      m_propertyName(sessionWindowSettingName(window, Keys::SessionWindowHighlightColor))
{
}

// Parses the whole text afresh on each call and hands all four parts to the view together. Without
// a view the colour is dropped here, while the setting keeps its value.
void HighlightColorHandler::updateUi(QString text)
{
    const HighlightColor color = HighlightColor::parse(text.toUtf8().toStdString());
    if (DisplayView* view = m_window.getDisplayView())
        view->setHighlightColor(color.alpha, color.red, color.green, color.blue);
}

IsHighlightColorEnabledHandler::IsHighlightColorEnabledHandler(DisplayViewWindow& window)
    : DisplayViewWindowHandlerBool(window),
      m_propertyName(sessionWindowSettingName(window, Keys::SessionWindowIsHighlightColorEnabled))
{
}

// Passes on the switch alone and leaves the colour setting untouched, so switching off does not
// lose the chosen colour.
void IsHighlightColorEnabledHandler::updateUi(bool on)
{
    if (DisplayView* view = m_window.getDisplayView())
        view->setHighlightColorEnable(on);
}

IsRemoteDisplayWindowVisibleHandler::IsRemoteDisplayWindowVisibleHandler(DisplayViewWindow& window)
    : DisplayViewWindowHandlerBool(window),
      m_propertyName(sessionWindowSettingName(window, Keys::SessionWindowIsVisible))
{
}

void IsRemoteDisplayWindowVisibleHandler::updateUi(bool)
{
    m_window.show();
}

ScrollBarIsEnabledHandler::ScrollBarIsEnabledHandler(DisplayViewWindow& window)
    : DisplayViewWindowHandlerBool(window),
      m_propertyName(sessionWindowSettingName(window, Keys::SessionWindowScrollBarIsEnabled))
{
}

void ScrollBarIsEnabledHandler::updateUi(bool on)
{
    // As-needed bars appear only while the view is larger than the visible area. The off policy
    // hides the bars but does not stop scrolling from code, so setScrollX and setScrollY are not
    // blocked by it.
    const Qt::ScrollBarPolicy policy = on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    m_window.setHorizontalScrollBarPolicy(policy);
    m_window.setVerticalScrollBarPolicy(policy);
}

// The window is held by reference, here and in the other handlers, so it must outlive them.
ScrollXHandler::ScrollXHandler(DisplayViewWindow& window)
    : DisplayViewWindowHandlerInt(window),
      m_propertyName(sessionWindowSettingName(window, Keys::SessionWindowScrollX)), m_sessionWindow(window)
{
}

void ScrollXHandler::updateUi(int x)
{
    m_sessionWindow.setScrollX(x);
}

ScrollYHandler::ScrollYHandler(DisplayViewWindow& window)
    : DisplayViewWindowHandlerInt(window),
      m_propertyName(sessionWindowSettingName(window, Keys::SessionWindowScrollY)), m_sessionWindow(window)
{
}

// Concerns the vertical offset alone; the horizontal one has its own setting and handler, so a
// scroll in both directions arrives as two separate changes.
void ScrollYHandler::updateUi(int y)
{
    m_sessionWindow.setScrollY(y);
}

LensIsEnabledHandler::LensIsEnabledHandler(DisplayViewWindow& window)
    : DisplayViewWindowHandlerBool(window),
      m_propertyName(sessionWindowSettingName(window, Keys::SessionWindowLensIsEnabled))
{
}

RemoteDisplayWindowXHandler::RemoteDisplayWindowXHandler(DisplayViewWindow& window)
    : DisplayViewWindowHandlerInt(window), m_propertyName(sessionWindowSettingName(window, Keys::SessionWindowX)),
      m_sessionWindow(window)
{
}

// The new value is not used directly: the window works out its whole position itself, so a change
// of one coordinate still leads to a move with both.
void RemoteDisplayWindowXHandler::updateUi(int)
{
    m_sessionWindow.moveWindowToPreferredPosition();
}

RemoteDisplayWindowYHandler::RemoteDisplayWindowYHandler(DisplayViewWindow& window)
    : DisplayViewWindowHandlerInt(window), m_propertyName(sessionWindowSettingName(window, Keys::SessionWindowY)),
      m_sessionWindow(window)
{
}

// Makes the same call as the x handler. When x and y are written one after the other, each has its
// own connection, so the window may be asked to move twice, the first time with the old y.
void RemoteDisplayWindowYHandler::updateUi(int)
{
    m_sessionWindow.moveWindowToPreferredPosition();
}

} // namespace Receiver
