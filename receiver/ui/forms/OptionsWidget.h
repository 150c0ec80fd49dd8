/*
 * Declares a plain holder of widget pointers and the methods that fill it, so that other code
 * reaches the controls of the option tabs as public members. Every pointer starts as null and
 * means something only after setupUi() has built the form, so that call comes first on a new
 * object. The page helpers take no arguments, so whatever one of them needs from an earlier step
 * has to be in a member by then. The class has no destructor: dropping it deletes no widget, and
 * once the widgets are destroyed the pointers dangle.
 */
#pragma once

// Pointers are all this header needs, so the Qt classes are only declared; a source file that
// calls a method on one of the members has to include that widget's own header.
class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QVBoxLayout;
class QWidget;

namespace Receiver {
// The form class below is global while this widget is not, so quasiMoveLE has to spell out the
// namespace.
class QuasiLineEdit;
} // namespace Receiver

// The control panel's option tabs (General, Audio, USB, Network, Hotkeys,
// Clipboard, Logging, Statistics) and the extended status line under them, with
// every widget's initial value; the settings replace those once bound. Builds its
// widgets into a widget the caller owns and keeps pointers to them, by the names
// the control panel and the setting handlers use. GUI thread only.
class Ui_OptionsWidget
{
public:
    QVBoxLayout* verticalLayout_4 = nullptr;
    QFrame* line9 = nullptr;
    QTabWidget* AdvancedTabs = nullptr;

    QWidget* GeneralPage = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QCheckBox* credentialsCheckBox = nullptr;
    QCheckBox* globalImageUpdatesCB = nullptr;
    QCheckBox* matchReceiverResolutionCB = nullptr;
    QHBoxLayout* horizontalLayout_9 = nullptr;
    QLabel* SpacerLabel = nullptr;
    QCheckBox* matchReceiverPhysicalDisplaysCB = nullptr;
    QCheckBox* AutoShowToolbarCB = nullptr;
    QGroupBox* ExperienceGroupBox = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* MaxImageQualityLabel = nullptr;
    QLabel* CurrentFixedQualityTextLabel = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QLabel* MinFixedQualityTextLabel = nullptr;
    QSlider* FixedQualitySlider = nullptr;
    QLabel* MaxFixedQualityTextLabel = nullptr;
    QCheckBox* BoostCB = nullptr;
    // Qt makes radio buttons with the same parent exclusive by default, so checking one of these
    // two unchecks the other as long as they stay siblings.
    QRadioButton* FixedImageQualityRadioButton = nullptr;
    QRadioButton* AdjustImageQualityRadioButton = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QLabel* QminTextLabel = nullptr;
    QSpinBox* QminSpinBox = nullptr;
    QLabel* RminTextLabel = nullptr;
    QSpinBox* RminSpinBox = nullptr;

    QWidget* AudioPage = nullptr;
    QVBoxLayout* vboxLayout = nullptr;
    QCheckBox* audioFollowsFocusCheckBox = nullptr;
    QCheckBox* audioStereoCheckBox = nullptr;
    QHBoxLayout* hboxLayout = nullptr;
    QLabel* audioQualityTL = nullptr;
    // Item texts change with the language, so code that recognises a choice by its text breaks
    // under a translation; the index does not.
    QComboBox* audioQualityComboBox = nullptr;

    QWidget* USBPage = nullptr;
    QVBoxLayout* vboxLayout1 = nullptr;
    QHBoxLayout* hboxLayout1 = nullptr;
    QVBoxLayout* vboxLayout2 = nullptr;
    QCheckBox* enableUsbCB = nullptr;
    QLabel* usbTargetTL = nullptr;
    QComboBox* selectSenderCB = nullptr;

    QWidget* NetworkPage = nullptr;
    QVBoxLayout* vboxLayout3 = nullptr;
    QGroupBox* timeoutGroupBox = nullptr;
    QGridLayout* timeoutGrid = nullptr;
    QLabel* generalTimeoutTL = nullptr;
    // A QSpinBox starts with the range 0 to 99 and clamps what it is given, so a range has to be
    // set before the value: 120 set first would be kept as 99.
    QSpinBox* generalTimeoutSpinBox = nullptr;
    QLabel* warningTimeoutTL = nullptr;
    QSpinBox* warningTimeoutSpinBox = nullptr;
    QLabel* securityTimeoutTL = nullptr;
    QSpinBox* securityTimeoutSpinBox = nullptr;
    QLabel* networkTimeoutsTL = nullptr;

    QWidget* HotkeysPage = nullptr;
    QVBoxLayout* vboxLayout5 = nullptr;
    QCheckBox* mapCtrlAltEndCB = nullptr;
    QCheckBox* sendFirstKeyCheckBox = nullptr;
    QCheckBox* enableKeyRepeatCheckBox = nullptr;
    QGroupBox* setupModeGroupBox = nullptr;
    QVBoxLayout* vboxLayout6 = nullptr;
    Receiver::QuasiLineEdit* quasiMoveLE = nullptr;
    QHBoxLayout* hboxLayout5 = nullptr;
    QPushButton* createQuasiSequencePushButton = nullptr;
    QPushButton* quasiDefaultPushButton = nullptr;
    QLabel* hotkeysNote = nullptr;

    QWidget* ClipboardPage = nullptr;
    QVBoxLayout* vboxLayout7 = nullptr;
    QGroupBox* clipboardGB = nullptr;
    QVBoxLayout* vboxLayout8 = nullptr;
    QCheckBox* clipboardCB = nullptr;

    QWidget* LoggingPage = nullptr;
    QVBoxLayout* vboxLayout9 = nullptr;
    QGroupBox* fileLoggingGB = nullptr;
    QVBoxLayout* vboxLayout10 = nullptr;
    QCheckBox* fileLoggingCB = nullptr;
    QHBoxLayout* hboxLayout10 = nullptr;
    QLabel* logFileTL = nullptr;
    QLineEdit* logFileLineEdit = nullptr;
    QHBoxLayout* hboxLayout11 = nullptr;
    QLabel* fileSizeSpinTL = nullptr;
    QSpinBox* logfileSizeSB = nullptr;
    QHBoxLayout* hboxLayout9 = nullptr;
    QLabel* logLevelTL = nullptr;
    QComboBox* logLevelCB = nullptr;
    QPushButton* clearLogPB = nullptr;
    QPushButton* viewLogPB = nullptr;
    QPushButton* restoreLoggingDefaultsPB = nullptr;

    QWidget* StatsPage = nullptr;
    QVBoxLayout* verticalLayout_3 = nullptr;
    QHBoxLayout* horizontalLayout_7 = nullptr;
    QGridLayout* gridLayout = nullptr;
    QLabel* lbBandwidthReceived = nullptr;
    // The label with Value in its name carries the figure; writing to its neighbour would
    // overwrite the caption.
    QLabel* lbBwReceivedValue = nullptr;
    QLabel* lbFramebufferUpdates = nullptr;
    QLabel* lbFbUpdatesValue = nullptr;
    QLabel* lbCopyRects = nullptr;
    QLabel* lbCopyRectanglesValue = nullptr;
    QLabel* lbImageCompression = nullptr;
    QLabel* lbImageCompressionValue = nullptr;
    QCheckBox* ColorizerCB = nullptr;

    // Belongs to no page, so it stays in view whichever tab is current.
    QLabel* statusLabelExtended = nullptr;

    // Builds the tabs into form ("OptionsWidget", 479 x 355, at least 350 high,
    // at most 479 wide), sets their texts and connects slots by name.
    void setupUi(QWidget* form);
    // Sets every text, tool tip, shortcut, item list and tab title, translated in
    // "OptionsWidget".
    void retranslateUi(QWidget* form);

private:
    // Private, so that the order in which the pages are built is decided in one place, behind
    // setupUi().
    void setupGeneralPage();
    void setupExperienceGroup();
    void setupAudioPage();
    void setupUsbPage();
    void setupNetworkPage();
    void setupHotkeysPage();
    void setupClipboardPage();
    void setupLoggingPage();
    void setupStatsPage();
    // Texts are kept apart from building so that they can be set again for another language
    // without making new widgets; a text set only in a setup helper would stay in the old one.
    void retranslateGeneralPage();
    void retranslateNetworkAndHotkeysPages();
    void retranslateLoggingAndStatsPages();
};
