#pragma once

#include "IDisplayViewFactory.h"
#include "ISessionDisplayView.h"

#include <QObject>

namespace Receiver {

// Holds the place of the display view where no windows run (sessions made
// without an installed view factory, as in GUI-less tests): the signals and
// slots the session wires between the view, the model and itself, with no
// drawing. It is no widget, so the session runs without a QApplication.
// Threads: made on the GUI thread; its slots run on the model's emitting thread.
// Ownership: the session owns it.
class DisplayViewStandIn final : public QObject, public ISessionDisplayView
{
    Q_OBJECT

public:
    DisplayViewStandIn(IReceiverSession& session, DisplayModel* model);

    QObject* viewObject() override { return this; }
    QWidget* viewWidget() override { return nullptr; }
    // Keeps the sender's resolution.
    void setup(int& width, int& height) override;
    void showView() override { m_visible = true; }
    void activateView() override {}
    bool isVisible() const { return m_visible; }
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

// The factory of sessions made without an installed one: stand-in views and no
// cursor factory.
class DisplayViewStandInFactory final : public IDisplayViewFactory
{
public:
    std::unique_ptr<Cursors::ICursorFactory> createCursorFactory() override;
    ISessionDisplayView* createDisplayView(IReceiverSession& session, DisplayModel* model) override;
};

} // namespace Receiver
