#include "UIDirector.h"

#include "IReceiverApplication.h"
#include "Logger.h"
#include "ReceiverProgramInfo.h"

#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QSplashScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace Receiver {

namespace {

// The plain control-panel window: closing it asks the director to stop the receiver.
class ControlPanelWindow final : public QWidget
{
public:
    explicit ControlPanelWindow(IUiDirector& director) : m_director(director)
    {
        ReceiverProgramInfo* info = ReceiverProgramInfo::Instance();
        setWindowTitle(info->getProductName());
        setWindowIcon(QIcon(*info->getIcon()));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(info->getProductName() + " - " + info->getReceiverVersion(), this));
        setMinimumSize(360, 120);
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        m_director.stopReceiver();
    }

private:
    IUiDirector& m_director;
};

} // namespace

UIDirector::UIDirector(int sessionCount, QObject* parent, IReceiverApplication* application)
    : IUiDirector(sessionCount, parent), m_application(application), m_sessionCount(sessionCount)
{
    m_controlPanel = new ControlPanelWindow(*this);
    for (int n = 0; n < sessionCount; ++n)
        m_sessionCreatedSignal.fire(n);
}

UIDirector::~UIDirector()
{
    destroySplashScreen();
    delete m_controlPanel;
}

void UIDirector::setHostnames(const std::vector<std::string>& hostnames)
{
    m_hostnames = hostnames;
}

void UIDirector::connectAll()
{
    ZLOG_DEBUG("UIDirector::connectAll: " << m_hostnames.size() << " hosts");
}

void UIDirector::disconnectAll()
{
    ZLOG_DEBUG("UIDirector::disconnectAll");
}

void UIDirector::showMainUI()
{
    m_controlPanel->setVisible(true);
}

void UIDirector::displaySplashScreen(const QPixmap& picture)
{
    destroySplashScreen();
    m_splashScreen = new QSplashScreen(picture);
    m_splashScreen->show();
    QTimer::singleShot(3000, this, &UIDirector::destroySplashScreen);
}

void UIDirector::destroySplashScreen()
{
    delete m_splashScreen;
    m_splashScreen = nullptr;
}

void UIDirector::stopReceiver()
{
    m_application->stop();
}

void UIDirector::doActivate()
{
    ZLOG_DEBUG("UIDirector::doActivate");
}

void UIDirector::doDeactivate()
{
    ZLOG_DEBUG("UIDirector::doDeactivate");
}

} // namespace Receiver
