/*
 * Pairs an X cursor with an optional QCursor, frees the X one on destruction and sets it on X
 * windows.
 */
#include "ReceiverCursor.h"

#include <QCursor>
#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/cursorfont.h>

namespace Cursors {

ReceiverCursor::ReceiverCursor(_XDisplay* display, unsigned long cursor,
                               std::unique_ptr<QCursor> qcursor)
    : m_display(display), m_cursor(cursor), m_qcursor(std::move(qcursor))
{
}

ReceiverCursor::~ReceiverCursor()
{
    if (m_display && m_cursor)
        XFreeCursor(m_display, m_cursor);
}

ReceiverCursor* ReceiverCursor::arrow(_XDisplay* display)
{
    std::unique_ptr<QCursor> qcursor;
    // Qt supports a QCursor only with a running QGuiApplication, so without one the pointer stays
    // null.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        qcursor = std::make_unique<QCursor>(Qt::ArrowCursor);
    return new ReceiverCursor(display, display ? XCreateFontCursor(display, XC_left_ptr) : 0,
                              std::move(qcursor));
}

void ReceiverCursor::showIn(unsigned long window) const
{
    if (!m_display || !window)
        return;
    if (m_cursor)
        XDefineCursor(m_display, window, m_cursor);
    else
        XUndefineCursor(m_display, window);
    // Xlib buffers requests; without the flush the new pointer could wait until something else
    // empties the buffer.
    XFlush(m_display);
}

} // namespace Cursors
