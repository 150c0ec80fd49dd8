// The setting-handler protocol on a real setting of the receiver's table: the
// domain before the widgets, the widget echo swallowed, a widget value coming
// back only through the setting's notification, quiet writes, and a failing step
// that is logged without leaving the slot or the handler stuck.
#include "LogCapture.h"
#include "HandlerStep.h"
#include "SettingsTestSupport.h"
#include "Singleton.h"
#include "UserProperties.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using SettingsTest::deliverPosted;
using ZyrUtilities::PropertyHandler;
using ZyrUtilities::QProperty;

const char kName[] = "Tralvic.Test.Handled";

// Records each step with the value and the state it ran in; its widget echoes
// every shown value back (value + 1), as a slider does when it is set.
class RecordingHandler final : public PropertyHandler<int>
{
public:
    void updateUi(int value) override
    {
        steps.push_back("ui " + std::to_string(value) + " state " + std::to_string(state()));
        uiHandler(value + 1);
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
        write(kName, value);
    }
    void enableUi(bool on) override { steps.push_back(on ? "enable" : "disable"); }
    std::string settingName() const override { return kName; }

    // What the Qt face's slot does with a delivered notification.
    void deliver(const QProperty& p) { onPropertySlot(p); }

    std::vector<std::string> steps;
    bool failNext = false;
};

// Overrides none of the five steps.
class IdleHandler final : public PropertyHandler<bool>
{
public:
    std::string settingName() const override { return kName; }
};

class HandlerProtocol : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto* table = ZyrUtilities::Singleton<Receiver::UserProperties>::Instance();
        setting = table->getProperty(kName);
        if (!setting) {
            setting = new QProperty(kName, "0", ZyrUtilities::Property::Int, true, false);
            table->add(setting);
        }
        setting->slotSetValueAsInt(0);
        deliverPosted();
        connection = QObject::connect(setting, &QProperty::signalModified,
                                      [this](const QProperty& p) { handler.deliver(p); });
    }
    void TearDown() override { QObject::disconnect(connection); }

    QProperty* setting = nullptr;
    RecordingHandler handler;
    QMetaObject::Connection connection;
};

TEST_F(HandlerProtocol, applies_the_domain_before_the_widgets_and_swallows_their_echo)
{
    handler.propertyHandler(40);
    EXPECT_EQ(handler.steps, (std::vector<std::string>{"domain 40", "ui 40 state 2"}));
    EXPECT_EQ(handler.state(), RecordingHandler::Idle);
    EXPECT_EQ(setting->slotGetValueAsInt(), 0); // the echo wrote nothing
}

TEST_F(HandlerProtocol, a_widget_value_reaches_the_domain_only_through_the_setting)
{
    handler.uiHandler(7);
    EXPECT_EQ(handler.steps, (std::vector<std::string>{"property 7 state 1"}));
    EXPECT_EQ(setting->slotGetValueAsInt(), 7);
    deliverPosted();
    EXPECT_EQ(handler.steps,
              (std::vector<std::string>{"property 7 state 1", "domain 7", "ui 7 state 2"}));

    // The same value again changes nothing, so nothing follows.
    handler.steps.clear();
    handler.uiHandler(7);
    deliverPosted();
    EXPECT_EQ(handler.steps, (std::vector<std::string>{"property 7 state 1"}));
}

TEST_F(HandlerProtocol, every_notification_carries_the_value_current_when_it_is_delivered)
{
    setting->slotSetValueAsInt(1);
    setting->slotSetValueAsInt(2);
    deliverPosted();
    ASSERT_FALSE(handler.steps.empty());
    for (const std::string& step : handler.steps)
        EXPECT_NE(step.find(" 2"), std::string::npos) << step;
    EXPECT_EQ(handler.steps.back(), "ui 2 state 2");
}

TEST_F(HandlerProtocol, a_quiet_write_is_stored_and_announced_to_nobody)
{
    EXPECT_TRUE(RecordingHandler::write(kName, 12, true));
    deliverPosted();
    EXPECT_EQ(setting->slotGetValueAsInt(), 12);
    EXPECT_TRUE(handler.steps.empty());
    EXPECT_FALSE(setting->m_isSignalSuppressed);
    EXPECT_FALSE(RecordingHandler::write("Tralvic.Test.Missing", 1));
}

TEST_F(HandlerProtocol, a_failing_step_is_logged_and_leaves_the_handler_usable)
{
    TestSupport::LogCapture log(2);
    handler.failNext = true;
    setting->slotSetValueAsInt(5);
    deliverPosted(); // the slot's work throws; nothing leaves the slot
    EXPECT_TRUE(
        log.contains("ERROR - QObject::slotPropertyHandler: Tralvic.Test.Handled: sender gone"))
        << log.text();
    EXPECT_EQ(handler.state(), RecordingHandler::Idle);
    handler.uiHandler(6);
    EXPECT_EQ(setting->slotGetValueAsInt(), 6);
}

TEST(HandlerWithoutSteps, accepts_every_call_and_does_nothing)
{
    IdleHandler handler;
    QProperty flag("Tralvic.Test.Flag", "0", ZyrUtilities::Property::Bool, true, false);
    handler.propertyHandler(true);
    handler.uiHandler(true);
    handler.isMutablePropertyHandler(flag);
    handler.defaultUiHandler();
    EXPECT_EQ(handler.state(), IdleHandler::Idle);
}

} // namespace
