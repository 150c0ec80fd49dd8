/*
 * Feeds key events to a key filter one at a time and checks the verdict for each and the signals
 * it raises. Most behaviour is covered by a table of scripts: a case installs its sequences in a
 * fresh filter, sets two switches and plays its steps, while a recorder turns the signals into
 * text that is emptied whenever it is read. Separate tests cover what a script cannot express:
 * replacing and removing sequences, abandoning them with or without a report, and a slot that
 * removes sequences from inside the signal.
 */
#include "FilterRecorder.h"
#include "SpecialKeySequenceFilter.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using Q = QuasiSequence;
using F = SpecialKeySequenceFilter;

// Any key that is not special.
constexpr int kRegular = -100;

// One key event of a script, the verdict it must get and the signals it must
// raise: "A<id>" activated, "D<id>" deactivated, in order, blank-separated.
struct Step {
    int key;
    int verdict;
    // Empty when the step must raise nothing; a signal that is not listed fails the step.
    const char* reports;
};

// The switches describe the state wanted, not calls to make: true for firstKeyProcessing and false
// for keyRepeatAcknowledged leave a new filter as it is. The id is the number the signals carry.
struct ScriptCase {
    const char* name;
    std::vector<std::pair<int, const char*>> sequences; // id, text
    bool firstKeyProcessing;
    bool keyRepeatAcknowledged;
    std::vector<Step> steps;
};

// Prints the case by name; googletest would otherwise dump the bytes of the struct.
void PrintTo(const ScriptCase& c, std::ostream* os)
{
    *os << c.name;
}

// The filter with every report recorded.
struct RecordedFilter {
    F filter;
    // Must stay below the filter: members are initialised in the order of declaration, and this
    // one is built on the filter.
    FilterRecorder recorder{filter};

    std::string take() { return recorder.take(); }
    // kRegular is a mark of this test. It goes to the filter's entry for ordinary keys, which
    // takes no code, so the filter never sees -100.
    int press(int key) { return key == kRegular ? filter.handleRegularKey() : filter.handleSpecialKey(key); }
};

const char* const kSetupMode = "Shift Down, Space Down, Space Up";
const char* const kCtrlAltEnd = "Ctrl Down, Alt Down, End Down";
// Keys match in the order written, so Ctrl+Alt+End needs a second sequence for the hand that
// presses Alt first.
const char* const kAltCtrlEnd = "Alt Down, Ctrl Down, End Down";

class FilterScript : public ::testing::TestWithParam<ScriptCase> {};

// Uses EXPECT, so a wrong step is reported and the script goes on; later failures may then just
// follow from the first one.
TEST_P(FilterScript, gives_each_key_its_verdict)
{
    const ScriptCase& c = GetParam();
    RecordedFilter r;
    for (const auto& [id, text] : c.sequences)
        r.filter.addQuasiSequence(QuasiSequence(text, ",", id));
    // Called before the first key, so that the switch holds for the whole script.
    if (!c.firstKeyProcessing)
        r.filter.disableProcessingOfFirstKeyInASequence();
    if (c.keyRepeatAcknowledged)
        r.filter.enableKeyRepeatAcknowledgement();
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const Step& s = c.steps[i];
        EXPECT_EQ(s.verdict, r.press(s.key)) << "step " << i << ", key " << s.key;
        // Read after every step, which ties a signal to the key that raised it: one raised a step
        // late fails twice.
        EXPECT_EQ(s.reports, r.take()) << "step " << i << ", key " << s.key;
    }
}

// The name becomes part of the test's name, so it must be unique among the cases and made of
// letters, digits and underscores.
std::string caseName(const ::testing::TestParamInfo<ScriptCase>& info)
{
    return info.param.name;
}

// Once a sequence is complete, its further keys are dropped until the key that began it is
// released, which raises the D signal. That release follows the press: Forward if the first key
// was sent, Ignore if it was held. With the right Shift as first key, a left Shift release ends
// nothing. Sequences with a common start advance together: Space Down completes 0 while 5 goes on
// to Space Up, and one Shift release ends both, "D0 D5". A mouse click gets Ignore when nothing is
// under way, but FlushHeld in mid-sequence, after which Space Up is an ordinary key.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterScript,
    ::testing::Values(
        // The sender sees Shift, never Space; the sequence ends with Shift's release.
        ScriptCase{"setup_sequence_with_first_key_sent",
                   {{0, kSetupMode}},
                   true,
                   false,
                   {{Q::LeftShiftDown, F::Forward, ""},
                    {Q::LeftShiftDown, F::Ignore, ""},
                    {Q::SpaceDown, F::Hold, ""},
                    {Q::LeftShiftDown, F::Ignore, ""},
                    {Q::SpaceUp, F::DropHeld, "A0"},
                    {Q::SpaceDown, F::DropHeld, ""},
                    {Q::SpaceUp, F::DropHeld, ""},
                    {Q::LeftShiftUp, F::Forward, "D0"},
                    {Q::SpaceDown, F::Forward, ""}}},
        ScriptCase{"setup_sequence_with_first_key_held",
                   {{0, kSetupMode}},
                   false,
                   false,
                   {{Q::LeftShiftDown, F::Hold, ""},
                    {Q::LeftShiftDown, F::Ignore, ""},
                    {Q::SpaceDown, F::Hold, ""},
                    {Q::SpaceUp, F::DropHeld, "A0"},
                    {Q::LeftShiftUp, F::Ignore, "D0"},
                    {Q::LeftShiftDown, F::Hold, ""}}},
        ScriptCase{"either_shift_entry_takes_the_right_shift",
                   {{0, kSetupMode}},
                   true,
                   false,
                   {{Q::RightShiftDown, F::Forward, ""},
                    {Q::SpaceDown, F::Hold, ""},
                    {Q::SpaceUp, F::DropHeld, "A0"},
                    {Q::LeftShiftUp, F::DropHeld, ""},
                    {Q::RightShiftUp, F::Forward, "D0"}}},
        ScriptCase{"left_shift_entry_refuses_the_right_shift",
                   {{0, "LShift Down, Space Down"}},
                   true,
                   false,
                   {{Q::RightShiftDown, F::Forward, ""},
                    {Q::SpaceDown, F::Forward, ""},
                    {Q::RightShiftUp, F::Forward, ""},
                    {Q::LeftShiftDown, F::Forward, ""},
                    {Q::SpaceDown, F::DropHeld, "A0"}}},
        ScriptCase{"mouse_click_mid_sequence_flushes_and_starts_over",
                   {{0, kSetupMode}},
                   true,
                   false,
                   {{Q::MouseButtonPressed, F::Ignore, ""},
                    {Q::LeftShiftDown, F::Forward, ""},
                    {Q::SpaceDown, F::Hold, ""},
                    {Q::MouseButtonPressed, F::FlushHeld, ""},
                    {Q::SpaceUp, F::Forward, ""},
                    {Q::LeftShiftDown, F::Forward, ""},
                    {Q::SpaceDown, F::Hold, ""}}},
        ScriptCase{"acknowledged_repeat_breaks_the_sequence",
                   {{0, kSetupMode}},
                   true,
                   true,
                   {{Q::LeftShiftDown, F::Forward, ""},
                    {Q::LeftShiftDown, F::FlushAndForward, ""},
                    {Q::SpaceDown, F::Forward, ""}}},
        ScriptCase{"ordinary_key_after_first_key_sends_both",
                   {{0, kSetupMode}},
                   true,
                   false,
                   {{Q::LeftShiftDown, F::Forward, ""},
                    {kRegular, F::FlushAndForward, ""},
                    {Q::LeftShiftUp, F::Forward, ""},
                    {kRegular, F::Forward, ""}}},
        ScriptCase{"other_special_key_breaks_the_sequence",
                   {{0, kSetupMode}},
                   true,
                   false,
                   {{Q::LeftShiftDown, F::Forward, ""},
                    {Q::SpaceDown, F::Hold, ""},
                    {Q::LeftCtrlDown, F::FlushAndForward, ""},
                    {Q::LeftCtrlUp, F::Forward, ""}}},
        ScriptCase{"ctrl_alt_end_sequences_beside_setup_mode",
                   {{0, kSetupMode}, {1, kCtrlAltEnd}, {2, kAltCtrlEnd}},
                   true,
                   false,
                   {{Q::LeftCtrlDown, F::Forward, ""},
                    {Q::LeftAltDown, F::Hold, ""},
                    {Q::EndDown, F::DropHeld, "A1"},
                    {Q::EndUp, F::DropHeld, ""},
                    {Q::LeftAltUp, F::DropHeld, ""},
                    {Q::LeftCtrlUp, F::Forward, "D1"},
                    {Q::RightAltDown, F::Forward, ""},
                    {Q::RightCtrlDown, F::Hold, ""},
                    {Q::EndDown, F::DropHeld, "A2"},
                    {Q::RightAltUp, F::Forward, "D2"}}},
        ScriptCase{"sequences_sharing_a_start_complete_in_turn",
                   {{0, "Shift Down, Space Down"}, {5, kSetupMode}},
                   true,
                   false,
                   {{Q::LeftShiftDown, F::Forward, ""},
                    {Q::SpaceDown, F::DropHeld, "A0"},
                    {Q::SpaceUp, F::DropHeld, "A5"},
                    {Q::LeftShiftUp, F::Forward, "D0 D5"}}},
        ScriptCase{"unparsed_sequence_never_matches",
                   {{0, "Space Down, Shift Down"}},
                   true,
                   false,
                   {{Q::SpaceDown, F::Forward, ""},
                    {Q::LeftShiftDown, F::Forward, ""},
                    {Q::SpaceUp, F::Forward, ""}}}),
    caseName);

TEST(SpecialKeySequenceFilter, installing_an_id_again_replaces_it_and_removing_an_absent_id_does_nothing)
{
    RecordedFilter r;
    r.filter.addQuasiSequence(QuasiSequence(kSetupMode, ",", 0));
    // The same id as the line above, so this one takes the place of the Shift sequence instead of
    // standing beside it.
    r.filter.addQuasiSequence(QuasiSequence("Ctrl Down, Space Down", ",", 0));
    r.filter.removeQuasiSequence(9);
    // With first keys held, Hold against Forward shows whether a key begins an installed sequence.
    r.filter.disableProcessingOfFirstKeyInASequence();
    EXPECT_EQ(F::Forward, r.press(Q::LeftShiftDown)); // no longer the start of a sequence
    EXPECT_EQ(F::Forward, r.press(Q::LeftShiftUp));
    EXPECT_EQ(F::Hold, r.press(Q::LeftCtrlDown));
    EXPECT_EQ(F::DropHeld, r.press(Q::SpaceDown));
    EXPECT_EQ("A0", r.take());

    // Drops the completed sequence without a D0; the last check would find one, as the recorder
    // was emptied just above.
    r.filter.resetQuasiSequences();
    r.filter.removeQuasiSequence(0);
    EXPECT_EQ(F::Forward, r.press(Q::LeftCtrlUp));
    // The same key got Hold while the sequence was installed; Forward shows that it is gone.
    EXPECT_EQ(F::Forward, r.press(Q::LeftCtrlDown));
    EXPECT_EQ("", r.take());
}

TEST(SpecialKeySequenceFilter, back_out_reports_completed_sequences_and_reset_does_not)
{
    for (const bool report : {true, false}) {
        RecordedFilter r;
        r.filter.addQuasiSequence(QuasiSequence(kSetupMode, ",", 0));
        // Shares its first two keys with sequence 0 and ends there, so it completes one key
        // earlier: "A3 A0".
        r.filter.addQuasiSequence(QuasiSequence("Shift Down, Space Down", ",", 3));
        r.press(Q::LeftShiftDown);
        r.press(Q::SpaceDown);
        r.press(Q::SpaceUp);
        // Also empties the recorder, so that the read after the conditional below sees just what
        // that call raised.
        EXPECT_EQ("A3 A0", r.take());
        EXPECT_TRUE(r.filter.isAnyQuasiComposed());
        report ? r.filter.backoutQuasiState() : r.filter.resetQuasiSequences();
        // Backing out reports 0 before 3, although 3 was completed first.
        EXPECT_EQ(report ? "D0 D3" : "", r.take());
        EXPECT_FALSE(r.filter.isAnyQuasiComposed() || r.filter.isAnyQuasiComposing());
        // Everything starts over: the next Shift begins a sequence again.
        EXPECT_EQ(F::Forward, r.press(Q::LeftShiftDown));
        EXPECT_TRUE(r.filter.isAnyQuasiComposing());
    }
}

// A slot may change the installed sequences while the filter reports.
TEST(SpecialKeySequenceFilter, slot_may_remove_sequences_while_they_are_reported)
{
    F filter;
    filter.addQuasiSequence(QuasiSequence("Shift Down, Space Down", ",", 0));
    // The same text under a second id: one Space Down completes both, so the filter has another
    // sequence to report when the first slot call removes it.
    filter.addQuasiSequence(QuasiSequence("Shift Down, Space Down", ",", 1));
    // A lambda connected without a context object runs directly inside the emit, so both removals
    // happen while handleSpecialKey is still reporting, including that of the sequence being
    // reported.
    QObject::connect(&filter, &F::signalQuasiSequenceActivated, [&filter](int) {
        filter.removeQuasiSequence(0);
        filter.removeQuasiSequence(1);
    });
    filter.handleSpecialKey(Q::LeftShiftDown);
    filter.handleSpecialKey(Q::SpaceDown);
    // How many signals were raised is left open; what counts is that the call returned and that no
    // removed sequence still counts as complete.
    EXPECT_FALSE(filter.isAnyQuasiComposed());
}

} // namespace
