/*
 * Builds the form once, in the constructor, from the outside in: the window, its frame, the
 * container with its row, then the buttons around it. The scroll buttons and frame_Status get
 * their places from layout8 within their size limits, while the toolbar and hide buttons sit at
 * coordinates. Texts come last, from languageChange(), which uses the pointers the constructor has
 * filled. No signals are connected here; users of the form reach its widgets through the public
 * members.
 */
#include "TopLineDialog.h"

#include "FormWidgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>

using namespace FormWidgets;

namespace {

// A toolbar button of the form: fixed size policy, minimum 80 x 40 (the
// designer's maximum of 250 x 25 loses against it).
QPushButton* toolButton(QWidget* parent, const char* name, int x, int y)
{
    auto* button = place<QPushButton>(parent, name, x, y, 80, 40);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Qt resizes at once when a limit is passed: this maximum cuts the height from 40 to 25, and
    // the minimum below brings it back to 40.
    button->setMaximumSize(250, 25);
    button->setMinimumSize(80, 40);
    return button;
}

} // namespace

TopLineDialog::TopLineDialog(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    setObjectName(QString::fromLatin1(name ? name : "TopLineDialog"));
    fixSize(this, 660, 120);
    setSansSerif(this);

    frame3 = place<QFrame>(this, "frame3", 0, 0, 660, 120);
    fixSize(frame3, 660, 120);
    frame3->setFrameShape(QFrame::StyledPanel);
    frame3->setFrameShadow(QFrame::Raised);
    setSansSerif(frame3, 8);

    // The container of the scroll buttons and the entries' frame carries the
    // layout's name; the layout is the member.
    auto* container = place<QWidget>(frame3, "layout8", 89, 3, 452, 107);
    layout8 = newLayout<QHBoxLayout>(container, "layout8", 11, 6);

    pushButton_ScrollLeft = make<QPushButton>(container, "pushButton_ScrollLeft");
    // A minimum width of 0 counts as unset, so layout8 takes the width from the button's own hint;
    // equal minimum and maximum pin the height at 105.
    pushButton_ScrollLeft->setMinimumSize(0, 105);
    pushButton_ScrollLeft->setMaximumSize(32767, 105);
    layout8->addWidget(pushButton_ScrollLeft);

    frame_Status = make<QFrame>(container, "frame_Status");
    QSizePolicy statusPolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    statusPolicy.setVerticalStretch(1);
    frame_Status->setSizePolicy(statusPolicy);
    frame_Status->setMaximumSize(375, 105);
    frame_Status->setMinimumSize(380, 105); // wins over the maximum, as in the designer
    frame_Status->setFrameShape(QFrame::NoFrame);
    frame_Status->setFrameShadow(QFrame::Plain);
    frame_Status->setLineWidth(0);
    // Without this a child frame does not paint its own Window colour, and the grey set below
    // would not show.
    frame_Status->setAutoFillBackground(true);
    QPalette statusPalette = frame_Status->palette();
    statusPalette.setColor(QPalette::Window, QColor(222, 222, 222));
    frame_Status->setPalette(statusPalette);
    layout8->addWidget(frame_Status);

    pushButton_ScrollRight = make<QPushButton>(container, "pushButton_ScrollRight");
    pushButton_ScrollRight->setMinimumSize(0, 105);
    pushButton_ScrollRight->setMaximumSize(32767, 105);
    layout8->addWidget(pushButton_ScrollRight);

    // The columns just clear the container, which spans x 89 to 541: the left one ends at 2 + 80 =
    // 82, the right one runs from 548 to 628, before the hide button at 636.
    pushButton_AddConnection = toolButton(frame3, "pushButton_AddConnection", 2, 14);
    pushButton_Save = toolButton(frame3, "pushButton_Save", 2, 60);
    pushButton_ReconnectAll = toolButton(frame3, "pushButton_ReconnectAll", 548, 14);
    pushButton_DisconnectAll = toolButton(frame3, "pushButton_DisconnectAll", 548, 60);
    pushButton_Hide = place<QPushButton>(frame3, "pushButton_Hide", 636, 2, 16, 16);
    pushButton_Hide->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    fixSize(pushButton_Hide, 16, 16);

    // Needs every button to exist. Called from a constructor, the virtual call runs this class's
    // version, so an override in a derived class is not reached here.
    languageChange();
    // The window itself has no layout, so its minimumSizeHint() is invalid (-1, -1) and the size
    // stays 660 x 120.
    resize(QSize(660, 120).expandedTo(minimumSizeHint()));
}

// Can be run again, but each run overwrites button texts and tooltips set since the last one, so a
// derived class must set its own afterwards.
void TopLineDialog::languageChange()
{
    setWindowTitle(formText("TopLineDialog", "Form1"));
    pushButton_ScrollLeft->setText(formText("TopLineDialog", "<"));
    pushButton_ScrollRight->setText(formText("TopLineDialog", ">"));
    pushButton_AddConnection->setText(formText("TopLineDialog", "Add New"));
    pushButton_AddConnection->setToolTip(formText("TopLineDialog", "Add a New Connection"));
    pushButton_Save->setText(formText("TopLineDialog", "text"));
    pushButton_Save->setToolTip(formText("TopLineDialog", "Save Monitor Layout"));
    pushButton_ReconnectAll->setText(formText("TopLineDialog", "text"));
    pushButton_ReconnectAll->setToolTip(formText("TopLineDialog", "Reconnect All Disconnected Sessions"));
    pushButton_DisconnectAll->setText(formText("TopLineDialog", "text"));
    pushButton_DisconnectAll->setToolTip(formText("TopLineDialog", "Disconnect All Sessions"));
    pushButton_Hide->setText(formText("TopLineDialog", "text"));
    pushButton_Hide->setToolTip(formText("TopLineDialog", "Hide Status Window"));
}
