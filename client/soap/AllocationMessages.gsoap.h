// The messages of the allocation service (prefix wsdovra) and of its
// management API (prefix tarnixapi), written for soapcpp2. The build generates
// from this one file the client calls (morvik), the server skeleton of
// peers/test-allocation-service and the serializers both share.
//
// Conventions of this file:
//  - Every class holds its child elements in schema order, then the context
//    back-pointer `soap`. Attributes (@) are written before the children
//    whatever their place in the class.
//  - "T* x 0" is an optional element: a null pointer writes nothing (soapcpp2
//    runs with -z2, so a null pointer is never written as nil, whatever the
//    declared occurrence).
//  - "std::vector<T> x" is a repeated element, no wrapper; "std::vector<T>* x"
//    a repeated element that may be unset as a whole.
//  - A leading colon (":V") marks a child that is written unqualified and read
//    in any namespace.
//  - The simple types are the project's own serializers (extern typedef, see
//    SimpleTypeSerializers.cpp): they read numbers, booleans and
//    enumerations leniently (an empty text is 0, an enumeration number outside
//    the table is kept) and write texts as ISO-8859-1 with character
//    references. A trailing underscore keeps the XML name: xsd__string_ is a
//    wide xsd:string, xsd__unsignedLong_ the 64-bit xsd:unsignedLong,
//    wsdovra__SessionProtocol_ the lenient holder of wsdovra:SessionProtocol.
//
// The namespace URIs and SOAPAction values below are ours to choose and are
// chosen here, once: the SOAPAction of every operation is its service's
// namespace URI, "/" and the operation name.

//gsoap wsdovra service name:            AllocationService
//gsoap wsdovra service style:           document
//gsoap wsdovra service encoding:        literal
//gsoap wsdovra service namespace:       http://dovra.ostrel.example/allocation
//gsoap wsdovra schema namespace:        http://dovra.ostrel.example/allocation
//gsoap wsdovra schema elementForm:      qualified
//gsoap wsdovra schema attributeForm:    unqualified

//gsoap tarnixapi service name:          TarnixApi
//gsoap tarnixapi service style:         document
//gsoap tarnixapi service encoding:      literal
//gsoap tarnixapi service namespace:     http://dovra.ostrel.example/tarnixapi
//gsoap tarnixapi schema namespace:      http://dovra.ostrel.example/tarnixapi
//gsoap tarnixapi schema elementForm:    qualified
//gsoap tarnixapi schema attributeForm:  unqualified

#import "stlvector.h"
#include <ctime>
#include <string>

// ---------------------------------------------------------------------------
// Simple types (custom serializers)

extern typedef char               xsd__byte;
extern typedef short              xsd__short;
extern typedef int                xsd__int;
// Same C++ type as xsd__int, so C++ overloads cannot tell the two apart; only soapcpp2 does, by
// the typedef name, when it picks the schema type.
extern typedef int                xsd__long;            // 32 bits wide
extern typedef unsigned short     xsd__unsignedShort;
extern typedef unsigned int       xsd__unsignedInt;
extern typedef unsigned int       xsd__unsignedLong;    // 32 bits wide
// For values above 4294967295, which the 32-bit alias above cannot hold. EventStamp in
// wsdovra__Extension2 uses it.
extern typedef ULONG64            xsd__unsignedLong_;   // 64 bits wide
extern typedef bool               xsd__boolean;
extern typedef std::string        xsd__string;          // narrow text
extern typedef std::wstring       xsd__string_;         // wide text
// Not extern, unlike the other simple types: the runtime's own time_t conversion serves it, which
// writes the time in UTC.
typedef time_t                    xsd__dateTime;

// ---------------------------------------------------------------------------
// Enumerations. The enumerations themselves carry the runtime's own strict
// conversions and serve the element dispatch; members hold them through the
// lenient custom holders declared after them.

enum wsdovra__SessionProtocol
{
    // The lenient holder reads an empty text as 0, so an empty protocol element arrives as
    // Automatic.
    wsdovra__SessionProtocol__Automatic = 0,
    wsdovra__SessionProtocol__MsRdp = 1,
    wsdovra__SessionProtocol__MsRdp6 = 2,
    wsdovra__SessionProtocol__OstrelLumo = 3,
    wsdovra__SessionProtocol__Console = 4,
    wsdovra__SessionProtocol__MsICA = 5
};

// Tells the reader of a redirect document which kind it got. 0 is an ordinary redirect, so an
// empty DocumentType text reads as RedirectDocument and not as Error.
enum wsdovra__RedirectDocumentType
{
    wsdovra__RedirectDocumentType__RedirectDocument = 0,
    wsdovra__RedirectDocumentType__RoleDocument = 1,
    wsdovra__RedirectDocumentType__Error = 2
};

// Password is 0, the value an empty text gives. wsdovra__AuthenticationInformation holds the mode
// by pointer, so that a mode left out stays distinct from Password.
enum wsdovra__AuthenticationMode
{
    wsdovra__AuthenticationMode__Password = 0,
    wsdovra__AuthenticationMode__Kerberos = 1
};

enum wsdovra__PolicyType
{
    wsdovra__PolicyType__Legacy = 0,
    wsdovra__PolicyType__Dynamic = 1
};

enum wsdovra__KeysRedirectMode
{
    wsdovra__KeysRedirectMode__Local = 0,
    wsdovra__KeysRedirectMode__Remote = 1,
    wsdovra__KeysRedirectMode__FullScreen = 2
};

// Sent as State in the event reports. Values are given explicitly because the lenient reader
// accepts numbers: inserting an enumerator in the middle and renumbering would change what a
// peer's 3 means.
enum wsdovra__RemoteEvent
{
    wsdovra__RemoteEvent__StateUpdate = 0,
    wsdovra__RemoteEvent__Startup = 1,
    wsdovra__RemoteEvent__Shutdown = 2,
    wsdovra__RemoteEvent__UserLogon = 3,
    wsdovra__RemoteEvent__UserLogoff = 4,
    wsdovra__RemoteEvent__UserDisconnect = 5,
    wsdovra__RemoteEvent__UserReconnect = 6
};

enum wsdovra__RemoteEventReason
{
    wsdovra__RemoteEventReason__EventFired = 0,
    wsdovra__RemoteEventReason__UpdateRequested = 1
};

// Unknown is 4 here, not 0. An empty text, or a field left at zero, reads as Idle, so a sender
// that does not know the state has to set Undetermined itself.
enum wsdovra__SessionState
{
    wsdovra__SessionState__Idle = 0,
    wsdovra__SessionState__Connecting = 1,
    wsdovra__SessionState__InUseActive = 2,
    wsdovra__SessionState__InUseDisconnected = 3,
    wsdovra__SessionState__Undetermined = 4
};

// The star makes this a bit mask for soapcpp2: values combine with bitwise or and are written as a
// list of names. A new flag needs the next free bit, 2 and then 4, not the next number.
enum * wsdovra__AllocationRequestFlags
{
    wsdovra__AllocationRequestFlags__IgnorePublicRoles = 1
};

// Each holder is the same C++ type as its enumeration, so members compare with the enumerators
// without a cast. Since unknown numbers are kept, a SessionProtocol of 7 from a peer arrives as 7
// although the table ends at 5; a switch over a holder needs a default branch.
extern typedef enum wsdovra__SessionProtocol        wsdovra__SessionProtocol_;
extern typedef enum wsdovra__RedirectDocumentType   wsdovra__RedirectDocumentType_;
extern typedef enum wsdovra__AuthenticationMode     wsdovra__AuthenticationMode_;
extern typedef enum wsdovra__PolicyType             wsdovra__PolicyType_;
extern typedef enum wsdovra__RemoteEvent            wsdovra__RemoteEvent_;
extern typedef enum wsdovra__RemoteEventReason      wsdovra__RemoteEventReason_;
extern typedef enum wsdovra__SessionState           wsdovra__SessionState_;
extern typedef enum wsdovra__AllocationRequestFlags wsdovra__AllocationRequestFlags_;

// ---------------------------------------------------------------------------
// Policy document

class wsdovra___TStdElement
{
public:
    // Settings of this type carry their data in attributes alone, so the element has neither text
    // nor children. The class is shared by most settings of wsdovra__Policy, and a change here
    // changes them all on the wire.
    @xsd__int V 1;
    @xsd__int O 1;
    struct soap* soap;
};

// Used where a setting is a text. The text travels as a child element, unlike the numbers of
// wsdovra___TStdElement, which are attributes.
class wsdovra___TStringElement
{
public:
    xsd__string :V 1;
    @xsd__int O 1;
    struct soap* soap;
};

// All six values are attributes of one element, so they are present or missing together:
// wsdovra__Policy either points to a complete set or has none.
class wsdovra___TDisplayElement
{
public:
    @xsd__int FS 1;
    @xsd__int X 1;
    @xsd__int Y 1;
    @xsd__int Depth 1;
    @xsd__int Stretch 1;
    @xsd__int O 1;
    struct soap* soap;
};

// Each child has a partner attribute of the same name with an O at the end, for example Drives and
// DrivesO. A new kind of redirection needs both, the child in its schema position.
class wsdovra___TRedirElement
{
public:
    xsd__int :Printers 1;
    xsd__int :Drives 1;
    xsd__int :Ports 1;
    xsd__int :Smartcards 1;
    @xsd__int PrintersO 1;
    @xsd__int DrivesO 1;
    @xsd__int PortsO 1;
    @xsd__int SmartcardsO 1;
    struct soap* soap;
};

// Nearly every setting is a pointer, which keeps "not set" apart from "set to 0": a null
// Compression sends nothing, while one holding 0 sends an element with 0. Protocol and
// TimersGroupOverride are plain values and have no such unset state, so a reader cannot tell an
// absent one from one that carries the default.
class wsdovra__Policy
{
public:
    wsdovra___TStdElement* Compression 0;
    wsdovra___TStdElement* ConnBar 0;
    wsdovra___TStdElement* Wallpaper 0;
    wsdovra___TStdElement* FullDrag 0;
    wsdovra___TStdElement* Themes 0;
    wsdovra___TStdElement* FontSmoothing 0;
    wsdovra___TStdElement* Autosizing 0;
    wsdovra___TStdElement* Span 0;
    wsdovra___TStdElement* DesktopComposition 0;
    wsdovra___TStdElement* RedirectClipboard 0;
    xsd__string* DriveFilter 0;
    wsdovra___TStdElement* Animation 0;
    wsdovra___TStdElement* Caching 0;
    wsdovra___TStdElement* AutoReconnect 0;
    wsdovra___TRedirElement* Redirect 0;
    wsdovra___TDisplayElement* Display 0;
    wsdovra___TStdElement* Mute 0;
    // SoundQuality and SoundStereo are bare texts, while Mute and Sound around them use the
    // attribute class. Code that walks the settings cannot treat them alike.
    xsd__string* SoundQuality 0;
    xsd__string* SoundStereo 0;
    wsdovra___TStdElement* Sound 0;
    wsdovra___TStdElement* Keys 0;
    wsdovra___TStringElement* RunExec 0;
    wsdovra___TStringElement* RunDirectory 0;
    wsdovra__SessionProtocol_ Protocol 1;
    xsd__string* UpdateAlgorithm 0;
    xsd__string* SendAltEnd 0;
    xsd__string* SendFirstKeyInHotkey 0;
    xsd__string* HotkeySequence 0;
    xsd__string* VideoQuality 0;
    xsd__string* WarningColor 0;
    xsd__unsignedInt TimersGroupOverride 1;
    xsd__string* WarningTimeout 0;
    xsd__string* ErrorTimeout 0;
    xsd__string* DialogTimeout 0;
    @xsd__int O 1;
    struct soap* soap;
};

// ---------------------------------------------------------------------------
// Assignment messages: complex types

class wsdovra__RoleEntry
{
public:
    // Public is a text and not a boolean, so the boolean serializer does not interpret it; the
    // reader has to compare the text itself, after checking for null.
    xsd__string* Name 0;
    xsd__string* Description 0;
    xsd__string* Public 0;
    struct soap* soap;
};

// The port belongs to the protocol here. This lets one target offer several protocols on different
// ports, which the single RedirectPort of wsdovra__RedirectDocument cannot express.
class wsdovra__ProtocolInformation
{
public:
    wsdovra__SessionProtocol_ ProtocolName 1;
    xsd__int ProtocolServicePort 1;
    xsd__string* ProtocolVersion 0;
    struct soap* soap;
};

// A wrapper: the owner's Protocols element holds one ProtocolsList element per entry. With two
// protocols that is one Protocols element with two ProtocolsList children. An empty vector still
// gives an empty Protocols element, whereas a null pointer in the owner gives none.
class wsdovra__ProtocolsListObject
{
public:
    std::vector<wsdovra__ProtocolInformation*> ProtocolsList 0;
    struct soap* soap;
};

// ErrorCode is a plain value and goes out even when Fault is null, so an error can be reported
// without a text.
class wsdovra__ExtendedErrorInformation
{
public:
    xsd__int ErrorCode 1;
    xsd__string* Fault 1;
    struct soap* soap;
};

// One class carries every document type, and nothing in it ties DocumentType to the fields that
// are filled. A reader must test the type and also each pointer it uses. Roles points to the
// vector, so the pointer itself needs a null test before the loop.
class wsdovra__RedirectDocument
{
public:
    wsdovra__RedirectDocumentType_ DocumentType 1;
    xsd__string* RedirectName 0;
    xsd__string* RedirectAddress 0;
    xsd__string* RedirectHostname 0;
    xsd__int RedirectPort 1;
    xsd__string* Fault 0;
    std::vector<wsdovra__RoleEntry*>* Roles 0;
    wsdovra__Policy* Policy 0;
    struct soap* soap;
};

// The answer to the L2 requests. It has no RedirectPort; the ports come with the entries of
// Protocols. Policy and Protocols have occurrence 1, yet a null pointer still writes nothing, so a
// reader has to expect null for both.
class wsdovra__RedirectDocument2
{
public:
    wsdovra__RedirectDocumentType_ DocumentType 1;
    xsd__string* RedirectName 0;
    xsd__string* RedirectAddress 0;
    xsd__string* RedirectHostname 0;
    xsd__string* Fault 0;
    std::vector<wsdovra__RoleEntry*>* Roles 0;
    wsdovra__Policy* Policy 1;
    wsdovra__ProtocolsListObject* Protocols 1;
    struct soap* soap;
};

// One assignment in a wsdovra__RedirectDocument3. Each entry has its own protocols, policy and
// error, so one entry can fail while its neighbours are usable.
class wsdovra__ExtendedRedirectInformation
{
public:
    xsd__string* RedirectName 1;
    xsd__string* RedirectAddress 1;
    xsd__string* RedirectHostname 1;
    // These numbers and the booleans further down are optional in the schema but plain values in
    // C++. After reading, a missing OffsetX looks the same as one sent with the default value;
    // only a pointer could show the difference.
    xsd__int OffsetX 0;
    xsd__int OffsetY 0;
    xsd__int X 0;
    xsd__int Y 0;
    xsd__boolean AutoFullScreen 0;
    wsdovra__ProtocolsListObject* Protocols 1;
    wsdovra__Policy* Policy 1;
    // A repeated text beside the single Policy object. The class allows either, both or neither to
    // be filled, and PolicyType is a plain value that is there in each case.
    std::vector<xsd__string> DynamicPolicy 0;
    wsdovra__PolicyType_ PolicyType 1;
    xsd__string* AssignmentRole 0;
    xsd__string* FriendlyName 0;
    wsdovra__ExtendedErrorInformation* FaultInformation 1;
    xsd__boolean IsUsbAllowed 0;
    xsd__boolean IsUsbDefault 0;
    xsd__boolean IsCommonPolicyDefault 0;
    struct soap* soap;
};

// Holds a list of assignments where the two earlier documents hold one. Fault here speaks for the
// whole document, FaultInformation for one entry, and a reader needs to look at both. Roles is a
// plain vector, unlike in the earlier documents: with no roles it is empty and needs no null test.
class wsdovra__RedirectDocument3
{
public:
    wsdovra__RedirectDocumentType_ DocumentType 1;
    std::vector<wsdovra__ExtendedRedirectInformation*> AssignmentList 0;
    std::vector<wsdovra__RoleEntry*> Roles 0;
    xsd__string* Fault 1;
    struct soap* soap;
};

// Has the fields of the Windows structure of the same name, in the same order and 16 bits wide.
// The class also holds the context pointer, so copy field by field, not as a block of memory.
class wsdovra__SYSTEMTIME
{
public:
    xsd__unsignedShort Year 1;
    xsd__unsignedShort Month 1;
    xsd__unsignedShort DayOfWeek 1;
    xsd__unsignedShort Day 1;
    xsd__unsignedShort Hour 1;
    xsd__unsignedShort Minute 1;
    xsd__unsignedShort Second 1;
    xsd__unsignedShort Milliseconds 1;
    struct soap* soap;
};

// Follows the Windows time zone structure, where biases are minutes and UTC is local time plus
// bias. One hour ahead of UTC is Bias -60; with a DaylightBias of -60 the summer total is -120,
// two hours ahead. The 32-bit xsd__long is wide enough because a Windows LONG is 32 bits too.
class wsdovra__TIMEZONEINFORMATION
{
public:
    xsd__long Bias 1;
    // The zone names are narrow texts here, whereas Windows supplies wide ones, so the sender has
    // to convert them.
    xsd__string* StandardName 1;
    wsdovra__SYSTEMTIME* StandardDate 1;
    xsd__long StandardBias 1;
    xsd__string* DaylightName 1;
    wsdovra__SYSTEMTIME* DaylightDate 1;
    xsd__long DaylightBias 1;
    struct soap* soap;
};

// The protocols a client offers in its request. The entries are lenient holders, so the list can
// contain numbers this build has no name for; a service should pass over those and not index a
// table with them.
class wsdovra__ArrayOfSessionProtocol
{
public:
    std::vector<wsdovra__SessionProtocol_> SessionProtocol 0;
    struct soap* soap;
};

// Mode is a pointer so that a request can leave it out. As a plain value, a missing mode could not
// be told from Password, which is 0.
class wsdovra__AuthenticationInformation
{
public:
    xsd__string* Uid 1;
    xsd__string* Password 1;
    xsd__string* Token 1;
    wsdovra__AuthenticationMode_* Mode 0;
    struct soap* soap;
};

// The member name is also the name of each item's element on the wire, so renaming it to avoid
// confusion with std::string would break peers.
class wsdovra__ArrayOfString
{
public:
    std::vector<xsd__string> string 0;
    struct soap* soap;
};

// Apart from OperatingSystemLocale each field is a pointer, so a client sends just what it could
// find out. A missing address list is null and an empty one is a wrapper without items; loops over
// either list need the null test first.
class wsdovra__HardwareInformation
{
public:
    xsd__string* OperatingSystem 0;
    xsd__string* OperatingSystemCSD 0;
    wsdovra__ArrayOfString* NetworkAddresses 0;
    wsdovra__ArrayOfString* HardwareAddresses 0;
    xsd__unsignedInt OperatingSystemLocale 0;
    xsd__string* AssetTag 0;
    xsd__string* SerialNumber 0;
    xsd__string* Hostname 0;
    wsdovra__ArrayOfString* ResourceGroups 0;
    xsd__string* MonitorLayoutID 0;
    struct soap* soap;
};

class wsdovra__GenericIntArray
{
public:
    std::vector<xsd__int> value 0;
    struct soap* soap;
};

// ---------------------------------------------------------------------------
// Assignment messages: requests and responses

class _wsdovra__RequestRedirectL
{
public:
    // The leading underscore of the class name makes the class the message element itself and not
    // a type used by elements. The request and response classes below follow the same pattern.
    xsd__string* Uid 0;
    // xsd__unsignedLong in the two L requests, xsd__unsignedInt in the later ones. Both are 32
    // bits in C++, so values can be assigned between them, but the schema type differs and must
    // stay as it is.
    xsd__unsignedLong LCID 1;
    xsd__string* Agent 0;
    wsdovra__TIMEZONEINFORMATION* TimeZone 1;
    struct soap* soap;
};

class _wsdovra__RequestRedirectLResponse
{
public:
    // Null when the reply has no result element, so a call that returned without error still needs
    // this test. What the runtime reads is allocated in the soap context and goes with
    // soap_destroy and soap_end; copy whatever has to outlive the call.
    wsdovra__RedirectDocument* RequestRedirectLResult 0;
    struct soap* soap;
};

// RequestRedirectL with a Role added after Uid. Both are answered with a
// wsdovra__RedirectDocument, so the same code can evaluate either answer.
class _wsdovra__RequestRedirectByRoleL
{
public:
    xsd__string* Uid 0;
    xsd__string* Role 0;
    xsd__unsignedLong LCID 1;
    xsd__string* Agent 0;
    wsdovra__TIMEZONEINFORMATION* TimeZone 1;
    struct soap* soap;
};

class _wsdovra__RequestRedirectByRoleLResponse
{
public:
    wsdovra__RedirectDocument* RequestRedirectByRoleLResult 0;
    struct soap* soap;
};

// Adds QueryFlags and the client's protocol list to the L request. The list has its counterpart in
// Protocols of wsdovra__RedirectDocument2, which the response carries.
class _wsdovra__RequestRedirectL2
{
public:
    xsd__string* Uid 1;
    xsd__unsignedInt LCID 1;
    xsd__int QueryFlags 1;
    xsd__string* Agent 1;
    wsdovra__ArrayOfSessionProtocol* ProtocolsSupported 1;
    wsdovra__TIMEZONEINFORMATION* TimeZone 1;
    struct soap* soap;
};

class _wsdovra__RequestRedirectL2Response
{
public:
    wsdovra__RedirectDocument2* RequestRedirectL2Result 1;
    struct soap* soap;
};

class _wsdovra__RequestRedirectByRoleL2
{
public:
    xsd__string* Uid 1;
    xsd__string* Role 1;
    xsd__unsignedInt LCID 1;
    // A number on the wire, so combined bits are sent as one value and not as the list of names
    // that a bit mask enumeration writes.
    xsd__int QueryFlags 1;
    xsd__string* Agent 1;
    wsdovra__ArrayOfSessionProtocol* ProtocolsSupported 1;
    wsdovra__TIMEZONEINFORMATION* TimeZone 1;
    struct soap* soap;
};

class _wsdovra__RequestRedirectByRoleL2Response
{
public:
    wsdovra__RedirectDocument2* RequestRedirectByRoleL2Result 0;
    struct soap* soap;
};

// Adds credentials and hardware data to the L2 request. Auth is a separate object beside Uid,
// which also has a Uid of its own; the message does not force the two to agree.
class _wsdovra__RequestRedirectL3
{
public:
    xsd__string* Uid 0;
    wsdovra__AuthenticationInformation* Auth 0;
    xsd__unsignedInt LCID 1;
    xsd__int QueryFlags 1;
    xsd__string* Agent 0;
    wsdovra__ArrayOfSessionProtocol* ProtocolsSupported 0;
    wsdovra__TIMEZONEINFORMATION* TimeZone 1;
    wsdovra__HardwareInformation* ClientHardware 0;
    struct soap* soap;
};

class _wsdovra__RequestRedirectL3Response
{
public:
    wsdovra__RedirectDocument3* RequestRedirectL3Result 1;
    struct soap* soap;
};

// Not simply RequestRedirectL3 with a Role: it has neither Auth nor QueryFlags, and LCID and
// TimeZone are optional. Code that fills both requests cannot copy one into the other field by
// field.
class _wsdovra__RequestRedirectByRoleL3
{
public:
    xsd__string* Uid 1;
    xsd__string* Role 1;
    // Optional but a plain value, so the service cannot tell a missing LCID from the default one.
    xsd__unsignedInt LCID 0;
    xsd__string* Agent 0;
    wsdovra__ArrayOfSessionProtocol* ProtocolsSupported 1;
    wsdovra__TIMEZONEINFORMATION* TimeZone 0;
    wsdovra__HardwareInformation* ClientHardware 0;
    struct soap* soap;
};

class _wsdovra__RequestRedirectByRoleL3Response
{
public:
    wsdovra__RedirectDocument3* RequestRedirectByRoleL3Result 1;
    struct soap* soap;
};

// Carries no data: the operation name alone is the message.
class _wsdovra__Reconfigure
{
public:
    struct soap* soap;
};

class _wsdovra__ReconfigureResponse
{
public:
    struct soap* soap;
};

// ---------------------------------------------------------------------------
// Event-report messages (texts are wide)

class wsdovra__GenericResult
{
public:
    // A plain wide string and not a pointer, unlike most texts here. It is empty when missing and
    // needs no null test.
    xsd__string_ Description 0;
    xsd__unsignedLong Code 1;
    struct soap* soap;
};

// One session in an event report. LogonTime is a text, so no date conversion checks it, in
// contrast to the xsd__dateTime fields of wsdovra__EventDetail.
class wsdovra__EventUser
{
public:
    wsdovra__SessionProtocol_ Protocol 0;
    xsd__string_* UserName 0;
    xsd__string_* UserDomain 0;
    xsd__string_* UserPrincipalName 0;
    xsd__string_* ClientName 0;
    xsd__string_* ClientAddress 0;
    xsd__string_* ServiceLine 0;
    xsd__unsignedLong ServiceID 1;
    xsd__string_* LogonTime 0;
    xsd__int IdleTime 1;
    wsdovra__SessionState_ SessionState 1;
    struct soap* soap;
};

// Wrapper for the sessions of a report. wsdovra__EventDetail declares ActiveUsers with occurrence
// 1, so a sender without sessions should point it to an empty object: null would leave the element
// out altogether.
class wsdovra__SessionListObject
{
public:
    std::vector<wsdovra__EventUser*> Session 0;
    struct soap* soap;
};

class wsdovra__RoleListObject
{
public:
    std::vector<xsd__string_> Role 0;
    struct soap* soap;
};

class wsdovra__ResourceGroupListObject
{
public:
    std::vector<xsd__string_> ResourceGroup 0;
    struct soap* soap;
};

// Describes the reporting machine. SubnetMasks and Gateways are single texts in spite of their
// plural names, so several values have to share one text, and no serializer splits them. The
// optional numbers, the boolean and the times are plain values without an unset state.
class wsdovra__EventDetail
{
public:
    xsd__string_* TimeStamp 0;
    xsd__string_* Description 0;
    xsd__string_* Layer2Address 0;
    xsd__string_* Layer3Address 0;
    xsd__string_* SubnetMasks 0;
    xsd__string_* Gateways 0;
    xsd__int ServicePort 1;
    xsd__string_* SerialTag 0;
    xsd__string_* AssetTag 0;
    wsdovra__SessionListObject* ActiveUsers 1;
    xsd__string_* Hostname 0;
    wsdovra__RoleListObject* RoleList 1;
    xsd__boolean AutoEnable 1;
    xsd__string_* Bay 0;
    xsd__string_* Enclosure 0;
    xsd__string_* Rack 0;
    xsd__int OSLCID 0;
    xsd__string_* OSName 0;
    xsd__string_* OSServicePack 0;
    // A plain time_t cannot be null: 0 stands for 1 January 1970 UTC, not for an unknown time. The
    // same holds for OSInstallTime.
    xsd__dateTime OSBootTime 0;
    xsd__dateTime OSInstallTime 0;
    xsd__string_* EnclosureAddress 0;
    xsd__string_* EnclosureSerial 0;
    wsdovra__ResourceGroupListObject* ResourceGroupList 0;
    struct soap* soap;
};

// What RegisterEventL2 reports beyond RegisterEventL. EventStamp needs the 64-bit type; assigning
// it to one of the 32-bit aliases would drop its upper half.
class wsdovra__Extension2
{
public:
    wsdovra__ProtocolsListObject* Protocols 1;
    xsd__short Flags 1;
    xsd__unsignedLong_ EventStamp 1;
    struct soap* soap;
};

// State says what happened, Reason whether an event caused the report or somebody asked for it.
// The texts are wide, so code shared with the redirect requests has to convert Agent.
class _wsdovra__RegisterEventL
{
public:
    wsdovra__RemoteEvent_ State 1;
    wsdovra__EventDetail* Data 1;
    wsdovra__RemoteEventReason_ Reason 1;
    xsd__unsignedInt LCID 1;
    xsd__string_* Agent 1;
    struct soap* soap;
};

class _wsdovra__RegisterEventLResponse
{
public:
    wsdovra__GenericResult* RegisterEventLResult 1;
    struct soap* soap;
};

// ExtensionData stands between Data and Reason, its place in the schema order. Moving it to the
// end, where additions usually go, would change the message.
class _wsdovra__RegisterEventL2
{
public:
    wsdovra__RemoteEvent_ State 1;
    wsdovra__EventDetail* Data 1;
    wsdovra__Extension2* ExtensionData 1;
    wsdovra__RemoteEventReason_ Reason 1;
    xsd__unsignedInt LCID 1;
    xsd__string_* Agent 0;
    struct soap* soap;
};

class _wsdovra__RegisterEventL2Response
{
public:
    wsdovra__GenericResult* RegisterEventL2Result 1;
    struct soap* soap;
};

// ---------------------------------------------------------------------------
// Management API messages

class tarnixapi__TApiGenericReturn
{
public:
    // The outcome of a command is data in the reply, not a SOAP fault. A call can therefore
    // succeed while ErrorCode reports a failure, and both have to be checked.
    xsd__int ErrorCode 1;
    xsd__string* ErrorDescription 1;
    xsd__string* Message 1;
    struct soap* soap;
};

class tarnixapi__TApiGenericReturnList
{
public:
    std::vector<tarnixapi__TApiGenericReturn*> Returns 0;
    struct soap* soap;
};

// Names the targets of a command by friendly name; tarnixapi__ResourceIdsObject does so by ID.
// Each command request has room for both lists.
class tarnixapi__FriendlyNamesObject
{
public:
    std::vector<xsd__string> FriendlyName 0;
    struct soap* soap;
};

class tarnixapi__ResourceIdsObject
{
public:
    // Spelled ResourceID, while the wrapping element in the requests is ResourceId. XML names are
    // case-sensitive, so the two spellings must not be unified.
    std::vector<xsd__string> ResourceID 0;
    struct soap* soap;
};

class tarnixapi__AccessDeviceInformation
{
public:
    xsd__string* SerialNumber 1;
    struct soap* soap;
};

// IsDefault is an integer and not a boolean, so it is tested against 0.
class tarnixapi__MLOInformation
{
public:
    xsd__string* Name 1;
    xsd__int IsDefault 1;
    struct soap* soap;
};

class tarnixapi__MLOInformationList
{
public:
    std::vector<tarnixapi__MLOInformation*> MLOList 0;
    struct soap* soap;
};

// Mixes integers and booleans for its yes-or-no values: IsResource is an xsd:int, the two policy
// values are xsd:boolean. The last four element names are lower case and have to stay so to match
// on the wire.
class tarnixapi__LayoutInformation
{
public:
    xsd__int IsResource 1;
    xsd__string* Name 1;
    xsd__string* FriendlyName 1;
    xsd__boolean IsUsbDefault 1;
    xsd__boolean IsCommonPolicyDefault 1;
    xsd__int x 1;
    xsd__int y 1;
    xsd__int width 1;
    xsd__int height 1;
    struct soap* soap;
};

// UserID, SerialNumber and MonitorLayoutID apply to the whole list, so one save covers one user,
// device and layout. Layouts for a second device need a second call.
class tarnixapi__LayoutInformationList
{
public:
    xsd__string* UserID 1;
    xsd__string* SerialNumber 1;
    xsd__string* MonitorLayoutID 1;
    std::vector<tarnixapi__LayoutInformation*> LayoutList 0;
    struct soap* soap;
};

class tarnixapi__SaveLayoutResult
{
public:
    xsd__int ErrorCode 1;
    struct soap* soap;
};

class tarnixapi__CredentialsInformation
{
public:
    xsd__string* UserID 1;
    xsd__string* Password 1;
    struct soap* soap;
};

// Rejected credentials arrive as a normal reply with IsAuthenticated 0. The return value of the
// call shows just that the exchange worked and must not be taken for a successful logon.
// IsAdministrator is a separate answer.
class tarnixapi__CredentialsResult
{
public:
    xsd__int IsAuthenticated 1;
    xsd__int IsAdministrator 1;
    struct soap* soap;
};

// The three command requests have the same fields but need a class each, because the class name is
// the message element that selects the operation. User and password travel with every command, so
// none depends on an earlier call. A field added to one command is not added to the others.
class _tarnixapi__DoCommandLogoff
{
public:
    xsd__string* UserId 1;
    xsd__string* Password 1;
    tarnixapi__FriendlyNamesObject* ConnectionFriendlyName 1;
    tarnixapi__ResourceIdsObject* ResourceId 1;
    struct soap* soap;
};

// The list has room for one tarnixapi__TApiGenericReturn per target, so a reader should look at
// every entry and not just the first.
class _tarnixapi__DoCommandLogoffResponse
{
public:
    tarnixapi__TApiGenericReturnList* DoCommandLogoffResult 0;
    struct soap* soap;
};

class _tarnixapi__DoCommandReboot
{
public:
    xsd__string* UserId 1;
    xsd__string* Password 1;
    tarnixapi__FriendlyNamesObject* ConnectionFriendlyName 1;
    tarnixapi__ResourceIdsObject* ResourceId 1;
    struct soap* soap;
};

class _tarnixapi__DoCommandRebootResponse
{
public:
    tarnixapi__TApiGenericReturnList* DoCommandRebootResult 0;
    struct soap* soap;
};

class _tarnixapi__DoCommandPowercycle
{
public:
    xsd__string* UserId 1;
    xsd__string* Password 1;
    tarnixapi__FriendlyNamesObject* ConnectionFriendlyName 1;
    tarnixapi__ResourceIdsObject* ResourceId 1;
    struct soap* soap;
};

class _tarnixapi__DoCommandPowercycleResponse
{
public:
    tarnixapi__TApiGenericReturnList* DoCommandPowercycleResult 0;
    struct soap* soap;
};

// Asks by the serial number of a device. The reply lists layouts by name, each with its own
// default mark, and nothing in the types limits that mark to one entry.
class _tarnixapi__RequestMonitorLayoutIDs
{
public:
    tarnixapi__AccessDeviceInformation* AccessDevice 1;
    struct soap* soap;
};

class _tarnixapi__RequestMonitorLayoutIDsResponse
{
public:
    tarnixapi__MLOInformationList* RequestMonitorLayoutIDsResult 0;
    struct soap* soap;
};

// Sends a complete tarnixapi__LayoutInformationList. The reply holds an error code without a text,
// so a message for the user has to come from the caller.
class _tarnixapi__RequestSaveLayoutInformation
{
public:
    tarnixapi__LayoutInformationList* Layout 1;
    struct soap* soap;
};

class _tarnixapi__RequestSaveLayoutInformationResponse
{
public:
    tarnixapi__SaveLayoutResult* RequestSaveLayoutInformationResult 0;
    struct soap* soap;
};

class _tarnixapi__RequestValidateCredentials
{
public:
    tarnixapi__CredentialsInformation* Credentials 1;
    struct soap* soap;
};

class _tarnixapi__RequestValidateCredentialsResponse
{
public:
    tarnixapi__CredentialsResult* RequestValidateCredentialsResult 0;
    struct soap* soap;
};

// All four fields are 32-bit integers. ClientAddress is a text in wsdovra__EventUser, so a value
// from there cannot be assigned here without conversion.
class _tarnixapi__AccessRestriction
{
public:
    xsd__int AccessRestrictionID 1;
    xsd__int ClientAddress 1;
    xsd__int DayOfWeek 1;
    xsd__int TimeOfDay 1;
    struct soap* soap;
};

class _tarnixapi__AccessRestrictionResponse
{
public:
    tarnixapi__TApiGenericReturnList* AccessRestrictionResult 0;
    struct soap* soap;
};

// ---------------------------------------------------------------------------
// Operations. The response is a pointer: a null response sends the request
// and reads nothing back.

//gsoap wsdovra service method-action: RegisterEventL http://dovra.ostrel.example/allocation/RegisterEventL
int __wsdovra__RegisterEventL(_wsdovra__RegisterEventL* wsdovra__RegisterEventL, _wsdovra__RegisterEventLResponse* wsdovra__RegisterEventLResponse);
//gsoap wsdovra service method-action: RegisterEventL2 http://dovra.ostrel.example/allocation/RegisterEventL2
int __wsdovra__RegisterEventL2(_wsdovra__RegisterEventL2* wsdovra__RegisterEventL2, _wsdovra__RegisterEventL2Response* wsdovra__RegisterEventL2Response);
//gsoap wsdovra service method-action: RequestRedirectL http://dovra.ostrel.example/allocation/RequestRedirectL
int __wsdovra__RequestRedirectL(_wsdovra__RequestRedirectL* wsdovra__RequestRedirectL, _wsdovra__RequestRedirectLResponse* wsdovra__RequestRedirectLResponse);
//gsoap wsdovra service method-action: RequestRedirectByRoleL http://dovra.ostrel.example/allocation/RequestRedirectByRoleL
int __wsdovra__RequestRedirectByRoleL(_wsdovra__RequestRedirectByRoleL* wsdovra__RequestRedirectByRoleL, _wsdovra__RequestRedirectByRoleLResponse* wsdovra__RequestRedirectByRoleLResponse);
//gsoap wsdovra service method-action: RequestRedirectL2 http://dovra.ostrel.example/allocation/RequestRedirectL2
int __wsdovra__RequestRedirectL2(_wsdovra__RequestRedirectL2* wsdovra__RequestRedirectL2, _wsdovra__RequestRedirectL2Response* wsdovra__RequestRedirectL2Response);
//gsoap wsdovra service method-action: RequestRedirectByRoleL2 http://dovra.ostrel.example/allocation/RequestRedirectByRoleL2
int __wsdovra__RequestRedirectByRoleL2(_wsdovra__RequestRedirectByRoleL2* wsdovra__RequestRedirectByRoleL2, _wsdovra__RequestRedirectByRoleL2Response* wsdovra__RequestRedirectByRoleL2Response);
//gsoap wsdovra service method-action: RequestRedirectL3 http://dovra.ostrel.example/allocation/RequestRedirectL3
int __wsdovra__RequestRedirectL3(_wsdovra__RequestRedirectL3* wsdovra__RequestRedirectL3, _wsdovra__RequestRedirectL3Response* wsdovra__RequestRedirectL3Response);
//gsoap wsdovra service method-action: RequestRedirectByRoleL3 http://dovra.ostrel.example/allocation/RequestRedirectByRoleL3
int __wsdovra__RequestRedirectByRoleL3(_wsdovra__RequestRedirectByRoleL3* wsdovra__RequestRedirectByRoleL3, _wsdovra__RequestRedirectByRoleL3Response* wsdovra__RequestRedirectByRoleL3Response);
// Both messages are empty, so the return value is the whole outcome. With a response object the
// call also reads the reply and can report a fault from the service; with null it reports just
// whether sending worked.
int __wsdovra__Reconfigure(_wsdovra__Reconfigure* wsdovra__Reconfigure, _wsdovra__ReconfigureResponse* wsdovra__ReconfigureResponse);

//gsoap tarnixapi service method-action: RequestMonitorLayoutIDs http://dovra.ostrel.example/tarnixapi/RequestMonitorLayoutIDs
int __tarnixapi__RequestMonitorLayoutIDs(_tarnixapi__RequestMonitorLayoutIDs* tarnixapi__RequestMonitorLayoutIDs, _tarnixapi__RequestMonitorLayoutIDsResponse* tarnixapi__RequestMonitorLayoutIDsResponse);
//gsoap tarnixapi service method-action: RequestSaveLayoutInformation http://dovra.ostrel.example/tarnixapi/RequestSaveLayoutInformation
int __tarnixapi__RequestSaveLayoutInformation(_tarnixapi__RequestSaveLayoutInformation* tarnixapi__RequestSaveLayoutInformation, _tarnixapi__RequestSaveLayoutInformationResponse* tarnixapi__RequestSaveLayoutInformationResponse);
//gsoap tarnixapi service method-action: RequestValidateCredentials http://dovra.ostrel.example/tarnixapi/RequestValidateCredentials
int __tarnixapi__RequestValidateCredentials(_tarnixapi__RequestValidateCredentials* tarnixapi__RequestValidateCredentials, _tarnixapi__RequestValidateCredentialsResponse* tarnixapi__RequestValidateCredentialsResponse);
//gsoap tarnixapi service method-action: DoCommandLogoff http://dovra.ostrel.example/tarnixapi/DoCommandLogoff
int __tarnixapi__DoCommandLogoff(_tarnixapi__DoCommandLogoff* tarnixapi__DoCommandLogoff, _tarnixapi__DoCommandLogoffResponse* tarnixapi__DoCommandLogoffResponse);
//gsoap tarnixapi service method-action: DoCommandReboot http://dovra.ostrel.example/tarnixapi/DoCommandReboot
int __tarnixapi__DoCommandReboot(_tarnixapi__DoCommandReboot* tarnixapi__DoCommandReboot, _tarnixapi__DoCommandRebootResponse* tarnixapi__DoCommandRebootResponse);
//gsoap tarnixapi service method-action: DoCommandPowercycle http://dovra.ostrel.example/tarnixapi/DoCommandPowercycle
int __tarnixapi__DoCommandPowercycle(_tarnixapi__DoCommandPowercycle* tarnixapi__DoCommandPowercycle, _tarnixapi__DoCommandPowercycleResponse* tarnixapi__DoCommandPowercycleResponse);
//gsoap tarnixapi service method-action: AccessRestriction http://dovra.ostrel.example/tarnixapi/AccessRestriction
int __tarnixapi__AccessRestriction(_tarnixapi__AccessRestriction* tarnixapi__AccessRestriction, _tarnixapi__AccessRestrictionResponse* tarnixapi__AccessRestrictionResponse);
