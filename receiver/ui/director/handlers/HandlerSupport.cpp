/*
 * Gives the setting handlers one way to read settings and to walk the UI director's sessions,
 * windows and channels. Reads go through the UserProperties singleton by key, and a missing
 * setting yields a fallback or an empty string instead of an error. The walks run each step inside
 * the loop and finish before they return, so callers can capture locals by reference.
 */
#include "HandlerSupport.h"

#include "IReceiverSession.h"
#include "HandlerStep.h"
#include "Singleton.h"
#include "UIDirector.h"
#include "UserProperties.h"
#include "ViewSettings.h"

namespace Receiver {
namespace HandlerSupport {

namespace {

UserProperties& table()
{
    return *ZyrUtilities::Singleton<UserProperties>::Instance();
}

// Adds the prefix to the key. The result is null when the table has no such setting, so callers
// test it before use.
const ZyrUtilities::QProperty* setting(const std::string& key)
{
    return table().getProperty(UserProperties::fullName(key));
}

} // namespace

bool boolSetting(const std::string& key, bool fallback)
{
    return ViewSettings::boolValue(table(), key, fallback);
}

int intSetting(const std::string& key, int fallback)
{
    return ViewSettings::intValue(table(), key, fallback);
}

QString textSetting(const std::string& key)
{
    const ZyrUtilities::QProperty* p = setting(key);
    return p ? p->slotGetValueAsQString() : QString();
}

int defaultIntSetting(const std::string& key, int fallback)
{
    const ZyrUtilities::QProperty* p = setting(key);
    return p ? p->slotGetDefaultValueAsInt() : fallback;
}

QString defaultTextSetting(const std::string& key)
{
    const ZyrUtilities::QProperty* p = setting(key);
    return p ? p->slotGetDefaultValueAsQString() : QString();
}

bool isMutable(const std::string& key)
{
    // Builds the item's own flag name: "Audio.Quality" is looked up as "Audio.Quality.IsMutable".
    // The group's flag, "Audio.IsMutable", is a separate setting and is not consulted here.
    return boolSetting(key + ".IsMutable", true);
}

VrxMainUI& panel(UIDirector& director)
{
    // Dereferenced without a test, so the director must already have its control panel when a
    // handler calls this.
    return *director.controlPanel();
}

IReceiverSession* findSession(UIDirector& director, int number)
{
    for (IReceiverSession* session : director.getSessions()) {
        if (session->getId() == number)
            return session;
    }
    return nullptr;
}

int focusedSession(UIDirector& director)
{
    DisplayViewWindow* focused = director.focusedWindow();
    // sessionNumberOf is asked only when some window has the focus.
    return focused ? director.sessionNumberOf(focused) : -1;
}

void forEachSession(UIDirector& director, const std::function<void(IReceiverSession&)>& step)
{
    for (IReceiverSession* session : director.getSessions())
        step(*session);
}

void forEachConnectedSession(UIDirector& director,
                             const std::function<void(IReceiverSession&)>& step)
{
    for (IReceiverSession* session : director.getSessions()) {
        // Tested as the walk reaches each session, not for all of them up front.
        if (session->isConnected())
            step(*session);
    }
}

void forEachWindow(UIDirector& director, const std::function<void(DisplayViewWindow&)>& step)
{
    for (const auto& entry : director.windows())
        step(*entry.second);
}

void forEachView(UIDirector& director, const std::function<void(DisplayView&)>& step)
{
    for (const auto& entry : director.views())
        step(*entry.second);
}

void forEachAudio(UIDirector& director, const std::function<void(int, AudioSession&)>& step)
{
    // The table's key is the session number. This is the only channel walk that passes it on; the
    // microphone and clipboard steps get just the channel.
    for (const auto& entry : director.audioSessions())
        step(entry.first, *entry.second);
}

void forEachMic(UIDirector& director, const std::function<void(MicSession&)>& step)
{
    for (const auto& entry : director.micSessions())
        step(*entry.second);
}

void forEachClipboard(UIDirector& director, const std::function<void(ClipboardSession&)>& step)
{
    for (const auto& entry : director.clipboardSessions())
        step(*entry.second);
}

void enableChannelItem(bool supported, const std::string& groupKey,
                       const std::function<void(bool)>& enable, bool on)
{
    // Support outranks both flags: unsupported calls enable(false) even with on true. When
    // supported, a true or missing group flag passes on through, and a false one makes no call,
    // leaving the widget as the group's handler set it.
    if (!supported)
        enable(false);
    else if (boolSetting(groupKey, true))
        enable(on);
}

} // namespace HandlerSupport
} // namespace Receiver
