// The Display tab of the login window: the resolution steps behind its slider
// and the mapping of a policy record onto its controls and back.

#include "MorvikApplication.h"

#include "AsciiCase.h"
#include "CxConfiguration.h"
#include "CxSessionSettings.h"
#include "DebugLog.h"
#include "MorvikForm.h"
#include "OptionButtons.h"
#include "SessionProtocols.h"
#include "StringUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>

using ostrel_dovra_clientlib::CxConfiguration;
using ostrel_dovra_clientlib::CxSessionSettings;

namespace ostrel_dovra_morvik {

// Fills m_resolutionSteps once the form exists, then sizes the slider from it and shows the
// session settings. A slider position is an index into that list, so the range and the first
// display have to wait until the last step is in.
void MorvikApplication::BuildResolutionSteps()
{
    MorvikForm* f = m_mainForm;
    const CxSessionSettings& s = m_configuration->m_SessionSettings;
    // The check is set here and not in ShowDisplaySettings, which only enables or disables this
    // box by protocol.
    f->checkBox_Display_MatchClientDisplays->setChecked(s.MatchClientDisplays != 0);
    const std::vector<std::string> configured = m_configuration->Resolutions;
    if (configured.empty()) {
        for (const std::string& step : BuiltInResolutionSteps())
            acceptResolutionStep(step);
    } else {
        // Each configured step is lowered first, so "1024X768" becomes "1024x768" and counts as a
        // duplicate if that step is already in the list.
        for (const std::string& configuredStep : configured) {
            const std::string step = AsciiCase::lowered(configuredStep);
            std::string reason;
            // Both checks return true to reject. The duplicate test runs first and short-circuits,
            // so reason comes from the first check that failed and is logged with the rejection.
            if (IsDuplicateResolutionStep(step, reason) || ValidateResolutionStep(step, reason))
                rejectResolutionStep(step, reason);
            else
                acceptResolutionStep(step);
        }
    }
    // With every configured step rejected, the built-in steps serve, so the
    // slider always has a step to stand on.
    if (m_resolutionSteps.empty()) {
        for (const std::string& step : BuiltInResolutionSteps())
            acceptResolutionStep(step);
    }
    f->slider_Display_ScreenResolution->setMinimum(0);
    // Valid positions are 0 to size - 1, so five steps give 0 to 4. The list cannot be empty here
    // unless the built-in list itself is, because of the fallback above.
    f->slider_Display_ScreenResolution->setMaximum(static_cast<int>(m_resolutionSteps.size()) - 1);
    ShowDisplaySettings(s);
}

bool MorvikApplication::ValidateResolutionStep(const std::string& step, std::string& reason)
{
    // The leading :: picks the free function. Without it the name would find this member, which
    // takes the same arguments, and the call would recurse without end.
    return ::ValidateResolutionStep(step, reason);
}

bool MorvikApplication::IsDuplicateResolutionStep(const std::string& step, std::string& reason)
{
    return ::IsDuplicateResolutionStep(m_resolutionSteps, step, reason);
}

void MorvikApplication::GetResolutionStepSize(int index, int* width, int* height)
{
    // An index outside the list leaves width and height untouched, so a caller must give them a
    // usable value beforehand, as ReadDisplaySettings does with its zeros.
    if (index >= 0 && index < static_cast<int>(m_resolutionSteps.size()))
        ::GetResolutionStepSize(m_resolutionSteps[static_cast<size_t>(index)], width, height);
}

void MorvikApplication::FindResolutionStep(int width, int height, int& index)
{
    ::FindResolutionStep(m_resolutionSteps, width, height, index);
}

void MorvikApplication::acceptResolutionStep(const std::string& step)
{
    CxDebugLog("MorvikApplication::acceptResolutionStep() -- Accepted resolution %s\n", step.c_str());
    InsertResolutionStep(m_resolutionSteps, step);
}

void MorvikApplication::rejectResolutionStep(const std::string& step, const std::string& reason)
{
    CxDebugLog("MorvikApplication::rejectResolutionStep() -- Rejected resolution %s [%s]\n", step.c_str(),
               reason.c_str());
}

// Keeps the label and the configuration's UI size in step with the slider. ShowDisplaySettings
// also calls it directly. After DestroyUi the form is null and a late signal is ignored.
void MorvikApplication::onOptionsDisplayResolutionValueChanged(int index)
{
    if (!m_mainForm || index < 0 || index >= static_cast<int>(m_resolutionSteps.size()))
        return;
    const std::string& step = m_resolutionSteps[static_cast<size_t>(index)];
    m_mainForm->textLabel_Display_ScreenResolution_Value->setText(QString::fromStdString(step));
    GetResolutionStepSize(index, &m_configuration->m_UiWidth, &m_configuration->m_UiHeight);
}

// The depth of the primary screen, used to pick the colour depth entry; 24 stands in when Qt
// reports no screen.
int MorvikApplication::DisplayDepth() const
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->depth() : 24;
}

// Puts a settings record onto the controls; ReadDisplaySettings is the way back. Values are set
// first, then controls are enabled by protocol, and the click handlers run at the end. The form
// must exist, as it is not tested here.
void MorvikApplication::ShowDisplaySettings(const CxSessionSettings& s)
{
    MorvikForm* f = m_mainForm;
    // Starts at -1 so that an index left unchanged means no step matched. The first step is then
    // shown instead, and a later ReadDisplaySettings stores that step's size in place of the
    // unmatched one.
    int index = -1;
    FindResolutionStep(s.Width, s.Height, index);
    if (index == -1) {
        CxDebugLog("Unable to map %dx%d policy setting to resolution\n", s.Width, s.Height);
        index = 0;
    }
    f->slider_Display_ScreenResolution->setValue(index);
    // Called by hand because a QSlider emits valueChanged only when its value changes. With the
    // slider already at 0 and index 0, the label and the UI size would otherwise not be set.
    onOptionsDisplayResolutionValueChanged(index);

    f->checkBox_Display_FullScreen->setChecked(s.FullScreen != 0);
    f->checkBox_Display_EnableSpanning->setEnabled(false);
    f->checkBox_Display_EnableSpanning->setChecked(s.Span != 0);
    const std::string depth = ColorDepthItemText(DisplayDepth(), s.ColorDepth);
    // An empty text means there is no entry to select for this pair of depths, and the combo box
    // keeps its current choice.
    if (!depth.empty())
        f->comboBox_Display_ColorDepth->setCurrentText(QString::fromStdString(depth));
    f->checkBox_Display_EnableSpanning->setEnabled(true);
    f->checkBox_Display_EnableSpanning->setChecked(s.Span != 0);

    const bool receiver = isReceiverProtocol(s.Protocol);
    for (QWidget* control : {static_cast<QWidget*>(f->checkBox_Display_Borders),
                             static_cast<QWidget*>(f->checkBox_Display_Snapping),
                             static_cast<QWidget*>(f->textLabel_Display_ImageQuality),
                             static_cast<QWidget*>(f->spinBox_Display_ImageQuality)})
        control->setEnabled(receiver);
    // For other protocols these three controls keep what they last showed, and ReadDisplaySettings
    // still copies that into the record.
    if (receiver) {
        f->checkBox_Display_Borders->setChecked(s.BordersEnabled != 0);
        f->checkBox_Display_Snapping->setChecked(s.WindowSnapEnabled != 0);
        // An ImageQuality of -1 is shown as 65, any other value as it is. Reading the tab back
        // then yields the number in the spin box, so -1 becomes 65.
        f->spinBox_Display_ImageQuality->setValue(s.ImageQuality == -1 ? 65 : s.ImageQuality);
    }

    const std::pair<QCheckBox*, int> experience[] = {{f->checkBox_Display_DisplayConnBar, s.ConnBar},
                                                     {f->checkBox_Display_ShowDesktopBackground, s.Wallpaper},
                                                     {f->checkBox_Display_ShowWindowContents, s.FullDrag},
                                                     {f->checkBox_Display_ShowAnimations, s.Animation},
                                                     {f->checkBox_Display_ShowThemes, s.Themes},
                                                     {f->checkBox_Display_CacheBitmaps, s.Caching},
                                                     {f->checkBox_Display_EnableAutosizing, s.Autosize},
                                                     {f->checkBox_Display_EnableComposedDesktop, s.ComposedUI},
                                                     {f->checkBox_Display_EnableFontSmoothing, s.ClearType}};
    for (const auto& box : experience)
        box.first->setChecked(box.second != 0);

    const bool rdpCapable = s.Protocol == 0 || s.Protocol == 1 || s.Protocol == 2;
    // The experience boxes need both one of the protocols 0, 1 or 2 and an RDP client of version
    // 1.4.0 or later; the colour depth needs only the protocol.
    const bool rdesktopExperience = rdpCapable && IsVersionAtLeast(m_rdpClientVersion, "1.4.0");
    f->comboBox_Display_ColorDepth->setEnabled(rdpCapable);
    for (QCheckBox* box : {f->checkBox_Display_ShowDesktopBackground, f->checkBox_Display_ShowWindowContents,
                           f->checkBox_Display_ShowAnimations, f->checkBox_Display_ShowThemes,
                           f->checkBox_Display_CacheBitmaps})
        box->setEnabled(rdesktopExperience);
    // These four are disabled for every protocol but have been checked from the record above, so
    // ReadDisplaySettings hands the same values back.
    for (QCheckBox* box : {f->checkBox_Display_DisplayConnBar, f->checkBox_Display_EnableAutosizing,
                           f->checkBox_Display_EnableComposedDesktop, f->checkBox_Display_EnableFontSmoothing})
        box->setEnabled(false);
    f->checkBox_Display_MatchClientDisplays->setEnabled(receiver);

    // QCheckBox::setChecked does not emit clicked, so the click handlers are called by hand, after
    // the boxes have their final checks and enabled states.
    onOptionsDisplayShowBordersClicked();
    onOptionsDisplaySnapToEdgeClicked();
    onOptionsDisplayFullScreenClicked();
}

void MorvikApplication::ReadDisplaySettings(CxSessionSettings& s)
{
    MorvikForm* f = m_mainForm;
    // Stores the list as accepted: lowered, without rejected or duplicate steps, or the built-in
    // steps if no configured one was usable.
    m_configuration->Resolutions = m_resolutionSteps;
    const int index = f->slider_Display_ScreenResolution->value();
    // A slider value outside the list leaves Width and Height of the record as they were.
    if (index >= 0 && index < static_cast<int>(m_resolutionSteps.size())) {
        int width = 0;
        int height = 0;
        GetResolutionStepSize(index, &width, &height);
        s.Width = width;
        s.Height = height;
    }
    const int depths[] = {8, 16, 24};
    const int item = f->comboBox_Display_ColorDepth->currentIndex();
    // Entries 0, 1 and 2 of the combo box stand for 8, 16 and 24 bits, so entry 1 stores 16. With
    // nothing selected currentIndex is -1 and ColorDepth stays unchanged. The array must keep the
    // order of the entries.
    if (item >= 0 && item < 3)
        s.ColorDepth = static_cast<int16_t>(depths[item]);
    s.FullScreen = checked(f->checkBox_Display_FullScreen);
    s.Span = checked(f->checkBox_Display_EnableSpanning);
    s.MatchClientDisplays = checked(f->checkBox_Display_MatchClientDisplays);
    s.BordersEnabled = checked(f->checkBox_Display_Borders);
    s.WindowSnapEnabled = checked(f->checkBox_Display_Snapping);
    s.ConnBar = checked(f->checkBox_Display_DisplayConnBar);
    s.Wallpaper = checked(f->checkBox_Display_ShowDesktopBackground);
    s.FullDrag = checked(f->checkBox_Display_ShowWindowContents);
    s.Animation = checked(f->checkBox_Display_ShowAnimations);
    s.Themes = checked(f->checkBox_Display_ShowThemes);
    s.Caching = checked(f->checkBox_Display_CacheBitmaps);
    s.Autosize = checked(f->checkBox_Display_EnableAutosizing);
    s.ComposedUI = checked(f->checkBox_Display_EnableComposedDesktop);
    s.ClearType = checked(f->checkBox_Display_EnableFontSmoothing);
    s.ImageQuality = f->spinBox_Display_ImageQuality->value();
}

} // namespace ostrel_dovra_morvik
