#pragma once

// The common base of the two launchers (rdesktop and the receiver), and the
// one place that picks a launcher from an assignment's session protocol.
//
// A launcher serves one connection attempt: the connection thread makes it
// with Create, calls the Connect of the concrete class once (it returns when
// the session is over) and deletes it. Probe objects, made with a launcher's
// constructor without arguments, only answer IsAvailable. One thread uses a
// launcher at a time, but for Stop, which any thread may call while Connect
// runs; Create and IsClientVersionAtLeast run on any thread.

#include "CxObject.h"
#include "CxSessionSettings.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ostrel_dovra_clientlib {

class CxRemoteClient : public CxObject
{
public:
    virtual ~CxRemoteClient();
    CxRemoteClient(const CxRemoteClient&) = delete;
    CxRemoteClient& operator=(const CxRemoteClient&) = delete;

    // Whether the launcher's outside program is installed and usable here.
    virtual bool IsAvailable() = 0;
    // The client's end: the session that Connect runs, or is about to run,
    // ends soon (what it waits for ends at once) and Connect returns. Any
    // thread; returns at once.
    virtual void Stop() = 0;

    // The launcher for a protocol code: 0 (Automatic) and 3 the receiver's,
    // every other code rdesktop's. Settings, user and domain are copied; the
    // caller owns the result.
    static std::unique_ptr<CxRemoteClient> Create(int protocol, const CxSessionSettings& settings,
                                                  const std::string& user, const std::string& domain);

    // False while no version was detected; else whether the detected version
    // is minimum ("1.4.0") or later.
    bool IsClientVersionAtLeast(const std::string& minimum) const;

    const std::string& GetVersion() const { return m_Version; }

protected:
    CxRemoteClient() = default;

    int32_t m_Protocol = 0;  // 1 for rdesktop, 3 for the receiver
    std::string m_Version;   // the outside program's version, once detected
};

} // namespace ostrel_dovra_clientlib
