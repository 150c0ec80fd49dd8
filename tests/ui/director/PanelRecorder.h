/*
 * Turns each settings call made on the control panel into a line of text before the panel acts on
 * it, so that a test can check what was asked for as well as what the widgets show. A macro
 * generates nearly all the forwarding methods, which write through one group of overloads into one
 * list, and the lookup reads the newest matching entry back from that list. A separate event
 * filter collects status texts as they are delivered to the object it is installed on. Both only
 * listen: calls and events still reach the panel.
 */
#pragma once

#include "IControlPanelSettings.h"
#include "VrxStatusEvent.h"

#include <QEvent>
#include <QObject>
#include <QStringList>

namespace DirectorTest {

// Put in front of the real control panel (UIDirector::interposePanelSettings):
// records every set and enable call, as "operation(argument)" with true and false
// for flags, and passes it on to the panel, whose widgets then show it.
class PanelRecorder final : public Receiver::IControlPanelSettings
{
public:
    // Only a reference is kept, so the panel has to outlive the recorder.
    explicit PanelRecorder(Receiver::IControlPanelSettings& panel) : m_panel(panel) {}

    // The reference is to the live list: later calls add to it and clearing empties it, so copy it
    // to keep a state for comparison.
    const QStringList& settingCalls() const { return m_calls; }
    // This also resets last(), which returns null again until the next call of the operation.
    void clearSettingCalls() { m_calls.clear(); }
    // The last argument given to operation; null when it was never called.
    QString last(const char* operation) const
    {
        // The bracket closes the name, so an operation whose name merely begins with the given
        // text does not match.
        const QString prefix = QString::fromLatin1(operation) + QLatin1Char('(');
        // Searched from the newest entry back, so the first hit is the latest call.
        for (auto it = m_calls.crbegin(); it != m_calls.crend(); ++it) {
            if (it->startsWith(prefix)) {
                // Cuts off the prefix and the closing bracket: "setAudioQuality(2)" has 18
                // characters and the prefix 16, which leaves 18 - 16 - 1 = 1 character, "2".
                const QString argument = it->mid(prefix.size(), it->size() - prefix.size() - 1);
                // An empty argument must come back empty but not null, because null means that the
                // operation was never called.
                return argument.isNull() ? QStringLiteral("") : argument;
            }
        }
        return QString();
    }

// The recorded name and the forwarded method come from the same macro argument, so they cannot
// differ. The entry is written before the panel is called, so it stands ahead of anything recorded
// while the panel reacts. Type picks the record() overload.
#define PANEL_PASS_ON(operation, Type)                                                                               \
    void operation(Type value) override                                                                              \
    {                                                                                                                \
        record(#operation, value);                                                                                   \
        m_panel.operation(value);                                                                                    \
    }
    // Type has to repeat the interface's parameter type exactly, including whether a QString comes
    // by value or by reference, or override will not compile.
    PANEL_PASS_ON(alwaysPromptCredentials, bool)
    PANEL_PASS_ON(enableAlwaysPromptCredentials, bool)
    PANEL_PASS_ON(setGlobalImageUpdates, bool)
    PANEL_PASS_ON(enableGlobalImageUpdates, bool)
    PANEL_PASS_ON(setMatchReceiverResolution, bool)
    PANEL_PASS_ON(enableMatchReceiverResolution, bool)
    PANEL_PASS_ON(setMatchPhysicalDisplays, bool)
    PANEL_PASS_ON(enableMatchPhysicalDisplays, bool)
    PANEL_PASS_ON(setAutoShowToolbar, bool)
    PANEL_PASS_ON(enableAutoShowToolbar, bool)
    PANEL_PASS_ON(setFixedImageQuality, int)
    PANEL_PASS_ON(enableFixedImageQuality, bool)
    PANEL_PASS_ON(setBoost, bool)
    PANEL_PASS_ON(enableBoost, bool)
    PANEL_PASS_ON(enableExperienceControls, bool)
    PANEL_PASS_ON(setExperienceMode, const QString&)
    PANEL_PASS_ON(enableExperienceModeControls, bool)
    PANEL_PASS_ON(setExperienceMinimumImageQuailty, int)
    PANEL_PASS_ON(enableExperienceMinImageQualityControls, bool)
    PANEL_PASS_ON(setExperienceMinimumUpdateRate, int)
    PANEL_PASS_ON(enableExperienceMinUpdateRateControls, bool)
    PANEL_PASS_ON(muteAudio, bool)
    PANEL_PASS_ON(muteMicrophone, bool)
    PANEL_PASS_ON(setStereo, bool)
    PANEL_PASS_ON(setAudioFollowsFocus, bool)
    PANEL_PASS_ON(setAudioQuality, int)
    PANEL_PASS_ON(enableMuteControl, bool)
    PANEL_PASS_ON(enableAudioStereoControl, bool)
    PANEL_PASS_ON(enableAudioFocusFollowsControl, bool)
    PANEL_PASS_ON(enableAudioQualityControl, bool)
    PANEL_PASS_ON(enableAudioControls, bool)
    PANEL_PASS_ON(enableMicControls, bool)
    PANEL_PASS_ON(setUsbIsEnabled, bool)
    PANEL_PASS_ON(setActiveUsbSession, int)
    PANEL_PASS_ON(enableUsbIsEnabled, bool)
    PANEL_PASS_ON(enableActiveUsbSession, bool)
    PANEL_PASS_ON(enableUsbControls, bool)
    PANEL_PASS_ON(setNetworkErrorTimeout, int)
    PANEL_PASS_ON(setNetworkWarningTimeout, int)
    PANEL_PASS_ON(setNetworkDialogTimeout, int)
    PANEL_PASS_ON(enableNetworkTimeout, bool)
    PANEL_PASS_ON(enableNetworkErrorTimeout, bool)
    PANEL_PASS_ON(enableNetworkWarningTimeout, bool)
    PANEL_PASS_ON(enableNetworkDialogTimeout, bool)
    PANEL_PASS_ON(enableHotkeysControls, bool)
    PANEL_PASS_ON(setHotkeysKeyRepeat, bool)
    PANEL_PASS_ON(enableHotkeysKeyRepeat, bool)
    PANEL_PASS_ON(setHotkeysSendCtrlAltEndAsCtrlAltDelete, bool)
    PANEL_PASS_ON(enableHotkeysSendCtrlAltEndAsCtrlAltDelete, bool)
    PANEL_PASS_ON(setHotkeysSendFirstKey, bool)
    PANEL_PASS_ON(enableHotkeysSendFirstKey, bool)
    PANEL_PASS_ON(setHotkeysSetupModeSequence, QString)
    PANEL_PASS_ON(enableHotkeysSetupModeSequence, bool)
    PANEL_PASS_ON(setClipboardIsEnabled, bool)
    PANEL_PASS_ON(enableClipboardIsEnabled, bool)
    PANEL_PASS_ON(enableClipboardControls, bool)
    PANEL_PASS_ON(setFileLogging, bool)
    PANEL_PASS_ON(enableFileLogging, bool)
    PANEL_PASS_ON(setLogFilename, QString)
    PANEL_PASS_ON(enableLogFilename, bool)
    PANEL_PASS_ON(setMaxLogFileSize, int)
    PANEL_PASS_ON(enableMaxLogFileSize, bool)
    PANEL_PASS_ON(setLogLevel, QString)
    PANEL_PASS_ON(enableLogLevel, bool)
    PANEL_PASS_ON(enableLoggingControls, bool)
    PANEL_PASS_ON(setColorizer, bool)
    PANEL_PASS_ON(enableColorizer, bool)
    PANEL_PASS_ON(enableStatsControls, bool)
    PANEL_PASS_ON(setBrowserName, QString)
#undef PANEL_PASS_ON

    void populateRemoteUSBHosts() override
    {
        // Written by hand because the macro needs an argument. With the empty brackets last()
        // finds it too, and returns an empty string rather than null.
        m_calls << QStringLiteral("populateRemoteUSBHosts()");
        m_panel.populateRemoteUSBHosts();
    }

private:
    // Without this overload a bool would be promoted to int and recorded as 1 or 0.
    void record(const char* operation, bool value) { record(operation, QString::fromLatin1(value ? "true" : "false")); }
    void record(const char* operation, int value) { record(operation, QString::number(value)); }
    void record(const char* operation, const QString& value)
    {
        // last() takes this format apart again, so change the two together.
        m_calls << QString::fromLatin1(operation) + QLatin1Char('(') + value + QLatin1Char(')');
    }

    Receiver::IControlPanelSettings& m_panel;
    QStringList m_calls;
};

// Watches the status texts posted to the control panel, in the order they come,
// before the panel's status line queues them.
class StatusRecorder final : public QObject
{
public:
    const QStringList& texts() const { return m_texts; }

protected:
    // Works once this object is installed as an event filter on the receiver of the events. It
    // sees an event when it is delivered, not when it is posted, so a test has to let posted
    // events run before it reads the texts.
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The type check is what makes the cast to VrxStatusEvent valid.
        if (event->type() == static_cast<QEvent::Type>(VrxStatusEvent::getEventID()))
            m_texts << QString::fromUtf8(static_cast<VrxStatusEvent*>(event)->getText().c_str());
        // False lets the event go on to the panel, which still shows the text.
        return false;
    }

private:
    QStringList m_texts;
};

} // namespace DirectorTest
