/*
 * Checks how a table of named settings takes in text from single lines, a settings file or program
 * arguments, and how it writes itself out again. The tests build on a four-entry Table whose known
 * defaults act as the baseline, so a default that is still there shows that a line was ignored or
 * rejected. Text goes in through the parser or load(), and value() reads back what was stored.
 * Where a rejection matters, the captured log is checked as well.
 */
#include "HangWatch.h"
#include "LogCapture.h"
#include "Properties.h"
#include "QProperty.h"
#include "SettingsTestSupport.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <ostream>

#include <fstream>
#include <vector>

#include <sys/stat.h>

using namespace ZyrUtilities;
using SettingsTest::deliverPosted;
using SettingsTest::SignalCounter;
using TestSupport::LogCapture;
using TestSupport::TempDir;

namespace {

// A small table: an integer, a boolean, a text and a list.
class Table : public Properties<QProperty>
{
public:
    Table()
    {
        add(new QProperty("Name", "7", Property::Int, true, true));
        add(new QProperty("Flag", "1", Property::Bool, true, true));
        add(new QProperty("Text", "x", Property::String, true, true));
        // The last argument is the saved flag, false for this entry alone. The save test still
        // expects a "List=1 2" line, so the flag does not keep an entry out of the file.
        add(new QProperty("List", "1 2", Property::IntList, true, false));
    }
    // The name must be in the table: getProperty() returns null for an unknown one, and the result
    // is used unchecked.
    std::string value(const std::string& name) const { return getProperty(name)->slotGetValue(); }
};

// name is the entry to watch, which need not be the one the line mentions. For "Unknown=1" it is
// Name, whose 7 must survive. It has to exist, because the test dereferences the lookup.
struct ParseCase
{
    const char* line;
    bool consumed;
    const char* name;
    const char* value;
    bool logsError;
};

// GoogleTest finds this by argument-dependent lookup and prints the line itself in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << '"' << c.line << '"';
}

class TableParse : public ::testing::TestWithParam<ParseCase>
{
};

} // namespace

TEST_P(TableParse, applies_one_text_quietly)
{
    const ParseCase& c = GetParam();
    Table table;
    LogCapture log(Log::ERROR);
    SignalCounter counter(*table.getProperty(c.name));
    EXPECT_EQ(table.parseProperty(QString::fromUtf8(c.line)), c.consumed);
    EXPECT_EQ(table.value(c.name), c.value);
    EXPECT_EQ(log.contains("ERROR - Properties<T>::parseProperty: Invalid property value!\n"),
              c.logsError);
    // Notifications are queued, so they have to be delivered before counting; without this the
    // count would be 0 whatever the parser did.
    deliverPosted();
    EXPECT_EQ(counter.count, 0) << "the table's parser posts no notification";
}

// A line is consumed when its name is known, even if its value is rejected: "Name=abc" returns
// true, logs the error and keeps 7. A bare name resets the entry, to 0 for Name, Flag and List and
// to empty for Text, whereas "Flag=" is an invalid value and leaves 1. Blanks inside a name are
// dropped, and a second "=" ends the value, so "Text=a=b" stores "a".
INSTANTIATE_TEST_SUITE_P(
    Lines, TableParse,
    ::testing::Values(ParseCase{"  # Name=5", false, "Name", "7", false},
                      ParseCase{"", false, "Name", "7", false},
                      ParseCase{"-Name=5", true, "Name", "5", false},
                      ParseCase{"  Name = 5  ", true, "Name", "5", false},
                      ParseCase{"Text=a=b", true, "Text", "a", false},
                      ParseCase{"Name", true, "Name", "0", false},
                      ParseCase{"N a me", true, "Name", "0", false},
                      ParseCase{"Flag", true, "Flag", "0", false},
                      ParseCase{"Text", true, "Text", "", false},
                      ParseCase{"List", true, "List", "0", false},
                      ParseCase{"Flag=", true, "Flag", "1", true},
                      ParseCase{"Name=abc", true, "Name", "7", true},
                      ParseCase{"Text=", true, "Text", "", false},
                      ParseCase{"Unknown=1", false, "Name", "7", false}));

TEST(PropertiesTable, lookup_of_an_unknown_name_adds_nothing)
{
    Table table;
    // Taken before the lookups, so that one which inserts an empty entry, as operator[] on a map
    // does, would show.
    const auto size = table.size();
    EXPECT_EQ(table.getProperty("Nothing"), nullptr);
    EXPECT_EQ(table.find("Nothing"), table.end());
    EXPECT_EQ(table.size(), size);
}

TEST(PropertiesTable, add_replaces_an_entry_of_the_same_name_and_remove_hands_it_back)
{
    Table table;
    QProperty* first = table.getProperty("Name");
    auto* second = new QProperty("Name", "9", Property::Int, true, true);
    table.add(second);
    EXPECT_EQ(table.getProperty("Name"), second);
    // add() takes the old entry out of the table without freeing it, so it is the caller's to
    // delete.
    delete first;

    table.remove(second);
    EXPECT_EQ(table.getProperty("Name"), nullptr);
    table.remove(second); // not in the table: nothing happens
    delete second;
}

TEST(PropertiesTable, load_applies_every_line_and_reports_a_missing_file)
{
    TempDir dir;
    const std::string longValue(3000, 'v');
    // Lines apply in order, so Name ends as 6, not 5. "Flag=true" is the line that logs the error;
    // Flag keeps its 1 and the lines after it still take effect.
    const std::string path = dir.write("settings",
                                       "# comment\n"
                                       "\n"
                                       "  Name = 5  \n"
                                       "Unknown=2\n"
                                       "Flag=true\n"
                                       "Text=" + longValue + "\n"
                                       "-Name=6\n");
    Table table;
    LogCapture log(Log::ERROR);
    table.load(path);
    EXPECT_EQ(table.value("Name"), "6");
    EXPECT_EQ(table.value("Flag"), "1");
    EXPECT_EQ(table.value("Text"), longValue) << "a long line is one line";
    EXPECT_TRUE(log.contains("Properties<T>::parseProperty: Invalid property value!"));

    table.load(dir.file("absent"));
    EXPECT_TRUE(log.contains("ERROR - Properties::load - config file " + dir.file("absent") +
                             " doesn't exist\n"));
}

// A settings file is outside input: a pipe named as one would hold the caller
// (the start-up, or an automation dispatch thread) until some writer came, and
// a device may never end. Each is refused with an ERROR line; nothing changes.
TEST(PropertiesTable, load_reads_only_a_regular_file_and_never_waits_on_a_pipe_or_a_device)
{
    TempDir dir;
    const std::string pipe = dir.file("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& path : {pipe, dir.path(), std::string("/dev/zero")}) {
        Table table;
        LogCapture log(Log::ERROR);
        {
            TestSupport::HangWatch watch("Properties::load of " + path);
            table.load(path);
        }
        EXPECT_EQ(table.value("Name"), "7") << path;
        EXPECT_TRUE(log.contains("ERROR - Properties::load - config file " + path + " is not a regular file\n"))
            << path << ": " << log.text();
    }
}

TEST(PropertiesTable, save_then_load_gives_every_setting_its_text_back)
{
    TempDir dir;
    Table written;
    written.parseProperty("Name=-12");
    written.parseProperty("Flag=0");
    written.parseProperty("Text=hello world");
    written.save(dir.file("saved"));
    // Lines come out sorted by name, not in the order the entries were added.
    EXPECT_EQ(TestSupport::readFile(dir.file("saved")),
              "Flag=0\nList=1 2\nName=-12\nText=hello world\n");

    Table read;
    read.load(dir.file("saved"));
    for (const char* name : {"Name", "Flag", "Text", "List"})
        EXPECT_EQ(read.value(name), written.value(name)) << name;
}

TEST(PropertiesTable, arguments_that_are_settings_move_behind_the_others_unless_a_kept_one_holds_their_text)
{
    Table table;
    std::vector<std::string> texts{"prog", "-x", "Flag=0", "--Ice.Trace=Flag=0", "Name=3",
                                   "Name=3", ":0"};
    // The pointers lead into the strings of texts, so texts must not change while argv is in use.
    // Parsing reorders the pointers.
    std::vector<char*> argv;
    for (auto& t : texts)
        argv.push_back(t.data());
    int argc = static_cast<int>(argv.size());
    table.parsePropertiesInArgs(argc, argv.data());

    EXPECT_EQ(table.value("Flag"), "0");
    EXPECT_EQ(table.value("Name"), "3");
    // Seven arguments less the two "Name=3" leave five. The moved ones stay in the array behind
    // the new argc, which is why the whole of argv is compared below.
    ASSERT_EQ(argc, 5);
    const std::vector<std::string> order(argv.begin(), argv.end());
    // "Flag=0" is applied but stays, since the kept "--Ice.Trace=Flag=0" contains
    // it; each consumed argument moves to the end of what is left.
    EXPECT_EQ(order, (std::vector<std::string>{"prog", "-x", "Flag=0", "--Ice.Trace=Flag=0", ":0", "Name=3",
                                               "Name=3"}));
}

TEST(PropertiesTable, set_property_goes_through_the_parser)
{
    Table table;
    EXPECT_TRUE(table.setProperty("Name", "11"));
    EXPECT_EQ(table.value("Name"), "11");
    EXPECT_FALSE(table.setProperty("Unknown", "1"));
}
