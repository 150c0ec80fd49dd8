#pragma once

// Holds the process's one gateway and the parameters to make it again. The
// connection manager replaces it on every connect (Create); the assignment
// thread, the session bar and the save-layout dialog fetch it (GetInstance).
//
// Threads: any; the members are guarded by one mutex of their own. Create and
// Destroy wait for a call that the old gateway is running. A pointer from
// GetInstance stays valid until the next Create or Destroy; the owner of the
// connection flow keeps those apart from the calls it makes.

#include "CxCommunication.h"

#include <string>

class CxCommunicationSingleton
{
public:
    virtual ~CxCommunicationSingleton() = default;

    // The current gateway, made first from the stored parameters when there
    // is none (before any Create: empty address, LCID 0, resource endpoint).
    static CxCommunication* GetInstance();
    // Stores the parameters, destroys the current gateway and makes a new
    // one. caFile: the configured CertificateAuthorityFile (empty: the
    // system's authorities only); kept for GetInstance as well.
    static CxCommunication* Create(const std::string& url, const std::string& agentVersion, int lcid, int isClient,
                                   const CxSoapTimeouts* timeouts, const std::string& caFile = std::string());
    // The address as passed to the last Create ("" before it).
    static std::string GetUrl();
    // Deletes the current gateway, if any.
    static void Destroy();
};
