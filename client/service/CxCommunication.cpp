/*
 * Turns a typed server address into the endpoints that requests go to, keeps the settings from
 * which each call's SOAP context is made, and maps a failed call to an error tag or fault text.
 * Both constructors go through Construct, which derives the endpoints and creates the CallState
 * that every Operation shares. That shared state carries the enabled flag, the running calls and
 * the time-zone cache, so it can outlive the gateway. The Operation methods here reach the cache
 * only under its mutex.
 */
#include "CxCommunication.h"

#include "AllocationH.h"
#include "AsciiCase.h"
#include "CxCommunicationOperation.h"
#include "DebugLog.h"
#include "StringUtils.h"

namespace ostrel_dovra_clientlib {

CxAssignmentDocumentV1 CxCommunication::m_DocumentV1;
CxAssignmentDocumentV2 CxCommunication::m_DocumentV2;
CxAssignmentDocumentV3 CxCommunication::m_DocumentV3;

namespace {

// The https form of an endpoint: "s" before "://" unless it already is one.
std::string secureForm(const std::string& url)
{
    if (url.compare(0, 8, "https://") == 0)
        return url;
    const size_t scheme = url.find("://");
    return scheme == std::string::npos ? url : url.substr(0, scheme) + "s" + url.substr(scheme);
}

} // namespace

CxCommunication::TimeZoneElement::TimeZoneElement()
{
    // The element points into this same object, so it must be used in place: a copy would still
    // point to the dates of the original.
    element.StandardDate = &standardDate;
    element.DaylightDate = &daylightDate;
}

CxCommunication::CxCommunication(const std::string& url, const std::string& agentVersion, int lcid, int isClient,
                                 const CxSoapTimeouts* timeouts, const char* caFile)
{
    Construct(url, agentVersion, lcid, isClient, timeouts, caFile, std::string(), 0);
    CxDebugLog("Created SOAP object with target url = %s\n", m_Url.c_str());
}

CxCommunication::CxCommunication(const std::string& url, const std::string& proxyHost, int proxyPort,
                                 const std::string& agentVersion, int lcid, int isClient,
                                 const CxSoapTimeouts* timeouts, const char* caFile)
{
    Construct(url, agentVersion, lcid, isClient, timeouts, caFile, proxyHost, proxyPort);
    CxDebugLog("Created SOAP object with target url = %s, proxy = %s, proxyport = %ld\n", m_Url.c_str(),
               proxyHost.c_str(), static_cast<long>(proxyPort));
}

void CxCommunication::Construct(const std::string& url, const std::string& agentVersion, int lcid, int isClient,
                                const CxSoapTimeouts* timeouts, const char* caFile, const std::string& proxyHost,
                                int proxyPort)
{
    // Must precede SetUrl, which picks the client or the resource path by this flag.
    m_IsClient = isClient;
    // SetUrl rewrites its argument, so it gets a copy and the caller's text stays intact.
    std::string address = url;
    SetUrl(address);
    m_AgentVersion = agentVersion;
    // Only the low 16 bits are kept: 0x10409 becomes 0x0409.
    m_Lcid = static_cast<uint16_t>(lcid & 0xFFFF);
    m_CallState = std::make_shared<CallState>();

    if (caFile)
        m_SoapSettings.caFile = TrimString(caFile);
    if (timeouts) {
        m_SoapSettings.sendTimeout = timeouts->send;
        m_SoapSettings.receiveTimeout = timeouts->receive;
        m_SoapSettings.connectTimeout = timeouts->connect;
    }
    m_SoapSettings.proxyHost = proxyHost;
    m_SoapSettings.proxyPort = proxyPort;

    // Server authentication is always required over https; a CA file that
    // cannot be used shows now, and then on every https call.
    CxDebugLog("SSL Authentication is: %ld", 1L);
    // Made only after the CA file is in the settings, since it tests exactly what later calls will
    // use. A failure is logged and construction goes on.
    const SoapCall probe(m_SoapSettings);
    if (!probe.TlsReady())
        LogTlsSetupFailure(m_SoapSettings.caFile, probe.TlsFailure());
}

CxCommunication::~CxCommunication()
{
    // A call that still runs (made through a plain pointer from another
    // thread) holds its own share of what it touches: it is ended at once
    // and answers "*!ab0rt*", and nothing here waits for it.
    m_CallState->enabled = 0;
    // The flag is cleared first, so a call woken by the abort already finds the gateway disabled.
    m_CallState->runningCalls.Abort();
}

void CxCommunication::Disable()
{
    // Unlike the destructor, this leaves running calls to finish on their own.
    m_CallState->enabled = 0;
}

void CxCommunication::LogTlsSetupFailure(const std::string& caFile, const std::string& reason)
{
    if (caFile.empty())
        CxDebugLog("CxCommunication: the TLS set-up failed (%s); https calls will fail\n", reason.c_str());
    else
        CxDebugLog("CxCommunication: the certificate authority file %s cannot be used (%s); https calls will "
                   "fail\n",
                   caFile.c_str(), reason.c_str());
}

void CxCommunication::SetUrl(std::string& url)
{
    // Stored before the rewriting below, so it keeps the typed letter case and may lack a scheme.
    m_ServerUrl = url;
    url = AsciiCase::lowered(url);
    if (url.compare(0, 7, "http://") != 0 && url.compare(0, 8, "https://") != 0)
        url = "http://" + url;
    if (url.empty() || url.back() != '/')
        url += '/';

    const size_t scheme = url.find("://");
    const size_t pathStart = url.find('/', scheme + 3);
    const std::string base = pathStart == std::string::npos ? url : url.substr(0, pathStart);

    m_Url = base + (m_IsClient ? "/client/query.asmx" : "/resource/query.asmx");
    m_Url_TarnixApi = base + "/api/api.asmx";
    m_Url_SecureTarnixApi = secureForm(m_Url_TarnixApi);
    CxDebugLog("m_Url = %s\n", m_Url.c_str());
    CxDebugLog("m_Url_TarnixApi = %s\n", m_Url_TarnixApi.c_str());
    CxDebugLog("m_Url_SecureTarnixApi = %s\n", m_Url_SecureTarnixApi.c_str());
}

void CxCommunication::Operation::FillTimeZone(TimeZoneElement& zone)
{
    // Calls on several threads share the cache. The mutex is not recursive, so SystemTime must not
    // be called while it is held here.
    std::lock_guard<std::mutex> lock(m_state->timeZoneMutex);
    TIME_ZONE_INFORMATION local{};
    // On -1 the zone's names and element are left as the caller passed them.
    if (GetTimeZoneInformation(&m_state->timeZoneCache, &local) != -1)
        ConvertTimeZone(local, zone.element, zone.daylightName, zone.standardName);
}

void CxCommunication::Operation::SystemTime(SYSTEMTIME* now)
{
    std::lock_guard<std::mutex> lock(m_state->timeZoneMutex);
    GetSystemTime(&m_state->timeZoneCache, now);
}

std::string CxCommunication::HardErrorText(int code, Generation generation, bool withRole,
                                           const std::string& url, const std::string& endpoint,
                                           struct soap* soap)
{
    // The order of the tests matters: HTTP 4xx wins for every generation, and the fault text is
    // read only when no tag fits.
    if (code >= 400 && code <= 499)
        return CxErrorTag::Unknown;
    // A generation 1 request has nothing lower to step down to, so these codes go on to the fault
    // text at the end.
    if (generation != Generation::V1 && (code == SOAP_FAULT || code == SOAP_NO_METHOD || code == SOAP_VERSIONMISMATCH))
        return CxErrorTag::StepDown;
    // A connection that fails to open is a connection failure, except for the
    // request with credentials to an address of scheme https, where it tells
    // of the secure connection (a connection or TLS failure of an https
    // server).
    if (code == SOAP_TCP_ERROR) {
        const bool https = AsciiCase::lowered(url).find("https://") != std::string::npos;
        return generation == Generation::V3 && !withRole && https ? CxErrorTag::Ssl
                                                                  : CxErrorTag::Connection;
    }
    if (generation == Generation::V3 && !withRole && code == SOAP_SSL_ERROR)
        return SoapCall::IsHttps(endpoint) ? CxErrorTag::Ssl : CxErrorTag::Connection;
    // Also reached by TLS errors of requests without credentials; an empty fault text counts as a
    // connection failure.
    const std::string fault = TrimmedCString(*soap_faultstring(soap));
    return fault.empty() ? std::string(CxErrorTag::Connection) : fault;
}

std::wstring CxCommunication::ToWideString(std::string text)
{
    std::wstring wide;
    wide.reserve(text.size());
    // Without the unsigned step, byte 0xE9 would be sign-extended where char is signed, instead of
    // giving 0x00E9. Nothing is decoded: a two-byte UTF-8 letter becomes two wide characters.
    for (const char c : text)
        wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return wide;
}

std::string CxCommunication::SecureForm(const std::string& url)
{
    return secureForm(url);
}

} // namespace ostrel_dovra_clientlib
