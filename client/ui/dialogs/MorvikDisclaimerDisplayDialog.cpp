/*
 * Finds the site's legal banner for the user's language, sizes a borderless window around the
 * picture, and tells a receiver when the login window may come up. The constructor already
 * searches for and lays out the banner; Show then checks that the file still exists, or tries
 * loading again if the first attempt failed. m_displayable carries the result between these steps.
 * Dismissal, a vanished file and a failed load all lead to onOkButtonClicked, which posts the
 * event and clears m_receiver, so a second call posts nothing.
 */
#include "MorvikDisclaimerDisplayDialog.h"

#include "ClientEvents.h"
#include "ClientImages.h"
#include "DebugLog.h"
#include "DisclaimerDisplayDialog.h"
#include "GlobalServices.h"
#include "InternalSettings.h"
#include "SystemPaths.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#include <cstdlib>
#include <exception>
#include <sys/stat.h>

namespace {

const char* const DefaultLanguage = "en_US.UTF-8";

// True means only that the name exists: stat succeeds for a directory as well.
bool fileExists(const std::string& path)
{
    struct stat info{};
    return !path.empty() && stat(path.c_str(), &info) == 0;
}

bool isQuiet()
{
    // Without settings the answer is false, so the search result is logged.
    InternalSettings* settings = _g_GetInternalSettings();
    return settings && settings->GetBool("Application.LegalBanner.Quiet");
}

void logBoth(const std::string& text)
{
    CxDebugLog("%s\n", text.c_str());
    _g_SysLogText(text);
}

// A language text names one directory below a site directory: nothing that
// could climb out of it or into another one.
bool isSafeLanguage(const std::string& lang)
{
    // "." and ".." need their own test because they contain no slash; "../x" and "a/b" fail on the
    // slash, and "fr_FR.UTF-8" passes.
    return lang != "." && lang != ".." && lang.find('/') == std::string::npos;
}

} // namespace

MorvikDisclaimerDisplayDialog::MorvikDisclaimerDisplayDialog(QWidget* parent, const QString& captionPrefix,
                                                             QObject* eventFilter)
    : m_captionPrefix(captionPrefix)
{
    CreateForm(parent);
    if (eventFilter)
        m_form->installEventFilter(eventFilter);
}

MorvikDisclaimerDisplayDialog::~MorvikDisclaimerDisplayDialog()
{
    if (m_form) {
        m_form->hide();
        delete m_form;
        m_form = nullptr;
    }
}

void MorvikDisclaimerDisplayDialog::CreateForm(QWidget* parent)
{
    const QString caption = m_captionPrefix + QStringLiteral("- Security Disclaimer");
    m_form = new DisclaimerDisplayDialog(parent, "Disclaimer Display", true,
                                         Qt::Dialog | Qt::CustomizeWindowHint | Qt::FramelessWindowHint |
                                             Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
    m_form->setWindowTitle(caption);
    LoadDisclaimer();
    ConnectSignals();
}

std::vector<std::string> MorvikDisclaimerDisplayDialog::SiteDirectories()
{
    // The order sets the priority: a banner in the install directory hides one under the writable
    // root.
    return {InstallDirectory() + "/site/", WritableRootDirectory() + InstallDirectory() + "/site/"};
}

std::string MorvikDisclaimerDisplayDialog::LanguageFromEnvironment(const char* lang)
{
    if (!lang) {
        CxDebugLog("Legal Disclaimer: No Language detected - defaulting to en_US.UTF-8\n");
        return DefaultLanguage;
    }
    CxDebugLog("Legal Disclaimer: Detected LANG of '%s'\n", lang);
    if (!isSafeLanguage(lang)) {
        CxDebugLog("Legal Disclaimer: LANG of '%s' is not a directory name - defaulting to en_US.UTF-8\n", lang);
        return DefaultLanguage;
    }
    return lang;
}

std::string MorvikDisclaimerDisplayDialog::getDisclaimerFile()
{
    static const char* const extensions[] = {".jpg", ".gif", ".bmp", ".JPG", ".GIF", ".BMP"};
    const std::string language = LanguageFromEnvironment(std::getenv("LANG"));
    std::string found;
    for (const std::string& directory : SiteDirectories()) {
        // Both languages are tried for one extension before the next extension. With LANG at
        // en_US.UTF-8, "en/disclaimer.jpg" therefore wins over "en_US.UTF-8/disclaimer.gif" in the
        // same directory. Another language such as de_DE.UTF-8 has no fallback to "en".
        for (const char* extension : extensions) {
            const std::string candidate = directory + language + "/disclaimer" + extension;
            if (fileExists(candidate)) {
                found = candidate;
                break;
            }
            const std::string fallback = directory + "en" + "/disclaimer" + extension;
            if (language == DefaultLanguage && fileExists(fallback)) {
                found = fallback;
                break;
            }
        }
        // The breaks above leave only the extension loop; this one keeps a later directory from
        // replacing the find.
        if (!found.empty())
            break;
    }
    if (!isQuiet())
        logBoth(found.empty() ? std::string("Legal banner disclaimer was not found.")
                              : "Legal banner disclaimer found at: " + found);
    return found;
}

bool MorvikDisclaimerDisplayDialog::IsDisclaimerPresent()
{
    // Each call also logs the search result again, unless the quiet setting is on.
    return !getDisclaimerFile().empty();
}

void MorvikDisclaimerDisplayDialog::LoadDisclaimer()
{
    m_form->setModal(true);
    SetMainIcon(m_form);
    const std::string path = getDisclaimerFile();
    // Covers both an empty path, when nothing was found, and a file that went away since the
    // search.
    if (!fileExists(path)) {
        m_displayable = false;
        return;
    }
    // An exception during layout counts as having no banner, so start-up can go on to the login
    // window.
    try {
        LayOutAround(path);
        m_displayable = true;
    } catch (const std::exception&) {
        m_displayable = false;
    }
}

void MorvikDisclaimerDisplayDialog::LayOutAround(const std::string& path)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect screenRect = screen ? screen->geometry() : QRect();
    const QImage image(QString::fromStdString(path));
    const int w = image.width();
    const int h = image.height();
    QPushButton* ok = m_form->pushButton_Ok;
    const int bw = ok->width();
    const int bh = ok->height();

    // A 600x400 picture with an 80x30 button gives a 604x432 window, a 604x430 frame and the
    // button at (260, 401). On a 1920x1080 screen the window goes to (660, 340), because the
    // centring uses the picture's size without the border or button.
    m_form->setFixedSize(w + 4, h + bh + 2);
    m_form->move(screenRect.width() / 2 - w / 2, screenRect.height() / 2 - h / 2);
    m_form->frame_DisclaimerDisplay->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_form->frame_DisclaimerDisplay->setLineWidth(2);
    m_form->frame_DisclaimerDisplay->move(0, 0);
    // The picture lies 2 pixels in, inside the frame's border: the frame is as
    // wide as the window, so that it holds the picture whole.
    m_form->frame_DisclaimerDisplay->setFixedSize(w + 4, h + bh);
    m_form->pixmapLabel_Disclaimer->move(2, 2);
    m_form->pixmapLabel_Disclaimer->setFixedSize(w, h);
    m_form->pixmapLabel_Disclaimer->setPixmap(QPixmap::fromImage(image));
    ok->setDefault(true);
    ok->move(w / 2 - bw / 2, h + 1);
    SetFont(ok, QStringLiteral("Ok"), FONT_SIZE_NORMAL, FONT_PLAIN, FONT_PLAIN);
}

void MorvikDisclaimerDisplayDialog::ConnectSignals()
{
    connect(m_form->pushButton_Ok, &QPushButton::clicked, this, &MorvikDisclaimerDisplayDialog::onOkButtonClicked);
    // Escape (or any other close) dismisses the banner like Ok, so the login
    // window always follows it.
    connect(m_form, &QDialog::rejected, this, &MorvikDisclaimerDisplayDialog::onOkButtonClicked);
}

void MorvikDisclaimerDisplayDialog::Show(QObject* receiver)
{
    CxDebugLog("MorvikDisclaimerDisplayDialog::Show()\n");
    // Set before any branch, because each of them ends in the slot that posts to it. With a null
    // receiver nothing is posted.
    m_receiver = receiver;
    // The picture may have been loaded long before, so the file is looked up again; a banner
    // removed since then is not shown.
    if (m_displayable && !IsDisclaimerPresent()) {
        logBoth("Legal banner disclaimer appears to have been removed");
        m_displayable = false;
        onOkButtonClicked();
        return;
    }
    // A banner that was missing at construction gets a second chance here.
    if (!m_displayable)
        LoadDisclaimer();
    if (m_displayable) {
        CxDebugLog("MorvikDisclaimerDisplayDialog::Show() -- Display Dialog\n");
        m_form->setModal(true);
        // Blocks until the slot hides the form; by the time it returns through Ok or Escape, the
        // event has been posted.
        m_form->exec();
    } else {
        CxDebugLog("MorvikDisclaimerDisplayDialog::Show() -- Could not Display Dialog\n");
        onOkButtonClicked();
    }
}

void MorvikDisclaimerDisplayDialog::onOkButtonClicked()
{
    // Hiding ends the modal loop started in Show. If the banner was never shown, it changes
    // nothing.
    m_form->hide();
    if (m_receiver) {
        // The event is queued, not handled here, and Qt deletes it after delivery, so it has to
        // come from new.
        QCoreApplication::postEvent(m_receiver, new ShowMainFormEvent());
        m_receiver = nullptr;
    }
}
