/*
 * Turns remote calls into direct calls on the UI director, on the calling thread. Destroy alone
 * leaves the director untouched: it passes on the call's Current, which in Ice carries the adapter
 * and identity the call was addressed to.
 */
#include "IceTralvicControlPanel.h"

#include "ServantRegistration.h"
#include "IUiDirector.h"

namespace ZyrTralvic {

IceTralvicControlPanel::IceTralvicControlPanel(Receiver::IUiDirector& director) : m_uiDirector(director) {}

void IceTralvicControlPanel::Destroy(const Ice::Current& current)
{
    removeCalledServant(current, "IceTralvicControlPanel");
}

void IceTralvicControlPanel::Show(const Ice::Current&)
{
    m_uiDirector.showControlPanel();
}

void IceTralvicControlPanel::Hide(const Ice::Current&)
{
    m_uiDirector.hideControlPanel();
}

void IceTralvicControlPanel::ShowErrorDialogs(const Ice::Current&)
{
    m_uiDirector.showErrorDialogs();
}

void IceTralvicControlPanel::HideErrorDialogs(const Ice::Current&)
{
    m_uiDirector.hideErrorDialogs();
}

} // namespace ZyrTralvic
