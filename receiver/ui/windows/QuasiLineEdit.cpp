/*
 * Turns raw X key presses and releases into the text of a hot-key sequence. Once
 * slotCreateQuasiSequence has armed the field, an application-wide filter passes key events to
 * x11Event, which names the key, and handleReceiverKeyEvent appends it to m_sequence. A key
 * pressed while no modifier is held starts a new text and grabs the keyboard; releasing that same
 * key has the text validated and, if accepted, emitted. Losing the focus clears the modifier
 * counters, gives the keyboard back and disables the field.
 */
#include "QuasiLineEdit.h"

#include "Error.h"
#include "Logger.h"
#include "QuasiSequence.h"
#include "XcbKeyEvent.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QX11Info>

// Xlib last: its macros clash with Qt names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace Receiver {

namespace {

// Hands the application's X key events to the editor while it is armed (enabled
// with the focus), as XEvents; Qt never sees them then.
class EditorKeyFilter final : public QAbstractNativeEventFilter
{
public:
    explicit EditorKeyFilter(QuasiLineEdit& editor) : m_editor(editor) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, long*) override
    {
        XEvent event;
        // The event is converted only when the editor is enabled and focused; otherwise false
        // leaves it to Qt.
        if (!m_editor.isEnabled() || !m_editor.hasFocus() || !XcbKeyEvent::toXEvent(eventType, message, event))
            return false;
        return m_editor.x11Event(&event);
    }

private:
    QuasiLineEdit& m_editor;
};

// Null when Qt does not run on X11; grabbing and releasing then do nothing.
Display* xDisplay()
{
    return QX11Info::isPlatformX11() ? QX11Info::display() : nullptr;
}

// Keys outside these seven become Other, which x11Event marks as invalid.
ReceiverKeyEvent::Key keyOf(unsigned long keysym)
{
    switch (keysym) {
    case XK_space: return ReceiverKeyEvent::Space;
    case XK_Shift_L: return ReceiverKeyEvent::LeftShift;
    case XK_Shift_R: return ReceiverKeyEvent::RightShift;
    case XK_Control_L: return ReceiverKeyEvent::LeftCtrl;
    case XK_Control_R: return ReceiverKeyEvent::RightCtrl;
    case XK_Alt_L: return ReceiverKeyEvent::LeftAlt;
    case XK_Alt_R: return ReceiverKeyEvent::RightAlt;
    default: return ReceiverKeyEvent::Other;
    }
}

} // namespace

QuasiLineEdit::QuasiLineEdit(QWidget* parent, const char* name)
    : QLineEdit(parent), m_keyFilter(std::make_unique<EditorKeyFilter>(*this))
{
    setObjectName(QString::fromLatin1(name));
    if (Display* display = xDisplay()) {
        XKeyboardState state{};
        XGetKeyboardControl(display, &state);
        // Read before the editor touches the setting, so that auto-repeat is later switched on
        // only for a user who had it on.
        m_isGlobalAutoRepeatOn = state.global_auto_repeat == AutoRepeatModeOn;
    }
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installNativeEventFilter(m_keyFilter.get());
    setEnabled(false);
}

QuasiLineEdit::~QuasiLineEdit()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeNativeEventFilter(m_keyFilter.get());
    // Whatever ended the editor, the display gets its keyboard and repeat back.
    if (m_isGrabbed || m_isRepeatOff)
        releaseKeyboardAndRepeat();
}

bool QuasiLineEdit::x11Event(XEvent* event)
{
    if (event->type != KeyPress && event->type != KeyRelease)
        return false;
    unsigned long keysym = NoSymbol;
    // Group 0 and level 0 give the keysym without modifiers, so a held Shift does not change which
    // key is recognised.
    if (event->xkey.display)
        keysym = XkbKeycodeToKeysym(event->xkey.display, static_cast<KeyCode>(event->xkey.keycode), 0, 0);
    ReceiverKeyEvent key;
    key.key = keyOf(keysym);
    key.invalid = key.key == ReceiverKeyEvent::Other;
    key.down = event->type == KeyPress;
    handleReceiverKeyEvent(key);
    // Invalid keys are consumed too, so a letter cannot edit the text and Tab cannot move the
    // focus.
    return true;
}

void QuasiLineEdit::count(int& counter, bool down)
{
    // Keys held before the editor was armed are released without a press: never
    // below zero, so they do not hide the next press.
    counter = down ? counter + 1 : std::max(0, counter - 1);
}

void QuasiLineEdit::handleReceiverKeyEvent(const ReceiverKeyEvent& event)
{
    if (event.invalid) {
        // Only the press complains, so one stroke of a wrong key does not give two messages.
        if (event.down)
            displayMidEntryErrorMessage(Error::SetupModeSequenceBadKeys);
        return;
    }
    // Taken before this event is counted: the first modifier's press finds all counters at zero
    // and starts a new sequence, while a second modifier pressed with it is added to the same one.
    // Left and right keys share a counter, so releasing one of two held Shifts still leaves a
    // modifier held.
    const bool modifierHeld = m_ctrlCount > 0 || m_altCount > 0 || m_shiftCount > 0;
    if (!modifierHeld)
        beginQuasiSequence(event.key);

    QString name;
    switch (event.key) {
    case ReceiverKeyEvent::LeftShift: name = QStringLiteral("LShift"); count(m_shiftCount, event.down); break;
    case ReceiverKeyEvent::RightShift: name = QStringLiteral("RShift"); count(m_shiftCount, event.down); break;
    case ReceiverKeyEvent::LeftCtrl: name = QStringLiteral("LCtrl"); count(m_ctrlCount, event.down); break;
    case ReceiverKeyEvent::RightCtrl: name = QStringLiteral("RCtrl"); count(m_ctrlCount, event.down); break;
    case ReceiverKeyEvent::LeftAlt: name = QStringLiteral("LAlt"); count(m_altCount, event.down); break;
    case ReceiverKeyEvent::RightAlt: name = QStringLiteral("RAlt"); count(m_altCount, event.down); break;
    case ReceiverKeyEvent::Space:
        if (modifierHeld) {
            name = QStringLiteral("Space");
        } else if (event.down) {
            displayMidEntryErrorMessage(Error::SetupModeSpaceWithoutModifier);
            return;
        }
        break;
    default: return;
    }

    // The closing release is not written. LShift down, LCtrl down, LCtrl up, LShift up gives
    // "LShift Down, LCtrl Down, LCtrl Up".
    if (!event.down && event.key == m_firstKey) {
        endQuasiSequence();
        return;
    }
    if (!m_isEntering || name.isEmpty())
        return;
    // beginQuasiSequence leaves the text null, so the first event gets no separator in front.
    if (!m_sequence.isNull())
        m_sequence += m_separator;
    m_sequence += name + (event.down ? m_downSuffix : m_upSuffix);
    setText(m_sequence);
}

void QuasiLineEdit::beginQuasiSequence(int firstKey)
{
    m_firstKey = firstKey;
    m_savedText = m_sequence;
    m_sequence = QString();
    grabKeyboardAndStopRepeat();
}

void QuasiLineEdit::endQuasiSequence()
{
    // A rejected sequence leaves the entry open, the keyboard still held.
    if (!validateSequence())
        return;
    releaseKeyboardAndRepeat();
    // Must be cleared before clearFocus, or focusOutEvent would take the entry as abandoned and
    // replace the accepted text with m_savedText.
    m_isEntering = false;
    emit signalQuasiSequenceEntered(m_sequence);
    clearFocus();
}

bool QuasiLineEdit::validateSequence()
{
    // The limits are 2 and 5 key events; since the closing release is not in the text, it does not
    // count towards them.
    const unsigned result = QuasiSequence::validateSequence(m_sequence, m_separator, 2, 5);
    switch (result) {
    case QuasiSequence::Valid: return true;
    case QuasiSequence::TooFewEvents:
        displayMidEntryErrorMessage(Error::SetupModeSequenceTooShort);
        return false;
    case QuasiSequence::TooManyEvents:
        displayMidEntryErrorMessage(Error::SetupModeSequenceTooLong);
        return false;
    default:
        ZLOG_ERROR("QuasiLineEdit::validateSequence(): Error validating sequence: error: " << result);
        return false;
    }
}

void QuasiLineEdit::displayMidEntryErrorMessage(int id)
{
    Error::error(static_cast<Error::ErrorId>(id), nullptr, true);
    slotCreateQuasiSequence();
}

void QuasiLineEdit::slotCreateQuasiSequence()
{
    // Enabling comes first because a disabled widget cannot take the focus.
    if (!isEnabled())
        setEnabled(true);
    m_isEntering = true;
    m_savedText = m_sequence;
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
    selectAll();
}

void QuasiLineEdit::setQuasiSequenceText(const QString& text)
{
    m_sequence = text;
    setText(text);
    // Cleared before the focus goes, so that focusOutEvent keeps the text just set.
    m_isEntering = false;
    clearFocus();
}

void QuasiLineEdit::focusOutEvent(QFocusEvent* event)
{
    // Keys still held may be released in another window, where the editor would not see it; a
    // stale count would make the next first key look like a continuation.
    m_ctrlCount = m_altCount = m_shiftCount = 0;
    if (m_isEntering) {
        m_isEntering = false;
        m_sequence = m_savedText;
        setText(m_sequence);
    }
    releaseKeyboardAndRepeat();
    QLineEdit::focusOutEvent(event);
    setEnabled(false);
}

void QuasiLineEdit::grabKeyboardAndStopRepeat()
{
    Display* display = xDisplay();
    if (!display)
        return;
    // An entry can begin again before the last one was released, so the flags keep repeat and grab
    // from being requested twice. A failed grab leaves m_isGrabbed false, and the next beginning
    // tries again.
    if (m_isGlobalAutoRepeatOn && !m_isRepeatOff) {
        XAutoRepeatOff(display);
        m_isRepeatOff = true;
    }
    if (!m_isGrabbed) {
        m_isGrabbed = XGrabKeyboard(display, window()->winId(), False, GrabModeAsync, GrabModeAsync,
                                    CurrentTime) == GrabSuccess;
    }
    XSync(display, False);
}

void QuasiLineEdit::releaseKeyboardAndRepeat()
{
    Display* display = xDisplay();
    if (!display)
        return;
    if (m_isGlobalAutoRepeatOn)
        XAutoRepeatOn(display);
    // Reached without a look at the flags: after a valid end it runs once directly and once
    // through the focus loss. Ungrabbing without a grab has no effect in X.
    XUngrabKeyboard(display, CurrentTime);
    m_isRepeatOff = false;
    m_isGrabbed = false;
    // Done by the server when this returns, not just sent.
    XSync(display, False);
}

} // namespace Receiver
