#pragma once

// Holds the process's one gateway and the parameters to make it again. The
// connection manager replaces it on every connect (Create); the assignment
// thread, the session bar and the save-layout dialog fetch it (GetInstance,
// Current).
//
// Threads: any; the members are guarded by one mutex of their own, which is
// never held across a call. Create and Destroy never wait for a call of the
// gateway they replace: they disable it (a running call answers "*!ab0rt*")
// and drop the holder's share, and the gateway goes when the last caller
// that shares it (Current) lets it go. A pointer from GetInstance stays valid
// until the next Create or Destroy; it serves the thread that also replaces
// the gateway (the GUI thread). Another thread calls through Current.

#include "CxCommunication.h"

#include <memory>
#include <string>

namespace ostrel_dovra_clientlib {

class CxCommunicationSingleton
{
public:
    virtual ~CxCommunicationSingleton() = default;

    // The current gateway, made first from the stored parameters when there
    // is none (before any Create: empty address, LCID 0, resource endpoint).
    static CxCommunication* GetInstance();
    // The same, shared: it stays alive while the caller holds it, also after
    // a Create or Destroy.
    static std::shared_ptr<CxCommunication> Current();
    // Stores the parameters, disables and lets go of the current gateway and
    // makes a new one. caFile: the configured CertificateAuthorityFile (empty:
    // the system's authorities only); kept for GetInstance as well.
    static CxCommunication* Create(const std::string& url, const std::string& agentVersion, int lcid, int isClient,
                                   const CxSoapTimeouts* timeouts, const std::string& caFile = std::string());
    // The address as passed to the last Create ("" before it).
    static std::string GetUrl();
    // Disables and lets go of the current gateway, if any.
    static void Destroy();
};

} // namespace ostrel_dovra_clientlib
