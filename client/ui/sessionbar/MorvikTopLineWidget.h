#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

class MorvikCustomEventQueue;
class QTimer;

namespace ostrel_dovra_clientlib {
class CxConfiguration;
}

namespace ostrel_dovra_morvik {
class MorvikApplication;
class MorvikTopLineDialog;
}

// The edge strip: an invisible window one pixel thick along one whole edge
// of the desktop, above every other window and outside the window manager.
// When the pointer rests on it for ConnectionBar.ShowDelay milliseconds
// (moving at most 4 pixels across the edge) it calls the session bar up at
// the pointer. It makes the session bar and moves itself to the configured
// edge when asked.
//
// GUI thread only. Made and shown once by the application object at start-up
// and never deleted while the process runs; it does not delete the bar, a top-level
// window of its own. The application, configuration and event queue are not
// owned and outlive it.
class MorvikTopLineWidget final : public QWidget
{
    Q_OBJECT

public:
    MorvikTopLineWidget(ostrel_dovra_morvik::MorvikApplication* application,
                        ostrel_dovra_clientlib::CxConfiguration* configuration,
                        MorvikCustomEventQueue* eventQueue, QWidget* parent = nullptr,
                        const char* name = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~MorvikTopLineWidget() override;
    MorvikTopLineWidget(const MorvikTopLineWidget&) = delete;
    MorvikTopLineWidget& operator=(const MorvikTopLineWidget&) = delete;

    void SetupUi();
    void SetStripGeometry(int x, int y, int width, int height);
    // Re-reads the configured edge and whether the bar is enabled, and places,
    // shows or hides the strip.
    void UpdatePlacement();
    // Calls the session bar up at the pointer.
    void ShowDialogAtCursor();
    void Raise();

public slots:
    void slotShowTopLineDialogTimerExpired();

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    ostrel_dovra_morvik::MorvikTopLineDialog* m_topLineDialog = nullptr;
    ostrel_dovra_morvik::MorvikApplication* m_application;
    int m_location = 0;
    QRect m_screenRect;
    ostrel_dovra_clientlib::CxConfiguration* m_configuration;
    MorvikCustomEventQueue* m_eventQueue;
    QPoint m_cursorPosition;
    QTimer* m_showTimer = nullptr;
    QPoint m_enterPosition;
};

// Left and top of the default screen with the width and height of the whole
// desktop (every screen), as the strip and the bar take it once.
QRect DesktopRect();
