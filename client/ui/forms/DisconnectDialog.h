#pragma once

#include <QDialog>

class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The disconnect choice window: the kind of disconnect with its explanation,
// the credentials group with the password and its Caps Lock hint, Ok and
// Cancel, in a 379 x 314 dialog that refuses the window manager's close.
// MorvikDisconnectDialog owns it and lays its own password field over
// lineEdit_Credentials. GUI thread only.
class DisconnectDialog : public QDialog
{
    Q_OBJECT

public:
    explicit DisconnectDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                              Qt::WindowFlags flags = Qt::WindowFlags());

    QGroupBox* groupBox_DisconnectType;
    QLabel* textLabel_DisconnectType;
    QComboBox* comboBox_DisconnectType;
    QLabel* textLabel_DisconnectType_Instructions;
    QPushButton* pushButton_Ok;
    QPushButton* pushButton_Cancel;
    QGroupBox* groupBox_Credentials;
    QLabel* textLabel_Credentials_Instructions;
    QLabel* textLabel_Credentials;
    QLabel* textLabel_CapsLock;
    QLineEdit* lineEdit_Credentials;

    QVBoxLayout* layout5;
    QHBoxLayout* layout4;

public slots:
    // Every close request is refused.
    void closeEvent(QCloseEvent* event) override;

protected slots:
    virtual void languageChange();
};
