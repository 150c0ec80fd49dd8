// The sender's lens as the receiver session mirrors it: on or off, its
// rectangles, and the clearing of the frame buffer the lens no longer covers.

#include "ReceiverSession.h"

#include "DisplayModel.h"
#include "Logger.h"
#include "ProxyContainer.h"
#include "QtString.h"
#include "RegionHolder.h"

#include <Ice/Ice.h>

#include <algorithm>
#include <cstdint>

namespace Receiver {

namespace {

// A value in the region arithmetic's 16-bit coordinates. Senders and displays
// stay well inside that range; a value beyond it is held at the range's edge,
// never wrapped, so that a box keeps its place and side.
int coordinate(std::int64_t value)
{
    return static_cast<int>(std::min<std::int64_t>(std::max<std::int64_t>(value, INT16_MIN), INT16_MAX));
}

// Adds rect, as the box from x,y to x+width,y+height, to the holder's region
// (an empty or inverted box adds nothing).
void unite(Utilities::RegionHolder& region, const Sender::IIceLensRect& rect)
{
    Utilities::uniteCoords(region.get(), region.get(), coordinate(rect.x), coordinate(rect.y),
                           coordinate(std::int64_t(rect.x) + rect.width),
                           coordinate(std::int64_t(rect.y) + rect.height), Utilities::BoxCoords);
}

Sender::IIceLensRect toRect(const Utilities::_Box& box)
{
    Sender::IIceLensRect rect;
    rect.x = box.x1;
    rect.y = box.y1;
    rect.width = box.x2 - box.x1;
    rect.height = box.y2 - box.y1;
    return rect;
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
    if (viewport.empty())
        return Sender::IIceLensRect{0, 0, 0, 0};
    Utilities::RegionHolder united;
    united.init();
    for (const Sender::IIceLensRect& rect : viewport)
        unite(united, rect);
    Utilities::RegionHolder frame;
    frame.init();
    unite(frame, Sender::IIceLensRect{0, 0, m_displayModel->getDisplayWidth(), m_displayModel->getDisplayHeight()});
    Utilities::RegionHolder inside;
    inside.init();
    Utilities::intersect(inside.get(), united.get(), frame.get());
    return toRect(*Utilities::extentsBox(inside.get()));
}

void ReceiverSession::clearExposedFromLens(const Sender::IIceLensRect& oldBox, const Sender::IIceLensRect& newBox) const
{
    Utilities::RegionHolder a;
    a.init();
    unite(a, oldBox);
    Utilities::RegionHolder b;
    b.init();
    unite(b, newBox);
    Utilities::RegionHolder c;
    c.init();
    Utilities::intersect(c.get(), a.get(), b.get());
    Utilities::RegionHolder d;
    d.init();
    Utilities::subtract(d.get(), a.get(), c.get());
    // What the old box covers and the new one does not, in the region's band order.
    const Utilities::_Box* boxes = Utilities::regionRects(d.get());
    const std::int64_t count = Utilities::regionNumRects(d.get());
    for (std::int64_t i = 0; i < count; ++i) {
        const Sender::IIceLensRect r = toRect(boxes[i]);
        m_displayModel->clearRect(r.x, r.y, r.width, r.height);
    }
}

} // namespace Receiver
