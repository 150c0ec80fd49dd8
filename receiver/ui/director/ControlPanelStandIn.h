#pragma once

#include <QLabel>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <string>

namespace Receiver {

class IUiDirector;

// STAND-IN for the control panel until it is built: a plain window with the
// product name and the status line (plain text), and the operations the UI
// director calls, which it records so tests can read them. Closing it asks the
// director for the orderly stop. GUI thread only; the director owns it.
class ControlPanelStandIn final : public QWidget
{
public:
    explicit ControlPanelStandIn(IUiDirector& director);

    // Connect flow (a connect starts the busy state; the result ends it).
    void beginConnect(const std::string& host);
    void connected() { m_isBusy = false; }
    void connectFailed() { m_isBusy = false; }
    void enableConnect(bool on) { m_isConnectEnabled = on; }
    void enableDisconnect(bool on) { m_isDisconnectEnabled = on; }
    void enableNetworkTimeout(bool on) { m_isNetworkTimeoutEnabled = on; }
    void setupConnectSignals(bool connected, bool returnConnects);
    void populateRemoteUSBHosts() { ++m_usbHostsRebuilt; }
    void updateStats(double bandwidth, int updates, int copies, double compression);
    void slotQuasiMode(bool on) { m_isQuasiMode = on; }

    // What the panel was told, for tests.
    const QStringList& statusTexts() const { return m_statusTexts; }
    QString statusLine() const { return m_statusLine->text(); }
    Qt::TextFormat statusFormat() const { return m_statusLine->textFormat(); }
    bool isBusy() const { return m_isBusy; }
    bool isConnectEnabled() const { return m_isConnectEnabled; }
    bool isDisconnectEnabled() const { return m_isDisconnectEnabled; }
    bool isNetworkTimeoutEnabled() const { return m_isNetworkTimeoutEnabled; }
    bool connectSignalsConnected() const { return m_connectSignalsConnected; }
    int usbHostsRebuilt() const { return m_usbHostsRebuilt; }
    double statsBandwidth() const { return m_statsBandwidth; }
    int statsUpdates() const { return m_statsUpdates; }
    int statsCopies() const { return m_statsCopies; }
    double statsCompression() const { return m_statsCompression; }
    bool isQuasiMode() const { return m_isQuasiMode; }

protected:
    // A VrxStatusEvent puts its text on the status line.
    void customEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    IUiDirector& m_director;
    QLabel* m_statusLine;
    QStringList m_statusTexts;
    bool m_isBusy = false;
    bool m_isConnectEnabled = true;
    bool m_isDisconnectEnabled = false;
    bool m_isNetworkTimeoutEnabled = true;
    bool m_connectSignalsConnected = false;
    bool m_isQuasiMode = false;
    int m_usbHostsRebuilt = 0;
    double m_statsBandwidth = 0.0;
    int m_statsUpdates = 0;
    int m_statsCopies = 0;
    double m_statsCompression = -1.0;
};

} // namespace Receiver
