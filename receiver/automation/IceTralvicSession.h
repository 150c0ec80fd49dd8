#pragma once

#include "CSlot.h"
#include "EmbeddedDisconnectReason.h"

#include <IReceiverIntf.h>
#include <IceTralvicTypeInfo.h>

#include <Ice/ObjectAdapter.h>

#include <boost/shared_ptr.hpp>

#include <mutex>
#include <string>

namespace Receiver {
class IReceiverSession;
class IUiDirector;
} // namespace Receiver

namespace ZyrTralvic {

// One receiver session as the controlling program drives it: the servant of
// IIceSession. It has the UI director make its session and shares ownership of it
// with the virtual displays made from it; it connects and disconnects the session
// on the GUI thread, and forwards the session's progress, failure, health and
// prompt events to the controlling program's one event handler.
//
// Threads: constructed on the GUI thread (IIceApp::CreateReceiverSession); the
// remote operations on the automation dispatch thread; each forwarder on the
// thread that raises its session signal, holding that signal's lock, and waiting
// for the controlling program's reply. Destroyed where Ice drops the last
// reference (after Destroy, or when the automation communicator goes): never on a
// thread the GUI thread waits for. The director outlives every servant.
class IceTralvicSession final : public IIceSession
{
public:
    IceTralvicSession(Ice::ObjectAdapterPtr adapter, Receiver::IUiDirector& director);
    // Detaches every slot (a forward in progress ends first), disconnects the
    // session with reason 1 on the GUI thread without telling the handler, has the
    // director take it out of service, then drops this servant's share of it.
    ~IceTralvicSession() override;

    void Destroy(const Ice::Current& current) override;
    // IIcePendingException while the session is still connecting.
    void Connect(const std::string& host, int port, const Ice::Current&) override;
    void Disconnect(const Ice::Current&) override;
    // IIceInvalidArgumentException for a null handler; a further one replaces it.
    void AddEventHandler(const IIceSessionEventsPrx& handler, const Ice::Current&) override;
    // IIceFailedException when no handler is installed.
    void RemoveEventHandler(const Ice::Current&) override;
    void IsEventHandlerInstalled(bool& installed, const Ice::Current&) override;
    void ShowAuthenticationDialogs(const Ice::Current&) override;
    void HideAuthenticationDialogs(const Ice::Current&) override;
    void IsConnected(bool& connected, const Ice::Current&) override;
    void CreateVirtualDisplay(IIceVirtualDisplayPrx& display, const Ice::Current&) override;

    // Forwarders, one per session signal: each sends its event to the handler and
    // drops every failure (Ice failures silently, others with one ERROR line).
    void onConnecting();
    void onConnected();
    void onUnableToConnect();
    void onDisconnected(EmbeddedDisconnectReason reason);
    void onAuthenticating();
    void onAuthenticated();
    void onNotAuthenticatedException();
    void onAuthorizing();
    void onAuthorized();
    void onNotAuthorizedException();
    void onRaskConsoleEnabledException();
    void onConnectionOk();
    void onConnectionWarning();
    void onConnectionError();
    // The answers are written only when the handler replied; otherwise the
    // asker's values stay as they were.
    void onGetUsernamePassword(bool* ok, std::string* user, std::string* password);
    void onGetPamResponse(const Receiver::PamMessage& message, std::string* response);
    void onDnsLookupFailed();
    void onConnectTimeout();

private:
    using Slot = ZyrUtils::CSlot<IceTralvicSession>;

    // Calls f(signal, slot) for each of the 18 pairs, in connection order.
    template <class F>
    void forEachConnection(F f);
    IIceSessionEventsPrx eventHandler() const;
    // One forward: call(handler) unless none is installed; every failure dropped.
    template <class Call>
    void forward(const char* forwarder, const Call& call);
    // Disconnect's work: reason 1 on the GUI thread, awaited.
    void disconnectSession();

    Ice::ObjectAdapterPtr m_adapter;
    Receiver::IUiDirector& m_uiDirector;
    // Deleted on the GUI thread by its last owner.
    boost::shared_ptr<Receiver::IReceiverSession> m_session;
    // Read by the forwarders on the session's threads, written on the dispatch thread.
    mutable std::mutex m_handlerMutex;
    IIceSessionEventsPrx m_eventHandler;

    Slot m_connectingSlot;
    Slot m_connectedSlot;
    Slot m_unableToConnectSlot;
    ZyrUtils::CSlot<IceTralvicSession, EmbeddedDisconnectReason> m_disconnectedSlot;
    Slot m_authenticatingSlot;
    Slot m_authenticatedSlot;
    Slot m_notAuthenticatedSlot;
    Slot m_authorizingSlot;
    Slot m_authorizedSlot;
    Slot m_notAuthorizedSlot;
    Slot m_consoleEnabledSlot;
    Slot m_connectionOkSlot;
    Slot m_connectionWarningSlot;
    Slot m_connectionErrorSlot;
    ZyrUtils::CSlot<IceTralvicSession, bool*, std::string*, std::string*> m_getUsernamePasswordSlot;
    ZyrUtils::CSlot<IceTralvicSession, const Receiver::PamMessage&, std::string*> m_getPamResponseSlot;
    Slot m_dnsLookupFailedSlot;
    Slot m_connectTimeoutSlot;
};

typedef IceUtil::Handle<IceTralvicSession> IceTralvicSessionPtr;

// Takes over a session made by the director: its last owner deletes it on the GUI
// thread (at once there, else handed over and awaited).
boost::shared_ptr<Receiver::IReceiverSession> shareSession(Receiver::IReceiverSession* session);

} // namespace ZyrTralvic
