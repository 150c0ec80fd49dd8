/*
 * Builds the password-change form: a message line, a grid of four labelled fields and a row with
 * OK and Cancel. Two local helpers fill the grid, labels in column 0 and fields in column 1, while
 * FormFrame supplies the dialog frame, the layouts and the buttons. The form only collects input:
 * nothing here compares the new password with its confirmation.
 */
#include "ChangePasswordDialog.h"

#include "FormFrame.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Made as a child of the dialog, which therefore deletes it; the caller keeps just a pointer.
QLabel* addLabel(QDialog* dialog, QGridLayout* grid, const char* name, int row)
{
    auto* label = new QLabel(dialog);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(false);
    grid->addWidget(label, row, 0, 1, 1);
    return label;
}

QLineEdit* addField(QDialog* dialog, QGridLayout* grid, const char* name, int row, bool isPassword)
{
    auto* edit = new QLineEdit(dialog);
    edit->setObjectName(QString::fromLatin1(name));
    // Password mode masks what is typed on screen; text() still returns the real characters.
    if (isPassword)
        edit->setEchoMode(QLineEdit::Password);
    grid->addWidget(edit, row, 1, 1, 1);
    return edit;
}

QString tr(const char* text)
{
    return QCoreApplication::translate("ChangePasswordDialog", text, nullptr);
}

} // namespace

void Ui_ChangePasswordDialog::setupUi(QDialog* dialog)
{
    Receiver::FormFrame::setUpDialog(dialog, "ChangePasswordDialog");
    vboxLayout = Receiver::FormFrame::addBox(dialog);

    messageLabel = new QLabel(dialog);
    messageLabel->setObjectName(QStringLiteral("messageLabel"));
    messageLabel->setWordWrap(false);
    vboxLayout->addWidget(messageLabel);

    gridLayout = Receiver::FormFrame::newGrid();
    userNameLabel = addLabel(dialog, gridLayout, "userNameLabel", 0);
    editUserName = addField(dialog, gridLayout, "editUserName", 0, false);
    // The user name is shown but cannot be edited; code using the form fills it in.
    editUserName->setEnabled(false);
    passwordLabel = addLabel(dialog, gridLayout, "passwordLabel", 1);
    editOldPassword = addField(dialog, gridLayout, "editOldPassword", 1, true);
    newPasswordLabel = addLabel(dialog, gridLayout, "newPasswordLabel", 2);
    editNewPassword = addField(dialog, gridLayout, "editNewPassword", 2, true);
    confirmNewPasswordLabel = addLabel(dialog, gridLayout, "confirmNewPasswordLabel", 3);
    editConfirmNewPassword = addField(dialog, gridLayout, "editConfirmNewPassword", 3, true);
    vboxLayout->addLayout(gridLayout);

    // Supplies buttonOk and buttonCancel, so it must come before the tab order and the connections
    // that use them.
    hboxLayout = Receiver::FormFrame::addButtonRow(dialog, vboxLayout, buttonOk, buttonCancel);

    // Each call puts its second widget right after its first, giving the chain new password,
    // confirmation, OK, Cancel, user name, old password. Tab skips the disabled user name, so
    // Cancel leads on to the old password.
    QWidget::setTabOrder(editNewPassword, editConfirmNewPassword);
    QWidget::setTabOrder(editConfirmNewPassword, buttonOk);
    QWidget::setTabOrder(buttonOk, buttonCancel);
    QWidget::setTabOrder(buttonCancel, editUserName);
    QWidget::setTabOrder(editUserName, editOldPassword);

    retranslateUi(dialog);
    Receiver::FormFrame::connectButtons(dialog, buttonOk, buttonCancel);
}

void Ui_ChangePasswordDialog::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(tr("ChangePasswordDialog"));
    // Besides the captions, this method empties the message and all four fields, so a call after
    // setupUi discards whatever was entered or filled in.
    messageLabel->setText(QString());
    userNameLabel->setText(tr("User name:"));
    editUserName->setText(QString());
    passwordLabel->setText(tr("Old Password:"));
    editOldPassword->setText(QString());
    newPasswordLabel->setText(tr("New Password:"));
    editNewPassword->setText(QString());
    confirmNewPasswordLabel->setText(tr("Confirm New Password:"));
    editConfirmNewPassword->setText(QString());
    Receiver::FormFrame::setButtonTexts("ChangePasswordDialog", buttonOk, buttonCancel);
}
