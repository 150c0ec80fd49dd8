#pragma once

#include <functional>

namespace Receiver {

// How the windows show a message of the user-message catalogue without
// depending on the UI director that owns the catalogue: the director installs
// its asynchronous display once; until then a message is only logged.
// Threads: showAsync from any thread; install on the GUI thread before any
// window or view exists.
class WindowMessages final
{
public:
    WindowMessages() = delete;

    // The Setup Mode sequence editor's complaints: too few or too many key
    // events, a key a sequence may not use, Space before any modifier.
    static constexpr int SetupModeSequenceTooShort = 18;
    static constexpr int SetupModeSequenceTooLong = 19;
    static constexpr int SetupModeSequenceBadKeys = 20;
    static constexpr int SetupModeSpaceWithoutModifier = 21;
    // Resolution not matched: the receiver's resolution could not be set.
    static constexpr int ResolutionNotMatched = 31;

    // show(id) must post to the GUI thread itself (any thread calls it).
    static void install(std::function<void(int id)> show);
    // Shows message id asynchronously, with no parent.
    static void showAsync(int id);
};

} // namespace Receiver
