#pragma once

#include "ReceiverKeyEvent.h"

#include <QLineEdit>
#include <QString>

#include <memory>

typedef union _XEvent XEvent;
class QAbstractNativeEventFilter;

namespace Receiver {

// The Setup Mode sequence editor: the user performs the hot-key sequence instead
// of typing it. Armed by slotCreateQuasiSequence, it reads the raw X presses and
// releases of Shift, Ctrl, Alt and Space, writes each as "LShift Down" and the
// like, and ends when the first key pressed is released; a valid sequence (2 to 5
// key events) goes out through signalQuasiSequenceEntered. While an entry runs the
// keyboard is grabbed and X key auto-repeat is off. Both are given back when it
// ends: a valid end, focus loss, and destruction. Complaints (catalogue messages
// 18 to 21) are shown through the catalogue (Error, asynchronously, no parent)
// and re-arm the editor with the entry still open; the message box, when one is shown, takes the focus and so ends it.
// Disabled while not armed.
//
// Threads: GUI thread only. X state touched: the display's global auto-repeat
// (read once at construction) and a keyboard grab on the editor's window.
// Ownership: its parent (the panel's Hotkeys tab).
class QuasiLineEdit final : public QLineEdit
{
    Q_OBJECT

public:
    QuasiLineEdit(QWidget* parent, const char* name);
    ~QuasiLineEdit() override;

    // Takes X KeyPress and KeyRelease events (true: consumed); other events are
    // left alone. The application's native filter hands them over while the
    // editor is enabled and has the focus.
    bool x11Event(XEvent* event);
    void handleReceiverKeyEvent(const ReceiverKeyEvent& event);

signals:
    void signalQuasiSequenceEntered(const QString& sequence);

public slots:
    virtual void setQuasiSequenceText(const QString& text);
    virtual void slotCreateQuasiSequence();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void beginQuasiSequence(int firstKey);
    void endQuasiSequence();
    bool validateSequence();
    void displayMidEntryErrorMessage(int id);
    // Ends the grab and switches auto-repeat on when it was on when the editor
    // was built.
    void releaseKeyboardAndRepeat();
    void grabKeyboardAndStopRepeat();
    void count(int& counter, bool down);

    bool m_isGlobalAutoRepeatOn = false;
    QString m_savedText;
    QString m_sequence;
    const QString m_separator = QStringLiteral(", ");
    const QString m_downSuffix = QStringLiteral(" Down");
    const QString m_upSuffix = QStringLiteral(" Up");
    int m_ctrlCount = 0;
    int m_altCount = 0;
    int m_shiftCount = 0;
    int m_firstKey = ReceiverKeyEvent::Other;
    bool m_isEntering = false;
    bool m_isGrabbed = false;
    bool m_isRepeatOff = false;
    std::unique_ptr<QAbstractNativeEventFilter> m_keyFilter;
};

} // namespace Receiver
