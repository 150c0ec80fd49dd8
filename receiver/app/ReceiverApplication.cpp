/*
 * Carries the receiver from a new communicator through the Qt event loop to the teardown, and
 * turns an exception on the way into exit status 1. main() wraps run(), which opens the X display
 * and makes the Qt application; runWithQt() then builds the director, starts the automation hook
 * and runs the loop. The loop ends either by a plain queued quit or by stop(), whose thread posts
 * four events that customEvent() carries out on the GUI thread. Both threads meet in the step
 * counters under m_shutdownMonitor. The hook has to go before the director, whose sessions its
 * servants hold.
 */
#include "ReceiverApplication.h"

#include "Application.h"
#include "AutomationControls.h"
#include "ConnectFailureExceptions.h"
#include "ConnectionFailureException.h"
#include "Directory.h"
#include "DirectoryFactory.h"
#include "DisplayLossGuard.h"
#include "DisplayViewFactory.h"
#include "EndpointFile.h"
#include "EsDirectory.h"
#include "Error.h"
#include "Globals.h"
#include "IceFacade.h"
#include "Logger.h"
#include "LoggingManager.h"
#include "ProgramFont.h"
#include "PropertiesArchiveFactory.h"
#include "QtMsgLogger.h"
#include "QtString.h"
#include "ReceiverCommunicator.h"
#include "ReceiverProgramInfo.h"
#include "SettingKeys.h"
#include "ShutdownEvents.h"
#include "Singleton.h"
#include "UIDirector.h"
#include "UsbManager.h"
#include "UserProperties.h"
#include "ZyrEsExceptions.h"

#include <Ice/Initialize.h>
#include <Ice/LocalException.h>

#include <QDir>
#include <QInputDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMetaObject>
#include <QPixmap>
#include <QTranslator>

#include <iostream>
#include <thread>

#include "XParams.h"

// Xlib last: it defines macros that clash with Qt's names.
#include <X11/Xlib.h>

namespace Receiver {

using ZyrUtilities::utf8;

// Atomic because the interrupt handler's thread sets it and the GUI thread reads it.
std::atomic<bool> ReceiverApplication::s_isInterrupted{false};

ReceiverApplication::ReceiverApplication() = default;

ReceiverApplication::~ReceiverApplication()
{
    // The shutdown thread keeps a plain pointer to this object and locks its monitor, so it is
    // joined before the members go. After endAutomation() has joined it, there is nothing left to
    // join here.
    endShutdownThread();
}

int ReceiverApplication::main(int& argc, char** argv, Ice::InitializationData& data)
{
    const std::string name = ReceiverProgramInfo::Instance()->getProductName().toUtf8().toStdString();
    int status = 0;
    try {
        // When this throws, m_communicator stays null and the teardown below skips the handler and
        // the communicator.
        m_communicator = initializeReceiverCommunicator(data);
        setupSignalHandler();
        status = run(argc, argv);
    } catch (const Ice::Exception& e) {
        // Handlers are tried in order, so Ice's own exceptions are caught before the more general
        // std::exception.
        std::cerr << name << ": " << e << std::endl;
        status = 1;
    } catch (const std::exception& e) {
        std::cerr << name << ": std::exception: " << e.what() << std::endl;
        status = 1;
    } catch (const std::string& text) {
        std::cerr << name << ": " << text << std::endl;
        status = 1;
    } catch (const char* text) {
        std::cerr << name << ": " << text << std::endl;
        status = 1;
    } catch (...) {
        std::cerr << name << ": unknown exception" << std::endl;
        status = 1;
    }

    // A hook that run() did not remove (its early ends) goes before the process
    // ends: its communicator would outlive the process's global destruction.
    AutomationControls::destroy();

    if (m_communicator) {
        if (m_ctrlCHandler) {
            // The callback is taken away before the handler goes, and both before the
            // communicator, so that a late signal no longer starts shutdownOnInterruptCallback()
            // during the teardown.
            m_ctrlCHandler->setCallback(nullptr);
            m_ctrlCHandler.reset();
        }
        try {
            m_communicator->destroy();
        } catch (const Ice::Exception& e) {
            // A failed destroy turns the status into 1 even when run() returned 0.
            std::cerr << name << ": " << e << std::endl;
            status = 1;
        }
        m_communicator = nullptr;
    }
    return status;
}

void ReceiverApplication::setupSignalHandler()
{
    auto handler = std::make_unique<IceUtil::CtrlCHandler>();
    m_ctrlCHandler = std::move(handler); // a handler installed before goes
    // The callback is static and gets no object: it reaches the program through the static flag
    // and QCoreApplication::instance().
    m_ctrlCHandler->setCallback(&ReceiverApplication::shutdownOnInterruptCallback);
}

void ReceiverApplication::shutdownOnInterruptCallback(int signal)
{
    ZLOG_DEBUG("VRXApplication::shutdownOnInterruptCallback, signal: " << signal);
    // Set before the quit is asked for: a quit that comes before the event loop runs has no
    // lasting effect, and runWithQt() reads this flag right before exec() to ask again.
    s_isInterrupted = true;
    quitEventLoop();
    // An embedded start-up still waiting for Start goes on, to the end of the loop.
    AutomationControls::interruptWait();
}

void ReceiverApplication::quitEventLoop()
{
    // Without a Qt application there is no loop to end and the call does nothing. The queued
    // connection lets quit() run on the application's own thread, whichever thread asks.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, "quit", Qt::QueuedConnection);
}

IUiDirector* ReceiverApplication::getDirector()
{
    return m_director;
}

void ReceiverApplication::stop()
{
    // The shutdown thread: the four steps in order, each awaited.
    class TheDestroyer final : public IceUtil::Thread
    {
    public:
        explicit TheDestroyer(ReceiverApplication* application) : m_application(application) {}

        void run() override
        {
            // The chain stops at the first step that was not carried out: if StopIceEvent is
            // abandoned, StopHandlersEvent is neither created nor posted, and the hook is left to
            // endAutomation().
            if (!postAndWait(new DisconnectAllEvent) || !postAndWait(new StopIceEvent) ||
                !postAndWait(new StopHandlersEvent))
                return;
            // The hook goes before StopQtEvent, while the GUI thread still handles events, because
            // the automation servants hand work to that thread on their way out.
            if (AutomationControls* hook = AutomationControls::getInstance())
                hook->disableReceiverApp();
            AutomationControls::destroy();
            postAndWait(new StopQtEvent);
        }

        // Posts event to the application and waits until the GUI thread has
        // carried it out; false when the event loop has ended meanwhile (the
        // application no longer waits for this thread then).
        bool postAndWait(QEvent* event)
        {
            ReceiverApplication& application = *m_application;
            // Held from the check to the post, so that the loop's end cannot be declared in
            // between. wait() releases it while sleeping, which lets notifyStepDone() in.
            IceUtil::Monitor<IceUtil::Mutex>::Lock guard(application.m_shutdownMonitor);
            if (application.m_isShutdownAbandoned) {
                // Not posted yet, so the event still belongs to this thread; once posted, Qt's
                // queue owns and deletes it.
                delete event;
                return false;
            }
            // For the second event step is 2: the wait goes on while m_stepsDone is 0 or 1 and
            // ends when notifyStepDone() makes it 2.
            const int step = ++application.m_stepsPosted;
            QCoreApplication::postEvent(&application, event);
            // Counted steps: a spurious wake-up cannot start the next step early.
            while (application.m_stepsDone < step && !application.m_isShutdownAbandoned)
                application.m_shutdownMonitor.wait();
            // Judged by the count and not by the abandoned flag: a step finished just before the
            // abandonment still counts as done.
            return application.m_stepsDone >= step;
        }

    private:
        ReceiverApplication* m_application;
    };

    IceUtil::Monitor<IceUtil::Mutex>::Lock guard(m_shutdownMonitor);
    // The flag is not reset, so later calls end here, also after the shutdown has finished.
    if (m_isShutdownStarted) {
        ZLOG_DEBUG("ReceiverApplication::stop: shutdown already in progress");
        return;
    }
    // The event loop no longer serves the steps by now, so a new thread would have nobody to
    // answer it.
    if (m_isShutdownAbandoned)
        return;
    m_isShutdownStarted = true;
    m_destroyer = new TheDestroyer(this);
    // The new thread needs the monitor for its first step and gets it only when this function
    // returns. The thread pointer and its control are therefore both set before another thread can
    // see either of them.
    m_destroyerControl = m_destroyer->start();
}

void ReceiverApplication::exit()
{
    // Unlike stop(), this takes none of the four steps: it fires the signal, queues a quit and
    // leaves the rest to the teardown in runWithQt().
    m_signalExit.fire();
    quitEventLoop();
}

void ReceiverApplication::notifyStepDone()
{
    IceUtil::Monitor<IceUtil::Mutex>::Lock guard(m_shutdownMonitor);
    ++m_stepsDone;
    m_shutdownMonitor.notifyAll();
}

void ReceiverApplication::endShutdownThread()
{
    // The pointer is taken under the lock but joined after its release: the shutdown thread must
    // get the same monitor back to leave wait(), so joining inside the block would deadlock.
    // Clearing m_destroyer makes a second call skip the join.
    IceUtil::ThreadPtr destroyer;
    {
        IceUtil::Monitor<IceUtil::Mutex>::Lock guard(m_shutdownMonitor);
        m_isShutdownAbandoned = true;
        m_shutdownMonitor.notifyAll();
        destroyer = m_destroyer;
        m_destroyer = nullptr;
    }
    if (destroyer)
        m_destroyerControl.join();
}

void ReceiverApplication::endAutomation()
{
    std::atomic<bool> removed{false};
    std::thread remover([this, &removed] {
        // The shutdown thread is ended first, so that two threads do not remove the hook at the
        // same time.
        endShutdownThread();
        AutomationControls::destroy();
        // Set before the wake-up is posted: in the reverse order the GUI thread could wake, still
        // read false and go back to sleep with no further event to wake it.
        removed = true;
        // Wakes the GUI thread's wait below.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
    });
    // The automation servants disconnect their sessions and hand them back to the
    // director through this thread on their way out: it goes on handling events
    // until the hook is gone. (A nested event loop would return at once after a
    // quit.)
    while (!removed)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The flag only shows that the hook is gone. The thread may still be posting its wake-up, and
    // it refers to the local flag, so it has to end before this function returns.
    remover.join();
}

void ReceiverApplication::customEvent(QEvent* event)
{
    const int type = event->type();
    if (type == DisconnectAllEvent::getEventID()) {
        // Connects still in progress end too: a session linking up after Ice
        // stops would never get its callback servant back from the adapter.
        if (m_director)
            m_director->endAllSessions();
    } else if (type == StopIceEvent::getEventID()) {
        if (m_communicator) {
            // shutdown() only begins the stop; waitForShutdown() then holds the GUI thread until
            // the calls being dispatched are done. The communicator itself stays until main()
            // destroys it.
            m_communicator->shutdown();
            m_communicator->waitForShutdown();
        }
    } else if (type == StopHandlersEvent::getEventID()) {
        // Only deactivated here; the director is deleted by runWithQt() after the loop has ended.
        if (m_director)
            m_director->deactivate();
    } else if (type == StopQtEvent::getEventID()) {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->quit();
    } else {
        // A foreign event must not reach notifyStepDone(): counting it would release the shutdown
        // thread before its own step was carried out.
        return;
    }
    notifyStepDone();
}

void ReceiverApplication::initLogging()
{
    LoggingManager::Instance()->initLogging();
    ReceiverProgramInfo* info = ReceiverProgramInfo::Instance();
    const std::string rule(53, '#');
    const std::string title = (info->getProductName() + " " + info->getReceiverVersion() +
                               "    Build Date: " + info->getDateCode())
                                  .toUtf8()
                                  .toStdString();
    ZLOG_INFO(utf8(rule));
    ZLOG_INFO("#");
    ZLOG_INFO("# " << utf8(title));
    ZLOG_INFO("#");
    ZLOG_INFO(utf8(rule));
    ZyrUtilities::QtMsgLogger::installDefaultLogger();
}

void ReceiverApplication::processPropertiesAgain(int& argc, char** argv)
{
    // The sources follow a fixed order: the saved archive, the configuration file, then the
    // command line. The inner block closes the archive before the file is read.
    UserProperties& table = *ZyrUtilities::Singleton<UserProperties>::Instance();
    {
        auto archive = PropertiesArchiveFactory<ZyrUtilities::QProperty>::createPropertiesArchive(
            Globals::propertiesArchiveFile);
        archive->restoreAllFromArchive(table);
    }
    table.load(Globals::propertiesConfigFile);
    table.parsePropertiesInArgs(argc, argv);
}

void ReceiverApplication::saveProperties()
{
    // An embedded receiver leaves the archive as it is.
    if (Globals::isEmbeddedReceiver)
        return;
    UserProperties& table = *ZyrUtilities::Singleton<UserProperties>::Instance();
    auto archive = PropertiesArchiveFactory<ZyrUtilities::QProperty>::createPropertiesArchive(
        Globals::propertiesArchiveFile);
    archive->save(table);
}

void ReceiverApplication::displaySplashScreen()
{
    // Needs m_director, so it runs after the director is made. The GUI thread then sleeps for a
    // second before the main window is shown.
    if (!Globals::isShowSplash || Globals::isTraderReceiver || Globals::isEnterpriseReceiver)
        return;
    m_director->displaySplashScreen(*ReceiverProgramInfo::Instance()->getSplash());
    std::this_thread::sleep_for(std::chrono::seconds(1));
}

void ReceiverApplication::initRouter()
{
    UserProperties& table = *ZyrUtilities::Singleton<UserProperties>::Instance();
    ZyrUtilities::QProperty* enabled = table.getProperty(UserProperties::fullName(Keys::NetworkRouterIsEnabled));
    // A missing property counts as switched off.
    if (!enabled || !enabled->slotGetValueAsBool())
        return;
    const QString title = QCoreApplication::translate("ReceiverApplication", "Ostrel Lumo Gateway");
    QString user = QInputDialog::getText(
        nullptr, title,
        QCoreApplication::translate("ReceiverApplication", "Please enter your Lumo Gateway username:"),
        QLineEdit::Normal, QString());
    QString password = QInputDialog::getText(
        nullptr, title,
        QCoreApplication::translate("ReceiverApplication", "Please enter your Lumo Gateway password:"),
        QLineEdit::Password, QString());
    IceFacade::Instance()->enableDefaultRouter(user.toStdString(), password.toStdString());
    // The text is overwritten first, because clear() alone would give up the buffer with its
    // characters still in it.
    user.fill(QLatin1Char(' '));
    password.fill(QLatin1Char(' '));
    user.clear();
    password.clear();
}

void ReceiverApplication::writeEndpoint(const std::string& filename)
{
    // Called once the hook is enabled and before its wait(), so that the endpoint can be read from
    // the file while the start-up is still waiting.
    writeEndpointFile(filename, AutomationControls::getInstance()->getEndpoint());
}

bool ReceiverApplication::fetchHostNames(std::vector<std::string>& hostnames)
{
    // Stays 0 for failures that have no user message: a SetDirectoryException or an
    // UnhandledIceException is only logged. Exceptions of other types pass through to run().
    int message = 0;
    std::string text;
    try {
        Directory* directory = DirectoryFactory::Instance()->createDirectory();
        // An enterprise receiver sets the locations even when the list is empty; a trader receiver
        // keeps the directory's own setting unless some were given.
        if (Globals::isEnterpriseReceiver ||
            (Globals::isTraderReceiver && !Globals::directoryLocations.isEmpty()))
            directory->setDirectory(Globals::directoryLocations);
        hostnames = directory->getHostNames();
        return true;
    } catch (const ZyrEs::LookupMySystemsNoneException& e) {
        message = Error::EsNoSystemsAssigned;
        text = e.what();
    } catch (const ZyrEs::LookupMySystemsException& e) {
        message = Error::EsLookupFailed;
        text = e.what();
    } catch (const ZyrEs::LookupUserNameException& e) {
        message = Error::UserNotFoundInDirectory;
        text = e.what();
    } catch (const ZyrEs::FindDirectoryException& e) {
        message = Error::DirectoryNotFound;
        text = e.what();
    } catch (const ZyrEs::SetDirectoryException& e) {
        text = e.what();
    } catch (const ZyrUtilities::UnhandledIceException& e) {
        text = e.what();
    }
    if (message)
        Error::error(static_cast<Error::ErrorId>(message), nullptr, true);
    // The event loop is not running yet, so events still pending after the message are handled
    // here.
    QCoreApplication::processEvents();
    ZLOG_ERROR("ReceiverApplication::run " << utf8(text));
    return false;
}

int ReceiverApplication::run(int argc, char** argv)
{
    try {
        initLogging();
        IceFacade::Instance()->init(m_communicator);

        // Xlib requires this before its other calls when several threads use it, hence before
        // XParams opens the display.
        if (!XInitThreads()) {
            // Reported as a failure: the receiver cannot run without Xlib threads.
            ZLOG_ERROR("ReceiverApplication::run XInitThreads failed");
            return 1;
        }

        XParams params(argc, argv);
        if (!params.getDisplay()) {
            const char* name = requestedDisplayName(argc, argv);
            ZLOG_ERROR("ReceiverApplication::run Cannot open the X display " << utf8(name ? name : ""));
            std::cerr << "Cannot open the X display " << (name ? name : "") << std::endl;
            return 1;
        }
        // Declared after params, so it is destroyed first: the Qt application uses the display,
        // visual and colormap that come from params.
        auto application = std::make_unique<Application>(params.getDisplay(), argc, argv,
                                                         params.getVisual(), params.getColormap());
        // From here on, losing the X display ends the program in order (it goes
        // before the Qt application).
        const DisplayLossGuard displayLoss(m_communicator);
        try {
            return runWithQt();
        } catch (...) {
            // The same order as at the normal end, and done while the Qt application still exists,
            // since endAutomation() processes its events. The director may still be null, which
            // delete accepts.
            endAutomation();
            delete m_director;
            m_director = nullptr;
            throw;
        }
    } catch (const ZyrUtilities::Exception& e) {
        ZLOG_FATAL("ReceiverApplication::run " << e.what());
        // Logged here and passed on; main() prints it and makes the status 1.
        throw;
    }
}

int ReceiverApplication::runWithQt()
{
    {
        setProgramFont();
        // A closed window, such as a dialog shown during the start, does not end the loop; that
        // takes an explicit quit.
        QApplication::setQuitOnLastWindowClosed(false);

        // The backslashes belong to the file's name; it is looked for in the
        // working directory.
        auto translator = std::make_unique<QTranslator>();
        // For the locale de_DE the name is ".\localizations\tralvic_de_DE", to which Qt may add
        // its suffix. Without such a file the texts built into the program stay.
        translator->load(QStringLiteral(".\\localizations\\tralvic_") + QLocale::system().name(),
                         QStringLiteral("."));
        QCoreApplication::installTranslator(translator.get());

        if (!Globals::isEnterpriseReceiver) {
            // A copy, because the parser takes the count by reference: the global keeps its value.
            int count = Globals::prePropertiesArgc;
            processPropertiesAgain(count, Globals::prePropertiesArgv);
        }

        std::vector<std::string> hostnames;
        const bool isDirectoryMode = Globals::isTraderReceiver || Globals::isEnterpriseReceiver;
        if (isDirectoryMode && !fetchHostNames(hostnames)) {
            // Reported as a failure: without the sender list there is nothing to run.
            return 1;
        }

        // The enterprise receiver makes its second settings pass only after the directory lookup;
        // the other kinds have made theirs before it.
        if (Globals::isEnterpriseReceiver) {
            int count = Globals::prePropertiesArgc;
            processPropertiesAgain(count, Globals::prePropertiesArgv);
        }

        UsbManager::Instance();

        // Sessions made from here on get real display views.
        static DisplayViewFactory displayViews;
        // The factory is static, so the installed pointer stays valid after this function returns.
        IDisplayViewFactory::install(&displayViews);

        if (isDirectoryMode) {
            // One place for each host name: three names give a director of size 3. The names have
            // to be set before connectAll(). Outside directory mode the size is 0 when embedded
            // and 1 otherwise.
            m_director = new UIDirector(static_cast<int>(hostnames.size()), nullptr, this);
            m_director->setHostnames(hostnames);
            m_director->connectAll();
        } else {
            m_director = new UIDirector(Globals::isEmbeddedReceiver ? 0 : 1, nullptr, this);
        }

        try {
            AutomationControls* hook = AutomationControls::getInstance();
            hook->enableReceiverApp(this);
            if (Globals::isWriteEndpointToFile)
                writeEndpoint(Globals::endpointFilename);
            // May hold an embedded start-up until Start comes; interruptWait() releases it on a
            // signal.
            hook->wait();
        } catch (...) {
            ZLOG_ERROR("ReceiverApplication::run:");
            throw;
        }

        displaySplashScreen();
        if (Globals::isGuiEnabled)
            m_director->showMainUI();
        initRouter();
        m_director->activate();
        // An interrupt before this point asked for the end of a loop that was
        // not running yet, or of a dialog's loop: asked again, so that the event
        // loop ends at once rather than running for good.
        if (s_isInterrupted)
            quitEventLoop();

        int status = 0;
        for (;;) {
            try {
                status = QApplication::exec();
                // Only a normal return leaves the loop. A ConnectionFailureException is logged and
                // exec() entered again, so one failed connection does not end the program; other
                // exceptions go to the cleanup in run().
                break;
            } catch (const ZyrUtilities::ConnectionFailureException& e) {
                ZLOG_DEBUG("ReceiverApplication::run " << e.what());
            }
        }

        endAutomation();
        delete m_director;
        m_director = nullptr;
        saveProperties();
        // Destroyed only after saveProperties(), which writes this very table.
        ZyrUtilities::Singleton<UserProperties>::destroy();
        QCoreApplication::removeTranslator(translator.get());
        return status;
    }
}

} // namespace Receiver
