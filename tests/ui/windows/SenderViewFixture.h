#pragma once

#include "DisplayView.h"
#include "SenderInput.h"
#include "SessionFixture.h"
#include "TestSender.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ViewTest {

// The display view of a real session connected to the loopback test sender,
// with the session's keyboard and mouse channel made as a connect makes it:
// what the view sends is read from the sender's record.
class SenderViewTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The input calls the sender has got and the test not yet taken, once at
    // least count have come.
    std::vector<std::string> sent(std::size_t count = 0) { return input->take(count); }

    std::unique_ptr<TestPeer::TestSender> sender;
    std::unique_ptr<SessionTest::LinkedSession> session;
    Receiver::DisplayView* view = nullptr;
    std::unique_ptr<InputTest::SenderInput> input;
    // Whether SetUp has the channel send its first lock-state update (all three
    // states), so that the tests see only the ones their input changes.
    bool pushLocksFirst = true;
};

} // namespace ViewTest
