#pragma once

namespace ZyrAudio {

// The ALSA library error handler installed while the capture PCM is opened:
// it discards the library's messages, which would otherwise go to standard
// error for a device that is simply not there.
class AlsaErrorHandler final
{
public:
    // Has the parameter list of an ALSA error handler; does nothing.
    static void lumo_error_handler(const char* file, int line, const char* function, int error, const char* format,
                                   ...);
};

} // namespace ZyrAudio
