// The protocol both setting-handler templates follow (the UI director's global
// handlers and a session window's own), through their Qt faces on a real
// setting: the domain before the widgets, the widget echo swallowed, a widget
// value reaching the domain only through the setting's notification, the value
// current when that is delivered, and a failing step logged without leaving the
// slot or the handler stuck.
#include "DirectorFixture.h"

#include "DisplayViewWindow.h"
#include "DisplayViewWindowHandler.h"
#include "Singleton.h"
#include "UIDirectorHandler.h"
#include "UserProperties.h"
#include "XvfbGuard.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace DirectorTest {
namespace {

using ZyrUtilities::QProperty;

// A per-session setting, as a session window has them.
const char kName[] = "Tralvic.Session.97.Test.Handled";

// Records each step with the value and the state it ran in; its widget echoes
// every shown value back (value + 1), as a slider does when it is set.
template <class Face> class RecordingHandler final : public Face
{
public:
    using Face::Face;

    void updateUi(int value) override
    {
        steps.push_back("ui " + std::to_string(value) + " state " + std::to_string(state()));
        this->uiHandler(value + 1);
    }
    void updateDomain(int value) override
    {
        if (failNext) {
            failNext = false;
            throw std::runtime_error("sender gone");
        }
        steps.push_back("domain " + std::to_string(value));
    }
    void updateProperty(int value) override
    {
        steps.push_back("property " + std::to_string(value) + " state " + std::to_string(state()));
        ZyrUtilities::writeSetting(kName, value);
    }
    void enableUi(bool on) override { steps.push_back(on ? "enable" : "disable"); }

    int state() const { return this->m_state; }

    std::vector<std::string> steps;
    bool failNext = false;
};

// Overrides none of the steps.
template <class Face> class IdleHandler final : public Face
{
public:
    using Face::Face;
    int state() const { return this->m_state; }
};

template <class Face> class HandlerProtocol : public DirectorFixture
{
protected:
    void SetUp() override
    {
        REQUIRE_X_DISPLAY();
        Receiver::UIDirector& director = makeDirector(0);
        window.reset(new Receiver::DisplayViewWindow(director));
        auto* table = ZyrUtilities::Singleton<Receiver::UserProperties>::Instance();
        ASSERT_TRUE(table->addProperty(kName, "0", ZyrUtilities::Property::Int));
        setting = table->getProperty(kName);
        setting->slotSetValueAsInt(0);
        deliverPosted();
        handler.reset(new RecordingHandler<Face>(owner()));
        QObject::connect(setting, &QProperty::signalModified, handler.get(), &Face::slotPropertyHandler);
    }
    void TearDown() override
    {
        handler.reset();
        window.reset();
    }

    // What a handler of the face is made for: the director or a session window.
    auto& owner()
    {
        if constexpr (std::is_same<Face, Receiver::UIDirectorHandlerInt>::value)
            return *m_director;
        else
            return *window;
    }

    std::unique_ptr<Receiver::DisplayViewWindow> window;
    QProperty* setting = nullptr;
    std::unique_ptr<RecordingHandler<Face>> handler;
};

using Faces = ::testing::Types<Receiver::UIDirectorHandlerInt, Receiver::DisplayViewWindowHandlerInt>;
TYPED_TEST_SUITE(HandlerProtocol, Faces);

TYPED_TEST(HandlerProtocol, applies_the_domain_before_the_widgets_and_swallows_their_echo)
{
    auto& handler = *this->handler;
    handler.propertyHandler(40);
    EXPECT_EQ(handler.steps, (std::vector<std::string>{"domain 40", "ui 40 state 2"}));
    EXPECT_EQ(handler.state(), ZyrUtilities::HandlerIdle);
    EXPECT_EQ(this->setting->slotGetValueAsInt(), 0); // the echo wrote nothing
}

TYPED_TEST(HandlerProtocol, a_widget_value_reaches_the_domain_only_through_the_setting)
{
    auto& handler = *this->handler;
    handler.slotUiHandler(7);
    EXPECT_EQ(handler.steps, (std::vector<std::string>{"property 7 state 1"}));
    EXPECT_EQ(this->setting->slotGetValueAsInt(), 7);
    deliverPosted();
    EXPECT_EQ(handler.steps, (std::vector<std::string>{"property 7 state 1", "domain 7", "ui 7 state 2"}));

    // The same value again changes nothing, so nothing follows.
    handler.steps.clear();
    handler.slotUiHandler(7);
    deliverPosted();
    EXPECT_EQ(handler.steps, (std::vector<std::string>{"property 7 state 1"}));
}

TYPED_TEST(HandlerProtocol, every_notification_carries_the_value_current_when_it_is_delivered)
{
    this->setting->slotSetValueAsInt(1);
    this->setting->slotSetValueAsInt(2);
    deliverPosted();
    const std::vector<std::string>& steps = this->handler->steps;
    ASSERT_FALSE(steps.empty());
    for (const std::string& step : steps)
        EXPECT_NE(step.find(" 2"), std::string::npos) << step;
    EXPECT_EQ(steps.back(), "ui 2 state 2");
}

TYPED_TEST(HandlerProtocol, a_flag_enables_the_widgets_and_a_default_asks_for_nothing_here)
{
    auto& handler = *this->handler;
    QProperty flag("Tralvic.Session.97.Test.Handled.IsMutable", "0", ZyrUtilities::Property::Bool, true, false);
    handler.slotIsMutablePropertyHandler(flag);
    handler.slotDefaultUiHandler();
    EXPECT_EQ(handler.steps, (std::vector<std::string>{"disable"}));
}

TYPED_TEST(HandlerProtocol, a_failing_step_is_logged_and_leaves_the_handler_usable)
{
    auto& handler = *this->handler;
    handler.failNext = true;
    this->setting->slotSetValueAsInt(5);
    deliverPosted(); // the slot's work throws; nothing leaves the slot
    EXPECT_TRUE(this->m_log.contains("::RecordingHandler<Receiver::") &&
                this->m_log.contains(">::slotPropertyHandler: Tralvic.Session.97.Test.Handled: sender gone"))
        << this->m_log.text();
    EXPECT_EQ(handler.state(), ZyrUtilities::HandlerIdle);
    handler.slotUiHandler(6);
    EXPECT_EQ(this->setting->slotGetValueAsInt(), 6);
}

TYPED_TEST(HandlerProtocol, a_handler_without_steps_accepts_every_call_and_does_nothing)
{
    IdleHandler<TypeParam> idle(this->owner());
    QProperty flag("Tralvic.Test.Flag", "0", ZyrUtilities::Property::Bool, true, false);
    idle.slotPropertyHandler(*this->setting);
    idle.slotUiHandler(3);
    idle.slotIsMutablePropertyHandler(flag);
    idle.slotDefaultUiHandler();
    EXPECT_EQ(idle.state(), ZyrUtilities::HandlerIdle);
    EXPECT_EQ(this->setting->slotGetValueAsInt(), 0);
}

} // namespace
} // namespace DirectorTest
