/*
 * Supports tests that run a real director and its control panel against scripted senders in one
 * process. The constructor saves the global flags and settings, points the logger at the test's
 * capture and installs the test's view factory; makeDirector then builds the director and attaches
 * the watchers, and the destructor undoes this in reverse dependency order. Waiting is done by
 * pumping the GUI loop on the calling thread, so timers, posted events and dialog handlers run
 * inside the wait. Flags, settings, view factory and logging manager are process-wide, so only one
 * fixture can be in use at a time.
 */
#include "DirectorFixture.h"

#include "SenderInput.h"

#include "Error.h"
#include "Globals.h"
#include "DisplayViewStandIn.h"
#include "IDisplayViewFactory.h"
#include "LoggingManager.h"
#include "SessionFixture.h"
#include "Singleton.h"
#include "UserProperties.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include <thread>

namespace DirectorTest {

using Receiver::Globals;

TestPeer::SenderScript accountScript()
{
    TestPeer::SenderScript script;
    script.methods = {SecurityNS::UserDomainPassword};
    script.user = "someone";
    script.password = "secret-pw";
    return script;
}

// One counter serves every WidgetDriver instantiation, because a static inside the template would
// restart per widget type. The first driver marks with "driven1", the second with "driven2", so
// two drivers can each handle the same widget.
int& driverCount()
{
    static int count = 0;
    return count;
}

bool pumpUntil(const std::function<bool()>& cond, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // zero timeout. A handler that blocks inside processEvents can carry the wait past the
    // deadline.
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // One more round after success handles events posted along with the change that was awaited.
    QCoreApplication::processEvents();
    return true;
}

ZyrUtilities::QProperty& setting(const std::string& key)
{
    return *ZyrUtilities::Singleton<Receiver::UserProperties>::Instance()->getProperty(
        Receiver::UserProperties::fullName(key));
}

void deliverPosted()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

namespace {

// The catalogue number of a box's text, or -1.
int catalogueId(const QString& text)
{
    // Ids without a text are skipped, so an empty box text gives -1; if two ids share a text, the
    // lower one is returned.
    for (int id = 0; id <= 36; ++id) {
        const QString known = Receiver::Error::getErrorString(static_cast<Receiver::Error::ErrorId>(id));
        if (!known.isEmpty() && known == text)
            return id;
    }
    return -1;
}

bool isCatalogueBox(const QMessageBox& box)
{
    // Every catalogue box is rich text with the single button OK.
    return box.textFormat() == Qt::RichText && box.standardButtons() == QMessageBox::Ok;
}

} // namespace

CatalogueBoxes::CatalogueBoxes()
    : m_savedDialogs(Globals::isShowGuiDialogs), m_closer([](QMessageBox& box) {
          // The driver marks other boxes as seen too, but leaves them open.
          if (isCatalogueBox(box))
              box.button(QMessageBox::Ok)->click();
      })
{
    Globals::isShowGuiDialogs = true;
    // A filter on the application object sees the events of boxes that do not exist yet.
    QCoreApplication::instance()->installEventFilter(this);
}

CatalogueBoxes::~CatalogueBoxes()
{
    QCoreApplication::instance()->removeEventFilter(this);
    Globals::isShowGuiDialogs = m_savedDialogs;
}

bool CatalogueBoxes::eventFilter(QObject* watched, QEvent* event)
{
    // A box can get several Show events; this property, separate from the closer's own mark, makes
    // it count once.
    static const char* const taken = "catalogueBoxTaken";
    auto* box = event->type() == QEvent::Show ? qobject_cast<QMessageBox*>(watched) : nullptr;
    if (box && isCatalogueBox(*box) && !box->property(taken).toBool()) {
        box->setProperty(taken, true);
        m_ids.push_back(catalogueId(box->text()));
    }
    // Returning false lets the box handle its Show event as usual.
    return false;
}

void CatalogueBoxes::settle() const
{
    // The condition never holds, so this runs the full 100 ms, enough for about ten ticks of the
    // closer's 10 ms timer.
    pumpUntil([] { return false; }, std::chrono::milliseconds(100));
}

DirectorFixture::DirectorFixture()
    : m_savedFlags{Globals::isTraderReceiver, Globals::isEnterpriseReceiver, Globals::isEmbeddedReceiver,
                   Globals::isShowGuiDialogs}
{
    // Taken before the log settings below are overwritten, so those are restored as well.
    for (const auto& entry : *ZyrUtilities::Singleton<Receiver::UserProperties>::Instance())
        m_savedSettings[entry.first] = entry.second->slotGetValue();
    SessionTest::facadeCommunicator();
    // The panel's logging manager (re)starts the logger from the settings: into
    // this test's capture.
    set("Log.Filename", m_log.path());
    set("Log.Level", "DEBUG");
    set("Log.MaxFileSize", "10000");
    set("Log.IsFileLoggerEnabled", "1");
    // Dialogs off keeps message boxes off screen (and out of the log); a test that
    // looks for messages switches them on through CatalogueBoxes.
    Globals::isShowGuiDialogs = false;
    Receiver::IDisplayViewFactory::install(&m_views);
}

DirectorFixture::~DirectorFixture()
{
    // The director goes first, while the view factory and the senders it may still use exist.
    destroyDirector();
    // The installed pointer refers to the member m_views, so it must be replaced before the
    // members are destroyed.
    Receiver::IDisplayViewFactory::install(&SessionTest::standInViews());
    for (auto& sender : m_senders)
        sender->stop();
    Globals::isTraderReceiver = m_savedFlags[0];
    Globals::isEnterpriseReceiver = m_savedFlags[1];
    Globals::isEmbeddedReceiver = m_savedFlags[2];
    Globals::isShowGuiDialogs = m_savedFlags[3];
    // Every setting the test changed, whoever wrote it, gets its value back.
    auto* table = ZyrUtilities::Singleton<Receiver::UserProperties>::Instance();
    for (const auto& entry : *table) {
        // A setting first made during the test has no saved value and is left as it stands.
        const auto saved = m_savedSettings.find(entry.first);
        if (saved != m_savedSettings.end() && entry.second->slotGetValue() != saved->second)
            table->setProperty(entry.first, saved->second);
    }
    QCoreApplication::processEvents();
}

bool busyShown(const Receiver::VrxMainUI& panel)
{
    // The first label with a movie decides. isHidden tells whether the label itself was hidden, so
    // the answer does not depend on the panel being on screen.
    for (const QLabel* label : panel.findChildren<QLabel*>())
        if (label->movie())
            return !label->isHidden();
    return false;
}

Receiver::UIDirector& DirectorFixture::makeDirector(int count, Mode mode)
{
    // The flags are set before the director is constructed. Plain leaves all three false,
    // Directory sets only the first and Embedded only the last.
    Globals::isTraderReceiver = mode == Mode::Directory;
    Globals::isEnterpriseReceiver = false;
    Globals::isEmbeddedReceiver = mode == Mode::Embedded;
    destroyDirector();
    m_director.reset(new Receiver::UIDirector(count, nullptr, &m_application));
    m_panelWidgets = std::make_unique<PanelWidgets>(*m_director->controlPanel());
    m_statusTexts = std::make_unique<StatusRecorder>();
    // The recorder sees only events delivered from here on.
    m_director->controlPanel()->installEventFilter(m_statusTexts.get());
    return *m_director;
}

// Does nothing harmful without a director, so makeDirector can call it first. Afterwards
// controlPanel, panelWidgets and statusTexts must not be used until the next makeDirector, since
// they dereference the pointers reset here.
void DirectorFixture::destroyDirector()
{
    m_director.reset();
    m_panelWidgets.reset();
    m_statusTexts.reset();
    // The next director's panel makes the logging manager afresh, on the
    // settings of its own test.
    Receiver::LoggingManager::destroy();
    QCoreApplication::processEvents();
}

void DirectorFixture::set(const std::string& key, const std::string& value)
{
    auto* table = ZyrUtilities::Singleton<Receiver::UserProperties>::Instance();
    const std::string name = Receiver::UserProperties::fullName(key);
    table->setProperty(name, value);
}

TestPeer::TestSender& DirectorFixture::startSender(const TestPeer::SenderScript& script)
{
    // The vector owns each sender through a pointer, so the returned reference stays valid as more
    // are added.
    m_senders.push_back(SessionTest::startSender(script));
    return *m_senders.back();
}

std::vector<TestPeer::TestSender*> DirectorFixture::connectEach(Receiver::UIDirector& director)
{
    std::vector<TestPeer::TestSender*> senders;
    // All connections are started before any is awaited, so the sessions connect side by side.
    for (Receiver::IReceiverSession* session : director.getSessions()) {
        m_senders.push_back(SessionTest::startSender(TestPeer::SenderScript(), InputTest::inOrderSenderOptions()));
        senders.push_back(m_senders.back().get());
        director.connectToSender(*session, hostOf(*senders.back()));
    }
    for (Receiver::IReceiverSession* session : director.getSessions()) {
        // Each session gets its own ten-second limit. A timeout records a failure but does not
        // stop the loop, so the caller still gets every sender.
        EXPECT_TRUE(pumpUntil([session] {
            return session->isConnected() && !session->isConnecting() && session->getKeybdMouseSession();
        })) << "session " << session->getId();
    }
    return senders;
}

std::string DirectorFixture::hostOf(TestPeer::TestSender& sender)
{
    return "127.0.0.1:" + std::to_string(sender.port());
}

std::vector<std::string> DirectorFixture::statusTexts() const
{
    std::vector<std::string> texts;
    for (const QString& text : m_statusTexts->texts())
        texts.push_back(text.toStdString());
    return texts;
}

} // namespace DirectorTest
