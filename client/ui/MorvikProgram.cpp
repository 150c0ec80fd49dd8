// The program's application: the Qt application, the remote-session launchers
// and the client's application object, made for the frame's start-up
// (CreateClientApplication) and released in reverse order when it ends.

#include "AssignmentManagerThread.h"
#include "ClientStartup.h"
#include "ConnectionThread.h"
#include "LumoClientApplication.h"
#include "MorvikApplication.h"
#include "RemoteClientLaunchers.h"

#include <QApplication>

#include <memory>

using ostrel_dovra_clientlib::CxConfiguration;

using ostrel_dovra_morvik::MorvikApplication;

namespace {

class MorvikProgram final : public IClientApplication
{
public:
    MorvikProgram(int& argc, char** argv, CxConfiguration* configuration)
        : m_qt(std::make_unique<QApplication>(argc, argv)),
          m_application(std::make_unique<MorvikApplication>(argc, argv, configuration, m_launchers))
    {
        QObject::connect(m_qt.get(), &QGuiApplication::lastWindowClosed, m_application.get(),
                         &MorvikApplication::exit);
    }
    ~MorvikProgram() override
    {
        m_application.reset();
        // No lookup worker runs into the process's exit: those that its
        // lookup let go, or whose lookup was never deleted, are ended here.
        AssignmentManagerThread::EndAll(AssignmentManagerThread::kEndLimit);
        // Ended while sessions run (SIGTERM, the window's end): Ice's
        // communicator must be destroyed before the program's statics go.
        LumoClientApplication::ReleaseAutomationClient();
    }
    MorvikProgram(const MorvikProgram&) = delete;
    MorvikProgram& operator=(const MorvikProgram&) = delete;

    QObject* EventTarget() override { return m_application->EventTarget(); }
    int Run() override { return m_application->Run(); }
    void SaveMainFormGeometry() override { m_application->SaveMainFormGeometry(); }
    // Every connection thread stops its session and ends before the end
    // deletes what the sessions use.
    void EndSessions() override { ConnectionThread::EndAll(ConnectionThread::kEndLimit); }
    void DispatchQueuedEvent(QEvent* event) override { m_application->DispatchQueuedEvent(event); }
    void GetDesktopSize(unsigned* width, unsigned* height) override { m_application->GetDesktopSize(width, height); }
    void GetScreenSize(int* width, int* height) override { m_application->GetScreenSize(width, height); }
    void GetScreenSizeForSpan(int* width, int* height, int span) override
    {
        m_application->GetScreenSizeForSpan(width, height, span);
    }
    void GetWorkArea(int* x, int* y, int* width, int* height) override
    {
        m_application->GetWorkArea(x, y, width, height);
    }

private:
    std::unique_ptr<QApplication> m_qt;
    RemoteClientLaunchers m_launchers;
    std::unique_ptr<MorvikApplication> m_application;
};

} // namespace

std::unique_ptr<IClientApplication> CreateClientApplication(int& argc, char** argv, CxConfiguration* configuration)
{
    return std::make_unique<MorvikProgram>(argc, argv, configuration);
}
