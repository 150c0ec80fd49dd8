#pragma once

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace Utilities {
class Bitmap;
} // namespace Utilities

namespace Receiver {

class BitmapDecorator;

// Puts the dirty rectangle of a session's frame buffer into its display view,
// through an off-screen copy that each decorator changes in turn, or straight
// from the frame buffer when there is no decorator. The frame buffer itself is
// never changed.
//
// Threads: the view's paint and update paths, under the display model's
// recursive mutex (no lock of its own). Ownership: the view owns the manager;
// the manager owns its decorators (from addDecorator on) and its off-screen
// bitmap, which it keeps while the frame buffer's size and depth stay.
class DecorationManager final
{
public:
    // Answers the X window of the view as the view keeps it. Called on the
    // drawing thread, under the display model's mutex: it must not ask the
    // widget (QWidget::winId() belongs to the GUI thread).
    typedef std::function<unsigned long()> WindowId;

    // view: the widget the pictures go to (may be null: nothing shown);
    // windowId: its X window (empty: window 0).
    DecorationManager(QWidget* view, WindowId windowId);
    ~DecorationManager();
    DecorationManager(const DecorationManager&) = delete;
    DecorationManager& operator=(const DecorationManager&) = delete;

    void setExtents(int x, int y, int width, int height);
    // Cuts the stored rectangle to a width x height bitmap; a rectangle left
    // with nothing in it becomes (0, 0, 0, 0).
    void clipExtents(int width, int height);
    void addDecorator(BitmapDecorator* decorator);
    void clearDecorators();
    // Every decorator in turn over the stored rectangle.
    void decorateBitmap(Utilities::Bitmap* bitmap);
    // Shows the stored rectangle of the frame buffer in the view.
    void displayBitmap(Utilities::Bitmap* frameBuffer);

private:
    unsigned long window() const;

    QWidget* m_view;
    WindowId m_windowId;
    std::unique_ptr<Utilities::Bitmap> m_offscreen;
    std::vector<std::unique_ptr<BitmapDecorator>> m_decorators;
    int m_numDecorators = 0;
    int m_x = 0;
    int m_y = 0;
    int m_width = 0;
    int m_height = 0;
};

} // namespace Receiver
