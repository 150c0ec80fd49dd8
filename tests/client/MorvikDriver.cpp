// Linked into morvik_driven, the client's program with a driver of its own:
// once the event loop runs, the driver points the gateway at the service
// named by MORVIK_DRIVE_SERVICE (trusting the certificate authority file
// MORVIK_DRIVE_CA_FILE), puts one connected session into the
// assignment queue, and starts the session bar's command named by
// MORVIK_DRIVE ("save", "logoff", "restart", "powercycle", or one of the last
// three with "-all"), answering the disconnect choice with the password "pw";
// or, with "session-ends", ends that session again (the last session of the
// connection the program made at its start); "save-session-ends" and
// "save-fatal" start saving the layout and, while its call runs, end that
// session or show a fatal error (accepted at once); "save-validate" opens the
// save layout dialog, changes its layout id and answers the prompt for
// administrative credentials that follows; "usb-question" adds a second
// session, both with USB, and picks the second one's USB button, which asks
// whether to go on; "report-then-end" ends the client on the next turn of the
// loop and, just before, has the queue report a change of the session, so
// that the report arrives once the queue is gone. Every message box shown is
// named on standard error and in the log ("MorvikDriver -- message box:
// TEXT"). With
// "stall-at-exit" the program stalls once its main has returned (its end
// done), having said so on standard error ("MorvikDriver -- stalls at exit").
// With "cancel" or "fatal" the user ends the client from its windows (the
// login window's Cancel, or a fatal error's box) once the internal settings
// file has been made a FIFO, so that the end then stalls on its save; when
// the end closes the assignment queue it says so on standard error
// ("MorvikDriver -- the queue closes").
// With "watch-signals" an observer of its own joins the hand-over signal's
// monitor (the log says "MorvikDriver -- watching signals"), and each call it
// gets on the GUI thread is logged as "MorvikDriver -- signal observed".
// Everything else is the program as shipped: its start-up, its end, its pid
// file and its internal settings.

#include "ConnectionGlobals.h"
#include "CredentialsDialog.h"
#include "CxAssignmentQueue.h"
#include "CxAssignmentQueueObserver.h"
#include "CxCommunicationSingleton.h"
#include "DebugLog.h"
#include "DisconnectDialog.h"
#include "GlobalServices.h"
#include "MessageBoxes.h"
#include "MorvikForm.h"
#include "MorvikTopLineDialog.h"
#include "MorvikWidget_LineEdit_Password.h"
#include "SaveLayoutDialog.h"
#include "SignalMonitor.h"
#include "SignalObserver.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using ostrel_dovra_clientlib::CxAssignment;
using ostrel_dovra_clientlib::CxAssignmentQueue;
using ostrel_dovra_clientlib::CxAssignmentQueueObserver;
using ostrel_dovra_clientlib::CxAssignmentState;
using ostrel_dovra_clientlib::CxCommunicationSingleton;

namespace {

using ostrel_dovra_morvik::MorvikTopLineDialog;

std::string variable(const char* name)
{
    const char* value = getenv(name);
    return value ? value : "";
}

// The disconnect choice of each command, for one session or all.
QString choiceOf(const std::string& command)
{
    const bool all = command.size() > 4 && command.compare(command.size() - 4, 4, "-all") == 0;
    const std::string kind = all ? command.substr(0, command.size() - 4) : command;
    const char* one = kind == "logoff"    ? "Log off resource"
                      : kind == "restart" ? "Restart resource"
                                          : "Cycle power on resource";
    const char* every = kind == "logoff"    ? "Log off all resources"
                        : kind == "restart" ? "Restart all resources"
                                            : "Cycle power on all resources";
    return QString::fromLatin1(all ? every : one);
}

// Answers the disconnect choice as a user would: the command and a password.
class ChoiceAnswer final : public QObject
{
public:
    ChoiceAnswer(QString choice, QObject* parent) : QObject(parent), m_choice(std::move(choice)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<DisconnectDialog*>(watched);
        if (dialog && event->type() == QEvent::Show)
            QTimer::singleShot(0, dialog, [this, dialog] { answer(dialog); });
        return false;
    }

private:
    void answer(DisconnectDialog* dialog)
    {
        const int index = dialog->comboBox_DisconnectType->findText(m_choice);
        if (index < 0) {
            CxDebugLog("MorvikDriver -- no choice \"%s\"\n", m_choice.toUtf8().constData());
            return;
        }
        dialog->comboBox_DisconnectType->setCurrentIndex(index);
        emit dialog->comboBox_DisconnectType->textActivated(m_choice);
        for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
            if (dynamic_cast<MorvikWidget_LineEdit_Password*>(edit))
                edit->setText(QStringLiteral("pw"));
        dialog->pushButton_Ok->click();
    }

    QString m_choice;
};

MorvikTopLineDialog* sessionBar()
{
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* bar = qobject_cast<MorvikTopLineDialog*>(widget))
            return bar;
    return nullptr;
}

// Changes the layout id once the save layout dialog shows, and answers the
// prompt for administrative credentials with a user name and a password.
class LayoutChange final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        if (auto* form = qobject_cast<SaveLayoutDialog*>(watched))
            QTimer::singleShot(0, form, [form] {
                emit form->comboBox_MLO_Value->textActivated(QStringLiteral("Office"));
            });
        if (auto* prompt = qobject_cast<CredentialsDialog*>(watched))
            QTimer::singleShot(0, prompt, [prompt] {
                prompt->lineEdit_Username->setText(QStringLiteral("CORP\\admin"));
                for (QLineEdit* edit : prompt->findChildren<QLineEdit*>())
                    if (dynamic_cast<MorvikWidget_LineEdit_Password*>(edit))
                        edit->setText(QStringLiteral("pw"));
                prompt->pushButton_Ok->click();
            });
        return false;
    }
};

// Names every message box that shows on standard error, and accepts it at
// once when asked to (a fatal error's).
class BoxWatch final : public QObject
{
public:
    BoxWatch(QObject* parent, bool accept) : QObject(parent), m_accept(accept) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (!box || event->type() != QEvent::Show)
            return false;
        fprintf(stderr, "MorvikDriver -- message box: %s\n", box->text().toUtf8().constData());
        fflush(stderr);
        CxDebugLog("MorvikDriver -- message box: %s\n", box->text().toUtf8().constData());
        if (m_accept)
            QTimer::singleShot(0, box, [box] { box->accept(); });
        return false;
    }

private:
    bool m_accept;
};

// The bar's buttons of class T in its list of sessions, left to right.
template <class T>
std::vector<T*> entryButtons(MorvikTopLineDialog* bar, const QString& text)
{
    std::vector<T*> buttons;
    if (QWidget* list = bar->findChild<QWidget*>(QStringLiteral("status contents")))
        for (T* button : list->findChildren<T*>())
            if (button->text() == text)
                buttons.push_back(button);
    std::sort(buttons.begin(), buttons.end(), [](T* a, T* b) { return a->x() < b->x(); });
    return buttons;
}

void startCommand(const std::string& command, int sessionId, size_t sessions)
{
    MorvikTopLineDialog* bar = sessionBar();
    const std::vector<QRadioButton*> usb = bar ? entryButtons<QRadioButton>(bar, QString()) : std::vector<QRadioButton*>();
    const bool usbShown = std::all_of(usb.begin(), usb.end(), [](QRadioButton* b) { return b->isEnabled(); });
    if (usb.size() < sessions || (command == "usb-question" && !usbShown)) { // the bar has not shown them yet
        QTimer::singleShot(10, qApp, [command, sessionId, sessions] { startCommand(command, sessionId, sessions); });
        return;
    }
    CxDebugLog("MorvikDriver -- starting \"%s\"\n", command.c_str());
    if (command == "usb-question") {
        usb.back()->click();
        return;
    }
    if (command == "report-then-end") {
        QMetaObject::invokeMethod(qApp, [] { _g_Shutdown(); }, Qt::QueuedConnection);
        if (CxAssignmentQueue* q = CxAssignmentQueue::Instance())
            q->SetAssignmentDisconnected(sessionId);
        return;
    }
    if (command.compare(0, 4, "save") == 0) {
        // The end comes from elsewhere while the layout call runs: the last
        // session ends, or a fatal error is shown.
        if (command == "save-session-ends") {
            QTimer::singleShot(0, qApp, [sessionId] {
                if (CxAssignmentQueue* q = CxAssignmentQueue::Instance())
                    q->SetAssignmentDisconnected(sessionId);
            });
        } else if (command == "save-validate") {
            qApp->installEventFilter(new LayoutChange(qApp));
        } else if (command == "save-fatal") {
            QTimer::singleShot(0, qApp, [bar] {
                ShowFatalErrorMessageBox(bar, QStringLiteral("Ostrel Tarnix Client"),
                                         QStringLiteral("Fatal"));
            });
        }
        bar->pushButton_Save->click();
        return;
    }
    qApp->installEventFilter(new ChoiceAnswer(choiceOf(command), qApp));
    const bool all = command.find("-all") != std::string::npos;
    (all ? bar->pushButton_DisconnectAll : entryButtons<QPushButton>(bar, QStringLiteral("Disconnect")).front())->click();
}

// Says on standard error when the end closes the assignment queue (after it
// has ended the sessions).
class QueueClosingWatch final : public CxAssignmentQueueObserver
{
public:
    void OnAssignmentAdded(const std::string&, int) override {}
    void OnAssignmentFailed(const std::string&, int) override {}
    void OnAssignmentStateChanged(const std::string&, int, CxAssignmentState) override {}
    void OnAssignmentRemoved(const std::string&, int) override {}
    void OnQueueClosing() override
    {
        fprintf(stderr, "MorvikDriver -- the queue closes\n");
        fflush(stderr);
    }
};

// The user ends the client from its windows once the internal settings file
// is a FIFO: the login window's Cancel, or a fatal error's box.
void endFromTheWindows(const std::string& command)
{
    struct stat settings;
    const std::string path = variable("HOME") + "/.morvdc_int.tarnix";
    MorvikForm* login = nullptr;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* form = qobject_cast<MorvikForm*>(widget))
            login = form->isVisible() ? form : nullptr;
    if (!login || lstat(path.c_str(), &settings) != 0 || !S_ISFIFO(settings.st_mode)) {
        QTimer::singleShot(10, qApp, [command] { endFromTheWindows(command); });
        return;
    }
    CxDebugLog("MorvikDriver -- ending by \"%s\"\n", command.c_str());
    if (command == "cancel")
        login->pushButton_Cancel->click();
    else
        ShowFatalErrorMessageBox(login, QStringLiteral("Ostrel Tarnix Client"), QStringLiteral("Fatal"));
}

// Logs every call of the hand-over signal's monitor.
class SignalWatch final : public SignalObserver
{
public:
    void OnSignal() override { CxDebugLog("MorvikDriver -- signal observed\n"); }
};

void drive()
{
    const std::string command = variable("MORVIK_DRIVE");
    if (command == "watch-signals") {
        static SignalWatch watch;
        if (SignalMonitor* monitor = _g_GetSignalMonitor()) {
            monitor->AddObserver(&watch);
            CxDebugLog("MorvikDriver -- watching signals\n");
        }
        return;
    }
    CxAssignmentQueue* queue = CxAssignmentQueue::Instance();
    if (command == "cancel" || command == "fatal") {
        static QueueClosingWatch closing; // the queue goes first
        if (queue)
            queue->AddObserver(&closing);
        qApp->installEventFilter(new BoxWatch(qApp, true));
        endFromTheWindows(command);
        return;
    }
    if (command == "stall-at-exit") {
        std::atexit(+[] {
            fprintf(stderr, "MorvikDriver -- stalls at exit\n");
            fflush(stderr);
            for (;;)
                pause();
        });
        return;
    }
    if (command.empty() || !queue)
        return;
    qApp->installEventFilter(new BoxWatch(qApp, command == "save-fatal"));
    // "session-ends": the connection the program made at its start (Autodial)
    // keeps its gateway; its one session ends on the next turn of the loop.
    const bool sessionEnds = command == "session-ends";
    if (!sessionEnds && command != "save-session-ends")
        CxCommunicationSingleton::Create(variable("MORVIK_DRIVE_SERVICE"), "test", 1033, 1, nullptr,
                                         variable("MORVIK_DRIVE_CA_FILE"));
    g_FirstConnectionUser = g_ConnectionUser = "CORP\\alice";
    CxAssignment a;
    a.m_Name = a.m_FriendlyName = "desk";
    a.m_Hostname = "desk.example.com";
    a.m_Address = "192.0.2.10";
    a.m_AssignmentRole = "Lab";
    a.m_DynamicPolicy = {"Logoff=On", "Restart=On", "Powercycle=On"};
    a.m_User = "alice";
    a.m_Domain = "CORP";
    const size_t sessions = command == "usb-question" ? 2 : 1;
    if (sessions == 2)
        a.m_DynamicPolicy.push_back("Tralvic.Usb.IsEnabled=On");
    int id = -1;
    for (size_t i = 0; i < sessions; ++i) {
        CxAssignment each = a; // the queue numbers the copy it is given
        if (i > 0)
            each.m_Name = each.m_FriendlyName = each.m_Hostname = "desk" + std::to_string(i + 1);
        queue->AddPendingAssignment(each, 1); // rdesktop: the layout waits for no window geometry
        id = queue->TakeNextPendingAssignment().m_SessionId;
        queue->SetAssignmentConnected(id);
    }
    if (sessionEnds)
        QTimer::singleShot(0, qApp, [id] {
            if (CxAssignmentQueue* q = CxAssignmentQueue::Instance())
                q->SetAssignmentDisconnected(id);
        });
    else
        startCommand(command, id, sessions);
}

void scheduleDriver()
{
    QTimer::singleShot(0, qApp, drive); // once the event loop runs
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(scheduleDriver)
