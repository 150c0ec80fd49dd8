// What a connecting session asks of the user: credentials (stored, from the
// automation client or from a dialog), PAM answers, a new password, and the
// outcome messages of a password change. Every slot here runs on the asking
// worker thread and waits for the GUI thread; a prompt still waiting when the
// main loop ends or the director goes ends as cancelled (a PAM prompt's response
// then stays as it was).
#include "UIDirector.h"

#include "ChangePasswordDialog.h"
#include "VrxMainUI.h"
#include "DirectorEvents.h"
#include "Error.h"
#include "IEncryptDecryptData.h"
#include "IReceiverSession.h"
#include "Logger.h"
#include "PamMessageDialog.h"
#include "PamMessageEvent.h"
#include "PromptCarrier.h"
#include "ReceiverSecurityContext.h"
#include "SecretWipe.h"
#include "SettingKeys.h"
#include "Singleton.h"
#include "UserDomainPasswordDialog.h"
#include "UserProperties.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace Receiver {

using ZyrUtilities::QProperty;

namespace {

constexpr Qt::WindowFlags promptFlags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint;

bool isInputMethodForPasswordEnabled()
{
    const QProperty* p = ZyrUtilities::Singleton<UserProperties>::Instance()->getProperty(
        UserProperties::fullName(Keys::IsInputMethodForPasswordFieldEnabled));
    return p && p->slotGetValueAsBool();
}

std::string utf8Of(const QString& text)
{
    return text.toUtf8().toStdString();
}

// The credential prompt's data and answer.
struct CredentialAnswer final : PromptState
{
    using PromptState::PromptState;
    ~CredentialAnswer() override { SecurityNS::SecretWipe::zero(password); }

    QString user = QStringLiteral("");
    QString password;
    QString host;
    int result = QDialog::Rejected;
    QPointer<QWidget> parent;
};

// Shows the credential dialog on the GUI thread.
class UserDomainPasswordObject final : public PromptCarrier
{
public:
    explicit UserDomainPasswordObject(const std::shared_ptr<CredentialAnswer>& answer)
        : PromptCarrier(UserDomainPasswordEvent::getEventID(), answer), m_answer(answer)
    {
    }

protected:
    void showPrompt() override
    {
        QDialog dialog(m_answer->parent, promptFlags);
        dialog.setModal(true);
        dialog.setAttribute(Qt::WA_QuitOnClose, false);
        Ui_UserDomainPasswordDialog form;
        form.setupUi(&dialog);
        form.editPassword->setAttribute(Qt::WA_InputMethodEnabled, isInputMethodForPasswordEnabled());
        dialog.setWindowTitle(QStringLiteral("Authenticate to ") + m_answer->host);
        m_answer->result = dialog.exec();
        m_answer->user = form.editUserName->text();
        m_answer->password = form.editPassword->text();
    }

private:
    std::shared_ptr<CredentialAnswer> m_answer;
};

// The password-change prompt's data and answer.
struct NewPasswordAnswer final : PromptState
{
    using PromptState::PromptState;
    ~NewPasswordAnswer() override
    {
        SecurityNS::SecretWipe::zero(oldPassword);
        SecurityNS::SecretWipe::zero(newPassword);
    }

    QString user;
    QString oldPassword;
    QString newPassword;
    QString host;
    int result = QDialog::Rejected;
    QPointer<QWidget> parent;
};

// Shows the password-change dialog on the GUI thread until both new-password
// fields match or the user cancels.
class NewPasswordObject final : public PromptCarrier
{
public:
    explicit NewPasswordObject(const std::shared_ptr<NewPasswordAnswer>& answer)
        : PromptCarrier(NewPasswordEvent::getEventID(), answer), m_answer(answer)
    {
    }

protected:
    void showPrompt() override
    {
        QDialog dialog(m_answer->parent, promptFlags);
        dialog.setModal(true);
        Ui_ChangePasswordDialog form;
        form.setupUi(&dialog);
        // All three password fields alike: a password composed through an input
        // method in one field must be typed the same way in its confirmation.
        const bool inputMethod = isInputMethodForPasswordEnabled();
        for (QLineEdit* edit : {form.editOldPassword, form.editNewPassword, form.editConfirmNewPassword})
            edit->setAttribute(Qt::WA_InputMethodEnabled, inputMethod);
        dialog.setWindowTitle(QStringLiteral("Change Password: ") + m_answer->host);
        form.editUserName->setText(m_answer->user);
        form.editOldPassword->setText(m_answer->oldPassword);
        // Until the two new-password fields match or the user cancels; the
        // dialog comes back with everything typed so far.
        m_answer->result = dialog.exec();
        while (m_answer->result == QDialog::Accepted &&
               form.editNewPassword->text() != form.editConfirmNewPassword->text()) {
            Error::error(Error::PasswordsDoNotMatch, m_answer->parent, false);
            m_answer->result = dialog.exec();
        }
        m_answer->oldPassword = form.editOldPassword->text();
        m_answer->newPassword = form.editNewPassword->text();
    }

private:
    std::shared_ptr<NewPasswordAnswer> m_answer;
};

// The PAM prompt's answer.
struct PamAnswer final : PromptState
{
    using PromptState::PromptState;
    ~PamAnswer() override { SecurityNS::SecretWipe::zero(response); }

    bool accepted = false;
    QString response;
};

// Shows one PAM prompt through the PAM message dialog on the GUI thread.
class PamPromptObject final : public PamMessageDialog
{
public:
    PamPromptObject(const QString& host, QWidget* parent, const std::shared_ptr<PamAnswer>& answer)
        : PamMessageDialog(host, parent), m_answer(answer)
    {
    }

protected:
    void customEvent(QEvent* event) override
    {
        if (event->type() != PamMessageEvent::getEventID())
            return;
        if (!m_answer->isAbandoned()) {
            PamMessageDialog::customEvent(event);
            m_answer->accepted = m_isAccepted;
            m_answer->response = m_response;
        }
        m_answer->done.store(true, std::memory_order_release);
        deleteLater();
    }

private:
    std::shared_ptr<PamAnswer> m_answer;
};

// One catalogue message shown synchronously on the GUI thread.
class MessageObject final : public PromptCarrier
{
public:
    MessageObject(const std::shared_ptr<PromptState>& state, Error::ErrorId id, QWidget* parent)
        : PromptCarrier(MessageEvent::getEventID(), state), m_id(id), m_parent(parent)
    {
    }

    class MessageEvent final : public Utilities::CustomEvent<MessageEvent>
    {
    };

protected:
    void showPrompt() override { Error::error(m_id, m_parent, false); }

private:
    Error::ErrorId m_id;
    QPointer<QWidget> m_parent;
};

// Answers from the session's stored credentials (first connect attempt of a
// session connected at start-up); false when they do not serve.
bool storedCredentials(const UserProperties& table, int n, std::string& user, std::string& password)
{
    auto& properties = const_cast<UserProperties&>(table);
    const auto text = [&](const char* templ) {
        const QProperty* p = properties.getProperty(properties.buildPerSessionPropertyName(templ, n));
        return p ? p->slotGetValueAsQString() : QString();
    };
    const QString storedUser = text(Keys::SessionUsername);
    user = utf8Of(storedUser);
    QString stored = text(Keys::SessionPassword);
    const std::string format = text(Keys::SessionPasswordFormat).toLocal8Bit().toStdString();
    if (storedUser.isEmpty() && stored.isEmpty() && format.empty())
        return false;
    try {
        if (format == "Clear") {
            password = utf8Of(stored);
            SecurityNS::SecretWipe::zero(stored);
            return true;
        }
        const wchar_t* method = format == "Encrypted" ? L"CryptProtectData" : format == "XOR" ? L"XOR" : nullptr;
        if (!method) {
            ZLOG_ERROR("UIDirector::slotGetUsernamePassword: PasswordFormat not supported.");
            return false;
        }
        const std::shared_ptr<ZyrUtilities::IEncryptDecryptData> scrambler(
            ZyrUtilities::createEncryptDecryptData(method));
        password = scrambler->decryptToString(scrambler->unhexString(stored.toLatin1().toStdString()));
        return true;
    } catch (const ZyrUtilities::Exception& e) {
        ZLOG_ERROR("UIDirector::slotGetUsernamePassword: " << e);
        return false;
    }
}

} // namespace

void UIDirector::slotGetUsernamePassword(IReceiverSession& session, std::string host, bool& ok, std::string& user,
                                         std::string& password)
{
    const int n = session.getId();
    const QProperty* onStartup = sessionSetting(Keys::SessionIsConnectOnStartup, n);
    if (session.isFirstConnectAttempt() && onStartup && onStartup->slotGetValueAsBool() &&
        storedCredentials(*m_properties, n, user, password)) {
        ok = true;
        return;
    }
    if (session.isEventHandlerInstalled() && !session.isShowAuthenticationDialogs()) {
        session.m_getUsernamePasswordSignal.fire(&ok, &user, &password);
        return;
    }
    auto answer = std::make_shared<CredentialAnswer>(m_promptsAbandoned);
    answer->host = QString::fromLocal8Bit(host.c_str());
    answer->parent = m_controlPanel;
    if (!handOverPrompt(new UserDomainPasswordObject(answer), new UserDomainPasswordEvent(), *answer)) {
        ok = false;
        return;
    }
    ok = answer->result == QDialog::Accepted;
    user = utf8Of(answer->user);
    password = utf8Of(answer->password);
}

void UIDirector::slotGetNewPassword(IReceiverSession&, std::string host, bool& ok, std::string& user,
                                    std::string& oldPassword, std::string& newPassword)
{
    auto answer = std::make_shared<NewPasswordAnswer>(m_promptsAbandoned);
    answer->host = QString::fromUtf8(host.c_str());
    answer->user = QString::fromUtf8(user.c_str());
    answer->oldPassword = QString::fromUtf8(oldPassword.c_str());
    answer->parent = m_controlPanel;
    if (!handOverPrompt(new NewPasswordObject(answer), new NewPasswordEvent(), *answer)) {
        ok = false;
        return;
    }
    ok = answer->result == QDialog::Accepted;
    oldPassword = utf8Of(answer->oldPassword);
    newPassword = utf8Of(answer->newPassword);
}

void UIDirector::slotGetPamResponse(IReceiverSession& session, const PamMessage& message, std::string& response)
{
    if (session.isEventHandlerInstalled() && !session.isShowAuthenticationDialogs()) {
        session.m_getPamResponseSignal.fire(message, &response);
        return;
    }
    auto answer = std::make_shared<PamAnswer>(m_promptsAbandoned);
    auto* carrier = new PamPromptObject(session.GetHostName(), m_controlPanel, answer);
    // Cancelled, timed out or abandoned: the response stays as it was.
    if (handOverPrompt(carrier, new PamMessageEvent(message), *answer) && answer->accepted)
        response = utf8Of(answer->response);
}

namespace {

// Shows message id over parent and waits until the user closed it (or the
// director went). Worker thread.
void showAndWait(const std::shared_ptr<std::atomic<bool>>& abandoned, Error::ErrorId id, QWidget* parent)
{
    auto state = std::make_shared<PromptState>(abandoned);
    handOverPrompt(new MessageObject(state, id, parent), new MessageObject::MessageEvent(), *state);
}

} // namespace

void UIDirector::slotNewPasswordTooShort(IReceiverSession&)
{
    showAndWait(m_promptsAbandoned, Error::PasswordTooShort, m_controlPanel);
}

void UIDirector::slotPasswordChangeRequired(IReceiverSession&)
{
    showAndWait(m_promptsAbandoned, Error::PasswordChangeRequired, m_controlPanel);
}

void UIDirector::slotOldPasswordInvalid(IReceiverSession&)
{
    showAndWait(m_promptsAbandoned, Error::OldPasswordInvalid, m_controlPanel);
}

void UIDirector::slotPasswordChangeFailure(IReceiverSession&)
{
    showAndWait(m_promptsAbandoned, Error::PasswordChangeFailed, m_controlPanel);
}

void UIDirector::slotDisableGlobalUsernamePassword()
{
    if (countConnectingSessions() != 0)
        return;
    SecurityNS::ReceiverSecurityContext::disableGlobalUsernamePassword();
    m_globalCredentialsTimer->stop();
}

} // namespace Receiver
