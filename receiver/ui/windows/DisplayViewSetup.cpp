// The display view's session lifecycle: the initial remote resolution and the
// mouse synchronisation of a connect, and what a disconnect resets.
#include "DisplayView.h"

#include "DecorationManager.h"
#include "DisplayModel.h"
#include "Error.h"
#include "IReceiverSession.h"
#include "KeybdMouseSession.h"
#include "Logger.h"
#include "SettingKeys.h"
#include "UserProperties.h"
#include "ViewSettings.h"

#include <QMutexLocker>

#include <X11/Xlib.h>

namespace Receiver {

namespace {

// The default X screen's size; false when the display cannot be opened.
bool receiverScreenSize(int& width, int& height)
{
    // A connection of its own to the default display, closed again before returning. On failure
    // width and height stay as they were.
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    width = XDisplayWidth(display, XDefaultScreen(display));
    height = XDisplayHeight(display, XDefaultScreen(display));
    XCloseDisplay(display);
    return true;
}

} // namespace

// Chooses the remote size for a connect. The session's preferred resolution comes first, then the
// receiver's screen size if matching is on; otherwise nothing is requested. width and height come
// in as the size to fall back on and are overwritten only when the session reports exactly the
// size that was asked for.
void DisplayView::setup(int& width, int& height)
{
    if (modelGone())
        return;
    UserProperties& table = *m_userProperties;
    // The session's id is part of the property names, so sessions do not share these values.
    const int n = m_session.getId();
    const std::string windowX = table.buildPerSessionPropertyName(Keys::SessionWindowX, n);
    const std::string windowY = table.buildPerSessionPropertyName(Keys::SessionWindowY, n);
    const bool preferred = ViewSettings::boolByName(
        table, table.buildPerSessionPropertyName(Keys::SessionIsPreferredResolutionEnabled, n), false);
    // Marks a request for the receiver's own size. If such a request throws, the user gets an
    // error message; if not, the window's stored position goes to the origin. A preferred
    // resolution that throws is just logged.
    bool matching = false;
    int x = 0, y = 0, requestedWidth = 0, requestedHeight = 0;
    if (preferred) {
        x = ViewSettings::intByName(table, windowX, 0);
        y = ViewSettings::intByName(table, windowY, 0);
        requestedWidth = ViewSettings::intByName(
            table, table.buildPerSessionPropertyName(Keys::SessionPreferredResolutionWidth, n), 0);
        requestedHeight = ViewSettings::intByName(
            table, table.buildPerSessionPropertyName(Keys::SessionPreferredResolutionHeight, n), 0);
        ZLOG_DEBUG("DisplayView::Setup: Found Preferred Resolution Properties - Attempting to connect at Width = "
                   << requestedWidth << ", Height = " << requestedHeight);
    } else if (ViewSettings::boolValue(table, Keys::IsMatchReceiverResolutionEnabled, false)) {
        // Without a display to measure, 0 x 0 is asked for.
        if (receiverScreenSize(requestedWidth, requestedHeight))
            ZLOG_DEBUG("DisplayView::Setup: Attempting to match receiver resolution of Width = "
                       << requestedWidth << ", Height = " << requestedHeight);
        matching = true;
    }
    if (preferred || matching) {
        try {
            m_session.setDisplayResolution(x, y, requestedWidth, requestedHeight);
            int acceptedWidth = 0, acceptedHeight = 0;
            // Read back because the session may report another size than requested: ask for 1920 x
            // 1080, read 1600 x 900, and width and height keep the values they came in with.
            m_session.getDisplayResolution(&acceptedWidth, &acceptedHeight);
            // A size the sender did not take leaves the sender's own in use.
            if (acceptedWidth == requestedWidth && acceptedHeight == requestedHeight) {
                width = acceptedWidth;
                height = acceptedHeight;
            }
            ZLOG_DEBUG("DisplayView::Setup: Resolution Change Succeeded!");
        } catch (...) {
            // width and height still hold the incoming size, since they are assigned only after
            // both session calls have returned.
            ZLOG_ERROR("DisplayView::Setup: ResolutionChange Failed - Reverting to Width = "
                       << width << ", Height = " << height);
            if (matching)
                Error::error(Error::ResolutionNotMatched, nullptr, true);
            matching = false;
        }
    }
    if (matching) {
        // A desktop as large as the screen fits only at the origin. The session window reads its
        // position from these two settings.
        ViewSettings::setByName(table, windowX, "0");
        ViewSettings::setByName(table, windowY, "0");
    }
    // Runs on each of the paths above, also when nothing was requested. The view is then given the
    // size as the model reports it.
    m_model->setResolution(width, height);
    slotResolutionModified(m_model->getDisplayWidth(), m_model->getDisplayHeight());
}

void DisplayView::connected()
{
    KeybdMouseSession* channel = m_session.getKeybdMouseSession();
    if (!channel || modelGone())
        return;
    const bool wanted = ViewSettings::boolValue(*m_userProperties, Keys::IsMouseSyncEnabled, true);
    // The call's answer is what gets stored, not the wish, as the two may differ.
    const bool enabled = channel->getKeybdMouseSession()->setMouseSync(wanted);
    {
        // The mutex covers just the flag; the call to the channel is made before it is taken.
        QMutexLocker lock(&m_model->mutex());
        m_isMouseSyncEnabled = enabled;
    }
    ZLOG_DEBUG("DisplayView::connected: mouse sync " << (enabled ? "enabled" : "disabled"));
}

// Undoes what a connection left in the view. The lock is let go around setGameMode(), so the two
// locked parts are not one atomic step.
void DisplayView::disconnected()
{
    {
        QMutexLocker lock(modelMutex());
        // Without a warning on show, the decorators are left as they are.
        if (m_isConnectionWarningShown) {
            m_decorationManager->clearDecorators();
            m_isConnectionWarningShown = false;
        }
    }
    setGameMode(false);
    QMutexLocker lock(modelMutex());
    m_isMouseSyncEnabled = false;
}

} // namespace Receiver
