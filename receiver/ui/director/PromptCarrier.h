#pragma once

#include <QEvent>
#include <QObject>

#include <atomic>
#include <memory>

namespace Receiver {

// What a waiting worker thread and the GUI thread share for one prompt: the
// answer fields of the derived record, the done flag (set last, with release
// order, so the answer is complete when the worker sees it), the director's
// abandon flag (set when the main loop ends or the director goes) and the
// asker's (set when the asking thread gave up waiting); a prompt not yet shown is
// then skipped.
struct PromptState
{
    explicit PromptState(std::shared_ptr<std::atomic<bool>> abandonedFlag) : abandoned(std::move(abandonedFlag)) {}
    virtual ~PromptState() = default;

    // True once nobody waits for the answer any more.
    bool isAbandoned() const { return *abandoned || askerLeft; }

    std::atomic<bool> done{false};
    std::shared_ptr<std::atomic<bool>> abandoned;
    std::atomic<bool> askerLeft{false};
};

// Carries one prompt to the GUI thread: the worker makes it, hands it over with
// handOverPrompt and waits; on the GUI thread customEvent shows the dialog (unless
// the prompt was abandoned meanwhile), marks the state done and deletes the
// carrier later. The worker never touches the carrier after the hand-over, so the
// carrier dies on its own thread whether or not anyone still waits.
class PromptCarrier : public QObject
{
public:
    PromptCarrier(int eventType, std::shared_ptr<PromptState> state)
        : m_eventType(eventType), m_state(std::move(state))
    {
    }

protected:
    void customEvent(QEvent* event) override;
    // Shows the dialog and fills in the answer. GUI thread.
    virtual void showPrompt() = 0;

private:
    int m_eventType;
    std::shared_ptr<PromptState> m_state;
};

// Moves carrier to the GUI thread, posts event to it and waits, polling every
// 80 ms, until the prompt is done. Never called on the GUI thread, which could
// not deliver the event while it waits. Returns true
// when answered; false when the prompt was abandoned (the main loop ended or the
// director went, the application is closing, or the asking thread was asked to
// interrupt, as a stopped connect and an ended PAM logon's answer thread are),
// and then at once. Takes ownership of both.
bool handOverPrompt(QObject* carrier, QEvent* event, PromptState& state);

} // namespace Receiver
