/*
 * Places the message, animation and button of the status form, writes their first texts through
 * languageChange and hands the result to setUpDialog.
 */
#include "StatusDialog.h"

#include "FormWidgets.h"

#include <QLabel>
#include <QPushButton>

using namespace FormWidgets;

StatusDialog::StatusDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setMaximumSize(350, 150);
    pushButton_Action = place<QPushButton>(this, "pushButton_Action", 130, 110, 80, 27);
    textLabel_Animation = place<QLabel>(this, "textLabel_Animation", 100, 60, 150, 40);
    // A pixmap shown here is stretched to the label's 150 x 40, whatever its own proportions.
    textLabel_Animation->setScaledContents(true);
    textLabel_Animation->setAlignment(Qt::AlignCenter);
    textLabel_Message = place<QLabel>(this, "textLabel_Message", 10, 20, 330, 40);
    setSansSerif(textLabel_Message, 12);
    textLabel_Message->setFrameShape(QFrame::NoFrame);
    textLabel_Message->setAlignment(Qt::AlignCenter);
    languageChange();
    setUpDialog(this, "StatusDialog", 350, 150, modal);
}

void StatusDialog::languageChange()
{
    setWindowTitle(formText("StatusDialog", "Form1"));
    pushButton_Action->setText(formText("StatusDialog", "pushButton1"));
    // QLabel::setText drops whatever the label shows, so a call made while a movie or pixmap is
    // set removes it.
    textLabel_Animation->setText(QString());
    textLabel_Message->setText(formText("StatusDialog", "textLabel1"));
}
