// FormFit on small forms: a form too narrow for its texts is reported cut by
// the walker, and after fitTexts nothing is cut, placed neighbours keep their
// order and gaps, columns stay aligned, fixed sizes stay fixed at their new
// sizes, and what holds a widget grows with it.
#include "CutTexts.h"
#include "FormFit.h"
#include "XvfbGuard.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using TestSupport::cutTexts;
using TestSupport::showsWholeTexts;

// Makes a child at a fixed place with no layout, owned by its parent. The text is set as a
// property because the template also serves types such as QFrame, which has no setText to compile
// against.
template <class W>
W* placed(QWidget* parent, int x, int y, int width, int height, const char* text = nullptr)
{
    auto* widget = new W(parent);
    widget->setGeometry(x, y, width, height);
    if (text)
        widget->setProperty("text", QString::fromLatin1(text));
    return widget;
}

// Texts are measured on a window that is really exposed, with its pending layout events handled. A
// failed assertion here leaves only this function, not the calling test.
void show(QWidget& window)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
}

TEST(FormFit, a_placed_caption_grows_with_its_column_and_what_lies_beyond_moves_along)
{
    REQUIRE_X_DISPLAY();
    QWidget window;
    window.setFixedSize(200, 70);
    auto* caption = placed<QLabel>(&window, 3, 10, 40, 20, "A rather long caption:");
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* below = placed<QLabel>(&window, 3, 40, 40, 20, "B:");
    // The captions end at 3 + 40 = 43 and the fields start at 48, which is the gap of 5 that must
    // survive. The fields end at 188, leaving 12 pixels of the window's 200; after the fit only 6
    // of them are kept.
    auto* field = placed<QLineEdit>(&window, 48, 10, 140, 20);
    auto* fieldBelow = placed<QLineEdit>(&window, 48, 40, 140, 20);
    show(window);
    ASSERT_EQ(cutTexts(&window).size(), 1u) << "the long caption is cut";

    FormFit::fitTexts(&window);
    QCoreApplication::processEvents();
    EXPECT_TRUE(showsWholeTexts(&window));
    EXPECT_GT(caption->width(), 40);
    EXPECT_EQ(below->geometry(), QRect(3, 40, caption->width(), 20)) << "the column grows as one";
    EXPECT_EQ(field->x() - (caption->x() + caption->width()), 5) << "the gap to the field stays";
    EXPECT_EQ(fieldBelow->x(), field->x()) << "the fields stay a column";
    EXPECT_EQ(field->width(), 140);
    EXPECT_EQ(window.width(), field->x() + 140 + 6) << "the window holds the fields, with the gap it had at most";
    EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "a fixed window stays fixed";
    EXPECT_EQ(window.height(), 70);
}

TEST(FormFit, a_laid_out_row_under_largest_sizes_lifts_them_up_to_the_window)
{
    REQUIRE_X_DISPLAY();
    QWidget window;
    auto* outer = new QVBoxLayout(&window);
    auto* group = new QGroupBox(QStringLiteral("Experience"), &window);
    // Two limits hold the row at 150 pixels, this one and the window's fixed width. Raising just
    // one would leave the label cut, so both are checked after the fit.
    group->setMaximumWidth(150);
    outer->addWidget(group);
    auto* row = new QHBoxLayout(group);
    auto* label = new QLabel(QStringLiteral("Minimum image quality:"), group);
    // The indent takes 20 pixels of the label's width, so the label needs more room than its text
    // alone.
    label->setIndent(20);
    row->addWidget(label);
    row->addWidget(new QSpinBox(group));
    window.setFixedWidth(150);
    show(window);
    ASSERT_FALSE(cutTexts(&window).empty());

    FormFit::fitTexts(&window);
    QCoreApplication::processEvents();
    EXPECT_TRUE(showsWholeTexts(&window));
    EXPECT_GE(group->maximumWidth(), group->minimumSizeHint().width());
    EXPECT_EQ(window.minimumWidth(), window.maximumWidth());
    EXPECT_GE(window.width(), window.minimumSizeHint().width());
}

TEST(FormFit, a_parent_grows_to_hold_what_grew_in_it_or_was_placed_past_its_edge)
{
    REQUIRE_X_DISPLAY();
    QWidget window;
    window.resize(300, 120);
    auto* frame = placed<QFrame>(&window, 10, 10, 150, 80);
    auto* box = placed<QCheckBox>(frame, 10, 10, 60, 20, "Match client displays");
    // The button ends at 120 + 60 = 180, which is 30 past the frame's width of 150. It has to be
    // reported although its own text may fit.
    auto* button = placed<QPushButton>(frame, 120, 50, 60, 25, "OK");
    show(window);
    ASSERT_EQ(cutTexts(&window).size(), 2u) << "the check box is too narrow, the button reaches past the frame";

    FormFit::fitTexts(&window);
    QCoreApplication::processEvents();
    EXPECT_TRUE(showsWholeTexts(&window));
    EXPECT_GE(frame->width(), button->x() + button->width());
    EXPECT_GE(frame->width(), box->x() + box->width());
    // The button's lower edge is at 50 + 25 = 75, inside the 80 the frame has, so the frame grows
    // in width alone.
    EXPECT_EQ(frame->height(), 80);
    EXPECT_EQ(window.size(), QSize(300, 120)) << "the window held the grown frame already";
}

} // namespace
