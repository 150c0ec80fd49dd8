#pragma once

#include <QObject>

#include <atomic>

class QWidget;

namespace Receiver {

// The position of a session's view widget in its parent, as the GUI thread last
// saw it, for threads that must not touch the widget (the automation servants
// ask for it on Ice dispatch threads).
//
// Threads: made on the GUI thread, which keeps the copy through an event filter
// on the widget (moves, including the one a hidden widget reports when it is
// shown, and reparenting); x() and y() on any thread. Once the widget is gone
// the position is (0, 0), as for a session without one.
// Ownership: the session owns it; it does not own the widget.
class ViewPosition final : public QObject
{
public:
    // widget may be null (no view widget): the position is (0, 0) for good.
    explicit ViewPosition(QWidget* widget);
    ViewPosition(const ViewPosition&) = delete;
    ViewPosition& operator=(const ViewPosition&) = delete;

    int x() const { return m_x.load(); }
    int y() const { return m_y.load(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void take(int x, int y);

    std::atomic<int> m_x{0};
    std::atomic<int> m_y{0};
};

} // namespace Receiver
