#pragma once

#include "QuasiSequence.h"

#include <QObject>

#include <vector>

// Sees every key event of a display view before it is sent to the sender and
// answers with a verdict: send now, hold back, drop, or send what was held. It
// recognises the installed hot-key sequences (reporting completed and ended
// ones) and, while Setup Mode is on, turns key releases into Setup Mode keys.
//
// Threads: GUI thread only. The signals are emitted synchronously from inside
// handleSpecialKey, handleRegularKey, handleQuasiKey and backoutQuasiState, so
// connected slots run before the verdict is returned. No parent; the display
// view embeds it.
class SpecialKeySequenceFilter : public QObject
{
    Q_OBJECT

public:
    // The verdicts; the view carries them out.
    enum Verdict {
        Forward = 0,         // send this event now
        Ignore = 1,          // do not send it; normal widget handling goes on
        Hold = 2,            // keep a copy: it may belong to a sequence
        FlushAndForward = 3, // send everything held, in order, then this event
        DropHeld = 4,        // a sequence is complete: drop what is held, consume this event
        FlushHeld = 5,       // send everything held; this event goes on to normal handling
    };

    SpecialKeySequenceFilter();
    ~SpecialKeySequenceFilter() override;

    // Replaces an installed sequence of the same id, else appends.
    void addQuasiSequence(QuasiSequence sequence);
    // Removes the first sequence with this id; none is not an error.
    void removeQuasiSequence(int id);

    void enableQuasiMode() { m_quasiState = 1; }
    void disableQuasiMode() { m_quasiState = 0; }
    int getQuasiState() const { return m_quasiState; }

    void enableProcessingOfFirstKeyInASequence() { m_isFirstKeyProcessingEnabled = true; }
    void disableProcessingOfFirstKeyInASequence() { m_isFirstKeyProcessingEnabled = false; }
    void enableKeyRepeatAcknowledgement() { m_isKeyRepeatAcknowledged = true; }
    void disableKeyRepeatAcknowledgement() { m_isKeyRepeatAcknowledged = false; }

    // The verdict for one key event code (QuasiSequence::KeyEventCode).
    int handleSpecialKey(int key);
    // The verdict for any other key.
    int handleRegularKey();
    // Emits signalQuasiKey(key).
    void handleQuasiKey(unsigned short key);

    // Abandons every sequence; completed ones are reported as deactivated.
    void backoutQuasiState();
    // The same without reports.
    void resetQuasiSequences();

    bool isAnyQuasiComposing() const;
    bool isAnyQuasiComposed() const;

    // For a left or right modifier press, remembers its release code.
    void setQuasiReleaseKey(int key);

signals:
    void signalQuasiSequenceActivated(int id);
    void signalQuasiSequenceDeactivated(int id);
    void signalQuasiKey(unsigned short quasiKey);

protected:
    int m_quasiState = 0;

private:
    // Every sequence idle, index 0, no remembered keys.
    void startOver();

    int m_quasiReleaseKey = 0;
    int m_lastSpecialKey = -1;
    int m_ignoredSpecialKey = -1;
    bool m_isFirstKeyProcessingEnabled = true;
    bool m_isKeyRepeatAcknowledged = false;
    std::vector<QuasiSequence> m_quasiSequences;
    unsigned int m_sequenceIndex = 0;
};
