#pragma once

#include "HandlerStep.h"
#include "UserProperties.h"

#include <QString>

#include <functional>
#include <string>

namespace Receiver {

class AudioSession;
class ClipboardSession;
class DisplayView;
class DisplayViewWindow;
class VrxMainUI;
class IReceiverSession;
class MicSession;
class UIDirector;

// What every global setting handler reads and walks: the settings by key (looked
// up on each use, never kept) and the UI director's tables, each walked in
// ascending session number. GUI thread only.
namespace HandlerSupport {

// A setting's value by key (without the "Tralvic." prefix); the fallback when the
// table lacks it or it does not read.
bool boolSetting(const std::string& key, bool fallback);
int intSetting(const std::string& key, int fallback);
QString textSetting(const std::string& key);
int defaultIntSetting(const std::string& key, int fallback);
QString defaultTextSetting(const std::string& key);
// Writes value into the setting of key; quietly: with its change notification
// suppressed (no handler follows). Nothing when the table lacks the setting.
template <class T> void writeSetting(const std::string& key, const T& value, bool quietly = false)
{
    ZyrUtilities::writeSetting(UserProperties::fullName(key), value, quietly);
}
// The key's ".IsMutable" flag; true when there is none.
bool isMutable(const std::string& key);

// The control panel's setting widgets.
VrxMainUI& panel(UIDirector& director);

// The session of that number, or null.
IReceiverSession* findSession(UIDirector& director, int number);
// The number of the session whose window has the focus; -1 when none has.
int focusedSession(UIDirector& director);

// Every session, connected or not; every connected session.
void forEachSession(UIDirector& director, const std::function<void(IReceiverSession&)>& step);
void forEachConnectedSession(UIDirector& director,
                             const std::function<void(IReceiverSession&)>& step);
// Every session window; every display view (one per activated session with a view).
void forEachWindow(UIDirector& director, const std::function<void(DisplayViewWindow&)>& step);
void forEachView(UIDirector& director, const std::function<void(DisplayView&)>& step);
// Every speaker, microphone or clipboard channel, with its session number.
void forEachAudio(UIDirector& director, const std::function<void(int, AudioSession&)>& step);
void forEachMic(UIDirector& director, const std::function<void(MicSession&)>& step);
void forEachClipboard(UIDirector& director, const std::function<void(ClipboardSession&)>& step);

// The enable rule of an item of a channel group (clipboard, USB, audio,
// microphone): disabled where the channel is not supported; following on while
// the group's flag (groupKey) is true; otherwise left as it is.
void enableChannelItem(bool supported, const std::string& groupKey,
                       const std::function<void(bool)>& enable, bool on);

} // namespace HandlerSupport
} // namespace Receiver
