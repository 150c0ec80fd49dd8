#pragma once

#include "IPlayer.h"

#include <chrono>

namespace ZyrAudio {

// Makes and lets go of players away from the caller's thread, waiting for the
// work at most a limit.
//
// Why: opening and closing a JACK client wait without a limit, for the server
// and for libjack's own process-wide lock, which a failed open elsewhere in the
// process can leave taken for good. The callers are the GUI thread (a session's
// channels coming and going) and the shutdown, which must never hang on it.
//
// Threads: each call runs its work on a thread of its own. Work that does not
// end within the limit is left to end alone on that thread: a player made too
// late is let go there, and a player being let go stays whole until its client
// is closed, so that JACK's callbacks never reach a player that is gone.
class PlayerLifetime final
{
public:
    // How long a caller waits for a JACK client to open or close.
    static constexpr std::chrono::seconds kLimit{5};

    // A Player on the default device, or null when making it took longer than
    // limit or failed.
    static IPlayerPtr make(std::chrono::milliseconds limit = kLimit);
    // Drops this holder's reference to player on a thread of its own; waits for
    // it at most limit.
    static void release(IPlayerPtr player, std::chrono::milliseconds limit = kLimit);

    PlayerLifetime() = delete;
};

} // namespace ZyrAudio
