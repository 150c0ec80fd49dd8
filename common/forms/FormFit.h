#pragma once

class QWidget;

// Fitting a form to the fonts it is shown with. The forms give their widgets
// fixed places and sizes, or layouts with largest sizes, chosen for one font;
// another font's texts may need more room. Once a form is built and its texts
// are set, fitTexts grows whatever is too small for its text, and what holds
// it, keeping every size the form gave as the least size.
//
// GUI thread only. Texts set later are not followed: fit again after changing
// them where they may grow.
namespace FormFit {

// Grows, in root's tree (root included, windows inside it left alone), every
// label, button, check box, radio button, group box, tab widget, combo box
// and spin box too small for its text, and every widget too small for what
// its layout holds. A text needs its advance across (with the style's frame,
// margins, indicator, arrows) and, down, the room in which its glyphs show.
// - A widget in a layout gets what it needs as its least size, and as its
//   largest size where that was smaller; its containers do the same up to
//   root. A button's least size in a layout becomes what its text needs,
//   below the style's wish (a least width for text buttons).
// - A widget placed by coordinates grows right and down. Siblings of the
//   same kind in its column (row) grow with it; when it would reach a
//   sibling beside (below) it, every sibling beyond its old right (bottom)
//   edge moves by as much, so columns and rows stay aligned. A parent that
//   held it grows to hold it still, and so does a parent whose edge a shown
//   widget crosses.
// - Root grows to what it holds; a window or widget of fixed size stays
//   fixed, at its new size.
// Nothing shrinks or moves left or up. What a scroll area scrolls grows, its
// area does not.
void fitTexts(QWidget* root);

} // namespace FormFit
