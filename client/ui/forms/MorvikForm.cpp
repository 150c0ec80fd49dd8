/*
 * Builds the login window in one pass and then leaves it to outside code to drive. The constructor
 * decodes the icons, lets one build method per area create its widgets on a shared central widget,
 * and then sets the texts, the size and the tab order. The later steps dereference pointers that
 * the build methods assign, so they have to come last. Positions are mostly fixed pixels relative
 * to the direct parent, with a few small layouts inside placed containers. Afterwards the code
 * here acts again just when texts are reset or a close request arrives.
 */
#include "MorvikForm.h"

#include "FormWidgets.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpacerItem>
#include <QSpinBox>
#include <QStatusBar>
#include <QVBoxLayout>

using namespace FormWidgets;

// The option-page icons are compiled into this library; its resources are
// registered explicitly because a static library's initialiser alone may be
// left out by the linker.
static void registerOptionIcons()
{
    // The macro declares an external function, so it must be used outside any namespace. That is
    // why this wrapper stands at file scope and not with the helpers below.
    Q_INIT_RESOURCE(morvik_options);
}

namespace {

// Translation context that languageChange passes to formText along with each text.
const char* const Context = "MorvikForm";

// Reads the resource into memory and decodes it as PNG. If the resource cannot be opened or
// decoded, the result is a null pixmap and no error is raised, so callers must cope with a button
// that has no icon.
QPixmap decodeIcon(const char* resource)
{
    QPixmap pixmap;
    QFile file(QString::fromLatin1(resource));
    if (file.open(QIODevice::ReadOnly))
        pixmap.loadFromData(file.readAll(), "PNG");
    return pixmap;
}

// A toggle button of the option bar: flat, tracking the mouse, its icon at
// the icon's own size, no text.
QPushButton* optionButton(QWidget* bar, const char* name, int x, int y, int width, int height, const QPixmap& icon)
{
    auto* button = place<QPushButton>(bar, name, x, y, width, height);
    // The buttons are neither put in a QButtonGroup nor made auto-exclusive, so checking one does
    // not release the others. Code that switches pages has to uncheck the previous button itself.
    button->setCheckable(true);
    button->setFlat(true);
    button->setMouseTracking(true);
    button->setIcon(QIcon(icon));
    // A null pixmap has size 0 by 0. Skipping it leaves the button at the style's default icon
    // size.
    if (!icon.isNull())
        button->setIconSize(icon.size());
    return button;
}

// A caption under an option button, centred, 15 pixels high.
QLabel* optionCaption(QWidget* bar, const char* name, int x, int width, int minWidth, int maxWidth)
{
    // The row is fixed at y 56 of the bar. A button at y 7 with height 42 ends at 49, which leaves
    // 7 pixels of space, and the caption ends at 71, inside the bar's 80.
    auto* label = place<QLabel>(bar, name, x, 56, width, 15);
    // The width passed in should lie between minWidth and maxWidth, as 49 does between 45 and 50,
    // or the size limits override it.
    label->setMinimumSize(minWidth, 15);
    label->setMaximumSize(maxWidth, 15);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Creates an option page at the one position all pages share, from y 327 to 637 of the central
// widget. The pages are siblings that cover each other, and nothing here hides any of them, so
// whoever switches pages must show, hide or raise the frames.
QFrame* pageFrame(QWidget* central, const char* name)
{
    auto* frame = place<QFrame>(central, name, 1, 327, 380, 310);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    return frame;
}

// A widget without geometry of its own, added to layout.
template <typename W>
W* inLayout(QWidget* parent, const char* name, QLayout* layout)
{
    W* widget = make<W>(parent, name);
    // From here on the layout decides position and size. A geometry set by hand on such a widget
    // lasts only until the next layout pass.
    layout->addWidget(widget);
    return widget;
}

// Hands the same label back so that the call can be wrapped around its creation in a single
// expression.
QLabel* rightAligned(QLabel* label)
{
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

// The order of the steps matters: resources before icons, icons before the button bar that copies
// them into its buttons, and all widgets before the texts and the tab order. The widget pointers
// have no initialisers, so reading one before its build method has run is undefined behaviour.
MorvikForm::MorvikForm(QWidget* parent, const char* name, Qt::WindowFlags flags) : QMainWindow(parent, flags)
{
    // QString::fromLatin1 is skipped for a null name, which leaves the object name empty for the
    // fallback further down.
    if (name)
        setObjectName(QString::fromLatin1(name));
    (void)statusBar();
    // Must come before the first decodeIcon call. If the resources were not registered yet, the
    // files would not open and the pixmaps would stay null.
    registerOptionIcons();
    m_iconDisplay = decodeIcon(":/options/display.png");
    m_iconAudio = decodeIcon(":/options/audio.png");
    m_iconKeyboard = decodeIcon(":/options/keyboard.png");
    m_iconDevices = decodeIcon(":/options/devices.png");
    m_iconTimers = decodeIcon(":/options/timers.png");
    m_iconOther = decodeIcon(":/options/other.png");
    m_iconSave = decodeIcon(":/options/save.png");
    // Covers both a null and an empty name argument, so the form ends up with a usable object name
    // either way.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MorvikForm"));
    setMinimumSize(21, 24);
    // This is also the opening size set below, so the user can shrink the window but not enlarge
    // it. A page or field that needs more room requires both numbers to be changed together.
    setMaximumSize(385, 680);
    setSansSerif(this);

    auto* central = make<QWidget>(this, "qt_central_widget");
    // The main window takes ownership of the central widget. It gets no layout of its own, so the
    // areas built on it stay at their pixel positions when the window is resized.
    setCentralWidget(central);
    buildTopArea(central);
    buildButtonBar(central);
    // Sits directly to the right of the password field: same y of 139, and x 341 against the
    // field's right edge at 338. Its visibility is not managed here.
    textLabel_CapsLock = place<QLabel>(central, "textLabel_CapsLock", 341, 139, 40, 25);
    buildDevicesPage(central);
    buildTimersPage(central);
    buildKeyboardPage(central);
    buildOtherPage(central);
    buildAudioPage(central);
    // Last of the six pages to be built. Qt stacks a new child above its older siblings, so this
    // page covers the other five until something raises, shows or hides a frame.
    buildDisplayPage(central);
    buildLoginFields(central);

    // A virtual call inside a constructor runs this class's version, even when a derived class
    // overrides it. Such a class has to set its own texts in its own constructor.
    languageChange();
    // Takes the larger of 385 by 680 and the size hint in each direction, but QWidget then limits
    // the result to the maximum size. A larger hint therefore still gives 385 by 680.
    resize(QSize(385, 680).expandedTo(minimumSizeHint()));
    setTabOrder();
}

// Nothing is released by hand, because Qt deletes child widgets and their layouts with the parent.
// Copies of the public widget pointers kept elsewhere dangle after this.
MorvikForm::~MorvikForm() = default;

void MorvikForm::buildTopArea(QWidget* central)
{
    // The central widget has no layout, so a group that needs one gets a plain container placed at
    // fixed coordinates, and the layout works inside it. The other pages use the same pattern.
    auto* container = place<QWidget>(central, "layout34", 0, 0, 387, 80);
    layout34 = newLayout<QVBoxLayout>(container, "layout34", 0, 2);
    label_Banner = inLayout<QLabel>(container, "label_Banner", layout34);
    fixSize(label_Banner, 384, 60);
    // A pixmap set later is stretched to the fixed 384 by 60 without regard to its proportions, so
    // a banner image should have that ratio.
    label_Banner->setScaledContents(true);
    label_VersionNumber = rightAligned(inLayout<QLabel>(container, "label_VersionNumber", layout34));
}

void MorvikForm::buildButtonBar(QWidget* central)
{
    // The bar is the parent of the buttons and captions, so their coordinates count from its
    // corner, and hiding or moving the bar takes them along. On screen the order from the left is
    // Display, Audio, Keyboard, Devices, Timers, Other, Save, which differs from the order of
    // creation.
    frame_ButtonBar = place<QFrame>(central, "frame_ButtonBar", 1, 242, 384, 80);
    frame_ButtonBar->setFrameShape(QFrame::NoFrame);
    frame_ButtonBar->setFrameShadow(QFrame::Plain);
    QFrame* bar = frame_ButtonBar;
    textLabel_Options_Other = optionCaption(bar, "textLabel_Options_Other", 273, 49, 45, 50);
    textLabel_Options_Audio = optionCaption(bar, "textLabel_Options_Audio", 54, 42, 42, 42);
    textLabel_Options_Save = optionCaption(bar, "textLabel_Options_Save", 328, 49, 45, 50);
    pushButton_Options_Other = optionButton(bar, "pushButton_Options_Other", 273, 7, 49, 42, m_iconOther);
    textLabel_Options_Display = optionCaption(bar, "textLabel_Options_Display", -1, 49, 45, 50);
    pushButton_Options_Save = optionButton(bar, "pushButton_Options_Save", 328, 7, 49, 42, m_iconSave);
    // Smaller than its neighbours but on the same centre line: 12 plus half of 32 is 28, as is 7
    // plus half of 42.
    pushButton_Options_Keyboard = optionButton(bar, "pushButton_Options_Keyboard", 119, 12, 32, 32, m_iconKeyboard);
    fixSize(pushButton_Options_Keyboard, 32, 32);
    textLabel_Options_Keyboard = optionCaption(bar, "textLabel_Options_Keyboard", 107, 58, 58, 58);
    pushButton_Options_Audio = optionButton(bar, "pushButton_Options_Audio", 54, 7, 49, 42, m_iconAudio);
    pushButton_Options_Display = optionButton(bar, "pushButton_Options_Display", -1, 7, 49, 42, m_iconDisplay);
    pushButton_Options_Timers = optionButton(bar, "pushButton_Options_Timers", 222, 7, 49, 42, m_iconTimers);
    textLabel_Options_Timers = optionCaption(bar, "textLabel_Options_Timers", 222, 49, 45, 50);
    pushButton_Options_Devices = optionButton(bar, "pushButton_Options_Devices", 167, 7, 48, 42, m_iconDevices);
    textLabel_Options_Devices = optionCaption(bar, "textLabel_Options_Devices", 172, 48, 45, 50);
}

void MorvikForm::buildDevicesPage(QWidget* central)
{
    frame_Options_Devices = pageFrame(central, "frame_Options_Devices");
    QFrame* page = frame_Options_Devices;
    // The rows are 20 pixels apart, from y 72 to 172. One more box would go to y 192 and still fit
    // the page height of 310.
    checkBox_Devices_DiskDrives = place<QCheckBox>(page, "checkBox_Devices_DiskDrives", 54, 72, 100, 15);
    checkBox_Devices_Printers = place<QCheckBox>(page, "checkBox_Devices_Printers", 54, 92, 100, 15);
    checkBox_Devices_SerialPorts = place<QCheckBox>(page, "checkBox_Devices_SerialPorts", 54, 112, 100, 15);
    checkBox_Devices_Clipboard = place<QCheckBox>(page, "checkBox_Devices_Clipboard", 54, 132, 100, 15);
    checkBox_Devices_SmartCards = place<QCheckBox>(page, "checkBox_Devices_SmartCards", 54, 152, 100, 15);
    checkBox_Devices_USB = place<QCheckBox>(page, "checkBox_Devices_USB", 54, 172, 100, 15);
    textLabel_Devices_Available = place<QLabel>(page, "textLabel_Devices_Available", 14, 32, 360, 20);
}

void MorvikForm::buildTimersPage(QWidget* central)
{
    frame_Options_Timers = pageFrame(central, "frame_Options_Timers");
    groupBox_Timers_Lumo = place<QGroupBox>(frame_Options_Timers, "groupBox_Timers_Lumo", 24, 32, 331, 170);
    // Radio buttons with the same parent exclude each other by default, so this inner group box is
    // what ties the two choices together. Neither is checked here, so both start off until a value
    // is set.
    buttonGroup2 = place<QGroupBox>(groupBox_Timers_Lumo, "buttonGroup2", 59, 22, 240, 40);
    buttonGroup2->setFlat(true);
    buttonGroup2->setAlignment(Qt::AlignLeft);
    // Created first but shown second: it lies at y 25, below the Default button at y 5.
    radioButton_Timers_Lumo_Custom = place<QRadioButton>(buttonGroup2, "radioButton_Timers_Lumo_Custom", 0, 25, 220, 16);
    radioButton_Timers_Lumo_Default =
        place<QRadioButton>(buttonGroup2, "radioButton_Timers_Lumo_Default", 0, 5, 240, 16);

    auto* container = place<QWidget>(groupBox_Timers_Lumo, "layout17", 60, 73, 260, 87);
    layout17 = newLayout<QGridLayout>(container, "layout17", 0, 2);
    // Puts a widget into the grid and returns it with its own type, so creation, placement and
    // assignment fit in one statement. Rows 0, 1 and 2 hold the error, warning and dialog
    // timeouts; columns 0, 1 and 2 hold the caption, the spin box and the text after it. It uses
    // layout17, which must be assigned first.
    auto cell = [&](auto* widget, int row, int column) {
        layout17->addWidget(widget, row, column);
        return widget;
    };
    textLabel_Timers_Lumo_ErrorTimeout_Seconds =
        cell(make<QLabel>(container, "textLabel_Timers_Lumo_ErrorTimeout_Seconds"), 0, 2);
    textLabel_Timers_Lumo_DialogTimeout = cell(make<QLabel>(container, "textLabel_Timers_Lumo_DialogTimeout"), 2, 0);
    textLabel_Timers_Lumo_WarningTimeout_Seconds =
        cell(make<QLabel>(container, "textLabel_Timers_Lumo_WarningTimeout_Seconds"), 1, 2);
    spinBox_Timers_Lumo_WarningTimeout = cell(make<QSpinBox>(container, "spinBox_Timers_Lumo_WarningTimeout"), 1, 1);
    // Values outside the range are clamped without notice. Setting 75 gives 60 here and in the
    // error box, while the dialog box, which goes up to 99, keeps 75.
    spinBox_Timers_Lumo_WarningTimeout->setRange(0, 60);
    spinBox_Timers_Lumo_DialogTimeout = cell(make<QSpinBox>(container, "spinBox_Timers_Lumo_DialogTimeout"), 2, 1);
    spinBox_Timers_Lumo_DialogTimeout->setRange(0, 99);
    textLabel_Timers_Lumo_ErrorTimeout = cell(make<QLabel>(container, "textLabel_Timers_Lumo_ErrorTimeout"), 0, 0);
    spinBox_Timers_Lumo_ErrorTimeout = cell(make<QSpinBox>(container, "spinBox_Timers_Lumo_ErrorTimeout"), 0, 1);
    spinBox_Timers_Lumo_ErrorTimeout->setRange(0, 60);
    textLabel_Timers_Lumo_DialogTimeout_Seconds =
        cell(make<QLabel>(container, "textLabel_Timers_Lumo_DialogTimeout_Seconds"), 2, 2);
    textLabel_Timers_Lumo_WarningTimeout = cell(make<QLabel>(container, "textLabel_Timers_Lumo_WarningTimeout"), 1, 0);
}

void MorvikForm::buildKeyboardPage(QWidget* central)
{
    frame_Options_Keyboard = pageFrame(central, "frame_Options_Keyboard");
    QFrame* page = frame_Options_Keyboard;
    // Common parent of the three radio buttons, which makes them mutually exclusive. A button
    // placed directly on the page would fall outside that choice.
    buttonGroup3 = place<QGroupBox>(page, "buttonGroup3", 40, 52, 310, 101);
    buttonGroup3->setFlat(true);
    buttonGroup3->setAlignment(Qt::AlignLeft);
    radioButton_Keyboard_Remote = place<QRadioButton>(buttonGroup3, "radioButton_Keyboard_Remote", 5, 22, 290, 16);
    radioButton_Keyboard_Local = place<QRadioButton>(buttonGroup3, "radioButton_Keyboard_Local", 5, 42, 290, 16);
    radioButton_Keyboard_RemoteFullScreenOnly =
        place<QRadioButton>(buttonGroup3, "radioButton_Keyboard_RemoteFullScreenOnly", 5, 62, 290, 16);
    textLabel_Keyboard_SpecialCombinations =
        place<QLabel>(page, "textLabel_Keyboard_SpecialCombinations", 14, 32, 360, 20);
    buttonGroup_Keyboard_Lumo = place<QGroupBox>(page, "buttonGroup_Keyboard_Lumo", 40, 150, 310, 80);
    checkBox_Keyboard_Lumo_KeyRepeat =
        place<QCheckBox>(buttonGroup_Keyboard_Lumo, "checkBox_Keyboard_Lumo_KeyRepeat", 39, 32, 240, 21);
    checkBox_Keyboard_Lumo_KeyRepeat->setMinimumWidth(240);
}

void MorvikForm::buildOtherPage(QWidget* central)
{
    frame_Options_Other = pageFrame(central, "frame_Options_Other");
    QFrame* page = frame_Options_Other;
    checkBox_Other_Reconnect = place<QCheckBox>(page, "checkBox_Other_Reconnect", 49, 182, 220, 16);
    checkBox_Other_ShowPublic = place<QCheckBox>(page, "checkBox_Other_ShowPublic", 49, 202, 220, 16);
    textLabel_Other_Load = place<QLabel>(page, "textLabel_Other_Load", 19, 32, 310, 20);
    textLabel_Other_Protocol = place<QLabel>(page, "textLabel_Other_Protocol", 19, 92, 140, 20);
    textLabel_Other_Behavior = place<QLabel>(page, "textLabel_Other_Behavior", 19, 152, 150, 20);
    // Like the load box below, it has no entries yet and so a current index of -1. It has to be
    // filled before a selection can be set or read.
    comboBox_Other_Protocol = place<QComboBox>(page, "comboBox_Other_Protocol", 49, 112, 220, 25);
    fixHeight(comboBox_Other_Protocol, 25);
    comboBox_Other_Load = place<QComboBox>(page, "comboBox_Other_Load", 49, 52, 220, 25);
    fixHeight(comboBox_Other_Load, 25);
}

void MorvikForm::buildAudioPage(QWidget* central)
{
    frame_Options_Audio = pageFrame(central, "frame_Options_Audio");
    // Placed on the page and not in the group box below, so disabling or hiding that group leaves
    // this box usable.
    checkBox_Audio_Mute = place<QCheckBox>(frame_Options_Audio, "checkBox_Audio_Mute", 14, 42, 350, 16);
    buttonGroup_Audio_Lumo = place<QGroupBox>(frame_Options_Audio, "buttonGroup_Audio_Lumo", 34, 62, 310, 130);

    auto* container = place<QWidget>(buttonGroup_Audio_Lumo, "layout8", 11, 28, 290, 71);
    layout8 = newLayout<QVBoxLayout>(container, "layout8", 0, 2);
    // Created without a parent because the container already has layout8 as its layout and a
    // widget can have just one. The addLayout call then makes layout8 its owner. The three widgets
    // added to it share one row, and the two boxes added to layout8 follow below.
    layout35 = newLayout<QHBoxLayout>(nullptr, "layout35", 0, 2);
    layout8->addLayout(layout35);
    textLabel_Audio_Lumo_Quality = inLayout<QLabel>(container, "textLabel_Audio_Lumo_Quality", layout35);
    comboBox_Audio_Lumo_Quality = inLayout<QComboBox>(container, "comboBox_Audio_Lumo_Quality", layout35);
    checkBox_Audio_Lumo_Stereo = inLayout<QCheckBox>(container, "checkBox_Audio_Lumo_Stereo", layout35);
    checkBox_Audio_Lumo_FollowFocus = inLayout<QCheckBox>(container, "checkBox_Audio_Lumo_FollowFocus", layout8);
    checkBox_Audio_Lumo_MicrophoneEnabled =
        inLayout<QCheckBox>(container, "checkBox_Audio_Lumo_MicrophoneEnabled", layout8);
}

void MorvikForm::buildDisplayPage(QWidget* central)
{
    frame_Options_Display = pageFrame(central, "frame_Options_Display");
    QFrame* page = frame_Options_Display;
    textLabel_Display_ImageQuality = rightAligned(place<QLabel>(page, "textLabel_Display_ImageQuality", 9, 89, 110, 23));
    setSansSerif(textLabel_Display_ImageQuality, 9);

    auto* quality = place<QWidget>(page, "layout16", 123, 89, 110, 23);
    layout16 = newLayout<QHBoxLayout>(quality, "layout16", 0, 2);
    spinBox_Display_ImageQuality = inLayout<QSpinBox>(quality, "spinBox_Display_ImageQuality", layout16);
    spinBox_Display_ImageQuality->setRange(0, 100);
    // Starting value until the real setting is put in.
    spinBox_Display_ImageQuality->setValue(74);
    setSansSerif(spinBox_Display_ImageQuality, 9);
    // The expanding spacer takes the spare width of the row and so keeps the spin box at the left.
    // Adding it to layout16 passes ownership to that layout, so the member pointer must not be
    // deleted.
    spacer_layout16 = new QSpacerItem(80, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    layout16->addItem(spacer_layout16);

    auto* switches = place<QWidget>(page, "layout11", 7, 118, 370, 182);
    layout11 = newLayout<QVBoxLayout>(switches, "layout11", 0, 0);
    // Boxes appear in the order they are added. Nine of them share 182 pixels, about 20 each, so a
    // tenth would squeeze the rows unless the container grows.
    checkBox_Display_DisplayConnBar = inLayout<QCheckBox>(switches, "checkBox_Display_DisplayConnBar", layout11);
    checkBox_Display_ShowDesktopBackground =
        inLayout<QCheckBox>(switches, "checkBox_Display_ShowDesktopBackground", layout11);
    checkBox_Display_ShowWindowContents =
        inLayout<QCheckBox>(switches, "checkBox_Display_ShowWindowContents", layout11);
    checkBox_Display_ShowAnimations = inLayout<QCheckBox>(switches, "checkBox_Display_ShowAnimations", layout11);
    checkBox_Display_ShowThemes = inLayout<QCheckBox>(switches, "checkBox_Display_ShowThemes", layout11);
    checkBox_Display_CacheBitmaps = inLayout<QCheckBox>(switches, "checkBox_Display_CacheBitmaps", layout11);
    checkBox_Display_EnableAutosizing = inLayout<QCheckBox>(switches, "checkBox_Display_EnableAutosizing", layout11);
    checkBox_Display_EnableComposedDesktop =
        inLayout<QCheckBox>(switches, "checkBox_Display_EnableComposedDesktop", layout11);
    checkBox_Display_EnableFontSmoothing =
        inLayout<QCheckBox>(switches, "checkBox_Display_EnableFontSmoothing", layout11);

    // The captions on this page end at x 121 or 119 and are right-aligned, so their text finishes
    // just before the column of controls that starts at 123.
    textLabel_Display_ScreenResolution =
        rightAligned(place<QLabel>(page, "textLabel_Display_ScreenResolution", 1, 20, 120, 16));
    textLabel_Display_ScreenResolution->setMinimumWidth(90);
    setSansSerif(textLabel_Display_ScreenResolution, 9);
    textLabel_Display_ScreenResolution_Value =
        rightAligned(place<QLabel>(page, "textLabel_Display_ScreenResolution_Value", 1, 40, 120, 16));
    textLabel_Display_ScreenResolution_Value->setMinimumWidth(90);
    setSansSerif(textLabel_Display_ScreenResolution_Value, 9);
    slider_Display_ScreenResolution = place<QSlider>(page, "slider_Display_ScreenResolution", 123, 13, 115, 30);
    fixSize(slider_Display_ScreenResolution, 115, 30);
    slider_Display_ScreenResolution->setOrientation(Qt::Horizontal);
    // The slider has a single position, 1, until code that knows the available resolutions widens
    // the range. A value set before that is clamped back to 1.
    slider_Display_ScreenResolution->setRange(1, 1);
    slider_Display_ScreenResolution->setPageStep(1);
    slider_Display_ScreenResolution->setTickPosition(QSlider::TicksBothSides);
    slider_Display_ScreenResolution->setTickInterval(1);
    setSansSerif(slider_Display_ScreenResolution, 9);
    comboBox_Display_ColorDepth = place<QComboBox>(page, "comboBox_Display_ColorDepth", 123, 63, 115, 21);
    // Minimum and maximum width are both 115, so the width is fixed, while the height may still
    // grow from 21 to 25.
    comboBox_Display_ColorDepth->setMinimumWidth(115);
    comboBox_Display_ColorDepth->setMaximumSize(115, 25);
    setSansSerif(comboBox_Display_ColorDepth, 9);
    textLabel_Display_ColorDepth = rightAligned(place<QLabel>(page, "textLabel_Display_ColorDepth", 9, 62, 110, 23));
    textLabel_Display_ColorDepth->setMinimumWidth(90);
    setSansSerif(textLabel_Display_ColorDepth, 9);

    // The container repeats an object name from the audio page, and the layout has a suffix
    // because the layout8 member is already taken there. Use the member pointers to tell them
    // apart, since a search by object name can match more than one object.
    auto* window = place<QWidget>(page, "layout8", 240, 16, 140, 100);
    layout8_2 = newLayout<QVBoxLayout>(window, "layout8_2", 0, 2);
    // Adds one check box to the column at the right of the page and returns it for its member.
    // Calls run from top to bottom of the column.
    auto windowSwitch = [&](const char* name) {
        auto* box = inLayout<QCheckBox>(window, name, layout8_2);
        box->setMinimumWidth(90);
        setSansSerif(box, 9);
        return box;
    };
    checkBox_Display_FullScreen = windowSwitch("checkBox_Display_FullScreen");
    checkBox_Display_EnableSpanning = windowSwitch("checkBox_Display_EnableSpanning");
    checkBox_Display_MatchClientDisplays = windowSwitch("checkBox_Display_MatchClientDisplays");
    checkBox_Display_Borders = windowSwitch("checkBox_Display_Borders");
    checkBox_Display_Snapping = windowSwitch("checkBox_Display_Snapping");
}

void MorvikForm::buildLoginFields(QWidget* central)
{
    // The fields are stacked 27 pixels apart: server at 85, user name at 112, password at 139 and
    // domain at 166. Moving one means moving its caption as well.
    auto field = [&](const char* name, int y) {
        auto* edit = place<QLineEdit>(central, name, 98, y, 240, 25);
        fixHeight(edit, 25);
        return edit;
    };
    lineEdit_Domain = field("lineEdit_Domain", 166);
    lineEdit_Password = field("lineEdit_Password", 139);
    // This only masks the display. text() still returns the password as typed.
    lineEdit_Password->setEchoMode(QLineEdit::Password);
    lineEdit_UserName = field("lineEdit_UserName", 112);

    comboBox_TarnixServer = place<QComboBox>(central, "comboBox_TarnixServer", 98, 85, 240, 25);
    fixHeight(comboBox_TarnixServer, 25);
    // The user can type a server that is not in the list, so the current text is the value to
    // read, not the item at the current index.
    comboBox_TarnixServer->setEditable(true);
    // Applies to entries the user types in. Code that inserts items can still add duplicates and
    // has to check for itself.
    comboBox_TarnixServer->setDuplicatesEnabled(false);
    comboBox_TarnixServer->setMaxVisibleItems(10);

    // Captions lie 2 pixels below the top of their field, which centres 20 pixels of height on 25.
    // For the server that is 87 against 85.
    auto caption = [&](const char* name, int y) {
        QLabel* label = rightAligned(place<QLabel>(central, name, 3, y, 90, 20));
        fixHeight(label, 20);
        return label;
    };
    label_TarnixServer = caption("label_TarnixServer", 87);
    label_UserName = caption("label_UserName", 114);
    label_Password = caption("label_Password", 141);
    label_Domain = caption("label_Domain", 168);

    // All three buttons share the row at y 194, just below the domain field, which ends at 191.
    // From the left they are Connect at 98, Cancel at 183 and Options at 262.
    auto button = [&](const char* name, int x, int width) {
        auto* b = place<QPushButton>(central, name, x, 194, width, 30);
        b->setMinimumWidth(75);
        fixHeight(b, 30);
        b->setMouseTracking(true);
        return b;
    };
    pushButton_Options = button("pushButton_Options", 262, 75);
    pushButton_Cancel = button("pushButton_Cancel", 183, 75);
    pushButton_Connect = button("pushButton_Connect", 98, 80);
    // Auto-default lets Enter press the button while it has the focus. The form is a QMainWindow
    // and not a QDialog, so Enter in one of the fields does not reach Connect by this setting
    // alone.
    pushButton_Connect->setAutoDefault(true);
    pushButton_Connect->setDefault(true);
}

// Links the widgets listed here into one focus chain, login fields first and then the option bar
// and the pages. Hidden or disabled widgets are skipped when the user tabs, so one chain can serve
// all pages. The pointers are read directly, so the build methods must have run.
void MorvikForm::setTabOrder()
{
    // The order is set by hand and does not always follow the screen; ShowAnimations, for example,
    // is fourth in its column but last of its group here. Focusable widgets that are not listed,
    // such as the resolution slider, keep whatever place Qt gives them.
    const QList<QWidget*> chain = {
        comboBox_TarnixServer, lineEdit_UserName, lineEdit_Password, lineEdit_Domain, pushButton_Connect,
        pushButton_Cancel, pushButton_Options, pushButton_Options_Display, pushButton_Options_Audio,
        pushButton_Options_Keyboard, pushButton_Options_Devices, pushButton_Options_Timers, pushButton_Options_Other,
        pushButton_Options_Save, checkBox_Audio_Mute, checkBox_Display_FullScreen, checkBox_Display_EnableSpanning,
        checkBox_Display_DisplayConnBar, checkBox_Display_ShowDesktopBackground, checkBox_Display_ShowWindowContents,
        checkBox_Display_ShowThemes, checkBox_Display_CacheBitmaps, checkBox_Display_EnableAutosizing,
        checkBox_Display_EnableComposedDesktop, checkBox_Display_EnableFontSmoothing, checkBox_Display_ShowAnimations,
        comboBox_Audio_Lumo_Quality, radioButton_Keyboard_Remote, radioButton_Keyboard_RemoteFullScreenOnly,
        radioButton_Keyboard_Local, checkBox_Devices_DiskDrives, checkBox_Devices_Printers,
        checkBox_Devices_SerialPorts, checkBox_Devices_Clipboard, checkBox_Devices_SmartCards, checkBox_Devices_USB,
        radioButton_Timers_Lumo_Default, radioButton_Timers_Lumo_Custom, spinBox_Timers_Lumo_ErrorTimeout,
        spinBox_Timers_Lumo_WarningTimeout, spinBox_Timers_Lumo_DialogTimeout, comboBox_Other_Load,
        comboBox_Other_Protocol, checkBox_Other_Reconnect, checkBox_Other_ShowPublic, checkBox_Audio_Lumo_Stereo};
    // Pairs must be linked from first to last, because each call moves the second widget to just
    // behind the first. The QWidget qualifier is needed since the member function without
    // arguments hides the static one.
    for (int i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

// Only stores the flag, which closeEvent reads at the next close request. Unlocking does not
// repeat a close that was refused earlier, and the lock does not stop the form from being deleted.
void MorvikForm::setCloseLocked(bool locked)
{
    m_closeLocked = locked;
}

void MorvikForm::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open and makes QWidget::close return false. Accepting it
    // hides the window, and the form itself lives on unless the WA_DeleteOnClose attribute is set.
    if (m_closeLocked)
        event->ignore();
    else
        event->accept();
}

// Overwrites the title, captions and version line with placeholders, so real texts set from
// outside are lost and must be filled in again after each call. Check states, numbers, combo box
// entries, typed input and the banner picture are left alone.
void MorvikForm::languageChange()
{
    // Needs no capture because Context is a constant at namespace scope.
    auto t = [](const char* text) { return formText(Context, text); };
    setWindowTitle(t("Form1"));
    label_VersionNumber->setText(t("v2.0.0"));
    // A braced list in a range-for needs elements of one type, so labels, buttons and check boxes
    // are handled in separate loops. A new caption must be added to its list or it stays blank.
    for (QLabel* caption : {textLabel_Options_Other, textLabel_Options_Audio, textLabel_Options_Save,
                            textLabel_Options_Display, textLabel_Options_Keyboard, textLabel_Options_Timers,
                            textLabel_Options_Devices})
        caption->setText(t("textLabel3"));
    for (QPushButton* button : {pushButton_Options_Other, pushButton_Options_Save, pushButton_Options_Keyboard,
                                pushButton_Options_Audio, pushButton_Options_Display, pushButton_Options_Timers,
                                pushButton_Options_Devices})
        button->setText(QString());
    textLabel_CapsLock->setText(t("CAPS"));
    for (QCheckBox* box : {checkBox_Devices_DiskDrives, checkBox_Devices_Printers, checkBox_Devices_SerialPorts,
                           checkBox_Devices_Clipboard, checkBox_Devices_SmartCards, checkBox_Devices_USB})
        box->setText(t("checkBox27"));
    textLabel_Devices_Available->setText(t("textLabel7"));
    groupBox_Timers_Lumo->setTitle(t("groupBox2"));
    buttonGroup2->setTitle(QString());
    radioButton_Timers_Lumo_Custom->setText(t("radioButton16"));
    radioButton_Timers_Lumo_Default->setText(t("radioButton16"));
    textLabel_Timers_Lumo_ErrorTimeout_Seconds->setText(t("textLabel10"));
    textLabel_Timers_Lumo_DialogTimeout->setText(t("textLabel13"));
    textLabel_Timers_Lumo_WarningTimeout_Seconds->setText(t("textLabel12"));
    textLabel_Timers_Lumo_ErrorTimeout->setText(t("textLabel9"));
    textLabel_Timers_Lumo_DialogTimeout_Seconds->setText(t("textLabel14"));
    textLabel_Timers_Lumo_WarningTimeout->setText(t("textLabel11"));
    buttonGroup3->setTitle(QString());
    radioButton_Keyboard_Remote->setText(t("radioButton3"));
    radioButton_Keyboard_Local->setText(t("radioButton2"));
    radioButton_Keyboard_RemoteFullScreenOnly->setText(t("radioButton1"));
    textLabel_Keyboard_SpecialCombinations->setText(t("textLabel7"));
    buttonGroup_Keyboard_Lumo->setTitle(t("buttonGroup7"));
    checkBox_Keyboard_Lumo_KeyRepeat->setText(t("checkBox44"));
    checkBox_Other_Reconnect->setText(t("checkBox52"));
    checkBox_Other_ShowPublic->setText(t("checkBox52"));
    textLabel_Other_Load->setText(t("textLabel15"));
    textLabel_Other_Protocol->setText(t("textLabel16"));
    textLabel_Other_Behavior->setText(t("textLabel17"));
    checkBox_Audio_Mute->setText(t("checkBox23"));
    buttonGroup_Audio_Lumo->setTitle(t("buttonGroup2"));
    textLabel_Audio_Lumo_Quality->setText(t("textLabel6"));
    checkBox_Audio_Lumo_Stereo->setText(t("checkBox24"));
    checkBox_Audio_Lumo_FollowFocus->setText(t("checkBox43"));
    checkBox_Audio_Lumo_MicrophoneEnabled->setText(t("checkBox43"));
    textLabel_Display_ImageQuality->setText(t("textLabel1"));
    // Sets the same placeholder on each box in the column, so the boxes cannot be told apart by
    // text until the real labels are set. Identify them by member pointer.
    for (QCheckBox* box : {checkBox_Display_DisplayConnBar, checkBox_Display_ShowDesktopBackground,
                           checkBox_Display_ShowWindowContents, checkBox_Display_ShowAnimations,
                           checkBox_Display_ShowThemes, checkBox_Display_CacheBitmaps, checkBox_Display_EnableAutosizing,
                           checkBox_Display_EnableComposedDesktop, checkBox_Display_EnableFontSmoothing})
        box->setText(t("checkBox3"));
    textLabel_Display_ScreenResolution->setText(t("textLabel4"));
    textLabel_Display_ScreenResolution_Value->setText(t("textLabel4"));
    textLabel_Display_ColorDepth->setText(t("textLabel5"));
    for (QCheckBox* box : {checkBox_Display_FullScreen, checkBox_Display_EnableSpanning,
                           checkBox_Display_MatchClientDisplays, checkBox_Display_Borders, checkBox_Display_Snapping})
        box->setText(t("checkBox1"));
    for (QLabel* label : {label_TarnixServer, label_UserName, label_Password, label_Domain})
        label->setText(t("textLabel2"));
    for (QPushButton* button : {pushButton_Options, pushButton_Cancel, pushButton_Connect})
        button->setText(t("pushButton1"));
}
