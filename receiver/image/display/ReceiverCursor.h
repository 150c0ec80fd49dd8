#pragma once

struct _XDisplay;

namespace Cursors {

// One X cursor made by the cursor factory, owned: the X cursor is freed with
// this object. Handle 0 stands for the display's default pointer (no X display,
// or a cursor that could not be made). Created, shown and deleted on the GUI
// thread over the application's X connection.
class ReceiverCursor final
{
public:
    // Takes ownership of cursor (an X Cursor id) on display.
    ReceiverCursor(_XDisplay* display, unsigned long cursor);
    ~ReceiverCursor();
    ReceiverCursor(const ReceiverCursor&) = delete;
    ReceiverCursor& operator=(const ReceiverCursor&) = delete;

    // The standard arrow of the display (handle 0 without a display).
    static ReceiverCursor* arrow(_XDisplay* display);

    unsigned long handle() const { return m_cursor; }
    // Makes this the pointer shape of an X window (a widget's winId()).
    void showIn(unsigned long window) const;

private:
    _XDisplay* m_display;
    unsigned long m_cursor;
};

} // namespace Cursors
