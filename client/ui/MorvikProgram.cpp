// The program's application: the client's application object, which is the
// Qt application, made for the frame's
// start-up (CreateClientApplication). The application object is never
// deleted; at the end the lookup workers and Ice's communicator go.

#include "AssignmentManagerThread.h"
#include "ClientStartup.h"
#include "ConnectionThread.h"
#include "LumoClientApplication.h"
#include "MorvikApplication.h"

#include <memory>

using ostrel_dovra_clientlib::CxConfiguration;

using ostrel_dovra_morvik::MorvikApplication;

namespace {

class MorvikProgram final : public IClientApplication
{
public:
    MorvikProgram(int& argc, char** argv, CxConfiguration* configuration)
        : m_application(new MorvikApplication(argc, argv, configuration))
    {
        QObject::connect(m_application, &QGuiApplication::lastWindowClosed, m_application, &MorvikApplication::exit);
    }
    // The application object stays: it is the process's Qt application until
    // the process ends.
    ~MorvikProgram() override
    {
        // No lookup worker runs into the process's exit: those that its
        // lookup let go, or whose lookup was never deleted, are ended here.
        AssignmentManagerThread::EndAll(AssignmentManagerThread::kEndLimit);
        // Ended while sessions run (SIGTERM, the window's end): Ice's
        // communicator must be destroyed before the program's statics go.
        LumoClientApplication::ReleaseAutomationClient();
    }
    MorvikProgram(const MorvikProgram&) = delete;
    MorvikProgram& operator=(const MorvikProgram&) = delete;

    QObject* EventTarget() override { return m_application; }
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
    MorvikApplication* const m_application;
};

} // namespace

std::unique_ptr<IClientApplication> CreateClientApplication(int& argc, char** argv, CxConfiguration* configuration)
{
    return std::make_unique<MorvikProgram>(argc, argv, configuration);
}
