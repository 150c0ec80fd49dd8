#pragma once

#include "Directory.h"
#include "Error.h"

#include <ZyrEs.h>

#include <Ice/Communicator.h>
#include <Ice/Properties.h>

#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <map>
#include <string>
#include <vector>

class QDialog;

namespace Receiver {

// The sender directory of enterprise mode ("-esdir"): the enterprise directory
// service tells which sender hosts the logged-in user may use and keeps the user's
// settings. The directory reaches the service over an Ice communicator of its own
// (EsDirectoryConnection.cpp), logs the user in on a session there with up to three
// attempts in the credentials dialog (EsDirectoryLogin.cpp) and works through that
// session (EsDirectory.cpp).
//
// Threads: everything runs on the GUI thread; the remote calls block it, and a login
// runs the modal credentials dialog and nested event processing.
// Ownership: one process-wide object (Instance), deleted at process exit by
// destroyEsDirectory, which Instance registers as an exit handler. Proxies
// returned are further handles on the directory's own.
class EsDirectory : public Directory
{
    Q_OBJECT

public:
    // The user's settings at the service: full name -> text.
    using Dictionary = std::map<std::string, std::string>;

    // The one object, created on first use (after the Qt application exists).
    static EsDirectory* Instance();
    // Deletes the object when there is one, which ends the user's session at the
    // service and destroys the communicator.
    static void destroyEsDirectory();

    ~EsDirectory() override;

    // Logs in at the first location where a session can be made; remembers the
    // list only then. Throws ZyrEs::SetDirectoryException.
    void setDirectory(QStringList locations) override;
    // The location of the held session, or of the login in progress.
    QString getDirectory() override;
    // The service's host list for the user, unchanged. Throws
    // ZyrEs::LookupMySystemsException, or ZyrEs::LookupMySystemsNoneException when
    // the list is empty.
    std::vector<std::string> getHostNames() override;
    // Ends the held session at the service and logs in anew. An Ice failure while
    // ending it is logged and keeps the session; ZyrEs::CreateSessionProxyException
    // from the new login reaches the caller.
    void reAuthenticateDirectory() override;
    // The credentials dialog; always true. Throws ZyrEs::GetUserNameCancelException
    // when it is rejected and ZyrEs::GetUserNameException when no user name was given.
    bool getUserName() override;

    // Logs the user in on session, up to three attempts; true, or throws
    // ZyrEs::SessionAuthenticationException. A success hands domain, user name and
    // password to the sender logins as the global credentials.
    virtual bool authenticateSessionProxy(ZyrEs::EnterpriseServiceSessionPrx session);
    // The locations of the last successful setDirectory.
    virtual QStringList getDirectories();
    // The checked proxy of the service at location (empty when the object there is
    // no enterprise service). Throws ZyrEs::CreateDirectoryProxyException, or the
    // Ice::ProtocolException itself when rethrowProtocolErrors is set.
    virtual ZyrEs::EnterpriseServicePrx createDirectoryProxy(QString location, bool rethrowProtocolErrors);
    // The held session while it answers a ping, else a new logged-in session at the
    // first usable location. Throws ZyrEs::CreateSessionProxyException.
    virtual ZyrEs::EnterpriseServiceSessionPrx createSessionProxy(QStringList locations);
    // True when session answers a ping; throws ZyrEs::SessionProxyNotExistException
    // for an empty one and ZyrEs::SessionProxyInvalidException when it does not answer.
    virtual bool isSessionProxyAlive(ZyrEs::EnterpriseServiceSessionPrx session);
    // Shows one catalogue message in a modal box and waits until it is closed.
    virtual void displayError(Error::ErrorId id);

    // The user's settings at the service: getSettings replaces settings with the
    // service's answer and returns a copy (ZyrEs::GetUserSettingsException);
    // setSettings stores them (ZyrEs::SetUserSettingsException). Both log the user in
    // first when the session is gone, which can show the credentials dialog. The
    // enterprise archive (-esdirsettings) keeps the user's settings here.
    Dictionary getSettings(Dictionary& settings);
    void setSettings(Dictionary& settings);

    // A new communicator for location: the certificate variant, checked against
    // the service; when that fails with a protocol error, anonymous
    // Diffie-Hellman, unless the site names a certificate authority of its own.
    // Failures are logged and passed on.
    void initCommunicator(QString location);
    // One attempt: true when the communicator was made (and, with probe, the
    // service checked), false after a protocol error (the communicator destroyed).
    bool initCommunicator(QString location, bool adh, bool probe);
    // Destroys the communicator; the handle stays. Ice failures are logged and passed on.
    void destroyCommunicator();

private slots:
    // Raises the open credentials dialog above other windows.
    void slotPopToTop();

private:
    // Neither is passed on: the directory has no parent. The service listens on
    // port 42963 + 1; the optional Ice properties file of the directory's
    // communicator is "/etc/opt/vadidurarizu/tralvic/esconfig".
    EsDirectory(QWidget* parent, const char* name);

    // The communicator's properties for one variant: the SSL files in "certs"
    // under the working directory (the certificate variant's as its settings name
    // them), then the properties file. Sets m_hasSiteAuthority.
    Ice::PropertiesPtr communicatorProperties(bool adh);
    // Whether the properties file names a certificate authority.
    bool esConfigNamesAuthority() const;
    // Loads the properties file into properties when it exists.
    void loadEsConfig(const Ice::PropertiesPtr& properties) const;
    // Calls call with the user's session. A session that cannot be had and an Ice
    // failure of the call are logged in the caller's name (with iceText, then
    // userText and the user's domain, user name and location) and raised as Failure.
    template <class Failure, class Call>
    void throughSession(const char* caller, const char* iceText, const char* userText, Call call);
    // Ends the held session at the service and destroys the communicator.
    void endServiceSession();
    // Empties domain, user name and password (the password overwritten first).
    void clearCredentials();
    void wipePassword();

    Ice::CommunicatorPtr m_communicator;
    int m_port;
    ZyrEs::EnterpriseServicePrx m_directoryProxy;
    ZyrEs::EnterpriseServiceSessionPrx m_sessionProxy;
    QString m_directory;
    QStringList m_directories;
    QString m_domain;
    QString m_userName;
    QString m_password; // only between the dialog and the login call
    QString m_esConfigFile;
    QPointer<QDialog> m_dialog;
    // The current communicator checks the service against a certificate authority
    // the site named (a setting other than the installation's file, or the
    // properties file): a failed handshake then never falls back.
    bool m_hasSiteAuthority = false;

    static std::atomic<EsDirectory*> m_instance;
};

} // namespace Receiver
