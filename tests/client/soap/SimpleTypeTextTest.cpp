// The text rules of the simple types where the wire tests cannot reach them:
// the bit flags (no element carries them), the edges of the number forms and
// the escaping of every kind of character.

#include "AllocationH.h"
#include "SimpleTypeText.h"
#include "SoapTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using namespace AllocationSoap;

TEST(FlagWords, reads_names_only_and_writes_the_set_bits_that_have_one)
{
    // Bit 1 is the one bit that has a name here, so 2 below stands for a set bit without one.
    const FlagName table[] = {{1, "IgnorePublicRoles"}};
    const struct
    {
        const char* text;
        uint32_t bits;
    } cases[] = {
        {"IgnorePublicRoles", 1}, {" IgnorePublicRoles \t IgnorePublicRoles\n", 1}, {"", 0},
        {"1", 0},                 {"Foo", 0},                                        {"IgnorePublicRoles x", 0},
    };
    // A repeated name sets its bit once. An unknown word or a number adds nothing, but leaves the
    // names beside it in force: "IgnorePublicRoles x" still gives 1.
    for (const auto& c : cases)
        EXPECT_EQ(c.bits, ParseFlagWords(c.text, table, 1)) << c.text;
    EXPECT_EQ("IgnorePublicRoles", FlagWords(1, table, 1));
    EXPECT_EQ("", FlagWords(0, table, 1));
    EXPECT_EQ("", FlagWords(2, table, 1));

    // The same through the serializers of the flag type.
    SoapTest::Context soap;
    wsdovra__AllocationRequestFlags flags = wsdovra__AllocationRequestFlags__IgnorePublicRoles;
    EXPECT_STREQ("IgnorePublicRoles", soap_wsdovra__AllocationRequestFlags_2s(soap, flags));
    // flags still holds IgnorePublicRoles from above, so the 0 shows that an unknown word is
    // accepted and overwrites the value.
    EXPECT_EQ(SOAP_OK, soap_s2wsdovra__AllocationRequestFlags_(soap, "Foo", &flags));
    EXPECT_EQ(0, static_cast<int>(flags));
}

TEST(NumberText, keeps_the_edges_of_each_form)
{
    uint32_t u = 0;
    // A minus wraps modulo 2^32: 4294967296 - 4294967295 = 1. One more in magnitude is refused,
    // not wrapped to 0.
    EXPECT_TRUE(ParseUnsignedDecimal("-4294967295", UINT32_MAX, true, &u));
    EXPECT_EQ(1u, u);
    EXPECT_FALSE(ParseUnsignedDecimal("-4294967296", UINT32_MAX, true, &u));
    EXPECT_FALSE(ParseUnsignedDecimal("99999999999999999999999", UINT32_MAX, true, &u));
    EXPECT_FALSE(ParseUnsignedDecimal("-1", 65535, false, &u));

    uint64_t big = 0;
    // Unlike the 32-bit form, the 64-bit one accepts too many digits and stops at its maximum.
    EXPECT_TRUE(ParseUnsigned64("99999999999999999999999", &big));
    EXPECT_EQ(UINT64_MAX, big);
    EXPECT_TRUE(ParseUnsigned64("-1", &big));
    EXPECT_EQ(UINT64_MAX, big);
    EXPECT_FALSE(ParseUnsigned64(" -x", &big));

    int64_t s = 0;
    EXPECT_TRUE(ParseSignedDecimal("+7", INT32_MIN, INT32_MAX, false, &s));
    EXPECT_EQ(7, s);
    // A sign needs a digit after it, a space may not split the number, and -129 is one below the
    // lower limit.
    EXPECT_FALSE(ParseSignedDecimal("+", INT32_MIN, INT32_MAX, true, &s));
    EXPECT_FALSE(ParseSignedDecimal("1 2", INT32_MIN, INT32_MAX, true, &s));
    EXPECT_FALSE(ParseSignedDecimal("-129", -128, 127, false, &s));
}

TEST(TextEscape, escapes_markup_line_ends_and_every_character_above_ascii)
{
    EXPECT_EQ("a&amp;b&lt;c&gt;d\"e'\tf&#xA;g&#xD;h", EscapeNarrowText("a&b<c>d\"e'\tf\ng\rh"));
    // Each byte counts as an unsigned code point: \xff gives 255, not a negative number from a
    // signed char.
    EXPECT_EQ("caf&#233; &#255;", EscapeNarrowText("caf\xe9 \xff"));
    // The explicit length carries the NUL into the string; the result ends before it.
    EXPECT_EQ("ab", EscapeNarrowText(std::string("ab\0cd", 5)));
    EXPECT_EQ("&#233;&#8364;&#128512;&lt;", EscapeWideText(L"\u00e9\u20ac\U0001F600<"));
    // The low byte of each code point is kept, so 0x20ac becomes 0xac.
    EXPECT_EQ("\xe9\xac", NarrowFromCodePoints(L"\u00e9\u20ac"));
}

} // namespace
