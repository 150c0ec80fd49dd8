#pragma once

#include "IQueuedEventDispatcher.h"

class QObject;

// The client's application object as the frame and the _g_ services see it:
// the target of every posted event, the dispatcher of the modal queue's steps,
// the screen geometry and the main window position. The real one (the Qt
// application with the login window) implements it; until then the program
// links a least stand-in. Created by main on the GUI thread; never deleted
// before main returns. The geometry calls come from any thread, serialised by
// the process mutex.
class IClientApplication : public IQueuedEventDispatcher
{
public:
    // The object that receives the events the _g_ services post.
    virtual QObject* EventTarget() = 0;
    // Shows the first window and runs the Qt event loop; returns its status.
    virtual int Run() = 0;
    // Stores the main window position in the internal settings (memory only).
    virtual void SaveMainFormGeometry() = 0;
    virtual void GetDesktopSize(unsigned* width, unsigned* height) = 0;
    virtual void GetScreenSize(int* width, int* height) = 0;
    virtual void GetScreenSizeForSpan(int* width, int* height, int span) = 0;
    virtual void GetWorkArea(int* x, int* y, int* width, int* height) = 0;
    // The client's end, before anything it deletes goes: ends the remote
    // sessions that run and waits for the threads that run them. GUI thread.
    virtual void EndSessions() {}
};

// The process-wide assignment queue as the frame sees it: made by main before
// the application, deleted by the first _g_Shutdown (see AssignmentQueueHold).
class IAssignmentQueue
{
public:
    virtual ~IAssignmentQueue() = default;
    // The queue is about to be deleted: whoever waits for its changes stops
    // waiting. Called once, on the GUI thread, before the deletion waits for
    // the threads that hold the queue.
    virtual void Close() {}
};
