#pragma once

class QDialog;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The password-change form: builds its widgets into a dialog that the caller owns
// and keeps pointers to them. GUI thread only.
class Ui_ChangePasswordDialog
{
public:
    QVBoxLayout* vboxLayout = nullptr;
    QLabel* messageLabel = nullptr;
    QGridLayout* gridLayout = nullptr;
    QLabel* userNameLabel = nullptr;
    QLineEdit* editUserName = nullptr;
    QLabel* passwordLabel = nullptr;
    QLineEdit* editOldPassword = nullptr;
    QLabel* newPasswordLabel = nullptr;
    QLineEdit* editNewPassword = nullptr;
    QLabel* confirmNewPasswordLabel = nullptr;
    QLineEdit* editConfirmNewPassword = nullptr;
    QHBoxLayout* hboxLayout = nullptr;
    QPushButton* buttonOk = nullptr;
    QPushButton* buttonCancel = nullptr;

    // Builds the form into dialog (fixed 301 x 147, modal), sets its texts and
    // connects OK to accept() and Cancel to reject().
    void setupUi(QDialog* dialog);
    // Sets every text, translated in the context "ChangePasswordDialog".
    void retranslateUi(QDialog* dialog);
};
