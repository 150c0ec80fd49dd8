// The directory file format: which line is the user's and which hosts it gives,
// whatever the bytes and however they are split into reads.
#include "DirectoryFileParser.h"
#include "LogCapture.h"
#include "Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Receiver::DirectoryFileParser;

namespace {

// One row of the table below. The domain has a default, so a row names one only when matching by
// domain is its subject.
struct ParseCase
{
    const char* name;
    std::string file;
    std::vector<std::string> hosts; // empty: the user has no line
    const char* domain = DirectoryFileParser::AnyDomain;
};

// The prefix "x alice " is 8 bytes long, so line(999) carries a host of 991 letters. A length
// below 8 would wrap around in the unsigned subtraction.
std::string line(std::size_t length, char fill = 'h')
{
    return "x alice " + std::string(length - 8, fill);
}

// A user's line without hosts does not count: in the first row "CORP alice" is passed over and the
// next line wins, with its repeated hostA kept. Rows holding zero bytes pass an explicit length,
// because a std::string made from a plain literal stops at the first zero; the 14 in
// "zero_byte_ends_the_text" covers 13 written characters and the literal's own terminator.
const ParseCase parseCases[] = {
    {"first_line_of_the_user_wins",
     "# c\nCORP alice\nANY Alice hostA hostB hostA\nX ALICE hostC\n",
     {"hostA", "hostB", "hostA"}},
    {"blank_before_hash_is_no_comment", " #x alice h\n", {"h"}},
    {"comment_is_skipped", "#x alice h\n", {}},
    {"other_users_only", "x bob h1\nx alicia h2\nx alice\n", {}},
    {"empty_file", "", {}},
    {"blank_lines_and_tabs", "\n \t\n\tx \t alice\thost1  host2\t\n", {"host1", "host2"}},
    {"crlf_line_ends", "x bob b\r\nx alice a1 a2\r\n", {"a1", "a2"}},
    {"last_line_without_line_end", "x bob b\nx alice last", {"last"}},
    {"hosts_as_written",
     "x alice Host.Example:5000 hôst-ü 10.0.0.1\n",
     {"Host.Example:5000", "hôst-ü", "10.0.0.1"}},
    {"unicode_space_separates",
     "x\xC2\xA0"
     "alice\xC2\xA0h\n",
     {"h"}},
    {"byte_order_mark_ignored", "\xEF\xBB\xBFx alice h\n", {"h"}},
    {"byte_order_mark_before_comment", "\xEF\xBB\xBF# alice x h\nx alice real\n", {"real"}},
    {"domain_matches_when_named", "OTHER alice h1\ncorp Alice h2\n", {"h2"}, "CORP"},
    {"domain_must_match_when_named", "OTHER alice h1\n", {}, "CORP"},
    {"longest_line_is_read", line(999) + "\n", {std::string(991, 'h')}},
    {"longest_line_with_crlf_is_read", line(999) + "\r\n", {std::string(991, 'h')}},
    // The tail of a long line is never taken as a line of its own.
    {"overlong_line_is_skipped_whole", line(1000) + "\nx alice real\n", {"real"}},
    {"tail_of_long_line_is_no_entry", "x carol " + std::string(991, 'c') + " x alice evil\n", {}},
    {"overlong_despite_mark_and_cr", "\xEF\xBB\xBF" + line(999) + "\rmore\nx alice ok\n", {"ok"}},
    {"very_long_line_is_skipped", std::string(100000, ' ') + "x alice h\nx alice ok", {"ok"}},
    // A broken sequence reads as U+FFFD; a zero byte ends the line's text.
    {"invalid_utf8_reads_as_replacement", "x alice h\xFF\nx alice ok\n", {"h\xEF\xBF\xBD"}},
    {"truncated_utf8_reads_as_replacement", "x alice h\xC3\nx alice ok\n", {"h\xEF\xBF\xBD"}},
    {"zero_byte_ends_the_text", std::string("x alice h\0x y", 14) + "\nx alice ok\n", {"h"}},
    {"zero_byte_first_is_an_empty_line", std::string("\0x alice h", 11) + "\nx alice ok\n", {"ok"}},
    {"utf16_file_finds_nobody", std::string("x\0 \0a\0l\0i\0c\0e\0 \0h\0\n\0", 20), {}},
};

class ParseFile : public ::testing::TestWithParam<ParseCase>
{
protected:
    // Hosts found, or {"<none>"} when the user has no line.
    std::vector<std::string> parse(std::size_t chunk)
    {
        const ParseCase& c = GetParam();
        // The user is given in capitals while most rows write "alice", so nearly every match also
        // shows that the name is compared without regard to case.
        DirectoryFileParser parser(QStringLiteral("ALICE"), QString::fromLatin1(c.domain));
        // Feeding stops as soon as the line is found. The chunk must not be zero or the position
        // would never advance. An empty file skips the loop and reaches finish() directly.
        for (std::size_t at = 0; at < c.file.size() && !parser.isFound(); at += chunk)
            parser.feed(c.file.data() + at, std::min(chunk, c.file.size() - at));
        // A last line without a line end is complete only once finish() says that no more bytes
        // follow, so isFound() is asked after it.
        parser.finish();
        if (!parser.isFound())
            return {"<none>"};
        return parser.hosts();
    }
};

TEST_P(ParseFile, finds_the_users_hosts_in_one_read_and_in_single_bytes)
{
    // An empty host list in the table means that no line was found, so it is translated into the
    // same marker that parse() returns.
    const std::vector<std::string> expected =
        GetParam().hosts.empty() ? std::vector<std::string>{"<none>"} : GetParam().hosts;
    // Adding one keeps the chunk above zero for the empty file and still passes any other file in
    // one read.
    EXPECT_EQ(parse(GetParam().file.size() + 1), expected);
    // Single bytes split every CRLF pair, byte order mark and multi-byte character across reads,
    // so the parser must carry its state from one feed to the next. Chunks of 7 put the breaks
    // elsewhere.
    EXPECT_EQ(parse(1), expected);
    EXPECT_EQ(parse(7), expected);
}

INSTANTIATE_TEST_SUITE_P(Files, ParseFile, ::testing::ValuesIn(parseCases),
                         [](const ::testing::TestParamInfo<ParseCase>& info) {
                             return info.param.name;
                         });

TEST(DirectoryFileParser, stops_at_the_users_line_and_ignores_what_follows)
{
    DirectoryFileParser parser(QStringLiteral("ALICE"),
                               QString::fromLatin1(DirectoryFileParser::AnyDomain));
    // The 20 bytes are two lines of 10, both the user's, in one read. Only the first counts, and
    // the later feed and finish() keep reporting success without changing the hosts.
    EXPECT_TRUE(parser.feed("x alice a\nx alice b\n", 20));
    EXPECT_TRUE(parser.feed("x alice c\n", 10));
    EXPECT_TRUE(parser.finish());
    EXPECT_EQ(parser.hosts(), std::vector<std::string>{"a"});
}

TEST(DirectoryFileParser, overlong_lines_are_reported_by_number_up_to_a_limit)
{
    TestSupport::LogCapture log(ZyrUtilities::Log::WARN);
    std::string file = "x bob \xFF\n" + line(1200) + "\n";
    for (int i = 0; i < 20; ++i)
        file += line(1000) + "\n";
    DirectoryFileParser parser(QStringLiteral("ALICE"),
                               QString::fromLatin1(DirectoryFileParser::AnyDomain));
    parser.feed(file.data(), file.size());
    // Every line of alice's was skipped for its length, so the user counts as not found.
    EXPECT_FALSE(parser.finish());

    const std::vector<std::string> lines = log.lines();
    // Of 21 overlong lines, ten are reported by number, 2 to 11, and one closing notice stands for
    // the rest: 11 log lines. The assertion also guards the indexing below.
    ASSERT_EQ(lines.size(), 11u) << log.text();
    EXPECT_NE(lines[0].find("WARN  - DirectoryFileParser: line 2 of the directory file is longer than 999 "
                            "bytes; skipped"),
              std::string::npos);
    EXPECT_NE(lines[9].find("line 11 "), std::string::npos);
    EXPECT_NE(lines[10].find("further skipped lines of the directory file are not reported"),
              std::string::npos);
}

} // namespace
