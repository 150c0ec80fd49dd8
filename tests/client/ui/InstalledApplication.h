#pragma once

// The application object as the process-wide services reach it, installed
// for a test as the program installs it: the services post to it, run the
// modal queue's steps through it and ask it about the screen. Install it
// with _g_SetApplication once the application exists, and take it out again
// before the application goes. GUI thread.

#include "IClientApplication.h"
#include "MorvikApplication.h"

namespace UiTest {

class InstalledApplication final : public IClientApplication
{
public:
    explicit InstalledApplication(ostrel_dovra_morvik::MorvikApplication& application) : m_application(application)
    {
    }

    QObject* EventTarget() override { return &m_application; }
    int Run() override { return m_application.Run(); }
    void SaveMainFormGeometry() override { m_application.SaveMainFormGeometry(); }
    void DispatchQueuedEvent(QEvent* event) override { m_application.DispatchQueuedEvent(event); }
    void GetDesktopSize(unsigned* width, unsigned* height) override { m_application.GetDesktopSize(width, height); }
    void GetScreenSize(int* width, int* height) override { m_application.GetScreenSize(width, height); }
    void GetScreenSizeForSpan(int* width, int* height, int span) override
    {
        m_application.GetScreenSizeForSpan(width, height, span);
    }
    void GetWorkArea(int* x, int* y, int* width, int* height) override
    {
        m_application.GetWorkArea(x, y, width, height);
    }

private:
    ostrel_dovra_morvik::MorvikApplication& m_application;
};

} // namespace UiTest
