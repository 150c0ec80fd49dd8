/*
 * Runs the queued operations that fire an endpoint's own signals, passing on what the setters
 * stored and, except for the filter, a bare pointer to the endpoint as the source.
 */
#include "MgrOperations.h"

#include <IceUtil/Exception.h>

namespace ZyrClipboard {

namespace {

IClipboard& endpoint(const IClipboardPtr& clipboard)
{
    if (!clipboard)
        throw IceUtil::NullHandleException(__FILE__, __LINE__);
    return *clipboard;
}

} // namespace

void MgrUpdate::execute()
{
    endpoint(m_clipboard).m_updateSignal.fire(m_types, m_clipboard.get());
}

void MgrRender::execute()
{
    endpoint(m_clipboard).m_renderSignal.fire(m_type, m_clipboard.get());
}

void MgrSetData::execute()
{
    endpoint(m_clipboard).m_setDataSignal.fire(m_data, m_clipboard.get());
}

void MgrSetFilter::execute()
{
    IClipboard& clipboard = endpoint(m_clipboard);
    // Copied, so the slot holds no reference into the endpoint.
    const std::string id = clipboard.getId();
    clipboard.m_setFilterSignal.fire(m_filter, id);
}

} // namespace ZyrClipboard
