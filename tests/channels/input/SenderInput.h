#pragma once

#include "TestSender.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Receiver {
class IReceiverSession;
}

namespace InputTest {

// Options of a test sender that handles each connection's calls in order, as a
// real sender does: its record's order is then the wire's.
TestPeer::SenderOptions inOrderSenderOptions();

// What the test sender's keyboard and mouse device has received from a
// session's keyboard and mouse channel, as "operation arguments", in the
// wire's order. Left out: the channel's own questions (relative and one-way
// moves, mouse synchronisation) and the presses the X server's auto-repeat adds
// while a key stays down (the receiver sends those on, as the user's held key):
// a press of a key the sender has down already, and every press of heldKey
// after its first, also one that follows a release the receiver made itself.
class SenderInput
{
public:
    SenderInput(TestPeer::TestSender& sender, Receiver::IReceiverSession& session);

    // The calls not taken yet once at least count of them have come (the GUI
    // loop runs meanwhile), after every call the channel has made so far has
    // been handled at the sender; they count as taken.
    std::vector<std::string> take(std::size_t count = 0);
    // The same without running the GUI loop: what has come before the events
    // posted so far are handled.
    std::vector<std::string> takeAsIs();

    // The sender's name of a key the test holds down, pressing it only this once.
    std::string heldKey;

private:
    std::vector<std::string> untaken() const;

    TestPeer::TestSender& m_sender;
    Receiver::IReceiverSession& m_session;
    std::size_t m_taken = 0;
};

} // namespace InputTest
