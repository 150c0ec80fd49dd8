#pragma once

#include "ClipboardDeviceSessionIntf.h"
#include "CSignal.h"
#include "DeviceSessionIce.h"

#include <string>
#include <vector>

namespace ZyrClipboard {

class ClipboardDeviceSessionIce;
typedef IceUtil::Handle<ClipboardDeviceSessionIce> ClipboardDeviceSessionIcePtr;

// The receiver's end of the clipboard channel to one sender, paired with the
// sender's clipboard device session. It knows nothing of clipboards: its calls
// go to the sender only while it is usable (connected, enabled and alive), and
// the sender's calls come out of it as signals, to which the session's remote
// clipboard and the clipboard manager listen. It starts switched off.
//
// Gates of the incoming side: format lists always pass; an empty data record
// passes in every state; everything else only while usable. A data record whose
// size does not count its bytes is logged and passed on as the empty record. A
// data request that cannot be passed on is answered at once with no data.
//
// Threads: the remote clipboard's operation thread (calls to the sender, and
// data it pulls), the single dispatch thread of the session's adapter (the
// sender's calls), the channel wrapper's thread (enable, disable, destroy). The
// session's recursive mutex is held across the one-way calls and across every
// emission of the incoming side; the two-way calls wait for the sender without
// it. Lock order: session mutex, signal mutex, whatever the slots take.
// Ownership: held through handles by the device factory, the channel wrapper
// and the remote clipboard; the servant and the session hold each other until
// destroy().
class ClipboardDeviceSessionIce final : public virtual ClipboardDeviceSessionIntf, public ZyrCore::DeviceSessionIce
{
public:
    // A session with its servant, neither paired nor enabled.
    static ClipboardDeviceSessionIcePtr create(const Ice::CommunicatorPtr& communicator,
                                               const Ice::ObjectAdapterPtr& adapter);
    ~ClipboardDeviceSessionIce() override;

    // Always true.
    static bool isSupported();

    void setClipboardTypes(const std::vector<std::string>& types) override;
    void selectClipboardType(const ClipboardTypeInfo& info) override;
    void getClipboardData(ClipboardData& data) override;
    void setClipboardFormatFilterString(const std::string& filter) override;
    void setClipboardChunkSize(int size) override;
    void getInterfaceVersion(int& version) override;
    void setClipboardData(const ClipboardData& data) override;

    void doSetClipboardTypes(const std::vector<std::string>& types) override;
    void doSelectClipboardType(const ClipboardTypeInfo& info) override;
    void doGetClipboardData_async(const AMD_ClipboardDeviceSessionIceIntf_getClipboardDataPtr& callback) override;
    void doSetClipboardFormatFilterString(const std::string& filter) override;
    void doSetClipboardChunkSize(int size) override;
    // 1, in every state.
    void doGetInterfaceVersion(int& version) override;
    void doSetClipboardData(const ClipboardData& data) override;

    // A call that does not change the state does nothing. enable emits
    // m_enableSignal (also when the session could not be switched on); disable
    // emits m_disableSignal before switching off.
    void enable() override;
    void disable() override;
    // Emits m_destroySignal, detaches its slots, then takes the session down.
    void destroy() override;

    ZyrUtils::CSignal<const std::vector<std::string>&> m_setClipboardTypesSignal;
    ZyrUtils::CSignal<const ClipboardTypeInfo&> m_selectClipboardTypeSignal;
    ZyrUtils::CSignal<const AMD_ClipboardDeviceSessionIceIntf_getClipboardDataPtr&> m_getClipboardDataSignal;
    ZyrUtils::CSignal<const std::string&> m_setClipboardFormatFilterStringSignal;
    ZyrUtils::CSignal<int> m_setClipboardChunkSizeSignal;
    ZyrUtils::CSignal<const ClipboardData&> m_setClipboardDataSignal;
    ZyrUtils::CSignal<const std::string&> m_destroySignal;
    ZyrUtils::CSignal<const std::string&> m_disableSignal;
    ZyrUtils::CSignal<> m_enableSignal;

private:
    ClipboardDeviceSessionIce(const Ice::CommunicatorPtr& communicator, const Ice::ObjectAdapterPtr& adapter);

    bool isUsableLocked() const { return m_isConnected && m_isEnabled && m_isAlive; }
    void markNotAlive();
    // The peer narrowed to the clipboard interface, one-way or two-way; a null
    // proxy is a null-handle error. Caller holds the mutex.
    ClipboardDeviceSessionIceIntfPrx peerLocked(bool twoway) const;
    // Runs call(peer) over the one-way proxy under the mutex while usable;
    // failures are logged as operation's and mark the session not alive.
    template <class Call> void sendOneway(const char* operation, const Call& call);
    // Runs emit() under the mutex when open (evaluated under it) says so;
    // failures are logged as operation's and mark the session not alive.
    template <class Open, class Emit> void relay(const char* operation, const Open& open, const Emit& emit);
};

} // namespace ZyrClipboard
