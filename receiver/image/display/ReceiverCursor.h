#pragma once

#include <memory>

class QCursor;
struct _XDisplay;

namespace Cursors {

// One cursor made by the cursor factory, in two forms: the X cursor itself
// (owned, freed with this object; handle 0 stands for the display's default
// pointer) for views that set it on their X window, and an equivalent QCursor
// of the same picture for views that use QWidget::setCursor (only where a
// QGuiApplication runs). Created, shown and deleted on the GUI thread over the
// application's X connection.
class ReceiverCursor final
{
public:
    // Takes ownership of cursor (an X Cursor id) on display.
    ReceiverCursor(_XDisplay* display, unsigned long cursor,
                   std::unique_ptr<QCursor> qcursor = nullptr);
    ~ReceiverCursor();
    ReceiverCursor(const ReceiverCursor&) = delete;
    ReceiverCursor& operator=(const ReceiverCursor&) = delete;

    // The standard arrow of the display (handle 0 without a display).
    static ReceiverCursor* arrow(_XDisplay* display);

    unsigned long handle() const { return m_cursor; }
    // Null without a QGuiApplication.
    QCursor* qcursor() { return m_qcursor.get(); }
    // Makes this the pointer shape of an X window (a widget's winId()).
    void showIn(unsigned long window) const;

private:
    _XDisplay* m_display;
    unsigned long m_cursor;
    std::unique_ptr<QCursor> m_qcursor;
};

} // namespace Cursors
