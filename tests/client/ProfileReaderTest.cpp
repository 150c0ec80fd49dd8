#include "ProfileReader.h"
#include "StringUtils.h"

#include "ScopedCLocale.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TestSupport::TempDir;

const char* const Sample =
    "[Other]\n"
    "ConnectTimeout=1\n"
    "[MORVDC]\r\n"
    "ConnectTimeout = 30\r\n"
    "Empty=\n"
    "Letters=abc\n"
    "Plus=+5\n"
    "Hex=0x10\n"
    "Huge=2147483648\n"
    "Words=  a b  \n"
    "Equals=k=a=b\n"
    "Bare\n"
    "DebugLogFile=/tmp/x\n"
    "Debug=4\n"
    "Twice=first\n"
    "Twice=second\n"
    " Indented=1\n"
    "[morvdc]\n"
    "OnlyInSecond=7\n"
    "[Gateways]\n"
    "hostA\n"
    "\n"
    " hostB\n"
    "[ morvdc ]\n";

class ProfileReaderTest : public ::testing::Test
{
protected:
    TempDir dir;
    std::string path = dir.write("morvdc.tarnix", Sample);
};

TEST_F(ProfileReaderTest, reads_integers_by_the_reader_rules)
{
    struct Case
    {
        const char* key;
        int expected;
    } cases[] = {
        {"ConnectTimeout", 30}, // blanks around "=", first section of that name only
        {"Empty", -9},          // nothing after "=": the default
        {"Letters", 0},         {"Plus", 0}, {"Hex", 0},
        {"Huge", 2147483647},   // saturates
        {"Debug", 4},           // not confused with DebugLogFile
        {"Bare", -9},           // no "=": the default
        {"Indented", -9},       // key not in the first column
        {"OnlyInSecond", -9},   // second section of the same name is never read
        {"Missing", -9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetProfileInt("morvdc", c.key, -9, path), c.expected) << c.key;
}

TEST_F(ProfileReaderTest, reads_strings_trimmed_and_keeps_every_equals_sign)
{
    EXPECT_EQ(GetProfileString("morvdc", "Words", "def", path), "a b");
    EXPECT_EQ(GetProfileString("morvdc", "Equals", "def", path), "k=a=b");
    EXPECT_EQ(GetProfileString("morvdc", "Empty", "def", path), "");
    EXPECT_EQ(GetProfileString("morvdc", "Twice", "def", path), "first");
    EXPECT_EQ(GetProfileString("morvdc", "Missing", "def", path), "def");
    EXPECT_EQ(GetProfileString("NoSection", "Words", "def", path), "def");
    EXPECT_EQ(GetProfileString("morvdc", "Words", "def", dir.file("absent")), "def");
    EXPECT_EQ(GetProfileString("morvdc", "Words", "def", ""), "def");
}

TEST_F(ProfileReaderTest, lists_sections_and_headers)
{
    EXPECT_EQ(GetProfileSection("gateways", path), (std::vector<std::string>{"hostA", " hostB"}));
    EXPECT_TRUE(GetProfileSection("Nothing", path).empty());
    EXPECT_TRUE(GetProfileSection("Gateways", dir.file("absent")).empty());
    EXPECT_EQ(GetProfileSectionNames(path),
              (std::vector<std::string>{"[Other]", "[MORVDC]", "[morvdc]", "[Gateways]", "[ morvdc ]"}));
}

// A list or a file longer than a listing buffer of 2048 (sections) or 512
// (headers) bytes holds: its later lines are not dropped without a word.
TEST(ProfileReaderListings, long_sections_and_many_headers_are_listed_whole)
{
    TempDir dir;
    std::string text = "[Gateways]\n";
    std::vector<std::string> hosts, headers = {"[Gateways]"};
    for (int i = 0; i < 200; ++i) {
        hosts.push_back("gateway-" + std::to_string(i) + ".example.com");
        text += hosts.back() + "\n";
    }
    for (int i = 0; i < 100; ++i) {
        headers.push_back("[Policy number " + std::to_string(i) + "]");
        text += headers.back() + "\nOverride=1\n";
    }
    const std::string path = dir.write("long.tarnix", text);
    EXPECT_EQ(GetProfileSection("Gateways", path), hosts);
    EXPECT_EQ(GetProfileSectionNames(path), headers);
}

// Section, key and policy names match in any case, also in a Turkish C locale (which the program
// runs in for a Turkish user), where the C library does not pair 'I' with 'i'.
TEST_F(ProfileReaderTest, names_match_in_any_case_in_a_turkish_locale_too)
{
    const TestSupport::ScopedCLocale turkish("tr_TR.UTF-8");
    if (!turkish.active())
        GTEST_SKIP() << "no Turkish locale here, and none could be made";
    EXPECT_EQ(GetProfileInt("MORVDC", "CONNECTTIMEOUT", -9, path), 30);
    EXPECT_EQ(GetProfileString("morvdc", "debuglogfile", "def", path), "/tmp/x");
    EXPECT_EQ(GetProfileString("OTHER", "connecttimeout", "def", path), "1");
    // Policy sections are found by the same comparison.
    EXPECT_EQ(CompareNoCase("[Saved settings]", "[SAVED SETTINGS]"), 0);
}

TEST(ProfileReaderLongLines, rest_of_a_long_line_is_discarded_not_read_as_a_line)
{
    TempDir dir;
    // Past the 254th character the line goes on with text that would read as a
    // header ending the section, or as an earlier Debug key.
    for (const char* rest : {"[Fake]", "Debug=9"}) {
        const std::string longLine = "Comment=" + std::string(246, 'x') + rest;
        const std::string path = dir.write("f", "[morvdc]\n" + longLine + "\nDebug=2\n[Gateways]\nhost\n");
        EXPECT_EQ(GetProfileInt("morvdc", "Debug", -1, path), 2) << rest;
        EXPECT_EQ(GetProfileString("morvdc", "Comment", "", path), std::string(246, 'x')) << rest;
        EXPECT_EQ(GetProfileSection("Gateways", path), std::vector<std::string>{"host"});
    }
}

TEST(ProfileReaderLines, reports_end_of_file_and_drops_carriage_returns)
{
    TempDir dir;
    const std::string path = dir.write("f", "ab\r\ncd");
    FILE* f = fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    std::string line;
    EXPECT_EQ(ReadProfileLine(f, line), 2);
    EXPECT_EQ(line, "ab");
    EXPECT_EQ(ReadProfileLine(f, line), 2);
    EXPECT_FALSE(ProfileAtEndOfFile());
    EXPECT_EQ(ReadProfileLine(f, line), -1);
    EXPECT_TRUE(ProfileAtEndOfFile());
    fclose(f);
}

} // namespace
