#pragma once

#include "ActiveObj.h"
#include "IUiDirector.h"

#include <QPointer>

#include <string>
#include <vector>

class QSplashScreen;
class QWidget;

namespace Receiver {

class IReceiverApplication;

// The UI director in its first form: it keeps the host names it is given, shows
// a plain control-panel window (closing it asks for the orderly stop) and the
// splash screen, and has no sessions yet; connectAll and disconnectAll only log.
// The UI director work replaces it with the real one behind IUiDirector.
// Created by the application on the GUI thread after Qt is up, deleted after the
// event loop; the application outlives it.
class UIDirector final : public IUiDirector, public ZyrUtilities::ActiveObj
{
    Q_OBJECT

public:
    UIDirector(int sessionCount, QObject* parent, IReceiverApplication* application);
    ~UIDirector() override;

    void setHostnames(const std::vector<std::string>& hostnames) override;
    void connectAll() override;
    void disconnectAll() override;
    void showMainUI() override;
    void displaySplashScreen(const QPixmap& picture) override;
    void stopReceiver() override;

    int sessionCount() const { return m_sessionCount; }
    const std::vector<std::string>& hostnames() const { return m_hostnames; }

public slots:
    void destroySplashScreen();

protected:
    void doActivate() override;
    void doDeactivate() override;

private:
    IReceiverApplication* m_application;
    int m_sessionCount;
    std::vector<std::string> m_hostnames;
    QWidget* m_controlPanel = nullptr;
    QSplashScreen* m_splashScreen = nullptr;
};

} // namespace Receiver
