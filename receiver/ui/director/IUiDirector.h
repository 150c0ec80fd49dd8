#pragma once

#include "CSignal.h"

#include <QObject>

#include <string>
#include <vector>

class QPixmap;

namespace Receiver {

// The UI director as the application, the windows and the automation servants see
// it. For now it declares what the application's start-up and shutdown call; the
// UI director work adds its remaining operations here. GUI thread unless stated.
class IUiDirector : public QObject
{
    Q_OBJECT

public:
    // sessionCount is not used here.
    IUiDirector(int sessionCount, QObject* parent);
    ~IUiDirector() override;

    // Raised with the number of each session created; nothing connects to it yet.
    ZyrUtils::CSignal<int> m_sessionCreatedSignal;

    // Gives the sessions the sender host names of the directory, in order.
    virtual void setHostnames(const std::vector<std::string>& hostnames) = 0;
    virtual void connectAll() = 0;
    virtual void disconnectAll() = 0;
    // Shows the control panel.
    virtual void showMainUI() = 0;
    // Shows picture in a splash screen, removed after 3000 ms.
    virtual void displaySplashScreen(const QPixmap& picture) = 0;
    // Asks the application for the orderly stop. Any thread.
    virtual void stopReceiver() = 0;
};

} // namespace Receiver
