// The user's options outside the tabs: the login fields from the
// configuration and the command line, the kiosk defaults, saving the options
// to the personal configuration file, loading a predefined policy, and the
// receiver option lines for the connection management.

#include "MorvikApplication.h"

#include "CxConfiguration.h"
#include "CxSessionSettings.h"
#include "DebugLog.h"
#include "GlobalServices.h"
#include "MessageBoxes.h"
#include "MorvikForm.h"
#include "MorvikWidget_LineEdit_Password.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <cstdlib>
#include <cstring>

using ostrel_dovra_clientlib::CxConfiguration;
using ostrel_dovra_clientlib::CxSessionSettings;

namespace ostrel_dovra_morvik {

namespace {

// Policy name under which SaveOptions hands the settings to SaveAs.
const char* const SavedPolicyName = "Saved settings";

// Turns each byte into one character and ends at the first zero byte.
QString latin1(const std::string& text)
{
    return QString::fromLatin1(text.c_str());
}

// Yields key=1 only if the box is checked and the option applies; with on set to false the result
// is 0 whatever the box shows.
std::string line(const char* key, const QCheckBox* box, bool on = true)
{
    return std::string(key) + "=" + (on && box->isChecked() ? "1" : "0");
}

} // namespace

// Returns the argument after the first match, so "-s host" gives host. What follows is taken as it
// stands, even if it looks like another option. A missing option and one at the very end both give
// an empty text.
QString MorvikApplication::GetCommandLineValue(const QString& option) const
{
    const QByteArray wanted = option.toLocal8Bit();
    for (int i = 1; i < m_argc; ++i) {
        if (m_argv[i] && wanted == m_argv[i])
            return i + 1 < m_argc && m_argv[i + 1] ? QString::fromLocal8Bit(m_argv[i + 1]) : QString();
    }
    return QString(QLatin1String(""));
}

namespace {

// Selects the server's entry, so it stays current when the box is made
// read-only afterwards; a server without an entry is typed in.
void showServer(QComboBox* box, const QString& server)
{
    const int index = box->findText(server);
    if (index >= 0)
        box->setCurrentIndex(index);
    else
        box->setCurrentText(server);
}

} // namespace

// Fills the fields from the configuration first and then lets the command line override server,
// user and domain, so the order within each pair matters.
void MorvikApplication::FillLoginFields()
{
    MorvikForm* f = m_mainForm;
    CxConfiguration& c = *m_configuration;
    _g_SetForcedRole(GetCommandLineValue(QStringLiteral("-r")));

    for (const std::string& gateway : c.Gateways)
        f->comboBox_TarnixServer->addItem(latin1(gateway));
    // The configured server wins over the first gateway. The test for an empty list is also what
    // makes front() permissible.
    if (!c.Gateways.empty())
        showServer(f->comboBox_TarnixServer, latin1(c.m_Server.empty() ? c.Gateways.front() : c.m_Server));
    const QString server = GetCommandLineValue(QStringLiteral("-s"));
    if (!server.isEmpty()) {
        // Appended as an entry of its own and then selected, because a box that is made read-only
        // below can only display entries it contains.
        f->comboBox_TarnixServer->addItem(server);
        f->comboBox_TarnixServer->setCurrentIndex(f->comboBox_TarnixServer->count() - 1);
    }
    if (c.Failover > 0)
        f->comboBox_TarnixServer->setEditable(false);

    f->lineEdit_UserName->setText(latin1(c.DefaultUsername));
    const QString user = GetCommandLineValue(QStringLiteral("-u"));
    if (!user.isEmpty())
        f->lineEdit_UserName->setText(user);
    // Called directly, since Qt sends no change signal when setText leaves the text as it was. It
    // comes after the override, so the handler gets the final name.
    onUsernameTextChanged(f->lineEdit_UserName->text());
    m_passwordEdit->setText(latin1(c.DefaultInsecurePassword));
    f->lineEdit_Domain->setText(latin1(c.DefaultDomain));
    const QString domain = GetCommandLineValue(QStringLiteral("-d"));
    if (!domain.isEmpty())
        f->lineEdit_Domain->setText(domain);
}

// Has to run after FillLoginFields, whose user name and password it may clear again, including a
// name given on the command line.
void MorvikApplication::ApplyKioskLoginDefaults()
{
    const int kiosk = m_configuration->KioskMode;
    if (kiosk == 0)
        return;
    // The lowest bit locks the Cancel button: modes 1 and 3 do so, mode 2 does not. The clearing
    // below applies to every mode except 0.
    if (kiosk & 1)
        m_mainForm->pushButton_Cancel->setEnabled(false);
    if (m_configuration->DetectDefaultUsername == 0) {
        m_mainForm->lineEdit_UserName->setText(QString());
        m_mainForm->lineEdit_Password->setText(QString());
        m_passwordEdit->setText(QString());
    }
}

void MorvikApplication::onOptionsTabSaveToggled(bool on)
{
    if (!on || !m_mainForm)
        return;
    // Without a home directory there is no personal file to write.
    const char* home = std::getenv("HOME");
    // An empty value is treated like a missing one, as the path would otherwise start at the root
    // directory.
    if (!home || !*home) {
        CxDebugLog("MorvikApplication::onOptionsTabSaveToggled() -- HOME is not set: nothing saved\n");
    } else {
        const QString path = QString::fromLocal8Bit(home) + QStringLiteral("/") + QString::fromLatin1(PersonalFileName);
        if (SaveOptions(path))
            ::ShowWarningMessageBox(m_mainForm, GetMainWindowCaption(),
                                    QStringLiteral("Tarnix Client Settings were saved to ") + path);
    }
    if (m_mainForm)
        m_mainForm->pushButton_Options_Save->setDown(false);
}

// Reads the tabs into the live session settings before writing, so saving also makes the displayed
// options the current ones. SaveAs reports success as 0, which becomes true here.
bool MorvikApplication::SaveOptions(const QString& path)
{
    CxConfiguration& c = *m_configuration;
    ReadOptionTabs(c.m_SessionSettings);
    const std::string server = m_mainForm->comboBox_TarnixServer->currentText().toLatin1().toStdString();
    const std::string file = path.toLocal8Bit().toStdString();
    return c.SaveAs(file.c_str(), &c.m_SessionSettings, SavedPolicyName, server, c.Resolutions) == 0;
}

void MorvikApplication::onOptionsOtherLoadActivated(const QString& name)
{
    MorvikForm* f = m_mainForm;
    // Only these names touch the protocol box; with other policies it stays as it was.
    if (name == QLatin1String("Broadband (Cable/DSL)") || name == QLatin1String("Local Area Network")) {
        f->comboBox_Other_Protocol->setEnabled(true);
        f->checkBox_Other_Reconnect->setEnabled(true);
    } else if (name == QLatin1String("Dialup/Modem")) {
        f->comboBox_Other_Protocol->setEnabled(false);
        f->checkBox_Other_Reconnect->setEnabled(false);
    }
    m_configuration->LocatePersonalFile();
    m_configuration->ReadPolicy(name.toLatin1().toStdString());
    // Forgets the remembered border and snapping choices before the tabs are refilled. Otherwise
    // the choice made under the previous settings would win over the values of the loaded policy.
    m_bordersChoice = 2;
    m_snapChoice = 2;
    ShowSettingsInOptionTabs(m_configuration->m_SessionSettings);
}

// Takes the states from the controls, not from the stored settings, so changes that were not saved
// count too. Without a form the list is empty.
std::vector<std::string> MorvikApplication::GetReceiverOptionLines()
{
    if (!m_mainForm)
        return {};
    MorvikForm* f = m_mainForm;
    const bool windowed = !f->checkBox_Display_FullScreen->isChecked();
    // Borders and snapping are tied to windowed mode, so in full screen both lines end in 0. In a
    // window with borders checked the first is Tralvic.IsBordersEnabled=1.
    return {line("Tralvic.IsBordersEnabled", f->checkBox_Display_Borders, windowed),
            line("Tralvic.IsSnapEnabled", f->checkBox_Display_Snapping, windowed),
            line("Tralvic.Audio.IsFollowsFocusEnabled", f->checkBox_Audio_Lumo_FollowFocus),
            line("Tralvic.Audio.IsRemoteMicrophoneEnabled", f->checkBox_Audio_Lumo_MicrophoneEnabled),
            line("Tralvic.Hotkeys.IsKeyRepeatEnabled", f->checkBox_Keyboard_Lumo_KeyRepeat),
            line("Tralvic.Usb.IsEnabled", f->checkBox_Devices_USB),
            line("Tralvic.IsMatchReceiverPhysicalDisplaysEnabled", f->checkBox_Display_MatchClientDisplays)};
}

} // namespace ostrel_dovra_morvik
