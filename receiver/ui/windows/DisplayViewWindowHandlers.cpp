/*
 * Carries changes of a session window's settings to that window or to the display view it hosts.
 * Each constructor builds the full name of its setting once, from a template and the session's
 * number. A changed value comes in through the base class's propertyHandler, which ends in the
 * updateUi given here. The highlight handlers act on the view and skip the change when there is
 * none; the scroll, visibility and position handlers act on the window.
 */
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

namespace Receiver {

std::string sessionWindowSettingName(const DisplayViewWindow& window, const char* templ)
{
    // The number comes from the hosted view, so the view has to be in place before a handler is
    // constructed. Without one the name is built for session 0, and the handler keeps that name.
    const DisplayView* view = window.getDisplayView();
    return ZyrUtilities::Singleton<UserProperties>::Instance()->buildPerSessionPropertyName(
        templ, view ? view->getSessionId() : 0);
}

HighlightColorHandler::HighlightColorHandler(DisplayViewWindow& window)
    : DisplayViewWindowHandlerString(window),
      m_propertyName(sessionWindowSettingName(window, Keys::SessionWindowHighlightColor))
{
}

void HighlightColorHandler::updateUi(QString text)
{
    // Short text still gives a full colour, because missing fields repeat the last one: "0.5 128"
    // yields alpha 0.5 and red, green and blue 128. Empty text yields zero for all four.
    const HighlightColor color = HighlightColor::parse(text.toUtf8().toStdString());
    if (DisplayView* view = m_window.getDisplayView())
        view->setHighlightColor(color.alpha, color.red, color.green, color.blue);
}

IsHighlightColorEnabledHandler::IsHighlightColorEnabledHandler(DisplayViewWindow& window)
    : DisplayViewWindowHandlerBool(window),
      m_propertyName(sessionWindowSettingName(window, Keys::SessionWindowIsHighlightColorEnabled))
{
}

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
    // The value is not looked at: a change to false calls show() as well.
    m_window.show();
}

ScrollBarIsEnabledHandler::ScrollBarIsEnabledHandler(DisplayViewWindow& window)
    : DisplayViewWindowHandlerBool(window),
      m_propertyName(sessionWindowSettingName(window, Keys::SessionWindowScrollBarIsEnabled))
{
}

void ScrollBarIsEnabledHandler::updateUi(bool on)
{
    // AlwaysOff only hides the bars; Qt still lets code move the scroll position. AsNeeded shows a
    // bar only while the view is larger than the visible area.
    const Qt::ScrollBarPolicy policy = on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    m_window.setHorizontalScrollBarPolicy(policy);
    m_window.setVerticalScrollBarPolicy(policy);
}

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

void RemoteDisplayWindowXHandler::updateUi(int)
{
    // The new value is not passed on, because the window takes its position from the stored X and
    // Y together.
    m_sessionWindow.moveWindowToPreferredPosition();
}

RemoteDisplayWindowYHandler::RemoteDisplayWindowYHandler(DisplayViewWindow& window)
    : DisplayViewWindowHandlerInt(window), m_propertyName(sessionWindowSettingName(window, Keys::SessionWindowY)),
      m_sessionWindow(window)
{
}

void RemoteDisplayWindowYHandler::updateUi(int)
{
    m_sessionWindow.moveWindowToPreferredPosition();
}

} // namespace Receiver
