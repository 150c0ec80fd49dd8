#pragma once

// The client's servant of one receiver session's callbacks: it turns the
// session's events into the assignment's state in the assignment queue,
// alerts in the system log and messages for the main window, and answers the
// receiver's credential and PAM prompts from the password store or, when it
// has none, from the user.
//
// Threads: every handler runs on a dispatch thread of the client's Ice
// communicator, beside the session's supervision (connection thread) and the
// GUI thread; they meet only through the queue, the password store and the
// process-wide services, which lock themselves. The prompt handlers block
// their thread while the user answers the credentials dialog.
//
// Lifetime: made by the receiver launcher, held by the session's object
// adapter (and the launcher's handle) through Ice reference counting.

#include "CxAssignment.h"
#include "CxObject.h"
#include "LumoReceiverSessionEvents.h"

#include <string>

namespace ostrel_dovra_clientlib {

class CxLumoReceiverSessionEvents final : public LumoReceiverSessionEvents,
                                          public CxObject
{
public:
    // fullScreen, width, height and hostname are taken and not used (the
    // assignment carries them).
    CxLumoReceiverSessionEvents(const std::string& user, const std::string& domain, bool fullScreen,
                                int width, int height,
                                const CxAssignment& assignment,
                                const std::string& hostname, bool useDomainInLogon);
    ~CxLumoReceiverSessionEvents() override;

    // The remote operations.
    void OnConnecting(const Ice::Current&) override { OnConnecting(); }
    void OnConnectFailed(ZyrTralvic::IIceConnectFailedReason reason, const Ice::Current&) override
    {
        OnConnectFailed(reason);
    }
    void OnConnected(const Ice::Current&) override { OnConnected(); }
    void OnAuthenticating(const Ice::Current&) override { OnAuthenticating(); }
    void OnAuthenticated(const Ice::Current&) override { OnAuthenticated(); }
    void OnAuthorizing(const Ice::Current&) override { OnAuthorizing(); }
    void OnAuthorized(const Ice::Current&) override { OnAuthorized(); }
    void OnDisconnect(ZyrTralvic::IIceDisconnectReason reason, const Ice::Current&) override
    {
        OnDisconnect(reason);
    }
    void OnConnectionOk(const Ice::Current&) override { OnConnectionOk(); }
    void OnConnectionWarning(const Ice::Current&) override { OnConnectionWarning(); }
    void OnPromptUsernamePassword(bool& ok, std::string& user, std::string& password, const Ice::Current&) override
    {
        OnPromptUsernamePassword(ok, user, password);
    }
    void OnPromptPamResponse(ZyrTralvic::IIcePamMessageStyle style, const std::string& message,
                             std::string& response, const Ice::Current&) override
    {
        OnPromptPamResponse(style, message, response);
    }

    // The handlers.
    void OnConnecting() override;
    void OnConnectFailed(ZyrTralvic::IIceConnectFailedReason reason) override;
    void OnConnected() override;
    void OnAuthenticating() override;
    void OnAuthenticated() override;
    void OnAuthorizing() override;
    void OnAuthorized() override;
    void OnDisconnect(ZyrTralvic::IIceDisconnectReason reason) override;
    void OnConnectionOk() override;
    void OnConnectionWarning() override;
    virtual void OnPromptUsernamePassword(bool& ok, std::string& user, std::string& password);
    virtual void OnPromptPamResponse(ZyrTralvic::IIcePamMessageStyle style, const std::string& message,
                                     std::string& response);

private:
    // The stored password of m_User, or the user's answer to the dialog (then
    // stored). cancelled: the user cancelled now or before; the assignment is
    // then Failed and the password empty. dialogUser: the name the user typed.
    std::string passwordForPrompt(bool& asked, bool& cancelled, std::string& dialogUser);
    void failAssignment();

    CxAssignment m_Assignment;
    std::string m_User;
    std::string m_Domain;
    int32_t m_LumoSessionId;
    int32_t m_SessionId;
    bool m_UseDomainInLogon;
};
typedef IceUtil::Handle<CxLumoReceiverSessionEvents> CxLumoReceiverSessionEventsPtr;

} // namespace ostrel_dovra_clientlib
