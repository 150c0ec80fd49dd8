// Every remote interface end to end: a trivial servant behind a tcp endpoint
// on 127.0.0.1, called through a proxy of a second communicator. Checks the
// type ids each object answers, one operation per interface, and the mode
// (normal or idempotent) that every operation's skeleton insists on.

#include "ClipboardDataFields.h"
#include "Encoding10Communicator.h"
#include "LoopbackServants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

namespace {

namespace S = LoopbackServants;

// One row of the table that drives the parameterized tests. Everything is plain data except two
// callables: one builds the servant, the other makes a typed call through a proxy whose static
// type is only Ice::ObjectPrx, so rows for unrelated interfaces fit in one vector.
struct InterfaceCase
{
    // Also becomes the last part of the generated test name, so it must be unique in the table and
    // hold only characters that googletest accepts there: letters, digits and underscores.
    std::string name;
    // A factory rather than a ready servant, so that each test starts with a new object and state
    // left by one call cannot reach the next test.
    std::function<Ice::ObjectPtr()> makeServant;
    std::vector<std::string> typeIds; // as ice_ids answers them, in ascending order
    // The most derived type id: ice_id must return it, and ice_isA must accept it.
    std::string ownId;
    // Names are separated by whitespace. Operations inherited from a base interface are left to
    // the row of that base.
    std::string operations; // own operations in declaration order; idempotent ones led by '*'
    std::function<void(const Ice::ObjectPrx&)> callOne;
};

// googletest finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as InterfaceCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const InterfaceCase& c, std::ostream* os)
{
    *os << c.name;
}

// A row whose call gets the proxy narrowed (with a remote type check) to Prx.
template <class Servant, class Prx>
InterfaceCase row(std::string name, std::string ownId, std::vector<std::string> typeIds, std::string operations,
                  std::function<void(const Prx&)> call)
{
    // Both template arguments are spelled out by the callers. Servant appears in no parameter, and
    // Prx could not be deduced from a lambda; once Prx is given, the lambda converts to the
    // std::function parameter.
    return InterfaceCase{std::move(name),
                         [] { return Ice::ObjectPtr(new Servant); },
                         std::move(typeIds),
                         std::move(ownId),
                         std::move(operations),
                         [call](const Ice::ObjectPrx& proxy) {
                             // checkedCast asks the remote object whether it supports the type and
                             // gives a null proxy if it does not, so every row also exercises that
                             // check before its own call.
                             const Prx typed = Prx::checkedCast(proxy);
                             // Leaves only this lambda, not the test body, and keeps the row's
                             // call from dereferencing a null proxy. ASSERT macros need a function
                             // returning void, which this lambda is.
                             ASSERT_TRUE(typed) << "checked cast refused";
                             call(typed);
                         }};
}

// Adds the two ids shared by everything derived from the session interface. Sorting comes last, so
// callers may pass their ids in any order. Duplicates are not removed, which is why the row for
// SessionIceIntf itself passes an empty list.
std::vector<std::string> withSession(std::vector<std::string> ids)
{
    ids.push_back("::Ice::Object");
    ids.push_back("::ZyrCore::SessionIceIntf");
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Adds one more base id and lets withSession add the rest and sort. For the clipboard id the
// result is ::Ice::Object, ::ZyrClipboard::ClipboardDeviceSessionIceIntf,
// ::ZyrCore::DeviceSessionIceIntf, ::ZyrCore::SessionIceIntf; a ::ZyrUsb id would come last
// instead.
std::vector<std::string> withDeviceSession(std::vector<std::string> ids)
{
    ids.push_back("::ZyrCore::DeviceSessionIceIntf");
    return withSession(std::move(ids));
}

// For interfaces without a base of their own. Nothing is sorted here, so the id must compare
// greater than "::Ice::Object"; one that sorts lower needs a different helper.
std::vector<std::string> withObject(const std::string& id)
{
    return {"::Ice::Object", id};
}

// The adjacent literals are joined into one string, so each piece but the last must end with a
// space. Without it, isEnabled and connectRemoteSession would merge into a single name that the
// servant does not know.
const char* const sessionOperations = "*getSessionName *getSessionId *getSessionDescription enable disable *isEnabled "
                                      "connectRemoteSession connectRemoteSessionAsProxy disconnectRemoteSession";

// Builds the table, one row per interface. To cover a new interface, add a row with its servant,
// type ids, own operations with their modes, and a call that shows data really crossed the wire.
std::vector<InterfaceCase> interfaceCases()
{
    using namespace ZyrCore;
    return {
        // ZyrCore
        row<S::Session, SessionIceIntfPrx>(
            "SessionIceIntf", "::ZyrCore::SessionIceIntf", withSession({}), sessionOperations,
            [](const SessionIceIntfPrx& p) { EXPECT_EQ(p->getSessionId(), "session-id"); }),
        row<S::DeviceSession, DeviceSessionIceIntfPrx>(
            "DeviceSessionIceIntf", "::ZyrCore::DeviceSessionIceIntf", withDeviceSession({}),
            "*getDeviceName *getDeviceId *getDeviceDescription", [](const DeviceSessionIceIntfPrx& p) {
                EXPECT_EQ(p->getDeviceDescription(), (DeviceDescription{"", DeviceType10}));
            }),
        row<S::DeviceFactory, DeviceFactoryIceIntfPrx>(
            "DeviceFactoryIceIntf", "::ZyrCore::DeviceFactoryIceIntf",
            withSession({"::ZyrCore::DeviceFactoryIceIntf"}), "*getSupportedDeviceTypes removeDeviceSession",
            [](const DeviceFactoryIceIntfPrx& p) {
                EXPECT_EQ(p->getSupportedDeviceTypes(), DeviceTypeSequence{DeviceType10});
            }),
        row<S::VirtualChannel, VirtualChannelSessionIceIntfPrx>(
            "VirtualChannelSessionIceIntf", "::ZyrCore::VirtualChannelSessionIceIntf",
            withDeviceSession({"::ZyrCore::VirtualChannelSessionIceIntf"}),
            "sendMsgAsync sendMsgSync readyToSend isReadyToSend", [](const VirtualChannelSessionIceIntfPrx& p) {
                // The expected reply is the request reversed, so a servant or skeleton that merely
                // echoed the input would fail. The empty message takes the error path and must
                // arrive as the typed SessionException, not as a generic Ice error.
                Ice::ByteSeq reply;
                p->sendMsgSync({1, 2, 3}, reply);
                EXPECT_EQ(reply, (Ice::ByteSeq{3, 2, 1}));
                EXPECT_THROW(p->sendMsgSync({}, reply), SessionException);
                EXPECT_FALSE(p->isReadyToSend());
            }),
        row<S::NullPhysical, NullPhysicalDeviceSessionIceIntfPrx>(
            "NullPhysicalDeviceSessionIceIntf", "::ZyrCore::NullPhysicalDeviceSessionIceIntf",
            withDeviceSession({"::ZyrCore::NullPhysicalDeviceSessionIceIntf"}), "*helloWorld",
            [](const NullPhysicalDeviceSessionIceIntfPrx& p) { p->helloWorld(); }),
        row<S::NullVirtual, NullVirtualDeviceSessionIceIntfPrx>(
            "NullVirtualDeviceSessionIceIntf", "::ZyrCore::NullVirtualDeviceSessionIceIntf",
            withDeviceSession({"::ZyrCore::NullVirtualDeviceSessionIceIntf"}), "*helloWorld",
            [](const NullVirtualDeviceSessionIceIntfPrx& p) {
                // A oneway call returns without waiting for a reply, so a failure in the servant
                // would go unnoticed here. The twoway call that follows is the one that reports
                // back.
                p->ice_oneway()->helloWorld();
                p->helloWorld();
            }),
        row<S::ReceiverFactory, ReceiverSessionIceIntfPrx>(
            "ReceiverSessionIceIntf", "::ZyrCore::ReceiverSessionIceIntf",
            withSession({"::ZyrCore::DeviceFactoryIceIntf", "::ZyrCore::ReceiverSessionIceIntf"}),
            "createVirtualChannel",
            [](const ReceiverSessionIceIntfPrx& p) { p->createVirtualChannel("", ""); }),
        row<S::SenderFactory, SenderSessionIceIntfPrx>(
            "SenderSessionIceIntf", "::ZyrCore::SenderSessionIceIntf",
            withSession({"::ZyrCore::DeviceFactoryIceIntf", "::ZyrCore::SenderSessionIceIntf"}),
            "createVirtualNullDevice createVirtualAudioDevice createPhysicalMicDevice createKeybdMouseDevice "
            "createVirtualUsbDevice createClipboardDevice createVirtualChannel",
            [](const SenderSessionIceIntfPrx& p) {
                // Only the identity of the returned proxy is compared; the object it names is not
                // called.
                EXPECT_EQ(p->createVirtualNullDevice()->ice_getIdentity().name, "null-device");
                EXPECT_THROW(p->createVirtualUsbDevice(), SessionAuthorizeException);
                // Ice raises this on the client side: an operation with a return value, out
                // parameters or an exception specification cannot be called oneway, as there would
                // be no reply to carry them.
                EXPECT_THROW(p->ice_oneway()->createKeybdMouseDevice(), Ice::TwowayOnlyException);
            }),
        // Receiver, Sender, ZyrCodec
        row<S::ReceiverCallback, Receiver::IReceiverIntfPrx>(
            "IReceiverIntf", "::Receiver::IReceiverIntf", withObject("::Receiver::IReceiverIntf"),
            "beginImageUpdate putImage putImageUpdate isPutImageUpdateSupported putCopy endImageUpdate "
            "setCursorShape setCursorPosition changeDisplayResolution setFloorOwner getPamResponse sync disconnect "
            "reconnect getHostName lensEnableEvent lensDisableEvent lensViewportEvent",
            [](const Receiver::IReceiverIntfPrx& p) {
                // Two prompts go in and their texts are expected back in the same order. The
                // second text is empty, so the check also shows that an empty string keeps its
                // place in the sequence.
                Ice::StringSeq responses;
                p->getPamResponse({{Receiver::PamMessagePromptEchoOff, "Password:"}, {Receiver::PamMessageTextInfo, ""}},
                                  responses);
                EXPECT_EQ(responses, (Ice::StringSeq{"Password:", ""}));
                // Goes through the asynchronous begin/end pair. The end call blocks until the
                // reply is in and rethrows a failure; the returned value itself is not checked.
                p->end_isPutImageUpdateSupported(p->begin_isPutImageUpdateSupported());
            }),
        row<S::SenderMain, Sender::ISenderIntfPrx>(
            "ISenderIntf", "::Sender::ISenderIntf", withObject("::Sender::ISenderIntf"),
            "registerReceiver registerReceiverAsProxy getCodecIntf getDisplayIntf getLens getSenderDeviceFactory "
            "sync *getSyncTimeout setSyncTimeout",
            [](const Sender::ISenderIntfPrx& p) {
                EXPECT_EQ(p->getSyncTimeout(), 1500);
                EXPECT_EQ(p->getSenderDeviceFactory()->ice_getIdentity().name, "device-factory");
            }),
        row<S::SenderLens, Sender::IIceSenderLensPrx>(
            "IIceSenderLens", "::Sender::IIceSenderLens", withObject("::Sender::IIceSenderLens"),
            "isLensEnabled getLensViewport", [](const Sender::IIceSenderLensPrx& p) {
                // All eight numbers differ, so swapped fields or swapped rectangles would show up.
                EXPECT_EQ(p->getLensViewport(),
                          (Sender::IIceLensViewport{Sender::IIceLensRect{1, 2, 3, 4}, Sender::IIceLensRect{5, 6, 7, 8}}));
            }),
        row<S::SenderDisplay, Sender::ISenderDisplayIntfPrx>(
            "ISenderDisplayIntf", "::Sender::ISenderDisplayIntf", withObject("::Sender::ISenderDisplayIntf"),
            "requestImageUpdate getDisplayProperties setDisplayProperties *isImagePrefetchEnabled setDisplays "
            "*getDisplays setExperienceMode setMinimumImageQuality setMinimumUpdateRate setDesiredBandwidth",
            [](const Sender::ISenderDisplayIntfPrx& p) {
                // The properties arrive as a class instance behind a smart pointer that may be
                // null, hence the fatal check before the first member access.
                const Sender::IDisplayPropertiesPtr props = p->getDisplayProperties();
                ASSERT_TRUE(props);
                EXPECT_EQ(props->width, 1920);
                EXPECT_EQ(props->height, 1080);
                // Sends the received object straight back, so the class instance is marshaled in
                // both directions.
                EXPECT_THROW(p->setDisplayProperties(props), Sender::DisplayResolutionNotAuthorizedException);
                // Aggregate initialization follows the field order of the display struct;
                // reordering its fields would change the meaning of these values.
                const ZyrDisplay::Displays layout{{0, 0, 1920, 1080, ZyrDisplay::Rotate0, ZyrDisplay::Mode0, 0, 0, true}};
                EXPECT_THROW(p->setDisplays(layout), Sender::DisplayResolutionNotSupportedException);
            }),
        row<S::Codec, ZyrCodec::ICodecIntfPrx>(
            "ICodecIntf", "::ZyrCodec::ICodecIntf", withObject("::ZyrCodec::ICodecIntf"),
            "setCodec getCodec setQualityFactor getQualityFactor getSupportedCodecs setQualityBoost",
            [](const ZyrCodec::ICodecIntfPrx& p) {
                // Sequence comparison, so the order of the codecs counts as well as their
                // presence.
                EXPECT_EQ(p->getSupportedCodecs(), (ZyrCodec::CodecList{ZyrCodec::CodecJpegLs, ZyrCodec::CodecNc}));
            }),
        // SecurityNS
        row<S::Security, SecurityNS::ISenderSecurityIntfPrx>(
            "ISenderSecurityIntf", "::SecurityNS::ISenderSecurityIntf",
            withObject("::SecurityNS::ISenderSecurityIntf"),
            "getId getSupportedAuthenticationMethods OpenContext CloseContext AuthenticateWindowsCredentials "
            "AuthenticateUserDomainPassword AuthenticateUsingReconnectInfo authenticateUserNamePassword "
            "authenticatePam authenticateAnonymous Authorize changePassword enableStaticPort registerReceiver "
            "registerReceiverAsProxy OpenContext2 getAvailableAuthenticatorPlugins",
            [](const SecurityNS::ISenderSecurityIntfPrx& p) {
                // Starts as a null proxy and is filled as an out parameter. The fatal check guards
                // the identity lookup, since a Success result alone does not prove that a proxy
                // was returned.
                Sender::ISenderIntfPrx sender;
                EXPECT_EQ(p->Authorize("context", sender), SecurityNS::Success);
                ASSERT_TRUE(sender);
                EXPECT_EQ(sender->ice_getIdentity().name, "sender");
                // A string without a slash parses to an identity with that name and an empty
                // category.
                EXPECT_EQ(p->authenticatePam("context", Ice::stringToIdentity("receiver")), SecurityNS::Success);
            }),
        // Device channels
        row<S::KeybdMouse, ZyrKeybdMouse::KeybdMouseSessionIceIntfPrx>(
            "KeybdMouseSessionIceIntf", "::ZyrKeybdMouse::KeybdMouseSessionIceIntf",
            withDeviceSession({"::ZyrKeybdMouse::KeybdMouseSessionIceIntf"}),
            "handleKeyEvent handleMouseEvent handleWheelEvent setCapsLockState setNumLockState setScrollLockState "
            "setMouseSync *isOnewayMouseMoveSupported *isRelativeMouseMoveSupported",
            [](const ZyrKeybdMouse::KeybdMouseSessionIceIntfPrx& p) {
                EXPECT_TRUE(p->isOnewayMouseMoveSupported());
                // Being idempotent does not make an operation eligible for oneway calls; its
                // return value rules that out.
                EXPECT_THROW(p->ice_oneway()->isOnewayMouseMoveSupported(), Ice::TwowayOnlyException);
            }),
        row<S::Speaker, ZyrAudio::PhysicalAudioDeviceSessionIceIntfPrx>(
            "PhysicalAudioDeviceSessionIceIntf", "::ZyrAudio::PhysicalAudioDeviceSessionIceIntf",
            withDeviceSession({"::ZyrAudio::PhysicalAudioDeviceSessionIceIntf"}),
            "openStream startStream appendToStream setStreamFormat pauseStream closeStream setStreamVolume",
            [](const ZyrAudio::PhysicalAudioDeviceSessionIceIntfPrx& p) { p->appendToStream({}); }),
        row<S::Microphone, ZyrAudio::VirtualAudioDeviceSessionIceIntfPrx>(
            "VirtualAudioDeviceSessionIceIntf", "::ZyrAudio::VirtualAudioDeviceSessionIceIntf",
            withDeviceSession({"::ZyrAudio::VirtualAudioDeviceSessionIceIntf"}), "*setRecorderFormat",
            [](const ZyrAudio::VirtualAudioDeviceSessionIceIntfPrx& p) { p->setRecorderFormat(1, 16, 22050); }),
        row<S::Clipboard, ZyrClipboard::ClipboardDeviceSessionIceIntfPrx>(
            "ClipboardDeviceSessionIceIntf", "::ZyrClipboard::ClipboardDeviceSessionIceIntf",
            withDeviceSession({"::ZyrClipboard::ClipboardDeviceSessionIceIntf"}),
            "*setClipboardTypes *selectClipboardType getClipboardData *setClipboardFormatFilterString "
            "*setClipboardChunkSize *getInterfaceVersion setClipboardData",
            [](const ZyrClipboard::ClipboardDeviceSessionIceIntfPrx& p) {
                ZyrClipboard::ClipboardData data;
                p->getClipboardData(data);
                EXPECT_EQ(data, (ZyrClipboard::ClipboardData{3, {'a', 'b', 'c'}, 0}));
                // Starts at a value other than the expected 1, so an out parameter that is never
                // written fails the comparison.
                Ice::Int version = 0;
                p->getInterfaceVersion(version);
                EXPECT_EQ(version, 1);
            }),
        row<S::PhysicalUsb, ZyrUsb::PhysicalUsbDeviceSessionIceIntfPrx>(
            "PhysicalUsbDeviceSessionIceIntf", "::ZyrUsb::PhysicalUsbDeviceSessionIceIntf",
            withDeviceSession({"::ZyrUsb::PhysicalUsbDeviceSessionIceIntf"}), "*SendMsg",
            [](const ZyrUsb::PhysicalUsbDeviceSessionIceIntfPrx& p) { p->SendMsg({}); }),
        row<S::VirtualUsb, ZyrUsb::VirtualUsbDeviceSessionIceIntfPrx>(
            "VirtualUsbDeviceSessionIceIntf", "::ZyrUsb::VirtualUsbDeviceSessionIceIntf",
            withDeviceSession({"::ZyrUsb::VirtualUsbDeviceSessionIceIntf"}), "*SendMsg",
            [](const ZyrUsb::VirtualUsbDeviceSessionIceIntfPrx& p) { p->SendMsg({0x08, 0, 0, 0}); }),
        // ZyrEs
        row<S::EsSession, ZyrEs::EnterpriseServiceSessionPrx>(
            "EnterpriseServiceSession", "::ZyrEs::EnterpriseServiceSession",
            withObject("::ZyrEs::EnterpriseServiceSession"),
            "authenticate *lookupMySystems *getUserSettings *setUserSettings",
            [](const ZyrEs::EnterpriseServiceSessionPrx& p) {
                // The reply must hold the pair that was sent plus one added entry, which shows
                // that the dictionary travelled in both directions.
                EXPECT_EQ(p->getUserSettings({{"a", "b"}}), (ZyrEs::ISettings{{"a", "b"}, {"stored", "1"}}));
            }),
        row<S::EsService, ZyrEs::EnterpriseServicePrx>(
            "EnterpriseService", "::ZyrEs::EnterpriseService", withObject("::ZyrEs::EnterpriseService"),
            "createSession destroySession", [](const ZyrEs::EnterpriseServicePrx& p) {
                EXPECT_EQ(p->createSession()->ice_getIdentity().name, "es-session");
            }),
        // ZyrTralvic
        row<S::VirtualDisplay, ZyrTralvic::IIceVirtualDisplayPrx>(
            "IIceVirtualDisplay", "::ZyrTralvic::IIceVirtualDisplay", withObject("::ZyrTralvic::IIceVirtualDisplay"),
            "Destroy *GetResolution SetResolution", [](const ZyrTralvic::IIceVirtualDisplayPrx& p) {
                // Two out parameters with different expected values, 1024 and 768, so swapping
                // them would be noticed; the zero start values reveal one left unwritten.
                Ice::Int width = 0;
                Ice::Int height = 0;
                p->GetResolution(width, height);
                EXPECT_EQ(width, 1024);
                EXPECT_EQ(height, 768);
                EXPECT_THROW(p->SetResolution(1, 1), ZyrTralvic::IIceNotAuthorizedException);
            }),
        row<S::SessionEvents, ZyrTralvic::IIceSessionEventsPrx>(
            "IIceSessionEvents", "::ZyrTralvic::IIceSessionEvents", withObject("::ZyrTralvic::IIceSessionEvents"),
            "OnConnecting OnConnectFailed OnConnected OnAuthenticating OnAuthenticated OnAuthorizing OnAuthorized "
            "OnDisconnect OnConnectionOk OnConnectionWarning OnPromptUsernamePassword OnPromptPamResponse",
            [](const ZyrTralvic::IIceSessionEventsPrx& p) {
                // Begins as false, the opposite of what is expected. The three out parameters have
                // to come back in declaration order.
                bool ok = false;
                std::string user;
                std::string password;
                p->OnPromptUsernamePassword(ok, user, password);
                EXPECT_TRUE(ok);
                EXPECT_EQ(user, "user");
                EXPECT_EQ(password, "secret");
                // Returns nothing to compare; the step passes if the enum argument is marshaled
                // and the call ends without an exception.
                p->OnConnectFailed(ZyrTralvic::IIceConnectFailedReason(13));
            }),
        row<S::AutomationSession, ZyrTralvic::IIceSessionPrx>(
            "IIceSession", "::ZyrTralvic::IIceSession", withObject("::ZyrTralvic::IIceSession"),
            "Destroy Connect Disconnect AddEventHandler RemoveEventHandler *IsEventHandlerInstalled "
            "ShowAuthenticationDialogs HideAuthenticationDialogs *IsConnected CreateVirtualDisplay",
            [](const ZyrTralvic::IIceSessionPrx& p) {
                EXPECT_THROW(p->Connect("host", 42966), ZyrTralvic::IIcePendingException);
                p->ice_oneway()->ShowAuthenticationDialogs();
                // Set to true on purpose: the check for false can then succeed only if the reply
                // overwrote the variable.
                bool connected = true;
                p->IsConnected(connected);
                EXPECT_FALSE(connected);
            }),
        row<S::ControlPanel, ZyrTralvic::IIceControlPanelPrx>(
            "IIceControlPanel", "::ZyrTralvic::IIceControlPanel", withObject("::ZyrTralvic::IIceControlPanel"),
            "Destroy Show Hide ShowErrorDialogs HideErrorDialogs", [](const ZyrTralvic::IIceControlPanelPrx& p) {
                p->Show();
                // Show completes as a twoway call, while Hide must be refused as oneway before a
                // request is sent.
                EXPECT_THROW(p->ice_oneway()->Hide(), Ice::TwowayOnlyException);
            }),
        row<S::AppEvents, ZyrTralvic::IIceAppEventsPrx>(
            "IIceAppEvents", "::ZyrTralvic::IIceAppEvents", withObject("::ZyrTralvic::IIceAppEvents"), "OnExit",
            [](const ZyrTralvic::IIceAppEventsPrx& p) { p->OnExit(); }),
        row<S::App, ZyrTralvic::IIceAppPrx>(
            "IIceApp", "::ZyrTralvic::IIceApp", withObject("::ZyrTralvic::IIceApp"),
            "*GetVersion Start Stop *GetProperty SetProperty LoadProperties SaveProperties CreateReceiverSession "
            "AddEventHandler RemoveEventHandler *IsEventHandlerInstalled CreateControlPanel DisableSplash",
            [](const ZyrTralvic::IIceAppPrx& p) {
                std::string version;
                p->GetVersion(version);
                EXPECT_EQ(version, "Version 5.4.5");
                std::string value;
                // Caught through the base exception and identified by ice_id, which names the
                // concrete type. This shows that the derived exception survives the trip instead
                // of being reduced to its base. An exception outside this hierarchy escapes the
                // lambda and fails the test.
                try {
                    p->GetProperty("Tralvic.No.Such.Setting", value);
                    // Reached only if the call returned normally. It records a failure without
                    // throwing, so the handler below does not see it.
                    ADD_FAILURE() << "GetProperty did not raise";
                } catch (const ZyrTralvic::IIceException& e) {
                    EXPECT_EQ(e.ice_id(), "::ZyrTralvic::IIceInvalidArgumentException");
                }
            }),
    };
}

// Server and client communicators; the servant lives in an adapter on a
// dynamic port of 127.0.0.1 and is reached over tcp, never collocated.
class LoopbackPeers : public ::testing::Test
{
protected:
    // Port 0 lets the operating system choose a free port, so test processes running at the same
    // time do not compete for a fixed one.
    LoopbackPeers()
        : m_adapter(m_server.get()->createObjectAdapterWithEndpoints("Loopback", "tcp -h 127.0.0.1 -p 0"))
    {
        // A new adapter holds incoming requests until it is activated; without this step the first
        // call from the client would wait for an answer.
        m_adapter->activate();
    }

    // Publishes a servant and returns a proxy to it that belongs to the client communicator. The
    // adapter keeps a reference to the servant, so callers may pass a temporary.
    Ice::ObjectPrx serve(const Ice::ObjectPtr& servant)
    {
        // A generated identity lets one test serve several objects without a clash of names.
        const Ice::ObjectPrx local = m_adapter->addWithUUID(servant);
        // The detour through a string is what moves the proxy to the other communicator. Calling
        // the local proxy directly would keep both ends in one communicator, where Ice may skip
        // the network. The string carries the port actually assigned, not 0.
        const Ice::ObjectPrx remote = m_client.get()->stringToProxy(m_server.get()->proxyToString(local));
        // Looks at the proxy as the client holds it. It has to be an EXPECT, because the ASSERT
        // macros cannot be used in a function that returns a value.
        EXPECT_EQ(remote->ice_getEncodingVersion(), Ice::Encoding_1_0);
        return remote;
    }

    // Must stay declared before m_adapter, whose initializer already uses it. Destruction runs in
    // reverse, so the adapter handle is released before either communicator object.
    Encoding10Communicator m_server;
    Encoding10Communicator m_client;
    Ice::ObjectAdapterPtr m_adapter;
};

// Adds the table row to the fixture. The plain fixture stays separate so that TEST_F tests can use
// the same peers without a parameter. googletest constructs a fixture per test, so communicators
// and port are new each time.
class Loopback : public LoopbackPeers, public ::testing::WithParamInterface<InterfaceCase>
{
};

TEST_P(Loopback, answers_its_type_ids)
{
    const Ice::ObjectPrx proxy = serve(GetParam().makeServant());
    // These are remote calls answered by the skeleton. The id list is compared as a whole, so a
    // missing, extra or misplaced id fails, and ice_isA confirms the same id through a separate
    // operation.
    EXPECT_EQ(proxy->ice_id(), GetParam().ownId);
    EXPECT_EQ(proxy->ice_ids(), GetParam().typeIds);
    EXPECT_TRUE(proxy->ice_isA(GetParam().ownId));
}

TEST_P(Loopback, one_operation_round_trips)
{
    // The expectations are in the row's own lambda; this body only supplies a served object. An
    // exception the row does not expect fails the test.
    GetParam().callOne(serve(GetParam().makeServant()));
}

// A request sent with the other mode than the declared one is refused by the
// skeleton before it reads any parameter; that proves both the operation's
// name and its mode.
TEST_P(Loopback, every_operation_insists_on_its_declared_mode)
{
    const Ice::ObjectPrx proxy = serve(GetParam().makeServant());
    std::istringstream operations(GetParam().operations);
    std::string operation;
    int count = 0;
    while (operations >> operation) {
        // The star is a marker of the table, not part of the name. "*getSessionName" is sent as
        // getSessionName with mode Normal, while "enable" is sent unchanged with mode Idempotent.
        const bool idempotent = operation[0] == '*';
        if (idempotent) {
            operation.erase(0, 1);
        }
        const Ice::OperationMode wrong = idempotent ? Ice::Normal : Ice::Idempotent;
        Ice::ByteSeq out;
        try {
            // No parameters are encoded. That is enough because the mode is checked first, and it
            // lets one loop handle operations of every signature.
            proxy->ice_invoke(operation, wrong, Ice::ByteSeq(), out);
            ADD_FAILURE() << operation << " accepted the wrong mode";
        } catch (const Ice::UnknownLocalException& e) {
            // The server's local exception reaches the client as UnknownLocalException with its
            // text in the unknown member. Matching the text separates a refused mode from other
            // server-side errors of the same kind.
            EXPECT_NE(e.unknown.find("operation mode"), std::string::npos) << operation << ": " << e.unknown;
        } catch (const Ice::Exception& e) {
            // A misspelled or missing operation ends up here, as OperationNotExistException. This
            // handler must follow the more specific one, and the loop goes on, so one run reports
            // every bad entry of the row.
            ADD_FAILURE() << operation << ": " << e;
        }
        ++count;
    }
    // An empty operations string would skip the loop and pass without testing anything.
    EXPECT_GT(count, 0);
}

// Each test runs once per row and takes the row's name as suffix, as in
// Interfaces/Loopback.answers_its_type_ids/SessionIceIntf.
INSTANTIATE_TEST_SUITE_P(Interfaces, Loopback, ::testing::ValuesIn(interfaceCases()),
                         [](const auto& info) { return info.param.name; });

// The interface declares SendMsg; the name sent here differs only in the case of its first letter,
// so this shows that operation names are matched case-sensitively. The mode is the one SendMsg
// declares, which rules out a mode mismatch as the reason for the refusal.
TEST_F(LoopbackPeers, unknown_operation_names_are_refused)
{
    const Ice::ObjectPrx proxy = serve(new LoopbackServants::PhysicalUsb);
    Ice::ByteSeq out;
    EXPECT_THROW(proxy->ice_invoke("sendMsg", Ice::Idempotent, Ice::ByteSeq(), out),
                 Ice::OperationNotExistException);
}

} // namespace
