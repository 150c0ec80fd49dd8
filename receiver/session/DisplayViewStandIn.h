#pragma once

#include <QObject>

namespace Receiver {

class DisplayModel;
class IReceiverSession;

// Holds the place of the session's display view until the windows land: the
// signals and slots the session wires between the view, the model and itself,
// with no drawing. It is no widget, so the session runs without a QApplication.
// Threads: made on the GUI thread; its slots run on the model's emitting thread.
// Ownership: the session owns it (the real view will belong to its window).
class DisplayViewStandIn final : public QObject
{
    Q_OBJECT

public:
    DisplayViewStandIn(IReceiverSession& session, DisplayModel* model);

    // Chooses the initial remote resolution; the stand-in keeps the sender's.
    void setup(int& width, int& height);
    void setVisible(bool visible) { m_visible = visible; }
    bool isVisible() const { return m_visible; }
    void activateWindow() {}
    // Number of frame ends seen (slotEnd).
    int frameEnds() const { return m_frameEnds; }

signals:
    void signalQuasiMode(bool on);
    void signalQuasiKey(int key);

public slots:
    void slotEnd() { ++m_frameEnds; }
    void paint() {}
    void slotCopy(int, int, int, int) {}
    void slotModify(int, int, int, int) {}
    void slotResolutionModified(int, int) {}
    void slotSetCursorShape() {}
    void slotSetCursorPosition() {}
    void slotFloorOwnerChanged() {}
    void slotSendCtrlAltDel() {}

private:
    bool m_visible = false;
    int m_frameEnds = 0;
};

} // namespace Receiver
