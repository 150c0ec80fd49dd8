#pragma once

#include <QMainWindow>
#include <QPixmap>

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
class QSpacerItem;
class QSpinBox;
class QVBoxLayout;

// The login window's form: banner, version line, server, user-name, password
// and domain fields, Connect, Cancel and Options, the bar of seven option-page
// buttons and the six option pages stacked on one spot, each widget a public
// member named after its object name and placed at its fixed geometry. It sets
// placeholder texts only, connects nothing and reads no configuration; its one
// behaviour is the close lock. The application object owns the one instance,
// fills in the real texts and drives it. GUI thread only; every widget is a
// child of the form and goes with it.
class MorvikForm : public QMainWindow
{
    Q_OBJECT

public:
    explicit MorvikForm(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = Qt::Window);
    ~MorvikForm() override;

    QLabel* label_Banner;
    QLabel* label_VersionNumber;
    QFrame* frame_ButtonBar;
    QLabel* textLabel_Options_Other;
    QLabel* textLabel_Options_Audio;
    QLabel* textLabel_Options_Save;
    QPushButton* pushButton_Options_Other;
    QLabel* textLabel_Options_Display;
    QPushButton* pushButton_Options_Save;
    QPushButton* pushButton_Options_Keyboard;
    QLabel* textLabel_Options_Keyboard;
    QPushButton* pushButton_Options_Audio;
    QPushButton* pushButton_Options_Display;
    QPushButton* pushButton_Options_Timers;
    QLabel* textLabel_Options_Timers;
    QPushButton* pushButton_Options_Devices;
    QLabel* textLabel_Options_Devices;
    QLabel* textLabel_CapsLock;
    QFrame* frame_Options_Devices;
    QCheckBox* checkBox_Devices_DiskDrives;
    QCheckBox* checkBox_Devices_Printers;
    QCheckBox* checkBox_Devices_SerialPorts;
    QCheckBox* checkBox_Devices_Clipboard;
    QCheckBox* checkBox_Devices_SmartCards;
    QCheckBox* checkBox_Devices_USB;
    QLabel* textLabel_Devices_Available;
    QFrame* frame_Options_Timers;
    QGroupBox* groupBox_Timers_Lumo;
    QGroupBox* buttonGroup2;
    QRadioButton* radioButton_Timers_Lumo_Custom;
    QRadioButton* radioButton_Timers_Lumo_Default;
    QLabel* textLabel_Timers_Lumo_ErrorTimeout_Seconds;
    QLabel* textLabel_Timers_Lumo_DialogTimeout;
    QLabel* textLabel_Timers_Lumo_WarningTimeout_Seconds;
    QSpinBox* spinBox_Timers_Lumo_WarningTimeout;
    QSpinBox* spinBox_Timers_Lumo_DialogTimeout;
    QLabel* textLabel_Timers_Lumo_ErrorTimeout;
    QSpinBox* spinBox_Timers_Lumo_ErrorTimeout;
    QLabel* textLabel_Timers_Lumo_DialogTimeout_Seconds;
    QLabel* textLabel_Timers_Lumo_WarningTimeout;
    QFrame* frame_Options_Keyboard;
    QGroupBox* buttonGroup3;
    QRadioButton* radioButton_Keyboard_Remote;
    QRadioButton* radioButton_Keyboard_Local;
    QRadioButton* radioButton_Keyboard_RemoteFullScreenOnly;
    QLabel* textLabel_Keyboard_SpecialCombinations;
    QGroupBox* buttonGroup_Keyboard_Lumo;
    QCheckBox* checkBox_Keyboard_Lumo_KeyRepeat;
    QFrame* frame_Options_Other;
    QCheckBox* checkBox_Other_Reconnect;
    QCheckBox* checkBox_Other_ShowPublic;
    QLabel* textLabel_Other_Load;
    QLabel* textLabel_Other_Protocol;
    QLabel* textLabel_Other_Behavior;
    QComboBox* comboBox_Other_Protocol;
    QComboBox* comboBox_Other_Load;
    QFrame* frame_Options_Audio;
    QCheckBox* checkBox_Audio_Mute;
    QGroupBox* buttonGroup_Audio_Lumo;
    QLabel* textLabel_Audio_Lumo_Quality;
    QComboBox* comboBox_Audio_Lumo_Quality;
    QCheckBox* checkBox_Audio_Lumo_Stereo;
    QCheckBox* checkBox_Audio_Lumo_FollowFocus;
    QCheckBox* checkBox_Audio_Lumo_MicrophoneEnabled;
    QFrame* frame_Options_Display;
    QLabel* textLabel_Display_ImageQuality;
    QSpinBox* spinBox_Display_ImageQuality;
    QCheckBox* checkBox_Display_DisplayConnBar;
    QCheckBox* checkBox_Display_ShowDesktopBackground;
    QCheckBox* checkBox_Display_ShowWindowContents;
    QCheckBox* checkBox_Display_ShowAnimations;
    QCheckBox* checkBox_Display_ShowThemes;
    QCheckBox* checkBox_Display_CacheBitmaps;
    QCheckBox* checkBox_Display_EnableAutosizing;
    QCheckBox* checkBox_Display_EnableComposedDesktop;
    QCheckBox* checkBox_Display_EnableFontSmoothing;
    QLabel* textLabel_Display_ScreenResolution;
    QLabel* textLabel_Display_ScreenResolution_Value;
    QSlider* slider_Display_ScreenResolution;
    QComboBox* comboBox_Display_ColorDepth;
    QLabel* textLabel_Display_ColorDepth;
    QCheckBox* checkBox_Display_FullScreen;
    QCheckBox* checkBox_Display_EnableSpanning;
    QCheckBox* checkBox_Display_MatchClientDisplays;
    QCheckBox* checkBox_Display_Borders;
    QCheckBox* checkBox_Display_Snapping;
    QLineEdit* lineEdit_Domain;
    QLineEdit* lineEdit_Password;
    QLineEdit* lineEdit_UserName;
    QComboBox* comboBox_TarnixServer;
    QLabel* label_TarnixServer;
    QLabel* label_UserName;
    QLabel* label_Password;
    QLabel* label_Domain;
    QPushButton* pushButton_Options;
    QPushButton* pushButton_Cancel;
    QPushButton* pushButton_Connect;

    QVBoxLayout* layout34;
    QGridLayout* layout17;
    QVBoxLayout* layout8;
    QHBoxLayout* layout35;
    QHBoxLayout* layout16;
    QSpacerItem* spacer_layout16;
    QVBoxLayout* layout11;
    QVBoxLayout* layout8_2;

    // While locked, a request to close the window is refused.
    virtual void setCloseLocked(bool locked);

protected slots:
    // Puts the caption and every text of the form back to the form's own.
    virtual void languageChange();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildTopArea(QWidget* central);
    void buildButtonBar(QWidget* central);
    void buildDevicesPage(QWidget* central);
    void buildTimersPage(QWidget* central);
    void buildKeyboardPage(QWidget* central);
    void buildOtherPage(QWidget* central);
    void buildAudioPage(QWidget* central);
    void buildDisplayPage(QWidget* central);
    void buildLoginFields(QWidget* central);
    void setTabOrder();

    bool m_closeLocked = false;
    QPixmap m_iconDisplay;
    QPixmap m_iconAudio;
    QPixmap m_iconKeyboard;
    QPixmap m_iconDevices;
    QPixmap m_iconTimers;
    QPixmap m_iconOther;
    QPixmap m_iconSave;
};
