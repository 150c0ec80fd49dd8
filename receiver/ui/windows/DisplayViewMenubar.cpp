#include "DisplayViewMenubar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace Receiver {

namespace {

template <class T>
T* named(T* widget, const char* name, QHBoxLayout* row)
{
    widget->setObjectName(QString::fromLatin1(name));
    row->addWidget(widget);
    return widget;
}

} // namespace

DisplayViewMenubar::DisplayViewMenubar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DisplayViewMenubar"));
    setFixedHeight(Height);
    setAutoFillBackground(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    workstationTL = named(new QLabel(this), "workstationTL", row);
    workstationTL->setTextFormat(Qt::PlainText);
    disconnectPB = named(new QPushButton(tr("Disconnect"), this), "disconnectPB", row);
    ctrlAltDelPB = named(new QPushButton(tr("Ctrl-Alt-Del"), this), "ctrlAltDelPB", row);
    bordersPB = named(new QPushButton(tr("Borders"), this), "bordersPB", row);
    bordersPB->setCheckable(true);
    snapPB = named(new QPushButton(tr("Snap"), this), "snapPB", row);
    snapPB->setCheckable(true);
    imageQualityTL = named(new QLabel(tr("Image quality:"), this), "imageQualityTL", row);
    imgQualityTL = named(new QLabel(this), "imgQualityTL", row);
    zeroTL = named(new QLabel(QStringLiteral("0"), this), "zeroTL", row);
    imgQualitySlider = named(new QSlider(Qt::Horizontal, this), "imgQualitySlider", row);
    imgQualitySlider->setRange(0, 100);
    hundredTL = named(new QLabel(QStringLiteral("100"), this), "hundredTL", row);
    enableBoostCheckbox = named(new QCheckBox(tr("Boost"), this), "enableBoostCheckbox", row);
    lbBandwidth = named(new QLabel(this), "lbBandwidth", row);
    lbUpdates = named(new QLabel(this), "lbUpdates", row);
    row->addStretch(1);
}

} // namespace Receiver
