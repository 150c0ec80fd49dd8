/*
 * Ties each panel operation to a widget, so that tests can ask in the operation's terms what the
 * user sees and when it changed. A table gives the widget's object name and the way to read it.
 * The constructor hooks every widget the panel has at that time, and signals and filtered events
 * then append to one ordered list of changes. Reading the present state goes straight to the
 * widget, while the search for a first change goes through that list, so clearing the list affects
 * only the search.
 */
#include "PanelWidgets.h"

#include "VrxMainUI.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <cstring>

namespace DirectorTest {

namespace {

// Says how shown() reads the widget and which kind of change firstChange() accepts. Offered is
// Usable with the further condition that the widget is not hidden.
enum class Shows { Checked, Usable, Offered, Number, Index, Text, Mode, Items };

// A row's kind has to suit its widget's class, because shown() mostly casts without checking.
struct Driven
{
    // Spelled exactly as the panel's method, since the lookup compares whole names.
    const char* operation;
    // The object name from the form; it must change here when it changes there.
    const char* widget;
    Shows shows;
};

// Each set and enable operation of the panel and the widget it drives (the
// first, where it drives several).
const Driven driven[] = {
    {"alwaysPromptCredentials", "credentialsCheckBox", Shows::Checked},
    {"enableAlwaysPromptCredentials", "credentialsCheckBox", Shows::Usable},
    {"setGlobalImageUpdates", "globalImageUpdatesCB", Shows::Checked},
    {"enableGlobalImageUpdates", "globalImageUpdatesCB", Shows::Usable},
    {"setMatchReceiverResolution", "matchReceiverResolutionCB", Shows::Checked},
    {"enableMatchReceiverResolution", "matchReceiverResolutionCB", Shows::Usable},
    {"setMatchPhysicalDisplays", "matchReceiverPhysicalDisplaysCB", Shows::Checked},
    {"enableMatchPhysicalDisplays", "matchReceiverPhysicalDisplaysCB", Shows::Usable},
    {"setAutoShowToolbar", "AutoShowToolbarCB", Shows::Checked},
    {"enableAutoShowToolbar", "AutoShowToolbarCB", Shows::Usable},
    {"setFixedImageQuality", "FixedQualitySlider", Shows::Number},
    {"enableFixedImageQuality", "FixedQualitySlider", Shows::Usable},
    {"setBoost", "BoostCB", Shows::Checked},
    {"enableBoost", "BoostCB", Shows::Usable},
    {"enableExperienceControls", "ExperienceGroupBox", Shows::Usable},
    {"setExperienceMode", "FixedImageQualityRadioButton", Shows::Mode},
    {"enableExperienceModeControls", "FixedImageQualityRadioButton", Shows::Usable},
    {"setExperienceMinimumImageQuailty", "QminSpinBox", Shows::Number},
    {"enableExperienceMinImageQualityControls", "QminSpinBox", Shows::Usable},
    {"setExperienceMinimumUpdateRate", "RminSpinBox", Shows::Number},
    {"enableExperienceMinUpdateRateControls", "RminSpinBox", Shows::Usable},
    {"muteAudio", "muteAudioSB", Shows::Checked},
    {"muteMicrophone", "muteMicSB", Shows::Checked},
    {"setStereo", "audioStereoCheckBox", Shows::Checked},
    {"setAudioFollowsFocus", "audioFollowsFocusCheckBox", Shows::Checked},
    {"setAudioQuality", "audioQualityComboBox", Shows::Index},
    {"enableMuteControl", "muteAudioSB", Shows::Usable},
    {"enableAudioStereoControl", "audioStereoCheckBox", Shows::Usable},
    {"enableAudioFocusFollowsControl", "audioFollowsFocusCheckBox", Shows::Usable},
    {"enableAudioQualityControl", "audioQualityComboBox", Shows::Usable},
    {"enableAudioControls", "muteAudioSB", Shows::Usable},
    {"enableMicControls", "muteMicSB", Shows::Usable},
    {"setUsbIsEnabled", "enableUsbCB", Shows::Checked},
    {"populateRemoteUSBHosts", "selectSenderCB", Shows::Items},
    {"setActiveUsbSession", "selectSenderCB", Shows::Index},
    {"enableUsbIsEnabled", "enableUsbCB", Shows::Usable},
    {"enableActiveUsbSession", "selectSenderCB", Shows::Usable},
    {"enableUsbControls", "enableUsbCB", Shows::Usable},
    {"setNetworkErrorTimeout", "generalTimeoutSpinBox", Shows::Number},
    {"setNetworkWarningTimeout", "warningTimeoutSpinBox", Shows::Number},
    {"setNetworkDialogTimeout", "securityTimeoutSpinBox", Shows::Number},
    {"enableNetworkTimeout", "timeoutGroupBox", Shows::Usable},
    {"enableNetworkErrorTimeout", "generalTimeoutSpinBox", Shows::Usable},
    {"enableNetworkWarningTimeout", "warningTimeoutSpinBox", Shows::Usable},
    {"enableNetworkDialogTimeout", "securityTimeoutSpinBox", Shows::Usable},
    {"enableHotkeysControls", "HotkeysPage", Shows::Usable},
    {"setHotkeysKeyRepeat", "enableKeyRepeatCheckBox", Shows::Checked},
    {"enableHotkeysKeyRepeat", "enableKeyRepeatCheckBox", Shows::Usable},
    {"setHotkeysSendCtrlAltEndAsCtrlAltDelete", "mapCtrlAltEndCB", Shows::Checked},
    {"enableHotkeysSendCtrlAltEndAsCtrlAltDelete", "mapCtrlAltEndCB", Shows::Usable},
    {"setHotkeysSendFirstKey", "sendFirstKeyCheckBox", Shows::Checked},
    {"enableHotkeysSendFirstKey", "sendFirstKeyCheckBox", Shows::Usable},
    {"setHotkeysSetupModeSequence", "quasiMoveLE", Shows::Text},
    {"enableHotkeysSetupModeSequence", "setupModeGroupBox", Shows::Usable},
    {"setClipboardIsEnabled", "clipboardCB", Shows::Checked},
    {"enableClipboardIsEnabled", "clipboardCB", Shows::Usable},
    {"enableClipboardControls", "clipboardCB", Shows::Usable},
    {"setFileLogging", "fileLoggingCB", Shows::Checked},
    {"enableFileLogging", "fileLoggingCB", Shows::Usable},
    {"setLogFilename", "logFileLineEdit", Shows::Text},
    {"enableLogFilename", "logFileLineEdit", Shows::Usable},
    {"setMaxLogFileSize", "logfileSizeSB", Shows::Number},
    {"enableMaxLogFileSize", "logfileSizeSB", Shows::Usable},
    {"setLogLevel", "logLevelCB", Shows::Text},
    {"enableLogLevel", "logLevelCB", Shows::Usable},
    {"enableLoggingControls", "fileLoggingGB", Shows::Usable},
    {"setColorizer", "ColorizerCB", Shows::Checked},
    {"enableColorizer", "ColorizerCB", Shows::Offered},
    {"enableStatsControls", "StatsPage", Shows::Usable},
};

// An unknown name records a test failure but does not end the test, so callers have to handle the
// null pointer.
const Driven* find(const char* operation)
{
    for (const Driven& d : driven)
        if (std::strcmp(d.operation, operation) == 0)
            return &d;
    ADD_FAILURE() << "no widget known for " << operation;
    return nullptr;
}

// The same words PanelRecorder writes for flags, so a recorded argument can be compared directly
// with what is shown.
QString flag(bool on)
{
    return QString::fromLatin1(on ? "true" : "false");
}

} // namespace

// Widgets created after this are not watched, so construct it once the panel is complete.
PanelWidgets::PanelWidgets(Receiver::VrxMainUI& panel) : m_panel(panel)
{
    for (QWidget* widget : panel.findChildren<QWidget*>()) {
        widget->installEventFilter(this);
        // The starting state is stored without a note, so that only later differences count as
        // changes. WA_ForceDisabled is set when the widget itself was disabled, not when a parent
        // was.
        m_usable[widget] = !widget->testAttribute(Qt::WA_ForceDisabled);
        // These signals come only when the value really changes, so an operation that sets what is
        // already shown leaves no entry. Passing this as the context ends the connections when the
        // watcher is destroyed.
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            connect(button, &QAbstractButton::toggled, this,
                    [this, button](bool on) { note(button, "checked " + flag(on)); });
        else if (auto* slider = qobject_cast<QAbstractSlider*>(widget))
            connect(slider, &QAbstractSlider::valueChanged, this,
                    [this, slider](int value) { note(slider, "value " + QString::number(value)); });
        else if (auto* spin = qobject_cast<QSpinBox*>(widget))
            connect(spin, qOverload<int>(&QSpinBox::valueChanged), this,
                    [this, spin](int value) { note(spin, "value " + QString::number(value)); });
        else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            // The index is -1 when no item is selected.
            connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
                    [this, combo](int index) { note(combo, "index " + QString::number(index)); });
            // Connected to the model the box has now; items of a model set later would go
            // unnoticed.
            connect(combo->model(), &QAbstractItemModel::rowsInserted, this,
                    [this, combo] { note(combo, "items added"); });
            connect(combo->model(), &QAbstractItemModel::rowsRemoved, this,
                    [this, combo] { note(combo, "items removed"); });
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget))
            connect(edit, &QLineEdit::textChanged, this, [this, edit](const QString& text) { note(edit, "text " + text); });
    }
}

bool PanelWidgets::eventFilter(QObject* watched, QEvent* event)
{
    // Its own state only: a group's change reaches every widget in it.
    if (event->type() == QEvent::EnabledChange) {
        // If a group box is disabled, its children get this event too, but their own attribute
        // stays as it was. The value then equals the stored one and nothing is noted.
        const bool usable = !static_cast<QWidget*>(watched)->testAttribute(Qt::WA_ForceDisabled);
        if (m_usable.value(watched, true) != usable) {
            m_usable[watched] = usable;
            note(watched, "usable " + flag(usable));
        }
    } else if (event->type() == QEvent::HideToParent) {
        // Qt sends this when the widget itself is hidden, not when one of its parents is.
        note(watched, "hidden");
    }
    // Never consumes the event, so the widgets behave as they would unwatched.
    return false;
}

// Widgets without an object name are left out, as the table could not refer to them. The name, a
// blank and then the kind of change is the layout firstChange() relies on.
void PanelWidgets::note(const QObject* widget, const QString& what)
{
    if (!widget->objectName().isEmpty())
        m_changes << widget->objectName() + QLatin1Char(' ') + what;
}

// Reads the widget at the time of the call, so changes made through posted events show only after
// those have been delivered.
QString PanelWidgets::shown(const char* operation) const
{
    const Driven* d = find(operation);
    // find() has already reported the failure; the null string just lets the test carry on.
    if (!d)
        return QString();
    auto* widget = m_panel.findChild<QWidget*>(QString::fromLatin1(d->widget));
    // Reached when the table and the form no longer agree on a name.
    if (!widget) {
        ADD_FAILURE() << "the panel has no " << d->widget;
        return QString();
    }
    switch (d->shows) {
    case Shows::Checked: return flag(static_cast<QAbstractButton*>(widget)->isChecked());
    case Shows::Usable: return flag(!widget->testAttribute(Qt::WA_ForceDisabled));
    // isHidden() is about the widget's own hiding, so a widget on a tab that is not open still
    // counts as offered.
    case Shows::Offered: return flag(!widget->testAttribute(Qt::WA_ForceDisabled) && !widget->isHidden());
    case Shows::Number:
        // Sliders and spin boxes share no base class with value(), so the slider is tried first
        // and anything else is taken for a spin box.
        if (auto* slider = qobject_cast<QAbstractSlider*>(widget))
            return QString::number(slider->value());
        return QString::number(static_cast<QSpinBox*>(widget)->value());
    case Shows::Index: return QString::number(static_cast<QComboBox*>(widget)->currentIndex());
    case Shows::Text:
        // The log level is a combo box and the other text settings are line edits.
        if (auto* combo = qobject_cast<QComboBox*>(widget))
            return combo->currentText();
        return static_cast<QLineEdit*>(widget)->text();
    case Shows::Mode: {
        // The table names only one of the two radio buttons, so the other is looked up here. With
        // neither checked the result is a null string, which matches no mode.
        if (static_cast<QRadioButton*>(widget)->isChecked())
            return QStringLiteral("FixedImageQuality");
        auto* adjust = m_panel.findChild<QRadioButton*>(QStringLiteral("AdjustImageQualityRadioButton"));
        return adjust && adjust->isChecked() ? QStringLiteral("AdjustImageQuality") : QString();
    }
    case Shows::Items: {
        auto* combo = static_cast<QComboBox*>(widget);
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        // Two items "a" and "b" give "a b"; a box without items gives an empty string.
        return items.join(QLatin1Char(' '));
    }
    }
    // Each kind returns above; this line only gives the function a value on every path.
    return QString();
}

// The positions come from one list, so comparing the results of two operations tells which widget
// changed first. Operations that share a widget and a kind, such as enableMuteControl and
// enableAudioControls, get the same answer.
int PanelWidgets::firstChange(const char* operation) const
{
    const Driven* d = find(operation);
    // The same value as for no change, but here find() has also failed the test.
    if (!d)
        return -1;
    // An enable operation's changes are the widget's usable state (and its
    // hiding), a set operation's all the others.
    const bool enabling = d->shows == Shows::Usable || d->shows == Shows::Offered;
    // The blank ends the object name, so a widget whose name merely starts the same way is not
    // matched.
    const QString prefix = QString::fromLatin1(d->widget) + QLatin1Char(' ');
    for (int i = 0; i < m_changes.size(); ++i) {
        const QString& change = m_changes[i];
        if (!change.startsWith(prefix))
            continue;
        // For "BoostCB usable false" the prefix is 8 characters long and "usable false" remains:
        // enableBoost accepts this entry, while setBoost passes over it and looks on for one like
        // "checked true".
        const QString what = change.mid(prefix.size());
        // The kind of change comes first, so an edit whose new text is "usable" reads "text
        // usable" and still counts as a set operation's change.
        const bool usable = what.startsWith("usable") || what == "hidden";
        if (usable == enabling)
            return i;
    }
    return -1;
}

} // namespace DirectorTest
