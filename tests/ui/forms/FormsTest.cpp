// The two dialog forms: their widgets, texts, echo modes, tab order and buttons.
#include "ChangePasswordDialog.h"
#include "FocusChain.h"
#include "UserDomainPasswordDialog.h"
#include "XvfbGuard.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TestSupport::tabChain;

// setupUi fills a bare dialog, which then owns the widgets; the form object only points to them.
// The dialog is never shown.
TEST(ChangePasswordForm, builds_a_fixed_modal_form_with_its_texts_and_password_fields)
{
    REQUIRE_X_DISPLAY();
    QDialog dialog;
    Ui_ChangePasswordDialog form;
    form.setupUi(&dialog);
    EXPECT_EQ(dialog.objectName(), "ChangePasswordDialog");
    EXPECT_EQ(dialog.size(), QSize(301, 147));
    EXPECT_TRUE(dialog.isModal());
    EXPECT_EQ(dialog.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(dialog.windowTitle(), "ChangePasswordDialog");
    EXPECT_EQ(form.userNameLabel->text(), "User name:");
    EXPECT_EQ(form.passwordLabel->text(), "Old Password:");
    EXPECT_EQ(form.newPasswordLabel->text(), "New Password:");
    EXPECT_EQ(form.confirmNewPasswordLabel->text(), "Confirm New Password:");
    EXPECT_EQ(form.buttonOk->text(), "&OK");
    EXPECT_EQ(form.buttonCancel->text(), "&Cancel");
    EXPECT_TRUE(form.buttonOk->isDefault());
    EXPECT_FALSE(form.editUserName->isEnabled());
    EXPECT_EQ(form.editUserName->echoMode(), QLineEdit::Normal);
    // The object name is added to the message because a failure inside the loop would not
    // otherwise say which field it was.
    for (QLineEdit* edit : {form.editOldPassword, form.editNewPassword, form.editConfirmNewPassword})
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password) << edit->objectName().toStdString();
    // Lists the five widgets after editNewPassword, not that field itself. The order wraps round
    // from the buttons to the first two edits, and the disabled editUserName still counts.
    EXPECT_EQ(tabChain(form.editNewPassword, 5),
              (std::vector<std::string>{"editConfirmNewPassword", "buttonOk", "buttonCancel", "editUserName",
                                        "editOldPassword"}));
}

TEST(UserDomainPasswordForm, builds_the_credentials_form_with_its_instruction)
{
    REQUIRE_X_DISPLAY();
    QDialog dialog;
    Ui_UserDomainPasswordDialog form;
    form.setupUi(&dialog);
    EXPECT_EQ(dialog.objectName(), "UserDomainPasswordDialog");
    EXPECT_EQ(dialog.size(), QSize(301, 147));
    // Compared as three exact lines; each doubled backslash in the source is a single one on
    // screen.
    EXPECT_EQ(form.messageLabel->text(),
              "Enter domain\\username and password if authenticating\n"
              "against a computer in a domain. Enter hostname\\username\n"
              "if authenticating against a computer in a workgroup.");
    EXPECT_EQ(form.userNameLabel->text(), "User name:");
    EXPECT_EQ(form.passwordLabel->text(), "Password:");
    EXPECT_EQ(form.editPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(tabChain(form.editUserName, 3), (std::vector<std::string>{"editPassword", "buttonOk", "buttonCancel"}));
}

// OK accepts and Cancel rejects, for both forms.
template <class Form>
int resultOfClicking(bool ok)
{
    QDialog dialog;
    // Any form type works here that has setupUi, buttonOk and buttonCancel.
    Form form;
    form.setupUi(&dialog);
    // Queued before exec(), which blocks in its own event loop and delivers the click from there.
    // The captured references stay valid because exec() runs within this call.
    QTimer::singleShot(0, [&] { QTest::mouseClick(ok ? form.buttonOk : form.buttonCancel, Qt::LeftButton); });
    // Returns only once the dialog closes, so the clicked button has to be connected to accept or
    // reject or the test would wait here.
    return dialog.exec();
}

// Each call builds a new dialog, so no result can linger from the previous one.
TEST(DialogForms, ok_accepts_and_cancel_rejects)
{
    REQUIRE_X_DISPLAY();
    EXPECT_EQ(resultOfClicking<Ui_ChangePasswordDialog>(true), QDialog::Accepted);
    EXPECT_EQ(resultOfClicking<Ui_ChangePasswordDialog>(false), QDialog::Rejected);
    EXPECT_EQ(resultOfClicking<Ui_UserDomainPasswordDialog>(true), QDialog::Accepted);
    EXPECT_EQ(resultOfClicking<Ui_UserDomainPasswordDialog>(false), QDialog::Rejected);
}

} // namespace
