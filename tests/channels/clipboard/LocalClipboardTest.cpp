// The local clipboard's side that needs no X display: what it asks for, what it
// answers, what it logs, and where it is deleted. Its work on the X11 clipboard
// is in ClipboardX11Test.
#include "LinuxLocalCpb.h"
#include "ClipboardDataFields.h"
#include "CSlot.h"
#include "LogCapture.h"
#include "PumpUntil.h"

#include <QCoreApplication>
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
