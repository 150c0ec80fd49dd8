// Clipboard sharing end to end: the receiver's session with its clipboard
// channel against the loopback test sender, on an X display of the program's
// own where xclip plays the local user. Text copied on either side arrives on
// the other, pushed or pulled as the sender's interface version says.
#include "SessionFixture.h"

#include "ClipboardManager.h"
#include "ClipboardSession.h"
#include "LocalUser.h"
#include "LogCapture.h"
#include "PumpUntil.h"
#include "SenderDeviceFactory.h"

#include <gtest/gtest.h>

#include <future>

namespace {

using ClipboardTest::LocalUser;
using ClipboardTest::pumpUntil;
using SessionTest::LinkedSession;
using TestPeer::SenderClipboardDevicePtr;

Ice::ByteSeq bytesOf(const std::string& text)
{
    return Ice::ByteSeq(text.begin(), text.end());
}

std::string textOf(const Ice::ByteSeq& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// One test sender and the receiver's session with its clipboard channel on.
class Sender
{
public:
    explicit Sender(int clipboardVersion)
    {
        TestPeer::SenderScript script;
        script.clipboardVersion = clipboardVersion;
        // Each connection's requests handled in order, as a real sender does with
        // its one dispatch thread per device session: the chunks pushed one-way
        // then arrive in the order sent.
        TestPeer::SenderOptions options;
        options.properties.push_back("Ice.ThreadPool.Server.Serialize=1");
        SessionTest::facadeCommunicator();
        sender.reset(new TestPeer::TestSender(options, script));
        sender->start();
        SessionTest::connectWithDevices(session, *sender);
        Receiver::ClipboardSession* channel = session.createClipboardSession();
        EXPECT_TRUE(channel);
        clipboard = sender->deviceFactory()->latest<TestPeer::SenderClipboardDevice>();
        EXPECT_TRUE(clipboard);
        if (!channel || !clipboard)
            return;
        channel->setEnable(true);
        // Ready once the receiver knows the version and follows the X11 clipboard.
        // The remote clipboard runs its operations in order: a filter sent after
        // the question (the channel's, which the manager passes to every clipboard)
        // reaches the sender once the answer is taken.
        EXPECT_TRUE(pumpUntil([&] { return sender->log().count("Clipboard.getInterfaceVersion") == 1; }));
        const std::size_t filters = sender->log().count("Clipboard.setClipboardFormatFilterString");
        channel->setFormatFilterString("|1|");
        EXPECT_TRUE(pumpUntil(
            [&] { return sender->log().count("Clipboard.setClipboardFormatFilterString") > filters; }));
        QCoreApplication::processEvents();
    }

    ~Sender()
    {
        session.disconnect(DisconnectByReceiver);
        sender->stop();
    }

    // Pastes at the sender on a thread of its own while this one serves the X11 clipboard.
    std::string paste()
    {
        std::future<std::pair<bool, Ice::ByteSeq>> pasted = std::async(std::launch::async, [this] {
            Ice::ByteSeq bytes;
            const bool ok = clipboard->paste(bytes);
            return std::make_pair(ok, bytes);
        });
        EXPECT_TRUE(pumpUntil([&] { return pasted.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                              std::chrono::seconds(30)));
        const std::pair<bool, Ice::ByteSeq> result = pasted.get();
        EXPECT_TRUE(result.first);
        return textOf(result.second);
    }

    // Waits until the receiver offered its clipboard n times.
    bool announced(std::size_t n = 1)
    {
        return pumpUntil([&] { return sender->log().count("Clipboard.setClipboardTypes") >= n; });
    }

    std::unique_ptr<TestPeer::TestSender> sender;
    LinkedSession session;
    SenderClipboardDevicePtr clipboard;
};

// The sender's interface version: 1 pushes both ways, 0 pulls both ways.
class ClipboardSharing : public ::testing::TestWithParam<int>
{
protected:
    LocalUser user;
};

TEST_P(ClipboardSharing, text_copied_locally_reaches_the_sender)
{
    REQUIRE_OWN_DISPLAY();
    Sender a(GetParam());
    user.copy("hello\nworld");
    ASSERT_TRUE(a.announced());
    EXPECT_EQ(a.sender->log().calls("Clipboard.setClipboardTypes").at(0).arguments, "1");
    EXPECT_EQ(a.paste(), std::string("hello\r\nworld\0", 13));
    const bool pushed = GetParam() > 0;
    EXPECT_EQ(a.sender->log().count("Clipboard.setClipboardData"), pushed ? 1u : 0u);
    EXPECT_EQ(a.sender->log().count("Clipboard.push.getClipboardData"), pushed ? 0u : 1u);
}

TEST_P(ClipboardSharing, text_copied_at_the_sender_lands_on_clipboard_and_primary)
{
    REQUIRE_OWN_DISPLAY();
    Sender a(GetParam());
    a.clipboard->copy(bytesOf(std::string("caf\xE9\r\nline\r\n\0", 13)));
    EXPECT_TRUE(user.waitForPaste("caf\xC3\xA9\nline\n")); // xclip pastes UTF-8
    EXPECT_EQ(user.paste("primary"), "caf\xC3\xA9\nline\n");
    // Pulled from a sender of version 0, pushed by the others.
    EXPECT_EQ(a.sender->log().count("Clipboard.getClipboardData"), GetParam() > 0 ? 0u : 1u);
    // A sender's text is not offered back to it.
    EXPECT_EQ(a.sender->log().count("Clipboard.setClipboardTypes"), 0u);
}

TEST_P(ClipboardSharing, a_text_of_600000_bytes_survives_both_ways)
{
    REQUIRE_OWN_DISPLAY();
    Sender a(GetParam());
    std::string local(600000 - 1, 'a');
    for (std::size_t i = 0; i < local.size(); i += 1000)
        local[i] = '\n';
    user.copy(local);
    ASSERT_TRUE(a.announced());
    std::string expected;
    for (char c : local)
        expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
    expected += '\0';
    const std::string pasted = a.paste();
    EXPECT_EQ(pasted.size(), expected.size());
    EXPECT_TRUE(pasted == expected);
    TestPeer::CallLog& calls = a.sender->log();
    if (GetParam() > 0) {
        std::vector<std::string> pushed;
        for (const TestPeer::RecordedCall& call : calls.calls("Clipboard.setClipboardData"))
            pushed.push_back(call.arguments);
        EXPECT_EQ(pushed, (std::vector<std::string>{"size=262144 remaining=338456", "size=262144 remaining=76312",
                                                    "size=76312 remaining=0"}));
    } else {
        EXPECT_EQ(calls.count("Clipboard.push.getClipboardData"), 3u);
    }

    // From the sender, with one CR LF across the first chunk boundary.
    std::string remote(600000, 'b');
    remote[262143] = '\r';
    remote[262144] = '\n';
    remote[599999] = '\0';
    a.clipboard->copy(bytesOf(remote));
    std::string landed = remote.substr(0, 262143) + "\n" + remote.substr(262145, 599999 - 262145);
    EXPECT_TRUE(user.waitForPaste(landed));
    EXPECT_EQ(calls.count(GetParam() > 0 ? "Clipboard.push.setClipboardData" : "Clipboard.getClipboardData"), 3u);
}

INSTANTIATE_TEST_SUITE_P(Version, ClipboardSharing, ::testing::Values(1, 0),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param > 0 ? std::string("push") : std::string("pull");
                         });

TEST(ClipboardSharingX11, the_primary_selection_is_offered_too)
{
    REQUIRE_OWN_DISPLAY();
    LocalUser user;
    Sender a(1);
    user.copy("selected", "primary");
    ASSERT_TRUE(a.announced());
    EXPECT_EQ(a.paste(), std::string("selected\0", 9));
}

TEST(ClipboardSharingX11, two_senders_connected_at_once_each_get_the_clipboard)
{
    REQUIRE_OWN_DISPLAY();
    LocalUser user;
    Sender a(1);
    Sender b(0);
    user.copy("for both");
    ASSERT_TRUE(a.announced());
    ASSERT_TRUE(b.announced());
    EXPECT_EQ(a.paste(), std::string("for both\0", 9));
    EXPECT_EQ(b.paste(), std::string("for both\0", 9));

    // Copied at one sender: the desktop and the other sender get it.
    a.clipboard->copy(bytesOf(std::string("from a\0", 7)));
    EXPECT_TRUE(user.waitForPaste("from a")) << "last paste: " << user.lastPaste();
    ASSERT_TRUE(b.announced(2));
    EXPECT_EQ(b.paste(), std::string("from a\0", 7));
}

TEST(ClipboardSharingX11, a_sender_sending_malformed_chunks_gets_a_log_line_and_nothing_else_changes)
{
    REQUIRE_OWN_DISPLAY();
    TestSupport::LogCapture log(2);
    LocalUser user;
    Sender a(1);
    const std::string primary = user.paste("primary");
    user.copy("keep");
    ASSERT_TRUE(a.announced());
    a.clipboard->setAnswerSelections(false);
    TestPeer::CallLog& calls = a.sender->log();

    // A record whose size does not count its bytes.
    a.clipboard->announceTypes({"1"});
    ASSERT_TRUE(pumpUntil([&] { return calls.count("Clipboard.selectClipboardType") == 1; }));
    a.clipboard->sendData(ZyrClipboard::ClipboardData{5, bytesOf("ab"), 0});
    // Chunks that do not continue each other.
    a.clipboard->announceTypes({"1"});
    ASSERT_TRUE(pumpUntil([&] { return calls.count("Clipboard.selectClipboardType") == 2; }));
    a.clipboard->sendData(ZyrClipboard::ClipboardData{3, bytesOf("abc"), 5});
    a.clipboard->sendData(ZyrClipboard::ClipboardData{3, bytesOf("def"), 5});
    EXPECT_TRUE(pumpUntil([&] {
        return log.contains("ERROR - ClipboardDeviceSessionIce::doSetClipboardData(): malformed clipboard data - "
                            "size 5, 2 bytes") &&
               log.contains("ERROR - ClipboardManager::slotSetData(): clipboard data dropped - ");
    }));
    EXPECT_EQ(user.paste(), "keep");
    EXPECT_EQ(user.paste("primary"), primary);

    // Nothing is stuck: the next copy at the sender arrives.
    a.clipboard->setAnswerSelections(true);
    a.clipboard->copy(bytesOf(std::string("fine\0", 5)));
    EXPECT_TRUE(user.waitForPaste("fine"));
}

} // namespace
