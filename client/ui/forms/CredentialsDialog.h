#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// The credentials window: prompt, user name (a field or a shown name),
// password with its Caps Lock hint, Ok and Cancel at fixed places in a
// 485 x 186 dialog without layout. MorvikCredentialsDialog owns it and lays
// its own password field over lineEdit_Password. GUI thread only.
class CredentialsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CredentialsDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                               Qt::WindowFlags flags = Qt::WindowFlags());

    QLabel* textLabel_Message;
    QFrame* line1;
    QLabel* textLabel_Username;
    QLineEdit* lineEdit_Username;
    QLabel* textLabel_Username_Value;
    QLabel* textLabel_Password;
    QLineEdit* lineEdit_Password;
    QLabel* textLabel_CapsLock;
    QPushButton* pushButton_Ok;
    QPushButton* pushButton_Cancel;

protected slots:
    virtual void languageChange();
};
