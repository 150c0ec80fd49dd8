/*
 * Builds the tabbed settings form in two passes: the first creates, names and lays out the widgets
 * page by page, the second fills in their translated texts and list entries. Both passes work on
 * the same member pointers, and the second uses them unchecked, so setupUi has to run before any
 * retranslation. The order in which pages are created is the order of the tabs, and the tab titles
 * rely on it. Apart from the label that follows the quality slider, signals are connected by
 * object name at the very end, so the name strings matter as much as the members.
 */
#include "OptionsWidget.h"

#include "FormWidgets.h"
#include "QuasiLineEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

using Receiver::FormWidgets;

namespace {

// Looks text up under the "OptionsWidget" context and returns it unchanged when no translation is
// found. The English text is the lookup key, so rewording a string in this file, even by a space,
// drops its translation until the translation files have the new wording.
QString tr(const char* text)
{
    return QCoreApplication::translate("OptionsWidget", text, nullptr);
}

// A tab page with its vertical layout (spacing 3, margin 10).
QWidget* page(QTabWidget* tabs, const char* name, QVBoxLayout*& layout, const char* layoutName)
{
    auto* widget = FormWidgets::named<QWidget>(tabs, name);
    // layout is a reference to the caller's member, so the member is set when page returns and the
    // caller can add widgets to it at once.
    layout = FormWidgets::box<QVBoxLayout>(layoutName, 3, 10);
    widget->setLayout(layout);
    // The title stays empty here; retranslateUi sets it by tab index.
    tabs->addTab(widget, QString());
    return widget;
}

// Makes a titled box with its own vertical layout (spacing 3, margin 5) and stores the layout in
// the caller's member. The box is only a child of parent so far: the caller still has to add it to
// the page's layout, and its title comes from the retranslate methods.
QGroupBox* group(QWidget* parent, const char* name, QVBoxLayout*& layout, const char* layoutName)
{
    auto* box = FormWidgets::named<QGroupBox>(parent, name);
    layout = FormWidgets::box<QVBoxLayout>(layoutName, 3, 5);
    box->setLayout(layout);
    return box;
}

// Sets the range before any caller sets a value, because a spin box clamps values to its range.
// The Qt default is 0 to 99, so a value of 1024 set first would end up as 99. A minimum above 0
// also lifts the initial 0 to that minimum.
QSpinBox* spinBox(QWidget* parent, const char* name, int minimum, int maximum)
{
    auto* box = FormWidgets::named<QSpinBox>(parent, name);
    box->setRange(minimum, maximum);
    return box;
}

// A box for whole seconds, from 1 to 3600, which is one hour. Zero can't be entered, and until a
// value is set the box shows 1, the initial 0 raised to the minimum.
QSpinBox* timeoutBox(QWidget* parent, const char* name)
{
    QSpinBox* box = spinBox(parent, name, 1, 3600);
    box->setFont(QFont(QStringLiteral("Monospace")));
    return box;
}

} // namespace

// Call it once per form: it installs a layout, and Qt refuses a second one on the same widget. The
// pages come first, then the texts, then the connections by name, and each of these steps needs
// the one before it.
void Ui_OptionsWidget::setupUi(QWidget* form)
{
    // A name the caller has already given the form is kept.
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("OptionsWidget"));
    form->resize(479, 355);
    // The form may grow in height but not beyond 479 in width; the tab widget's own limits below
    // are 479 by 310.
    form->setMinimumHeight(350);
    form->setMaximumSize(479, 99999);

    verticalLayout_4 = FormWidgets::box<QVBoxLayout>("verticalLayout_4", 3, 10);
    form->setLayout(verticalLayout_4);
    line9 = FormWidgets::named<QFrame>(form, "line9");
    line9->setFrameShape(QFrame::HLine);
    line9->setFrameShadow(QFrame::Sunken);
    line9->setMinimumWidth(479);
    verticalLayout_4->addWidget(line9);

    AdvancedTabs = FormWidgets::named<QTabWidget>(form, "AdvancedTabs");
    AdvancedTabs->setTabShape(QTabWidget::Rounded);
    AdvancedTabs->setMaximumSize(479, 310);
    AdvancedTabs->setToolTip(QString());
    // Narrow tabs: all eight titles side by side within the panel's width.
    AdvancedTabs->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px 3px; }"));
    // These calls fix the tab indexes that retranslateUi uses for its titles. setupUsbPage is
    // third, so its page has index 2 and gets titles[2], "USB". Moving, adding or removing a call
    // needs the same change in that array.
    setupGeneralPage();
    setupAudioPage();
    setupUsbPage();
    setupNetworkPage();
    setupHotkeysPage();
    setupClipboardPage();
    setupLoggingPage();
    setupStatsPage();
    verticalLayout_4->addWidget(AdvancedTabs);

    statusLabelExtended = FormWidgets::label(form, "statusLabelExtended");
    // Status texts name hosts typed by the user or given by a directory service.
    statusLabelExtended->setTextFormat(Qt::PlainText);
    // Minimum and maximum height are both 25, so the line keeps its height whether it shows a text
    // or is empty, and the tabs above don't move when a status appears.
    statusLabelExtended->setMinimumSize(400, 25);
    statusLabelExtended->setMaximumSize(479, 25);
    statusLabelExtended->setMargin(0);
    verticalLayout_4->addWidget(statusLabelExtended);

    // Needs the widgets of all pages, as it uses their pointers. It runs before
    // connectSlotsByName, so the index changes it causes by filling the combo boxes don't reach
    // the slots connected there.
    retranslateUi(form);
    AdvancedTabs->setCurrentIndex(0);
    // Connects slots of form called on_<object name>_<signal> to the children with those names.
    // Children created after this call would be left out, and changing a name string without its
    // slot leaves that slot unconnected.
    QMetaObject::connectSlotsByName(form);
}

// Fills the first tab. The page has to exist before setupExperienceGroup runs, since the group box
// is created as its child.
void Ui_OptionsWidget::setupGeneralPage()
{
    GeneralPage = page(AdvancedTabs, "GeneralPage", verticalLayout_2, "verticalLayout_2");
    // Creation order is also the order in which the Tab key visits the widgets, as no tab order is
    // set in this file; keep it in step with the order on the page.
    credentialsCheckBox = FormWidgets::named<QCheckBox>(GeneralPage, "credentialsCheckBox");
    globalImageUpdatesCB = FormWidgets::named<QCheckBox>(GeneralPage, "globalImageUpdatesCB");
    matchReceiverResolutionCB = FormWidgets::named<QCheckBox>(GeneralPage, "matchReceiverResolutionCB");
    verticalLayout_2->addWidget(credentialsCheckBox);
    verticalLayout_2->addWidget(globalImageUpdatesCB);
    verticalLayout_2->addWidget(matchReceiverResolutionCB);
    horizontalLayout_9 = FormWidgets::box<QHBoxLayout>("horizontalLayout_9", 3);
    SpacerLabel = FormWidgets::label(GeneralPage, "SpacerLabel");
    // An empty label at most 17 pixels wide indents the display layout check box, so that it reads
    // as a sub-option of the resolution check box above it.
    SpacerLabel->setMaximumWidth(17);
    horizontalLayout_9->addWidget(SpacerLabel);
    matchReceiverPhysicalDisplaysCB = FormWidgets::named<QCheckBox>(GeneralPage, "matchReceiverPhysicalDisplaysCB");
    horizontalLayout_9->addWidget(matchReceiverPhysicalDisplaysCB);
    verticalLayout_2->addLayout(horizontalLayout_9);
    AutoShowToolbarCB = FormWidgets::named<QCheckBox>(GeneralPage, "AutoShowToolbarCB");
    verticalLayout_2->addWidget(AutoShowToolbarCB);
    setupExperienceGroup();
    // setupExperienceGroup sets the ExperienceGroupBox pointer but doesn't place the box, so this
    // has to come after it.
    verticalLayout_2->addWidget(ExperienceGroupBox);
}

// Stacks four parts: the maximum quality with its current number, the slider between its end
// labels, the two quality modes, and the row of minimum values. The start state is consistent in
// itself: the fixed mode is checked, and the minimum row, which belongs to the adjusting mode, is
// disabled.
void Ui_OptionsWidget::setupExperienceGroup()
{
    ExperienceGroupBox = group(GeneralPage, "ExperienceGroupBox", verticalLayout, "verticalLayout");
    ExperienceGroupBox->setMinimumHeight(100);
    QWidget* box = ExperienceGroupBox;

    horizontalLayout = FormWidgets::box<QHBoxLayout>("horizontalLayout", 3);
    MaxImageQualityLabel = FormWidgets::label(box, "MaxImageQualityLabel");
    CurrentFixedQualityTextLabel = FormWidgets::label(box, "CurrentFixedQualityTextLabel", Qt::AlignLeft);
    CurrentFixedQualityTextLabel->setMinimumWidth(25);
    horizontalLayout->addWidget(MaxImageQualityLabel);
    horizontalLayout->addWidget(CurrentFixedQualityTextLabel);
    horizontalLayout->addStretch();
    verticalLayout->addLayout(horizontalLayout);

    horizontalLayout_2 = FormWidgets::box<QHBoxLayout>("horizontalLayout_2", 3);
    MinFixedQualityTextLabel = FormWidgets::label(box, "MinFixedQualityTextLabel", Qt::AlignRight | Qt::AlignVCenter);
    FixedQualitySlider = FormWidgets::named<QSlider>(box, "FixedQualitySlider");
    FixedQualitySlider->setOrientation(Qt::Horizontal);
    // The limits match the "0" and "100" that retranslateGeneralPage writes beside the slider. The
    // range is needed for the upper end, because a slider stops at 99 by default.
    FixedQualitySlider->setRange(0, 100);
    // Set before the connection below exists, so the label doesn't hear of it. Its first "65"
    // comes from retranslateGeneralPage, and the two numbers have to be changed together.
    FixedQualitySlider->setValue(65);
    MaxFixedQualityTextLabel = FormWidgets::label(box, "MaxFixedQualityTextLabel");
    BoostCB = FormWidgets::named<QCheckBox>(box, "BoostCB");
    horizontalLayout_2->addWidget(MinFixedQualityTextLabel);
    horizontalLayout_2->addWidget(FixedQualitySlider);
    horizontalLayout_2->addWidget(MaxFixedQualityTextLabel);
    horizontalLayout_2->addWidget(BoostCB);
    verticalLayout->addLayout(horizontalLayout_2);
    // Moving the slider to 80 emits valueChanged(80), and the label then shows "80". setNum has an
    // int and a double version, so qOverload has to pick one for the connection to compile.
    QObject::connect(FixedQualitySlider, &QSlider::valueChanged, CurrentFixedQualityTextLabel,
                     qOverload<int>(&QLabel::setNum));

    FixedImageQualityRadioButton = FormWidgets::named<QRadioButton>(box, "FixedImageQualityRadioButton");
    // Radio buttons with the same parent exclude each other, so checking one of the pair unchecks
    // the other without a button group. Both need box as their parent for this.
    FixedImageQualityRadioButton->setChecked(true);
    AdjustImageQualityRadioButton = FormWidgets::named<QRadioButton>(box, "AdjustImageQualityRadioButton");
    verticalLayout->addWidget(FixedImageQualityRadioButton);
    verticalLayout->addWidget(AdjustImageQualityRadioButton);

    horizontalLayout_3 = FormWidgets::box<QHBoxLayout>("horizontalLayout_3", 3);
    QminTextLabel = FormWidgets::label(box, "QminTextLabel");
    QminTextLabel->setIndent(20);
    // The labels are disabled along with their spin boxes so that the whole row looks inactive.
    // Code that switches the mode has to enable or disable all four widgets.
    QminTextLabel->setEnabled(false);
    QminSpinBox = spinBox(box, "QminSpinBox", 0, 100);
    QminSpinBox->setValue(15);
    QminSpinBox->setEnabled(false);
    RminTextLabel = FormWidgets::label(box, "RminTextLabel", Qt::AlignRight | Qt::AlignVCenter);
    RminTextLabel->setEnabled(false);
    RminSpinBox = spinBox(box, "RminSpinBox", 1, 30);
    RminSpinBox->setValue(15);
    RminSpinBox->setEnabled(false);
    horizontalLayout_3->addWidget(QminTextLabel);
    horizontalLayout_3->addWidget(QminSpinBox);
    horizontalLayout_3->addWidget(RminTextLabel);
    horizontalLayout_3->addWidget(RminSpinBox);
    verticalLayout->addLayout(horizontalLayout_3);
}

// Two check boxes above the quality row. The stretch in the row keeps the combo box beside its
// label, and the one at the end of the page gathers everything at the top; the USB and clipboard
// pages end in the same way.
void Ui_OptionsWidget::setupAudioPage()
{
    AudioPage = page(AdvancedTabs, "AudioPage", vboxLayout, "vboxLayout");
    audioFollowsFocusCheckBox = FormWidgets::named<QCheckBox>(AudioPage, "audioFollowsFocusCheckBox");
    audioStereoCheckBox = FormWidgets::named<QCheckBox>(AudioPage, "audioStereoCheckBox");
    vboxLayout->addWidget(audioFollowsFocusCheckBox);
    vboxLayout->addWidget(audioStereoCheckBox);
    hboxLayout = FormWidgets::box<QHBoxLayout>("hboxLayout", 3);
    audioQualityTL = FormWidgets::label(AudioPage, "audioQualityTL", Qt::AlignRight | Qt::AlignVCenter);
    audioQualityTL->setMinimumHeight(24);
    // Has no entries until retranslateUi adds them, so an index can't be selected before that.
    audioQualityComboBox = FormWidgets::named<QComboBox>(AudioPage, "audioQualityComboBox");
    audioQualityComboBox->setMinimumHeight(24);
    hboxLayout->addWidget(audioQualityTL);
    hboxLayout->addWidget(audioQualityComboBox);
    hboxLayout->addStretch();
    vboxLayout->addLayout(hboxLayout);
    vboxLayout->addStretch();
}

// Nests a column in a row: the stretch to the right of vboxLayout2 takes the spare width, so the
// check box, label and list stay together at the left.
void Ui_OptionsWidget::setupUsbPage()
{
    USBPage = page(AdvancedTabs, "USBPage", vboxLayout1, "vboxLayout1");
    hboxLayout1 = FormWidgets::box<QHBoxLayout>("hboxLayout1", 3);
    vboxLayout2 = FormWidgets::box<QVBoxLayout>("vboxLayout2", 3);
    enableUsbCB = FormWidgets::named<QCheckBox>(USBPage, "enableUsbCB");
    usbTargetTL = FormWidgets::label(USBPage, "usbTargetTL");
    selectSenderCB = FormWidgets::named<QComboBox>(USBPage, "selectSenderCB");
    // This holds back only duplicates that a user types into an editable box. Code that calls
    // addItem can still insert the same host twice and has to check for that itself.
    selectSenderCB->setDuplicatesEnabled(false);
    vboxLayout2->addWidget(enableUsbCB);
    vboxLayout2->addWidget(usbTargetTL);
    vboxLayout2->addWidget(selectSenderCB);
    hboxLayout1->addLayout(vboxLayout2);
    hboxLayout1->addStretch();
    vboxLayout1->addLayout(hboxLayout1);
    vboxLayout1->addStretch();
}

// The time limits sit in a grid so that the three labels and the three boxes line up in columns.
// The group helper isn't used for this box, since it would install a vertical layout and leave no
// room for the grid.
void Ui_OptionsWidget::setupNetworkPage()
{
    NetworkPage = page(AdvancedTabs, "NetworkPage", vboxLayout3, "vboxLayout3");
    timeoutGroupBox = FormWidgets::named<QGroupBox>(NetworkPage, "timeoutGroupBox");
    timeoutGrid = new QGridLayout(timeoutGroupBox);
    timeoutGrid->setObjectName(QStringLiteral("timeoutGrid"));
    timeoutGrid->setSpacing(3);
    timeoutGrid->setContentsMargins(5, 5, 5, 5);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    generalTimeoutTL = FormWidgets::label(timeoutGroupBox, "generalTimeoutTL", right);
    generalTimeoutSpinBox = timeoutBox(timeoutGroupBox, "generalTimeoutSpinBox");
    warningTimeoutTL = FormWidgets::label(timeoutGroupBox, "warningTimeoutTL", right);
    warningTimeoutSpinBox = timeoutBox(timeoutGroupBox, "warningTimeoutSpinBox");
    securityTimeoutTL = FormWidgets::label(timeoutGroupBox, "securityTimeoutTL", right);
    securityTimeoutSpinBox = timeoutBox(timeoutGroupBox, "securityTimeoutSpinBox");
    timeoutGrid->addWidget(generalTimeoutTL, 0, 0);
    timeoutGrid->addWidget(generalTimeoutSpinBox, 0, 1);
    timeoutGrid->addWidget(warningTimeoutTL, 1, 0);
    timeoutGrid->addWidget(warningTimeoutSpinBox, 1, 1);
    timeoutGrid->addWidget(securityTimeoutTL, 2, 0);
    timeoutGrid->addWidget(securityTimeoutSpinBox, 2, 1);
    // Column 2 holds no widget. As the only column with a stretch factor it takes the spare width,
    // which keeps the labels and boxes close together at the left.
    timeoutGrid->setColumnStretch(2, 1);
    vboxLayout3->addWidget(timeoutGroupBox);
    networkTimeoutsTL = FormWidgets::label(NetworkPage, "networkTimeoutsTL", Qt::Alignment(), true);
    vboxLayout3->addWidget(networkTimeoutsTL);
    vboxLayout3->addStretch();
}

// Three key options above the group that shows and changes the Setup Mode hotkey. The sequence
// itself isn't set here; quasiMoveLE gets only its font and, later, its tool tip.
void Ui_OptionsWidget::setupHotkeysPage()
{
    HotkeysPage = page(AdvancedTabs, "HotkeysPage", vboxLayout5, "vboxLayout5");
    mapCtrlAltEndCB = FormWidgets::named<QCheckBox>(HotkeysPage, "mapCtrlAltEndCB");
    mapCtrlAltEndCB->setChecked(true);
    sendFirstKeyCheckBox = FormWidgets::named<QCheckBox>(HotkeysPage, "sendFirstKeyCheckBox");
    enableKeyRepeatCheckBox = FormWidgets::named<QCheckBox>(HotkeysPage, "enableKeyRepeatCheckBox");
    vboxLayout5->addWidget(mapCtrlAltEndCB);
    vboxLayout5->addWidget(sendFirstKeyCheckBox);
    vboxLayout5->addWidget(enableKeyRepeatCheckBox);

    setupModeGroupBox = group(HotkeysPage, "setupModeGroupBox", vboxLayout6, "vboxLayout6");
    // Created directly because the constructor is given the object name as well as the parent,
    // while FormWidgets::named passes the parent alone.
    quasiMoveLE = new Receiver::QuasiLineEdit(setupModeGroupBox, "quasiMoveLE");
    quasiMoveLE->setFont(QFont(QStringLiteral("Monospace"), 8));
    vboxLayout6->addWidget(quasiMoveLE);
    hboxLayout5 = FormWidgets::box<QHBoxLayout>("hboxLayout5", 3);
    createQuasiSequencePushButton = FormWidgets::named<QPushButton>(setupModeGroupBox, "createQuasiSequencePushButton");
    // Without a focus policy, a click on this button or on Reset leaves the keyboard focus where
    // it is, for example in quasiMoveLE. It also means that the Tab key skips both buttons.
    createQuasiSequencePushButton->setFocusPolicy(Qt::NoFocus);
    quasiDefaultPushButton = FormWidgets::named<QPushButton>(setupModeGroupBox, "quasiDefaultPushButton");
    quasiDefaultPushButton->setFocusPolicy(Qt::NoFocus);
    hboxLayout5->addWidget(createQuasiSequencePushButton);
    hboxLayout5->addWidget(quasiDefaultPushButton);
    hboxLayout5->addStretch();
    vboxLayout6->addLayout(hboxLayout5);
    hotkeysNote = FormWidgets::label(setupModeGroupBox, "hotkeysNote", Qt::Alignment(), true);
    hotkeysNote->setMargin(5);
    // The note wraps, so the height it needs depends on its width; the minimum keeps room for
    // several lines.
    hotkeysNote->setMinimumHeight(55);
    vboxLayout6->addWidget(hotkeysNote);
    vboxLayout5->addWidget(setupModeGroupBox);
}

void Ui_OptionsWidget::setupClipboardPage()
{
    ClipboardPage = page(AdvancedTabs, "ClipboardPage", vboxLayout7, "vboxLayout7");
    clipboardGB = group(ClipboardPage, "clipboardGB", vboxLayout8, "vboxLayout8");
    clipboardCB = FormWidgets::named<QCheckBox>(clipboardGB, "clipboardCB");
    vboxLayout8->addWidget(clipboardCB);
    vboxLayout7->addWidget(clipboardGB);
    vboxLayout7->addStretch();
}

// The file settings are in a group box, while the level and the three buttons sit below it
// directly on the page. They are therefore children of LoggingPage, and disabling fileLoggingGB
// would not disable them.
void Ui_OptionsWidget::setupLoggingPage()
{
    LoggingPage = page(AdvancedTabs, "LoggingPage", vboxLayout9, "vboxLayout9");
    fileLoggingGB = group(LoggingPage, "fileLoggingGB", vboxLayout10, "vboxLayout10");
    fileLoggingCB = FormWidgets::named<QCheckBox>(fileLoggingGB, "fileLoggingCB");
    fileLoggingCB->setChecked(true);
    vboxLayout10->addWidget(fileLoggingCB);
    hboxLayout10 = FormWidgets::box<QHBoxLayout>("hboxLayout10", 3);
    logFileTL = FormWidgets::label(fileLoggingGB, "logFileTL");
    logFileLineEdit = FormWidgets::named<QLineEdit>(fileLoggingGB, "logFileLineEdit");
    logFileLineEdit->setFrame(true);
    logFileLineEdit->setReadOnly(false);
    logFileLineEdit->setFont(QFont(QStringLiteral("Monospace"), 8));
    hboxLayout10->addWidget(logFileTL);
    hboxLayout10->addWidget(logFileLineEdit);
    vboxLayout10->addLayout(hboxLayout10);
    hboxLayout11 = FormWidgets::box<QHBoxLayout>("hboxLayout11", 3);
    fileSizeSpinTL = FormWidgets::label(fileLoggingGB, "fileSizeSpinTL");
    // Kilobytes, as the suffix set in retranslateLoggingAndStatsPages shows. The default of 1024
    // is 1 MB and lies within the range of 200 to 10000.
    logfileSizeSB = spinBox(fileLoggingGB, "logfileSizeSB", 200, 10000);
    logfileSizeSB->setValue(1024);
    hboxLayout11->addWidget(fileSizeSpinTL);
    hboxLayout11->addWidget(logfileSizeSB);
    hboxLayout11->addStretch();
    vboxLayout10->addLayout(hboxLayout11);
    vboxLayout9->addWidget(fileLoggingGB);

    hboxLayout9 = FormWidgets::box<QHBoxLayout>("hboxLayout9", 3);
    // Adds 6 pixels above the row to the 3 of vboxLayout9's spacing, which puts it 9 pixels below
    // the group box.
    hboxLayout9->setContentsMargins(0, 6, 0, 0);
    logLevelTL = FormWidgets::label(LoggingPage, "logLevelTL");
    logLevelCB = FormWidgets::named<QComboBox>(LoggingPage, "logLevelCB");
    logLevelCB->setDuplicatesEnabled(false);
    clearLogPB = FormWidgets::named<QPushButton>(LoggingPage, "clearLogPB");
    viewLogPB = FormWidgets::named<QPushButton>(LoggingPage, "viewLogPB");
    restoreLoggingDefaultsPB = FormWidgets::named<QPushButton>(LoggingPage, "restoreLoggingDefaultsPB");
    hboxLayout9->addWidget(logLevelTL);
    hboxLayout9->addWidget(logLevelCB);
    // The stretch sits between the list and the buttons, so the level stays at the left and the
    // three buttons move to the right edge.
    hboxLayout9->addStretch();
    hboxLayout9->addWidget(clearLogPB);
    hboxLayout9->addWidget(viewLogPB);
    hboxLayout9->addWidget(restoreLoggingDefaultsPB);
    vboxLayout9->addLayout(hboxLayout9);
    vboxLayout9->addStretch();
}

// Builds the statistics from a table, one grid row for each caption and its value, with the
// colorizer check box beneath them.
void Ui_OptionsWidget::setupStatsPage()
{
    StatsPage = page(AdvancedTabs, "StatsPage", verticalLayout_3, "verticalLayout_3");
    horizontalLayout_7 = FormWidgets::box<QHBoxLayout>("horizontalLayout_7", 3);
    gridLayout = new QGridLayout();
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(3);
    const struct
    {
        // References to the member pointers, so that assigning through a row in the loop sets the
        // member itself. With plain pointers the members would stay unset, and the retranslate
        // methods would fail on them.
        QLabel*& label;
        const char* labelName;
        QLabel*& value;
        const char* valueName;
    } rows[] = {
        {lbBandwidthReceived, "lbBandwidthReceived", lbBwReceivedValue, "lbBwReceivedValue"},
        {lbFramebufferUpdates, "lbFramebufferUpdates", lbFbUpdatesValue, "lbFbUpdatesValue"},
        {lbCopyRects, "lbCopyRects", lbCopyRectanglesValue, "lbCopyRectanglesValue"},
        {lbImageCompression, "lbImageCompression", lbImageCompressionValue, "lbImageCompressionValue"},
    };
    int row = 0;
    for (const auto& r : rows) {
        r.label = FormWidgets::label(StatsPage, r.labelName, Qt::AlignLeft | Qt::AlignVCenter);
        r.value = FormWidgets::label(StatsPage, r.valueName);
        r.value->setMinimumWidth(40);
        gridLayout->addWidget(r.label, row, 0);
        gridLayout->addWidget(r.value, row, 1);
        ++row;
    }
    ColorizerCB = FormWidgets::named<QCheckBox>(StatsPage, "ColorizerCB");
    // After four rows the counter is 4, the first free grid row. The check box spans both columns
    // there, so its long text doesn't widen the caption column alone. A further table entry moves
    // it down by itself.
    gridLayout->addWidget(ColorizerCB, row, 0, 1, 2);
    horizontalLayout_7->addLayout(gridLayout);
    horizontalLayout_7->addStretch();
    verticalLayout_3->addLayout(horizontalLayout_7);
    verticalLayout_3->addStretch();
}

// Sets more than captions: it refills both fixed lists, selects the INFO level, and puts back the
// default log path, the "65" beside the slider, the dashes in the statistics and an empty status
// line. Saved settings and live values therefore have to be applied after this call, and again
// after each later one.
void Ui_OptionsWidget::retranslateUi(QWidget* form)
{
    form->setWindowTitle(tr("Lumo Options and Settings"));
    const char* const titles[] = {"General", "Audio", "USB", "Network", "Hotkeys", "Clipboard", "Logging",
                                  "Statistics"};
    // The loop is bounded by the number of tabs, not of titles, so the array needs an entry for
    // each page. With eight of both, i runs from 0 to 7.
    for (int i = 0; i < AdvancedTabs->count(); ++i)
        AdvancedTabs->setTabText(i, tr(titles[i]));
    retranslateGeneralPage();

    audioFollowsFocusCheckBox->setText(tr("Audio follows focus"));
    audioFollowsFocusCheckBox->setToolTip(tr("Limits audio to the remote display window with focus"));
    audioStereoCheckBox->setText(tr("Stereo"));
    audioStereoCheckBox->setToolTip(tr("Enables stereo audio (requires more bandwidth)"));
    audioQualityTL->setText(tr("Quality:"));
    // Emptied first so that a repeated call doesn't append the entries a second time. The order
    // gives the indexes: 0 is low, 1 medium and 2 high.
    audioQualityComboBox->clear();
    audioQualityComboBox->addItems({tr("Low (11 KHz)"), tr("Medium (22 KHz default)"), tr("High (44 KHz CD Quality)")});
    audioQualityComboBox->setToolTip(tr("Sets the audio quality (higher settings require more bandwidth)"));

    enableUsbCB->setText(tr("Enable Remote USB"));
    enableUsbCB->setToolTip(tr("Enables Remote USB where supported"));
    usbTargetTL->setText(tr("Select sender:"));
    selectSenderCB->setToolTip(tr("Select hostname for USB connection"));

    retranslateNetworkAndHotkeysPages();

    clipboardGB->setTitle(tr("Remote Clipboard"));
    clipboardCB->setText(tr("Enable Remote Clipboard"));

    retranslateLoggingAndStatsPages();
    statusLabelExtended->setText(QString());
}

// Texts for the first tab and its Experience group. The end labels and the current quality are
// plain numbers, but they go through the same lookup as the words.
void Ui_OptionsWidget::retranslateGeneralPage()
{
    credentialsCheckBox->setText(tr("Prompt for username and password"));
    credentialsCheckBox->setToolTip(tr("Allows you to connect as a different user"));
    globalImageUpdatesCB->setText(tr("Enable global image updates"));
    globalImageUpdatesCB->setToolTip(tr("May improve image quality but reduce performance"));
    matchReceiverResolutionCB->setText(tr("Match receiver display resolution"));
    matchReceiverResolutionCB->setToolTip(
        tr("Attempts to resize the resolution of the sender's display to match the local display"));
    SpacerLabel->setText(QString());
    matchReceiverPhysicalDisplaysCB->setText(tr("Match receiver display layout"));
    matchReceiverPhysicalDisplaysCB->setToolTip(
        tr("Attempts to configure the layout of the sender's physical displays to match the local displays"));
    AutoShowToolbarCB->setText(tr("Auto show toolbar"));
    AutoShowToolbarCB->setToolTip(
        tr("Display the toolbar when the cursor is near the top edge of the Remote Display Window"));
    ExperienceGroupBox->setTitle(tr("Experience"));
    MaxImageQualityLabel->setText(tr("Maximum image quality:"));
    // Has to equal the slider's initial value, because the slider's signal replaces this text only
    // when the value changes.
    CurrentFixedQualityTextLabel->setText(tr("65"));
    MinFixedQualityTextLabel->setText(tr("0"));
    MinFixedQualityTextLabel->setToolTip(tr("Higher settings require more bandwidth"));
    FixedQualitySlider->setToolTip(tr("Higher settings require more bandwidth"));
    MaxFixedQualityTextLabel->setText(tr("100"));
    MaxFixedQualityTextLabel->setToolTip(tr("Higher settings require more bandwidth"));
    BoostCB->setText(tr("Boost"));
    BoostCB->setToolTip(tr("Quality boost for text and high frequency image data"));
    FixedImageQualityRadioButton->setText(tr("Fixed image quality"));
    FixedImageQualityRadioButton->setToolTip(tr("Keep image quailty fixed to specified value"));
    AdjustImageQualityRadioButton->setText(tr("Adjust image quality"));
    AdjustImageQualityRadioButton->setToolTip(tr("Adjust image quality when update rate falls below minimum value"));
    QminTextLabel->setText(tr("Minimum image quality:"));
    QminTextLabel->setToolTip(tr("Lowest image quality to maintain the minimum update rate"));
    QminSpinBox->setToolTip(tr("Lowest image quality to maintain the minimum update rate"));
    RminTextLabel->setText(tr("Minimum update rate:"));
    RminTextLabel->setToolTip(tr("Update rate threshold to begin adjusting image quality"));
    RminSpinBox->setToolTip(tr("Update rate threshold to begin adjusting image quality"));
}

// Texts for two tabs, called from retranslateUi once their widgets exist.
void Ui_OptionsWidget::retranslateNetworkAndHotkeysPages()
{
    timeoutGroupBox->setTitle(tr("Timeouts (seconds)"));
    generalTimeoutTL->setText(tr("Error:"));
    generalTimeoutSpinBox->setToolTip(tr("Disconnects after timeout is exceeded"));
    warningTimeoutTL->setText(tr("Warning:"));
    warningTimeoutSpinBox->setToolTip(tr("Displays warning indicator after timeout is exceeded"));
    securityTimeoutTL->setText(tr("Dialog:"));
    securityTimeoutSpinBox->setToolTip(tr("Closes input dialogs over network connections after timeout is exceeded"));
    networkTimeoutsTL->setText(tr("Note: Must be disconnected to adjust timeouts"));

    mapCtrlAltEndCB->setText(tr("Send CTRL-ALT-END key sequence as CTRL-ALT-DEL"));
    mapCtrlAltEndCB->setToolTip(tr("Used as an alternate key sequence for CTRL-ALT-DEL"));
    sendFirstKeyCheckBox->setText(tr("Send First Key"));
    sendFirstKeyCheckBox->setToolTip(tr("Send the first Ctrl, Alt or Shift key in a hotkey sequence"));
    enableKeyRepeatCheckBox->setText(tr("Key Repeat"));
    enableKeyRepeatCheckBox->setToolTip(tr("Acknowledge key repeats in the Setup Mode state machine"));
    setupModeGroupBox->setTitle(tr("Setup Mode Hotkey"));
    // The compiler joins the adjacent literals into one string, so the tool tip is a single
    // translation key, with its line breaks and double space as part of it.
    quasiMoveLE->setToolTip(tr("Defines the Setup Mode hotkey sequence.  The sequence may only \n"
                               "consist of Ctrl, Alt, Shift and Space.  It must start with Ctrl, Alt or Shift\n"
                               "and the first key pressed must be held down through the entire sequence. \n"));
    createQuasiSequencePushButton->setText(tr("Set"));
    createQuasiSequencePushButton->setToolTip(tr("Allows the Setup Mode hotkey sequence to be defined"));
    quasiDefaultPushButton->setText(tr("Reset"));
    quasiDefaultPushButton->setToolTip(tr("Resets the Setup Mode hotkey sequence to the default"));
    // The letters are only named in this text and not bound here, so a change to the keys has to
    // be repeated in it.
    hotkeysNote->setText(
        tr("Note: While in Setup Mode, press the 'H' key to display the toolbar, the 'M' key to display this control "
           "panel, the 'N' key to minimize the Remote Display Window, the 'C' key to close the Remote Display Window "
           "and the 'G' key to toggle game mode."));
}

// Besides the texts, this resets the log path and the level. The statistics captions are fixed,
// while their values get a placeholder.
void Ui_OptionsWidget::retranslateLoggingAndStatsPages()
{
    fileLoggingGB->setTitle(tr("File Logging"));
    fileLoggingCB->setText(tr("Enable"));
    fileLoggingCB->setToolTip(tr("Logs messages to a file"));
    logFileTL->setText(tr("Log File:"));
    logFileLineEdit->setText(tr("/var/opt/vadidurarizu/tralvic/lumo.log"));
    logFileLineEdit->setToolTip(tr("Specifies the log file"));
    fileSizeSpinTL->setText(tr("Max logfile size:"));
    // The suffix is for display only: the box shows "1024 KB", and value() still returns 1024.
    logfileSizeSB->setSuffix(tr(" KB"));
    logfileSizeSB->setToolTip(tr("Log file size in kilobytes"));
    logLevelTL->setText(tr("Log level:"));
    logLevelCB->clear();
    logLevelCB->addItems({tr("DEBUG"), tr("INFO"), tr("WARN"), tr("ERROR"), tr("FATAL")});
    // Follows addItems because clear leaves no selection and the first entry added becomes
    // current, which would be DEBUG. Index 1 is INFO; the entries go from 0 for DEBUG to 4 for
    // FATAL.
    logLevelCB->setCurrentIndex(1);
    logLevelCB->setToolTip(tr("Controls the degree of logging"));
    clearLogPB->setText(tr("Clea&r Log"));
    clearLogPB->setToolTip(tr("Clears the log file"));
    // setText has already made a shortcut from the ampersand, also Alt+R here, and would overwrite
    // an earlier one, so the explicit shortcut comes after it. A translation that moves the
    // ampersand needs a matching shortcut string.
    clearLogPB->setShortcut(QKeySequence(tr("Alt+R")));
    viewLogPB->setText(tr("&View Log"));
    viewLogPB->setToolTip(tr("Displays the log file"));
    viewLogPB->setShortcut(QKeySequence(tr("Alt+V")));
    restoreLoggingDefaultsPB->setText(tr("Restore Defaults"));
    restoreLoggingDefaultsPB->setToolTip(tr("Restores Logging Defaults"));

    ColorizerCB->setText(tr("Enable colorizer"));
    ColorizerCB->setToolTip(tr("For troubleshooting purposes only - color update rectangles for easy visualization"));
    lbBandwidthReceived->setText(tr("Total network usage (Mbits/sec):"));
    lbFramebufferUpdates->setText(tr("Image updates per second:"));
    lbCopyRects->setText(tr("Copy rectangles per second:"));
    lbImageCompression->setText(tr("Image compression:"));
    lbImageCompression->setToolTip(
        tr("Image compression value is associated with the remote display window with focus"));
    // The dashes stand for "no figure yet" until a number is written to the label.
    for (QLabel* value : {lbBwReceivedValue, lbFbUpdatesValue, lbCopyRectanglesValue, lbImageCompressionValue})
        value->setText(tr("---"));
}
