/*
 * Builds the toolbar strip out of Qt widgets and gives it its texts. setupUi() styles the host
 * widget, then fills a row layout through small helpers that create a control as a child of that
 * widget, name it and append it to the row, so the order of the calls is the order on screen.
 * retranslateUi() writes to the finished controls, so it can run only after they exist. The
 * strings pass through the local tr(), which looks them up in one fixed translation context.
 */
#include "DisplayViewMenubarWidget.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPalette>
#include <QSlider>
#include <QSpacerItem>
#include <QToolButton>
#include <QWidget>

namespace {

// The form class is no QObject and has no tr() of its own, so the context is named here. When no
// installed translator knows a text, translate() gives back the source text.
QString tr(const char* text)
{
    return QCoreApplication::translate("DisplayViewMenubarWidget", text, nullptr);
}

// The toolbar's colours: white text on blue, grey when disabled.
QPalette toolbarPalette(const QPalette& base)
{
    // Starting from the widget's own palette keeps the theme's brushes for the roles not set
    // below.
    QPalette palette(base);
    const QColor white(255, 255, 255), textBlue(68, 100, 172), blue(0, 92, 255), grey(118, 116, 108);
    // Both groups get the same brushes, so the toolbar keeps its colours when the window loses
    // activation.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setBrush(group, QPalette::WindowText, white);
        palette.setBrush(group, QPalette::Text, textBlue);
        palette.setBrush(group, QPalette::ButtonText, white);
        palette.setBrush(group, QPalette::Base, white);
        palette.setBrush(group, QPalette::Window, blue);
    }
    palette.setBrush(QPalette::Disabled, QPalette::WindowText, grey);
    palette.setBrush(QPalette::Disabled, QPalette::Text, grey);
    palette.setBrush(QPalette::Disabled, QPalette::ButtonText, grey);
    // The base turns from white to the toolbar's blue, so a disabled control's field merges with
    // the strip.
    palette.setBrush(QPalette::Disabled, QPalette::Base, blue);
    palette.setBrush(QPalette::Disabled, QPalette::Window, blue);
    return palette;
}

// The widget must be passed as the parent here: the row is not yet attached to it while it is
// being filled, so the layout could not adopt the control. The object name is what findChild(),
// style sheets and connectSlotsByName() go by.
template <class W>
W* add(QWidget* widget, QHBoxLayout* row, const char* name)
{
    auto* child = new W(widget);
    child->setObjectName(QString::fromLatin1(name));
    row->addWidget(child);
    return child;
}

QFrame* addLine(QWidget* widget, QHBoxLayout* row, const char* name)
{
    QFrame* line = add<QFrame>(widget, row, name);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// A checkable button keeps its state and reports it through toggled(); the others are used through
// clicked(). Auto-raise draws the button's frame only while the mouse is over it.
QToolButton* addButton(QWidget* widget, QHBoxLayout* row, const char* name, bool checkable)
{
    QToolButton* button = add<QToolButton>(widget, row, name);
    button->setMinimumSize(QSize(24, 24));
    button->setCheckable(checkable);
    button->setAutoRaise(true);
    return button;
}

QLabel* addLabel(QWidget* widget, QHBoxLayout* row, const char* name, Qt::Alignment alignment, int margin)
{
    QLabel* label = add<QLabel>(widget, row, name);
    label->setAlignment(alignment);
    label->setWordWrap(false);
    label->setMargin(margin);
    return label;
}

// A newly made QSizePolicy has its height-for-width flag off, so the widget's own flag is carried
// over before the policy is replaced.
void setPolicy(QWidget* widget, QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical)
{
    QSizePolicy policy(horizontal, vertical);
    policy.setHeightForWidth(widget->sizePolicy().hasHeightForWidth());
    widget->setSizePolicy(policy);
}

// The minimum width keeps what stands to the right in place while short numbers change.
QLabel* addReadout(QWidget* widget, QHBoxLayout* row, const char* name)
{
    QLabel* label = addLabel(widget, row, name, Qt::AlignLeft | Qt::AlignVCenter, 5);
    setPolicy(label, QSizePolicy::Minimum, QSizePolicy::Preferred);
    label->setMinimumWidth(120);
    return label;
}

} // namespace

void Ui_DisplayViewMenubarWidget::setupUi(QWidget* widget)
{
    // A name that the caller has already given is kept.
    if (widget->objectName().isEmpty())
        widget->setObjectName(QStringLiteral("DisplayViewMenubarWidget"));
    widget->resize(1008, 30);
    setPolicy(widget, QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Equal minimum and maximum heights pin the strip to 30 pixels in spite of the expanding
    // policy; only the width can follow the window.
    widget->setMinimumSize(QSize(0, 30));
    widget->setMaximumSize(QSize(32767, 30));
    widget->setPalette(toolbarPalette(widget->palette()));
    QFont font = widget->font();
    font.setPointSize(10);
    widget->setFont(font);

    hboxLayout = new QHBoxLayout(widget);
    hboxLayout->setSpacing(0);
    hboxLayout->setContentsMargins(0, 0, 0, 0);
    hboxLayout->setObjectName(QStringLiteral("hboxLayout"));
    // Has no parent until addLayout() at the end hands it to the outer layout.
    hboxLayout1 = new QHBoxLayout();
    hboxLayout1->setSpacing(0);
    hboxLayout1->setObjectName(QStringLiteral("hboxLayout1"));

    workstationTL = addLabel(widget, hboxLayout1, "workstationTL", Qt::AlignCenter, 5);
    setPolicy(workstationTL, QSizePolicy::Preferred, QSizePolicy::Minimum);
    // A copy of the toolbar's font, so the host label keeps the 10 points and differs only in
    // weight.
    QFont bold = font;
    bold.setBold(true);
    bold.setWeight(75);
    workstationTL->setFont(bold);
    workstationTL->setFrameShape(QFrame::NoFrame);
    workstationTL->setFrameShadow(QFrame::Sunken);
    workstationTL->setLineWidth(1);
    // The host name comes from a directory or a user: never markup.
    workstationTL->setTextFormat(Qt::PlainText);
    line5 = addLine(widget, hboxLayout1, "line5");
    disconnectPB = addButton(widget, hboxLayout1, "disconnectPB", false);
    ctrlAltDelPB = addButton(widget, hboxLayout1, "ctrlAltDelPB", false);
    bordersPB = addButton(widget, hboxLayout1, "bordersPB", true);
    snapPB = addButton(widget, hboxLayout1, "snapPB", true);
    line51_2_3 = addLine(widget, hboxLayout1, "line51_2_3");
    imageQualityTL = addLabel(widget, hboxLayout1, "imageQualityTL", Qt::AlignCenter, 0);
    imgQualityTL = addLabel(widget, hboxLayout1, "imgQualityTL", Qt::AlignRight | Qt::AlignVCenter, 0);
    // A short value such as 5 leaves the label no narrower than this.
    imgQualityTL->setMinimumWidth(30);
    zeroTL = addLabel(widget, hboxLayout1, "zeroTL", Qt::AlignRight | Qt::AlignVCenter, 4);
    setPolicy(zeroTL, QSizePolicy::Minimum, QSizePolicy::Preferred);
    imgQualitySlider = add<QSlider>(widget, hboxLayout1, "imgQualitySlider");
    imgQualitySlider->setOrientation(Qt::Horizontal);
    // DisplayViewWindow takes the bounds for the image quality from this range, so a change here
    // also needs new texts for zeroTL and hundredTL.
    imgQualitySlider->setRange(0, 100);
    setPolicy(imgQualitySlider, QSizePolicy::Fixed, QSizePolicy::Fixed);
    imgQualitySlider->setMinimumWidth(100);
    imgQualitySlider->setMaximumWidth(135);
    hundredTL = addLabel(widget, hboxLayout1, "hundredTL", Qt::AlignLeft | Qt::AlignVCenter, 4);
    enableBoostCheckbox = add<QCheckBox>(widget, hboxLayout1, "enableBoostCheckbox");
    // Set before a caller can connect to the box, so this default is not reported as a change.
    enableBoostCheckbox->setChecked(true);
    line51_2_2 = addLine(widget, hboxLayout1, "line51_2_2");
    lbBandwidth = addReadout(widget, hboxLayout1, "lbBandwidth");
    line6 = addLine(widget, hboxLayout1, "line6");
    lbUpdates = addReadout(widget, hboxLayout1, "lbUpdates");
    // Takes up the spare width at the right end; 202 x 20 is just its size hint.
    spacer = new QSpacerItem(202, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    hboxLayout1->addItem(spacer);
    hboxLayout->addLayout(hboxLayout1);

    retranslateUi(widget);
    // Goes by the object names given above, so the children must exist by now. It would connect a
    // slot of the widget named, for example, on_disconnectPB_clicked.
    QMetaObject::connectSlotsByName(widget);
}

// Host name, quality value and the two readouts get placeholder texts here. A later call writes
// these over whatever the window has set since, so the caller must then set the live values again.
void Ui_DisplayViewMenubarWidget::retranslateUi(QWidget* widget)
{
    widget->setWindowTitle(tr("DisplayViewMenubarWidget"));
    workstationTL->setText(tr("Workstation X"));
    workstationTL->setToolTip(tr("Hostname of Lumo connection"));
    disconnectPB->setText(QString());
    disconnectPB->setToolTip(tr("Disconnect"));
    ctrlAltDelPB->setText(QString());
    ctrlAltDelPB->setToolTip(tr("Sends CTRL-ALT-DEL key sequence"));
    // No tool tip here: DisplayViewWindow::enableBorders() sets it, as its wording depends on
    // whether the borders are on.
    bordersPB->setText(QString());
    snapPB->setText(QString());
    snapPB->setToolTip(tr("Snaps window to screen edge while repositioning"));
    imageQualityTL->setText(tr("Image quality:"));
    imgQualityTL->setText(tr("100"));
    zeroTL->setText(tr("0"));
    imgQualitySlider->setToolTip(tr("Higher settings require more bandwidth"));
    hundredTL->setText(tr("100"));
    enableBoostCheckbox->setText(tr("Boost"));
    enableBoostCheckbox->setToolTip(tr("Quality boost for text and high frequency image data"));
    lbBandwidth->setText(tr("# Mbits / sec"));
    lbBandwidth->setToolTip(tr("Network usage for this connection"));
    lbUpdates->setText(tr("# Updates / sec"));
    lbUpdates->setToolTip(tr("Image update rate for this connection"));
}
