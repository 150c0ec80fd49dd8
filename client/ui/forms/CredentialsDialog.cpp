/*
 * Builds a credentials form at fixed pixel positions. The constructor creates the widgets, fills
 * in their texts, lets setUpDialog name, size and style the window, and links the tab order last.
 * languageChange writes through the widget pointers, so it must not run before they are all set.
 * Its texts are looked up in the "CredentialsDialog" context, and Qt returns the source text
 * itself where no translation is found.
 */
#include "CredentialsDialog.h"

#include "FormWidgets.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace FormWidgets;

CredentialsDialog::CredentialsDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    textLabel_Message = place<QLabel>(this, "textLabel_Message", 2, 6, 478, 20);
    textLabel_Message->setFrameShape(QFrame::NoFrame);
    line1 = place<QFrame>(this, "line1", 2, 32, 478, 16);
    line1->setFrameShape(QFrame::HLine);
    line1->setFrameShadow(QFrame::Sunken);
    textLabel_Username = place<QLabel>(this, "textLabel_Username", 3, 61, 100, 20);
    textLabel_Username->setMinimumWidth(100);
    textLabel_Username->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lineEdit_Username = place<QLineEdit>(this, "lineEdit_Username", 109, 59, 320, 27);
    // Covers the same stretch as the name field (x 109, width 320), so only one of the two should
    // be visible at a time.
    textLabel_Username_Value = place<QLabel>(this, "textLabel_Username_Value", 109, 61, 320, 20);
    textLabel_Password = place<QLabel>(this, "textLabel_Password", 3, 87, 100, 27);
    textLabel_Password->setMinimumWidth(100);
    textLabel_Password->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lineEdit_Password = place<QLineEdit>(this, "lineEdit_Password", 109, 87, 320, 27);
    lineEdit_Password->setEchoMode(QLineEdit::Password);
    // The password field ends at 109 + 320 = 429, so the hint starts 2 pixels to its right and
    // ends at 471, inside the 485-pixel window.
    textLabel_CapsLock = place<QLabel>(this, "textLabel_CapsLock", 431, 90, 40, 20);
    pushButton_Ok = place<QPushButton>(this, "pushButton_Ok", 148, 137, 90, 36);
    pushButton_Cancel = place<QPushButton>(this, "pushButton_Cancel", 244, 137, 90, 36);
    languageChange();
    setUpDialog(this, "CredentialsDialog", 485, 186, modal);
    // Each call puts its second widget right after its first, so the pairs are given front to back
    // to form one chain.
    QWidget::setTabOrder(lineEdit_Username, lineEdit_Password);
    QWidget::setTabOrder(lineEdit_Password, pushButton_Ok);
    QWidget::setTabOrder(pushButton_Ok, pushButton_Cancel);
}

void CredentialsDialog::languageChange()
{
    setWindowTitle(formText("CredentialsDialog", "Form1"));
    textLabel_Message->setText(formText("CredentialsDialog", "textLabel1"));
    textLabel_Username->setText(formText("CredentialsDialog", "textLabel2"));
    textLabel_Username_Value->setText(formText("CredentialsDialog", "textLabel3"));
    textLabel_Password->setText(formText("CredentialsDialog", "textLabel4"));
    textLabel_CapsLock->setText(formText("CredentialsDialog", "CAPS"));
    pushButton_Ok->setText(formText("CredentialsDialog", "pushButton1"));
    pushButton_Cancel->setText(formText("CredentialsDialog", "pushButton1"));
}
