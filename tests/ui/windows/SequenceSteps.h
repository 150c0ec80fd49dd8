#pragma once

#include "QuasiSequence.h"
#include "SpecialKeySequenceFilter.h"

#include <QObject>

#include <cstddef>
#include <vector>

namespace SequenceTest {

// What a hot-key sequence does with the keys a key filter is fed, found by
// feeding them: step i is the key event code the sequence takes as its key
// i + 1 once it has taken the keys of the steps before. A one-sided entry
// takes its own code alone; an "either" entry takes both sides and its own
// code, the largest of the three, which names the step.
struct SequenceSteps {
    std::vector<int> keys;
    // Whether the last step completes the sequence (the filter reports it
    // activated): never for one of a single key, nor for one with no keys.
    bool completes = false;
};

// The key event codes a key filter classifies key events into (every one but
// the mouse button's).
inline std::vector<int> keyEventCodes()
{
    std::vector<int> codes;
    for (int code = QuasiSequence::LeftShiftDown; code <= QuasiSequence::EndUp; ++code)
        if (code != QuasiSequence::MouseButtonPressed)
            codes.push_back(code);
    return codes;
}

// Feeds keys, then key, to a filter holding sequence alone; the verdict for
// key, and whether it completed the sequence. First keys are held (not sent)
// and repeats count as keys, so that every key of a sequence is judged alike.
inline int feed(const QuasiSequence& sequence, const std::vector<int>& keys, int key, bool& completed)
{
    SpecialKeySequenceFilter filter;
    filter.disableProcessingOfFirstKeyInASequence();
    filter.enableKeyRepeatAcknowledgement();
    filter.addQuasiSequence(sequence);
    completed = false;
    QObject::connect(&filter, &SpecialKeySequenceFilter::signalQuasiSequenceActivated,
                     [&completed, &sequence](int id) { completed = completed || id == sequence.getId(); });
    for (const int k : keys)
        filter.handleSpecialKey(k);
    completed = false;
    return filter.handleSpecialKey(key);
}

// The steps of sequence, at most maxSteps of them.
inline SequenceSteps stepsOf(const QuasiSequence& sequence, std::size_t maxSteps = 8)
{
    SequenceSteps steps;
    while (steps.keys.size() < maxSteps) {
        int taken = -1;
        bool completes = false;
        for (const int code : keyEventCodes()) {
            bool completed = false;
            const int verdict = feed(sequence, steps.keys, code, completed);
            if (verdict == SpecialKeySequenceFilter::Hold ||
                (verdict == SpecialKeySequenceFilter::DropHeld && completed)) {
                taken = code;
                completes = completed;
            }
        }
        if (taken < 0)
            break;
        steps.keys.push_back(taken);
        steps.completes = completes;
        if (completes)
            break;
    }
    return steps;
}

} // namespace SequenceTest
