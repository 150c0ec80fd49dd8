/*
 * Turns the sender's growing call log into the input calls a test has not compared yet. Each look
 * filters the log again from its start, and m_taken counts the filtered calls already handed out.
 * take runs the Qt loop until enough have come, then leaves the final round trip and the counting
 * to takeAsIs. As m_taken indexes the filtered list, changing heldKey so that earlier presses drop
 * out or reappear shifts what counts as taken.
 */
#include "SenderInput.h"

#include "IReceiverSession.h"
#include "KeybdMouseSession.h"
#include "X11KeybdMouseReceiverSessionIce.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

namespace InputTest {

TestPeer::SenderOptions inOrderSenderOptions()
{
    TestPeer::SenderOptions options;
    // Without this, Ice may dispatch one connection's calls in parallel when the pool has several
    // threads, and the question in takeAsIs would prove nothing about earlier calls.
    options.properties = {"Ice.ThreadPool.Server.Serialize=1"};
    return options;
}

SenderInput::SenderInput(TestPeer::TestSender& sender, Receiver::IReceiverSession& session)
    : m_sender(sender), m_session(session)
{
}

std::vector<std::string> SenderInput::untaken() const
{
    static const std::string kDown = "handleKeyEvent down ";
    static const std::string kUp = "handleKeyEvent up ";
    std::vector<std::string> calls;
    std::set<std::string> down;
    bool heldKeyPressed = false;
    for (const TestPeer::RecordedCall& call : m_sender.log().calls()) {
        const std::string operation = call.operation.substr(call.operation.find('.') + 1);
        if (call.operation.rfind("KeybdMouse.", 0) != 0 || operation == "isRelativeMouseMoveSupported" ||
            operation == "isOnewayMouseMoveSupported" || operation == "setMouseSync")
            continue;
        std::string text = operation + (call.arguments.empty() ? "" : " " + call.arguments);
        if (text.rfind(kDown, 0) == 0) {
            const std::string key = text.substr(kDown.size());
            // With heldKey "U+0061 'a'", down, down, up, down yields one down and one up: the
            // second press is still in the set, the last is caught by heldKeyPressed.
            const bool repeat = !down.insert(key).second || (key == heldKey && heldKeyPressed);
            heldKeyPressed = heldKeyPressed || key == heldKey;
            if (repeat)
                continue;
        } else if (text.rfind(kUp, 0) == 0) {
            down.erase(text.substr(kUp.size()));
        }
        calls.push_back(std::move(text));
    }
    return calls.size() > m_taken
               ? std::vector<std::string>(calls.begin() + static_cast<long>(m_taken), calls.end())
               : std::vector<std::string>();
}

std::vector<std::string> SenderInput::take(std::size_t count)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (untaken().size() < count && std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A timeout records a failure but does not stop the test; the calls that did come are still
    // returned.
    EXPECT_GE(untaken().size(), count) << "calls the sender got";
    QCoreApplication::processEvents();
    return takeAsIs();
}

std::vector<std::string> SenderInput::takeAsIs()
{
    // A two-way question on the channel's connection: the sender answers it
    // after every call sent before it.
    if (Receiver::KeybdMouseSession* channel = m_session.getKeybdMouseSession()) {
        ZyrKeybdMouse::KeybdMouseSessionIceIntfPrx::uncheckedCast(
            channel->getKeybdMouseSession()->getRemoteTwowayProxy())
            ->isRelativeMouseMoveSupported();
    }
    // One snapshot serves both result and count, so a call arriving later is left for the next
    // take.
    const std::vector<std::string> calls = untaken();
    m_taken += calls.size();
    return calls;
}

} // namespace InputTest
