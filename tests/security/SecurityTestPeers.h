#pragma once

#include "IPamResponder.h"
#include "ScriptedSecurityService.h"
#include "TestCommunicator.h"

#include "ReceiverImpl.h"
#include "ReceiverSecurityContext.h"

#include <IReceiverIntf.h>

#include <Ice/ObjectAdapter.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace SecurityTest {

// The receiver's display callback as a receiver session has it: the program's
// servant, Receiver::ReceiverImpl, over a display model whose frame buffers are
// made on the application's X display, for a session that hands every PAM message to responder. The sender's PAM
// requests therefore take the program's own road (the servant and its PAM
// guard). Destroy it after the communicator that serves the servant.
class ReceiverCallback final
{
public:
    explicit ReceiverCallback(SecurityNS::IPamResponder& responder);
    ~ReceiverCallback();
    ReceiverCallback(const ReceiverCallback&) = delete;
    ReceiverCallback& operator=(const ReceiverCallback&) = delete;

    const Receiver::ReceiverImplPtr& servant() const { return m_servant; }

private:
    class Session;

    std::unique_ptr<Session> m_session;
    std::unique_ptr<Receiver::DisplayModel> m_model;
    Receiver::ReceiverImplPtr m_servant;
};

// A user interface and session with scripted answers: records every prompt, notice,
// phase and PAM message in order, as lines.
class ScriptedUser final : public SecurityNS::IPamResponder
{
public:
    struct Answer
    {
        bool accept = true;
        std::string user;     // the user entry to hand back (credentials, new password)
        std::string password; // password, or the new password
    };

    std::deque<Answer> credentials;
    std::deque<Answer> newPasswords;
    // PAM answers by message text; a message not listed gets no answer.
    std::function<std::string(const Receiver::PamMessage&)> pamAnswer;

    std::vector<std::string> events();

    // Connects every signal of the context directly to the operations below, as
    // the session does: each runs on the connect thread. Before CreateSenderProxy.
    void bind(SecurityNS::ReceiverSecurityContext& context);

    void getUsernamePassword(const std::string& hostName, bool& result, std::string& username,
                             std::string& password);
    void getNewPassword(const std::string& hostName, bool& result, std::string& username, std::string& oldPassword,
                        std::string& newPassword);
    void passwordChangeRequired() { record("notice:PasswordChangeRequired"); }
    void passwordChangeFailure() { record("notice:PasswordChangeFailure"); }
    void newPasswordTooShort() { record("notice:NewPasswordTooShort"); }
    void oldPasswordInvalid() { record("notice:OldPasswordInvalid"); }
    void statusAuthenticating() { record("status:Authenticating"); }
    void statusAuthorizing() { record("status:Authorizing"); }
    void statusAuthenticated() { record("status:Authenticated"); }
    void statusAuthorized() { record("status:Authorized"); }
    void getPamResponse(const Receiver::PamMessage& message, std::string& response) override;

private:
    void record(const std::string& line);

    std::mutex m_lock;
    std::vector<std::string> m_events;
};

// A sender security service and a receiver callback object on loopback, each on a
// communicator of its own.
class LoopbackPeers
{
public:
    explicit LoopbackPeers(TestSupport::Transport transport, SecurityNS::IPamResponder& responder);
    ~LoopbackPeers();

    ScriptedSecurityServicePtr service;
    SecurityNS::ISenderSecurityIntfPrx security; // made by the receiver side, checked
    Receiver::IReceiverIntfPrx receiver;         // the receiver's twoway callback proxy
    Sender::ISenderIntfPrx mainProxy;            // what Authorize hands out
    ReceiverCallback callback;                   // behind receiver
    TestSupport::TestCommunicator senderCommunicator;
    TestSupport::TestCommunicator receiverCommunicator;

private:
    Ice::ObjectAdapterPtr m_senderAdapter;
    Ice::ObjectAdapterPtr m_receiverAdapter;
};

// Sets the logon's settings for one test and restores them.
class SettingsOverride
{
public:
    SettingsOverride(int dialogTimeoutMs, bool alwaysPrompt);
    ~SettingsOverride();
};

} // namespace SecurityTest
