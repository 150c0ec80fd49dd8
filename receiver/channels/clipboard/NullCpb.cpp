/*
 * Gives the do-nothing endpoint its fixed id, its only state.
 */
#include "NullCpb.h"

namespace ZyrClipboard {

NullCpb::NullCpb() : m_id("Null Clipboard")
{
}

} // namespace ZyrClipboard
