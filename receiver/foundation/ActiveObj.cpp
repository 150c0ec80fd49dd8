/*
 * During a hook isActive() still gives the old state, because the flag changes only after the hook
 * has returned.
 */
#include "ActiveObj.h"

namespace ZyrUtilities {

void ActiveObj::activate()
{
    if (m_isActive)
        return;
    doActivate();
    m_isActive = true;
}

void ActiveObj::deactivate()
{
    if (!m_isActive)
        return;
    doDeactivate();
    m_isActive = false;
}

void ActiveObj::removeCircularDependencies()
{
    doRemoveCircularDependencies();
}

} // namespace ZyrUtilities
