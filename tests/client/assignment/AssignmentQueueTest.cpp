// The assignment queue: numbering and order, entry rules, what its observers
// hear (and what they do not), the per-entry queries, the request mailbox,
// USB ownership and the dynamic-policy queries.

#include "AssignmentTestSupport.h"

#include "CxAssignmentQueue.h"
#include "CxSessionIdSingleton.h"

#include <gtest/gtest.h>

#include <thread>

using ostrel_dovra_clientlib::CxAssignment;
using ostrel_dovra_clientlib::CxAssignmentQueue;
using ostrel_dovra_clientlib::CxAssignmentRef;
using ostrel_dovra_clientlib::CxAssignmentState;
using ostrel_dovra_clientlib::CxSessionIdSingleton;

namespace {

using namespace AssignmentTest;
using Lines = std::vector<std::string>;

// The session id is left as the record's constructor set it, and no display name, user, role or
// USB flag is given. A test sets just the fields it is about.
CxAssignment record(const std::string& host, CxAssignmentState state = CxAssignmentState::Disconnected)
{
    CxAssignment a;
    a.m_Name = host;
    a.m_Hostname = host;
    a.m_Address = "10.0.0.1";
    a.m_State = state;
    return a;
}

// Gives each test a fresh queue with a recording observer already attached. The tests read the
// observer's lines as text, and Take() empties them, so a check covers what happened since the
// take before it.
class QueueTest : public ::testing::Test
{
protected:
    QueueTest()
    {
        // Entries are numbered from 0 after this. The tests compare against literal ids such as 0
        // and 1, which would depend on the tests run earlier if the numbering went on.
        CxSessionIdSingleton::Reset();
        queue.AddObserver(&observer);
    }

    // Adds a record and takes it, so that it is active; returns its id.
    int active(CxAssignment a)
    {
        // The parameter is the helper's own copy, and adding writes the number into it, which is
        // why the id can be returned from it. Taking hands out the oldest waiting entry, so call
        // this only while nothing else is pending, or another record becomes active instead.
        queue.AddPendingAssignment(a, 3);
        queue.TakeNextPendingAssignment();
        return a.m_SessionId;
    }

    // Members are destroyed in reverse order, so the configuration is registered before the queue
    // is built and is still there while the queue is torn down.
    TestConfiguration configuration;
    // Outlives the queue, which tells its observers that it closes as it goes.
    RecordingObserver observer;
    CxAssignmentQueue queue;
};

TEST_F(QueueTest, numbers_entries_and_hands_them_out_first_in_first_out)
{
    // Named variables are needed here, because adding writes the assigned numbers back into the
    // record it is given.
    CxAssignment a = record("a"), b = record("b"), c = record("c");
    // Set on purpose, to show further down that adding a record clears a retry flag left from
    // earlier use.
    a.m_RetryUsingIp = true;
    queue.AddPendingAssignment(a, 3);
    queue.AddPendingAssignment(b, 1);
    queue.AddPendingAssignment(c, 3);
    // The caller's records carry what they got.
    EXPECT_EQ(0, a.m_SessionId);
    EXPECT_EQ(0, a.m_LumoSessionId);
    EXPECT_EQ(2, c.m_SessionId);
    EXPECT_EQ(2, c.m_LumoSessionId);
    // The protocol is the second argument of the add call; it ends up in the record and can be
    // asked for by id later.
    EXPECT_EQ(1, b.m_Protocol);
    EXPECT_FALSE(a.m_RetryUsingIp);

    EXPECT_EQ(3, queue.GetPendingAssignmentCount());
    for (const char* host : {"a", "b", "c"}) {
        const CxAssignment taken = queue.TakeNextPendingAssignment();
        EXPECT_EQ(host, taken.m_Hostname);
        EXPECT_EQ(CxAssignmentState::Pending, taken.m_State);
    }
    // Taking from an empty queue does not wait. It returns a record with id -1, which is how
    // callers tell that nothing was there.
    EXPECT_EQ(-1, queue.TakeNextPendingAssignment().m_SessionId);
    EXPECT_FALSE(queue.HasPendingAssignments());
    // Taken entries stay known to the queue: they have moved from pending to active and are still
    // found by id.
    EXPECT_EQ("b", queue.GetAssignment(1).m_Hostname);
    EXPECT_EQ(1, queue.GetAssignmentProtocol(1));
    // A state line ends with the state as a number, and 0 is Pending. The three added lines come
    // first because nothing was taken until all three records were in.
    EXPECT_EQ(Lines({"added a 0", "added b 1", "added c 2", "state a 0 0", "state b 1 0", "state c 2 0"}),
              observer.Take());
}

// One row of the entry rules: the record's host, state and carried id go in, and the two numbers
// and the state after taking are expected back. A carriedId of -1 stands for a record that has no
// id yet.
struct EntryCase
{
    const char* name;
    std::string hostname;
    CxAssignmentState state;
    int carriedId;
    int expectedId;
    int expectedLumoId;
    CxAssignmentState takenAs;
};

// GoogleTest finds this by argument lookup and prints the row's name in a failure, instead of the
// raw bytes of the struct.
void PrintTo(const EntryCase& c, std::ostream* os)
{
    *os << c.name;
}

class QueueEntryRules : public QueueTest, public ::testing::WithParamInterface<EntryCase>
{
};

TEST_P(QueueEntryRules, numbers_and_state_on_take)
{
    const EntryCase& c = GetParam();
    // Using up number 0 first makes the expected values telling: a 1 can then only be a newly
    // given number, not a default.
    CxAssignment first = record("first");
    queue.AddPendingAssignment(first, 3); // id 0, receiver number 0
    CxAssignment a = record(c.hostname, c.state);
    a.m_SessionId = c.carriedId;
    queue.AddPendingAssignment(a, 3);
    EXPECT_EQ(c.expectedId, a.m_SessionId);
    EXPECT_EQ(c.expectedLumoId, a.m_LumoSessionId);
    // Entries leave in the order they came, so "first" has to be taken before the record under
    // test.
    queue.TakeNextPendingAssignment();
    EXPECT_EQ(c.takenAs, queue.TakeNextPendingAssignment().m_State);
    // The state must be right in the copy handed out and in the entry the queue keeps.
    EXPECT_EQ(c.takenAs, queue.GetAssignmentState(a.m_SessionId));
}

// The rows differ in which number is fresh. A record that carries 7 keeps 7 as its id but gets
// receiver number 1, while an unavailable one that carries 7 is renumbered to 1 and has -1 for the
// receiver. A missing host changes the state on taking, not the numbering.
INSTANTIATE_TEST_SUITE_P(
    Queue, QueueEntryRules,
    ::testing::Values(
        EntryCase{"fresh_record", "h", CxAssignmentState::Disconnected, -1, 1, 1, CxAssignmentState::Pending},
        EntryCase{"replacing_record_keeps_its_id", "h", CxAssignmentState::Disconnected, 7, 7, 1,
                  CxAssignmentState::Pending},
        EntryCase{"unavailable_record_gets_a_new_id_and_no_receiver_number", "h", CxAssignmentState::Unavailable,
                  7, 1, -1, CxAssignmentState::Unavailable},
        EntryCase{"record_without_host_is_taken_as_unavailable", "", CxAssignmentState::Disconnected, -1, 1, 1,
                  CxAssignmentState::Unavailable}),
    CaseName());

// Runs each setter on one entry and compares the lines heard, then does the same for the setters
// that act on all entries, for removal and for clearing.
TEST_F(QueueTest, observers_hear_the_changes_the_table_lists_and_no_others)
{
    const int id = active(record("h"));
    observer.Take();
    // The rows run in order on the same entry, so each starts from the state the row before left.
    // Unavailable and Failed are heard as a "failed" line without a state line, and
    // RetryCredentials is not heard at all.
    const struct
    {
        void (CxAssignmentQueue::*set)(CxAssignmentRef);
        Lines expected;
    } cases[] = {
        {&CxAssignmentQueue::SetAssignmentConnecting, {"state h 0 2"}},
        {&CxAssignmentQueue::SetAssignmentConnected, {"state h 0 1"}},
        {&CxAssignmentQueue::SetAssignmentRetryCredentials, {}},
        {&CxAssignmentQueue::SetAssignmentDisconnected, {"state h 0 3"}},
        {&CxAssignmentQueue::SetAssignmentUnavailable, {"failed h 0"}},
        {&CxAssignmentQueue::SetAssignmentFailed, {"failed h 0"}},
    };
    for (const auto& c : cases) {
        (queue.*c.set)(id);
        EXPECT_EQ(c.expected, observer.Take());
        (queue.*c.set)(id + 100); // not active: nothing changes, nobody hears
        EXPECT_EQ(Lines(), observer.Take());
    }
    // The last row was SetAssignmentFailed, and the calls with the unknown id must not have
    // disturbed its result.
    EXPECT_EQ(CxAssignmentState::Failed, queue.GetAssignmentState(id));
    // Silent does not mean without effect: the state does change, only no observer is told.
    queue.SetAssignmentRetryCredentials(id);
    EXPECT_TRUE(queue.IsAssignmentRetryCredentials(id));

    active(record("g"));
    observer.Take();
    // Failing all entries at once is announced differently from failing one: each entry gives a
    // state line with 5, not a "failed" line.
    queue.SetAllAssignmentsFailed();
    EXPECT_EQ(Lines({"state h 0 5", "state g 1 5"}), observer.Take());
    queue.SetAllAssignmentsDisconnected();
    EXPECT_EQ(Lines({"state h 0 3", "state g 1 3"}), observer.Take());

    // This entry stays pending, so that the clearing below meets one active and one waiting entry.
    CxAssignment waiting = record("w");
    queue.AddPendingAssignment(waiting, 3);
    observer.Take();
    queue.RemoveAssignment(1);
    EXPECT_EQ(Lines({"removed g 1"}), observer.Take());
    queue.Clear(); // the pending entry vanishes silently
    EXPECT_EQ(Lines({"removed h 0"}), observer.Take());
    EXPECT_FALSE(queue.HasPendingAssignments());
}

// The next connect numbers its entries from 0 again: an assignment of the
// connect before names its own entry only, which has gone (it counts as
// ended), while a bare id names the entry that has it now.
TEST_F(QueueTest, an_assignment_of_an_ended_connect_names_no_entry_of_the_next)
{
    CxAssignment ended = record("h");
    queue.AddPendingAssignment(ended, 3);
    // Keeps the copy as the queue handed it out, the way a session thread would hold it past the
    // end of its connect.
    ended = queue.TakeNextPendingAssignment();
    queue.Clear();
    CxSessionIdSingleton::Reset();
    const int id = active(record("g"));
    // The test means something only if both entries share a number, here 0. With different numbers
    // the stale calls below would miss for a trivial reason.
    ASSERT_EQ(ended.m_SessionId, id);
    observer.Take();

    // Passing the whole record, not its id, lets the queue tell the old entry from the new one
    // with the same number.
    queue.SetAssignmentDisconnected(ended);
    queue.SetAssignmentFailed(ended);
    queue.SetRetryUsingIp(ended, true);
    EXPECT_EQ(Lines(), observer.Take());
    // The entry that now has the number is untouched by all three stale calls.
    EXPECT_EQ(CxAssignmentState::Pending, queue.GetAssignmentState(id));
    EXPECT_FALSE(queue.IsRetryUsingIp(id));
    EXPECT_EQ(-1, queue.GetAssignment(ended).m_SessionId);
    EXPECT_TRUE(queue.IsAssignmentDisconnected(ended));
    EXPECT_TRUE(queue.IsAssignmentFailed(ended));
    // A bare id carries no such distinction: it reaches the current entry, which is Pending and so
    // not ended.
    EXPECT_FALSE(queue.IsAssignmentDisconnected(id));

    // A record read back from the queue belongs to the current entry, so setting a state through
    // it works.
    const CxAssignment current = queue.GetAssignment(id);
    queue.SetAssignmentConnected(current);
    EXPECT_EQ(Lines({"state g 0 1"}), observer.Take());
    EXPECT_TRUE(queue.IsAssignmentConnected(current));
}

TEST_F(QueueTest, added_names_the_display_name_before_the_host_name)
{
    CxAssignment a = record("host");
    a.m_FriendlyName = "Desk";
    queue.AddPendingAssignment(a, 3);
    // The second add is then not heard, which shows that a removed observer gets no more lines.
    queue.RemoveObserver(&observer);
    CxAssignment b = record("other");
    queue.AddPendingAssignment(b, 3);
    EXPECT_EQ(Lines({"added Desk 0"}), observer.Take());
}

// An empty queue and an unknown id in a filled one are different cases. With no entries, the ended
// and retry queries say true and the names are empty; with one entry present, id 5 is not ended
// and gets the values of a blank record.
TEST_F(QueueTest, queries_answer_for_an_empty_or_missing_entry)
{
    EXPECT_TRUE(queue.IsAssignmentDisconnected(0));
    EXPECT_TRUE(queue.IsAssignmentFailed(0));
    EXPECT_TRUE(queue.IsAssignmentRetryCredentials(0));
    EXPECT_FALSE(queue.IsAssignmentConnected(0));
    EXPECT_EQ("", queue.GetAssignmentUserPrincipalName(0));
    EXPECT_EQ("", queue.GetAssignmentDomainUserName(0));

    active(record("h"));
    EXPECT_FALSE(queue.IsAssignmentDisconnected(5));
    EXPECT_FALSE(queue.IsAssignmentFailed(5));
    EXPECT_EQ(CxAssignmentState::Pending, queue.GetAssignmentState(5));
    EXPECT_EQ(-1, queue.GetAssignment(5).m_SessionId);
    EXPECT_EQ(-1, queue.GetAssignmentLumoId(5));
    // User and domain are both blank, so just the separator between them is left.
    EXPECT_EQ("@", queue.GetAssignmentUserPrincipalName(5));
    EXPECT_EQ("\\", queue.GetAssignmentDomainUserName(5));
    // One variable serves as all four outputs: if any of them were written for the missing entry,
    // the 11 would be lost.
    int x = 11;
    queue.GetAssignmentWindowGeometry(5, &x, &x, &x, &x);
    EXPECT_EQ(11, x);
}

TEST_F(QueueTest, live_and_connected_counts_follow_the_states)
{
    EXPECT_FALSE(queue.HasLiveAssignments());
    CxAssignment waiting = record("w");
    queue.AddPendingAssignment(waiting, 3);
    // A waiting entry already counts as live, before anyone has taken it.
    EXPECT_TRUE(queue.HasLiveAssignments());
    const int id = waiting.m_SessionId;
    queue.TakeNextPendingAssignment();
    EXPECT_TRUE(queue.HasLiveAssignments()); // Pending
    queue.SetAssignmentRetryCredentials(id);
    EXPECT_FALSE(queue.HasLiveAssignments()); // in no class
    queue.SetAssignmentConnected(id);
    EXPECT_TRUE(queue.HasConnectedAssignment());
    EXPECT_EQ(1, queue.GetConnectedAssignmentCount());
    queue.SetAssignmentDisconnected(id);
    EXPECT_FALSE(queue.HasLiveAssignments());
    EXPECT_TRUE(queue.HasDisconnectedAssignment());
}

TEST_F(QueueTest, requests_are_raised_polled_and_cleared_per_entry)
{
    const int id = active(record("h"));
    observer.Take();
    queue.SetRetryUsingIp(id, true);
    queue.SetWindowGeometryRequested(id, true);
    // Raised for a number that no entry has. It must neither fail nor land on the entry next to
    // it.
    queue.SetIdentifyRequested(id + 1, true);
    EXPECT_TRUE(queue.IsRetryUsingIp(id));
    EXPECT_TRUE(queue.IsWindowGeometryRequested(id));
    EXPECT_FALSE(queue.IsIdentifyRequested(id));

    queue.SetWindowMoveRequest(id, "Tralvic.Session.0.Highlight", "1");
    std::string name, value;
    queue.GetWindowMoveRequest(id, name, value);
    EXPECT_TRUE(queue.IsWindowMoveRequested(id));
    EXPECT_EQ("Tralvic.Session.0.Highlight=1", name + "=" + value);
    // After clearing, reading the request overwrites both strings with empty ones, so the earlier
    // name and value do not linger in the caller's variables.
    queue.ClearWindowMoveRequest(id);
    queue.GetWindowMoveRequest(id, name, value);
    EXPECT_FALSE(queue.IsWindowMoveRequested(id));
    EXPECT_EQ("=", name + "=" + value);

    queue.SetAssignmentWindowGeometry(id, 1, 2, 3, 4);
    int x = 0, y = 0, w = 0, h = 0;
    queue.GetAssignmentWindowGeometry(id, &x, &y, &w, &h);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), (std::vector<int>{x, y, w, h}));
    EXPECT_EQ(Lines(), observer.Take()); // requests and geometry are not announced
}

// One policy row: the policy lines of the assignment, the user's MapUSB setting and whether USB is
// expected to be on.
struct UsbCase
{
    const char* name;
    std::vector<std::string> policy;
    int mapUsb;
    bool enabled;
};

void PrintTo(const UsbCase& c, std::ostream* os)
{
    *os << c.name;
}

class QueueUsbPolicy : public QueueTest, public ::testing::WithParamInterface<UsbCase>
{
};

TEST_P(QueueUsbPolicy, usb_follows_the_dynamic_policy_or_the_users_choice)
{
    const UsbCase& c = GetParam();
    configuration->m_SessionSettings.MapUSB = c.mapUsb;
    CxAssignment a = record("h");
    a.m_DynamicPolicy = c.policy;
    // The record asks to be the USB default, so a false from IsUsbDefault below must come from the
    // policy and not from an unset flag.
    a.m_IsUsbDefault = true;
    const int id = active(a);
    EXPECT_EQ(c.enabled, queue.IsUsbEnabled(id));
    EXPECT_EQ(c.enabled, queue.IsUsbDefault(id));
    EXPECT_EQ(c.enabled, queue.IsUsbEnabledForAnyAssignment());
}

// Rows with a decisive policy set MapUSB to the opposite of the expected result, so the answer
// cannot come from the setting by accident. With Off, then another key, then On, the last value
// wins and USB is enabled although MapUSB is 0.
INSTANTIATE_TEST_SUITE_P(
    Queue, QueueUsbPolicy,
    ::testing::Values(UsbCase{"no_policy", {}, 1, false},
                      UsbCase{"user_choice_follows_map_usb_on", {"Tralvic.Usb.IsEnabled=User Choice"}, 1, true},
                      UsbCase{"user_choice_follows_map_usb_off", {"Tralvic.Usb.IsEnabled=User Choice"}, 0, false},
                      UsbCase{"minus_one_is_user_choice", {"Tralvic.Usb.IsEnabled=-1"}, 1, true},
                      UsbCase{"empty_value_is_user_choice", {"Tralvic.Usb.IsEnabled="}, 1, true},
                      UsbCase{"on", {"Tralvic.Usb.IsEnabled=On"}, 0, true},
                      UsbCase{"one", {"Tralvic.Usb.IsEnabled=1"}, 0, true},
                      UsbCase{"off", {"Tralvic.Usb.IsEnabled=Off"}, 1, false},
                      UsbCase{"case_matters", {"Tralvic.Usb.IsEnabled=on"}, 1, false},
                      UsbCase{"a_later_entry_of_the_key_counts",
                              {"Tralvic.Usb.IsEnabled=Off", "Other=1", "Tralvic.Usb.IsEnabled=On"}, 0, true},
                      UsbCase{"other_keys_do_not", {"Tralvic.Usb.IsEnabledX=On"}, 1, false}),
    CaseName());

// Follows the USB flag through three entries: a holds it first, it is migrated to b, and b loses
// it when a ends while c is waiting with a claim of its own.
TEST_F(QueueTest, usb_moves_to_one_session_and_is_handed_on_from_an_ended_one)
{
    CxAssignment a = record("a");
    a.m_IsUsbActive = true;
    a.m_IsUsbDefault = true;
    queue.AddPendingAssignment(a, 3);
    EXPECT_EQ(a.m_LumoSessionId, a.m_UsbActiveSession); // active and default: the receiver is asked
    CxAssignment b = record("b");
    b.m_IsUsbDefault = true; // another entry is the default already
    queue.AddPendingAssignment(b, 3);
    EXPECT_FALSE(b.m_IsUsbDefault);
    EXPECT_EQ(-1, b.m_UsbActiveSession);
    queue.TakeNextPendingAssignment();
    queue.TakeNextPendingAssignment();

    // Moves the flag from a to b and leaves a request with b that names b's receiver number, here
    // 1.
    queue.MigrateUsbToNewSession(b.m_SessionId);
    EXPECT_FALSE(queue.GetAssignment(a.m_SessionId).m_IsUsbActive);
    EXPECT_TRUE(queue.GetAssignment(b.m_SessionId).m_IsUsbActive);
    EXPECT_EQ(b.m_LumoSessionId, queue.GetUsbActiveSession(b.m_SessionId));
    // Drops the request but not the ownership, as the last check of this step shows: b still holds
    // USB afterwards.
    queue.ClearUsbActiveSession(b.m_SessionId);
    EXPECT_FALSE(queue.HasUsbActiveSession(b.m_SessionId));
    queue.MigrateUsbToNewSession(b.m_SessionId); // holds it already: no new request
    EXPECT_FALSE(queue.HasUsbActiveSession(b.m_SessionId));
    EXPECT_TRUE(queue.GetAssignment(b.m_SessionId).m_IsUsbActive);

    // A queued entry that holds USB (and is not the default) takes it from
    // every active entry when one of them ends.
    CxAssignment c = record("c");
    c.m_IsUsbActive = true;
    queue.AddPendingAssignment(c, 3);
    // Connecting b does not cost it USB, although c is already waiting.
    queue.SetAssignmentConnected(b.m_SessionId);
    EXPECT_TRUE(queue.GetAssignment(b.m_SessionId).m_IsUsbActive);
    // The entry that ends, a, does not hold USB itself; its ending is still what makes b give it
    // up.
    queue.SetAssignmentDisconnected(a.m_SessionId);
    EXPECT_FALSE(queue.GetAssignment(b.m_SessionId).m_IsUsbActive);
}

// Without a designated entry every id qualifies, even 99, which no entry has. Once b is
// designated, a is out, until b fails and the first rule applies again.
TEST_F(QueueTest, common_policy_belongs_to_every_entry_until_a_live_one_is_designated)
{
    const int plain = active(record("a"));
    EXPECT_TRUE(queue.IsCommonPolicyAssignment(plain));
    EXPECT_TRUE(queue.IsCommonPolicyAssignment(99));
    CxAssignment designated = record("b");
    designated.m_IsCommonPolicyDefault = true;
    const int id = active(designated);
    EXPECT_FALSE(queue.IsCommonPolicyAssignment(plain));
    EXPECT_TRUE(queue.IsCommonPolicyAssignment(id));
    queue.SetAssignmentFailed(id); // no longer live
    EXPECT_TRUE(queue.IsCommonPolicyAssignment(plain));
}

TEST_F(QueueTest, take_over_skips_connected_entries_and_hands_over_an_ended_one)
{
    // Both entries have host "h" and only the ended one has a display name, so the two keys "Desk"
    // and "h" tell them apart.
    CxAssignment connected = record("h");
    const int liveId = active(connected);
    queue.SetAssignmentConnected(liveId);
    CxAssignment ended = record("h");
    ended.m_FriendlyName = "Desk";
    ended.m_OffsetX = 5;
    ended.m_Width = 1024;
    ended.m_IsUsbActive = true;
    const int endedId = active(ended);
    queue.SetAssignmentDisconnected(endedId);
    observer.Take();

    int x = 0, y = 0, w = 0, h = 0, id = -1;
    char usb = 0;
    // Stops the test on failure, since the checks after it read the values this call fills in.
    ASSERT_TRUE(queue.TakeOverAssignmentForResource("Desk", &x, &y, &w, &h, &usb, &id));
    EXPECT_EQ((std::vector<int>{5, 1024, 1, endedId}), (std::vector<int>{x, w, usb, id}));
    // Taking over removes the entry from the queue, and the line carries the host name even though
    // the display name was the key.
    EXPECT_EQ(Lines({"removed h " + std::to_string(endedId)}), observer.Take());
    // What is left under "h" is connected, so there is nothing to take over.
    EXPECT_FALSE(queue.TakeOverAssignmentForResource("h", &x, &y, &w, &h, &usb, &id));
    EXPECT_TRUE(queue.IsResourceConnected("h"));
    EXPECT_FALSE(queue.IsResourceConnected("Desk"));
    // The connected entry has no display name: an empty key still names nothing.
    EXPECT_FALSE(queue.IsResourceConnected(""));
    EXPECT_FALSE(queue.TakeOverAssignmentForResource("", &x, &y, &w, &h, &usb, &id));
}

TEST_F(QueueTest, user_name_match_looks_at_connected_entries_only)
{
    CxAssignment a = record("a");
    a.m_User = "alice";
    a.m_Domain = "CORP";
    queue.SetAssignmentConnected(active(a));
    // Active but not connected yet, so bob does not affect the matches for alice.
    CxAssignment b = record("b");
    b.m_User = "bob";
    const int bob = active(b);
    EXPECT_TRUE(queue.IsAssignmentUsernameMatch("alice"));
    EXPECT_TRUE(queue.IsAssignmentUsernameMatch("CORP\\alice"));
    // The domain is compared with its case.
    EXPECT_FALSE(queue.IsAssignmentUsernameMatch("corp\\alice"));
    // With bob connected as well, alice no longer matches, although her own entry is still
    // connected.
    queue.SetAssignmentConnected(bob);
    EXPECT_FALSE(queue.IsAssignmentUsernameMatch("alice"));
    EXPECT_EQ("alice@CORP", queue.GetAssignmentUserPrincipalName(0));
    // A missing domain keeps its separator: "bob" gives "bob@".
    EXPECT_EQ("bob@", queue.GetAssignmentUserPrincipalName(bob));
    EXPECT_EQ("CORP\\alice", queue.GetAssignmentDomainUserName(0));
}

// An entry has two role fields, and the queries differ in which they read. "Lab" is set as
// connection role only, so HasAssignmentForRole does not find it, while GetAssignmentLumoSessionId
// does and returns 1.
TEST_F(QueueTest, roles_find_their_entries)
{
    CxAssignment a = record("a");
    a.m_AssignmentRole = "Staff";
    const int id = active(a);
    CxAssignment b = record("b");
    b.m_ConnectionRole = "Lab";
    active(b);
    EXPECT_TRUE(queue.HasAssignmentForRole("Staff"));
    EXPECT_FALSE(queue.HasAssignmentForRole("Lab"));
    // Being active is not enough; the entry for the role must be connected.
    EXPECT_FALSE(queue.IsRoleConnected("Staff"));
    queue.SetAssignmentConnected(id);
    EXPECT_TRUE(queue.IsRoleConnected("Staff"));
    EXPECT_EQ(1, queue.GetAssignmentLumoSessionId("Lab"));
    EXPECT_EQ(-1, queue.GetAssignmentLumoSessionId("None"));
    EXPECT_EQ("Staff", queue.GetAssignmentRoleName(id));
}

// Four threads each add and take 200 times, so 800 entries pass through, and a thread may well
// take one that another added.
TEST_F(QueueTest, threads_adding_and_taking_at_once_lose_no_entry)
{
    const int perThread = 200;
    std::vector<std::thread> threads;
    // Atomic because all four threads count in it.
    std::atomic<int> taken{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < perThread; ++i) {
                CxAssignment a = record("h");
                queue.AddPendingAssignment(a, 3);
                const CxAssignment got = queue.TakeNextPendingAssignment();
                if (got.m_SessionId != -1) {
                    ++taken;
                    queue.SetAssignmentConnected(got.m_SessionId);
                }
            }
        });
    }
    // The totals are read after all threads have finished, so they cannot change between the two
    // checks.
    for (auto& t : threads)
        t.join();
    // Each of the 800 entries must be either taken or still pending; a smaller sum means that one
    // was lost.
    EXPECT_EQ(4 * perThread, taken.load() + queue.GetPendingAssignmentCount());
    EXPECT_EQ(taken.load(), queue.GetConnectedAssignmentCount());
}

} // namespace
