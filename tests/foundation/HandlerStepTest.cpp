// What the setting handlers share, on a real setting of the receiver's table:
// typed and quiet writes, a failing slot step logged with the handler's own
// class without leaving the slot, and the state held for one call only.
#include "HandlerStep.h"
#include "LogCapture.h"
#include "SettingsTestSupport.h"
#include "Singleton.h"
#include "UserProperties.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace HandlerStepTest {

using SettingsTest::deliverPosted;
using ZyrUtilities::QProperty;

const char kName[] = "Tralvic.Test.Stepped";

class SteppedSetting : public ::testing::Test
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
        changes.reset(new SettingsTest::SignalCounter(*setting));
    }

    QProperty* setting = nullptr;
    std::unique_ptr<SettingsTest::SignalCounter> changes;
};

TEST_F(SteppedSetting, a_write_is_announced_later_and_a_quiet_one_to_nobody)
{
    EXPECT_TRUE(ZyrUtilities::writeSetting(kName, 7));
    EXPECT_EQ(0, changes->count) << "announced from the event loop, not inside the write";
    deliverPosted();
    EXPECT_EQ(1, changes->count);
    EXPECT_TRUE(ZyrUtilities::writeSetting(kName, 12, true));
    deliverPosted();
    EXPECT_EQ(12, setting->slotGetValueAsInt());
    EXPECT_EQ(1, changes->count);
    EXPECT_FALSE(setting->m_isSignalSuppressed);
    EXPECT_FALSE(ZyrUtilities::writeSetting("Tralvic.Test.Missing", 1));
}

// A handler class of its own, without a meta-object of its own.
class SomeHandler final : public QObject
{
};

TEST(HandlerSlotStep, a_failure_is_one_error_line_naming_the_handlers_class_and_the_setting)
{
    TestSupport::LogCapture log(2);
    SomeHandler handler;
    ZyrUtilities::runHandlerStep(handler, "slotPropertyHandler", kName, [] { throw std::runtime_error("gone"); });
    ZyrUtilities::runHandlerStep(handler, "slotUiHandler", std::string(), [] { throw 3; });
    EXPECT_TRUE(log.contains("ERROR - HandlerStepTest::SomeHandler::slotPropertyHandler: Tralvic.Test.Stepped: gone"))
        << log.text();
    EXPECT_TRUE(log.contains("ERROR - HandlerStepTest::SomeHandler::slotUiHandler: unknown exception")) << log.text();
}

TEST(HandlerState, is_held_for_one_call_and_idle_after_it_also_when_the_call_throws)
{
    int state = ZyrUtilities::HandlerIdle;
    try {
        const ZyrUtilities::HandlerStateScope scope(state, ZyrUtilities::HandlerApplyingProperty);
        EXPECT_EQ(ZyrUtilities::HandlerApplyingProperty, state);
        throw std::runtime_error("step failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(ZyrUtilities::HandlerIdle, state);
}

} // namespace HandlerStepTest
