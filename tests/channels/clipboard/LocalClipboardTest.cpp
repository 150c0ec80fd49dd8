// The local clipboard's side that needs no X display: what it asks for, what it
// answers, what it logs, the text of format "1" both ways through the program's
// own clipboard, and where it is deleted. Its work on the X11 clipboard is in
// ClipboardX11Test.
#include "LinuxLocalCpb.h"
#include "ClipboardDataFields.h"
#include "CSlot.h"
#include "LogCapture.h"
#include "PumpUntil.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

using ZyrClipboard::ClipboardData;
using ZyrClipboard::IClipboard;
using ZyrClipboard::LinuxLocalCpb;
using ClipboardTest::pumpUntil;

// What the local clipboard emits towards the manager.
struct Emitted
{
    std::mutex mutex;
    std::vector<std::string> renders;
    std::vector<ClipboardData> data;

    void render(const std::string& type, IClipboard*)
    {
        std::lock_guard<std::mutex> lock(mutex);
        renders.push_back(type);
    }
    void setData(const ClipboardData& chunk, IClipboard*)
    {
        std::lock_guard<std::mutex> lock(mutex);
        data.push_back(chunk);
    }
    std::size_t count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return renders.size() + data.size();
    }
    std::size_t dataCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return data.size();
    }
};

class LocalClipboard : public ::testing::Test
{
protected:
    LocalClipboard()
    {
        ZyrUtils::Connect(local->m_renderSignal, onRender);
        ZyrUtils::Connect(local->m_setDataSignal, onData);
    }

    // Schedules a marker behind what the clipboard queued and waits for it: its
    // empty answer, not a render still on its way from before, which may come
    // first.
    void drain()
    {
        const std::size_t before = emitted.dataCount();
        local->render("13"); // answered empty behind everything queued before
        ASSERT_TRUE(pumpUntil([&] { return emitted.dataCount() > before; }));
        std::lock_guard<std::mutex> lock(emitted.mutex);
        emitted.data.pop_back();
    }

    const IceUtil::Handle<LinuxLocalCpb> local = new LinuxLocalCpb();
    Emitted emitted;
    ZyrUtils::CSlot<Emitted, const std::string&, IClipboard*> onRender{&emitted, &Emitted::render};
    ZyrUtils::CSlot<Emitted, const ClipboardData&, IClipboard*> onData{&emitted, &Emitted::setData};
};

TEST_F(LocalClipboard, starts_switched_off_as_the_local_clipboard_without_a_proxy)
{
    EXPECT_FALSE(local->isClipboardEnabled());
    EXPECT_EQ(local->getId(), "Local clipboard");
    EXPECT_EQ(local->getProxyString(), "");
    local->setClipboardEnabled(true);
    EXPECT_TRUE(local->isClipboardEnabled());
}

TEST_F(LocalClipboard, asks_for_the_first_announced_format_its_filter_takes)
{
    TestSupport::LogCapture log(5);
    local->setClipboardEnabled(true);
    local->update({"13", "1", "7"});
    local->update({"13"});
    local->setFilter("|13|"); // logged only: the local filter stays "|1|"
    local->update({"13"});
    drain();
    EXPECT_EQ(emitted.renders, std::vector<std::string>{"1"});
    EXPECT_TRUE(log.contains("DEBUG - received formats: 13|1|7|"));
    EXPECT_TRUE(log.contains("DEBUG - accepted: no formats available"));
    EXPECT_TRUE(log.contains("DEBUG - LinuxLocalCpb::setFilter(): |13|"));
}

// A peer that asks for the local data always gets an answer, with no data
// when the format is not offered, when there is no local text (this program
// has no Qt clipboard) or when sharing is off. Left unanswered, the manager
// would keep the peer waiting and answer every other request meanwhile with
// no data.
struct UnservedCase
{
    const char* name;
    bool enabled;
    const char* type;
    const char* line; // logged on the way, or null
};

void PrintTo(const UnservedCase& c, std::ostream* os)
{
    *os << c.name;
}

class UnservedRequest : public LocalClipboard, public ::testing::WithParamInterface<UnservedCase>
{
};

TEST_P(UnservedRequest, is_answered_with_no_data)
{
    TestSupport::LogCapture log(5);
    local->setClipboardEnabled(GetParam().enabled);
    local->render(GetParam().type);
    ASSERT_TRUE(pumpUntil([&] { return emitted.count() == 1; }));
    EXPECT_EQ(emitted.data, std::vector<ClipboardData>{ClipboardData({0, {}, 0})});
    EXPECT_TRUE(log.contains(std::string("DEBUG - LinuxLocalCpb::render(): (format filter) rendering format: ") +
                             GetParam().type));
    if (GetParam().line) {
        EXPECT_TRUE(log.contains(GetParam().line));
    }
    EXPECT_EQ(log.contains("ERROR - format not available"), std::string(GetParam().type) != "1");
}

INSTANTIATE_TEST_SUITE_P(
    Render, UnservedRequest,
    ::testing::Values(UnservedCase{"format_not_offered", true, "13", "ERROR - format not available"},
                      UnservedCase{"no_local_text", true, "1", nullptr},
                      UnservedCase{"switched_off", false, "1", "DEBUG - LinuxLocalCpb::render(): clipboard disabled - return"}),
    [](const ::testing::TestParamInfo<UnservedCase>& info) { return std::string(info.param.name); });

TEST_F(LocalClipboard, switched_off_it_asks_for_nothing_and_takes_no_data)
{
    TestSupport::LogCapture log(5);
    local->update({"1"});
    local->setData(ClipboardData{1, {'x'}, 0});
    drain();
    EXPECT_TRUE(emitted.renders.empty());
    EXPECT_TRUE(log.contains("DEBUG - LinuxLocalCpb::update(): clipboard disabled - return"));
    EXPECT_TRUE(log.contains("DEBUG - LinuxLocalCpb::setData(): clipboard disabled - return"));
    EXPECT_TRUE(log.contains("DEBUG - LinuxLocalCpb::render(): clipboard disabled - return"));
}

TEST_F(LocalClipboard, logs_a_record_without_data_and_a_broken_transfer)
{
    TestSupport::LogCapture log(5);
    local->setClipboardEnabled(true);
    local->setData(ClipboardData{0, {}, 0});
    EXPECT_TRUE(log.contains("ERROR - LinuxLocalCpb::setData() called without any data"));
    local->setData(ClipboardData{2, {'a', 'b'}, 3});
    local->setData(ClipboardData{2, {'c', 'd'}, 0}); // 2 where 3 were to follow
    EXPECT_TRUE(log.contains("ERROR - LinuxLocalCpb::setData(): data dropped - "));
}

// The program's clipboard (Qt's offscreen one, in this program alone), left
// empty again when the test ends, as the other tests expect it.
class ProgramClipboard
{
public:
    ProgramClipboard()
    {
        m_counting = QObject::connect(clipboard(), &QClipboard::dataChanged, [this] { ++m_changes; });
    }
    ~ProgramClipboard()
    {
        QObject::disconnect(m_counting);
        clipboard()->clear();
    }
    static QClipboard* clipboard() { return QGuiApplication::clipboard(); }
    int changes() const { return m_changes; }

private:
    QMetaObject::Connection m_counting;
    int m_changes = 0;
};

Ice::ByteSeq bytesOf(const std::string& text)
{
    return Ice::ByteSeq(text.begin(), text.end());
}

// The local text, and the record a peer that asks for it gets.
struct ToPeerCase
{
    const char* name;
    QString text;
    std::string bytes;
};

void PrintTo(const ToPeerCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextToPeer : public LocalClipboard, public ::testing::WithParamInterface<ToPeerCase>
{
protected:
    ProgramClipboard program;
};

TEST_P(TextToPeer, goes_as_latin1_with_crlf_and_a_terminating_nul)
{
    ProgramClipboard::clipboard()->setText(GetParam().text);
    local->setClipboardEnabled(true);
    local->render("1");
    ASSERT_TRUE(pumpUntil([&] { return emitted.dataCount() == 1; }));
    const Ice::ByteSeq bytes = bytesOf(GetParam().bytes);
    EXPECT_EQ(emitted.data, std::vector<ClipboardData>{ClipboardData({static_cast<int>(bytes.size()), bytes, 0})});
}

INSTANTIATE_TEST_SUITE_P(
    Text, TextToPeer,
    ::testing::Values(ToPeerCase{"lines", QStringLiteral("line1\nline2"), std::string("line1\r\nline2\0", 13)},
                      ToPeerCase{"lone_cr_dropped", QStringLiteral("a\r\nb\r"), std::string("a\r\nb\0", 5)},
                      ToPeerCase{"latin1_kept", QString(QChar(0xE9)), std::string("\xE9\0", 2)},
                      ToPeerCase{"beyond_latin1_is_a_question_mark", QString(QChar(0x20AC)), std::string("?\0", 2)},
                      ToPeerCase{"empty", QString(), std::string("\0", 1)}),
    [](const ::testing::TestParamInfo<ToPeerCase>& info) { return std::string(info.param.name); });

// A peer's bytes, and the text they put on the local clipboard.
struct FromPeerCase
{
    const char* name;
    std::string bytes;
    QString text;
};

void PrintTo(const FromPeerCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextFromPeer : public LocalClipboard, public ::testing::WithParamInterface<FromPeerCase>
{
protected:
    ProgramClipboard program;
};

TEST_P(TextFromPeer, becomes_local_text_with_lf_ending_at_the_first_nul)
{
    local->setClipboardEnabled(true);
    const Ice::ByteSeq bytes = bytesOf(GetParam().bytes);
    local->setData(ClipboardData{static_cast<int>(bytes.size()), bytes, 0});
    ASSERT_TRUE(pumpUntil([&] { return program.changes() > 0; }));
    EXPECT_EQ(ProgramClipboard::clipboard()->text(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Text, TextFromPeer,
    ::testing::Values(FromPeerCase{"crlf", "a\r\nb\r\n", QStringLiteral("a\nb\n")},
                      FromPeerCase{"lone_cr_stays", "a\rb", QStringLiteral("a\rb")},
                      FromPeerCase{"terminating_nul", std::string("text\r\n\0", 7), QStringLiteral("text\n")},
                      FromPeerCase{"nothing_after_the_nul", std::string("x\0junk", 6), QStringLiteral("x")},
                      FromPeerCase{"latin1", "\xE9", QString(QChar(0xE9))}),
    [](const ::testing::TestParamInfo<FromPeerCase>& info) { return std::string(info.param.name); });

TEST(LocalClipboardLife, whose_last_handle_goes_on_another_thread_is_deleted_on_the_gui_thread)
{
    IceUtil::Handle<LinuxLocalCpb> local = new LinuxLocalCpb();
    std::atomic<bool> deleted{false};
    QThread* deletedOn = nullptr;
    QObject::connect(local.get(), &QObject::destroyed, [&] {
        deletedOn = QThread::currentThread();
        deleted = true;
    });
    std::thread releaser([&local] { local = nullptr; });
    releaser.join();
    EXPECT_FALSE(deleted);
    ASSERT_TRUE(pumpUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return deleted.load();
    }));
    EXPECT_EQ(deletedOn, QCoreApplication::instance()->thread());
}

} // namespace
