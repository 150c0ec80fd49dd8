// The X error trap of the bitmaps: it takes the errors of its own requests and
// leaves every other error to the handler that was there before, also while it
// is up and whichever thread made the failing request.
#include "XErrorTrap.h"
#include "XvfbGuard.h"

#include <X11/Xlib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// The handler a trap must leave in place, as Qt's is in the receiver: it
// records the sequence number and code of every error it is given.
class RecordingHandler
{
public:
    RecordingHandler() : m_previous(XSetErrorHandler(&record)) { s_count = 0; }
    ~RecordingHandler() { XSetErrorHandler(m_previous); }
    RecordingHandler(const RecordingHandler&) = delete;
    RecordingHandler& operator=(const RecordingHandler&) = delete;

    int count() const { return s_count.load(); }
    unsigned long lastSerial() const { return s_serial.load(); }
    int lastCode() const { return s_code.load(); }

private:
    static int record(Display*, XErrorEvent* event)
    {
        s_serial = event->serial;
        s_code = event->error_code;
        ++s_count;
        return 0;
    }

    XErrorHandler m_previous;
    static std::atomic<int> s_count;
    static std::atomic<unsigned long> s_serial;
    static std::atomic<int> s_code;
};

std::atomic<int> RecordingHandler::s_count{0};
std::atomic<unsigned long> RecordingHandler::s_serial{0};
std::atomic<int> RecordingHandler::s_code{0};

// A request that fails on any server: freeing a pixmap that is not ours.
// Answers its sequence number.
unsigned long failingRequest(Display* display)
{
    const unsigned long serial = NextRequest(display);
    XFreePixmap(display, 0x1);
    return serial;
}

using Utilities::XErrorTrap;

// Where the failing request comes from, while a trap is up on `trapped`.
enum class Source
{
    TheTrap,            // one of the trapped requests
    OtherThreadSame,    // another thread, same display, answered while the trap is up
    OtherThreadOther,   // another thread, another display, answered while the trap is up
    BeforeTheTrap,      // sent before the trap, answered during its finish
};

struct Case
{
    const char* name;
    Source source;
};

class XErrorTrapTest : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        if (!TestSupport::haveXDisplay())
            return;
        m_trapped = TestSupport::openDisplay();
        m_other = TestSupport::openDisplay();
        ASSERT_NE(nullptr, m_trapped);
        ASSERT_NE(nullptr, m_other);
    }
    void TearDown() override
    {
        for (Display* d : {m_trapped, m_other})
            if (d)
                XCloseDisplay(d);
    }

    Display* m_trapped = nullptr;
    Display* m_other = nullptr;
};

TEST_P(XErrorTrapTest, takes_only_the_errors_of_its_own_requests)
{
    REQUIRE_X_DISPLAY();
    const Source source = GetParam().source;
    RecordingHandler recording;
    unsigned long serial = 0;
    if (source == Source::BeforeTheTrap) {
        serial = failingRequest(m_trapped);
        XFlush(m_trapped);
    }
    XErrorTrap trap(m_trapped);
    trap.run([&] {
        XNoOp(m_trapped);
        if (source == Source::TheTrap)
            serial = failingRequest(m_trapped);
    });
    if (source == Source::OtherThreadSame || source == Source::OtherThreadOther) {
        Display* display = source == Source::OtherThreadSame ? m_trapped : m_other;
        std::thread([&] {
            serial = failingRequest(display);
            XSync(display, False);
        }).join();
        // Answered, and handled, on that thread, while the trap is still up.
        EXPECT_EQ(1, recording.count()) << "another thread's error was taken by the trap";
    }
    trap.run([&] { XNoOp(m_trapped); });
    const int trapped = trap.finish();
    if (source == Source::TheTrap) {
        EXPECT_EQ(BadPixmap, trapped);
        EXPECT_EQ(0, recording.count());
        return;
    }
    EXPECT_EQ(0, trapped) << "the trap counted an error of a request not its own";
    ASSERT_EQ(1, recording.count());
    EXPECT_EQ(serial, recording.lastSerial());
    EXPECT_EQ(BadPixmap, recording.lastCode());
}

INSTANTIATE_TEST_SUITE_P(Sources, XErrorTrapTest,
                         ::testing::Values(Case{"trapped_request", Source::TheTrap},
                                           Case{"other_thread_same_display", Source::OtherThreadSame},
                                           Case{"other_thread_other_display", Source::OtherThreadOther},
                                           Case{"sent_before_the_trap", Source::BeforeTheTrap}),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// After its finish the trap takes nothing: the earlier handler is back.
TEST(XErrorTrap, the_earlier_handler_is_back_after_finish)
{
    REQUIRE_X_DISPLAY();
    Display* display = TestSupport::openDisplay();
    ASSERT_NE(nullptr, display);
    RecordingHandler recording;
    {
        XErrorTrap trap(display);
        trap.run([&] { failingRequest(display); });
        EXPECT_EQ(BadPixmap, trap.finish());
        EXPECT_EQ(BadPixmap, trap.finish());
    }
    failingRequest(display);
    XSync(display, False);
    EXPECT_EQ(1, recording.count());
    XCloseDisplay(display);
}

} // namespace
