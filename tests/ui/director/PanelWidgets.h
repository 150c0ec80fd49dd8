#pragma once

#include "VrxStatusEvent.h"

#include <QEvent>
#include <QHash>
#include <QObject>
#include <QStringList>

namespace Receiver {
class VrxMainUI;
}

namespace DirectorTest {

// The control panel's setting widgets as the user sees them (reached by their
// form object names): what the widgets that each set or enable operation of the
// panel drives show now, and every change the widgets went through, in order.
// GUI thread; the panel outlives it.
class PanelWidgets final : public QObject
{
public:
    explicit PanelWidgets(Receiver::VrxMainUI& panel);

    // What the widget that operation drives shows, in the operation's terms:
    // "true" or "false" for a check box, a mute button, or whether the widget
    // may be used (the enable operations: its own state, not its group's); the
    // number of a slider, a spin box or a combo box's index; the text of an
    // edit or a combo box; the experience mode of the checked radio button; the
    // items of the USB sender box joined by blanks. An operation it does not
    // know fails the test.
    QString shown(const char* operation) const;
    // The widgets' changes since the last clear, as "objectName what".
    const QStringList& changes() const { return m_changes; }
    void clearChanges() { m_changes.clear(); }
    // Where in changes() the widget that operation drives first changed in the
    // operation's way (an enable operation: whether it may be used); -1 for never.
    int firstChange(const char* operation) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void note(const QObject* widget, const QString& what);

    Receiver::VrxMainUI& m_panel;
    QStringList m_changes;
    // Each widget's own enabled state as last seen.
    QHash<const QObject*, bool> m_usable;
};

// Watches the status texts posted to the control panel, in the order they come,
// before the panel's status line queues them.
class StatusRecorder final : public QObject
{
public:
    const QStringList& texts() const { return m_texts; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == static_cast<QEvent::Type>(VrxStatusEvent::getEventID()))
            m_texts << QString::fromUtf8(static_cast<VrxStatusEvent*>(event)->getText().c_str());
        return false;
    }

private:
    QStringList m_texts;
};

} // namespace DirectorTest
