// Trivial servants of every remote interface, for the loopback tests: each
// answers with fixed values, and the operations the tests call answer values
// the test can recognise. Called on the server communicator's dispatch threads;
// stateless, owned by the object adapter that holds them.
#pragma once

#include "ClipboardSessionIceIntf.h"
#include "ICodecIntf.h"
#include "IIceSenderLens.h"
#include "IReceiverIntf.h"
#include "ImageBytes.h"
#include "ISecurityIntf.h"
#include "ISenderDisplayIntf.h"
#include "ISenderIntf.h"
#include "IceTralvicTypeInfo.h"
#include "KeybdMouseSessionIceIntf.h"
#include "NullPhysicalDeviceSessionIceIntf.h"
#include "NullVirtualDeviceSessionIceIntf.h"
#include "PhysicalAudioDeviceSessionIceIntf.h"
#include "PhysicalUsbDeviceSessionIceIntf.h"
#include "ReceiverSessionIceIntf.h"
#include "SenderSessionIceIntf.h"
#include "VirtualAudioDeviceSessionIceIntf.h"
#include "VirtualChannelSessionIceIntf.h"
#include "VirtualUsbDeviceSessionIceIntf.h"
#include "ZyrEs.h"

#include <algorithm>

namespace LoopbackServants
{

// A proxy of the called adapter for another identity: what a factory hands out.
template <class Prx>
Prx proxyNamed(const Ice::Current& current, const std::string& name)
{
    // uncheckedCast sends nothing, whereas checkedCast would call back to the server from inside a
    // dispatch. No servant is looked up either, so the test has to have one of the right type
    // registered on this adapter under the name before the client uses the proxy.
    return Prx::uncheckedCast(current.adapter->createProxy(Ice::stringToIdentity(name)));
}

// The nine session operations, shared by every session-derived servant.
class Session : public virtual ZyrCore::SessionIceIntf
{
public:
    std::string getSessionName(const Ice::Current&) override { return "Unknown"; }
    std::string getSessionId(const Ice::Current&) override { return "session-id"; }
    std::string getSessionDescription(const Ice::Current&) override { return {}; }
    // enable and disable keep no state, so isEnabled answers true even after a disable.
    void enable(const Ice::Current&) override {}
    void disable(const Ice::Current&) override {}
    bool isEnabled(const Ice::Current&) override { return true; }
    // The identity is not looked up or called back; the client sees nothing but a normal reply.
    void connectRemoteSession(const Ice::Identity&, const Ice::Current&) override {}
    void connectRemoteSessionAsProxy(const ZyrCore::SessionIceIntfPrx&, const Ice::Current&) override {}
    void disconnectRemoteSession(const Ice::Current&) override {}
};

// The three device operations on top of the session ones.
class DeviceSession : public virtual ZyrCore::DeviceSessionIceIntf, public Session
{
public:
    std::string getDeviceName(const Ice::Current&) override { return "Unknown"; }
    std::string getDeviceId(const Ice::Current&) override { return "Unknown"; }
    ZyrCore::DeviceDescription getDeviceDescription(const Ice::Current&) override
    {
        // The same type as in DeviceFactory::getSupportedDeviceTypes, so a device and its factory
        // agree; change both together.
        return {"", ZyrCore::DeviceType10};
    }
};

// DeviceFactory and DeviceSession both build on Session and name their interface as a virtual
// base. Servants such as VirtualChannel derive from their own interface and from one of these, and
// the shared virtual base lets the overrides made here serve for the operations inherited through
// that interface. Without virtual inheritance the servant would hold separate copies and stay
// abstract.
class DeviceFactory : public virtual ZyrCore::DeviceFactoryIceIntf, public Session
{
public:
    ZyrCore::DeviceTypeSequence getSupportedDeviceTypes(const Ice::Current&) override
    {
        return ZyrCore::DeviceTypeSequence(1, ZyrCore::DeviceType10);
    }
    // Any id is accepted, known or not, because no device list is kept.
    void removeDeviceSession(const std::string&, const Ice::Current&) override {}
};

// Replies to sendMsgSync with the message reversed; refuses an empty one.
class VirtualChannel : public ZyrCore::VirtualChannelSessionIceIntf, public DeviceSession
{
public:
    void sendMsgAsync(const Ice::ByteSeq&, const Ice::Current&) override {}
    // Asynchronous dispatch: the call is finished through cb, exactly once, by either
    // ice_exception or ice_response. Here that happens before the method returns, on the dispatch
    // thread.
    void sendMsgSync_async(const ZyrCore::AMD_VirtualChannelSessionIceIntf_sendMsgSyncPtr& cb,
                           const Ice::ByteSeq& msg, const Ice::Current&) override
    {
        if (msg.empty()) {
            cb->ice_exception(ZyrCore::SessionException());
            // Without this return an empty message would be answered a second time below.
            return;
        }
        // The bytes 1 2 3 come back as 3 2 1. A test can so tell a reply made by the servant from
        // its own message, provided the message is no palindrome.
        cb->ice_response(Ice::ByteSeq(msg.rbegin(), msg.rend()));
    }
    void readyToSend(const Ice::Current&) override {}
    void isReadyToSend_async(const ZyrCore::AMD_VirtualChannelSessionIceIntf_isReadyToSendPtr& cb,
                             const Ice::Current&) override
    {
        // Stays false even after readyToSend, which records nothing.
        cb->ice_response(false);
    }
};

class NullPhysical : public ZyrCore::NullPhysicalDeviceSessionIceIntf, public DeviceSession
{
public:
    void helloWorld(const Ice::Current&) override {}
};

class NullVirtual : public ZyrCore::NullVirtualDeviceSessionIceIntf, public DeviceSession
{
public:
    void helloWorld(const Ice::Current&) override {}
};

// A factory as well as a session: session calls and the list of device types are answered by
// DeviceFactory, and only channel creation is added.
class ReceiverFactory : public ZyrCore::ReceiverSessionIceIntf, public DeviceFactory
{
public:
    void createVirtualChannel_async(const ZyrCore::AMD_ReceiverSessionIceIntf_createVirtualChannelPtr& cb,
                                    const std::string&, const std::string&, const Ice::Current&) override
    {
        // Success is reported without any channel being made, and both strings are ignored.
        cb->ice_response();
    }
};

// Hands out a null device named "null-device"; refuses USB as not authorised.
class SenderFactory : public ZyrCore::SenderSessionIceIntf, public DeviceFactory
{
public:
    ZyrCore::NullVirtualDeviceSessionIceIntfPrx createVirtualNullDevice(const Ice::Current& current) override
    {
        // Repeated calls return proxies for the same identity, so the clients share one servant;
        // nothing is created here.
        return proxyNamed<ZyrCore::NullVirtualDeviceSessionIceIntfPrx>(current, "null-device");
    }
    ZyrAudio::VirtualAudioDeviceSessionIceIntfPrx createVirtualAudioDevice(const Ice::Current&) override
    {
        // An empty proxy is a valid Ice result: the client receives null and no exception, and has
        // to test for it before a call. The microphone, keyboard and clipboard operations below
        // answer in the same way.
        return {};
    }
    ZyrAudio::PhysicalAudioDeviceSessionIceIntfPrx createPhysicalMicDevice(const Ice::Current&) override
    {
        return {};
    }
    ZyrKeybdMouse::KeybdMouseSessionIceIntfPrx createKeybdMouseDevice(const Ice::Current&) override
    {
        return {};
    }
    ZyrUsb::VirtualUsbDeviceSessionIceIntfPrx createVirtualUsbDevice(const Ice::Current&) override
    {
        // Thrown directly, as this operation is dispatched synchronously and has no callback to
        // give the exception to.
        throw ZyrCore::SessionAuthorizeException();
    }
    ZyrClipboard::ClipboardDeviceSessionIceIntfPrx createClipboardDevice(const Ice::Current&) override
    {
        return {};
    }
    ZyrCore::VirtualChannelSessionIceIntfPrx createVirtualChannel(const std::string&, const Ice::Current&) override
    {
        throw ZyrCore::SessionException();
    }
};

// Answers every PAM message with its own text.
class ReceiverCallback : public Receiver::IReceiverIntf
{
public:
    void beginImageUpdate(const Ice::Current&) override {}
    void putImage(const Imagery::IImage&, const Ice::Current&) override {}
    // Codec, rectangle and payload are all discarded, so a test using this servant checks the
    // transport of an update and not its decoding.
    void putImageUpdate(ZyrCodec::ImageCodec, Ice::Short, Ice::Short, Ice::Short, Ice::Short, const Imagery::Bytes&,
                        const Ice::Current&) override
    {
    }
    void isPutImageUpdateSupported(const Ice::Current&) override {}
    void putCopy(Ice::Short, Ice::Short, Ice::Short, Ice::Short, Ice::Short, Ice::Short, const Ice::Current&) override
    {
    }
    void endImageUpdate(Ice::Int, const Ice::Current&) override {}
    void setCursorShape(const Cursors::ICursorShapeData&, const Ice::Current&) override {}
    void setCursorPosition(Ice::Short, Ice::Short, const Ice::Current&) override {}
    void changeDisplayResolution(const Sender::IDisplayPropertiesPtr&, const Ice::Current&) override {}
    void setFloorOwner(bool, const Ice::Current&) override {}
    void getPamResponse_async(const Receiver::AMD_IReceiverIntf_getPamResponsePtr& cb,
                              const Receiver::PamMessageSequence& messages, const Ice::Current&) override
    {
        Ice::StringSeq responses;
        // One response goes back for each message, in the same order, so the caller can match them
        // by position; an empty sequence gives an empty sequence.
        for (const Receiver::PamMessage& m : messages) {
            responses.push_back(m.message);
        }
        cb->ice_response(responses);
    }
    void sync(const Ice::Current&) override {}
    void disconnect(const Ice::Current&) override {}
    void reconnect(const std::string&, const Ice::Current&) override {}
    // In the Ice mapping an out parameter is a reference placed before Current; whatever it holds
    // on return is sent to the client.
    void getHostName(std::string& hostName, const Ice::Current&) override { hostName = "unknown"; }
    void lensEnableEvent(const Ice::Current&) override {}
    void lensDisableEvent(const Ice::Current&) override {}
    void lensViewportEvent(const Sender::IIceLensViewport&, const Ice::Current&) override {}
};

// The step after authorisation. Security::Authorize_async gives out the "sender" proxy,
// getSenderDeviceFactory here leads on to "device-factory", and SenderFactory there leads to
// "null-device". For a test to follow the chain, servants have to be registered under these three
// names on one adapter.
class SenderMain : public Sender::ISenderIntf
{
public:
    void registerReceiver(const Ice::Identity&, const Ice::Current&) override {}
    void registerReceiverAsProxy(const Receiver::IReceiverIntfPrx&, const Ice::Current&) override {}
    // Codec, display and lens are null here, although servants for them exist below; a test
    // reaches those by registering them under names of its own.
    ZyrCodec::ICodecIntfPrx getCodecIntf(const Ice::Current&) override { return {}; }
    Sender::ISenderDisplayIntfPrx getDisplayIntf(const Ice::Current&) override { return {}; }
    Sender::IIceSenderLensPrx getLens(const Ice::Current&) override { return {}; }
    ZyrCore::SenderSessionIceIntfPrx getSenderDeviceFactory(const Ice::Current& current) override
    {
        return proxyNamed<ZyrCore::SenderSessionIceIntfPrx>(current, "device-factory");
    }
    void sync(const Ice::Current&) override {}
    // Fixed at 1500: setSyncTimeout accepts a value but does not store it.
    Ice::Int getSyncTimeout(const Ice::Current&) override { return 1500; }
    void setSyncTimeout(Ice::Int, const Ice::Current&) override {}
};

class SenderLens : public Sender::IIceSenderLens
{
public:
    bool isLensEnabled(const Ice::Current&) override { return true; }
    Sender::IIceLensViewport getLensViewport(const Ice::Current&) override
    {
        // Eight different numbers, so that a swapped field or rectangle shows up in the received
        // value.
        return {Sender::IIceLensRect{1, 2, 3, 4}, Sender::IIceLensRect{5, 6, 7, 8}};
    }
};

// A 1920 by 1080 display that refuses every layout as not supported.
class SenderDisplay : public Sender::ISenderDisplayIntf
{
public:
    void requestImageUpdate(bool, const Ice::Current&) override {}
    Sender::IDisplayPropertiesPtr getDisplayProperties(const Ice::Current&) override
    {
        // The returned smart pointer takes over the new object and frees it with the last
        // reference.
        return new Sender::IDisplayProperties(1920, 1080);
    }
    void setDisplayProperties(const Sender::IDisplayPropertiesPtr&, const Ice::Current&) override
    {
        // A different exception from the one in setDisplays, which lets a test see that the exact
        // type crosses the connection.
        throw Sender::DisplayResolutionNotAuthorizedException();
    }
    bool isImagePrefetchEnabled(const Ice::Current&) override { return true; }
    void setDisplays(const ZyrDisplay::Displays&, const Ice::Current&) override
    {
        throw Sender::DisplayResolutionNotSupportedException();
    }
    // The out parameter is not written, so the client gets the list as the dispatch code set it
    // up.
    void getDisplays(ZyrDisplay::Displays&, const Ice::Current&) override {}
    void setExperienceMode(Sender::ExperienceMode, const Ice::Current&) override {}
    void setMinimumImageQuality(Ice::Int, const Ice::Current&) override {}
    void setMinimumUpdateRate(Ice::Int, const Ice::Current&) override {}
    void setDesiredBandwidth(Ice::Int, const Ice::Current&) override {}
};

// The setters accept values without storing them: getCodec stays at CodecRaw and getQualityFactor
// at 65 whatever was set before.
class Codec : public ZyrCodec::ICodecIntf
{
public:
    void setCodec(ZyrCodec::ImageCodec, const Ice::Current&) override {}
    ZyrCodec::ImageCodec getCodec(const Ice::Current&) override { return ZyrCodec::CodecRaw; }
    void setQualityFactor(Ice::Int, const Ice::Current&) override {}
    Ice::Int getQualityFactor(const Ice::Current&) override { return 65; }
    ZyrCodec::CodecList getSupportedCodecs(const Ice::Current&) override
    {
        return {ZyrCodec::CodecJpegLs, ZyrCodec::CodecNc};
    }
    void setQualityBoost(bool, const Ice::Current&) override {}
};

// Authorises every context with the sender named "sender".
class Security : public SecurityNS::ISenderSecurityIntf
{
public:
    std::string getId(const Ice::Current&) override { return "sender-1"; }
    SecurityNS::AuthenticationMethods getSupportedAuthenticationMethods(const Ice::Current&) override
    {
        return {SecurityNS::PamLogon, SecurityNS::UserDomainPassword};
    }
    SecurityNS::SecurityStatus OpenContext(std::string& contextId, const Ice::Current&) override
    {
        // The same id for each call, also in OpenContext2, so two contexts cannot be told apart;
        // CloseContext accepts any id.
        contextId = "context";
        return SecurityNS::Success;
    }
    SecurityNS::SecurityStatus CloseContext(const std::string&, const Ice::Current&) override
    {
        return SecurityNS::Success;
    }
    // The authentication operations look at no credentials. Their answers are fixed by operation:
    // Failure2 here, PasswordChangeRequired for user, domain and password, LogonDenied for the
    // next two, Success for PAM and anonymous. Several status values can thus be checked without
    // any account.
    SecurityNS::SecurityStatus AuthenticateWindowsCredentials(const std::string&, const SecurityNS::ISecurityToken&,
                                                              SecurityNS::ISecurityToken&, const Ice::Current&) override
    {
        return SecurityNS::Failure2;
    }
    SecurityNS::SecurityStatus AuthenticateUserDomainPassword(const std::string&, const std::string&,
                                                              const std::string&, const std::string&,
                                                              const Ice::Current&) override
    {
        return SecurityNS::PasswordChangeRequired;
    }
    SecurityNS::SecurityStatus AuthenticateUsingReconnectInfo(const std::string&, const std::string&,
                                                              const Ice::Current&) override
    {
        return SecurityNS::LogonDenied;
    }
    SecurityNS::SecurityStatus authenticateUserNamePassword(const std::string&, const std::string&,
                                                            const std::string&, const Ice::Current&) override
    {
        return SecurityNS::LogonDenied;
    }
    void authenticatePam_async(const SecurityNS::AMD_ISenderSecurityIntf_authenticatePamPtr& cb, const std::string&,
                               const Ice::Identity&, const Ice::Current&) override
    {
        // Answered at once: the identity passed in is not used, so no PAM message is sent to a
        // receiver.
        cb->ice_response(SecurityNS::Success);
    }
    SecurityNS::SecurityStatus authenticateAnonymous(const std::string&, const Ice::Current&) override
    {
        return SecurityNS::Success;
    }
    void Authorize_async(const SecurityNS::AMD_ISenderSecurityIntf_AuthorizePtr& cb, const std::string&,
                         const Ice::Current& current) override
    {
        // Two results travel in one response, the status as return value and the proxy as out
        // parameter. The context id is not compared with the one from OpenContext.
        cb->ice_response(SecurityNS::Success, proxyNamed<Sender::ISenderIntfPrx>(current, "sender"));
    }
    SecurityNS::SecurityStatus changePassword(const std::string&, const std::string&, const std::string&,
                                              const std::string&, const std::string&, const Ice::Current&) override
    {
        // The answer does not depend on the length of any password given.
        return SecurityNS::NewPasswordTooShort;
    }
    void enableStaticPort(const std::string&, const Ice::Current&) override {}
    void registerReceiver(const std::string&, const Ice::Identity&, const Ice::Current&) override {}
    void registerReceiverAsProxy(const std::string&, const Receiver::IReceiverIntfPrx&, const Ice::Current&) override
    {
    }
    SecurityNS::SecurityStatus OpenContext2(const std::string&, std::string& contextId, const Ice::Current&) override
    {
        contextId = "context";
        return SecurityNS::Success;
    }
    void getAvailableAuthenticatorPlugins(Ice::StringSeq& authenticatorIds, const Ice::Current&) override
    {
        authenticatorIds = {"default"};
    }
};

class KeybdMouse : public ZyrKeybdMouse::KeybdMouseSessionIceIntf, public DeviceSession
{
public:
    void handleKeyEvent(const ZyrKeybdMouse::IKeyInputEvent&, const Ice::Current&) override {}
    void handleMouseEvent(const ZyrKeybdMouse::IMouseInputEvent&, const Ice::Current&) override {}
    void handleWheelEvent(const ZyrKeybdMouse::IWheelInputEvent&, const Ice::Current&) override {}
    void setCapsLockState(bool, const Ice::Current&) override {}
    void setNumLockState(bool, const Ice::Current&) override {}
    void setScrollLockState(bool, const Ice::Current&) override {}
    void setMouseSync(bool, const Ice::Current&) override {}
    bool isOnewayMouseMoveSupported(const Ice::Current&) override { return true; }
    // Opposite to the answer for oneway moves above, so mixing up the two operations is noticed.
    bool isRelativeMouseMoveSupported(const Ice::Current&) override { return false; }
};

// Holds no stream state, so the calls may come in any order: appendToStream succeeds without
// openStream, and also after closeStream.
class Speaker : public ZyrAudio::PhysicalAudioDeviceSessionIceIntf, public DeviceSession
{
public:
    void openStream(Ice::Short, Ice::Short, Ice::Int, const Ice::Current&) override {}
    void startStream(const Ice::Current&) override {}
    void appendToStream(const Ice::ByteSeq&, const Ice::Current&) override {}
    void setStreamFormat(Ice::Short, Ice::Short, Ice::Int, const Ice::Current&) override {}
    void pauseStream(const Ice::Current&) override {}
    void closeStream(const Ice::Current&) override {}
    void setStreamVolume(Ice::Double, const Ice::Current&) override {}
};

// Adds just a format call to the device operations. SenderFactory::createVirtualAudioDevice
// returns null, so this servant has to be reached by a name registered for it.
class Microphone : public ZyrAudio::VirtualAudioDeviceSessionIceIntf, public DeviceSession
{
public:
    void setRecorderFormat(Ice::Short, Ice::Short, Ice::Int, const Ice::Current&) override {}
};

// Holds "abc" on its clipboard, in one chunk.
class Clipboard : public ZyrClipboard::ClipboardDeviceSessionIceIntf, public DeviceSession
{
public:
    void setClipboardTypes(const Ice::StringSeq&, const Ice::Current&) override {}
    void selectClipboardType(const ZyrClipboard::ClipboardTypeInfo&, const Ice::Current&) override {}
    void getClipboardData_async(const ZyrClipboard::AMD_ClipboardDeviceSessionIceIntf_getClipboardDataPtr& cb,
                                const Ice::Current&) override
    {
        // The leading 3 equals the number of bytes and has to change with them. The data is the
        // same for each call, whatever type was selected or data set before.
        cb->ice_response(ZyrClipboard::ClipboardData{3, {'a', 'b', 'c'}, 0});
    }
    void setClipboardFormatFilterString(const std::string&, const Ice::Current&) override {}
    void setClipboardChunkSize(Ice::Int, const Ice::Current&) override {}
    void getInterfaceVersion(Ice::Int& version, const Ice::Current&) override { version = 1; }
    void setClipboardData(const ZyrClipboard::ClipboardData&, const Ice::Current&) override {}
};

class PhysicalUsb : public ZyrUsb::PhysicalUsbDeviceSessionIceIntf, public DeviceSession
{
public:
    void SendMsg(const ZyrUsb::PhysicalUsbBufferIce&, const Ice::Current&) override {}
};

class VirtualUsb : public ZyrUsb::VirtualUsbDeviceSessionIceIntf, public DeviceSession
{
public:
    void SendMsg(const Ice::ByteSeq&, const Ice::Current&) override {}
};

// Answers getUserSettings with what it was given plus "stored"="1".
class EsSession : public ZyrEs::EnterpriseServiceSession
{
public:
    bool authenticate(const std::string&, const std::string& userName, const std::string&,
                      const Ice::Current&) override
    {
        // Only the user name decides; the other strings are ignored. A mismatch is answered with
        // false and no exception.
        return userName == "user";
    }
    ZyrEs::SystemNames lookupMySystems(const Ice::Current&) override { return {"host1", "host2"}; }
    ZyrEs::ISettings getUserSettings(const ZyrEs::ISettings& settings, const Ice::Current&) override
    {
        ZyrEs::ISettings stored = settings;
        // Adds the key to the copy or overwrites it: empty settings come back with one entry, and
        // a "stored" entry sent with another value comes back as "1".
        stored["stored"] = "1";
        return stored;
    }
    // Nothing is kept, so a later getUserSettings reflects only its own argument.
    void setUserSettings(const ZyrEs::ISettings&, const Ice::Current&) override {}
};

class EsService : public ZyrEs::EnterpriseService
{
public:
    ZyrEs::EnterpriseServiceSessionPrx createSession(const Ice::Current& current) override
    {
        // No session object is made per call; callers get the same identity, and destroySession
        // leaves its servant in place.
        return proxyNamed<ZyrEs::EnterpriseServiceSessionPrx>(current, "es-session");
    }
    void destroySession(const ZyrEs::EnterpriseServiceSessionPrx&, const Ice::Current&) override {}
};

class VirtualDisplay : public ZyrTralvic::IIceVirtualDisplay
{
public:
    void Destroy(const Ice::Current&) override {}
    void GetResolution(Ice::Int& width, Ice::Int& height, const Ice::Current&) override
    {
        // Two different values, so width and height cannot be exchanged unnoticed. They stay
        // fixed, as SetResolution always throws.
        width = 1024;
        height = 768;
    }
    void SetResolution(Ice::Int, Ice::Int, const Ice::Current&) override
    {
        throw ZyrTralvic::IIceNotAuthorizedException();
    }
};

class SessionEvents : public ZyrTralvic::IIceSessionEvents
{
public:
    void OnConnecting(const Ice::Current&) override {}
    void OnConnectFailed(ZyrTralvic::IIceConnectFailedReason, const Ice::Current&) override {}
    void OnConnected(const Ice::Current&) override {}
    void OnAuthenticating(const Ice::Current&) override {}
    void OnAuthenticated(const Ice::Current&) override {}
    void OnAuthorizing(const Ice::Current&) override {}
    void OnAuthorized(const Ice::Current&) override {}
    void OnDisconnect(ZyrTralvic::IIceDisconnectReason, const Ice::Current&) override {}
    void OnConnectionOk(const Ice::Current&) override {}
    void OnConnectionWarning(const Ice::Current&) override {}
    void OnPromptUsernamePassword(bool& ok, std::string& user, std::string& password, const Ice::Current&) override
    {
        ok = true;
        user = "user";
        password = "secret";
    }
    void OnPromptPamResponse(ZyrTralvic::IIcePamMessageStyle, const std::string& message, std::string& response,
                             const Ice::Current&) override
    {
        // The prompt comes back as its own answer, whatever the message style.
        response = message;
    }
};

// Still connecting: Connect is refused as pending.
class AutomationSession : public ZyrTralvic::IIceSession
{
public:
    void Destroy(const Ice::Current&) override {}
    void Connect(const std::string&, Ice::Int, const Ice::Current&) override
    {
        throw ZyrTralvic::IIcePendingException();
    }
    void Disconnect(const Ice::Current&) override {}
    void AddEventHandler(const ZyrTralvic::IIceSessionEventsPrx&, const Ice::Current&) override {}
    void RemoveEventHandler(const Ice::Current&) override {}
    // Stays false after AddEventHandler too, since the handler proxy is not kept and no event is
    // sent to it.
    void IsEventHandlerInstalled(bool& installed, const Ice::Current&) override { installed = false; }
    void ShowAuthenticationDialogs(const Ice::Current&) override {}
    void HideAuthenticationDialogs(const Ice::Current&) override {}
    void IsConnected(bool& connected, const Ice::Current&) override { connected = false; }
    void CreateVirtualDisplay(ZyrTralvic::IIceVirtualDisplayPrx& display, const Ice::Current& current) override
    {
        // Returned through an out parameter, unlike the proxies of SenderFactory; the servant
        // under "display" is to be a VirtualDisplay.
        display = proxyNamed<ZyrTralvic::IIceVirtualDisplayPrx>(current, "display");
    }
};

// Reached through App::CreateControlPanel under the name "panel"; showing and hiding leave no
// trace that could be queried.
class ControlPanel : public ZyrTralvic::IIceControlPanel
{
public:
    void Destroy(const Ice::Current&) override {}
    void Show(const Ice::Current&) override {}
    void Hide(const Ice::Current&) override {}
    void ShowErrorDialogs(const Ice::Current&) override {}
    void HideErrorDialogs(const Ice::Current&) override {}
};

// App does not keep the handler it is given, so nothing in these servants calls OnExit; a test has
// to call it itself.
class AppEvents : public ZyrTralvic::IIceAppEvents
{
public:
    void OnExit(const Ice::Current&) override {}
};

// Knows no setting: GetProperty is refused as an invalid argument.
class App : public ZyrTralvic::IIceApp
{
public:
    void GetVersion(std::string& version, const Ice::Current&) override { version = "Version 5.4.5"; }
    void Start(const Ice::Current&) override {}
    void Stop(const Ice::Current&) override {}
    void GetProperty(const std::string&, std::string&, const Ice::Current&) override
    {
        // With an exception the out string is not sent. SetProperty and LoadProperties succeed but
        // store nothing, so a value set before is refused just the same.
        throw ZyrTralvic::IIceInvalidArgumentException();
    }
    void SetProperty(const std::string&, const std::string&, const Ice::Current&) override {}
    void LoadProperties(const std::string&, const Ice::Current&) override {}
    void SaveProperties(const std::string&, const Ice::Current&) override {}
    void CreateReceiverSession(ZyrTralvic::IIceSessionPrx& session, const Ice::Current& current) override
    {
        // The start of the automation chain: "session" leads to an AutomationSession, whose
        // CreateVirtualDisplay leads to "display". The names are resolved on the adapter that
        // received the call, so the servants belong on that one.
        session = proxyNamed<ZyrTralvic::IIceSessionPrx>(current, "session");
    }
    void AddEventHandler(const ZyrTralvic::IIceAppEventsPrx&, const Ice::Current&) override {}
    void RemoveEventHandler(const Ice::Current&) override {}
    void IsEventHandlerInstalled(bool& installed, const Ice::Current&) override { installed = false; }
    void CreateControlPanel(ZyrTralvic::IIceControlPanelPrx& panel, const Ice::Current& current) override
    {
        panel = proxyNamed<ZyrTralvic::IIceControlPanelPrx>(current, "panel");
    }
    void DisableSplash(const Ice::Current&) override {}
};

} // namespace LoopbackServants
