#pragma once

#include "UIDirectorHandler.h"

namespace Receiver {

// Experience.Mode: the panel's two radio buttons; every session's experience mode
// ("FixedImageQuality" for a session whose codec is lossless, whatever the
// setting says). From a widget only the three mode names are written.
class ExperienceModeHandler final : public UIDirectorHandlerString
{
    Q_OBJECT

public:
    explicit ExperienceModeHandler(UIDirector& director);
    ~ExperienceModeHandler() override;

    void updateUi(QString mode) override;
    void enableUi(bool on) override;
    void updateDomain(QString mode) override;
    void updateProperty(QString mode) override;
    // True with no session or none connected; otherwise whether a connected
    // session's sender supports experience modes.
    virtual bool doesAnySessionSupportExperienceModeAdjustments() const;

signals:
    // A radio button was checked: its mode, to this handler's own slotUiHandler.
    void signalExperienceRadioButtonClicked(const QString& mode);

public slots:
    void slotFixedImageQualityRadioButtonClicked(bool checked);
    void slotAdjustImageQualityRadioButtonClicked(bool checked);
};

} // namespace Receiver
