/*
 * The counter is constant-initialised, so static initialisers in any source file can use it.
 */
#include "CustomEvent.h"

namespace Utilities {

int createUID()
{
    static int counter = 0;
    return counter++;
}

} // namespace Utilities
