// A stand-in for the application object, linked into the program until the
// main window exists.

#include "StandInApplication.h"

#include "ClientEvents.h"
#include "ClientStartup.h"
#include "DebugLog.h"
#include "GlobalServices.h"
#include "MorvikCustomEventQueue.h"
#include "SignalMonitor.h"

#include <QRect>
#include <QScreen>

// The configuration goes unused here; the caller becomes the sole owner of the application object.
std::unique_ptr<IClientApplication> CreateClientApplication(int& argc, char** argv,
                                                            CxConfiguration* /*configuration*/)
{
    return std::make_unique<StandInApplication>(argc, argv);
}

StandInApplication::StandInApplication(int& argc, char** argv)
    : QApplication(argc, argv), m_queue(new MorvikCustomEventQueue(this, "MorvikApplication"))
{
    // Installed on the application object, the filter sees the events of every object in the GUI
    // thread before their receivers do.
    installEventFilter(m_queue.get());
    if (SignalMonitor* monitor = _g_GetSignalMonitor())
        monitor->AddObserver(this);
}

StandInApplication::~StandInApplication()
{
    // The monitor does not own its observers, so this object must leave its list before it goes;
    // otherwise the next signal would call a destroyed object.
    if (SignalMonitor* monitor = _g_GetSignalMonitor())
        monitor->RemoveObserver(this);
    removeEventFilter(m_queue.get());
}

int StandInApplication::Run()
{
    CxDebugLog("StandInApplication::Run() -- event loop\n");
    return exec();
}

void StandInApplication::OnSignal()
{
    CxDebugLog("StandInApplication::OnSignal() -- another start handed over\n");
}

void StandInApplication::DispatchQueuedEvent(QEvent* event)
{
    CxDebugLog("StandInApplication::DispatchQueuedEvent() -- type %d\n", static_cast<int>(event->type()));
}

void StandInApplication::customEvent(QEvent* event)
{
    const int type = static_cast<int>(event->type());
    if (type == GetCredentialsEvent::EventType()) {
        _g_SetCredentialsFromUser(std::string(), std::string());
        // Marked done only after the credentials are stored, so that whoever waits on the
        // completion finds the answer in place.
        static_cast<GetCredentialsEvent*>(event)->completion->MarkDone();
    } else if (type == InvokeCustomEvents::EventType()) {
        // Each event runs at most one queued step, and one that finds the queue already empty does
        // nothing.
        if (!m_queue->empty())
            m_queue->invoke_next();
    } else {
        CxDebugLog("StandInApplication::customEvent() -- type %d\n", type);
    }
}

void StandInApplication::GetDesktopSize(unsigned* width, unsigned* height)
{
    // Without a primary screen the default QRect gives 0 by 0, so the casts to unsigned never meet
    // a negative size.
    const QRect r = primaryScreen() ? primaryScreen()->virtualGeometry() : QRect();
    *width = static_cast<unsigned>(r.width());
    *height = static_cast<unsigned>(r.height());
}

void StandInApplication::GetScreenSize(int* width, int* height)
{
    GetScreenSizeForSpan(width, height, 0);
}

void StandInApplication::GetScreenSizeForSpan(int* width, int* height, int span)
{
    QScreen* screen = primaryScreen();
    // Span 1 takes the whole virtual desktop, any other value the primary screen alone: with two
    // 1920x1080 screens side by side, 3840x1080 against 1920x1080.
    const QRect r = screen ? (span == 1 ? screen->virtualGeometry() : screen->geometry()) : QRect();
    *width = r.width();
    *height = r.height();
}

void StandInApplication::GetWorkArea(int* x, int* y, int* width, int* height)
{
    const QRect r = primaryScreen() ? primaryScreen()->availableGeometry() : QRect();
    *x = r.x();
    *y = r.y();
    *width = r.width();
    *height = r.height();
}
