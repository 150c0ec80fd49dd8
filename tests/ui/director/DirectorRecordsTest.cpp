// The records the UI director posts to itself from the sessions' threads, as
// the GUI thread handles them: a session call that fails inside a handler ends
// in the handler's DEBUG line.
#include "DirectorFixture.h"
#include "RecordingSession.h"

#include "XvfbGuard.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <thread>

namespace DirectorTest {
namespace {

using Receiver::IReceiverSession;
using Strings = std::vector<std::string>;

// A director in directory mode over one recording session, connected as far as
// the director can tell.
class DirectorRecords : public DirectorFixture
{
protected:
    RecordingSession& make()
    {
        makeDirector(0, Mode::Directory);
        session = new RecordingSession(0);
        m_director->activateSession(*session);
        session->connected = true;
        return *session;
    }
    void TearDown() override
    {
        // The director stops connected sessions when it goes; this one never was.
        if (session) {
            session->connected = false;
            session->failing = false;
        }
    }
    // Runs report on a thread of its own, as the session's threads emit.
    void fromWorker(const std::function<void()>& report) { std::thread(report).join(); }

    RecordingSession* session = nullptr; // owned by the director
};

struct FailingCallCase
{
    const char* name;
    std::function<void(IReceiverSession&)> report;
    const char* call;
    const char* line;
};

void PrintTo(const FailingCallCase& c, std::ostream* os)
{
    *os << c.name;
}

class FailingSessionCall : public DirectorRecords, public ::testing::WithParamInterface<FailingCallCase>
{
};

TEST_P(FailingSessionCall, ends_in_the_handlers_debug_line)
{
    REQUIRE_X_DISPLAY();
    make().failing = true;
    CatalogueBoxes boxes;
    fromWorker([&] { GetParam().report(*session); });
    ASSERT_TRUE(pumpUntil([&] { return m_log.contains(GetParam().line); })) << m_log.text();
    const std::string call = GetParam().call;
    EXPECT_EQ(Strings{call}, session->callsOf(call.substr(0, call.find('('))));
    boxes.settle();
    EXPECT_EQ(std::vector<int>{}, boxes.ids()) << "no Connection Lost for a disconnect that failed";

    // The director handles what comes next.
    session->connected = false;
    fromWorker([&] { emit session->signalDisconnected(*session); });
    EXPECT_TRUE(pumpUntil([&] { return !controlPanel().disconnectPB->isEnabled(); }));
}

INSTANTIATE_TEST_SUITE_P(
    Table, FailingSessionCall,
    ::testing::Values(
        FailingCallCase{"disconnect_by_sender",
                        [](IReceiverSession& s) { emit s.signalDisconnectBySender(s); }, "disconnect(4)",
                        "DEBUG - UIDirector::handleDisconnectBySenderEvent: Session not found!"},
        FailingCallCase{"reconnect", [](IReceiverSession& s) { emit s.signalReconnect(s, "token-7"); },
                        "reconnect(token-7)", "DEBUG - UIDirector::handleReconnectEvent: Session not found!"},
        FailingCallCase{"connection_error", [](IReceiverSession& s) { emit s.signalConnectionError(s); },
                        "disconnect(5)", "DEBUG - UIDirector::handleConnectionErrorEvent: Session not found!"}),
    [](const ::testing::TestParamInfo<FailingCallCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace DirectorTest
