/*
 * Checks how a key sequence written as text is parsed, validated, matched and tracked. One table
 * runs each text through both the constructor, which drops parts it can't use, and
 * validateSequence, which reports them, so the two results are expected to differ for some texts.
 * A second table asks isKey which left or right key an event accepts. The remaining tests cover
 * the separator, positions outside the sequence, and the composing and composed states.
 */
#include "QuasiSequence.h"
#include "SequenceSteps.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

using Q = QuasiSequence;
using SequenceTest::stepsOf;

// The text form: parsed with the view's separator ",", validated with the
// editor's ", " between 2 and 5 events. The keys are what the sequence takes
// from a key filter, step by step; it completes at its last key when it has
// two or more.
struct TextCase {
    // The text goes unchanged to both the parser and the validator; keys is the parser's result
    // and validity the validator's, so a text may yield keys and still be refused.
    const char* text;
    std::vector<int> keys;
    unsigned validity;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TextCase; a failing case is then named by its text.
void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class QuasiSequenceText : public ::testing::TestWithParam<TextCase> {};

TEST_P(QuasiSequenceText, parses_and_validates)
{
    const TextCase& c = GetParam();
    // Splitting at the bare comma leaves blanks around the parts, which the parser has to ignore:
    // "shift down ,  SPACE down" still gives two keys.
    const SequenceTest::SequenceSteps steps = stepsOf(QuasiSequence(c.text, ",", 0));
    EXPECT_EQ(c.keys, steps.keys) << c.text;
    // A lone "Shift Down" yields one key and must not complete.
    EXPECT_EQ(c.keys.size() >= 2, steps.completes) << c.text;
    // Both limits are inclusive: the texts of two and of five events are Valid, the one of six is
    // TooManyEvents.
    EXPECT_EQ(c.validity, QuasiSequence::validateSequence(c.text, ", ", 2, 5)) << c.text;
}

// An unusable part costs only itself when parsing: "Shift Down, Foo Down, Space Up" keeps its
// first and last events. A forbidden first event costs the whole sequence: "Space Down, Shift
// Down" gives no keys. An empty part between separators is no error for either side.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuasiSequenceText,
    ::testing::Values(
        TextCase{"Shift Down, Space Down, Space Up", {Q::EitherShiftDown, Q::SpaceDown, Q::SpaceUp},
                 Q::Valid},
        // Parts must be separated by exactly the validator's separator.
        TextCase{"Shift Down,Space Down,Space Up", {Q::EitherShiftDown, Q::SpaceDown, Q::SpaceUp},
                 Q::UnrecognisedEvent},
        TextCase{"shift down ,  SPACE down", {Q::EitherShiftDown, Q::SpaceDown}, Q::Valid},
        // A sequence may not start with Space or a release.
        TextCase{"Space Down, Shift Down", {}, Q::UnrecognisedEvent},
        TextCase{"Shift Up, Space Down", {}, Q::UnrecognisedEvent},
        TextCase{"Shift Down, Foo Down, Space Up", {Q::EitherShiftDown, Q::SpaceUp},
                 Q::UnrecognisedEvent},
        TextCase{"Shift Down, Space Sideways", {Q::EitherShiftDown}, Q::UnrecognisedEvent},
        TextCase{"Shift Down, , Space Down", {Q::EitherShiftDown, Q::SpaceDown}, Q::Valid},
        // The leading-Space check applies to the first part only, even a malformed one.
        TextCase{"Shift Down Now, Space Down", {Q::SpaceDown}, Q::UnrecognisedEvent},
        TextCase{"Ctrl Down, End Up", {Q::EitherCtrlDown, Q::EndUp}, Q::Valid},
        TextCase{"LCtrl Down, RCtrl Down, LAlt Down, RAlt Down, LShift Down",
                 {Q::LeftCtrlDown, Q::RightCtrlDown, Q::LeftAltDown, Q::RightAltDown,
                  Q::LeftShiftDown},
                 Q::Valid},
        TextCase{"RShift Down, Alt Down, RAlt Up, LAlt Up, LShift Up",
                 {Q::RightShiftDown, Q::EitherAltDown, Q::RightAltUp, Q::LeftAltUp, Q::LeftShiftUp},
                 Q::Valid},
        TextCase{"LCtrl Down, RCtrl Up, Ctrl Up, Shift Up, RShift Up",
                 {Q::LeftCtrlDown, Q::RightCtrlUp, Q::EitherCtrlUp, Q::EitherShiftUp,
                  Q::RightShiftUp},
                 Q::Valid},
        TextCase{"Alt Down, Alt Up, End Down", {Q::EitherAltDown, Q::EitherAltUp, Q::EndDown},
                 Q::Valid},
        TextCase{"Shift Down", {Q::EitherShiftDown}, Q::TooFewEvents},
        TextCase{"", {}, Q::TooFewEvents},
        TextCase{"Shift Down, Ctrl Down, Alt Down, End Down, End Up, Alt Up",
                 {Q::EitherShiftDown, Q::EitherCtrlDown, Q::EitherAltDown, Q::EndDown, Q::EndUp,
                  Q::EitherAltUp},
                 Q::TooManyEvents}));

TEST(QuasiSequence, separator_is_matched_case_sensitively_and_whole)
{
    // The blanks belong to this separator, so it is matched with them.
    EXPECT_EQ((std::vector<int>{Q::EitherShiftDown, Q::SpaceDown}),
              stepsOf(QuasiSequence("Shift Down and Space Down", " and ", 0)).keys);
    // Event names ignore case but the separator doesn't: with "AND" the text stays one malformed
    // part and gives no keys.
    EXPECT_TRUE(stepsOf(QuasiSequence("Shift Down AND Space Down", " and ", 0)).keys.empty());
}

// One question to isKey: whether the event written as entry accepts the key code.
struct MatchCase {
    const char* entry;
    unsigned key;
    bool matches;
};

void PrintTo(const MatchCase& c, std::ostream* os)
{
    *os << c.entry << " with " << c.key;
}

class QuasiSequenceMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(QuasiSequenceMatch, entry_accepts_its_sides)
{
    // "End Down" takes index 0 and puts the entry at index 1. Without it, releases such as "Ctrl
    // Up" could not be tested, as a sequence that starts with a release parses to nothing.
    const QuasiSequence s(QString("End Down, ") + GetParam().entry, ",", 0);
    EXPECT_EQ(GetParam().matches, s.isKey(GetParam().key, 1))
        << GetParam().entry << " with " << GetParam().key;
}

// A name without a side accepts the left and the right key, a name with L or R only its own; the
// direction and the modifier must agree in both forms.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuasiSequenceMatch,
    ::testing::Values(MatchCase{"Shift Down", Q::LeftShiftDown, true},
                      MatchCase{"Shift Down", Q::RightShiftDown, true},
                      MatchCase{"Shift Down", Q::LeftShiftUp, false},
                      MatchCase{"LShift Down", Q::LeftShiftDown, true},
                      MatchCase{"LShift Down", Q::RightShiftDown, false},
                      MatchCase{"Ctrl Down", Q::LeftCtrlDown, true},
                      MatchCase{"Ctrl Down", Q::RightCtrlDown, true},
                      MatchCase{"Ctrl Down", Q::LeftAltDown, false},
                      MatchCase{"Ctrl Up", Q::RightCtrlUp, true},
                      MatchCase{"Alt Down", Q::RightAltDown, true},
                      MatchCase{"Alt Up", Q::LeftAltUp, true},
                      MatchCase{"Shift Up", Q::RightShiftUp, true},
                      MatchCase{"RAlt Down", Q::LeftAltDown, false},
                      MatchCase{"End Down", Q::EndDown, true},
                      MatchCase{"End Down", Q::MouseButtonPressed, false}));

TEST(QuasiSequence, positions_past_the_end_never_match)
{
    // Two events, so 1 is the final index and 2 the first one past the end.
    const QuasiSequence s("Shift Down, Space Down", ",", 3);
    EXPECT_TRUE(s.isKey(Q::SpaceDown, 1));
    EXPECT_TRUE(s.isFinalIndex(1));
    EXPECT_FALSE(s.isFinalIndex(0));
    EXPECT_FALSE(s.isKey(Q::SpaceDown, 2));
    EXPECT_FALSE(s.isKey(Q::LeftShiftDown, 2));

    // The leading Space leaves this sequence empty, so even index 0 is past its end.
    const QuasiSequence none("Space Down, Shift Down", ",", 0);
    EXPECT_FALSE(none.isKey(Q::SpaceDown, 0));
    EXPECT_FALSE(none.isFinalIndex(0));
    // In 32-bit unsigned arithmetic, a count of 0 less 1 wraps to 0xFFFFFFFF; a final-index check
    // written as count - 1 would accept this value for an empty sequence.
    EXPECT_FALSE(none.isFinalIndex(0xFFFFFFFFu));
}

TEST(QuasiSequence, composed_clears_composing_and_reset_clears_both)
{
    QuasiSequence s("Shift Down, Space Down", ",", 7);
    EXPECT_EQ(7, s.getId());
    s.setStateIsComposing();
    EXPECT_TRUE(s.getIsComposing());
    // Composed replaces composing, so the two states don't hold together.
    s.setStateIsComposed();
    EXPECT_FALSE(s.getIsComposing());
    EXPECT_TRUE(s.getIsComposed());
    s.reset();
    EXPECT_FALSE(s.getIsComposing() || s.getIsComposed());
}

} // namespace
