/*
 * Matches key events against the installed sequences and turns each event into a verdict. Every
 * sequence keeps its own composing or composed state, while one shared index gives the position
 * the next key is compared with. A key starts sequences when none is under way; later keys extend,
 * break or complete them, and the release of the first modifier ends a completed one. Signals go
 * out before the index moves on.
 */
#include "SpecialKeySequenceFilter.h"

#include <algorithm>

SpecialKeySequenceFilter::SpecialKeySequenceFilter() : QObject(nullptr) {}

SpecialKeySequenceFilter::~SpecialKeySequenceFilter() = default;

void SpecialKeySequenceFilter::addQuasiSequence(QuasiSequence sequence)
{
    // Erasing first keeps the ids unique, so removal can stop at its first match; a replaced
    // sequence moves to the end of the list.
    removeQuasiSequence(sequence.getId());
    m_quasiSequences.push_back(std::move(sequence));
}

void SpecialKeySequenceFilter::removeQuasiSequence(int id)
{
    const auto it = std::find_if(m_quasiSequences.begin(), m_quasiSequences.end(),
                                 [id](const QuasiSequence& s) { return s.getId() == id; });
    if (it != m_quasiSequences.end())
        m_quasiSequences.erase(it);
}

bool SpecialKeySequenceFilter::isAnyQuasiComposing() const
{
    return std::any_of(m_quasiSequences.begin(), m_quasiSequences.end(),
                       [](const QuasiSequence& s) { return s.getIsComposing(); });
}

bool SpecialKeySequenceFilter::isAnyQuasiComposed() const
{
    return std::any_of(m_quasiSequences.begin(), m_quasiSequences.end(),
                       [](const QuasiSequence& s) { return s.getIsComposed(); });
}

void SpecialKeySequenceFilter::setQuasiReleaseKey(int key)
{
    using Q = QuasiSequence;
    switch (key) {
    case Q::LeftShiftDown:
    case Q::RightShiftDown:
    case Q::LeftCtrlDown:
    case Q::RightCtrlDown:
    case Q::LeftAltDown:
    case Q::RightAltDown:
        // Each release code follows its press code.
        m_quasiReleaseKey = key + 1;
        break;
    // Any other key leaves the earlier release code in place, and so does startOver.
    default:
        break;
    }
}

void SpecialKeySequenceFilter::startOver()
{
    for (QuasiSequence& s : m_quasiSequences)
        s.reset();
    m_sequenceIndex = 0;
    m_lastSpecialKey = -1;
    m_ignoredSpecialKey = -1;
}

int SpecialKeySequenceFilter::handleSpecialKey(int key)
{
    // An auto-repeated press neither disturbs a sequence nor is sent.
    if (key == m_lastSpecialKey && isAnyQuasiComposing() && !m_isKeyRepeatAcknowledged)
        return Ignore;
    if (key == m_ignoredSpecialKey)
        return Ignore;

    m_lastSpecialKey = key;
    // Both states are read before the loop changes them, so one press can start several sequences
    // that share a first key.
    const bool composedBefore = isAnyQuasiComposed();
    const bool composingBefore = isAnyQuasiComposing();
    const bool firstKeyReleased = composedBefore && key == m_quasiReleaseKey;
    const unsigned k = static_cast<unsigned>(key);

    // By index: a slot run by a signal below may install or remove sequences.
    for (std::size_t i = 0; i < m_quasiSequences.size(); ++i) {
        QuasiSequence& s = m_quasiSequences[i];
        if (!composedBefore && !composingBefore) {
            if (s.isKey(k, m_sequenceIndex)) {
                // The first key only starts a sequence; completion is tested from the second key
                // on.
                s.setStateIsComposing();
                setQuasiReleaseKey(key);
            }
        } else if (firstKeyReleased) {
            if (s.getIsComposed())
                emit signalQuasiSequenceDeactivated(s.getId());
        } else if (s.getIsComposing()) {
            if (!s.isKey(k, m_sequenceIndex)) {
                s.reset();
            } else if (s.isFinalIndex(m_sequenceIndex)) {
                s.setStateIsComposed();
                // The emit stays the last use of s, because a slot that adds or removes a sequence
                // can move the vector's elements.
                emit signalQuasiSequenceActivated(s.getId());
            }
        }
    }

    int verdict;
    // Tested first, because the sequences still read as composed until startOver. The release is
    // forwarded when first keys are, so the sender gets both press and release.
    if (firstKeyReleased) {
        verdict = m_isFirstKeyProcessingEnabled ? Forward : Ignore;
        startOver();
    } else if (isAnyQuasiComposed()) {
        ++m_sequenceIndex;
        verdict = DropHeld;
    } else if (isAnyQuasiComposing()) {
        // With first-key processing on, a leading Ctrl goes out at index 0 and the next matching
        // key is held at index 1; with it off, Ctrl is held as well.
        if (m_isFirstKeyProcessingEnabled && m_sequenceIndex == 0) {
            verdict = Forward;
            m_sequenceIndex = 1;
        } else {
            ++m_sequenceIndex;
            verdict = Hold;
        }
    } else if (composingBefore) {
        // A started sequence broke: what was held is ordinary typing.
        verdict = FlushAndForward;
        startOver();
    } else {
        verdict = Forward;
    }

    // A mouse press gets one of these two answers whatever verdict was computed; the state changes
    // above still apply.
    if (key == QuasiSequence::MouseButtonPressed)
        return composingBefore ? FlushHeld : Ignore;

    // The sender has the first key now: its repeats are not sent again.
    if (verdict == Forward && isAnyQuasiComposing() && !m_isKeyRepeatAcknowledged) {
        m_ignoredSpecialKey = key;
        return Forward;
    }
    if (key == m_quasiReleaseKey)
        m_ignoredSpecialKey = -1;
    return verdict;
}

int SpecialKeySequenceFilter::handleRegularKey()
{
    if (!isAnyQuasiComposing())
        return Forward;
    backoutQuasiState();
    return FlushAndForward;
}

void SpecialKeySequenceFilter::handleQuasiKey(unsigned short key)
{
    emit signalQuasiKey(key);
}

void SpecialKeySequenceFilter::backoutQuasiState()
{
    // The signals go out before startOver, which clears the composed states this loop reads.
    for (std::size_t i = 0; i < m_quasiSequences.size(); ++i)
        if (m_quasiSequences[i].getIsComposed())
            emit signalQuasiSequenceDeactivated(m_quasiSequences[i].getId());
    startOver();
}

void SpecialKeySequenceFilter::resetQuasiSequences()
{
    startOver();
}
