#pragma once

#include "IDisplayViewFactory.h"
#include "ISessionDisplayView.h"

#include <QWidget>

namespace SessionTest {

// Holds the place of the display view in tests that draw nothing: a widget with
// the signals and slots the session wires between the view, the model and
// itself, which never draws and never shows.
// Threads: made on the GUI thread; its slots run on the model's emitting
// thread and touch nothing of the widget. Ownership: the session deletes it
// when no window adopted it.
class DisplayViewStandIn final : public QWidget, public Receiver::ISessionDisplayView
{
    Q_OBJECT

public:
    DisplayViewStandIn(Receiver::IReceiverSession& session, const char* name, Receiver::DisplayModel* model);

    QObject* viewObject() override { return this; }
    QWidget* viewWidget() override { return this; }
    // Keeps the sender's resolution.
    void setup(int& width, int& height) override;
    // Never shown: these tests have no windows to show.
    void setVisible(bool) override {}
    void activateWindow() override {}

signals:
    void signalQuasiMode(bool on);
    void signalQuasiKey(int key);

public slots:
    void slotEnd() {}
    void paint() {}
    void slotCopy(int, int, int, int) {}
    void slotModify(int, int, int, int) {}
    void slotResolutionModified(int, int) {}
    void slotSetCursorShape() {}
    void slotSetCursorPosition() {}
    void slotFloorOwnerChanged() {}
    void slotSendCtrlAltDel() {}
};

// The view factory of tests that draw nothing: stand-in views.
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
