/*
 * Places one message label and its Ok button, writes their texts and finishes the dialog through
 * setUpDialog.
 */
#include "UserMessageDialog.h"

#include "FormWidgets.h"

#include <QLabel>
#include <QPushButton>

using namespace FormWidgets;

UserMessageDialog::UserMessageDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    textLabel_Message = place<QLabel>(this, "textLabel_Message", 11, 11, 578, 20);
    textLabel_Message->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    // Centred for the starting width: 255 + 90 leaves 255 of the 600 pixels on the right. Without
    // a layout, a wider dialog needs the button moved by hand.
    pushButton_Ok = place<QPushButton>(this, "pushButton_Ok", 255, 42, 90, 36);
    languageChange();
    setUpDialog(this, "UserMessageDialog", 600, 88, modal);
}

void UserMessageDialog::languageChange()
{
    setWindowTitle(formText("UserMessageDialog", "Form1"));
    textLabel_Message->setText(formText("UserMessageDialog", "textLabel1"));
    pushButton_Ok->setText(formText("UserMessageDialog", "pushButton1"));
}
