#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

namespace Receiver {

class IReceiverSession;
class IUiDirector;

// STAND-IN for the session window (and, for the calls the director makes on a
// view, the display view) until receiver/ui/windows lands them: a plain top-level
// window with the operations the UI director calls, no drawing. It shows itself
// when its session connects and hides when it disconnects, and keeps what it was
// told so tests can read it. GUI thread only; owned by the director, it owns the
// view widget put into it.
class SessionWindowStandIn final : public QWidget
{
    Q_OBJECT

public:
    explicit SessionWindowStandIn(IUiDirector& director);

    // Takes the session's view widget (may be null) as its child.
    void setDisplayViewWidget(QWidget* view);
    QWidget* getDisplayView() const { return m_view; }
    // The session connected to host: the label shows it and the window shows itself.
    void connected(const QString& host);
    int getRemoteDisplayWindowX() const { return x(); }
    int getRemoteDisplayWindowY() const { return y(); }
    void showMenubar(bool show) { m_isMenubarShown = show; }
    void toggleMenubar() { m_isMenubarShown = !m_isMenubarShown; }

    // The display view's part: connected, disconnected, the warning colour.
    void viewConnected() { m_isViewConnected = true; }
    void viewDisconnected();
    void setConnectionWarningColor(unsigned int color) { m_connectionWarningColor = color; }

    // What the window was told, for tests.
    QString hostLabel() const { return m_hostLabel->text(); }
    const QString& bandwidthText() const { return m_bandwidth; }
    const QString& updatesText() const { return m_updates; }
    bool isViewConnected() const { return m_isViewConnected; }
    bool isConnectionWarningShown() const { return m_isConnectionWarningShown; }
    unsigned int connectionWarningColor() const { return m_connectionWarningColor; }
    bool isMenubarShown() const { return m_isMenubarShown; }
    bool isQuasiMode() const { return m_isQuasiMode; }

signals:
    void signalMoveEvent();
    void signalCycleSessionWindows();

public slots:
    // Hides the window and does nothing else.
    void slotDisconnected() { hide(); }
    void slotSetBandwidth(const QString& text) { m_bandwidth = text; }
    void slotSetNumUpdates(const QString& text) { m_updates = text; }
    void slotResolutionModified(int width, int height);
    void slotLensModified(IReceiverSession&) {}
    void slotCodecChanged(IReceiverSession&) {}
    void slotQuasiMode(bool on) { m_isQuasiMode = on; }
    // The view's connection-health slots (session's status thread).
    void slotConnectionOk(IReceiverSession&) { m_isConnectionWarningShown = false; }
    void slotConnectionWarning(IReceiverSession&) { m_isConnectionWarningShown = true; }

protected:
    void moveEvent(QMoveEvent* event) override;

private:
    QWidget* m_view = nullptr;
    QLabel* m_hostLabel;
    QString m_bandwidth;
    QString m_updates;
    bool m_isViewConnected = false;
    bool m_isConnectionWarningShown = false;
    bool m_isMenubarShown = false;
    bool m_isQuasiMode = false;
    unsigned int m_connectionWarningColor = 0;
};

} // namespace Receiver
