/*
 * Brings up one automation session with the receiver over Ice and wraps the later calls to it. The
 * order of the start-up is fixed: the endpoint reader supplies the adapter's address, the adapter
 * must exist before a sink can be registered, and the receiver session must exist before its sink
 * is added. Calls go either through the process-wide proxy of LumoAppProxySingleton or through
 * this object's own m_Session. A failed start-up is logged and not passed on, so later methods
 * have to cope with members that were not filled.
 */
#include "LumoClientApplication.h"

#include "CxLumoReceiverAppEvents.h"
#include "CxLumoReceiverSessionEvents.h"
#include "DebugLog.h"
#include "IceExceptionName.h"
#include "IceTralvicEndpoint.h"
#include "LumoAppProxySingleton.h"
#include "LumoCommunicatorSingleton.h"
#include "LumoLumolibMutexSingleton.h"
#include "LumoProcessSingleton.h"
#include "StaticLock.h"

#include <Ice/Communicator.h>
#include <Ice/LocalException.h>
#include <IceUtil/UUID.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

using ostrel_dovra_clientlib::CxLumoReceiverAppEvents;
using ostrel_dovra_clientlib::CxLumoReceiverSessionEvents;

namespace {

void setupFailed(const std::string& text, bool debugToo)
{
    _g_SysLog("Connection attempt FAILED: [%s]", text.c_str());
    if (debugToo)
        CxDebugLog("Connection attempt FAILED: [%s]\n", text.c_str());
}

// The pieces of text between separators, empty ones dropped.
std::vector<std::string> pieces(const std::string& text, char separator)
{
    std::vector<std::string> result;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            result.push_back(text.substr(start, end - start));
        // For "5.1" split at '.', start runs 0, 2, 4; 4 is past the size 3 and ends the loop.
        start = end + 1;
    }
    return result;
}

} // namespace

LumoClientApplication::LumoClientApplication(CxLumoReceiverAppEvents* appEvents,
                                             CxLumoReceiverSessionEvents* sessionEvents, int flags)
{
    // Held until the constructor returns, so the process start and the whole set-up run under one
    // lock.
    StaticLock<LumoLumolibMutexSingleton> lock;
    try {
        LocateReceiverDirectory();
        GetLibraryDirectory();
        m_Endpoint = std::make_unique<IceTralvicEndpoint>();
        m_Endpoint->m_InstallDirectory = m_ReceiverDirectory;
        m_IcePropsFilePath = GetIcePropsFilePath();
        m_IsSetUp = false;
        // The bits are independent: flags 3 sets both options, 2 only the hidden dialogs.
        m_DisableSplash = (flags & 1) != 0;
        m_HideAuthenticationDialogs = (flags & 2) != 0;
        m_IsActive = true;
        StartReceiverProcess();
        // Virtual calls made during construction do not reach overrides of a derived class, so the
        // steps run here are this class's own.
        LumoClientApplication::setupApplication(appEvents, sessionEvents);
    } catch (...) {
        // Because nothing leaves the constructor, the object counts as built and its destructor
        // will run, which detaches the holders.
        _g_SysLog("Exception caught when trying to initialize a new LumoClientApplication");
    }
}

LumoClientApplication::~LumoClientApplication()
{
    // The holders must not keep a reader that is about to go.
    if (LumoCommunicatorSingleton::GetEndpoint() == m_Endpoint.get()) {
        // One comparison serves both holders because CreateObjectAdapter sets them as a pair. If a
        // later client has put its own reader there, it stays.
        LumoCommunicatorSingleton::SetEndpoint(nullptr);
        LumoAppProxySingleton::SetEndpoint(nullptr);
    }
}

void LumoClientApplication::setupApplication(CxLumoReceiverAppEvents* appEvents,
                                             CxLumoReceiverSessionEvents* sessionEvents)
{
    // Set before the steps and not taken back by the handlers below: true means that the set-up
    // was entered, not that it succeeded.
    m_IsSetUp = true;
    try {
        CreateObjectAdapter();
        AddApplicationEventHandler(appEvents);
        BeforeStart();
        Start();
        CreateReceiverSession();
        AddSessionEventHandler(sessionEvents);
    } catch (const Ice::ConnectionRefusedException&) {
        setupFailed("Connection refused.  tralvic may not have started properly (WORDSMITH ME)", false);
    } catch (const Ice::EndpointParseException& e) {
        setupFailed("LumoClientApplication::setupApplication: ICE::EndpointParseException caught: " + e.str, false);
    } catch (const IceUtil::Exception& e) {
        // This handler must stay behind the two specific ones: their types derive from
        // IceUtil::Exception and would otherwise end here without their own text.
        setupFailed("LumoClientApplication::setupApplication: ICE Exception caught: " + IceExceptionName(e), false);
    } catch (const std::bad_alloc&) {
        setupFailed("Memory Allocation Error", true);
    } catch (...) {
        setupFailed("Unknown Exception Caught", true);
    }
}

void LumoClientApplication::CreateObjectAdapter()
{
    waitForIcePropsFile();
    LumoCommunicatorSingleton::SetEndpoint(m_Endpoint.get());
    LumoAppProxySingleton::SetEndpoint(m_Endpoint.get());
    const std::string endpoint = m_Endpoint->GetAdapterEndpoint();
    // Adapter names must be unique within a communicator, and the sessions share one, hence the
    // UUID.
    m_Adapter = LumoCommunicatorSingleton::GetInstance()->createObjectAdapterWithEndpoints(
        IceUtil::generateUUID(), endpoint);
    // Requests are not dispatched before the activation, so it precedes the registration of the
    // sinks.
    m_Adapter->activate();
}

void LumoClientApplication::AddApplicationEventHandler(CxLumoReceiverAppEvents* sink)
{
    if (!m_Adapter)
        throw IceUtil::NullHandleException(__FILE__, __LINE__);
    // The unchecked cast makes no remote call; the type is known because the servant is ours. The
    // adapter keeps a counted reference to the sink.
    m_AppEventsProxy = ZyrTralvic::IIceAppEventsPrx::uncheckedCast(m_Adapter->addWithUUID(sink));
    // GetInstance may return an empty proxy; using it throws NullHandleException, which
    // setupApplication logs like other Ice failures.
    LumoAppProxySingleton::GetInstance()->AddEventHandler(m_AppEventsProxy);
}

void LumoClientApplication::Start()
{
    // One copy serves both calls, so they reach the same object even if the holder is released in
    // between.
    ZyrTralvic::IIceAppPrx app = LumoAppProxySingleton::GetInstance();
    if (m_DisableSplash)
        app->DisableSplash();
    app->Start();
}

void LumoClientApplication::CreateReceiverSession()
{
    // The calls fill m_Session and then m_VirtualDisplay as out parameters; the display is
    // requested from the session, so the order cannot change.
    LumoAppProxySingleton::GetInstance()->CreateReceiverSession(m_Session);
    m_Session->CreateVirtualDisplay(m_VirtualDisplay);
    if (m_HideAuthenticationDialogs)
        m_Session->HideAuthenticationDialogs();
    else
        m_Session->ShowAuthenticationDialogs();
}

void LumoClientApplication::AddSessionEventHandler(CxLumoReceiverSessionEvents* sink)
{
    if (!sink)
        return;
    if (!m_Adapter)
        throw IceUtil::NullHandleException(__FILE__, __LINE__);
    m_SessionEventsProxy = ZyrTralvic::IIceSessionEventsPrx::uncheckedCast(m_Adapter->addWithUUID(sink));
    m_Session->AddEventHandler(m_SessionEventsProxy);
    sink->SetSession(m_Session, LumoProcessSingleton::GetInstance());
}

void LumoClientApplication::GetVersion(std::string& version)
{
    try {
        LumoAppProxySingleton::GetInstance()->GetVersion(version);
    } catch (...) {
        // No receiver to ask: the text stays as it was.
    }
}

void LumoClientApplication::disconnect()
{
    CxDebugLog("LumoClientApplication::disconnect()\n");
    // Empty when the start-up failed before the receiver session was created.
    if (!m_Session)
        return;
    try {
        m_Session->Disconnect();
    } catch (...) {
        // The session or the receiver has gone already.
    }
}

void LumoClientApplication::Stop()
{
    try {
        // This goes to the shared application object, so unlike disconnect it is not limited to
        // this session.
        LumoAppProxySingleton::GetInstance()->Stop();
    } catch (...) {
        // The receiver has gone already.
    }
}

void LumoClientApplication::Shutdown()
{
    // Cleared first, so it is false even when StopReceiverProcess throws to the caller.
    m_IsSetUp = false;
    StopReceiverProcess();
}

void LumoClientApplication::SetProperty(const std::string& name, const std::string& value)
{
    // A substring match, so a name with a session prefix such as "Tralvic.Session.2.Mic.IsEnabled"
    // is gated too.
    const bool gated = name.find("IsMatchReceiverPhysicalDisplaysEnabled") != std::string::npos ||
                       name.find("Mic.IsEnabled") != std::string::npos;
    // The receiver is asked for its version only for gated names. When it cannot be asked the
    // answer is false and the setting is skipped.
    if (gated && !isLumoReceiverVersionAtLeast("5.1.3")) {
        CxDebugLog("LumoClientApplication::SetProperty( %s, %s ): Lumo 5.1.3 or later is required to set this "
                   "property\n",
                   name.c_str(), value.c_str());
        return;
    }
    try {
        LumoAppProxySingleton::GetInstance()->SetProperty(name, value);
        CxDebugLog("LumoClientApplication::SetProperty( %s, %s )\n", name.c_str(), value.c_str());
    } catch (...) {
        CxDebugLog("LumoClientApplication::SetProperty( %s, %s ) : Exception Thrown\n", name.c_str(), value.c_str());
    }
}

void LumoClientApplication::GetProperty(const std::string& name, std::string& value)
{
    try {
        std::string text;
        LumoAppProxySingleton::GetInstance()->GetProperty(name, text);
        // Assigned only after the call has returned, so an exception leaves value untouched.
        value = text;
    } catch (...) {
        CxDebugLog("LumoClientApplication::GetProperty( %s ) : Exception Thrown\n", name.c_str());
    }
}

void LumoClientApplication::GetProperty(const std::string& name, int& value)
{
    std::string text;
    bool answered = false;
    try {
        LumoAppProxySingleton::GetInstance()->GetProperty(name, text);
        answered = true;
    } catch (...) {
        CxDebugLog("LumoClientApplication::GetProperty( %s ) : Exception Thrown\n", name.c_str());
    }
    // strtol stops at the first character that does not fit: "48k" gives 48, "yes" gives 0.
    if (answered)
        value = static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

bool LumoClientApplication::isLumoReceiverVersionAtLeast(std::string wanted)
{
    std::string text;
    GetVersion(text);
    // "Lumo: Version 5.4.5" is cut to " Version 5.4.5", whose words are "Version" and "5.4.5".
    if (text.find(':') != std::string::npos) {
        const std::vector<std::string> parts = pieces(text, ':');
        text = parts.size() > 1 ? parts[1] : std::string();
    }
    const std::vector<std::string> words = pieces(text, ' ');
    if (words.empty()) {
        CxDebugLog("LumoClientApplication::isLumoReceiverVersionAtLeast( ): Connection to Lumo seems to have "
                   "failed\n");
        return false;
    }
    // The release is the word after "Version"; a text without it tells nothing.
    return words.size() > 1 && isVersionAtLeast(words[1], wanted);
}

bool LumoClientApplication::isVersionAtLeast(std::string version, std::string wanted)
{
    // "5.4.5" becomes 5004005 and "5.1.3" becomes 5001003. The order holds while the second and
    // third fields stay below 1000; "5.1000" would equal "6". Fields after the third are ignored.
    auto weighted = [](const std::string& text) {
        const std::vector<std::string> fields = pieces(text, '.');
        uint32_t sum = 0;
        const uint32_t weights[3] = {1000000u, 1000u, 1u};
        for (size_t i = 0; i < 3 && i < fields.size(); ++i)
            sum += static_cast<uint32_t>(std::strtol(fields[i].c_str(), nullptr, 10)) * weights[i];
        return sum;
    };
    return weighted(version) >= weighted(wanted);
}
