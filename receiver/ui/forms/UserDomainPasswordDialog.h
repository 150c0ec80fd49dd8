#pragma once

class QDialog;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The credentials form (user name with an optional domain or host before a
// backslash, and the password): builds its widgets into a dialog that the caller
// owns and keeps pointers to them. GUI thread only.
class Ui_UserDomainPasswordDialog
{
public:
    QVBoxLayout* vboxLayout = nullptr;
    QLabel* messageLabel = nullptr;
    QGridLayout* gridLayout = nullptr;
    QLabel* passwordLabel = nullptr;
    QLineEdit* editUserName = nullptr;
    QLabel* userNameLabel = nullptr;
    QLineEdit* editPassword = nullptr;
    QHBoxLayout* hboxLayout = nullptr;
    QPushButton* buttonOk = nullptr;
    QPushButton* buttonCancel = nullptr;

    // Builds the form into dialog (fixed 301 x 147, modal), sets its texts and
    // connects OK to accept() and Cancel to reject().
    void setupUi(QDialog* dialog);
    // Sets every text, translated in the context "UserDomainPasswordDialog".
    void retranslateUi(QDialog* dialog);
};
