#pragma once

#include "CustomEvent.h"

#include <QWidget>

#include <memory>

class QLabel;
class QPixmap;

namespace Receiver {

class DisplayModel;
class ThumbBuilderThread;

// Posted by a thumbnail's builder thread when its picture is ready.
class ThumbBuilderDone final : public Utilities::CustomEvent<ThumbBuilderDone>
{
};

// One thumbnail of the window picker: a small picture of a session's frame
// buffer with its number (index + 1) below, a red frame while highlighted, and
// "Disconnected" in place of the picture of a session that is not connected. A
// press and release on a connected thumbnail selects it; double clicks go on to
// the picker. It stays hidden and paints nothing until its picture is ready.
// Threads: GUI thread; its builder thread only posts ThumbBuilderDone.
// Ownership: a Qt child of the picker; it owns its builder thread (waited for
// when the thumbnail goes) and its picture.
class WindowThumbWidget final : public QWidget
{
    Q_OBJECT

public:
    // The size of every thumbnail picture (180 x 180 at start); each picker sets it.
    static int ThumbWidth;
    static int ThumbHeight;
    static void setThumbSize(int width, int height);

    // Starts building the picture of model's frame buffer (model may be null).
    WindowThumbWidget(int index, DisplayModel* model, QWidget* parent, const char* name);
    ~WindowThumbWidget() override;
    WindowThumbWidget(const WindowThumbWidget&) = delete;
    WindowThumbWidget& operator=(const WindowThumbWidget&) = delete;

    int index() const { return m_index; }
    void setConnected(bool on) { m_isConnected = on; }
    bool isConnected() const { return m_isConnected; }
    void highlight(bool on);

signals:
    void signalSelectThumb(WindowThumbWidget* thumb);
    void signalThumbReady(WindowThumbWidget* thumb);

protected:
    void customEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void drawNormal(QPainter& painter);
    void drawHighlighted(QPainter& painter);
    void drawDisconnected(QPainter& painter);

    int m_index;
    ThumbBuilderThread* m_thread = nullptr;
    bool m_isPressed = false;
    bool m_isHighlighted = false;
    bool m_isConnected = false;
    bool m_isReady = false;
    QPixmap* m_picture = nullptr;
    QLabel* m_numberLabel;
};

} // namespace Receiver
