/*
 * Stands up both ends of a logon inside one test process and scripts the person who answers. A PAM
 * request from the sender side goes through the receiver's callback proxy to the real servant, on
 * to its session, and ends at the responder. The scripted user is tied to a security context by
 * bind and replies by filling the reference arguments of the context's signals. Recorded events
 * are the only data guarded by the mutex, so the answer queues have to be filled before a connect
 * starts.
 */
#include "SecurityTestPeers.h"

#include "DisplayModel.h"
#include "NullImageSession.h"
#include "QtCursorFactory.h"
#include "SettingKeys.h"
#include "Singleton.h"
#include "UserProperties.h"

#include <Ice/Communicator.h>
#include <Ice/Initialize.h>

namespace SecurityTest {

// What the servant needs of its session: the PAM messages go to the responder.
class ReceiverCallback::Session final : public TestSupport::NullImageSession
{
public:
    explicit Session(SecurityNS::IPamResponder& responder) : m_responder(responder) {}

    void getPamResponse(const Receiver::PamMessage& message, std::string& response) override
    {
        m_responder.getPamResponse(message, response);
    }

private:
    // Held by reference only, so the responder must outlive the servant that reaches it through
    // this session.
    SecurityNS::IPamResponder& m_responder;
};

// The servant is built on references to the session and the model, so both are declared before it
// and exist by then.
ReceiverCallback::ReceiverCallback(SecurityNS::IPamResponder& responder)
    : m_session(new Session(responder)),
      m_model(new Receiver::DisplayModel(nullptr, nullptr, std::make_unique<Cursors::QtCursorFactory>())),
      m_servant(new Receiver::ReceiverImpl(*m_session, *m_model))
{
}

// Defined here because Session is only declared in the header, and deleting it needs the complete
// type.
ReceiverCallback::~ReceiverCallback()
{
    // Gives up this object's reference while the session and model still exist. An adapter that
    // still held the servant would keep it alive beyond them.
    m_servant = nullptr;
}

std::vector<std::string> ScriptedUser::events()
{
    // The copy is made under the lock, so a test can walk through it while another thread records.
    std::lock_guard<std::mutex> guard(m_lock);
    return m_events;
}

void ScriptedUser::record(const std::string& line)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_events.push_back(line);
}

// Context serves as both emitter and context object, so the connections end with it. The lambdas
// keep this, so the user must outlive the context. A second bind of the same context would record
// each event twice.
void ScriptedUser::bind(SecurityNS::ReceiverSecurityContext& context)
{
    using C = SecurityNS::ReceiverSecurityContext;
    // A direct slot runs inside the emit, so the values written through the references are there
    // when the emit returns. A queued slot would answer too late.
    const auto direct = Qt::DirectConnection;
    QObject::connect(
        &context, &C::signalGetUsernamePassword, &context,
        [this](std::string host, bool& result, std::string& user, std::string& password) {
            getUsernamePassword(host, result, user, password);
        },
        direct);
    QObject::connect(
        &context, &C::signalGetNewPassword, &context,
        [this](std::string host, bool& result, std::string& user, std::string& oldPassword, std::string& newPassword) {
            getNewPassword(host, result, user, oldPassword, newPassword);
        },
        direct);
    QObject::connect(&context, &C::signalPasswordChangeRequired, &context, [this] { passwordChangeRequired(); }, direct);
    QObject::connect(&context, &C::signalPasswordChangeFailure, &context, [this] { passwordChangeFailure(); }, direct);
    QObject::connect(&context, &C::signalNewPasswordTooShort, &context, [this] { newPasswordTooShort(); }, direct);
    QObject::connect(&context, &C::signalOldPasswordInvalid, &context, [this] { oldPasswordInvalid(); }, direct);
    QObject::connect(&context, &C::signalStatusAuthenticating, &context, [this] { statusAuthenticating(); }, direct);
    QObject::connect(&context, &C::signalStatusAuthorizing, &context, [this] { statusAuthorizing(); }, direct);
    QObject::connect(&context, &C::signalStatusAuthenticated, &context, [this] { statusAuthenticated(); }, direct);
    QObject::connect(&context, &C::signalStatusAuthorized, &context, [this] { statusAuthorized(); }, direct);
}

void ScriptedUser::getUsernamePassword(const std::string& hostName, bool& result, std::string& username,
                                       std::string& password)
{
    // Recorded before the arguments are overwritten, so the line shows what the context had filled
    // in.
    record("prompt:credentials " + hostName + " [" + username + "] [" + password + "]");
    // With no answer left, result and both entries stay as the context set them.
    if (credentials.empty())
        return;
    // Copied first, because pop_front destroys the element that front refers to.
    const Answer answer = credentials.front();
    credentials.pop_front();
    result = answer.accept;
    username = answer.user;
    password = answer.password;
}

void ScriptedUser::getNewPassword(const std::string& hostName, bool& result, std::string& username,
                                  std::string& oldPassword, std::string& newPassword)
{
    record("prompt:newPassword " + hostName + " [" + username + "] [" + oldPassword + "] [" + newPassword + "]");
    if (newPasswords.empty())
        return;
    const Answer answer = newPasswords.front();
    newPasswords.pop_front();
    result = answer.accept;
    // An empty user keeps the name the context offered.
    if (!answer.user.empty())
        username = answer.user;
    // An old password already filled in is kept; only an empty one gets this fixed text.
    if (oldPassword.empty())
        oldPassword = "old-again";
    newPassword = answer.password;
}

void ScriptedUser::getPamResponse(const Receiver::PamMessage& message, std::string& response)
{
    record("pam:" + std::to_string(message.style) + " " + message.message);
    // Without a pamAnswer function the response is left untouched; with one it is overwritten,
    // even by an empty string.
    if (pamAnswer)
        response = pamAnswer(message);
}

// The callback member is declared ahead of the communicators, so it is destroyed after them, as
// ReceiverCallback requires.
LoopbackPeers::LoopbackPeers(TestSupport::Transport transport, SecurityNS::IPamResponder& responder)
    : service(new ScriptedSecurityService()),
      callback(responder),
      senderCommunicator(transport, {"Ice.ThreadPool.Server.Serialize=1", "Ice.ThreadPool.Server.Size=4"}),
      // The receiver program's dispatch: a connection's calls one at a time, in order.
      receiverCommunicator(transport, {"Ice.ThreadPool.Server.Serialize=1", "Ice.ThreadPool.Server.Size=4"})
{
    const Ice::CommunicatorPtr& sender = senderCommunicator.get();
    m_senderAdapter =
        sender->createObjectAdapterWithEndpoints("SenderSecurity", senderCommunicator.loopbackEndpoints());
    // The servant is added before activation, so no request can arrive and find the identity
    // unknown.
    const Ice::ObjectPrx servantProxy = m_senderAdapter->add(service, Ice::stringToIdentity("SenderImpl"));
    m_senderAdapter->activate();

    const Ice::CommunicatorPtr& local = receiverCommunicator.get();
    m_receiverAdapter =
        local->createObjectAdapterWithEndpoints("ReceiverCallback", receiverCommunicator.loopbackEndpoints());
    receiver = Receiver::IReceiverIntfPrx::uncheckedCast(
        m_receiverAdapter->add(callback.servant(), Ice::stringToIdentity("callback-1")));
    m_receiverAdapter->activate();

    // A proxy belongs to the communicator that made it, so it crosses over as a string. The
    // checked cast calls the sender, whose adapter must already be active.
    security = SecurityNS::ISenderSecurityIntfPrx::checkedCast(local->stringToProxy(sender->proxyToString(servantProxy)));
    service->pamCallbackBase = Receiver::IReceiverIntfPrx::uncheckedCast(
        sender->stringToProxy(local->proxyToString(receiver)));
    // No servant is added under this identity here, and the unchecked cast makes no call that
    // would need one.
    mainProxy = Sender::ISenderIntfPrx::uncheckedCast(
        sender->stringToProxy("SenderMain:" + senderCommunicator.loopbackEndpoints()));
    service->mainProxy = mainProxy;
}

LoopbackPeers::~LoopbackPeers()
{
    // Comes before the adapters go, because destroy waits for dispatches that are still running.
    service->finish();
    m_receiverAdapter->destroy();
    m_senderAdapter->destroy();
}

namespace {

// Callers use the returned pointer at once, so key must name an existing property.
ZyrUtilities::QProperty* setting(const char* key)
{
    using Receiver::UserProperties;
    return ZyrUtilities::Singleton<UserProperties>::Instance()->getProperty(UserProperties::fullName(key));
}

} // namespace

SettingsOverride::SettingsOverride(int dialogTimeoutMs, bool alwaysPrompt)
{
    setting(Receiver::Keys::NetworkTimeoutDialog)->slotSetValueAsInt(dialogTimeoutMs);
    setting(Receiver::Keys::IsAlwaysPromptCredentialsEnabled)->slotSetValueAsBool(alwaysPrompt);
}

// Writes the fixed values 15000 and false, not those found at construction, so the end of a nested
// override also ends the outer one's effect.
SettingsOverride::~SettingsOverride()
{
    setting(Receiver::Keys::NetworkTimeoutDialog)->slotSetValueAsInt(15000);
    setting(Receiver::Keys::IsAlwaysPromptCredentialsEnabled)->slotSetValueAsBool(false);
}

} // namespace SecurityTest
