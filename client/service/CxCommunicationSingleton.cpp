#include "CxCommunicationSingleton.h"

#include <mutex>

namespace {

struct SingletonState
{
    std::mutex mutex;
    CxCommunication* instance = nullptr;
    std::string url;
    std::string agentVersion;
    int lcid = 0;
    int isClient = 0;
    CxSoapTimeouts timeouts;
    std::string caFile;
};

SingletonState& state()
{
    static SingletonState s;
    return s;
}

CxCommunication* instanceLocked(SingletonState& s)
{
    if (!s.instance)
        s.instance = new CxCommunication(s.url, s.agentVersion, s.lcid, s.isClient, &s.timeouts,
                                         s.caFile.empty() ? nullptr : s.caFile.c_str());
    return s.instance;
}

void destroyLocked(SingletonState& s)
{
    delete s.instance;
    s.instance = nullptr;
}

} // namespace

CxCommunication* CxCommunicationSingleton::GetInstance()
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
    std::lock_guard<std::mutex> lock(s.mutex);
    s.url = url;
    s.agentVersion = agentVersion;
    s.lcid = lcid;
    s.isClient = isClient;
    s.timeouts = timeouts ? *timeouts : CxSoapTimeouts();
    s.caFile = caFile;
    destroyLocked(s);
    return instanceLocked(s);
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
    std::lock_guard<std::mutex> lock(s.mutex);
    destroyLocked(s);
}
