/*
 * Answers the receiver's display calls and keeps the desktop size. The two calls that change the
 * size take the same path: log the request, let refuseIfScripted() throw, then have resize() check
 * the range, store the size and push it to the receiver. Logging comes first so that refused
 * requests are on record too. The remaining calls read or store single settings in the shared
 * state, which other threads use as well.
 */
#include "DisplayServant.h"

#include <algorithm>
#include <exception>

namespace TestPeer {

namespace {

// The largest display size the sender takes: the receiver's updates carry 16-bit
// coordinates.
const int kMaxSide = 8192;

} // namespace

DisplayServant::DisplayServant(SenderParts& parts) : m_parts(parts) {}

void DisplayServant::requestImageUpdate(bool fullUpdate, const Ice::Current&)
{
    m_parts.state.log.add("Display.requestImageUpdate", fullUpdate ? "true" : "false");
    // The hook may be unset; the request is then logged and goes no further.
    if (m_parts.requestUpdate)
        m_parts.requestUpdate(fullUpdate);
}

Sender::IDisplayPropertiesPtr DisplayServant::getDisplayProperties(const Ice::Current&)
{
    int width, height;
    bool answered;
    {
        // One lock covers all three reads, so width and height belong to the same resize. Two
        // separate reads could pair the old width with the new height.
        std::lock_guard<std::mutex> lock(m_parts.state.mutex);
        width = m_parts.state.width;
        height = m_parts.state.height;
        answered = m_parts.state.script.displayPropertiesAnswered;
    }
    if (!answered) {
        m_parts.state.log.add("Display.getDisplayProperties", "none");
        return nullptr;
    }
    m_parts.state.log.add("Display.getDisplayProperties", std::to_string(width) + "x" + std::to_string(height));
    return new Sender::IDisplayProperties(width, height);
}

void DisplayServant::refuseIfScripted(const std::string& operation)
{
    // An entry for the operation replaces the general refusal, even when the entry is None. With a
    // general NotSupported and setDisplays mapped to None, setDisplays is accepted while
    // setDisplayProperties is refused.
    const ResolutionRefusal refusal = m_parts.state.read([&operation](const SenderState& s) {
        const auto it = s.script.resolutionRefusalByOperation.find(operation);
        return it != s.script.resolutionRefusalByOperation.end() ? it->second : s.script.resolutionRefusal;
    });
    switch (refusal) {
    case ResolutionRefusal::None:
        return;
    case ResolutionRefusal::NotSupported:
        throw Sender::DisplayResolutionNotSupportedException();
    case ResolutionRefusal::NotAuthorized:
        throw Sender::DisplayResolutionNotAuthorizedException();
    case ResolutionRefusal::Other:
        throw Sender::DisplayException();
    }
}

void DisplayServant::resize(int width, int height)
{
    // Checked before anything is stored or pushed, so a refused size leaves the old one in place.
    // 8192x8192 is accepted; a side of 0 or 8193 is not.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        throw Sender::DisplayResolutionNotSupportedException();
    m_parts.state.write([&](SenderState& s) {
        s.width = width;
        s.height = height;
    });
    // Like a real sender, announce the new size on the callback. One-way: the
    // receiver may be waiting for this very request's reply on the same connection.
    const Receiver::IReceiverIntfPrx receiver = m_parts.link.receiver();
    // Without a receiver the new size still holds; there is just no one to tell.
    if (!receiver)
        return;
    // A failed push is logged and does not fail the receiver's own request. The success entry
    // means that the call was sent, since a one-way call brings no reply. uncheckedCast fits here
    // because checkedCast would have to ask the receiver and wait for its answer.
    try {
        Receiver::IReceiverIntfPrx::uncheckedCast(receiver->ice_oneway())
            ->changeDisplayResolution(new Sender::IDisplayProperties(width, height));
        m_parts.state.log.add("Push.changeDisplayResolution", std::to_string(width) + "x" + std::to_string(height));
    } catch (const std::exception& e) {
        m_parts.state.log.add("Push.error", e.what());
    }
}

void DisplayServant::setDisplayProperties(const Sender::IDisplayPropertiesPtr& props, const Ice::Current&)
{
    // Null properties count as 0x0, which resize() refuses as out of range.
    const int width = props ? props->width : 0;
    const int height = props ? props->height : 0;
    m_parts.state.log.add("Display.setDisplayProperties", std::to_string(width) + "x" + std::to_string(height));
    refuseIfScripted("setDisplayProperties");
    resize(width, height);
}

bool DisplayServant::isImagePrefetchEnabled(const Ice::Current&)
{
    const bool prefetch = m_parts.state.read([](const SenderState& s) { return s.script.imagePrefetch; });
    m_parts.state.log.add("Display.isImagePrefetchEnabled", prefetch ? "true" : "false");
    return prefetch;
}

void DisplayServant::setDisplays(const ZyrDisplay::Displays& displays, const Ice::Current&)
{
    std::string text;
    // Two displays side by side are logged as "1920x1080+0+0 1280x1024+1920+0".
    for (const ZyrDisplay::DisplayProperties& display : displays)
        text += (text.empty() ? "" : " ") + std::to_string(display.width) + "x" + std::to_string(display.height) +
                "+" + std::to_string(display.x) + "+" + std::to_string(display.y);
    m_parts.state.log.add("Display.setDisplays", text);
    refuseIfScripted("setDisplays");
    // Refused here, before the stored list could be replaced by an empty one.
    if (displays.empty())
        throw Sender::DisplayResolutionNotSupportedException();
    // The desktop becomes the bounding box of the displays (64-bit sums: the
    // rectangles come from the network).
    long long right = 0, bottom = 0;
    // The box is measured from the origin. 1920x1080 at 0,0 and 1280x1024 at 1920,0 give right =
    // 1920 + 1280 = 3200 and bottom = 1080, so the desktop becomes 3200x1080.
    for (const ZyrDisplay::DisplayProperties& display : displays) {
        right = std::max(right, static_cast<long long>(display.x) + display.width);
        bottom = std::max(bottom, static_cast<long long>(display.y) + display.height);
    }
    // Has to precede the casts to int below, which could not hold every 64-bit sum.
    if (right > kMaxSide || bottom > kMaxSide)
        throw Sender::DisplayResolutionNotSupportedException();
    m_parts.state.write([&](SenderState& s) { s.settings.displays = displays; });
    resize(static_cast<int>(right), static_cast<int>(bottom));
}

void DisplayServant::getDisplays(ZyrDisplay::Displays& displays, const Ice::Current&)
{
    // The list setDisplays stored last; setDisplayProperties changes the size but leaves this list
    // alone.
    displays = m_parts.state.read([](const SenderState& s) { return s.settings.displays; });
    m_parts.state.log.add("Display.getDisplays", std::to_string(displays.size()));
}

void DisplayServant::setExperienceMode(Sender::ExperienceMode mode, const Ice::Current&)
{
    m_parts.state.write([&](SenderState& s) { s.settings.experienceMode = mode; });
    m_parts.state.log.add("Display.setExperienceMode", std::to_string(static_cast<int>(mode)));
}

// Like the two setters below, stores the number as it came, negative ones included. Nothing in
// this class acts on it.
void DisplayServant::setMinimumImageQuality(Ice::Int quality, const Ice::Current&)
{
    m_parts.state.write([&](SenderState& s) { s.settings.minimumImageQuality = quality; });
    m_parts.state.log.add("Display.setMinimumImageQuality", std::to_string(quality));
}

void DisplayServant::setMinimumUpdateRate(Ice::Int rate, const Ice::Current&)
{
    m_parts.state.write([&](SenderState& s) { s.settings.minimumUpdateRate = rate; });
    m_parts.state.log.add("Display.setMinimumUpdateRate", std::to_string(rate));
}

void DisplayServant::setDesiredBandwidth(Ice::Int bandwidth, const Ice::Current&)
{
    m_parts.state.write([&](SenderState& s) { s.settings.desiredBandwidth = bandwidth; });
    m_parts.state.log.add("Display.setDesiredBandwidth", std::to_string(bandwidth));
}

} // namespace TestPeer
