#pragma once

#include "UIDirectorHandler.h"

namespace Receiver {

// Hotkeys.SetupModeSequence: the Hotkeys tab's sequence editor and every display
// view's Setup Mode sequence. A sequence of fewer than 2 or more than 5 valid key
// events never reaches the views: they get the default (message 22) while the
// user may change the sequence, else no sequence at all (message 23). The setting
// keeps the text it was given.
class HotkeysSetupModeSequenceHandler final : public UIDirectorHandlerString
{
public:
    explicit HotkeysSetupModeSequenceHandler(UIDirector& director);
    void updateUi(QString sequence) override;
    void enableUi(bool on) override;
    void updateDomain(QString sequence) override;
    void updateProperty(QString sequence) override;

private:
    bool isValid(const QString& sequence) const;

    const QString m_separator;
};

} // namespace Receiver
