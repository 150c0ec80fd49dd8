#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

class QWidget;

namespace TestSupport {

// What a user would find cut in a shown window, one line per finding, naming
// the widget by its path of object names:
// - a text of a label, push button, check box, radio button, group box title,
//   tab, combo box (its current entry) or spin box (its widest value) that is
//   wider or taller than the room its widget gives it: the widget's size less
//   the style's frame, margins, indicator and arrows, measured with the
//   widget's own font (QFontMetrics);
// - a control whose text, indicator or body reaches outside one of its
//   parents, up to the window.
// Only what is visible in the window counts (a hidden page is not looked
// at): show each page in turn. The layouts must have run (show the window and
// let the events through first). GUI thread only.
std::vector<std::string> cutTexts(const QWidget* window);

// Success when cutTexts(window) finds nothing, else a failure listing what it
// found: EXPECT_TRUE(showsWholeTexts(&window)) << "the login window".
::testing::AssertionResult showsWholeTexts(const QWidget* window);

} // namespace TestSupport
