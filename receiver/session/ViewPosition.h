#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <atomic>

namespace Receiver {

// The position of a session's view widget in its parent, for threads that must
// not touch the widget (the automation servants ask for it on Ice dispatch
// threads).
//
// Threads: made on the GUI thread. x() and y() on the GUI thread read the
// widget itself; on any other thread they read a copy the GUI thread keeps: at
// each move Qt reports (moves of a shown widget, the one a hidden widget
// reports when it is shown, reparenting) and at each turn of the GUI thread's
// event loop, which takes the moves of a hidden widget too (Qt reports none
// of those). Once the widget is gone (the window that adopted it deleted it)
// the position is (0, 0).
// Ownership: the session owns it; it does not own the widget.
class ViewPosition final : public QObject
{
public:
    explicit ViewPosition(QWidget& widget);
    ViewPosition(const ViewPosition&) = delete;
    ViewPosition& operator=(const ViewPosition&) = delete;

    int x() const;
    int y() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // GUI thread: the copy from the widget, (0, 0) once it is gone.
    void refresh();
    bool isGuiThread() const;

    QPointer<QWidget> m_widget;
    std::atomic<int> m_x{0};
    std::atomic<int> m_y{0};
};

} // namespace Receiver
