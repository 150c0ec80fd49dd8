/*
 * Carries clipboard calls between the receiver and one sender. Outgoing calls pass through
 * sendOneway(), except the two that need an answer, which use the two-way proxy without holding
 * the mutex. Incoming calls arrive from the servant and leave through relay() as signals. Both
 * paths test the connected, enabled and alive flags under the session mutex, and a failure on
 * either clears the alive flag, so later gated calls are dropped instead of failing again.
 */
#include "ClipboardDeviceSessionIce.h"

#include "ClipboardChunks.h"
#include "ClipboardDeviceSessionIceImpl.h"
#include "Logger.h"
#include "QtString.h"

#include <Ice/Ice.h>

namespace ZyrClipboard {

namespace {

// Recursive, so a slot run by relay() can call back into this session on the same thread, for
// example to send something, without blocking on itself.
typedef IceUtil::RecMutex::Lock RecLock;

} // namespace

ClipboardDeviceSessionIntf::~ClipboardDeviceSessionIntf() = default;

ClipboardDeviceSessionIcePtr ClipboardDeviceSessionIce::create(const Ice::CommunicatorPtr& communicator,
                                                               const Ice::ObjectAdapterPtr& adapter)
{
    // The servant needs a handle to the session, so it is made only once a handle exists. Taking
    // one inside the constructor could drop the reference count back to zero and delete the object
    // half built.
    ClipboardDeviceSessionIcePtr session = new ClipboardDeviceSessionIce(communicator, adapter);
    session->setServant(new ClipboardDeviceSessionIceImpl(session));
    return session;
}

ClipboardDeviceSessionIce::ClipboardDeviceSessionIce(const Ice::CommunicatorPtr& communicator,
                                                     const Ice::ObjectAdapterPtr& adapter)
    : DeviceSessionIce(communicator, adapter)
{
    // Off until the channel wrapper or the sender switches it on.
    RecLock lock(m_mutex);
    m_isEnabled = false;
}

ClipboardDeviceSessionIce::~ClipboardDeviceSessionIce() = default;

bool ClipboardDeviceSessionIce::isSupported()
{
    return true;
}

// Takes the mutex itself: the catch blocks that call it run after unwinding has released the lock
// of their try block. Once the flag is false, isUsableLocked() holds back both directions.
void ClipboardDeviceSessionIce::markNotAlive()
{
    RecLock lock(m_mutex);
    m_isAlive = false;
}

ClipboardDeviceSessionIceIntfPrx ClipboardDeviceSessionIce::peerLocked(bool twoway) const
{
    const ZyrCore::SessionIceIntfPrx& peer = twoway ? m_remoteTwowayPrx : m_remoteOnewayPrx;
    if (!peer)
        throw IceUtil::NullHandleException(__FILE__, __LINE__);
    // The unchecked cast makes no remote call. A checked one would ask the peer for its type,
    // which a one-way proxy cannot do and which would mean waiting for the sender under the mutex.
    return ClipboardDeviceSessionIceIntfPrx::uncheckedCast(peer);
}

template <class Call> void ClipboardDeviceSessionIce::sendOneway(const char* operation, const Call& call)
{
    // A session that is not usable drops the call silently. The null-handle error of peerLocked()
    // is an IceUtil::Exception too, so a missing proxy ends in the same handler as a failed send.
    try {
        RecLock lock(m_mutex);
        if (isUsableLocked())
            call(peerLocked(false));
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("ClipboardDeviceSessionIce::" << ZyrUtilities::utf8(operation) << "(): Exception - " << e);
        markNotAlive();
    }
}

template <class Open, class Emit>
void ClipboardDeviceSessionIce::relay(const char* operation, const Open& open, const Emit& emit)
{
    try {
        RecLock lock(m_mutex);
        // The gate and the emission share one lock, so the session cannot be marked not alive by
        // another thread between them. An IceUtil::Exception thrown by a slot also lands in the
        // handler below and marks the session not alive.
        if (open())
            emit();
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("ClipboardDeviceSessionIce::" << ZyrUtilities::utf8(operation) << "(): Exception - " << e);
        markNotAlive();
    }
}

void ClipboardDeviceSessionIce::setClipboardTypes(const std::vector<std::string>& types)
{
    sendOneway("setClipboardTypes", [&](const ClipboardDeviceSessionIceIntfPrx& p) { p->setClipboardTypes(types); });
}

void ClipboardDeviceSessionIce::selectClipboardType(const ClipboardTypeInfo& info)
{
    sendOneway("selectClipboardType", [&](const ClipboardDeviceSessionIceIntfPrx& p) { p->selectClipboardType(info); });
}

void ClipboardDeviceSessionIce::getClipboardData(ClipboardData& data)
{
    try {
        ClipboardDeviceSessionIceIntfPrx peer;
        {
            RecLock lock(m_mutex);
            if (!isUsableLocked())
                return;
            // The copied proxy handle stays valid after the lock is gone, even if the session's
            // own proxy changes meanwhile.
            peer = peerLocked(true);
        }
        // Not under the mutex: a sender that answers only once its own call on
        // this session has gone through would wait for that call while the
        // call waits for the mutex, until the time-out failed the pull and
        // marked the session dead.
        ClipboardData answer;
        peer->getClipboardData(answer);
        // Copied only after the call has succeeded, so a failed pull leaves the caller's record
        // untouched.
        data = answer;
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("ClipboardDeviceSessionIce::getClipboardData(): Exception - " << e);
        markNotAlive();
    }
}

void ClipboardDeviceSessionIce::setClipboardFormatFilterString(const std::string& filter)
{
    sendOneway("setClipboardFormatFilterString",
               [&](const ClipboardDeviceSessionIceIntfPrx& p) { p->setClipboardFormatFilterString(filter); });
}

void ClipboardDeviceSessionIce::setClipboardChunkSize(int size)
{
    sendOneway("setClipboardChunkSize", [&](const ClipboardDeviceSessionIceIntfPrx& p) { p->setClipboardChunkSize(size); });
}

// Unlike the other calls to the sender, a failure here is not logged and leaves the session alive,
// since a sender lacking this one operation can still exchange data.
void ClipboardDeviceSessionIce::getInterfaceVersion(int& version)
{
    version = 1;
    // The flags are read and the call made without the mutex. The two-way proxy
    // is set by the pairing, before the session counts as connected.
    try {
        if (m_isConnected && m_isEnabled && m_isAlive)
            ClipboardDeviceSessionIceIntfPrx::uncheckedCast(m_remoteTwowayPrx)->getInterfaceVersion(version);
    } catch (const IceUtil::Exception&) {
        version = 0; // a sender without the operation pulls and is pulled from
    }
}

void ClipboardDeviceSessionIce::setClipboardData(const ClipboardData& data)
{
    sendOneway("setClipboardData", [&](const ClipboardDeviceSessionIceIntfPrx& p) { p->setClipboardData(data); });
}

void ClipboardDeviceSessionIce::doSetClipboardTypes(const std::vector<std::string>& types)
{
    relay("doSetClipboardTypes", [] { return true; }, [&] { m_setClipboardTypesSignal.fire(types); });
}

void ClipboardDeviceSessionIce::doSelectClipboardType(const ClipboardTypeInfo& info)
{
    relay("doSelectClipboardType", [this] { return isUsableLocked(); },
          [&] { m_selectClipboardTypeSignal.fire(info); });
}

void ClipboardDeviceSessionIce::doGetClipboardData_async(const AMD_ClipboardDeviceSessionIceIntf_getClipboardDataPtr& callback)
{
    bool passedOn = false;
    relay("doGetClipboardData", [this] { return isUsableLocked(); },
          [&] {
              // Set before the emission: once a slot may have taken the callback, it must not be
              // answered here as well, not even when the emission throws.
              passedOn = true;
              m_getClipboardDataSignal.fire(callback);
          });
    if (passedOn)
        return;
    // Nobody here will answer it: the sender learns at once that there is no data.
    try {
        callback->ice_response(ClipboardChunks::empty());
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("ClipboardDeviceSessionIce::doGetClipboardData(): Exception - " << e);
    }
}

void ClipboardDeviceSessionIce::doSetClipboardFormatFilterString(const std::string& filter)
{
    relay("doSetClipboardFormatFilterString", [this] { return isUsableLocked(); },
          [&] { m_setClipboardFormatFilterStringSignal.fire(filter); });
}

void ClipboardDeviceSessionIce::doSetClipboardChunkSize(int size)
{
    relay("doSetClipboardChunkSize", [this] { return isUsableLocked(); },
          [&] { m_setClipboardChunkSizeSignal.fire(size); });
}

void ClipboardDeviceSessionIce::doGetInterfaceVersion(int& version)
{
    version = 1;
}

void ClipboardDeviceSessionIce::doSetClipboardData(const ClipboardData& data)
{
    // A record with size 10 but 8 bytes stops here, before any listener could count on its size.
    if (!ClipboardChunks::isWellFormed(data)) {
        ZLOG_ERROR("ClipboardDeviceSessionIce::doSetClipboardData(): malformed clipboard data - size "
                   << data.size << ", " << data.bytes.size() << " bytes, remaining " << data.remaining);
        // Ends a transfer this sender was feeding, and nothing else.
        const ClipboardData none = ClipboardChunks::empty();
        relay("doSetClipboardData", [] { return true; }, [&] { m_setClipboardDataSignal.fire(none); });
        return;
    }
    // Records of size 0 pass even when the session is disabled or dead, so that a listener still
    // waiting for data can learn that none is coming.
    relay("doSetClipboardData", [&] { return isUsableLocked() || data.size == 0; },
          [&] { m_setClipboardDataSignal.fire(data); });
}

void ClipboardDeviceSessionIce::enable()
{
    // The flag is read without the mutex; the base checks it again under it.
    if (m_isEnabled)
        return;
    DeviceSessionIce::enable();
    m_enableSignal.fire();
    ZLOG_INFO("ClipboardDeviceSessionIce: clipboard enabled");
}

void ClipboardDeviceSessionIce::disable()
{
    if (!m_isEnabled)
        return;
    // Fired while m_isEnabled is still true, so the slots run before the base switches the session
    // off. The session id tells a listener shared by several sessions which one is meant.
    m_disableSignal.fire(getSessionId());
    DeviceSessionIce::disable();
    ZLOG_INFO("ClipboardDeviceSessionIce: clipboard disabled");
}

void ClipboardDeviceSessionIce::destroy()
{
    // The listeners hear of the end while the session is still intact. As they are detached right
    // after, a second destroy() does not notify them again.
    m_destroySignal.fire(getSessionId());
    m_destroySignal.disconnectAll();
    DeviceSessionIce::destroy();
}

} // namespace ZyrClipboard
