#pragma once

// Notes a key pressed in one top-level window, so that the login window's
// idle time-out counts typing as activity as well as pointer movement: a user
// who types a password without touching the mouse is not idle.
//
// Installed on the Qt application by its owner, it sees every key press
// before the widget that takes it; it only looks and never takes an event.
// GUI thread only.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace ostrel_dovra_morvik {

class KeyActivityWatch final : public QObject
{
public:
    // Watches key presses in window's widgets; parent owns the watch.
    KeyActivityWatch(QWidget* window, QObject* parent) : QObject(parent), m_window(window)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    // Whether a key was pressed since the last call; clears the note.
    bool TakeActivity()
    {
        const bool typed = m_typed;
        m_typed = false;
        return typed;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && m_window) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->window() == m_window)
                m_typed = true;
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
    bool m_typed = false;
};

} // namespace ostrel_dovra_morvik
