#pragma once

#include "IClientApplication.h"
#include "SignalObserver.h"

#include <QApplication>

#include <memory>

class MorvikCustomEventQueue;

// The least application the client needs until its login window and dialogs
// exist: a Qt application with the modal event queue as its event filter that
// runs the event loop, answers credential requests with an empty answer, logs
// the modal steps it is handed, and logs each SIGUSR1 hand-over. Replaced by
// the real application object. GUI thread.
class StandInApplication final : public QApplication, public IClientApplication, public SignalObserver
{
public:
    StandInApplication(int& argc, char** argv);
    ~StandInApplication() override;

    QObject* EventTarget() override { return this; }
    int Run() override;
    void SaveMainFormGeometry() override {}
    void DispatchQueuedEvent(QEvent* event) override;
    void GetDesktopSize(unsigned* width, unsigned* height) override;
    void GetScreenSize(int* width, int* height) override;
    void GetScreenSizeForSpan(int* width, int* height, int span) override;
    void GetWorkArea(int* x, int* y, int* width, int* height) override;
    void OnSignal() override;

protected:
    void customEvent(QEvent* event) override;

private:
    std::unique_ptr<MorvikCustomEventQueue> m_queue;
};
