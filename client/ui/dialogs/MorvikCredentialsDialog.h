#pragma once

#include <QObject>
#include <QString>

#include <string>

class CredentialsDialog;
class MorvikWidget_LineEdit_Password;
class QWidget;

namespace ostrel_dovra_morvik {

// Asks the user for a password, and for a user name where the caller has
// none, in a small modal window with a prompt, a Caps Lock hint, Ok and
// Cancel. The answer leaves the dialog only scrambled (ScramblePassword); the
// password field is overwritten before the window goes. One object serves one
// prompt: create, SetMessage, Exec, read the members, delete. GUI thread only.
class MorvikCredentialsDialog final : public QObject
{
    Q_OBJECT

public:
    // parent must not be null: it is hidden again after the prompt when it
    // was hidden before. An empty userName asks for one.
    MorvikCredentialsDialog(QWidget* parent, const QString& caption, const QString& userName);
    ~MorvikCredentialsDialog() override;

    void SetMessage(const QString& text);
    // Runs the prompt modally; afterwards the members below hold the answer.
    void Exec();

private:
    CredentialsDialog* m_form = nullptr;
    QWidget* m_parent;
    QString m_caption;

public:
    // After Ok or Return with a non-empty password: the scrambled user name
    // field (when one was asked) and the scrambled password, one byte per
    // character (ScrambledBytes gives the bytes back); "" otherwise.
    QString m_userName;
    QString m_password;
    // True after Ok or Return, false after Cancel or any other close.
    bool m_accepted = false;

private:
    void CreateForm();
    void SetupForm();
    void ConnectSignals();
    void SetTabOrder();
    void WipePasswordField();
    void CloseForm();

private slots:
    void onOkButtonClicked();
    void onCancelButtonClicked();
    void onPasswordReturnPressed();

private:
    MorvikWidget_LineEdit_Password* m_passwordField = nullptr;
};

} // namespace ostrel_dovra_morvik

// Scrambled bytes carried in a QString, one byte per character (Latin-1), so
// that every byte survives; and back.
QString ScrambledText(const std::string& scrambled);
std::string ScrambledBytes(const QString& text);
