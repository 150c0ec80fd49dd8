/*
 * Keeps one gateway and builds it on demand from a stored set of parameters. Each fetch locks the
 * same state, and the one that finds no instance makes it. Create stores the new parameters and
 * takes the old instance out in one locked step, disables it unlocked, then locks again to hand
 * out the new one. Destroy leaves the parameters, so a later fetch makes a gateway from them
 * again.
 */
#include "CxCommunicationSingleton.h"

#include <mutex>

namespace ostrel_dovra_clientlib {

namespace {

struct SingletonState
{
    std::mutex mutex;
    std::shared_ptr<CxCommunication> instance;
    std::string url;
    std::string agentVersion;
    int lcid = 0;
    int isClient = 0;
    CxSoapTimeouts timeouts;
    std::string caFile;
};

SingletonState& state()
{
    // Constructed on first use; the language lets just one thread do it, so the mutex exists
    // before anyone locks it.
    static SingletonState s;
    return s;
}

// The caller must hold s.mutex, or two threads could each find no instance and make one. The
// reference points into the shared state: copy it or read it before unlocking.
const std::shared_ptr<CxCommunication>& instanceLocked(SingletonState& s)
{
    if (!s.instance)
        s.instance = std::make_shared<CxCommunication>(s.url, s.agentVersion, s.lcid, s.isClient, &s.timeouts,
                                                       s.caFile.empty() ? nullptr : s.caFile.c_str());
    return s.instance;
}

// The gateway is no longer the process's; it goes now unless a caller still
// shares it. Outside the lock: its destructor ends the gateway's running
// calls (it waits for none of them), and that is no work for the lock.
void retire(std::shared_ptr<CxCommunication> gateway)
{
    if (gateway)
        gateway->Disable();
}

} // namespace

CxCommunication* CxCommunicationSingleton::GetInstance()
{
    SingletonState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return instanceLocked(s).get();
}

std::shared_ptr<CxCommunication> CxCommunicationSingleton::Current()
{
    SingletonState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return instanceLocked(s);
}

CxCommunication* CxCommunicationSingleton::Create(const std::string& url, const std::string& agentVersion, int lcid,
                                                  int isClient, const CxSoapTimeouts* timeouts,
                                                  const std::string& caFile)
{
    SingletonState& s = state();
    std::shared_ptr<CxCommunication> old;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.url = url;
        s.agentVersion = agentVersion;
        s.lcid = lcid;
        s.isClient = isClient;
        s.timeouts = timeouts ? *timeouts : CxSoapTimeouts();
        s.caFile = caFile;
        // The move leaves the stored pointer empty, which is what makes instanceLocked build from
        // the new parameters.
        old = std::move(s.instance);
    }
    retire(std::move(old));
    // Another thread may have fetched between the two locks; its gateway already has the new
    // parameters and is returned here.
    std::lock_guard<std::mutex> lock(s.mutex);
    return instanceLocked(s).get();
}

std::string CxCommunicationSingleton::GetUrl()
{
    SingletonState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.url;
}

void CxCommunicationSingleton::Destroy()
{
    SingletonState& s = state();
    std::shared_ptr<CxCommunication> old;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        old = std::move(s.instance);
    }
    retire(std::move(old));
}

} // namespace ostrel_dovra_clientlib
