#pragma once

namespace ZyrAudio {

// Sends the JACK library's own complaints (such as "server is not running") to
// our log at DEBUG instead of standard error, where a missing server is
// expected. Idempotent; any thread, before the first JACK call.
void routeJackMessagesToLog();

} // namespace ZyrAudio
