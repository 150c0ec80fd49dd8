// The control panel's construction: the strip's buttons, the host box by run
// mode, and every option widget wired to the handler of its setting.
#include "VrxMainUI.h"

#include "AudioSession.h"
#include "Directory.h"
#include "DirectoryFactory.h"
#include "ExperienceMinImageQualityHandler.h"
#include "ExperienceMinUpdateRateHandler.h"
#include "ExperienceModeHandler.h"
#include "FormFit.h"
#include "Globals.h"
#include "HelpViewer.h"
#include "IUiDirector.h"
#include "LogfileViewer.h"
#include "LoggingManager.h"
#include "OptionsWidget.h"
#include "QuasiLineEdit.h"
#include "ReceiverProgramInfo.h"
#include "SettingKeys.h"
#include "SimpleButton.h"
#include "Singleton.h"
#include "StatusWidget.h"
#include "UserProperties.h"
#include "ViewSettings.h"
#include "VolumeControl.h"
#include "VolumeSlider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

namespace Receiver {

namespace {

// Connects a widget's signal to a handler's slot; a director without that
// handler leaves the widget unconnected.
template <class Sender, class Signal, class Handler, class Slot>
void bind(Sender* sender, Signal signal, Handler* handler, Slot slot)
{
    // Getters and casts may both yield null here. Without the test, QObject::connect would print a
    // warning for each missing handler and return an invalid connection.
    if (sender && handler)
        QObject::connect(sender, signal, handler, slot);
}

// On is the checked state of a toggle button and Off the unchecked one, each with a picture for
// the enabled and the disabled button. A file that fails to load gives a null pixmap, which
// addPixmap ignores, so Qt then falls back on one of the other pictures.
QIcon iconSet(const QString& normalOn, const QString& normalOff, const QString& disabledOn,
              const QString& disabledOff)
{
    QIcon icons;
    icons.addPixmap(QPixmap(normalOn), QIcon::Normal, QIcon::On);
    icons.addPixmap(QPixmap(normalOff), QIcon::Normal, QIcon::Off);
    icons.addPixmap(QPixmap(disabledOn), QIcon::Disabled, QIcon::On);
    icons.addPixmap(QPixmap(disabledOff), QIcon::Disabled, QIcon::Off);
    return icons;
}

// The receiver's one volume control: the slider's link to the master volume
// of the audio output, whatever sessions exist. Made at start-up, destroyed at
// exit.
VolumeControl volumeControl;

} // namespace

// The director must be non-null and its handlers must already exist: the setup steps dereference
// it, and bind skips a handler that is missing now without trying again later. Text fitting comes
// last because setupHostBox changes labels and button texts that have to be measured.
VrxMainUI::VrxMainUI(IUiDirector* director, QWidget* parent, Qt::WindowFlags flags)
    : ControlForm(parent, flags), m_uiDirector(director),
      m_properties(ZyrUtilities::Singleton<UserProperties>::Instance())
{
    setupMainWidget();
    setupGeneralUI();
    setupAudioControlUI();
    setupUsbControlUI();
    setupNetworkTimeoutsUI();
    setupHotkeysUI();
    setupClipboardUI();
    setupLoggingUI();
    setupStatsUI();
    // The fonts at hand may need more room than the strip and the option tabs
    // give: they grow, and the panel with them (the option tabs open as wide
    // as the panel).
    FormFit::fitTexts(this);
}

// The header only forward-declares HelpViewer, so the delete belongs here, where HelpViewer.h is
// included. The viewer comes from setupHelpBrowser; the pointer starts as null, which delete
// accepts.
VrxMainUI::~VrxMainUI()
{
    delete m_helpViewer;
}

void VrxMainUI::setupMainWidget()
{
    setupPolicies();
    createStatusWidget();
    setupControlPanelButtons();
    panelImage->setPixmap(QPixmap(resourcePath("controlPanelImage.png")));
    setupHostBox();
}

void VrxMainUI::setupPolicies()
{
    setWindowIcon(QIcon(*ReceiverProgramInfo::Instance()->getIcon()));
    setFocusPolicy(Qt::StrongFocus);
    // With the focus on Connect, the space bar presses it at once; in the other receivers the
    // focus starts in the host box, where plain mode expects a typed host.
    if (Globals::isTraderReceiver)
        connectPB->setFocus(Qt::OtherFocusReason);
    else
        inputComboBox->setFocus(Qt::OtherFocusReason);
    // These set minimum and maximum alike, so the user cannot resize the panel. They are starting
    // values, which the text fitting at the end of the constructor may raise.
    setFixedHeight(225);
    setFixedWidth(479);
}

void VrxMainUI::createStatusWidget()
{
    m_statusWidget = new StatusWidget(this, statusLabel);
}

void VrxMainUI::setupControlPanelButtons()
{
    connect(aboutPB, &QPushButton::clicked, this, &VrxMainUI::slotAbout);
    connect(helpPB, &QPushButton::clicked, this, &VrxMainUI::slotHelp);
    connect(disconnectPB, &QPushButton::clicked, this, &VrxMainUI::slotDisconnectAll);
    // Unlike clicked, toggled also fires when code changes the checked state, so this slot can run
    // without a press by the user.
    connect(commandModePB, &QPushButton::toggled, this, &VrxMainUI::slotCommandModeButtonToggled);
    // After the frame's own connection, which opens the option tabs first.
    connect(optionsPB, &QPushButton::toggled, this, &VrxMainUI::slotMoveStatusWidget);
    // Only a property that exists and is empty turns Help off. With no property at all the button
    // stays enabled, and setupHelpBrowser passes an empty browser name on.
    const ZyrUtilities::QProperty* browser = m_properties->getProperty(UserProperties::fullName(Keys::BrowserName));
    if (browser && browser->slotGetValue().empty())
        helpPB->setEnabled(false);
}

// The kind of receiver decides the label and the Change button first; the run mode then decides
// what Connect does. Only plain mode reaches the recent senders and the typed host, since the
// other modes return early.
void VrxMainUI::setupHostBox()
{
    if (Globals::isTraderReceiver) {
        connectTL->setText(translated("Directory File:"));
        connect(changePB, &QPushButton::clicked, this, &VrxMainUI::slotSetDirectoryFile);
    } else if (Globals::isEmbeddedReceiver || Globals::isEnterpriseReceiver) {
        changePB->hide();
        if (Globals::isEnterpriseReceiver)
            connectTL->setText(translated("Enterprise service:"));
    }
    if (!isPlainMode()) {
        connect(connectPB, &QPushButton::clicked, this, &VrxMainUI::slotConnectAll);
        disconnectPB->setText(translated("Disconnect All"));
        connectPB->setText(translated("Connect All"));
        if (isDirectoryMode()) {
            // The box shows where the senders come from, nothing to type.
            inputComboBox->setEditable(false);
            inputComboBox->setDuplicatesEnabled(false);
            inputComboBox->setInsertPolicy(QComboBox::InsertAtTop);
            inputComboBox->insertItem(0, DirectoryFactory::Instance()->createDirectory()->getDirectory());
            // Lowering the maximum drops items from the end, so the directory text just inserted
            // at index 0 is the one that stays, whatever items the box held before.
            inputComboBox->setMaxCount(1);
        }
        // Leaving here keeps setupConnectSignals out of the other modes; otherwise one press of
        // Connect would start a connect to the typed host as well as Connect All.
        return;
    }
    changePB->hide();
    const int max = ViewSettings::intValue(*m_properties, Keys::MaxSenderListSize, 5);
    const ZyrUtilities::QProperty* recent = m_properties->getProperty(UserProperties::fullName(Keys::RecentSenders));
    // A missing property counts as an empty list. The limit applies here as well as to the box
    // itself: with a maximum of 5 and eight stored hosts, the first five are shown.
    fillHostBox(recent ? recent->slotGetValueAsStringVector() : std::vector<std::string>(), max);
    inputComboBox->setDuplicatesEnabled(false);
    inputComboBox->setInsertPolicy(QComboBox::InsertAtTop);
    // QComboBox rejects a negative maximum with a warning and keeps its old one, so a setting of
    // -3 is turned into 0.
    inputComboBox->setMaxCount(std::max(0, max));
    // Return does not connect directly; it animates Connect, whose release starts the connect.
    // Turning on both would connect twice for one Return. Since animateClick does nothing on a
    // disabled button, Return is also ineffective while Connect is disabled. The box must be
    // editable here, as lineEdit() is null otherwise, and making it non-editable later would
    // destroy the line edit together with this connection.
    setupConnectSignals(false, true);
    // Return in the host box does what pressing Connect does.
    connect(inputComboBox->lineEdit(), &QLineEdit::returnPressed, connectPB, [this] { connectPB->animateClick(); });
}

void VrxMainUI::setupGeneralUI()
{
    Ui_OptionsWidget& o = options();
    IUiDirector& d = *m_uiDirector;
    // toggled fires for changes made by code too, but only when the state really changes. A
    // handler that shows a value the box already has is therefore not called back, which keeps
    // handler and widget from calling each other endlessly.
    bind(o.credentialsCheckBox, &QCheckBox::toggled, d.getIsAlwaysPromptCredentialsEnabledHandler(),
         &UIDirectorHandlerBool::slotUiHandler);
    bind(o.globalImageUpdatesCB, &QCheckBox::toggled, d.getIsGlobalImageUpdateEnabledHandler(),
         &UIDirectorHandlerBool::slotUiHandler);
    bind(o.matchReceiverResolutionCB, &QCheckBox::toggled, d.getIsMatchReceiverResolutionEnabledHandler(),
         &UIDirectorHandlerBool::slotUiHandler);
    bind(o.matchReceiverPhysicalDisplaysCB, &QCheckBox::toggled, d.getIsMatchReceiverPhysicalDisplaysEnabledHandler(),
         &UIDirectorHandlerBool::slotUiHandler);
    bind(o.AutoShowToolbarCB, &QCheckBox::toggled, d.getIsAutoMenubarEnabledHandler(),
         &UIDirectorHandlerBool::slotUiHandler);
    setupExperienceUI();
    setupHelpBrowser();
}

void VrxMainUI::setupExperienceUI()
{
    Ui_OptionsWidget& o = options();
    IUiDirector& d = *m_uiDirector;
    // With slider tracking on, which is Qt's default, the handler gets each value passed during a
    // drag, not just the final one.
    bind(o.FixedQualitySlider, &QSlider::valueChanged, d.getImageCodecQualityHandler(),
         &UIDirectorHandlerInt::slotUiHandler);
    bind(o.BoostCB, &QCheckBox::toggled, d.getImageCodecIsBoostEnabledHandler(), &UIDirectorHandlerBool::slotUiHandler);
    // The mode slots belong to the concrete class, not to the base handler type. The cast gives
    // null for a null handler or one of another class, and bind then leaves the buttons
    // unconnected.
    auto* mode = qobject_cast<ExperienceModeHandler*>(d.getExperienceModeHandler());
    bind(o.FixedImageQualityRadioButton, &QRadioButton::toggled, mode,
         &ExperienceModeHandler::slotFixedImageQualityRadioButtonClicked);
    // Switching between two exclusive radio buttons makes both emit toggled, one with false and
    // one with true, so both mode slots run on each switch.
    bind(o.AdjustImageQualityRadioButton, &QRadioButton::toggled, mode,
         &ExperienceModeHandler::slotAdjustImageQualityRadioButtonClicked);
    auto* minQuality = qobject_cast<ExperienceMinImageQualityHandler*>(d.getExperienceMinImageQualityHandler());
    auto* minRate = qobject_cast<ExperienceMinUpdateRateHandler*>(d.getExperienceMinUpdateRateHandler());
    // The Adjust button drives three handlers. Qt calls them in the order of connection: the mode
    // first, then the availability of the minimum quality, then that of the minimum rate.
    bind(o.AdjustImageQualityRadioButton, &QRadioButton::toggled, minQuality,
         &ExperienceMinImageQualityHandler::slotEnableUi);
    bind(o.AdjustImageQualityRadioButton, &QRadioButton::toggled, minRate,
         &ExperienceMinUpdateRateHandler::slotEnableUi);
    // valueChanged has an int and a string overload in Qt 5, so the wanted one must be named.
    // Values need only the base slot, hence the uncast handler.
    bind(o.QminSpinBox, qOverload<int>(&QSpinBox::valueChanged), d.getExperienceMinImageQualityHandler(),
         &UIDirectorHandlerInt::slotUiHandler);
    bind(o.RminSpinBox, qOverload<int>(&QSpinBox::valueChanged), d.getExperienceMinUpdateRateHandler(),
         &UIDirectorHandlerInt::slotUiHandler);
}

void VrxMainUI::setupHelpBrowser()
{
    // The panel keeps this viewer and deletes it in its destructor, so a second call of this
    // method would lose the first one.
    m_helpViewer = ZyrUtilities::Singleton<ZyrUtilities::HelpViewerFactory>::Instance()->createHelpViewer();
    const ZyrUtilities::QProperty* browser = m_properties->getProperty(UserProperties::fullName(Keys::BrowserName));
    useBrowser(browser ? browser->slotGetValueAsQString() : QString());
}

void VrxMainUI::setupAudioControlUI()
{
    // Checked means muted. The speaker shows the mute picture whenever it is disabled, while the
    // microphone keeps showing its checked state. Both icon sets are made before the support
    // check, so the buttons have pictures even without audio.
    muteAudioSB->setIcons(iconSet(resourcePath("tbMute.png"), resourcePath("tbVolume.png"),
                                  resourcePath("tbMute.png"), resourcePath("tbMute.png")));
    muteMicSB->setIcons(iconSet(resourcePath("tbMuteMic.png"), resourcePath("tbMicEnabled.png"),
                                resourcePath("tbMuteMic.png"), resourcePath("tbMicEnabled.png")));
    if (!AudioSession::isSupported()) {
        // Nothing to control: the slider rests at 0 and no setting is touched.
        volumeSlider->setValue(0);
        return;
    }
    // The value is set before the connections are made, so showing the current volume neither
    // writes it back nor plays a beep.
    volumeSlider->setValue(volumeControl.getVolume());
    connect(volumeSlider, &VolumeSlider::volumeChanged, &volumeControl, &VolumeControl::playBeep);
    connect(volumeSlider, &VolumeSlider::valueChanged, &volumeControl, &VolumeControl::setVolume);
    Ui_OptionsWidget& o = options();
    IUiDirector& d = *m_uiDirector;
    // The argument is the button's checked state, so true means muted although the handler is
    // named for enabled. The microphone button below works the same way.
    bind(muteAudioSB, &SimpleButton::toggled, d.getAudioIsEnabledHandler(), &UIDirectorHandlerBool::slotUiHandler);
    bind(muteMicSB, &SimpleButton::toggled, d.getMicIsEnabledHandler(), &UIDirectorHandlerBool::slotUiHandler);
    bind(o.audioStereoCheckBox, &QCheckBox::toggled, d.getAudioIsInStereoHandler(),
         &UIDirectorHandlerBool::slotUiHandler);
    bind(o.audioFollowsFocusCheckBox, &QCheckBox::toggled, d.getAudioIsFollowsFocusEnabledHandler(),
         &UIDirectorHandlerBool::slotUiHandler);
    // activated fires only when the user picks an item, not when code sets the index, so showing a
    // stored quality does not come back as a new choice. The handler receives the item's index,
    // which makes the order of the items significant.
    bind(o.audioQualityComboBox, qOverload<int>(&QComboBox::activated), d.getAudioQualityHandler(),
         &UIDirectorHandlerInt::slotUiHandler);
}

void VrxMainUI::setupUsbControlUI()
{
    Ui_OptionsWidget& o = options();
    bind(o.enableUsbCB, &QCheckBox::toggled, m_uiDirector->getUsbIsEnabledHandler(),
         &UIDirectorHandlerBool::slotUiHandler);
    // Because activated ignores changes by code, refilling the list of senders does not switch the
    // active USB session. What the handler gets is a position in that list, not a session number.
    bind(o.selectSenderCB, qOverload<int>(&QComboBox::activated), m_uiDirector->getUsbActiveSessionHandler(),
         &UIDirectorHandlerInt::slotUiHandler);
}

void VrxMainUI::setupNetworkTimeoutsUI()
{
    Ui_OptionsWidget& o = options();
    IUiDirector& d = *m_uiDirector;
    // With keyboard tracking on, Qt's default, values arrive while they are being typed: entering
    // 15 sends 1 and then 15 if both lie in the box's range. The handlers must therefore accept
    // passing values.
    bind(o.generalTimeoutSpinBox, qOverload<int>(&QSpinBox::valueChanged), d.getNetworkTimeoutErrorHandler(),
         &UIDirectorHandlerInt::slotUiHandler);
    bind(o.warningTimeoutSpinBox, qOverload<int>(&QSpinBox::valueChanged), d.getNetworkTimeoutWarningHandler(),
         &UIDirectorHandlerInt::slotUiHandler);
    bind(o.securityTimeoutSpinBox, qOverload<int>(&QSpinBox::valueChanged), d.getNetworkTimeoutDialogHandler(),
         &UIDirectorHandlerInt::slotUiHandler);
}

void VrxMainUI::setupHotkeysUI()
{
    Ui_OptionsWidget& o = options();
    IUiDirector& d = *m_uiDirector;
    // The setting follows the field's own signal for an entered sequence, not textChanged, so it
    // is not bound to each edit of the text.
    bind(o.quasiMoveLE, &QuasiLineEdit::signalQuasiSequenceEntered, d.getHotkeysSetupModeSequenceHandler(),
         &UIDirectorHandlerString::slotUiHandler);
    bind(o.mapCtrlAltEndCB, &QCheckBox::toggled, d.getHotkeysIsSendCtrlAltEndAsCtrlAltDeleteEnabledHandler(),
         &UIDirectorHandlerBool::slotUiHandler);
    bind(o.sendFirstKeyCheckBox, &QCheckBox::toggled, d.getHotkeysIsSendFirstKeyInSequenceEnabledHandler(),
         &UIDirectorHandlerBool::slotUiHandler);
    bind(o.enableKeyRepeatCheckBox, &QCheckBox::toggled, d.getHotkeysIsKeyRepeatEnabledHandler(),
         &UIDirectorHandlerBool::slotUiHandler);
    // These two buttons go to the panel and to the field, not to a setting handler, and need no
    // null test because their targets exist by now.
    connect(o.quasiDefaultPushButton, &QPushButton::clicked, this, &VrxMainUI::slotSetDefaultQuasiSequence);
    connect(o.createQuasiSequencePushButton, &QPushButton::clicked, o.quasiMoveLE,
            &QuasiLineEdit::slotCreateQuasiSequence);
}

void VrxMainUI::setupClipboardUI()
{
    bind(options().clipboardCB, &QCheckBox::toggled, m_uiDirector->getClipboardIsEnabledHandler(),
         &UIDirectorHandlerBool::slotUiHandler);
}

void VrxMainUI::setupLoggingUI()
{
    LoggingManager* logging = LoggingManager::Instance();
    LogfileViewer* viewer = LogfileViewer::Instance();
    // The properties are loaded before the viewer is connected below, so for the first panel a
    // change signal sent during loading would not reach the viewer.
    logging->loadProperties();

    Ui_OptionsWidget& o = options();
    IUiDirector& d = *m_uiDirector;
    bind(o.fileLoggingCB, &QCheckBox::toggled, d.getLogIsFileLoggerEnabledHandler(),
         &UIDirectorHandlerBool::slotUiHandler);
    // The handler gets the name at each keystroke, while logging restarts only on editingFinished,
    // connected further down. Typing four characters thus means four calls here and one restart,
    // and no log is reopened for a half-typed path.
    bind(o.logFileLineEdit, &QLineEdit::textChanged, d.getLogFilenameHandler(),
         &UIDirectorHandlerString::slotUiHandler);
    bind(o.logfileSizeSB, qOverload<int>(&QSpinBox::valueChanged), d.getLogMaxFileSizeHandler(),
         &UIDirectorHandlerInt::slotUiHandler);
    // The level travels as the item's text, not its index, so the texts in this box are data:
    // rewording or translating them changes what the handler receives.
    bind(o.logLevelCB, &QComboBox::textActivated, d.getLogLevelHandler(), &UIDirectorHandlerString::slotUiHandler);
    // One press resets four settings through separate handlers, called in the order connected:
    // file logging, name, size, level. A new logging option needs its own line here to be reset
    // with them.
    bind(o.restoreLoggingDefaultsPB, &QPushButton::clicked, d.getLogIsFileLoggerEnabledHandler(),
         &UIDirectorHandlerBool::slotDefaultUiHandler);
    bind(o.restoreLoggingDefaultsPB, &QPushButton::clicked, d.getLogFilenameHandler(),
         &UIDirectorHandlerString::slotDefaultUiHandler);
    bind(o.restoreLoggingDefaultsPB, &QPushButton::clicked, d.getLogMaxFileSizeHandler(),
         &UIDirectorHandlerInt::slotDefaultUiHandler);
    bind(o.restoreLoggingDefaultsPB, &QPushButton::clicked, d.getLogLevelHandler(),
         &UIDirectorHandlerString::slotDefaultUiHandler);

    // editingFinished comes from Return or the loss of focus, not from setText, so a file name set
    // by code does not restart logging through this connection.
    connect(o.logFileLineEdit, &QLineEdit::editingFinished, logging, &LoggingManager::slotReinitializeLogging);
    connect(o.clearLogPB, &QPushButton::clicked, this, &VrxMainUI::slotClearLogFile);
    connect(o.viewLogPB, &QPushButton::clicked, this, &VrxMainUI::slotViewLogFile);
    // Manager and viewer are both process-wide, so this link outlives the panel. Without
    // UniqueConnection, a second panel would add another and each change would reload the log file
    // twice.
    connect(logging, &LoggingManager::signalLogSettingsChanged, viewer, &LogfileViewer::slotReloadLogfile,
            Qt::UniqueConnection);
}

void VrxMainUI::setupStatsUI()
{
    // Only the path from widget to setting is made here; the check mark itself is shown through
    // setColorizer.
    bind(options().ColorizerCB, &QCheckBox::toggled, m_uiDirector->getStatsIsColorizerEnabledHandler(),
         &UIDirectorHandlerBool::slotUiHandler);
}

} // namespace Receiver
