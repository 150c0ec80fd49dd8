#include "UIDirector.h"

#include "ConnectionFailureException.h"
#include "ControlPanelStandIn.h"
#include "DirectorEvents.h"
#include "DisplayView.h"
#include "DisplayViewWindow.h"
#include "Exception.h"
#include "Globals.h"
#include "IReceiverApplication.h"
#include "Logger.h"
#include "ReceiverSession.h"
#include "SessionSettingHandlers.h"
#include "SettingKeys.h"
#include "Singleton.h"
#include "UserProperties.h"
#include "ViewSettings.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QSplashScreen>
#include <QTimer>

#include <sstream>

namespace Receiver {

using ZyrUtilities::QProperty;
using ZyrUtilities::utf8;

namespace {

// Reads a hexadecimal colour ("0x" optional) into color; false leaves it unchanged.
bool parseColor(const std::string& text, unsigned int& color)
{
    std::istringstream in(text);
    unsigned int value = 0;
    in >> std::hex >> value;
    if (in.fail() || in.bad())
        return false;
    color = value;
    return true;
}

} // namespace

UIDirector::UIDirector(int sessionCount, QObject* parent, IReceiverApplication* application)
    : IUiDirector(sessionCount, parent),
      m_application(application),
      m_properties(ZyrUtilities::Singleton<UserProperties>::Instance()),
      m_globalCredentialsTimer(new QTimer(this))
{
    m_isAlwaysPromptCredentialsEnabledHandler = std::make_shared<UIDirectorHandlerBool>(*this, "IsAlwaysPromptCredentialsEnabled");
    m_isGlobalImageUpdateEnabledHandler = std::make_shared<SessionOptionHandler>(*this, "IsGlobalImageUpdateEnabled", SessionOptionHandler::GlobalImageUpdate);
    m_isMatchReceiverResolutionEnabledHandler = std::make_shared<SessionOptionHandler>(*this, "IsMatchReceiverResolutionEnabled", SessionOptionHandler::MatchReceiverResolution);
    m_isMatchReceiverPhysicalDisplaysEnabledHandler = std::make_shared<SessionOptionHandler>(*this, "IsMatchReceiverPhysicalDisplaysEnabled", SessionOptionHandler::MatchReceiverPhysicalDisplays);
    m_isAutoMenubarEnabledHandler = std::make_shared<UIDirectorHandlerBool>(*this, "IsAutoMenubarEnabled");
    m_experienceIsMutableHandler = std::make_shared<UIDirectorHandlerBool>(*this, "Experience.IsMutable");
    m_experienceModeHandler = std::make_shared<ExperienceModeHandler>(*this);
    m_experienceMinImageQualityHandler = std::make_shared<ExperienceMinImageQualityHandler>(*this);
    m_experienceMinUpdateRateHandler = std::make_shared<ExperienceMinUpdateRateHandler>(*this);
    m_browserNameHandler = std::make_shared<UIDirectorHandlerString>(*this, "Browser.Name");
    m_audioIsMutableHandler = std::make_shared<UIDirectorHandlerBool>(*this, "Audio.IsMutable");
    m_audioIsEnabledHandler = std::make_shared<UIDirectorHandlerBool>(*this, "Audio.IsEnabled");
    m_audioIsInStereoHandler = std::make_shared<UIDirectorHandlerBool>(*this, "Audio.IsInStereo");
    m_audioIsFollowsFocusEnabledHandler = std::make_shared<UIDirectorHandlerBool>(*this, "Audio.IsFollowsFocusEnabled");
    m_audioQualityHandler = std::make_shared<UIDirectorHandlerInt>(*this, "Audio.Quality");
    m_micIsMutableHandler = std::make_shared<UIDirectorHandlerBool>(*this, "Mic.IsMutable");
    m_micIsEnabledHandler = std::make_shared<UIDirectorHandlerBool>(*this, "Mic.IsEnabled");
    m_usbIsMutableHandler = std::make_shared<UIDirectorHandlerBool>(*this, "Usb.IsMutable");
    m_usbIsEnabledHandler = std::make_shared<UsbIsEnabledHandler>(*this);
    m_usbActiveSessionHandler = std::make_shared<UsbActiveSessionHandler>(*this);
    m_networkDisconnectWarningGuiHandler = std::make_shared<UIDirectorHandlerBool>(*this, "Network.Timeout.IsGuiEnabled");
    m_networkTimeoutIsMutableHandler = std::make_shared<UIDirectorHandlerBool>(*this, "Network.Timeout.IsMutable");
    m_networkTimeoutErrorHandler = std::make_shared<UIDirectorHandlerInt>(*this, "Network.Timeout.Error");
    m_networkTimeoutWarningHandler = std::make_shared<UIDirectorHandlerInt>(*this, "Network.Timeout.Warning");
    m_networkTimeoutDialogHandler = std::make_shared<UIDirectorHandlerInt>(*this, "Network.Timeout.Dialog");
    m_hotkeysIsMutableHandler = std::make_shared<UIDirectorHandlerBool>(*this, "Hotkeys.IsMutable");
    m_hotkeysSetupModeHandler = std::make_shared<UIDirectorHandlerBool>(*this, "Hotkeys.IsSetupModeEnabled");
    m_hotkeysGameModeHandler = std::make_shared<UIDirectorHandlerBool>(*this, "Hotkeys.IsGameModeEnabled");
    m_hotkeysIsKeyRepeatEnabledHandler = std::make_shared<UIDirectorHandlerBool>(*this, "Hotkeys.IsKeyRepeatEnabled");
    m_hotkeysIsSendFirstKeyInSequenceEnabledHandler = std::make_shared<UIDirectorHandlerBool>(*this, "Hotkeys.IsSendFirstKeyInSequenceEnabled");
    m_hotkeysIsSendCtrlAltEndAsCtrlAltDeleteEnabledHandler = std::make_shared<UIDirectorHandlerBool>(*this, "Hotkeys.IsSendCtrlAltEndAsCtrlAltDeleteEnabled");
    m_hotkeysSetupModeSequenceHandler = std::make_shared<UIDirectorHandlerString>(*this, "Hotkeys.SetupModeSequence");
    m_clipboardIsMutableHandler = std::make_shared<UIDirectorHandlerBool>(*this, "Clipboard.IsMutable");
    m_clipboardIsEnabledHandler = std::make_shared<ClipboardIsEnabledHandler>(*this);
    m_clipboardFilterStringHandler = std::make_shared<ClipboardFilterStringHandler>(*this);
    m_logIsMutableHandler = std::make_shared<UIDirectorHandlerBool>(*this, "Log.IsMutable");
    m_logIsFileLoggerEnabledHandler = std::make_shared<UIDirectorHandlerBool>(*this, "Log.IsFileLoggerEnabled");
    m_logFilenameHandler = std::make_shared<UIDirectorHandlerString>(*this, "Log.Filename");
    m_logMaxFileSizeHandler = std::make_shared<UIDirectorHandlerInt>(*this, "Log.MaxFileSize");
    m_logLevelHandler = std::make_shared<UIDirectorHandlerString>(*this, "Log.Level");
    m_statsIsMutableHandler = std::make_shared<UIDirectorHandlerBool>(*this, "Stats.IsMutable");
    m_statsIsColorizerEnabledHandler = std::make_shared<UIDirectorHandlerBool>(*this, "Stats.IsColorizerEnabled");
    m_menubarHandler = std::make_shared<UIDirectorHandlerBool>(*this, "IsMenubarEnabled");
    m_bordersHandler = std::make_shared<UIDirectorHandlerBool>(*this, "IsBordersEnabled");
    m_snapHandler = std::make_shared<UIDirectorHandlerBool>(*this, "IsSnapEnabled");
    m_imageCodecIsMutableHandler = std::make_shared<UIDirectorHandlerBool>(*this, "ImageCodec.IsMutable");
    m_imageCodecQualityHandler = std::make_shared<ImageCodecQualityHandler>(*this);
    m_imageCodecIsBoostEnabledHandler = std::make_shared<ImageCodecIsBoostEnabledHandler>(*this);
    m_maxImageUpdateRequestsHandler = std::make_shared<UIDirectorHandlerInt>(*this, "MaxImageUpdateRequests");
    m_parentProcessIdHandler = std::make_shared<UIDirectorHandlerInt>(*this, "ParentProcessId");
    m_authenticatorIdHandler = std::make_shared<UIDirectorHandlerString>(*this, "AuthenticatorId");
    initUI();
    initSessions(sessionCount);
    initStats();
}

UIDirector::~UIDirector()
{
    // Every session stops before the windows and views it draws into go.
    endAllSessions();
    for (auto& entry : m_windows)
        delete entry.second;
    m_windows.clear();
    m_windowNumbers.clear();
    m_viewWindows.clear();
    m_views.clear();
    delete m_statusReceivers;
    m_statusReceivers = nullptr;
    delete m_controlPanel;
    m_controlPanel = nullptr;
    destroySplashScreen();
    for (auto& entry : m_sessions)
        delete entry.second;
    m_sessions.clear();
}

void UIDirector::endAllSessions()
{
    // Prompts still waiting end as cancelled, so no connect thread waits for a
    // dialog that will never come while its session is stopped below.
    *m_promptsAbandoned = true;
    for (const auto& entry : m_sessions) {
        IReceiverSession* session = entry.second;
        if (session->isConnected() || session->isConnecting())
            session->disconnect(DisconnectByReceiver);
    }
}

void UIDirector::initUI()
{
    m_controlPanel = new ControlPanelStandIn(*this);
    m_statusReceivers = new QList<QObject*>();
    m_statusReceivers->append(m_controlPanel);
}

void UIDirector::initSessions(int sessionCount)
{
    const std::string colorText = textSetting(Keys::ConnectionWarningColor).toStdString();
    if (!parseColor(colorText, m_connectionWarningColor))
        ZLOG_DEBUG("ConnectionWarningColor conversion failed for string: " << utf8(colorText));
    for (int i = 0; i < sessionCount; ++i)
        createSession();
    applyMutable(*m_usbActiveSessionHandler, "Usb.ActiveSession.IsMutable");
}

void UIDirector::initStats()
{
    m_statsTimer = new QTimer(this);
    connect(m_statsTimer, &QTimer::timeout, this, &UIDirector::slotUpdateStats);
    m_statsTimer->setSingleShot(true);
    m_statsTimer->start(1000);
    m_statsTime.start();
}

IReceiverSession* UIDirector::createSession()
{
    auto* session = new ReceiverSession(nullptr, "ReceiverSession");
    session->setAuthenticatorId(textSetting(Keys::AuthenticatorId));
    activateSession(*session);
    m_sessionCreatedSignal.fire(session->getId());
    return session;
}

IReceiverSession* UIDirector::getSession(int number) const
{
    const auto it = m_sessions.find(number);
    if (it == m_sessions.end())
        throw ZyrUtilities::Exception("UIDirector::getSession: Session not found.");
    return it->second;
}

std::vector<IReceiverSession*> UIDirector::getSessions() const
{
    std::vector<IReceiverSession*> sessions;
    for (const auto& entry : m_sessions)
        sessions.push_back(entry.second);
    return sessions;
}

DisplayViewWindow* UIDirector::getDisplayViewWindow(int number) const
{
    const auto it = m_windows.find(number);
    if (it == m_windows.end())
        throw ZyrUtilities::Exception("UIDirector::getDisplayViewWindow: Display view window not found.");
    return it->second;
}

QString UIDirector::sessionHostname(int number)
{
    if (m_sessions.find(number) == m_sessions.end())
        return QStringLiteral("Invalid session");
    return m_hostnames[number];
}

void UIDirector::showMainUI()
{
    m_controlPanel->setVisible(true);
}

void UIDirector::showControlPanel()
{
    QCoreApplication::postEvent(this, new ShowControlPanelEvent());
}

void UIDirector::hideControlPanel()
{
    QCoreApplication::postEvent(this, new HideControlPanelEvent());
}

void UIDirector::showErrorDialogs()
{
    Globals::isShowGuiDialogs = true;
}

void UIDirector::hideErrorDialogs()
{
    Globals::isShowGuiDialogs = false;
}

void UIDirector::stopReceiver()
{
    m_application->stop();
}

void UIDirector::displaySplashScreen(const QPixmap& picture)
{
    destroySplashScreen();
    m_splashScreen = new QSplashScreen(picture);
    m_splashScreen->show();
    QTimer::singleShot(3000, this, &UIDirector::destroySplashScreen);
}

void UIDirector::destroySplashScreen()
{
    delete m_splashScreen;
    m_splashScreen = nullptr;
}

void UIDirector::focusWindow(QWidget* window)
{
    window->showNormal();
    window->raise();
    window->activateWindow();
}

void UIDirector::slotConnectionWarningColorProp(const QProperty& property)
{
    const std::string text = property.slotGetValue();
    if (!parseColor(text, m_connectionWarningColor))
        ZLOG_DEBUG("ConnectionWarningColor conversion failed for string: " << utf8(text));
    for (const auto& entry : m_views)
        entry.second->slotSetConnectionWarningColor(m_connectionWarningColor);
}

// ---- activation: the settings that follow their handlers ----

void UIDirector::doActivate()
{
    ZLOG_DEBUG("UIDirector::doActivate");
    connect(m_globalCredentialsTimer, &QTimer::timeout, this, &UIDirector::slotDisableGlobalUsernamePassword);
    if (QProperty* color = setting(Keys::ConnectionWarningColor))
        connect(color, &QProperty::signalModified, this, &UIDirector::slotConnectionWarningColorProp);
}

void UIDirector::doDeactivate()
{
    ZLOG_DEBUG("UIDirector::doDeactivate");
    QObject::disconnect(m_globalCredentialsTimer, &QTimer::timeout, this,
                        &UIDirector::slotDisableGlobalUsernamePassword);
    if (QProperty* color = setting(Keys::ConnectionWarningColor))
        QObject::disconnect(color, &QProperty::signalModified, this, &UIDirector::slotConnectionWarningColorProp);
}

// ---- settings ----

QProperty* UIDirector::setting(const std::string& key) const
{
    return m_properties->getProperty(UserProperties::fullName(key));
}

QProperty* UIDirector::sessionSetting(const char* templ, int number) const
{
    return m_properties->getProperty(m_properties->buildPerSessionPropertyName(templ, number));
}

bool UIDirector::boolSetting(const std::string& key, bool fallback) const
{
    return ViewSettings::boolValue(*m_properties, key, fallback);
}

int UIDirector::intSetting(const std::string& key, int fallback) const
{
    const QProperty* p = setting(key);
    if (!p)
        return fallback;
    try {
        return p->slotGetValueAsInt();
    } catch (const ZyrUtilities::Exception& e) {
        ZLOG_ERROR("UIDirector::intSetting: " << utf8(key) << ": " << e.what());
        return fallback;
    }
}

QString UIDirector::textSetting(const std::string& key) const
{
    const QProperty* p = setting(key);
    return p ? p->slotGetValueAsQString() : QString();
}

} // namespace Receiver
