#pragma once

#include "CSignal.h"

#include <ClipboardSessionIceIntf.h>

#include <IceUtil/Handle.h>
#include <IceUtil/Shared.h>

#include <string>
#include <vector>

namespace ZyrClipboard {

class IClipboard;
typedef IceUtil::Handle<IClipboard> IClipboardPtr;

// One clipboard that takes part in sharing, as the clipboard manager sees it:
// the local X11 clipboard, the clipboard of one connected sender, or a null one.
// An endpoint reports to the manager through its four signals and is told by it
// through the operations below.
//
// Threads: the manager calls update, render, setData and setFilter while it
// holds its locks, from whatever thread relays, so an endpoint only queues work
// in them and never calls back into the manager on the calling thread; it emits
// its signals only from its own operation thread. getId may be called from any
// thread without a lock of the endpoint and does not change while registered.
// Ownership: created with new and held through IClipboardPtr (by the manager and
// by the operations queued for the endpoint); deleted with its last handle.
class IClipboard : public IceUtil::Shared
{
public:
    IClipboard() = default;
    ~IClipboard() override;
    IClipboard(const IClipboard&) = delete;
    IClipboard& operator=(const IClipboard&) = delete;

    // Another endpoint now owns the shared contents in these formats.
    virtual void update(const std::vector<std::string>& types) = 0;
    // One chunk of the data this endpoint asked for (the empty record: no data).
    virtual void setData(const ClipboardData& data) = 0;
    // Produce the contents in this format through m_setDataSignal, the last
    // chunk with nothing to follow.
    virtual void render(const std::string& type) = 0;
    virtual void setFilter(const std::string& filter) = 0;
    virtual const std::string& getId() = 0;
    // Stops the endpoint's own work; its destructor calls it.
    virtual void stop() = 0;
    virtual void lock() = 0;
    virtual void unlock() = 0;
    virtual bool isClipboardEnabled() const = 0;
    virtual void setClipboardEnabled(bool enabled) = 0;
    virtual std::string getProxyString() const = 0;
    virtual void setProxyString(const std::string& proxy) = 0;

    // The endpoint asks for the current contents in a format.
    ZyrUtils::CSignal<const std::string&, IClipboard*> m_renderSignal;
    // The endpoint's contents changed; it now offers these formats.
    ZyrUtils::CSignal<const std::vector<std::string>&, IClipboard*> m_updateSignal;
    // One chunk of the data the endpoint was asked to render, with the endpoint,
    // so that only the endpoint asked can feed a request.
    ZyrUtils::CSignal<const ClipboardData&, IClipboard*> m_setDataSignal;
    // The endpoint's side set a format filter; with the endpoint's id.
    ZyrUtils::CSignal<const std::string&, const std::string&> m_setFilterSignal;
};

} // namespace ZyrClipboard
