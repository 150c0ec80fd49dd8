#pragma once

#include "HandlerSupport.h"
#include "VrxMainUI.h"
#include "UIDirectorHandler.h"

#include <functional>
#include <string>
#include <utility>

namespace Receiver {

// A global setting shown in one control-panel widget: updateUi shows the value,
// enableUi follows the setting's own flag while its group's flag (when it has a
// group) is true and otherwise leaves the widget as it is, updateProperty writes
// the widget's value as given. With restoresDefault, the restore-defaults button
// writes the setting's default through uiHandler, as if the widget had been set.
// Base is UIDirectorHandlerBool, ...Int or ...String and T its value type.
// GUI thread only; owned by the UI director.
template <class Base, class T> class PanelItemHandler : public Base
{
public:
    using Show = std::function<void(VrxMainUI&, T)>;
    using Enable = std::function<void(VrxMainUI&, bool)>;

    PanelItemHandler(UIDirector& director, const char* key, Show show, Enable enable,
                     const char* groupKey = nullptr, bool restoresDefault = false)
        : Base(director), m_key(key), m_show(std::move(show)), m_enable(std::move(enable)),
          m_groupKey(groupKey), m_restoresDefault(restoresDefault)
    {}

    void updateUi(T value) override { m_show(panel(), value); }
    void enableUi(bool on) override
    {
        if (!m_groupKey || HandlerSupport::boolSetting(m_groupKey, true))
            m_enable(panel(), on);
    }
    void updateProperty(T value) override { HandlerSupport::writeSetting(m_key, value); }
    void updatePropertyWithDefaultValue() override
    {
        if (!m_restoresDefault)
            return;
        if (const ZyrUtilities::QProperty* p = ZyrUtilities::findSetting(UserProperties::fullName(m_key)))
            this->uiHandler(ZyrUtilities::PropertyValue<T>::readDefault(*p));
    }

protected:
    VrxMainUI& panel() const { return HandlerSupport::panel(this->m_director); }

private:
    const char* m_key;
    Show m_show;
    Enable m_enable;
    const char* m_groupKey;
    bool m_restoresDefault;
};

using PanelSwitchHandler = PanelItemHandler<UIDirectorHandlerBool, bool>;

} // namespace Receiver
