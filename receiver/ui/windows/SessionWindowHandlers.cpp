#include "SessionWindowHandlers.h"

#include "DisplayView.h"
#include "DisplayViewWindow.h"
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

} // namespace Receiver
