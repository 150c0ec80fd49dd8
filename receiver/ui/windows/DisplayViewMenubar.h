#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;

namespace Receiver {

// The session toolbar that lies over the top of a session window: host label,
// Disconnect and Ctrl-Alt-Del buttons, borders and snap toggles, the image
// quality slider with its labels and Boost box, and the bandwidth and update
// readouts, 30 pixels tall. This is its least form: the controls the session
// window drives, by their form names, in a plain row; the toolbar's own look
// (palette, gradient, icons) is still to come.
// Threads: GUI thread. Ownership: the session window; it owns its controls.
class DisplayViewMenubar final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int Height = 30;

    explicit DisplayViewMenubar(QWidget* parent);

    QLabel* workstationTL;
    QPushButton* disconnectPB;
    QPushButton* ctrlAltDelPB;
    QPushButton* bordersPB;
    QPushButton* snapPB;
    QLabel* imageQualityTL;
    QLabel* imgQualityTL;
    QLabel* zeroTL;
    QSlider* imgQualitySlider;
    QLabel* hundredTL;
    QCheckBox* enableBoostCheckbox;
    QLabel* lbBandwidth;
    QLabel* lbUpdates;
};

} // namespace Receiver
