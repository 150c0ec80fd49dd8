#pragma once

#include "IDisplayViewFactory.h"
#include "ISessionDisplayView.h"

#include <QObject>

namespace SessionTest {

// Holds the place of the display view in GUI-less tests (no QApplication): the
// signals and slots the session wires between the view, the model and itself,
// with no drawing and no widget.
// Threads: made on the test's thread; its slots run on the model's emitting
// thread. Ownership: the session owns it (no window adopts it).
class DisplayViewStandIn final : public QObject, public Receiver::ISessionDisplayView
{
    Q_OBJECT

public:
    DisplayViewStandIn(Receiver::IReceiverSession& session, const char* name, Receiver::DisplayModel* model);

    QObject* viewObject() override { return this; }
    QWidget* viewWidget() override { return nullptr; }
    // Keeps the sender's resolution.
    void setup(int& width, int& height) override;
    void setVisible(bool visible) override { m_visible = visible; }
    void activateWindow() override {}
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

// The view factory of GUI-less tests: stand-in views.
// Test programs that make sessions install it at start (the session fixture
// does); a test that installs another factory puts this one back after.
class DisplayViewStandInFactory final : public Receiver::IDisplayViewFactory
{
public:
    Receiver::ISessionDisplayView* createDisplayView(Receiver::IReceiverSession& session, const char* name,
                                                     Receiver::DisplayModel* model) override;
};

// The process's one stand-in factory.
DisplayViewStandInFactory& standInViews();

} // namespace SessionTest
