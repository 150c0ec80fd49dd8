// Format-filter strings: the names a filter accepts, and how a list of names is
// filtered and logged. The text of format "1" is in LocalClipboardTest.
#include "ClipboardFormatFilter.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using ZyrClipboard::ClipboardFormatFilter;

std::vector<std::string> filtered(const std::string& filter, const std::vector<std::string>& names)
{
    std::vector<std::string> accepted;
    std::for_each(names.begin(), names.end(), ClipboardFormatFilter(filter, accepted));
    return accepted;
}

// A filter string, the names it accepts, and names it refuses. The names pin
// down the pattern the string becomes: a string left as it was, or with more
// or fewer bars turned into parentheses, judges some of them otherwise.
struct FilterCase
{
    const char* filter;
    std::vector<std::string> accepted;
    std::vector<std::string> refused;
};

void PrintTo(const FilterCase& c, std::ostream* os)
{
    *os << c.filter;
}

class FormatFilter : public ::testing::TestWithParam<FilterCase>
{
};

TEST_P(FormatFilter, turns_the_string_into_one_pattern_that_must_match_a_whole_name)
{
    const FilterCase& c = GetParam();
    std::vector<std::string> names = c.accepted;
    names.insert(names.end(), c.refused.begin(), c.refused.end());
    EXPECT_EQ(filtered(c.filter, names), c.accepted);
}

const char* const DefaultFilter = "|1|2|7|8|13|16|17|Ole Private Data|Object Descriptor|Link Source Descriptor"
                                  "|HTML Format|Rich Text Format|XML Spreadsheet|";

INSTANTIATE_TEST_SUITE_P(
    Examples, FormatFilter,
    ::testing::Values(
        FilterCase{"|1|", {"1"}, {"13", "01", " 1", "1 ", ""}},
        FilterCase{"|1|13|", {"1", "13"}, {"2", "113", ""}},
        FilterCase{"|.*|", {"1", "HTML Format", ""}, {}},
        FilterCase{"1", {"1"}, {"13"}},
        FilterCase{"", {""}, {"1"}},
        FilterCase{"||", {""}, {"1"}},
        FilterCase{"|1", {}, {"1", "(1", ""}},      // "(1": invalid
        FilterCase{"1|13", {}, {"1", "13", ""}},    // "1(13": invalid
        FilterCase{"|", {}, {"", "("}},             // "(": invalid
        FilterCase{"|html format|", {"html format"}, {"HTML Format"}},
        FilterCase{"|1.|", {"13"}, {"1"}},
        FilterCase{DefaultFilter,
                   {"1", "13", "17", "Object Descriptor", "HTML Format", "XML Spreadsheet"},
                   {"3", "12", "html format", "Rich Text", ""}}));

TEST(FormatFilterUse, keeps_the_input_order_and_duplicates_and_never_clears_the_result)
{
    std::vector<std::string> accepted{"kept"};
    const std::vector<std::string> first{"13", "1", "7", "1"};
    std::for_each(first.begin(), first.end(), ClipboardFormatFilter("|1|13|", accepted));
    const std::vector<std::string> second{"2", "13"};
    std::for_each(second.begin(), second.end(), ClipboardFormatFilter("|2|", accepted));
    std::for_each(second.begin(), second.begin(), ClipboardFormatFilter("|2|", accepted)); // an empty list
    EXPECT_EQ(accepted, (std::vector<std::string>{"kept", "13", "1", "1", "2"}));
}

TEST(FormatFilterUse, judges_a_name_up_to_its_nul_and_keeps_it_whole)
{
    const std::string name("1\0tail", 6);
    EXPECT_EQ(filtered("|1|", {name}), std::vector<std::string>{name});
}

TEST(FormatFilterUse, printing_writes_one_debug_line_per_list)
{
    TestSupport::LogCapture log(5);
    const std::vector<std::string> names{"1", "2", "13"};
    const std::vector<std::string> none;
    ZyrClipboard::printFilterFormats("received formats: ", names.begin(), names.end());
    ZyrClipboard::printFilterFormats("accepted: ", none.begin(), none.end());
    EXPECT_TRUE(log.contains("DEBUG - received formats: 1|2|13|"));
    EXPECT_TRUE(log.contains("DEBUG - accepted: no formats available"));
}

} // namespace
