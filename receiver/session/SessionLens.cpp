// The sender's lens as the receiver session mirrors it: on or off, its
// rectangles, and the clearing of the frame buffer the lens no longer covers.

#include "ReceiverSession.h"

#include "DisplayModel.h"
#include "Logger.h"
#include "ProxyContainer.h"
#include "QtString.h"

#include <Ice/Ice.h>

#include <algorithm>
#include <cstdint>

namespace Receiver {

namespace {

// A box in 64-bit edges, so sender values near the int limits cannot overflow.
struct Box
{
    std::int64_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool empty() const { return x2 <= x1 || y2 <= y1; }
};

Box toBox(const Sender::IIceLensRect& r)
{
    Box b;
    if (r.width <= 0 || r.height <= 0)
        return b;  // negative or empty sizes cover nothing
    b.x1 = r.x;
    b.y1 = r.y;
    b.x2 = std::int64_t(r.x) + r.width;
    b.y2 = std::int64_t(r.y) + r.height;
    return b;
}

Box intersect(const Box& a, const Box& b)
{
    Box r;
    r.x1 = std::max(a.x1, b.x1);
    r.y1 = std::max(a.y1, b.y1);
    r.x2 = std::min(a.x2, b.x2);
    r.y2 = std::min(a.y2, b.y2);
    return r.empty() ? Box() : r;
}

Sender::IIceLensRect toRect(const Box& b)
{
    Sender::IIceLensRect r;
    r.x = static_cast<int>(b.x1);
    r.y = static_cast<int>(b.y1);
    r.width = static_cast<int>(b.x2 - b.x1);
    r.height = static_cast<int>(b.y2 - b.y1);
    return r;
}

} // namespace

void ReceiverSession::initLens()
{
    {
        std::lock_guard<std::mutex> lock(m_lensMutex);
        m_isLensEnabled = false;
        m_lensViewport.clear();
    }
    emit signalLensModified(*this);
}

void ReceiverSession::getLensFromSender()
{
    ProxyContainer* proxies = m_proxies;
    if (!proxies || !proxies->m_lensPrx)
        return;
    try {
        const bool enabled = proxies->m_lensPrx->isLensEnabled();
        const Sender::IIceLensViewport viewport = proxies->m_lensPrx->getLensViewport();
        setLensViewport(viewport);
        if (enabled)
            enableLens();
        else
            disableLens();
    } catch (const IceUtil::Exception& e) {
        ZLOG_DEBUG("ReceiverSession::getLensFromSender: Ice exception thrown initializing lens." << e);
    }
}

void ReceiverSession::enableLens()
{
    Sender::IIceLensRect whole;
    Sender::IIceLensRect box;
    {
        std::lock_guard<std::mutex> lock(m_lensMutex);
        if (m_isLensEnabled)
            return;
        m_isLensEnabled = true;
        whole.x = whole.y = 0;
        whole.width = m_displayModel->getDisplayWidth();
        whole.height = m_displayModel->getDisplayHeight();
        box = toBoundingBox(m_lensViewport);
    }
    clearExposedFromLens(whole, box);
    emit signalLensModified(*this);
}

void ReceiverSession::disableLens()
{
    {
        std::lock_guard<std::mutex> lock(m_lensMutex);
        if (!m_isLensEnabled)
            return;
        m_isLensEnabled = false;
    }
    emit signalLensModified(*this);
}

bool ReceiverSession::isLensEnabled() const
{
    std::lock_guard<std::mutex> lock(m_lensMutex);
    return m_isLensEnabled;
}

std::vector<Sender::IIceLensRect> ReceiverSession::getLensViewport() const
{
    std::lock_guard<std::mutex> lock(m_lensMutex);
    return m_lensViewport;
}

void ReceiverSession::setLensViewport(const Sender::IIceLensViewport& viewport)
{
    Sender::IIceLensRect oldBox;
    Sender::IIceLensRect newBox;
    {
        std::lock_guard<std::mutex> lock(m_lensMutex);
        if (viewport == m_lensViewport)
            return;
        newBox = toBoundingBox(viewport);
        oldBox = toBoundingBox(m_lensViewport);
        m_lensViewport = viewport;
    }
    clearExposedFromLens(oldBox, newBox);
    emit signalLensModified(*this);
}

Sender::IIceLensRect ReceiverSession::getLensBoundingBox() const
{
    std::lock_guard<std::mutex> lock(m_lensMutex);
    return toBoundingBox(m_lensViewport);
}

Sender::IIceLensRect ReceiverSession::toBoundingBox(const std::vector<Sender::IIceLensRect>& viewport) const
{
    Box frame;
    frame.x2 = m_displayModel->getDisplayWidth();
    frame.y2 = m_displayModel->getDisplayHeight();
    Box united;
    bool any = false;
    for (const Sender::IIceLensRect& rect : viewport) {
        const Box b = intersect(toBox(rect), frame);
        if (b.empty())
            continue;
        if (!any) {
            united = b;
            any = true;
        } else {
            united.x1 = std::min(united.x1, b.x1);
            united.y1 = std::min(united.y1, b.y1);
            united.x2 = std::max(united.x2, b.x2);
            united.y2 = std::max(united.y2, b.y2);
        }
    }
    return toRect(any ? united : Box());
}

void ReceiverSession::clearExposedFromLens(const Sender::IIceLensRect& oldBox, const Sender::IIceLensRect& newBox) const
{
    const Box a = toBox(oldBox);
    if (a.empty())
        return;
    const Box c = intersect(a, toBox(newBox));
    if (c.empty()) {
        m_displayModel->clearRect(oldBox.x, oldBox.y, oldBox.width, oldBox.height);
        return;
    }
    // A minus C in band order: the band above C, C's band left and right, the band below.
    const Box parts[] = {{a.x1, a.y1, a.x2, c.y1},
                         {a.x1, c.y1, c.x1, c.y2},
                         {c.x2, c.y1, a.x2, c.y2},
                         {a.x1, c.y2, a.x2, a.y2}};
    for (const Box& part : parts)
        if (!part.empty()) {
            const Sender::IIceLensRect r = toRect(part);
            m_displayModel->clearRect(r.x, r.y, r.width, r.height);
        }
}

} // namespace Receiver
