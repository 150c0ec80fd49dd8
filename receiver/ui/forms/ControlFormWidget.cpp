/*
 * Builds the control panel's main form: a picture on top, the host box with its connection buttons
 * and the mute and volume row on the left, a column of further buttons on the right, and a status
 * line at the bottom. setupUi creates the widgets from the outer layout inwards, then calls
 * retranslateUi for the texts and connects slots by name. The form holds no behaviour of its own;
 * ControlForm, for example, connects optionsPB to the opening of the option tabs.
 */
#include "ControlFormWidget.h"

#include "FormWidgets.h"
#include "SimpleButton.h"
#include "VolumeSlider.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

using Receiver::FormWidgets;

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("ControlFormWidget", text, nullptr);
}

// Makes a sunken separator; the shape decides whether it runs across (HLine) or down (VLine).
QFrame* line(QWidget* parent, const char* name, QFrame::Shape shape)
{
    auto* frame = FormWidgets::named<QFrame>(parent, name);
    frame->setFrameShape(shape);
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
}

} // namespace

void Ui_ControlFormWidget::setupUi(QWidget* form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("ControlFormWidget"));
    form->resize(519, 299);
    QFont formFont = form->font();
    formFont.setPointSize(10);
    form->setFont(formFont);

    // The outer box is the form's own layout and has no margins or spacing, so the picture can
    // reach the window's edges.
    hboxLayout = new QHBoxLayout(form);
    hboxLayout->setObjectName(QStringLiteral("hboxLayout"));
    hboxLayout->setSpacing(0);
    hboxLayout->setContentsMargins(0, 0, 0, 0);
    vboxLayout = FormWidgets::box<QVBoxLayout>("vboxLayout", 0);

    panelImage = FormWidgets::label(form, "panelImage", Qt::AlignTop);
    panelImage->setScaledContents(false);
    vboxLayout->addWidget(panelImage);

    // The host box and its buttons, the mute row, and the button column.
    hboxLayout1 = FormWidgets::box<QHBoxLayout>("hboxLayout1", 0);
    vboxLayout1 = FormWidgets::box<QVBoxLayout>("vboxLayout1", 0);
    vboxLayout2 = FormWidgets::box<QVBoxLayout>("vboxLayout2", 0, 5);
    connectTL = FormWidgets::label(form, "connectTL", Qt::AlignBottom);
    // Copied from the form's font so that the caption differs from the other texts only in weight.
    QFont bold = formFont;
    bold.setBold(true);
    connectTL->setFont(bold);
    vboxLayout2->addWidget(connectTL);
    inputComboBox = FormWidgets::named<QComboBox>(form, "inputComboBox");
    inputComboBox->setEditable(true);
    // Pressing Enter on a typed host appends it after the existing entries and leaves their order
    // alone.
    inputComboBox->setInsertPolicy(QComboBox::InsertAtBottom);
    inputComboBox->setMinimumWidth(128);
    inputComboBox->setFont(QFont(QStringLiteral("Monospace"), 10));
    vboxLayout2->addWidget(inputComboBox);
    hboxLayout2 = FormWidgets::box<QHBoxLayout>("hboxLayout2", 2, 5);
    // Takes up the spare width and so pushes the three buttons to the right.
    spacer1 = new QSpacerItem(94, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    hboxLayout2->addItem(spacer1);
    changePB = FormWidgets::named<QPushButton>(form, "changePB");
    hboxLayout2->addWidget(changePB);
    disconnectPB = FormWidgets::named<QPushButton>(form, "disconnectPB");
    // Starts disabled, and nothing in this form enables it; that is left to the code that uses the
    // panel.
    disconnectPB->setEnabled(false);
    hboxLayout2->addWidget(disconnectPB);
    connectPB = FormWidgets::named<QPushButton>(form, "connectPB");
    connectPB->setDefault(true);
    connectPB->setAutoDefault(true);
    hboxLayout2->addWidget(connectPB);
    vboxLayout2->addLayout(hboxLayout2);
    vboxLayout1->addLayout(vboxLayout2);

    line9 = line(form, "line9", QFrame::HLine);
    vboxLayout1->addWidget(line9);

    hboxLayout3 = FormWidgets::box<QHBoxLayout>("hboxLayout3", 2, 2);
    spacer2 = new QSpacerItem(290, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    hboxLayout3->addItem(spacer2);
    muteMicSB = new Receiver::SimpleButton(form, "muteMicSB");
    // These properties are set by name at run time. A misspelt name would still build and merely
    // add a dynamic property to the object, with no effect on the button.
    muteMicSB->setProperty("text", QString());
    muteMicSB->setProperty("checkable", true);
    hboxLayout3->addWidget(muteMicSB);
    muteAudioSB = new Receiver::SimpleButton(form, "muteAudioSB");
    muteAudioSB->setProperty("text", QString());
    muteAudioSB->setProperty("checkable", true);
    hboxLayout3->addWidget(muteAudioSB);
    volumeSlider = FormWidgets::named<Receiver::VolumeSlider>(form, "volumeSlider");
    hboxLayout3->addWidget(volumeSlider);
    vboxLayout1->addLayout(hboxLayout3);
    hboxLayout1->addLayout(vboxLayout1);

    line12 = line(form, "line12", QFrame::VLine);
    hboxLayout1->addWidget(line12);

    vboxLayout3 = FormWidgets::box<QVBoxLayout>("vboxLayout3", 0, 5);
    // Takes up the spare height above the buttons, which keeps the column at the bottom.
    spacer3 = new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding);
    vboxLayout3->addItem(spacer3);
    helpPB = FormWidgets::named<QPushButton>(form, "helpPB");
    vboxLayout3->addWidget(helpPB);
    aboutPB = FormWidgets::named<QPushButton>(form, "aboutPB");
    vboxLayout3->addWidget(aboutPB);
    commandModePB = FormWidgets::named<QPushButton>(form, "commandModePB");
    // Checkable, so the button stays pressed and its state can tell whether the mode is on.
    commandModePB->setCheckable(true);
    commandModePB->setMinimumWidth(110);
    vboxLayout3->addWidget(commandModePB);
    optionsPB = FormWidgets::named<QPushButton>(form, "optionsPB");
    // Needed for the option tabs: QPushButton emits toggled, the signal ControlForm listens to,
    // only when it is checkable.
    optionsPB->setCheckable(true);
    vboxLayout3->addWidget(optionsPB);
    hboxLayout1->addLayout(vboxLayout3);
    vboxLayout->addLayout(hboxLayout1);

    // Absorbs extra height, so that the separator and the status text stay at the lower edge when
    // the form grows.
    spacer4 = new QSpacerItem(20, 43, QSizePolicy::Minimum, QSizePolicy::Expanding);
    vboxLayout->addItem(spacer4);
    statusLine = line(form, "statusLine", QFrame::HLine);
    vboxLayout->addWidget(statusLine);
    statusLabel = FormWidgets::label(form, "statusLabel");
    // Status texts name hosts typed by the user or given by a directory service.
    statusLabel->setTextFormat(Qt::PlainText);
    // A fixed size keeps a long status text from widening the panel; whatever does not fit in 480
    // x 25 is cut off.
    statusLabel->setFixedSize(480, 25);
    statusLabel->setIndent(5);
    statusLabel->setMargin(0);
    vboxLayout->addWidget(statusLabel);
    hboxLayout->addLayout(vboxLayout);

    // Runs once all widgets exist, as it uses every pointer without a check.
    retranslateUi(form);
    // Matches slots of the form by the object names of its children, so renaming a child silently
    // breaks such a connection.
    QMetaObject::connectSlotsByName(form);
}

void Ui_ControlFormWidget::retranslateUi(QWidget* form)
{
    form->setWindowTitle(tr("Ostrel Lumo Receiver"));
    connectTL->setText(tr("Hostname:"));
    inputComboBox->setToolTip(tr("Enter or select the remote hostname or IP address"));
    changePB->setText(tr("Change..."));
    // An empty string means that no tool tip appears.
    changePB->setToolTip(QString());
    disconnectPB->setText(tr("&Disconnect"));
    disconnectPB->setToolTip(tr("Disconnects from sender"));
    // The order matters: setText replaces the button's shortcut with the one marked by "&" in the
    // text. Setting the shortcut afterwards lets the translated key sequence win. The same holds
    // for connectPB and optionsPB.
    disconnectPB->setShortcut(QKeySequence(tr("Alt+D")));
    connectPB->setText(tr("&Connect"));
    connectPB->setToolTip(tr("Connects to hostname"));
    connectPB->setShortcut(QKeySequence(tr("Alt+C")));
    muteMicSB->setToolTip(tr("Click to mute microphone"));
    muteAudioSB->setToolTip(tr("Click to mute playback"));
    volumeSlider->setToolTip(tr("Click or drag to change the volume"));
    helpPB->setText(tr("Help"));
    helpPB->setToolTip(tr("Displays on-line help in a web browser"));
    // Shown by Qt's "What's This?" help, separately from the tool tip.
    helpPB->setWhatsThis(tr("Display help"));
    aboutPB->setText(tr("About"));
    aboutPB->setToolTip(tr("Displays version and product information"));
    commandModePB->setText(tr("Setup Mode"));
    commandModePB->setToolTip(tr("Suspends remote session and enables local interaction and configuration"));
    optionsPB->setText(tr("&Advanced >>>"));
    optionsPB->setToolTip(tr("Displays advanced options"));
    optionsPB->setShortcut(QKeySequence(tr("Alt+A")));
}
