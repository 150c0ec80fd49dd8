/*
 * Pins down how one setting keeps its value as text, converts that text on typed reads, checks
 * typed writes and announces changes. Two case tables carry the conversions and the write rules,
 * and the remaining tests cover lists, suppression, threads and assignment. A write stores its
 * text at once, but the change signal waits in the event loop. The tests therefore write first,
 * call deliverPosted() and then look at the signals.
 */
#include "PropertyException.h"
#include "QProperty.h"
#include "SettingsTestSupport.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <memory>
#include <sstream>
#include <thread>

using namespace ZyrUtilities;
using SettingsTest::deliverPosted;
using SettingsTest::SignalCounter;

namespace {

// The setting is mutable, so a write that throws in the cases below fails on its type or text and
// not on the mutable flag.
std::unique_ptr<QProperty> make(Property::Type type, const std::string& text)
{
    return std::make_unique<QProperty>("Tralvic.Test", text, type, true, true);
}

struct ReadCase
{
    const char* text;
    int asInt;
    bool asBool;
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class TypedRead : public ::testing::TestWithParam<ReadCase>
{
};

} // namespace

TEST_P(TypedRead, reads_by_stream_extraction_and_never_reports)
{
    const ReadCase& c = GetParam();
    // Declared as String throughout, which shows that typed reads go by the text alone and not by
    // the declared type.
    auto p = make(Property::String, c.text);
    EXPECT_EQ(p->slotGetValueAsInt(), c.asInt);
    EXPECT_EQ(p->slotGetValueAsBool(), c.asBool);
    // The constructor's text is also the default, so both integer reads must agree.
    EXPECT_EQ(p->slotGetDefaultValueAsInt(), c.asInt);
}

// Extraction takes the leading number and ignores the rest: "12abc" gives 12, and "0x10" gives 0
// because decimal reading stops at the x. A failed extraction falls back to 0 or false, which is
// why the overflowing "99999999999" is 0 and not the largest int. As a boolean, just the number 1
// reads as true; "2" and "true" do not.
INSTANTIATE_TEST_SUITE_P(Texts, TypedRead,
                         ::testing::Values(ReadCase{"abc", 0, false}, ReadCase{"", 0, false},
                                           ReadCase{"-17 apples", -17, false},
                                           ReadCase{"12abc", 12, false}, ReadCase{"0x10", 0, false},
                                           ReadCase{" 1", 1, true}, ReadCase{"1", 1, true},
                                           ReadCase{"2", 2, false}, ReadCase{"true", 0, false},
                                           ReadCase{"99999999999", 0, false}));

namespace {

// name becomes part of the test name, so it must be unique and made of letters, digits and
// underscores. after is the text expected once the write is over, equal to before when the write
// throws.
struct WriteCase
{
    const char* name;
    Property::Type type;
    const char* before;
    std::function<void(QProperty&)> write;
    bool throws;
    const char* after;
    int notifications;
};

class TypedWrite : public ::testing::TestWithParam<WriteCase>
{
};

} // namespace

TEST_P(TypedWrite, checks_the_type_stores_the_offered_text_and_announces_changes_only)
{
    const WriteCase& c = GetParam();
    auto p = make(c.type, c.before);
    SignalCounter counter(*p);
    if (c.throws) {
        try {
            c.write(*p);
            // This records the failure without leaving the test, so the checks on value and
            // signals below still run.
            ADD_FAILURE() << "no exception";
        } catch (const InvalidDataException& e) {
            EXPECT_STREQ(e.what(), "Invalid property value!");
        }
    } else {
        c.write(*p);
    }
    EXPECT_EQ(p->slotGetValue(), c.after);
    EXPECT_EQ(counter.count, 0) << "the signal waits for the event loop";
    deliverPosted();
    EXPECT_EQ(counter.count, c.notifications);
    if (c.notifications) {
        EXPECT_EQ(counter.last, p.get());
    }
}

// An integer or boolean write first reads the current text: 5 is accepted over "12" but throws
// over "abc", even though both settings are strings. If the number read is equal, nothing changes,
// so writing 12 over "12abc" keeps the tail and sends no signal. Text is stored as offered once it
// passes the type check, blanks included. A list write goes by text instead: {a, b} over "  a   b
// " has the same words but still stores "a b" and signals once.
INSTANTIATE_TEST_SUITE_P(
    Writes, TypedWrite,
    ::testing::Values(
        WriteCase{"bool_true_on_1_is_no_change", Property::Bool, "1",
                  [](QProperty& p) { p.slotSetValueAsBool(true); }, false, "1", 0},
        WriteCase{"bool_true_on_0_stores_1", Property::Bool, "0",
                  [](QProperty& p) { p.slotSetValueAsBool(true); }, false, "1", 1},
        WriteCase{"text_2_on_bool_throws", Property::Bool, "0",
                  [](QProperty& p) { std::string text("2"); p.slotSetValue(text); }, true, "0", 0},
        WriteCase{"text_blank_1_on_bool_is_stored_as_offered", Property::Bool, "0",
                  [](QProperty& p) { p.slotSetValue(QString(" 1")); }, false, " 1", 1},
        WriteCase{"int_7_on_bool_throws", Property::Bool, "0",
                  [](QProperty& p) { p.slotSetValueAsInt(7); }, true, "0", 0},
        WriteCase{"int_on_non_numeric_string_throws", Property::String, "abc",
                  [](QProperty& p) { p.slotSetValueAsInt(5); }, true, "abc", 0},
        WriteCase{"int_on_numeric_string_stores", Property::String, "12",
                  [](QProperty& p) { p.slotSetValueAsInt(5); }, false, "5", 1},
        WriteCase{"int_equal_number_is_no_change", Property::Int, "12abc",
                  [](QProperty& p) { p.slotSetValueAsInt(12); }, false, "12abc", 0},
        WriteCase{"negative_int", Property::Int, "3",
                  [](QProperty& p) { p.slotSetValueAsInt(-40); }, false, "-40", 1},
        WriteCase{"text_with_tail_on_int_is_stored", Property::Int, "3",
                  [](QProperty& p) { std::string text("12abc"); p.slotSetValue(text); }, false, "12abc", 1},
        WriteCase{"non_number_on_int_throws", Property::Int, "3",
                  [](QProperty& p) { std::string text("abc"); p.slotSetValue(text); }, true, "3", 0},
        WriteCase{"bool_write_on_unreadable_text_throws", Property::String, "yes",
                  [](QProperty& p) { p.slotSetValueAsBool(false); }, true, "yes", 0},
        WriteCase{"string_list_rejoined_with_one_blank", Property::StringList, "  a   b  ",
                  [](QProperty& p) { std::vector<std::string> words{"a", "b"}; p.slotSetValueAsStringVector(words); }, false, "a b", 1},
        WriteCase{"empty_int_list", Property::IntList, "10 10",
                  [](QProperty& p) { std::vector<int> none; p.slotSetValueAsIntVector(none); }, false, "", 1},
        WriteCase{"int_list", Property::IntList, "",
                  [](QProperty& p) { std::vector<int> numbers{1, -2}; p.slotSetValueAsIntVector(numbers); }, false, "1 -2", 1},
        WriteCase{"copy_from_other_setting", Property::String, "x",
                  [](QProperty& p) {
                      QProperty other("Tralvic.Other", "y", Property::String, true, true);
                      // other is gone when the lambda returns, before the test reads the value, so
                      // the write has to copy the text.
                      p.slotSetValue(other);
                  },
                  false, "y", 1}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

TEST(QProperty, list_reads_split_at_blanks_and_drop_empty_words)
{
    auto words = make(Property::StringList, "  a   b  ");
    EXPECT_EQ(words->slotGetValueAsStringVector(), (std::vector<std::string>{"a", "b"}));
    // A word that is no number becomes 0 instead of being dropped, so the later numbers keep their
    // positions.
    auto numbers = make(Property::IntList, "10  -3 x 7");
    EXPECT_EQ(numbers->slotGetValueAsIntVector(), (std::vector<int>{10, -3, 0, 7}));
    EXPECT_TRUE(make(Property::IntList, "")->slotGetValueAsIntVector().empty());
}

TEST(QProperty, suppressed_write_changes_the_value_silently)
{
    auto p = make(Property::Int, "1");
    SignalCounter counter(*p);
    p->m_isSignalSuppressed = true;
    p->slotSetValueAsInt(2);
    // Cleared before the queued events run. A count of 0 therefore shows that the flag counts at
    // the moment of the write, not at delivery.
    p->m_isSignalSuppressed = false;
    deliverPosted();
    EXPECT_EQ(p->slotGetValue(), "2");
    EXPECT_EQ(counter.count, 0);
}

TEST(QProperty, two_quick_writes_give_two_signals_that_see_the_latest_value)
{
    auto p = make(Property::Int, "1");
    std::vector<std::string> seen;
    QObject::connect(p.get(), &QProperty::signalModified,
                     [&](const QProperty& q) { seen.push_back(q.slotGetValue()); });
    p->slotSetValueAsInt(2);
    p->slotSetValueAsInt(3);
    // Both signals are delivered after the second write and refer to the setting itself, not to a
    // copy of its value. Each one reads 3, and the two are not merged into one.
    deliverPosted();
    EXPECT_EQ(seen, (std::vector<std::string>{"3", "3"}));
}

TEST(QProperty, write_on_another_thread_is_announced_on_the_gui_thread)
{
    auto p = make(Property::Int, "1");
    QThread* signalThread = nullptr;
    // Connected without a receiver object, the lambda runs directly in the thread that emits, so
    // it records where the signal was raised.
    QObject::connect(p.get(), &QProperty::signalModified,
                     [&](const QProperty&) { signalThread = QThread::currentThread(); });
    std::thread writer([&] { p->slotSetValueAsInt(9); });
    // The writer must be finished before delivery, or its notification might not be queued yet.
    writer.join();
    deliverPosted();
    EXPECT_EQ(signalThread, QCoreApplication::instance()->thread());
}

TEST(QProperty, setting_built_on_a_worker_thread_belongs_to_the_gui_thread)
{
    std::unique_ptr<QProperty> p;
    std::thread builder([&] { p = make(Property::Int, "1"); });
    builder.join();
    // A QObject normally belongs to the thread that creates it. That thread has ended here, so
    // events posted to it would never be delivered and the signal below would be lost.
    EXPECT_EQ(p->thread(), QCoreApplication::instance()->thread());
    SignalCounter counter(*p);
    p->slotSetValueAsInt(2);
    deliverPosted();
    EXPECT_EQ(counter.count, 1);
}

TEST(Property, streams_as_name_equals_value_and_assignment_honours_the_mutable_flag)
{
    // The last two arguments are the mutable flag and the saved flag, in that order.
    QProperty p("Tralvic.Audio.Quality", "4", Property::Int, true, false);
    std::ostringstream out;
    out << static_cast<const Property&>(p);
    EXPECT_EQ(out.str(), "Tralvic.Audio.Quality=4");

    Property fixed("Tralvic.A", "1", Property::Int, false, true);
    const Property source("Tralvic.B", "2", Property::String, true, false);
    try {
        fixed = source;
        ADD_FAILURE() << "no exception";
    } catch (const NotMutableException& e) {
        EXPECT_STREQ(e.what(), "Property can not be changed!");
    }
    EXPECT_EQ(fixed.getId(), "Tralvic.A");

    Property target("Tralvic.C", "3", Property::Int, true, true);
    // Assignment takes over name, text and type, so an Int setting turns into a String one. The
    // saved flags of source and target differ on purpose, so that copying the flag would show.
    target = source;
    EXPECT_EQ(target.getId(), "Tralvic.B");
    EXPECT_EQ(target.valueText(), "2");
    EXPECT_EQ(target.getType(), Property::String);
    EXPECT_TRUE(target.isSaved()) << "assignment keeps the target's saved flag";
}
