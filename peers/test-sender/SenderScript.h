#pragma once

#include <ICodecIntf.h>
#include <IIceSenderLens.h>
#include <IReceiverIntf.h>
#include <ISecurityIntf.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace TestPeer {

// One round of the scripted PAM conversation: the messages put to the receiver in
// one getPamResponse call, and the answers the sender expects back, in order.
struct PamStep
{
    Receiver::PamMessageSequence messages;
    Ice::StringSeq expected;
};

// How a device-factory create operation is answered: with a device (None), one
// of the two exceptions, or with no device at all (an empty proxy).
enum class DeviceRefusal { None, SessionException, SessionAuthorizeException, NoDevice };

// How setDisplayProperties and setDisplays are answered.
enum class ResolutionRefusal { None, NotSupported, NotAuthorized, Other };

// What the test sender offers and how it answers: plain data a test sets before
// or between connects (TestSender::setScript). Every field has a working default:
// anonymous logon, RAW only, 1024x768, no lens.
struct SenderScript
{
    // Security service.
    SecurityNS::AuthenticationMethods methods{SecurityNS::Anonymous};
    std::string senderId;        // empty: one made per sender instance
    std::string user;            // the one account: user name, domain, password
    std::string domain;          // empty: any domain is accepted
    std::string password;
    bool passwordChangeRequired = false; // logon answers 11 until changePassword succeeds
    std::size_t minPasswordLength = 6;   // shorter new passwords get 12
    std::string reconnectInfo;           // accepted by AuthenticateUsingReconnectInfo
    Ice::StringSeq authenticatorPlugins; // offered to OpenContext2
    std::vector<PamStep> pamConversation;
    // A status answered by an operation in place of the one it would compute,
    // keyed by operation name ("OpenContext", "Authorize", "authenticatePam", ...).
    std::map<std::string, SecurityNS::SecurityStatus> statusOverrides;

    // Operations answered with Ice::OperationNotExistException, as an older sender
    // lacks them ("getLens", "getId", "getSupportedCodecs", "setExperienceMode",
    // "createVirtualUsbDevice", "helloWorld", ...): on the security service, the
    // main, display, codec and lens interfaces, the device factory and the device
    // sessions.
    std::set<std::string> missingOperations;
    // Operations whose answer is held back while they are listed here, as a
    // sender that has stopped answering (the dispatch waits and records
    // "Held.<operation>"); taking one off the list (updateScript) or stopping the
    // sender lets the waiting calls go on. Same interfaces as missingOperations.
    std::set<std::string> heldOperations;

    // Main interface.
    int syncTimeoutMs = 30000;

    // Display.
    int width = 1024;
    int height = 768;
    // false: getDisplayProperties answers no properties (a null object).
    bool displayPropertiesAnswered = true;
    bool imagePrefetch = true;
    ResolutionRefusal resolutionRefusal = ResolutionRefusal::None;
    // A refusal for one operation only ("setDisplays", "setDisplayProperties"),
    // in place of resolutionRefusal for it.
    std::map<std::string, ResolutionRefusal> resolutionRefusalByOperation;

    // Codec.
    ZyrCodec::CodecList codecs{ZyrCodec::CodecRaw};
    int qualityFactor = 65;

    // Lens.
    bool lensEnabled = false;
    Sender::IIceLensViewport lensViewport;

    // Keyboard and mouse: the answer to isOnewayMouseMoveSupported.
    bool onewayMouseMove = true;

    // Device factory: refusals by create operation name ("createVirtualUsbDevice").
    std::map<std::string, DeviceRefusal> deviceRefusals;

    // Clipboard: the interface version answered (0: the receiver pulls and is
    // pulled from; 1: both sides push).
    int clipboardVersion = 1;
};

} // namespace TestPeer
