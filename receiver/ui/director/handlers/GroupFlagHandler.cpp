/*
 * Turns a group's flag into a single enable call on the control panel; a null support function
 * counts as supported, so the flag alone then decides.
 */
#include "GroupFlagHandler.h"

#include "UIDirector.h"

namespace Receiver {

GroupFlagHandler::GroupFlagHandler(UIDirector& director, Enable enable, bool (*isSupported)())
    : UIDirectorHandlerBool(director), m_enable(enable), m_isSupported(isSupported)
{}

void GroupFlagHandler::enableUi(bool on)
{
    const bool supported = !m_isSupported || m_isSupported();
    (HandlerSupport::panel(m_director).*m_enable)(supported && on);
}

} // namespace Receiver
