/*
 * Drives the _g_ service functions against an application that records the events posted to it.
 * The services keep their state for the whole process, including the registered application, so
 * the fixture registers its own for each test and takes it out afterwards. Posted events wait in
 * Qt's queue until deliver() runs, which calls customEvent on the test's thread; recorded types
 * and texts are complete only after that. A credential request blocks its caller until the event
 * is answered or destroyed, so those tests make it from a worker thread and handle the queue
 * meanwhile.
 */
#include "ClientEvents.h"
#include "GlobalServices.h"
#include "IClientApplication.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// An application that records what the services post and answers credential
// requests as the credentials dialog would.
class RecordingApplication final : public QObject, public IClientApplication
{
public:
    // Makes this object the receiver of the services' events, which Qt then passes to customEvent.
    QObject* EventTarget() override { return this; }
    int Run() override { return 0; }
    void SaveMainFormGeometry() override {}
    void DispatchQueuedEvent(QEvent*) override {}
    void GetDesktopSize(unsigned* w, unsigned* h) override { *w = 3840, *h = 1200; }
    void GetScreenSize(int* w, int* h) override { *w = 1920, *h = 1200; }
    // Span 1 gives the width of the whole desktop, two screens of 1920 side by side; other values
    // give one screen.
    void GetScreenSizeForSpan(int* w, int* h, int span) override { *w = span == 1 ? 3840 : 1920, *h = 1200; }
    // Leaves out a strip of 24 pixels at the top: 24 + 1176 = 1200.
    void GetWorkArea(int* x, int* y, int* w, int* h) override { *x = 0, *y = 24, *w = 1920, *h = 1176; }

    void customEvent(QEvent* e) override
    {
        // Each event adds a type but only some add a text, so the two lists do not match up by
        // index.
        types.push_back(static_cast<int>(e->type()));
        if (auto* box = dynamic_cast<ShowMessageBoxEvent*>(e))
            texts.push_back(box->text);
        if (auto* message = dynamic_cast<MessageEvent*>(e))
            texts.push_back(message->hide ? "<hide>" : message->text);
        if (auto* ask = dynamic_cast<GetCredentialsEvent*>(e)) {
            texts.push_back(ask->prompt);
            // The answer must be stored before MarkDone, which releases the waiting worker to
            // fetch it.
            _g_SetCredentialsFromUser("alice", "pa55word");
            ask->completion->MarkDone();
        }
    }
    std::vector<int> types;
    std::vector<std::string> texts;
};

class GlobalServicesTest : public ::testing::Test
{
protected:
    GlobalServicesTest() { _g_SetApplication(&app); }
    // Runs before the member app is destroyed, so the services are not left with a pointer to a
    // dead object.
    ~GlobalServicesTest() override { _g_SetApplication(nullptr); }
    void deliver() { QCoreApplication::processEvents(); }
    RecordingApplication app;
};

TEST_F(GlobalServicesTest, pending_requests_match_whole_entries_and_keep_hosts_whole)
{
    _g_AddPendingConnect("host1", "alice");
    // An exact repeat is dropped. "al" is kept although "alice" contains it, and the colons in
    // fe80::1 do not split the host.
    _g_AddPendingConnect("host1", "alice");
    _g_AddPendingConnect("host1", "al");
    _g_AddPendingConnect("fe80::1", "bob");
    _g_AddPendingConnect("", "carol");
    std::vector<std::pair<std::string, std::string>> taken;
    // Each get removes the entry it returns, oldest first, which is what ends this loop.
    while (_g_IsPendingConnect()) {
        std::string host, user;
        _g_GetPendingConnect(host, user);
        taken.emplace_back(host, user);
    }
    EXPECT_EQ(taken, (std::vector<std::pair<std::string, std::string>>{
                         {"host1", "alice"}, {"host1", "al"}, {"fe80::1", "bob"}, {"", "carol"}}));
    std::string host = "x", user = "y";
    // With nothing pending both arguments are emptied, so old values in them do not survive.
    _g_GetPendingReconnect(host, user);
    EXPECT_EQ(host + user, "");
    _g_AddPendingReconnect("h", "u");
    EXPECT_TRUE(_g_IsPendingReconnect());
    EXPECT_FALSE(_g_IsPendingConnect());
}

TEST_F(GlobalServicesTest, connect_error_texts_and_connection_end_order)
{
    EXPECT_EQ(_g_GetConnectErrorText(0, 107), "The hostname has not been resolved by the DNS server");
    EXPECT_EQ(_g_GetConnectErrorText(0, 106),
              "A connection to the system has not been allowed because the Rask\nremote console appears to be enabled");
    EXPECT_EQ(_g_GetConnectErrorText(0, 116), "");
    EXPECT_EQ(_g_GetConnectErrorText(0, 0), "");

    _g_PostConnectionEnded(false, 1, 7);
    // A stored error makes the next connection end post a message box before its own event, and is
    // cleared by that. The first end had none, so the order is ended, box, ended.
    _g_SetConnectError("refused");
    EXPECT_TRUE(_g_HasConnectError());
    _g_PostConnectionEnded(true, 2, 8);
    EXPECT_FALSE(_g_HasConnectError());
    deliver();
    EXPECT_EQ(app.types, (std::vector<int>{ConnectionEndedEvent::EventType(), ShowMessageBoxEvent::EventType(),
                                           ConnectionEndedEvent::EventType()}));
    EXPECT_EQ(app.texts, std::vector<std::string>{"refused"});
}

TEST_F(GlobalServicesTest, status_messages_and_geometry)
{
    _g_ShowWaitStatus(true, 0, 0);
    _g_ShowWaitStatus(false);
    _g_PostErrorEvent("e");
    deliver();
    EXPECT_EQ(app.texts, (std::vector<std::string>{"Please wait...", "<hide>"}));
    EXPECT_EQ(app.types.back(), ErrorEvent::EventType());
    int w = 0, h = 0;
    _g_GetSessionScreenSize(&w, &h, 1);
    EXPECT_EQ(w, 3840);
    unsigned uw = 0, uh = 0;
    _g_GetVirtualScreenSize(&uw, &uh);
    EXPECT_EQ(uh, 1200u);
}

TEST_F(GlobalServicesTest, credential_request_waits_for_the_gui_thread_answer)
{
    std::string user, password;
    // Atomic because the worker sets it while this thread polls it.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        _g_GetCredentialsFromUser("Log on to host1", user, password);
        done = true;
    });
    // The answer is given in customEvent, so this thread has to keep delivering; joining at once
    // would block both threads. The loop gives up after 5000 rounds of at least 1 ms.
    for (int i = 0; i < 5000 && !done; ++i) {
        deliver();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
    EXPECT_EQ(user, "alice");
    EXPECT_EQ(password, "pa55word");
    // Picks up what was posted after the answer; the last event makes the user interface visible
    // again.
    deliver();
    EXPECT_EQ(app.texts.front(), "Log on to host1");
    EXPECT_EQ(app.types.back(), UiVisibleEvent::EventType());

    _g_SetForcedRole("admin");
    EXPECT_EQ(_g_GetForcedRole(), "admin");
    _g_SetReconnecting(1);
    EXPECT_TRUE(_g_IsReconnecting());
    _g_ClearReconnecting();
    EXPECT_FALSE(_g_IsReconnecting());
}

TEST_F(GlobalServicesTest, a_credential_request_nobody_answers_releases_its_worker_empty_handed)
{
    // Once with no application to post to, once with the event dropped
    // unhandled (an application already torn down ignores it).
    for (bool registered : {false, true}) {
        _g_SetApplication(registered ? &app : nullptr);
        // Start values that must be replaced by empty strings, so that a caller cannot mistake old
        // contents for an answer.
        std::string user = "stale", password = "stale";
        std::atomic<bool> done{false};
        std::thread worker([&] {
            _g_GetCredentialsFromUser("Log on to host1", user, password);
            done = true;
        });
        // The application's event is removed unhandled.
        for (int i = 0; registered && i < 5000 && !done; ++i) {
            // Repeated because the worker may not have posted yet. Removing the event deletes it,
            // and that must release the worker just as an answer would.
            QCoreApplication::removePostedEvents(&app, GetCredentialsEvent::EventType());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        worker.join();
        EXPECT_EQ(user, "") << registered;
        EXPECT_EQ(password, "") << registered;
        QCoreApplication::removePostedEvents(&app);
    }
}

} // namespace
