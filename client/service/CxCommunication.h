#pragma once

// The one gateway through which the client reaches the allocation service and
// its management API: turns the server address the user typed into the three
// endpoints, sets the process-wide SOAP context up (TLS with server
// authentication, time-outs, proxy), sends the assignment requests of the
// three generations, the management commands and the resource event report,
// and maps every failure to an error tag or a fixed failure value. Nothing is
// thrown for a service or transport failure.
//
// Threads: the assignment thread calls the GetAssignment operations, the GUI
// thread (or a worker it starts) the management operations. Every call has a
// SOAP context of its own (SoapCall), so calls of different threads never wait
// for each other and no lock is held across the network. A call made inside a
// SoapCallGroup::Scope (a request worker's canceller) can be ended at once from
// another thread; it then answers "*!ab0rt*" (or its failure value). Disable
// (the gateway is replaced) and the destructor make a call that is running
// answer "*!ab0rt*" when it returns; the destructor also ends such a call at
// once and never waits for it. From its first step a call holds everything it
// touches of its gateway (endpoints, agent, settings, the enabled flag, the
// running calls, the time-zone cache), so a call that ends after its gateway
// is gone touches nothing freed. The caller keeps the gateway alive until the
// operation has begun: the process's gateway is shared
// (CxCommunicationSingleton::Current) by whoever calls it from another thread.
// Results are values the caller owns; they refer to nothing of the SOAP
// context.

#include "CxAssignmentDocument.h"
#include "CxAuthenticationRecord.h"
#include "CxHardwareRecord.h"
#include "CxObject.h"
#include "CxRedirectResult.h"
#include "CxResourceEvent.h"
#include "ManagementRecords.h"
#include "SoapCall.h"
#include "TimeHelpers.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct soap;
class wsdovra__Policy;
class wsdovra__RedirectDocument;
class wsdovra__RedirectDocument2;
class wsdovra__RedirectDocument3;
class wsdovra__TIMEZONEINFORMATION;
class tarnixapi__TApiGenericReturnList;

namespace ostrel_dovra_clientlib {

// Network time-outs in seconds; 0 keeps the runtime's value. Filled from the
// configuration keys SendTimeout, ReceiveTimeout and ConnectTimeout.
struct CxSoapTimeouts
{
    int send = 0;
    int receive = 0;
    int connect = 0;
};

// Error tags of the assignment requests and the event report, compared
// literally by the callers.
namespace CxErrorTag {
constexpr const char* Abort = "*!ab0rt*";       // the gateway was disabled during the call
constexpr const char* Unknown = "*UNK*";        // HTTP 4xx, or an answer of unknown kind
constexpr const char* Connection = "*CONN*";    // the server cannot be reached
constexpr const char* StepDown = "*STEPDOWN*";  // the service does not know this generation
constexpr const char* Ssl = "*SSL*";            // no secure connection could be made
constexpr const char* NoHttps = "*NOHTTPS*";    // the server speaks no https, and credentials never go over http
constexpr const char* TlsSetup = "*TLSSETUP*";  // the client's own TLS set-up failed (its CA file cannot be read)
constexpr const char* Memory = "*MEM*";         // the event report ran out of memory
} // namespace CxErrorTag

class CxCommunication : public CxObject
{
public:
    // url: the server address as the user typed it; caFile (may be null): a
    // PEM file of authorities trusted besides the system's. Never waits for a
    // call of another gateway.
    CxCommunication(const std::string& url, const std::string& agentVersion, int lcid, int isClient,
                    const CxSoapTimeouts* timeouts, const char* caFile);
    // The same, with every call routed through an HTTP proxy.
    CxCommunication(const std::string& url, const std::string& proxyHost, int proxyPort,
                    const std::string& agentVersion, int lcid, int isClient, const CxSoapTimeouts* timeouts,
                    const char* caFile);
    virtual ~CxCommunication();
    CxCommunication(const CxCommunication&) = delete;
    CxCommunication& operator=(const CxCommunication&) = delete;

    // Sets m_ServerUrl and the three endpoints from a server address; the
    // argument is rewritten (lower case, scheme, trailing slash).
    void SetUrl(std::string& url);

    // The gateway is no longer the process's: a call that is running answers
    // "*!ab0rt*" (or its failure value) when it returns. Any thread.
    void Disable();

    // Assignment requests (generations 1 and 2). protocol: 0 Automatic,
    // 1 MsRdp, 3 OstrelLumo; availableProtocols (when automatic): bit value 1
    // MsRdp, 2 OstrelLumo; queryFlags go to the service unchanged.
    virtual CxRedirectResult GetAssignmentV1(const std::string& uid);
    virtual CxRedirectResult GetAssignmentV1(const std::string& uid, const std::string& role);
    virtual CxRedirectResultV2 GetAssignmentV2(const std::string& uid, int protocol, int availableProtocols,
                                               int queryFlags);
    virtual CxRedirectResultV2 GetAssignmentV2(const std::string& uid, const std::string& role, int protocol,
                                               int availableProtocols, int queryFlags);
    // Generation 3: with the credentials and the machine description; with a
    // role, no credentials and no query flags are sent. A request that
    // carries a password or a token goes over https whatever the address's
    // scheme ("*NOHTTPS*" when a server typed with http answers no TLS there);
    // every other request goes to the address as typed.
    virtual CxRedirectResultV3 GetAssignmentV3(const std::string& uid, const CxAuthenticationRecord& auth,
                                               const CxHardwareRecord& hardware, int protocol,
                                               int availableProtocols, int queryFlags);
    virtual CxRedirectResultV3 GetAssignmentV3(const std::string& uid, const CxHardwareRecord& hardware,
                                               const std::string& role, int protocol, int availableProtocols,
                                               int queryFlags);

    // Management commands on one session: 0 for success, else the SOAP error
    // of a failed call, the server's ErrorCode, or -1 for an answer without
    // a result. Sent over https.
    int DoCommandLogoff(std::string* userId, std::string* password, std::string resourceId,
                        std::string friendlyName);
    int DoCommandReboot(std::string* userId, std::string* password, std::string resourceId,
                        std::string friendlyName);
    int DoCommandCyclePower(std::string* userId, std::string* password, std::string resourceId,
                            std::string friendlyName);
    CxGenericReturn AccessRestriction(int accessRestrictionId, int clientAddress, int dayOfWeek, int timeOfDay);
    // The monitor layouts the server knows for this access device (by its
    // SerialNumber); a failure gives the one entry {"***ERROR***", 1}.
    std::vector<CxMonitorLayoutEntry> GetMonitorLayoutIDs(const CxHardwareRecord& hardware);
    // The server's ErrorCode, or -99 when the call failed.
    int SetLayoutInformation(const CxLayoutRecord& layout);
    // Writes both flags in every case (false after a failed call).
    void ValidateCredentials(std::string* userId, std::string* password, bool* isAuthenticated,
                             bool* isAdministrator);

    // Reports a resource's state: 1 and "OK" when accepted; the service's
    // Code (-1 for 0) and its description when not; -1 and an error tag or
    // fault text when the call failed.
    int RegisterEventV2(const CxResourceEvent& event, int reason, std::string& resultText);

    // Writes what a received policy carries into settings (which the caller
    // reset); generation 1, 2 or 3 decides which elements count.
    static void ConvertPolicy(const wsdovra__Policy* policy, CxSessionSettings& settings, unsigned generation);
    // Copies the local time zone into a request's TimeZone, whose dates the
    // caller has set; the two names go into the caller's texts, to which the
    // request then points.
    static void ConvertTimeZone(const TIME_ZONE_INFORMATION& local, wsdovra__TIMEZONEINFORMATION& request,
                                std::string& daylightName, std::string& standardName);
    // Each byte becomes one wide character of that byte's value (0 to 255).
    static std::wstring ToWideString(std::string text);

    // The assignment thread's working documents (see CxAssignmentDocument.h).
    static CxAssignmentDocumentV1 m_DocumentV1;
    static CxAssignmentDocumentV2 m_DocumentV2;
    static CxAssignmentDocumentV3 m_DocumentV3;

private:
    uint16_t m_Lcid = 0;
    int m_IsClient = 0;
    std::string m_ServerUrl;           // the address as given; named in the ALERT lines
    std::string m_Url;                 // allocation-service endpoint
    std::string m_Url_TarnixApi;       // management endpoint with m_Url's scheme
    std::string m_Url_SecureTarnixApi; // management endpoint over https
    std::string m_AgentVersion;
    SoapContextSettings m_SoapSettings; // how every call's context is made

    enum class Generation
    {
        V1 = 1,
        V2 = 2,
        V3 = 3
    };
    class Operation;
    struct CallState;
    struct TimeZoneElement;

    void Construct(const std::string& url, const std::string& agentVersion, int lcid, int isClient,
                   const CxSoapTimeouts* timeouts, const char* caFile, const std::string& proxyHost,
                   int proxyPort);
    // The https form of an endpoint ("s" inserted before "://").
    static std::string SecureForm(const std::string& url);
    // The debug line of a TLS set-up that failed, naming the CA file.
    static void LogTlsSetupFailure(const std::string& caFile, const std::string& reason);

    // The operations' steps after their first one (an Operation made from the
    // gateway) are static: they reach the gateway only through the
    // operation, which holds what they need of it.

    // One assignment request of any generation: builds the request (fill()
    // adds what the generation has beyond user id, LCID, agent and time
    // zone), calls, and maps the outcome into the result. secret: the request
    // carries a password or a token (it then goes over https).
    template <typename Result, typename Request, typename Response, typename Document, typename Fill>
    static Result RedirectRequest(Operation& operation, Generation generation, bool withRole, bool secret,
                                  const char* operationName, const std::string& callLine,
                                  int (*call)(struct soap*, const char*, const char*, Request*, Response*),
                                  Document* Response::*document, Fill&& fill);
    // The Error text of a failed assignment request, and its log lines. url
    // is the gateway's address, endpoint where the request went (its https
    // form for a request with credentials).
    static std::string HardErrorText(int code, Generation generation, bool withRole,
                                     const std::string& url, const std::string& endpoint,
                                     struct soap* soap);
    static void LogHardError(const Operation& operation, Generation generation, bool withRole,
                             const std::string& error);
    // "wsdovra__RequestRedirectL3()" and the like, for the log lines.
    static const char* RequestName(Generation generation);
    // The answer's document into the result, by its kind; server names the
    // server in the ALERT line of an error document.
    static void ReadDocument(const wsdovra__RedirectDocument* document, CxRedirectResult& result,
                             Generation generation, bool withRole, const std::string& server);
    static void ReadDocument(const wsdovra__RedirectDocument2* document, CxRedirectResultV2& result,
                             Generation generation, bool withRole, const std::string& server);
    static void ReadDocument(const wsdovra__RedirectDocument3* document, CxRedirectResultV3& result,
                             Generation generation, bool withRole, const std::string& server);
    template <typename Result, typename Document>
    static void ReadSingleTarget(const Document* document, Result& result, Generation generation, bool withRole,
                                 const std::string& server);
    static int RegisterEvent(Operation& operation, const CxResourceEvent& event, int reason,
                             std::string& resultText);
    // The result text of a failed event report.
    static std::string EventErrorText(int code, struct soap* soap);
    template <typename Request, typename Response>
    static int SessionCommand(Operation& operation, const char* operationName, const char* caller,
                              std::string* userId, std::string* password, const std::string& resourceId,
                              const std::string& friendlyName,
                              int (*call)(struct soap*, const char*, const char*, Request*, Response*),
                              tarnixapi__TApiGenericReturnList* Response::*result);
    static CxGenericReturn Restriction(Operation& operation, int accessRestrictionId, int clientAddress,
                                       int dayOfWeek, int timeOfDay);
    static std::vector<CxMonitorLayoutEntry> MonitorLayouts(Operation& operation, const CxHardwareRecord& hardware);
    static int SaveLayout(Operation& operation, const CxLayoutRecord& layout);
    static void CheckCredentials(Operation& operation, std::string* userId, std::string* password,
                                 bool* isAuthenticated, bool* isAdministrator);
    static void LogManagementFailure(const Operation& operation, int code, bool alert);

    // What the calls touch of the gateway while they run; each call shares it.
    std::shared_ptr<CallState> m_CallState;
};

} // namespace ostrel_dovra_clientlib
