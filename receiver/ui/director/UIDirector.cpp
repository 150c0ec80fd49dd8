/*
 * Builds and tears down the director, and holds its session lookups and its access to settings.
 * Construction goes from the setting handlers to the control panel, then the sessions, then the
 * statistics timer. Destruction stops the sessions first and deletes their objects last, after the
 * windows and the panel. The session and window tables are shared by all of this, and lookups that
 * miss either throw or return a marker value. Settings are read through small helpers that cope
 * with a missing property.
 */
#include "UIDirector.h"

#include "ConnectionFailureException.h"
#include "VrxMainUI.h"
#include "DirectorEvents.h"
#include "DisplayView.h"
#include "DisplayViewWindow.h"
#include "Exception.h"
#include "Globals.h"
#include "IReceiverApplication.h"
#include "Logger.h"
#include "ReceiverSession.h"
#include "GlobalSettingHandlers.h"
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
    // Extraction stops at the first character that is not part of a hex number, so "0xff0000"
    // gives 16711680 and "12zz" gives 18. Empty text, text without leading digits and a value too
    // large for unsigned int set the fail bit.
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
    // The handlers are made before anything else in the body because initSessions dereferences
    // m_usbActiveSessionHandler. Each one keeps a reference to this director, which is still under
    // construction here.
    m_isAlwaysPromptCredentialsEnabledHandler = std::make_shared<IsAlwaysPromptCredentialsEnabledHandler>(*this);
    m_isGlobalImageUpdateEnabledHandler = std::make_shared<IsGlobalImageUpdateEnabledHandler>(*this);
    m_isMatchReceiverResolutionEnabledHandler = std::make_shared<IsMatchReceiverResolutionEnabledHandler>(*this);
    m_isMatchReceiverPhysicalDisplaysEnabledHandler = std::make_shared<IsMatchReceiverPhysicalDisplaysEnabledHandler>(*this);
    m_isAutoMenubarEnabledHandler = std::make_shared<IsAutoMenubarEnabledHandler>(*this);
    m_experienceIsMutableHandler = std::make_shared<ExperienceIsMutableHandler>(*this);
    m_experienceModeHandler = std::make_shared<ExperienceModeHandler>(*this);
    m_experienceMinImageQualityHandler = std::make_shared<ExperienceMinImageQualityHandler>(*this);
    m_experienceMinUpdateRateHandler = std::make_shared<ExperienceMinUpdateRateHandler>(*this);
    m_browserNameHandler = std::make_shared<BrowserNameHandler>(*this);
    m_audioIsMutableHandler = std::make_shared<AudioIsMutableHandler>(*this);
    m_audioIsEnabledHandler = std::make_shared<AudioIsEnabledHandler>(*this);
    m_audioIsInStereoHandler = std::make_shared<AudioIsInStereoHandler>(*this);
    m_audioIsFollowsFocusEnabledHandler = std::make_shared<AudioIsFollowsFocusEnabledHandler>(*this);
    m_audioQualityHandler = std::make_shared<AudioQualityHandler>(*this);
    m_micIsMutableHandler = std::make_shared<MicIsMutableHandler>(*this);
    m_micIsEnabledHandler = std::make_shared<MicIsEnabledHandler>(*this);
    m_usbIsMutableHandler = std::make_shared<UsbIsMutableHandler>(*this);
    m_usbIsEnabledHandler = std::make_shared<UsbIsEnabledHandler>(*this);
    m_usbActiveSessionHandler = std::make_shared<UsbActiveSessionHandler>(*this);
    m_networkDisconnectWarningGuiHandler = std::make_shared<NetworkDisconnectWarningGuiHandler>(*this);
    m_networkTimeoutIsMutableHandler = std::make_shared<NetworkTimeoutIsMutableHandler>(*this);
    m_networkTimeoutErrorHandler = std::make_shared<NetworkTimeoutErrorHandler>(*this);
    m_networkTimeoutWarningHandler = std::make_shared<NetworkTimeoutWarningHandler>(*this);
    m_networkTimeoutDialogHandler = std::make_shared<NetworkTimeoutDialogHandler>(*this);
    m_hotkeysIsMutableHandler = std::make_shared<HotkeysIsMutableHandler>(*this);
    m_hotkeysSetupModeHandler = std::make_shared<HotkeysSetupModeHandler>(*this);
    m_hotkeysGameModeHandler = std::make_shared<HotkeysGameModeHandler>(*this);
    m_hotkeysIsKeyRepeatEnabledHandler = std::make_shared<HotkeysIsKeyRepeatEnabledHandler>(*this);
    m_hotkeysIsSendFirstKeyInSequenceEnabledHandler = std::make_shared<HotkeysIsSendFirstKeyInSequenceEnabledHandler>(*this);
    m_hotkeysIsSendCtrlAltEndAsCtrlAltDeleteEnabledHandler = std::make_shared<HotkeysIsSendCtrlAltEndAsCtrlAltDeleteEnabledHandler>(*this);
    m_hotkeysSetupModeSequenceHandler = std::make_shared<HotkeysSetupModeSequenceHandler>(*this);
    m_clipboardIsMutableHandler = std::make_shared<ClipboardIsMutableHandler>(*this);
    m_clipboardIsEnabledHandler = std::make_shared<ClipboardIsEnabledHandler>(*this);
    m_clipboardFilterStringHandler = std::make_shared<ClipboardFilterStringHandler>(*this);
    m_logIsMutableHandler = std::make_shared<LogIsMutableHandler>(*this);
    m_logIsFileLoggerEnabledHandler = std::make_shared<LogIsFileLoggerEnabledHandler>(*this);
    m_logFilenameHandler = std::make_shared<LogFilenameHandler>(*this);
    m_logMaxFileSizeHandler = std::make_shared<LogMaxFileSizeHandler>(*this);
    m_logLevelHandler = std::make_shared<LogLevelHandler>(*this);
    m_statsIsMutableHandler = std::make_shared<StatsIsMutableHandler>(*this);
    m_statsIsColorizerEnabledHandler = std::make_shared<StatsIsColorizerEnabledHandler>(*this);
    m_menubarHandler = std::make_shared<MenubarHandler>(*this);
    m_bordersHandler = std::make_shared<BordersHandler>(*this);
    m_snapHandler = std::make_shared<SnapHandler>(*this);
    m_imageCodecIsMutableHandler = std::make_shared<ImageCodecIsMutableHandler>(*this);
    m_imageCodecQualityHandler = std::make_shared<ImageCodecQualityHandler>(*this);
    m_imageCodecIsBoostEnabledHandler = std::make_shared<ImageCodecIsBoostEnabledHandler>(*this);
    m_maxImageUpdateRequestsHandler = std::make_shared<MaxImageUpdateRequestsHandler>(*this);
    m_parentProcessIdHandler = std::make_shared<ParentProcessIdHandler>(*this);
    m_authenticatorIdHandler = std::make_shared<AuthenticatorIdHandler>(*this);
    // What runs after the main loop (the automation servants going, then this
    // director) takes the sessions away: prompts still waiting end with the loop,
    // and none opens any more.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [abandoned = m_promptsAbandoned] { *abandoned = true; });
    // m_controlPanel and m_statusReceivers are null until initUI has run, so it comes before the
    // sessions.
    initUI();
    initSessions(sessionCount);
    initStats();
}

UIDirector::~UIDirector()
{
    // The picker goes first; then every session stops before the windows and
    // views it draws into go.
    closeWindowSelectWidget();
    endAllSessions();
    // Swapping the table out first means that a lookup made while a window is being destroyed
    // finds no entry, rather than a pointer to a deleted window.
    std::map<int, DisplayViewWindow*> windows;
    windows.swap(m_windows);
    for (auto& entry : windows)
        delete entry.second;
    // These tables own nothing. They are only emptied, so that no pointer to a deleted window
    // stays behind in them.
    m_windowNumbers.clear();
    m_viewWindows.clear();
    m_views.clear();
    // Deletes just the list: a QList of raw pointers leaves its elements alone, and the panel it
    // points to is deleted separately below.
    delete m_statusReceivers;
    m_statusReceivers = nullptr;
    delete m_controlPanel;
    m_controlPanel = nullptr;
    // endAllSessions only stopped the sessions and left them in the table; the objects themselves
    // are deleted here.
    for (auto& entry : m_sessions)
        delete entry.second;
    m_sessions.clear();
}

// Also called by the destructor, so it can run twice: setting the flag again changes nothing, and
// a session that is no longer connected skips the disconnect. The sessions stay in m_sessions
// throughout.
void UIDirector::endAllSessions()
{
    // Prompts still waiting end as cancelled, so no connect thread waits for a
    // dialog that will never come while its session is stopped below.
    *m_promptsAbandoned = true;
    for (const auto& entry : m_sessions) {
        IReceiverSession* session = entry.second;
        if (session->isConnected())
            session->disconnect(DisconnectByReceiver);
        // A disconnect leaves a connect or a reconnect's wait running: stopped
        // here, so that no session links up once Ice has stopped.
        if (auto* own = dynamic_cast<ReceiverSession*>(session))
            own->destroyConnectReconnectThread();
    }
}

void UIDirector::initUI()
{
    // Created without a parent widget, so Qt does not delete it and the destructor has to.
    m_controlPanel = new VrxMainUI(this, nullptr, Qt::WindowFlags());
    m_statusReceivers = new QList<QObject*>();
    m_statusReceivers->append(m_controlPanel);
}

void UIDirector::initSessions(int sessionCount)
{
    // Read before the sessions are created, so that the colour is settled when their views are set
    // up. A missing setting reads as empty text, which fails to parse and leaves the colour at its
    // initial 0.
    const std::string colorText = textSetting(Keys::ConnectionWarningColor).toStdString();
    if (!parseColor(colorText, m_connectionWarningColor))
        ZLOG_DEBUG("ConnectionWarningColor conversion failed for string: " << utf8(colorText));
    for (int i = 0; i < sessionCount; ++i)
        createSession();
    // Passes on only the mutability flag, not the active session's value; if the setting does not
    // exist, the handler is not called.
    applyMutable(*m_usbActiveSessionHandler, "Usb.ActiveSession.IsMutable");
}

void UIDirector::initStats()
{
    m_statsTimer = new QTimer(this);
    connect(m_statsTimer, &QTimer::timeout, this, &UIDirector::slotUpdateStats);
    // Fires once per start, so a slow statistics pass cannot pile up timeouts; another interval
    // needs another start.
    m_statsTimer->setSingleShot(true);
    m_statsTimer->start(1000);
    // Started together with the timer, so the real length of the interval can be measured instead
    // of taken as exactly 1000 ms.
    m_statsTime.start();
}

IReceiverSession* UIDirector::createSession()
{
    auto* session = new ReceiverSession(nullptr, "ReceiverSession");
    // The id is in place before the session is activated, and the created signal fires only after
    // activateSession returns, so listeners meet a session that is already set up.
    session->setAuthenticatorId(textSetting(Keys::AuthenticatorId));
    activateSession(*session);
    m_sessionCreatedSignal.fire(session->getId());
    return session;
}

IReceiverSession* UIDirector::getSession(int number) const
{
    // An unknown number is an error here, unlike in sessionHostname, which answers with a text.
    // Callers that are unsure of a number must be ready for the exception.
    const auto it = m_sessions.find(number);
    if (it == m_sessions.end())
        throw ZyrUtilities::Exception("UIDirector::getSession: Session not found.");
    return it->second;
}

std::vector<IReceiverSession*> UIDirector::getSessions() const
{
    // Returns a copy of the table's pointers in ascending session number, so a caller can go on
    // walking it while sessions are added. The sessions still belong to the director.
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
    // This check also keeps unknown numbers out of m_hostnames, because the operator[] below
    // inserts a missing key. A known session without a host name therefore gets an empty entry and
    // returns empty text.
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
    // Queued instead of done at once: postEvent may be called from any thread, takes ownership of
    // the event, and the panel changes when the director's event loop delivers it to customEvent.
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
    m_splashScreen = new QSplashScreen(picture);
    m_splashScreen->show();
    // Having this as the context object drops the call if the director is destroyed within the 3
    // seconds.
    QTimer::singleShot(3000, this, &UIDirector::destroySplashScreen);
}

void UIDirector::destroySplashScreen()
{
    // Deleting null does nothing, so this may run with no splash screen up, and the reset keeps a
    // second call from deleting twice.
    delete m_splashScreen;
    m_splashScreen = nullptr;
}

void UIDirector::focusWindow(QWidget* window)
{
    // showNormal comes first because raise only changes the stacking order and would not restore a
    // minimised window. It also takes the window out of a maximised or full-screen state.
    window->showNormal();
    window->raise();
    window->activateWindow();
}

void UIDirector::slotConnectionWarningColorProp(const QProperty& property)
{
    const std::string text = property.slotGetValue();
    if (!parseColor(text, m_connectionWarningColor))
        ZLOG_DEBUG("ConnectionWarningColor conversion failed for string: " << utf8(text));
    // Updates the views that already exist. After text that did not parse, they are sent the
    // previous colour again.
    for (const auto& entry : m_views)
        entry.second->slotSetConnectionWarningColor(m_connectionWarningColor);
}

// ---- settings ----

int UIDirector::sessionNumberOf(DisplayViewWindow* window) const
{
    // The window is only compared as a key and never dereferenced, so a pointer the director does
    // not hold simply yields -1.
    const auto found = m_windowNumbers.find(window);
    return found == m_windowNumbers.end() ? -1 : found->second;
}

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
    // The fallback covers only a setting that does not exist; one that exists is converted by the
    // property itself, whatever its text.
    const QProperty* p = setting(key);
    return p ? p->slotGetValueAsInt() : fallback;
}

QString UIDirector::textSetting(const std::string& key) const
{
    // A missing setting and an empty one look the same to the caller. createSession and
    // initSessions both pass the result on without telling them apart.
    const QProperty* p = setting(key);
    return p ? p->slotGetValueAsQString() : QString();
}

} // namespace Receiver
