// The Display tab's resolution steps: validation with its reasons, duplicate
// and sorted insertion, parsing, the substring lookup and the colour depth.
#include "ResolutionSteps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the resolution step functions from outside, through their return values and output
// arguments. A parameterised suite feeds single steps to ValidateResolutionStep, which returns
// true for an invalid step. buildList chains the duplicate check, the validation and the insertion
// into one list, and the list tests compare both the steps kept and the steps rejected with their
// reasons. The other tests call the size parser, the lookup and the colour depth choice directly.
struct ValidationCase
{
    std::string step;
    std::string reason; // "" for a valid step
};

class ResolutionStepValidation : public ::testing::TestWithParam<ValidationCase>
{
};

TEST_P(ResolutionStepValidation, gives_the_first_failed_check)
{
    const ValidationCase& c = GetParam();
    // The marker shows that a valid step leaves reason alone: had the function cleared or filled
    // it, the second comparison would fail.
    std::string reason = "untouched";
    const bool invalid = ValidateResolutionStep(c.step, reason);
    EXPECT_EQ(invalid, !c.reason.empty()) << c.step;
    EXPECT_EQ(reason, c.reason.empty() ? "untouched" : c.reason) << c.step;
}

// A step falls into pieces at each x and empty pieces drop out, so "xxx" leaves none and "800x"
// leaves only a width. "0x600" is therefore width 0 and height 600, not a hexadecimal number.
// 99999999999 is all digits but does not fit a 32-bit int, and it counts as non-numeric.
INSTANTIATE_TEST_SUITE_P(
    Steps, ResolutionStepValidation,
    ::testing::Values(ValidationCase{"800x600", ""}, ValidationCase{"800x600x16", ""},
                      ValidationCase{"x800x600", ""}, // a leading x gives the same pieces
                      ValidationCase{"800 x600", ""}, // blanks after the digits are allowed
                      ValidationCase{"+800x600", ""}, ValidationCase{"abcx600", "Non-numeric value found"},
                      ValidationCase{"800xabc", "Non-numeric value found"},
                      ValidationCase{" 800x600", "Non-numeric value found"},
                      ValidationCase{"99999999999x600", "Non-numeric value found"},
                      ValidationCase{"0x600", "Invalid Width (width <= 0)"},
                      ValidationCase{"-5x600", "Invalid Width (width <= 0)"}, ValidationCase{"800", "Missing Height"},
                      ValidationCase{"800x", "Missing Height"},
                      ValidationCase{"800x-1", "Invalid Height (height <= 0)"}, ValidationCase{"x", "Empty String"},
                      ValidationCase{"", "Empty String"}, ValidationCase{"xxx", "Empty String"}));

// Runs the start-up list building over configured steps: lower case, then
// duplicate, then validity.
std::vector<std::string> buildList(const std::vector<std::string>& configured, std::vector<std::string>* rejected)
{
    ResolutionStepList steps;
    for (std::string step : configured) {
        for (char& c : step)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string reason;
        // Both checks return true to reject, and the first that does so ends the condition, so the
        // reason recorded is that check's own.
        if (IsDuplicateResolutionStep(steps, step, reason) || ValidateResolutionStep(step, reason))
            rejected->push_back(step + " [" + reason + "]");
        else
            InsertResolutionStep(steps, step);
    }
    return steps;
}

TEST(ResolutionStepList, lowers_drops_duplicates_and_keeps_steps_sorted_by_width_then_height)
{
    std::vector<std::string> rejected;
    // The first entry goes in as 1024x768, which makes the third its duplicate. 800x600x16 does
    // not repeat 800x600: the depth makes it a step of its own, placed after the plain one.
    EXPECT_EQ(buildList({"1024X768", "800x600", "1024x768", "800x600x16"}, &rejected),
              (std::vector<std::string>{"800x600", "800x600x16", "1024x768"}));
    EXPECT_EQ(rejected, std::vector<std::string>{"1024x768 [Duplicate Resolution]"});

    rejected.clear();
    // Sorted as text, "1280x1024" would come before "1280x960" because 1 precedes 9; the expected
    // order compares the heights as numbers.
    EXPECT_EQ(buildList({"1280x1024", "1280x960", "640x480", "1280x1024x8", "1280x960x8", "1920x1200"}, &rejected),
              (std::vector<std::string>{"640x480", "1280x960", "1280x960x8", "1280x1024", "1280x1024x8",
                                        "1920x1200"}));
    EXPECT_TRUE(rejected.empty());
}

TEST(ResolutionStepList, a_step_repeating_a_rejected_one_is_rejected_again_for_its_own_reason)
{
    std::vector<std::string> rejected;
    // A rejected step is never inserted, so the second 0x600 has nothing to duplicate and fails
    // validation again.
    EXPECT_TRUE(buildList({"0x600", "0x600", "x"}, &rejected).empty());
    EXPECT_EQ(rejected, (std::vector<std::string>{"0x600 [Invalid Width (width <= 0)]",
                                                  "0x600 [Invalid Width (width <= 0)]", "x [Empty String]"}));
}

TEST(ResolutionStepList, parses_leading_digits_like_strtol)
{
    int w = -1, h = -1;
    GetResolutionStepSize("1024x768x16", &w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    // h still holds 768 from the call before, so the 0 expected below shows that a missing height
    // is written, not skipped.
    GetResolutionStepSize("800", &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 0);
}

TEST(ResolutionStepList, finds_the_first_step_occurring_inside_the_size_text)
{
    const ResolutionStepList& builtIn = BuiltInResolutionSteps();
    ASSERT_EQ(builtIn.size(), 11u);
    int index = -1;
    FindResolutionStep(builtIn, 1280, 1024, index);
    EXPECT_EQ(builtIn[static_cast<size_t>(index)], "1280x1024");

    index = -1;
    FindResolutionStep(builtIn, 1000, 700, index);
    EXPECT_EQ(index, -1) << "no step: the caller's index stays";

    // A substring test, not a comparison of whole texts.
    index = -1;
    FindResolutionStep({"280x1024", "1280x1024"}, 1280, 1024, index);
    EXPECT_EQ(index, 0);
}

TEST(ColorDepth, picks_the_deepest_item_neither_display_nor_policy_exceeds)
{
    // The smaller argument is the limit, and the result is the largest of 24, 16 and 8 within it:
    // 24 and 15 give 8. A limit below 8 gives an empty text.
    EXPECT_EQ(ColorDepthItemText(24, 24), "24-bit (High)");
    EXPECT_EQ(ColorDepthItemText(16, 24), "16-bit (Medium)");
    EXPECT_EQ(ColorDepthItemText(24, 16), "16-bit (Medium)");
    EXPECT_EQ(ColorDepthItemText(24, 8), "8-bit (Low)");
    EXPECT_EQ(ColorDepthItemText(24, 15), "8-bit (Low)");
    EXPECT_EQ(ColorDepthItemText(24, 7), "");
    EXPECT_EQ(ColorDepthItemText(4, 24), "");
}

} // namespace
