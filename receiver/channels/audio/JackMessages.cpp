#include "JackMessages.h"

#include "Logger.h"

#include <jack/jack.h>

#include <mutex>

namespace ZyrAudio {

namespace {

void logJackMessage(const char* text)
{
    ZLOG_DEBUG("JACK: " << (text ? text : ""));
}

} // namespace

void routeJackMessagesToLog()
{
    static std::once_flag once;
    std::call_once(once, [] {
        jack_set_error_function(logJackMessage);
        jack_set_info_function(logJackMessage);
    });
}

} // namespace ZyrAudio
