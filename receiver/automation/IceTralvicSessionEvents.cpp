// The session servant's forwarders: each session event to the controlling
// program's handler, on the thread that raised it.
#include "IceTralvicSession.h"

#include "EventConversions.h"
#include "Logger.h"
#include "SecretWipe.h"

namespace ZyrTralvic {

// Runs call on the thread that raised the signal and returns only when it has ended, so the
// session waits for the handler's reply. Ice's run-time errors and the exceptions the handler
// declares both derive from IceUtil::Exception and end in the first catch; the name in forwarder
// is used only by the ERROR line of the second.
template <class Call>
void IceTralvicSession::forward(const char* forwarder, const Call& call)
{
    try {
        // A copy: AddEventHandler and RemoveEventHandler may replace the handler meanwhile.
        const IIceSessionEventsPrx handler = eventHandler();
        // With no handler installed call never runs, so a prompt forwarder leaves its outputs
        // untouched.
        if (!handler)
            return;
        call(handler);
    } catch (const IceUtil::Exception&) {
        // The controlling program is gone, slow to answer or refused the call: the
        // session goes on as if it had been told.
    } catch (...) {
        ZLOG_ERROR("IceTralvicSession::" << forwarder << "() Unexpected exception!");
    }
}

void IceTralvicSession::onConnecting()
{
    forward("onConnecting", [](const IIceSessionEventsPrx& h) { h->OnConnecting(); });
}

void IceTralvicSession::onConnected()
{
    forward("onConnected", [](const IIceSessionEventsPrx& h) { h->OnConnected(); });
}

// Six forwarders share OnConnectFailed and differ only in the reason passed, which is all the
// handler has to tell them apart.
void IceTralvicSession::onUnableToConnect()
{
    forward("onUnableToConnect",
            [](const IIceSessionEventsPrx& h) { h->OnConnectFailed(ConnectFailedUnableToConnect); });
}

void IceTralvicSession::onDisconnected(EmbeddedDisconnectReason reason)
{
    // Converted before forward, so the lambda carries the Ice value by copy and the conversion
    // runs even when no handler is installed.
    const IIceDisconnectReason sent = DisconnectReasons::convert(reason);
    forward("onDisconnected", [sent](const IIceSessionEventsPrx& h) { h->OnDisconnect(sent); });
}

void IceTralvicSession::onAuthenticating()
{
    forward("onAuthenticating", [](const IIceSessionEventsPrx& h) { h->OnAuthenticating(); });
}

void IceTralvicSession::onAuthenticated()
{
    forward("onAuthenticated", [](const IIceSessionEventsPrx& h) { h->OnAuthenticated(); });
}

void IceTralvicSession::onNotAuthenticatedException()
{
    forward("onNotAuthenticatedException",
            [](const IIceSessionEventsPrx& h) { h->OnConnectFailed(ConnectFailedNotAuthenticated); });
}

void IceTralvicSession::onAuthorizing()
{
    forward("onAuthorizing", [](const IIceSessionEventsPrx& h) { h->OnAuthorizing(); });
}

void IceTralvicSession::onAuthorized()
{
    forward("onAuthorized", [](const IIceSessionEventsPrx& h) { h->OnAuthorized(); });
}

void IceTralvicSession::onNotAuthorizedException()
{
    forward("onNotAuthorizedException",
            [](const IIceSessionEventsPrx& h) { h->OnConnectFailed(ConnectFailedNotAuthorized); });
}

void IceTralvicSession::onRaskConsoleEnabledException()
{
    forward("onRaskConsoleEnabledException",
            [](const IIceSessionEventsPrx& h) { h->OnConnectFailed(ConnectFailedRaskConsoleEnabled); });
}

void IceTralvicSession::onConnectionOk()
{
    forward("onConnectionOk", [](const IIceSessionEventsPrx& h) { h->OnConnectionOk(); });
}

void IceTralvicSession::onConnectionWarning()
{
    forward("onConnectionWarning", [](const IIceSessionEventsPrx& h) { h->OnConnectionWarning(); });
}

// Reported through the same remote method as onDisconnected, with a fixed reason: the handler sees
// a disconnect by the sender, not a connection state like the OK and warning events.
void IceTralvicSession::onConnectionError()
{
    forward("onConnectionError", [](const IIceSessionEventsPrx& h) { h->OnDisconnect(DisconnectBySender); });
}

void IceTralvicSession::onGetUsernamePassword(bool* ok, std::string* user, std::string* password)
{
    // Copies the three pointers, not what they point to. They must be non-null and stay valid
    // until forward returns, which is after the lambda has ended.
    forward("onGetUsernamePassword", [=](const IIceSessionEventsPrx& h) {
        // The reply lands in locals first. If the remote call throws, the three assignments below
        // are skipped, so an asker that set ok to false still finds false.
        bool answered = false;
        std::string name;
        std::string secret;
        // Declared after secret and so destroyed before it, while the string still exists, also
        // when the call throws.
        SecurityNS::ScopedSecretWipe wipe(secret);
        h->OnPromptUsernamePassword(answered, name, secret);
        *ok = answered;
        *user = name;
        *password = secret;
    });
}

void IceTralvicSession::onGetPamResponse(const Receiver::PamMessage& message, std::string* response)
{
    const IIcePamMessageStyle style = ToIIcePamMessageStyle::convert(message.style);
    // Capturing by reference is enough because forward runs the lambda before it returns and keeps
    // no copy. As with the password prompt, response must be non-null and is written only after a
    // reply.
    forward("onGetPamResponse", [&](const IIceSessionEventsPrx& h) {
        std::string answer;
        SecurityNS::ScopedSecretWipe wipe(answer);
        h->OnPromptPamResponse(style, message.message, answer);
        *response = answer;
    });
}

void IceTralvicSession::onDnsLookupFailed()
{
    forward("onDnsLookupFailed",
            [](const IIceSessionEventsPrx& h) { h->OnConnectFailed(ConnectFailedDnsLookupFailed); });
}

void IceTralvicSession::onConnectTimeout()
{
    forward("onConnectTimeout", [](const IIceSessionEventsPrx& h) { h->OnConnectFailed(ConnectFailedTimeout); });
}

} // namespace ZyrTralvic
