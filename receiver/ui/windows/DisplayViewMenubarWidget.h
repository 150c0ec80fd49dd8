#pragma once

class QCheckBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QSlider;
class QSpacerItem;
class QToolButton;
class QWidget;

// The session toolbar's form: builds a 30-pixel strip of controls into a widget
// that the caller owns and keeps pointers to them, left to right: host label,
// Disconnect, Ctrl-Alt-Del, Borders and Snap buttons, image quality label, value,
// slider with its bounds and the Boost box, bandwidth and update-rate readouts.
// GUI thread only. The widget owns every control; the form holds pointers only.
class Ui_DisplayViewMenubarWidget
{
public:
    QHBoxLayout* hboxLayout = nullptr;
    QHBoxLayout* hboxLayout1 = nullptr;
    QLabel* workstationTL = nullptr;
    QFrame* line5 = nullptr;
    QToolButton* disconnectPB = nullptr;
    QToolButton* ctrlAltDelPB = nullptr;
    QToolButton* bordersPB = nullptr;
    QToolButton* snapPB = nullptr;
    QFrame* line51_2_3 = nullptr;
    QLabel* imageQualityTL = nullptr;
    QLabel* imgQualityTL = nullptr;
    QLabel* zeroTL = nullptr;
    QSlider* imgQualitySlider = nullptr;
    QLabel* hundredTL = nullptr;
    QCheckBox* enableBoostCheckbox = nullptr;
    QFrame* line51_2_2 = nullptr;
    QLabel* lbBandwidth = nullptr;
    QFrame* line6 = nullptr;
    QLabel* lbUpdates = nullptr;
    QSpacerItem* spacer = nullptr;

    // Builds the form into widget: 30 pixels high, white on the toolbar's blue,
    // 10-point font, the controls packed to the left; then its texts.
    void setupUi(QWidget* widget);
    // Sets every text and tool tip, translated in the context "DisplayViewMenubarWidget".
    void retranslateUi(QWidget* widget);
};

namespace Ui {
class DisplayViewMenubarWidget : public Ui_DisplayViewMenubarWidget
{
};
} // namespace Ui
