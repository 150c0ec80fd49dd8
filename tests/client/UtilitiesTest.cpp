/*
 * Exercises the client's small helpers: strings and versions, process lookup, object counting and
 * locking, the debug log and the firewall script reader. The debug log tests share process-wide
 * state, namely the debug value, the system-log sink and the process's logger, which their fixture
 * sets up and puts back around each test. The firewall tests write a small shell script for each
 * question and ask which ports it blocks. Files are made in a temporary directory that belongs to
 * the fixture.
 */
#include "CxMutex.h"
#include "CxObject.h"
#include "DebugLog.h"
#include "FileLogger.h"
#include "FirewallRules.h"
#include "ProcessUtils.h"
#include "StringUtils.h"
#include "SysLogSink.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

using ostrel_dovra_clientlib::CxMutex;
using ostrel_dovra_clientlib::CxObject;

namespace {

using TestSupport::TempDir;

TEST(StringUtils, trimming_family)
{
    EXPECT_EQ(TrimString(" a "), "a");
    // The family differs on blank input: TrimString and TrimLeft return it unchanged,
    // TrimmedCString and TrimRight return an empty string. A caller that tests for emptiness
    // afterwards depends on which one it used.
    EXPECT_EQ(TrimString("   "), "   ");
    EXPECT_EQ(TrimString(""), "");
    EXPECT_EQ(TrimmedCString("\t two words \n"), "two words");
    EXPECT_EQ(TrimmedCString("   "), "");
    EXPECT_EQ(TrimmedCString(nullptr), "");
    EXPECT_EQ(TrimLeft("   "), "   ");
    EXPECT_EQ(TrimRight("   "), "");
    char* absent = nullptr;
    EXPECT_EQ(TrimmedString(&absent), "");
    EXPECT_EQ(TrimWideString(L" w "), "w");
}

TEST(StringUtils, comparison_conversion_and_lists)
{
    EXPECT_EQ(CompareNoCase("abc", "ABC"), 0);
    EXPECT_EQ(CompareNoCase("ab", "ABC"), -1);
    EXPECT_EQ(CompareNoCase("b", "A"), 1);
    const char* const table[] = {"Alpha", "DELTA", "de"};
    // The text matches as a prefix, without regard to case, and the first hit wins: "de" finds
    // "DELTA" at 1 before the exact entry at 2.
    EXPECT_EQ(FindStringIndex(table, 3, "de"), 1);
    EXPECT_EQ(FindStringIndex(table, 3, "x"), -1);
    // The prefix picks the base, so a leading zero means octal: "010" is 8. Parsing stops at the
    // first character that does not fit.
    EXPECT_EQ(StringToInt("0x10"), 16);
    EXPECT_EQ(StringToInt("010"), 8);
    EXPECT_EQ(StringToInt("12abc"), 12);
    EXPECT_EQ(StringToInt("abc"), 0);
    // Past the 32-bit range a value stops at its limit, whatever long holds.
    for (const auto& [text, value] : {std::pair<const char*, long>{"4294967295", INT32_MAX},
                                      {"4294967296", INT32_MAX},
                                      {"2147483647", INT32_MAX},
                                      {"-2147483648", INT32_MIN},
                                      {"-4294967295", INT32_MIN},
                                      {"0x100000000", INT32_MAX}}) {
        EXPECT_EQ(StringToInt(text), value) << text;
        EXPECT_EQ(StringToInt(text, 0), value) << text;
    }
    // Unlike StringToInt, this wraps at 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(StringToUShort("70000"), 4464);
    EXPECT_EQ(StringToUShort("-1"), 65535);
    EXPECT_EQ(IntToString(-42), "-42");
    EXPECT_EQ(JoinStrings({"a", "b", "c"}), "a, b, c");
    EXPECT_EQ(JoinStrings({"a"}), "a");
    EXPECT_EQ(JoinStrings({}), "");
    EXPECT_EQ(GetVersionString(), "3.2.0");
    EXPECT_STREQ(WideToNarrow(NarrowToWide("round trip")), "round trip");
}

TEST(StringUtils, version_comparison_orders_versions)
{
    // Missing fields count as zero, so "1.4" equals "1.4.0"; an empty field is skipped, so
    // "5..1.3" reads as 5.1.3; and "10beta" counts as 10. An empty string on either side gives
    // false.
    struct Case
    {
        const char* version;
        const char* minimum;
        bool atLeast;
    } cases[] = {
        {"1.5.0", "1.4.0", true},  {"1.4.0", "1.4.0", true},  {"1.3.9", "1.4.0", false},
        {"1.4.0.9", "1.4.0", true}, {"", "1.4.0", false},     {"1.4.0", "", false},
        {"1.1000.0", "2.0.0", false}, // no carry between fields
        {"-1.0.0", "1.4.0", false},   // a negative field is not "very large"
        {"10beta.2.1", "9.9.9", true}, {"5..1.3", "5.1.3", true},
        {"1.4", "1.4.0", true},       {"2", "1.4.0", true}, {"1", "1.4.0", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsVersionAtLeast(c.version, c.minimum), c.atLeast) << c.version << " vs " << c.minimum;
}

TEST(StringUtils, scrambling_round_trips_every_byte_and_wiping_clears_the_whole_buffer)
{
    // Includes the zero byte, so the scrambling has to go by the string's length and not stop at a
    // terminator.
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    EXPECT_NE(ScramblePassword(all), all);
    EXPECT_EQ(UnscramblePassword(ScramblePassword(all)), all);
    EXPECT_EQ(ScramblePassword(""), "");

    std::string secret = "a-rather-long-password-beyond-small-string-size";
    // The text is too long for the in-object buffer, so this points to the heap. It stays usable
    // only as long as neither the shrinking nor the wipe gives that buffer up. Indexes 4 to 46
    // still hold old characters after the resize, which a wipe of the current size alone would
    // miss.
    const char* data = secret.data();
    const size_t length = secret.size();
    secret.resize(3); // shrinking keeps the old bytes in the buffer
    WipeString(secret);
    EXPECT_TRUE(secret.empty());
    for (size_t i = 0; i < length; ++i)
        EXPECT_EQ(data[i], '\0') << i;
}

TEST(ProcessUtils, finds_processes_and_their_owner)
{
    EXPECT_TRUE(IsProcessRunning(getpid()));
    EXPECT_TRUE(IsOwnUsersProcess(getpid()));
    const std::string exe = ExecutableOfProcess(0);
    ASSERT_FALSE(exe.empty());
    const std::string base = exe.substr(exe.rfind('/') + 1);
    // Both the bare file name and the full path must find a process; 0 means none was found.
    EXPECT_NE(FindProcessByExecutable(base), 0);
    EXPECT_NE(FindProcessByExecutable(exe), 0);
    EXPECT_EQ(FindProcessByExecutable("no-such-program-here"), 0);
    EXPECT_FALSE(IsProcessRunningByExecutable("no-such-program-here"));
}

TEST(CxObjectAndMutex, counts_live_objects_and_locks)
{
    // The temporary counts itself, so this is the number of other live objects plus one. Inside
    // the block "a" takes its place, and the count matches only if deleting b took b off again.
    const int before = CxObject().GetObjectCount();
    {
        CxObject a;
        auto* b = new CxObject;
        delete b;
        EXPECT_EQ(a.GetObjectCount(), before);
    }
    CxMutex mutex("");
    EXPECT_EQ(mutex.Initialize(), 0);
    EXPECT_EQ(mutex.Lock(), 0);
    std::atomic<bool> entered{false};
    std::thread other([&] {
        mutex.Lock();
        entered = true;
        mutex.Unlock();
    });
    // Gives the other thread time to reach Lock. A slow start cannot fail the test, since entered
    // is then false as well.
    SleepMilliseconds(50);
    EXPECT_FALSE(entered);
    // Must come before the join: the other thread waits for this mutex and could not end
    // otherwise.
    EXPECT_EQ(mutex.Unlock(), 0);
    other.join();
    EXPECT_TRUE(entered);
}

// Debug log destinations, with a recording system-log sink.
std::string g_sysLog;
void recordSysLog(const char* text)
{
    // Appends, so that several log calls can be compared as one string.
    g_sysLog += text;
}

class DebugLogTest : public ::testing::Test
{
protected:
    DebugLogTest()
    {
        g_sysLog.clear();
        SetSysLogSink(&recordSysLog);
    }
    ~DebugLogTest() override
    {
        // Logging is switched off before the sink and the file are taken away. The directory
        // object is a member and goes after this body, when the log file is already closed.
        SetDebugValue(0);
        SetSysLogSink(nullptr);
        closeDebugFile();
    }
    // A path that cannot be opened leaves the process's logger without a file.
    static void closeDebugFile() { ProcessFileLogger().Open("", 1024); }
    TempDir dir;
};

TEST_F(DebugLogTest, debug_bits_choose_destinations_and_text_is_written_unchanged)
{
    const std::string path = dir.file("debug.log");
    ProcessFileLogger().Open(path.c_str(), 1024);
    ASSERT_TRUE(TestSupport::fileExists(path));
    SetDebugValue(0);
    CxDebugLog("nothing %d\n", 1);
    SetDebugValue(DebugToFile | DebugToSysLog);
    // The percent sign in the argument must come out as it is, which shows that the formatted text
    // is not used as a format again.
    CxDebugLog("user %s\n", "al%sice");
    // Longer than one debug line may be: 1023 characters arrive in the file and in the system log,
    // the rest is cut.
    const std::string longText(2000, 'y');
    CxDebugLog("%s", longText.c_str());
    testing::internal::CaptureStdout();
    SetDebugValue(DebugToStdout);
    CxDebugLog("stdout only\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "stdout only\n");

    const std::string file = TestSupport::readFile(path);
    EXPECT_EQ(file.find("nothing"), std::string::npos);
    EXPECT_EQ(file.find("stdout only"), std::string::npos);
    EXPECT_NE(file.find(" user al%sice\n"), std::string::npos) << file;
    EXPECT_NE(file.find(std::string(1023, 'y')), std::string::npos);
    EXPECT_EQ(file.find(std::string(1024, 'y')), std::string::npos);
    EXPECT_EQ(g_sysLog, "user al%sice\n" + std::string(1023, 'y'));
    // The system log's own lines are never cut.
    g_sysLog.clear();
    // The debug value is DebugToStdout here, so this call reaches the system log without that
    // log's bit.
    _g_SysLog("ALERT: %s %d\n", longText.c_str(), 7);
    EXPECT_EQ(g_sysLog, "ALERT: " + longText + " 7\n");
    // "MM-DD-YY HH:MM:SS " prefix
    EXPECT_EQ(file[2], '-');
    EXPECT_EQ(file[8], ' ');
    EXPECT_EQ(file[11], ':');
}

TEST_F(DebugLogTest, rotates_a_file_over_the_limit_at_open_only)
{
    const std::string path = dir.file("debug.log");
    // The limit is in KiB: with 1, a file of exactly 1024 bytes stays, and one of 1025 is moved to
    // ".old", replacing what was there.
    for (int extra : {0, 1}) {
        dir.write("debug.log.old", "older");
        dir.write("debug.log", std::string(1024 + extra, 'z'));
        FileLogger().Open(path.c_str(), 1);
        if (extra) {
            EXPECT_EQ(TestSupport::readFile(path + ".old"), std::string(1025, 'z'));
            EXPECT_EQ(TestSupport::readFile(path), "");
        } else {
            EXPECT_EQ(TestSupport::readFile(path).size(), 1024u);
            EXPECT_EQ(TestSupport::readFile(path + ".old"), "older");
        }
    }
    // Limits of 2 GiB and more are no negative sizes, under which every file
    // would be moved aside at every start: a small file stays.
    for (int limit : {2097152, INT32_MAX}) {
        // 2097152 KiB is 2147483648 bytes, one more than a signed 32-bit size can hold.
        dir.write("debug.log", "small");
        FileLogger().Open(path.c_str(), limit);
        EXPECT_EQ(TestSupport::readFile(path), "small") << limit;
    }
}

// The debug file carries user and server names: one the client makes is
// its user's alone, whatever the umask lets others read.
TEST_F(DebugLogTest, a_new_debug_file_is_readable_by_its_user_only)
{
    const std::string path = dir.file("new.log");
    // Fixed for the call so that the result does not depend on the caller's umask, then restored
    // because it is process-wide. 022 alone would leave read access for others.
    const mode_t previous = umask(022);
    FileLogger().Open(path.c_str(), 1024);
    umask(previous);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// A path that cannot be used closes the file that was open before it, and
// later lines go nowhere.
TEST_F(DebugLogTest, refuses_a_link_and_an_unwritable_path)
{
    const std::string before = dir.file("before.log");
    // The link's target exists and can be written, so only a refusal of the link itself keeps it
    // empty.
    const std::string target = dir.write("target", "");
    const std::string link = dir.file("link.log");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    SetDebugValue(DebugToFile);
    for (const std::string& refused : {link, dir.file("no/such/dir.log")}) {
        ProcessFileLogger().Open(before.c_str(), 1024);
        CxDebugLog("kept\n");
        ProcessFileLogger().Open(refused.c_str(), 1024);
        CxDebugLog("dropped\n");
        const std::string written = TestSupport::readFile(before);
        EXPECT_NE(written.find(" kept\n"), std::string::npos) << refused;
        EXPECT_EQ(written.find("dropped"), std::string::npos) << refused;
        EXPECT_EQ(TestSupport::readFile(target), "") << refused;
    }
}

class FirewallRulesTest : public ::testing::Test
{
protected:
    // Puts startBody into the script's start branch and before ahead of the case. The stop branch
    // sets a DROP policy in every script, so each "not blocked" answer also shows that this branch
    // is ignored. Each call rewrites the same file.
    FirewallRules rules(const std::string& startBody, const std::string& before = "")
    {
        return FirewallRules(dir.write("firewalls", "#!/bin/sh\n" + before + "case \"$1\" in\nstart)\n" + startBody +
                                                        ";;\nstop)\niptables --policy OUTPUT DROP\n;;\nesac\n"));
    }
    TempDir dir;
};

TEST_F(FirewallRulesTest, outbound_rules_and_policies)
{
    const std::string drop = "iptables --append OUTPUT --protocol tcp --destination-port https --jump DROP\n";
    FirewallRules r = rules(drop);
    EXPECT_TRUE(r.IsOutboundBlocked("https"));
    // Ports are compared as written: neither another case nor the number 443 matches a rule for
    // "https".
    EXPECT_FALSE(r.IsOutboundBlocked("HTTPS"));
    EXPECT_FALSE(r.IsOutboundBlocked("http"));
    EXPECT_FALSE(r.IsOutboundBlocked(443));
    EXPECT_FALSE(r.IsInboundBlocked("https"));

    // A backslash at the end joins the two lines into one rule.
    EXPECT_TRUE(rules("iptables --append OUTPUT --protocol tcp \\\n --destination-port https --jump DROP\n")
                    .IsOutboundBlocked("https"));
    // A rule with a further condition or an unknown option does not count as blocking the port.
    EXPECT_FALSE(rules("iptables --append OUTPUT --match state --destination-port https --jump DROP\n")
                     .IsOutboundBlocked("https"));
    EXPECT_FALSE(rules("iptables --append OUTPUT --destination-port https --extra --jump DROP\n")
                     .IsOutboundBlocked("https"));
    // The first rule for the port decides, so the ACCEPT wins over the DROP after it.
    EXPECT_FALSE(rules("iptables --append OUTPUT --destination-port https --jump ACCEPT\n" + drop)
                     .IsOutboundBlocked("https"));
    // A DROP policy blocks ports that no rule names; its chain and target are read in either case.
    EXPECT_TRUE(rules("iptables --policy OUTPUT DROP\n").IsOutboundBlocked("https"));
    EXPECT_TRUE(rules("iptables --policy input drop\n").IsInboundBlocked(22));
    // Commands outside the start branch, commented lines and an absent script block nothing.
    EXPECT_FALSE(rules("", "iptables --policy OUTPUT DROP\n").IsOutboundBlocked("https"));
    EXPECT_FALSE(rules("#iptables --policy OUTPUT DROP\n").IsOutboundBlocked("https"));
    EXPECT_FALSE(FirewallRules(dir.file("absent")).IsOutboundBlocked("https"));
}

} // namespace
