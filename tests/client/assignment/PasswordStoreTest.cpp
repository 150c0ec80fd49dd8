// Session numbers and the password store: counting, round trips, the cancel
// flag kept apart from the password, wiping, and no password in any log line.

#include "CxPasswordHelper.h"
#include "CxSessionIdSingleton.h"
#include "DebugLog.h"
#include "GatewayTestSupport.h"
#include "StringUtils.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using ostrel_dovra_clientlib::CxPasswordHelper;
using ostrel_dovra_clientlib::CxSessionIdSingleton;

namespace {

// Taking receiver number 0 between session numbers 1 and 2 does not disturb the session count. The
// number taken before Reset makes sure there is a count to put back.
TEST(SessionNumbers, count_from_zero_after_reset_each_on_its_own)
{
    CxSessionIdSingleton::GetNextSessionId();
    CxSessionIdSingleton::Reset();
    EXPECT_EQ(0, CxSessionIdSingleton::GetNextSessionId());
    EXPECT_EQ(1, CxSessionIdSingleton::GetNextSessionId());
    EXPECT_EQ(0, CxSessionIdSingleton::GetNextReceiverSessionNumber());
    EXPECT_EQ(2, CxSessionIdSingleton::GetNextSessionId());
    EXPECT_EQ(1, CxSessionIdSingleton::GetNextReceiverSessionNumber());
}

class PasswordStoreTest : public ::testing::Test
{
protected:
    // The store is one object for the whole process, so it is emptied before and after each test;
    // the reference below is already bound when this body runs.
    PasswordStoreTest() { store.Reset(); }
    ~PasswordStoreTest() override { store.Reset(); }
    CxPasswordHelper& store = *CxPasswordHelper::GetInstance();
};

TEST_F(PasswordStoreTest, stores_one_password_per_exact_user_name)
{
    store.SetPassword("alice", "first");
    store.SetPassword("alice", "s3cr\xc3\xa9t");
    EXPECT_EQ("s3cr\xc3\xa9t", store.GetPasswordForUser("alice"));
    // Looking up another spelling must not add it as a user, which the HasUser check after it
    // shows.
    EXPECT_EQ("", store.GetPasswordForUser("Alice"));
    EXPECT_FALSE(store.HasUser("Alice"));

    store.AddUser("bob");
    EXPECT_TRUE(store.HasUser("bob"));
    EXPECT_FALSE(store.IsPasswordForUserInStore("bob"));
    EXPECT_EQ("", store.GetPasswordForUser("bob"));
    store.AddUser("alice"); // known: the password stays
    EXPECT_TRUE(store.IsPasswordForUserInStore("alice"));

    store.SetPassword("alice", "");
    EXPECT_FALSE(store.IsPasswordForUserInStore("alice"));
    store.SetPassword("alice", "again");
    store.Reset();
    EXPECT_FALSE(store.IsPasswordForUserInStore("alice"));
    EXPECT_FALSE(store.HasUser("alice"));
}

TEST_F(PasswordStoreTest, a_cancelled_prompt_is_a_flag_not_a_password)
{
    store.SetPassword("alice", "pw");
    // Cancelling drops the stored password and sets the flag; storing a new password below clears
    // the flag again.
    store.SetPromptCancelled("alice");
    EXPECT_TRUE(store.IsPromptCancelled("alice"));
    EXPECT_FALSE(store.IsPasswordForUserInStore("alice"));
    EXPECT_EQ("", store.GetPasswordForUser("alice"));
    EXPECT_FALSE(store.IsPromptCancelled("bob"));
    store.SetPassword("alice", "new");
    EXPECT_FALSE(store.IsPromptCancelled("alice"));
    EXPECT_EQ("new", store.GetPasswordForUser("alice"));
}

TEST_F(PasswordStoreTest, no_log_line_holds_the_password)
{
    GatewayTest::LogRecorder log;
    SetDebugValue(DebugToSysLog);
    store.SetPassword("alice", "Sw0rdfish");
    store.IsPasswordForUserInStore("alice");
    EXPECT_EQ("Sw0rdfish", store.GetPasswordForUser("alice"));
    store.SetPromptCancelled("alice");
    store.Reset();
    const std::vector<std::string> lines = log.Lines();
    // These two lines prove that debug logging was on, so the search below cannot pass merely
    // because nothing was logged.
    EXPECT_TRUE(log.Has("CxPasswordHelper::SetPassword( alice, <hidden> )\n"));
    EXPECT_TRUE(log.Has("CxPasswordHelper::GetPasswordForUser( alice ) = <hidden>\n"));
    for (const std::string& line : lines) {
        EXPECT_EQ(std::string::npos, line.find("Sw0rdfish")) << line;
        // The scrambled form counts as the password too.
        EXPECT_EQ(std::string::npos, line.find(ScramblePassword("Sw0rdfish"))) << line;
    }
}

TEST_F(PasswordStoreTest, serves_several_threads_at_once)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is copied because the loop changes it while the threads run. Each thread has a user
        // name of its own, so each read must return exactly what that thread last wrote, although
        // the store is shared.
        threads.emplace_back([this, t] {
            const std::string user = "user" + std::to_string(t);
            for (int i = 0; i < 500; ++i) {
                store.SetPassword(user, "pw" + std::to_string(i));
                EXPECT_EQ("pw" + std::to_string(i), store.GetPasswordForUser(user));
            }
        });
    }
    // A joinable std::thread that is destroyed ends the program, and the last check needs all
    // writes done.
    for (auto& t : threads)
        t.join();
    EXPECT_TRUE(store.IsPasswordForUserInStore("user3"));
}

} // namespace
