#include "SessionWindowHandlers.h"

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

namespace {

UserProperties& table()
{
    return *ZyrUtilities::Singleton<UserProperties>::Instance();
}

} // namespace

std::string sessionWindowSettingName(const DisplayViewWindow& window, const char* templ)
{
    const DisplayView* view = window.getDisplayView();
    return table().buildPerSessionPropertyName(templ, view ? view->getSessionId() : 0);
}

template <class H>
void SessionWindowHandlers::registerSetting(const H& handler, const char* defaultValue,
                                            ZyrUtilities::Property::Type type)
{
    table().addProperty(handler.getPropertyName(), defaultValue, type);
}

template <class H> void SessionWindowHandlers::follow(H& handler)
{
    if (ZyrUtilities::QProperty* setting = table().getProperty(handler.getPropertyName()))
        QObject::connect(setting, &ZyrUtilities::QProperty::signalModified, &handler, &H::slotPropertyHandler);
}

SessionWindowHandlers::SessionWindowHandlers(DisplayViewWindow& window)
    : m_highlightColor(new HighlightColorHandler(window)),
      m_isHighlightColorEnabled(new IsHighlightColorEnabledHandler(window)),
      m_isVisible(new IsRemoteDisplayWindowVisibleHandler(window)),
      m_scrollBarIsEnabled(new ScrollBarIsEnabledHandler(window)), m_scrollX(new ScrollXHandler(window)),
      m_scrollY(new ScrollYHandler(window)), m_lensIsEnabled(new LensIsEnabledHandler(window)),
      m_x(new RemoteDisplayWindowXHandler(window)), m_y(new RemoteDisplayWindowYHandler(window))
{
    // All nine exist before their settings are registered, in the same order.
    using ZyrUtilities::Property;
    registerSetting(*m_highlightColor, "0.5 128 128 128", Property::String);
    registerSetting(*m_isHighlightColorEnabled, "0", Property::Bool);
    registerSetting(*m_isVisible, "1", Property::Bool);
    registerSetting(*m_scrollBarIsEnabled, "1", Property::Bool);
    registerSetting(*m_scrollX, "0", Property::Int);
    registerSetting(*m_scrollY, "0", Property::Int);
    registerSetting(*m_lensIsEnabled, "0", Property::Bool);
    registerSetting(*m_x, Keys::UnsetWindowPosition, Property::Int);
    registerSetting(*m_y, Keys::UnsetWindowPosition, Property::Int);
}

void SessionWindowHandlers::connectSettings()
{
    follow(*m_highlightColor);
    follow(*m_isHighlightColorEnabled);
    follow(*m_isVisible);
    follow(*m_scrollBarIsEnabled);
    follow(*m_scrollX);
    follow(*m_scrollY);
    follow(*m_lensIsEnabled);
    follow(*m_x);
    follow(*m_y);
}

SessionWindowHandlers::~SessionWindowHandlers() = default;

// ---- the nine handlers ----

HighlightColorHandler::HighlightColorHandler(DisplayViewWindow& window)
    : DisplayViewWindowHandlerString(window),
      m_propertyName(sessionWindowSettingName(window, Keys::SessionWindowHighlightColor))
{
}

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
