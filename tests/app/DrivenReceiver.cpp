// tralvic-driven: the receiver program with a user at its dialogs, for tests
// that run the real start-up in a process of its own. A DialogDriver answers the
// credentials dialogs and closes the message boxes; the answers come from
// standard input, one a line:
//   login ENTRY<TAB>PASSWORD   the next credentials dialog: the user entry (typed
//                              when the field is enabled) and the password
//   cancel                     cancel the next credentials dialog
//   connect-all                once the global credentials are gone, as after
//                              the connects, have the UI director connect all
//                              sessions (which logs in at the directory again)
//   connect-box HOST           once the control panel shows, type HOST into its
//                              host box and press Return, as a user would
//   stop                       once the UI director exists, stop the receiver as
//                              closing the control panel does (the orderly stop)
//   input TEXT                 answer the next text-input dialog (the router
//                              login's) with TEXT
// The receiver is the program itself (receiver/app/main.cpp is compiled in);
// this file adds the driver, started as the Qt application is made. The
// commands that need the UI director reach it through the application's own
// automation hook: in a start that is not embedded the driver installs one that
// is told the application when it registers (embedded, the Ice hook stays, and
// those commands wait for good).
// It writes what it saw to standard output, one a line:
//   credentials "TITLE" enabled|disabled "USER FIELD"
//   message ID                 (the catalogue number, -1 for an unknown text)
//   text "TEXT"                the text of that message box, as shown
//   input "TITLE" "LABEL"      a text-input dialog shown (once each)
//   ok: connect-all
//   ok: connect-box
//   ok: stop

#include "AutomationControls.h"
#include "DialogDriver.h"
#include "IReceiverApplication.h"
#include "IUiDirector.h"
#include "ReceiverSecurityContext.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QPointer>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <deque>
#include <iostream>
#include <string>

#include <unistd.h>

namespace {

// The do-nothing hook of a start that is not embedded, which in addition keeps
// the application that registers with it (until the hook goes).
class ApplicationWatch final : public Receiver::AutomationControls
{
public:
    ~ApplicationWatch() override { application = nullptr; }
    void start() override { m_isAppConnected = true; }
    void wait() override {}
    void enableReceiverApp(Receiver::IReceiverApplication* app) override { application = app; }
    void disableReceiverApp() override { application = nullptr; }
    std::string getEndpoint() const override { return std::string(); }

    // The registered application's director, or null.
    static Receiver::IUiDirector* director()
    {
        Receiver::IReceiverApplication* registered = application;
        return registered ? registered->getDirector() : nullptr;
    }

    static std::atomic<Receiver::IReceiverApplication*> application;
};

std::atomic<Receiver::IReceiverApplication*> ApplicationWatch::application{nullptr};

// Reads the commands from standard input on the GUI thread and reports what the
// driver saw. A child of the application: it goes, with the driver and the
// answers still queued, when the application does.
class Commands final : public QObject
{
public:
    explicit Commands(QObject* application)
        : QObject(application), m_notifier(new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this))
    {
        m_driver.setObserver([](const TestSupport::DialogDriver::Seen& seen) {
            if (seen.isMessage)
                std::cout << "message " << seen.messageId << "\ntext \"" << seen.text.toStdString() << "\""
                          << std::endl;
            else
                std::cout << "credentials \"" << seen.title.toStdString() << "\" "
                          << (seen.userFieldEnabled ? "enabled" : "disabled") << " \""
                          << seen.userFieldText.toStdString() << "\"" << std::endl;
        });
        connect(m_notifier, &QSocketNotifier::activated, this, &Commands::read);
        auto* inputs = new QTimer(this);
        connect(inputs, &QTimer::timeout, this, &Commands::watchInputDialogs);
        inputs->start(50);
    }

private:
    void read()
    {
        char buffer[512];
        const ssize_t size = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (size <= 0) {
            m_notifier->setEnabled(false);
            return;
        }
        m_pending.append(buffer, static_cast<std::size_t>(size));
        for (std::string::size_type end; (end = m_pending.find('\n')) != std::string::npos;) {
            run(m_pending.substr(0, end));
            m_pending.erase(0, end + 1);
        }
    }

    void run(const std::string& line)
    {
        if (line == "cancel") {
            m_driver.queue(TestSupport::DialogDriver::cancel());
        } else if (line.rfind("login ", 0) == 0) {
            const std::string rest = line.substr(6);
            const std::string::size_type tab = rest.find('\t');
            m_driver.queue(TestSupport::DialogDriver::login(
                QString::fromStdString(rest.substr(0, tab)),
                QString::fromStdString(tab == std::string::npos ? std::string() : rest.substr(tab + 1))));
        } else if (line == "connect-all") {
            // From the event loop, once the lines read with this one are taken:
            // the dialogs the connects open then find the answers that follow.
            QTimer::singleShot(0, this, [this] { connectAllWhenReady(); });
        } else if (line.rfind("input ", 0) == 0) {
            m_inputAnswers.push_back(QString::fromStdString(line.substr(6)));
        } else if (line == "stop") {
            QTimer::singleShot(0, this, [this] { stopWhenReady(); });
        } else if (line.rfind("connect-box ", 0) == 0) {
            const QString host = QString::fromStdString(line.substr(12));
            QTimer::singleShot(0, this, [this, host] { typeHostWhenShown(host); });
        } else {
            std::cout << "error: " << line << std::endl;
        }
    }

    void connectAllWhenReady()
    {
        Receiver::IUiDirector* director = ApplicationWatch::director();
        if (!director || SecurityNS::ReceiverSecurityContext::isGlobalUsernamePasswordEnabled()) {
            QTimer::singleShot(50, this, [this] { connectAllWhenReady(); });
            return;
        }
        director->connectAll();
        std::cout << "ok: connect-all" << std::endl;
    }

    void stopWhenReady()
    {
        Receiver::IUiDirector* director = ApplicationWatch::director();
        if (!director) {
            QTimer::singleShot(50, this, [this] { stopWhenReady(); });
            return;
        }
        director->stopReceiver();
        std::cout << "ok: stop" << std::endl;
    }

    void typeHostWhenShown(const QString& host)
    {
        QComboBox* box = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("ControlFormWidget") && widget->isVisible())
                box = widget->findChild<QComboBox*>(QStringLiteral("inputComboBox"));
        }
        if (!box || !box->lineEdit()) {
            QTimer::singleShot(50, this, [this, host] { typeHostWhenShown(host); });
            return;
        }
        QTest::keyClicks(box->lineEdit(), host);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        std::cout << "ok: connect-box" << std::endl;
    }

    // Tells each text-input dialog once as it shows, and answers it when an
    // answer is queued.
    void watchInputDialogs()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QInputDialog*>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            if (dialog != m_toldInput) {
                m_toldInput = dialog;
                std::cout << "input \"" << dialog->windowTitle().toStdString() << "\" \""
                          << dialog->labelText().toStdString() << "\"" << std::endl;
            }
            if (!m_inputAnswers.empty()) {
                dialog->setTextValue(m_inputAnswers.front());
                m_inputAnswers.pop_front();
                dialog->accept();
            }
        }
    }

    TestSupport::DialogDriver m_driver;
    QSocketNotifier* m_notifier;
    std::string m_pending;
    std::deque<QString> m_inputAnswers;
    QPointer<QInputDialog> m_toldInput;
};

// Called as the receiver's Qt application is made, before the application
// registers with its hook: the watching hook replaces the do-nothing one, and the
// driver starts with the first event loop.
void startDriver()
{
    if (dynamic_cast<Receiver::NullAutomationControls*>(Receiver::AutomationControls::getInstance()))
        Receiver::AutomationControls::setInstance(new ApplicationWatch);
    QTimer::singleShot(0, QCoreApplication::instance(), [] { new Commands(QCoreApplication::instance()); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriver)
