#include "MenubarVisibilityStateMachine.h"

namespace Receiver {

void MenubarVisibilityStateMachine::onShowMenubar()
{
    m_shown = true;
    emit signalShowMenubar(true);
}

void MenubarVisibilityStateMachine::onHideMenubar()
{
    if (!m_shown)
        return;
    m_shown = false;
    emit signalShowMenubar(false);
}

void MenubarVisibilityStateMachine::mouseMoveEvent(QMouseEvent*) {}

} // namespace Receiver
