// The enterprise directory's login: the credentials dialog, up to three attempts
// on a session of the service, and its message box.
#include "EsDirectory.h"

#include "Logger.h"
#include "QtString.h"
#include "ReceiverProgramInfo.h"
#include "ReceiverSecurityContext.h"
#include "SecretWipe.h"
#include "UserDomainPasswordDialog.h"
#include "ZyrEsExceptions.h"

#include <Ice/Exception.h>

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

namespace Receiver {

namespace {

constexpr int maxLoginAttempts = 3;
constexpr Qt::WindowFlags topDialogFlags =
    Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint;

std::string utf8Of(const QString& text)
{
    return text.toUtf8().toStdString();
}

} // namespace

void EsDirectory::wipePassword()
{
    // Clearing alone would release the text without overwriting it, so the zeroing has to come
    // first.
    SecurityNS::SecretWipe::zero(m_password);
    m_password.clear();
}

void EsDirectory::clearCredentials()
{
    m_domain.clear();
    m_userName.clear();
    wipePassword();
}

// Each round asks for credentials and tries them on the same session. A rejected login and an
// empty user name both use up an attempt; cancelling or an Ice failure is caught outside the loop
// and ends the login at once, whatever attempts remain.
bool EsDirectory::authenticateSessionProxy(ZyrEs::EnterpriseServiceSessionPrx session)
{
    try {
        for (int attempt = 0; attempt < maxLoginAttempts; ++attempt) {
            try {
                getUserName();
                const std::string domain = utf8Of(m_domain);
                const std::string user = utf8Of(m_userName);
                // The copy has to be made before wipePassword empties the member it comes from.
                std::string password = utf8Of(m_password);
                SecurityNS::ScopedSecretWipe wipe(password);
                // The password is needed for this call only.
                wipePassword();
                if (session->authenticate(domain, user, password)) {
                    // Domain and user name stay in the members after a success, so a later login
                    // on this object asks that user for the password only.
                    SecurityNS::ReceiverSecurityContext::setGlobalUsernamePassword(domain, user, password);
                    return true;
                }
            } catch (const ZyrEs::GetUserNameException& e) {
                ZLOG_DEBUG("EsDirectory::authenticateSessionProxy: " << e);
            }
            // Without this the next dialog would find a user name, lock its field and offer only
            // the rejected account again.
            clearCredentials();
            ZLOG_ERROR("EsDirectory::authenticateSessionProxy: Incorrect user name or password was entered!");
            Error::error(Error::EsAuthenticationFailed, nullptr, true);
            // Handles pending events for at most 1000 ms before the next dialog opens.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1000);
        }
    } catch (const ZyrEs::GetUserNameCancelException& e) {
        clearCredentials();
        ZLOG_DEBUG("EsDirectory::authenticateSessionProxy: " << e);
        throw ZyrEs::SessionAuthenticationException();
    } catch (const IceUtil::Exception& e) {
        clearCredentials();
        ZLOG_ERROR("EsDirectory::authenticateSessionProxy: Ice::Exception: " << e);
        throw ZyrEs::SessionAuthenticationException();
    } catch (...) {
        clearCredentials();
        ZLOG_ERROR("EsDirectory::authenticateSessionProxy: UnknownException exception!");
        throw ZyrEs::SessionAuthenticationException();
    }
    clearCredentials();
    ZLOG_INFO("EsDirectory::authenticateSessionProxy: " << maxLoginAttempts
                                                        << " attempts to authenticate the session failed!");
    throw ZyrEs::SessionAuthenticationException();
}

bool EsDirectory::getUserName()
{
    QDialog dialog(nullptr, topDialogFlags);
    Ui_UserDomainPasswordDialog form;
    form.setupUi(&dialog);
    dialog.setWindowTitle(QStringLiteral("Authenticate Enterprise Service ") + getDirectory());
    if (!m_userName.isEmpty()) {
        form.userNameLabel->setEnabled(false);
        form.editUserName->setEnabled(false);
        form.editUserName->setText(m_domain + QLatin1Char('\\') + m_userName);
    }
    form.editUserName->setFocusPolicy(Qt::StrongFocus);

    auto* raiser = new QTimer(&dialog);
    // The dialog lives on the stack, so the pointer is set just before the event loop that needs
    // it and reset right after. The timer belongs to the dialog and ends with it; until then it
    // calls slotPopToTop every 500 ms.
    m_dialog = &dialog;
    connect(raiser, &QTimer::timeout, this, &EsDirectory::slotPopToTop);
    raiser->start(500);
    const int result = dialog.exec();
    m_dialog = nullptr;

    if (result != QDialog::Accepted)
        throw ZyrEs::GetUserNameCancelException();
    if (m_userName.isEmpty()) {
        // " CORP\anna " gives domain CORP and user anna; "anna" and "\anna" both give an empty
        // domain and user anna, since empty parts are dropped. Parts after the second are ignored,
        // and blanks or backslashes alone count as no user name.
        const QStringList parts = form.editUserName->text().trimmed().split(QLatin1Char('\\'), Qt::SkipEmptyParts);
        if (parts.isEmpty()) {
            ZLOG_ERROR("EsDirectory::getUserName: No user name was entered!");
            throw ZyrEs::GetUserNameException();
        }
        m_domain = parts.size() >= 2 ? parts[0] : QString();
        m_userName = parts.size() >= 2 ? parts[1] : parts[0];
    }
    m_password = form.editPassword->text();
    form.editPassword->clear();
    return true;
}

void EsDirectory::slotPopToTop()
{
    // The pointer is null outside getUserName's event loop, so a call at another time does
    // nothing.
    if (m_dialog)
        m_dialog->raise();
}

void EsDirectory::displayError(Error::ErrorId id)
{
    // Allocated on the heap because WA_DeleteOnClose makes Qt delete the box when it closes; it
    // must not be touched after exec returns.
    auto* box = new QMessageBox(QMessageBox::Critical, ReceiverProgramInfo::Instance()->getProductName(),
                                Error::getErrorString(id), QMessageBox::Ok, nullptr, topDialogFlags);
    // The catalogue text is shown as rich text, so markup in it is interpreted rather than
    // displayed.
    box->setTextFormat(Qt::RichText);
    box->setModal(true);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->exec();
}

} // namespace Receiver
