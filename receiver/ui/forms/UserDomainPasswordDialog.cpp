/*
 * Builds a dialog with a message, a two-row grid for user name and password, and a button row. The
 * shared frame helpers supply the dialog settings, layouts and buttons. The widgets must all exist
 * before the texts are set and the buttons connected, since both steps use the member pointers.
 */
#include "UserDomainPasswordDialog.h"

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

QLabel* newLabel(QDialog* dialog, const char* name)
{
    auto* label = new QLabel(dialog);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(false);
    return label;
}

// The form class is no QObject and has no tr() of its own, so the translation context is named
// here.
QString tr(const char* text)
{
    return QCoreApplication::translate("UserDomainPasswordDialog", text, nullptr);
}

} // namespace

void Ui_UserDomainPasswordDialog::setupUi(QDialog* dialog)
{
    Receiver::FormFrame::setUpDialog(dialog, "UserDomainPasswordDialog");
    vboxLayout = Receiver::FormFrame::addBox(dialog);

    messageLabel = newLabel(dialog, "messageLabel");
    vboxLayout->addWidget(messageLabel);

    gridLayout = Receiver::FormFrame::newGrid();
    passwordLabel = newLabel(dialog, "passwordLabel");
    editUserName = new QLineEdit(dialog);
    editUserName->setObjectName(QStringLiteral("editUserName"));
    userNameLabel = newLabel(dialog, "userNameLabel");
    editPassword = new QLineEdit(dialog);
    editPassword->setObjectName(QStringLiteral("editPassword"));
    editPassword->setEchoMode(QLineEdit::Password);
    gridLayout->addWidget(userNameLabel, 0, 0, 1, 1);
    gridLayout->addWidget(editUserName, 0, 1, 1, 1);
    gridLayout->addWidget(passwordLabel, 1, 0, 1, 1);
    gridLayout->addWidget(editPassword, 1, 1, 1, 1);
    vboxLayout->addLayout(gridLayout);

    // Both buttons get their widgets here, so the tab order and the connections have to come
    // later.
    hboxLayout = Receiver::FormFrame::addButtonRow(dialog, vboxLayout, buttonOk, buttonCancel);

    // Each call links one pair, so the chain is written in the order the focus travels.
    QWidget::setTabOrder(editUserName, editPassword);
    QWidget::setTabOrder(editPassword, buttonOk);
    QWidget::setTabOrder(buttonOk, buttonCancel);

    retranslateUi(dialog);
    Receiver::FormFrame::connectButtons(dialog, buttonOk, buttonCancel);
}

void Ui_UserDomainPasswordDialog::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(tr("UserDomainPasswordDialog"));
    // The three lines are translated separately and joined here, so a translator never handles the
    // line breaks.
    messageLabel->setText(tr("Enter domain\\username and password if authenticating") + QLatin1Char('\n') +
                          tr("against a computer in a domain. Enter hostname\\username") + QLatin1Char('\n') +
                          tr("if authenticating against a computer in a workgroup."));
    passwordLabel->setText(tr("Password:"));
    userNameLabel->setText(tr("User name:"));
    // Setting the texts also empties both fields, so anything to be prefilled has to be entered
    // after this call.
    editUserName->setText(QString());
    editPassword->setText(QString());
    Receiver::FormFrame::setButtonTexts("UserDomainPasswordDialog", buttonOk, buttonCancel);
}
