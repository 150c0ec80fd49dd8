#pragma once

#include "UIDirectorHandler.h"

namespace Receiver {

// The global setting handlers whose value reaches the live sessions or channels,
// in their first form (the session step; the widget steps come with the control
// panel). Each is owned by the UI director and runs on the GUI thread.

// ImageCodec.Quality: every session's codec quality at its sender.
class ImageCodecQualityHandler final : public UIDirectorHandlerInt
{
public:
    explicit ImageCodecQualityHandler(UIDirector& director);
    void updateDomain(int value) override;
};

// ImageCodec.IsBoostEnabled: every session's quality boost.
class ImageCodecIsBoostEnabledHandler final : public UIDirectorHandlerBool
{
public:
    explicit ImageCodecIsBoostEnabledHandler(UIDirector& director);
    void updateDomain(bool value) override;
};

// Experience.Mode: every session's experience mode.
class ExperienceModeHandler final : public UIDirectorHandlerString
{
public:
    explicit ExperienceModeHandler(UIDirector& director);
    void updateDomain(QString value) override;
};

// Experience.MinImageQuality: every session's minimum image quality.
class ExperienceMinImageQualityHandler final : public UIDirectorHandlerInt
{
public:
    explicit ExperienceMinImageQualityHandler(UIDirector& director);
    void updateDomain(int value) override;
};

// Experience.MinUpdateRate: every session's minimum update rate.
class ExperienceMinUpdateRateHandler final : public UIDirectorHandlerInt
{
public:
    explicit ExperienceMinUpdateRateHandler(UIDirector& director);
    void updateDomain(int value) override;
};

// IsGlobalImageUpdateEnabled, IsMatchReceiverResolutionEnabled and
// IsMatchReceiverPhysicalDisplaysEnabled: one session option switched on or off.
class SessionOptionHandler final : public UIDirectorHandlerBool
{
public:
    enum Option { GlobalImageUpdate, MatchReceiverResolution, MatchReceiverPhysicalDisplays };
    SessionOptionHandler(UIDirector& director, const char* key, Option option);
    void updateDomain(bool value) override;

private:
    Option m_option;
};

// Usb.IsEnabled: redirection on or off for the session named by Usb.ActiveSession.
class UsbIsEnabledHandler final : public UIDirectorHandlerBool
{
public:
    explicit UsbIsEnabledHandler(UIDirector& director);
    void updateDomain(bool value) override;
};

// Usb.ActiveSession: moves redirection to that session; rebuilds the panel's list.
class UsbActiveSessionHandler final : public UIDirectorHandlerInt
{
public:
    explicit UsbActiveSessionHandler(UIDirector& director);
    void updateDomain(int value) override;
    void updateUi(int value) override;

private:
    int m_applied = -1;
};

// Clipboard.IsEnabled: every clipboard channel switched on or off.
class ClipboardIsEnabledHandler final : public UIDirectorHandlerBool
{
public:
    explicit ClipboardIsEnabledHandler(UIDirector& director);
    void updateDomain(bool value) override;
};

// Clipboard.FilterString: every clipboard channel's format filter.
class ClipboardFilterStringHandler final : public UIDirectorHandlerString
{
public:
    explicit ClipboardFilterStringHandler(UIDirector& director);
    void updateDomain(QString value) override;
};

} // namespace Receiver
