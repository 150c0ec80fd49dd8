// The sender's display size: read it, or ask for a size or for the layout of
// the receiver's physical displays that the session window covers.

#include "ReceiverSession.h"

#include "DisplaysAdapter.h"
#include "Logger.h"
#include "QtString.h"
#include "ProxyContainer.h"
#include "X11Displays.h"

#include <Ice/Ice.h>

namespace Receiver {

// Reads the sender's display size and asks for a new one over the sender's display proxy.
// getDisplayResolution() leaves the caller's values untouched when an Ice call fails, so they
// should be set beforehand. setDisplayResolution() first tries, if matching is switched on, to
// send the layout of the physical displays under the session window, and otherwise or on most
// failures falls back to a single size. The helpers below it build that layout: they collect the
// displays and then shift them so that the first lies at the origin.
void ReceiverSession::getDisplayResolution(int* width, int* height)
{
    try {
        const Sender::ISenderDisplayIntfPrx display = displayProxy();
        if (!display)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        const Sender::IDisplayPropertiesPtr properties = display->getDisplayProperties();
        // Both null tests come before the writes, so width and height are either both set or both
        // left alone.
        if (!properties)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        *width = properties->width;
        *height = properties->height;
    } catch (const IceUtil::Exception& e) {
        ZLOG_DEBUG("ReceiverSession::getDisplayResolution: " << e);
    } catch (...) {
        ZLOG_ERROR("ReceiverSession::getDisplayResolution: Unhandled exception!");
        throw;
    }
}

void ReceiverSession::setDisplayResolution(int x, int y, int width, int height)
{
    // Fetched once for both attempts, and tested inside the try blocks so that a missing proxy is
    // logged and not thrown to the caller.
    const Sender::ISenderDisplayIntfPrx display = displayProxy();
    if (m_matchReceiverPhysicalDisplays) {
        try {
            ZyrDisplayInt::DisplayPropertiesList list;
            addActivePhysicalDisplaysInWindow(list, x, y, width, height);
            // With no physical display under the window there is no layout to send, and the plain
            // size below is used.
            if (!list.empty()) {
                setFirstDisplayPrimary(list);
                if (!display)
                    throw IceUtil::NullHandleException(__FILE__, __LINE__);
                display->setDisplays(
                    ZyrDisplay::DisplaysAdapter<ZyrDisplayInt::DisplayProperties, ZyrDisplay::DisplayProperties>(list));
                // The layout was accepted, so the requested width and height are not sent as well.
                return;
            }
        } catch (const Sender::DisplayResolutionNotSupportedException&) {
            // Swallowed on purpose of the flow: control leaves the try statement and the single
            // size is tried next.
            ZLOG_ERROR("ReceiverSession::setDisplayResolution: setDisplays(...) failed because display resolution "
                       "not supported!");
        } catch (const Sender::DisplayResolutionNotAuthorizedException&) {
            ZLOG_DEBUG("ReceiverSession::setDisplayResolution: setDisplays(...) failed because not authorized to "
                       "set the display resolution!");
            // A refusal for lack of rights goes to the caller at once, without trying the single
            // size.
            throw;
        } catch (const Ice::OperationNotExistException&) {
            ZLOG_ERROR("ReceiverSession::setDisplayResolution: setDisplays(...) operation does not exist!");
        } catch (const IceUtil::Exception& e) {
            ZLOG_DEBUG("ReceiverSession::setDisplayResolution: setDisplays(...) " << e);
        } catch (...) {
            ZLOG_ERROR("ReceiverSession::setDisplayResolution: setDisplays(...) Unhandled exception!");
        }
    }
    try {
        if (!display)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        display->setDisplayProperties(new Sender::IDisplayProperties(width, height));
    } catch (const Sender::DisplayResolutionNotSupportedException&) {
        ZLOG_ERROR("ReceiverSession::setDisplayResolution: setDisplayProperties(...) failed because display "
                   "resolution not supported!");
        // No fallback is left at this point, so the caller is told, unlike after the same
        // exception from setDisplays().
        throw;
    } catch (const Sender::DisplayResolutionNotAuthorizedException&) {
        ZLOG_DEBUG("ReceiverSession::setDisplayResolution: setDisplayProperties(...) failed because not authorized "
                   "to set the display resolution!");
        throw;
    } catch (const IceUtil::Exception& e) {
        ZLOG_DEBUG("ReceiverSession::setDisplayResolution: setDisplaysProperties(...) " << e);
    } catch (...) {
        ZLOG_ERROR("ReceiverSession::setDisplayResolution: setDisplayProperties(...) Unhandled exception!");
    }
}

// Appends the matching displays in index order, so the one with the lowest index becomes the
// first, which setFirstDisplayPrimary() takes as its origin. The list stays as it was when none
// matches.
void ReceiverSession::addActivePhysicalDisplaysInWindow(ZyrDisplayInt::DisplayPropertiesList& list, int x, int y,
                                                        int width, int height)
{
    ZyrDisplayInt::X11Displays displays;
    const int count = displays.getNumActivePhysicalDisplays();
    for (int index = 0; index < count; ++index)
        if (displays.isActivePhysicalDisplayInWindow(index, x, y, width, height))
            addActivePhysicalDisplay(index, list);
}

// The index counts active displays from 0, as in the loop of addActivePhysicalDisplaysInWindow().
void ReceiverSession::addActivePhysicalDisplay(int index, ZyrDisplayInt::DisplayPropertiesList& list)
{
    ZyrDisplayInt::X11Displays displays;
    list.push_back(displays.getActivePhysicalDisplayProperties(index));
}

// Moves the whole layout so that the first display lies at (0,0) and the distances between
// displays stay the same. Displays at (1920,0) and (0,200) become (0,0) and (-1920,200), so
// negative positions are possible.
void ReceiverSession::setFirstDisplayPrimary(ZyrDisplayInt::DisplayPropertiesList& list)
{
    if (list.empty())
        return;
    // Copied before the loop, which changes the first display first; reading the origin from the
    // list afterwards would give 0 for the rest.
    const int ox = list.front().x;
    const int oy = list.front().y;
    for (ZyrDisplayInt::DisplayProperties& display : list) {
        display.x -= ox;
        display.y -= oy;
    }
}

} // namespace Receiver
