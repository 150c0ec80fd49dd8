// Case folding of ASCII names, checked in a Turkish C locale, where the C library's
// tolower('I') is 'I' and toupper('i') is 'i'.
#include "AsciiCase.h"
#include "ScopedCLocale.h"

#include <gtest/gtest.h>

namespace {

TEST(AsciiCase, folds_ascii_letters_alone_in_a_turkish_locale_too)
{
    const TestSupport::ScopedCLocale turkish("tr_TR.UTF-8");
    if (!turkish.active())
        GTEST_SKIP() << "no Turkish locale here, and none could be made";

    EXPECT_EQ("input line \xc4\xb0 \xc3\x89", AsciiCase::lowered("INPUT Line \xc4\xb0 \xc3\x89"))
        << "bytes outside ASCII stay as they are";
    struct Case
    {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {"INPUT", "input", 0},
        {"[Settings]", "[SETTINGS]", 0},
        {"Mic", "MIC", 0},
        {"ab", "ABC", -1},
        {"b", "A", 1},
        {"_", "a", 1},               // '_' sorts after 'A'
        {"\xc3\xa9", "\xc3\x89", 1}, // no folding past ASCII
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.order, AsciiCase::compare(c.a, c.b)) << c.a << " " << c.b;
        EXPECT_EQ(c.order == 0, AsciiCase::equal(c.a, c.b)) << c.a << " " << c.b;
        EXPECT_EQ(-c.order, AsciiCase::compare(c.b, c.a)) << c.a << " " << c.b;
    }
    EXPECT_TRUE(AsciiCase::startsWith("DebugLogFile=1", "DEBUGLOGFILE"));
    EXPECT_FALSE(AsciiCase::startsWith("Debug", "DEBUGLOGFILE"));
    EXPECT_TRUE(AsciiCase::startsWith("anything", ""));
}

} // namespace
