#pragma once

#include "IPamResponder.h"
#include "ImageBytes.h"
#include "ISecurityPrompts.h"
#include "ISecurityStatusListener.h"
#include "ScriptedSecurityService.h"
#include "TestCommunicator.h"

#include <IReceiverIntf.h>

#include <Ice/ObjectAdapter.h>

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace SecurityTest {

// The receiver's display callback as far as a logon needs it: PAM requests go to
// the PAM conversation with the given responder; every other operation does nothing.
class TestReceiverServant final : public Receiver::IReceiverIntf
{
public:
    explicit TestReceiverServant(SecurityNS::IPamResponder& responder) : m_responder(responder) {}

    void getPamResponse_async(const Receiver::AMD_IReceiverIntf_getPamResponsePtr& cb,
                              const Receiver::PamMessageSequence& messages, const Ice::Current& current) override;

    void beginImageUpdate(const Ice::Current&) override {}
    void putImage(const Imagery::IImage&, const Ice::Current&) override {}
    void putImageUpdate(ZyrCodec::ImageCodec, Ice::Short, Ice::Short, Ice::Short, Ice::Short, const Imagery::Bytes&,
                        const Ice::Current&) override
    {
    }
    void isPutImageUpdateSupported(const Ice::Current&) override {}
    void putCopy(Ice::Short, Ice::Short, Ice::Short, Ice::Short, Ice::Short, Ice::Short, const Ice::Current&) override {}
    void endImageUpdate(Ice::Int, const Ice::Current&) override {}
    void setCursorShape(const Cursors::ICursorShapeData&, const Ice::Current&) override {}
    void setCursorPosition(Ice::Short, Ice::Short, const Ice::Current&) override {}
    void changeDisplayResolution(const Sender::IDisplayPropertiesPtr&, const Ice::Current&) override {}
    void setFloorOwner(bool, const Ice::Current&) override {}
    void sync(const Ice::Current&) override {}
    void disconnect(const Ice::Current&) override {}
    void reconnect(const std::string&, const Ice::Current&) override {}
    void getHostName(std::string& name, const Ice::Current&) override { name = "receiver"; }
    void lensEnableEvent(const Ice::Current&) override {}
    void lensDisableEvent(const Ice::Current&) override {}
    void lensViewportEvent(const Sender::IIceLensViewport&, const Ice::Current&) override {}

private:
    SecurityNS::IPamResponder& m_responder;
};

// A user interface and session with scripted answers: records every prompt, notice,
// phase and PAM message in order, as lines.
class ScriptedUser final : public SecurityNS::ISecurityPrompts,
                           public SecurityNS::ISecurityStatusListener,
                           public SecurityNS::IPamResponder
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

    void getUsernamePassword(const std::string& hostName, bool& result, std::string& username,
                             std::string& password) override;
    void getNewPassword(const std::string& hostName, bool& result, std::string& username, std::string& oldPassword,
                        std::string& newPassword) override;
    void passwordChangeRequired() override { record("notice:PasswordChangeRequired"); }
    void passwordChangeFailure() override { record("notice:PasswordChangeFailure"); }
    void newPasswordTooShort() override { record("notice:NewPasswordTooShort"); }
    void oldPasswordInvalid() override { record("notice:OldPasswordInvalid"); }
    void statusAuthenticating() override { record("status:Authenticating"); }
    void statusAuthorizing() override { record("status:Authorizing"); }
    void statusAuthenticated() override { record("status:Authenticated"); }
    void statusAuthorized() override { record("status:Authorized"); }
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
