#pragma once

class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;
class QWidget;

namespace Receiver {
class SimpleButton;
class VolumeSlider;
} // namespace Receiver

// The control panel's fixed strip: the product picture, the host box with its
// Connect, Disconnect and Change buttons, the mute buttons and the volume slider,
// the Help, About, Setup Mode and Advanced buttons, and the status line. Builds
// its widgets into a widget the caller owns and keeps pointers to them; the
// control panel reaches them by these names. GUI thread only.
class Ui_ControlFormWidget
{
public:
    QHBoxLayout* hboxLayout = nullptr;
    QVBoxLayout* vboxLayout = nullptr;
    QLabel* panelImage = nullptr;
    QHBoxLayout* hboxLayout1 = nullptr;
    QVBoxLayout* vboxLayout1 = nullptr;
    QVBoxLayout* vboxLayout2 = nullptr;
    QLabel* connectTL = nullptr;
    QComboBox* inputComboBox = nullptr;
    QHBoxLayout* hboxLayout2 = nullptr;
    QSpacerItem* spacer1 = nullptr;
    QPushButton* changePB = nullptr;
    QPushButton* disconnectPB = nullptr;
    QPushButton* connectPB = nullptr;
    QFrame* line9 = nullptr;
    QHBoxLayout* hboxLayout3 = nullptr;
    QSpacerItem* spacer2 = nullptr;
    Receiver::SimpleButton* muteMicSB = nullptr;
    Receiver::SimpleButton* muteAudioSB = nullptr;
    Receiver::VolumeSlider* volumeSlider = nullptr;
    QFrame* line12 = nullptr;
    QVBoxLayout* vboxLayout3 = nullptr;
    QSpacerItem* spacer3 = nullptr;
    QPushButton* helpPB = nullptr;
    QPushButton* aboutPB = nullptr;
    QPushButton* commandModePB = nullptr;
    QPushButton* optionsPB = nullptr;
    QSpacerItem* spacer4 = nullptr;
    QFrame* statusLine = nullptr;
    QLabel* statusLabel = nullptr;

    // Builds the form into form ("ControlFormWidget", 519 x 299 until the panel
    // fixes its size), sets its texts and connects slots by name.
    void setupUi(QWidget* form);
    // Sets every text, tool tip and shortcut, translated in "ControlFormWidget".
    void retranslateUi(QWidget* form);
};

namespace Ui {
class ControlFormWidget : public Ui_ControlFormWidget
{
};
} // namespace Ui
