#pragma once

#include <IceTralvicTypeInfo.h>

namespace Receiver {
class IUiDirector;
}

namespace ZyrTralvic {

// The receiver's own user interface switched on and off by the controlling
// program: the servant of IIceControlPanel, a stateless forwarder to the UI
// director. Show and Hide only post to the GUI thread; the error-dialog switches
// take effect at once. Automation dispatch thread; the director outlives it.
class IceTralvicControlPanel final : public IIceControlPanel
{
public:
    explicit IceTralvicControlPanel(Receiver::IUiDirector& director);

    void Destroy(const Ice::Current& current) override;
    void Show(const Ice::Current&) override;
    void Hide(const Ice::Current&) override;
    void ShowErrorDialogs(const Ice::Current&) override;
    void HideErrorDialogs(const Ice::Current&) override;

private:
    Receiver::IUiDirector& m_uiDirector;
};

} // namespace ZyrTralvic
