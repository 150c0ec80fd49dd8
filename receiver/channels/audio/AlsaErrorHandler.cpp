/*
 * Discards whatever message the ALSA library passes to it.
 */
#include "AlsaErrorHandler.h"

namespace ZyrAudio {

void AlsaErrorHandler::lumo_error_handler(const char*, int, const char*, int, const char*, ...)
{
}

} // namespace ZyrAudio
