#pragma once

#include "VrxMainUI.h"
#include "UIDirectorHandler.h"

namespace Receiver {

// The enable rule of the Experience group's two minimum spin boxes: each follows
// its flag only while Experience.IsMutable is true, some session is lossy and the
// stored mode is "AdjustImageQuality"; otherwise it keeps its state.
class ExperienceMinimumHandler : public UIDirectorHandlerInt
{
public:
    using Enable = void (VrxMainUI::*)(bool);
    ExperienceMinimumHandler(UIDirector& director, const char* key, Enable enable);

    void enableUi(bool on) override;

protected:
    // The adjust radio button toggled: enableUi(checked) while the setting's own
    // flag is true, else enableUi(false).
    void enableFromAdjustButton(bool checked);

    // The setting's key (without the "Tralvic." prefix).
    const char* m_key;

private:
    Enable m_enable;
};

} // namespace Receiver
