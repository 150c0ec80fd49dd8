/*
 * Passes each clipboard operation a sender invokes to the matching do... method of the session,
 * which decides whether it goes further. The methods leave out Ice::Current, so the session side
 * does not depend on details of the request. An exception from the session is not caught here and
 * goes back to the Ice runtime.
 */
#include "ClipboardDeviceSessionIceImpl.h"

#include <IceUtil/Exception.h>

namespace ZyrClipboard {

// The base gets the session as well; the second handle keeps its clipboard type, so no cast is
// needed for each call.
ClipboardDeviceSessionIceImpl::ClipboardDeviceSessionIceImpl(const ClipboardDeviceSessionIntfPtr& session)
    : DeviceSessionIceImpl(session), m_clipboardSession(session)
{
}

ClipboardDeviceSessionIceImpl::~ClipboardDeviceSessionIceImpl() = default;

ClipboardDeviceSessionIntf& ClipboardDeviceSessionIceImpl::session()
{
    if (!m_clipboardSession)
        throw IceUtil::NullHandleException(__FILE__, __LINE__);
    return *m_clipboardSession;
}

void ClipboardDeviceSessionIceImpl::setClipboardTypes(const Ice::StringSeq& types, const Ice::Current&)
{
    session().doSetClipboardTypes(types);
}

void ClipboardDeviceSessionIceImpl::selectClipboardType(const ClipboardTypeInfo& info, const Ice::Current&)
{
    session().doSelectClipboardType(info);
}

void ClipboardDeviceSessionIceImpl::getClipboardData_async(
    const AMD_ClipboardDeviceSessionIceIntf_getClipboardDataPtr& callback, const Ice::Current&)
{
    // Returning does not answer the sender; only the callback does, and that may happen later and
    // on another thread.
    session().doGetClipboardData_async(callback);
}

void ClipboardDeviceSessionIceImpl::setClipboardFormatFilterString(const std::string& filter, const Ice::Current&)
{
    session().doSetClipboardFormatFilterString(filter);
}

void ClipboardDeviceSessionIceImpl::setClipboardChunkSize(Ice::Int size, const Ice::Current&)
{
    session().doSetClipboardChunkSize(size);
}

void ClipboardDeviceSessionIceImpl::getInterfaceVersion(Ice::Int& version, const Ice::Current&)
{
    int answer = 0;
    session().doGetInterfaceVersion(answer);
    version = answer;
}

void ClipboardDeviceSessionIceImpl::setClipboardData(const ClipboardData& data, const Ice::Current&)
{
    session().doSetClipboardData(data);
}

} // namespace ZyrClipboard
