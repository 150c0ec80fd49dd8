#pragma once

// Helpers of the client's window tests: waiting with the event loop running,
// acting on windows that come up (also inside modal loops), and the client's
// debug and system log lines as the test saw them.

#include <QApplication>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Lets test failures show texts as texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

class QLineEdit;
class QTimer;

#define REQUIRE_UI_DISPLAY()                                                                                         \
    do {                                                                                                             \
        if (!UiTest::HaveDisplay())                                                                                  \
            GTEST_SKIP() << "no Xvfb";                                                                               \
    } while (0)

namespace UiTest {

bool HaveDisplay();

// The test program's own Qt application is made by main. The client's
// application object is the process's one Qt application: a test makes it
// while an object of this class lives, which lets the program's own go, and
// deletes it before this object, which makes the program's own again. Does
// nothing without a display.
class QtApplicationHandOver
{
public:
    QtApplicationHandOver();
    ~QtApplicationHandOver();
    QtApplicationHandOver(const QtApplicationHandOver&) = delete;
    QtApplicationHandOver& operator=(const QtApplicationHandOver&) = delete;
};

// Runs the event loop until condition holds (true) or timeoutMs passed (false).
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 10000);

// Calls act with each visible top-level window, every 20 ms, also inside the
// nested loops of modal dialogs, until act returns true once. Lives as long as
// the object.
class WhenShown
{
public:
    explicit WhenShown(std::function<bool(QWidget*)> act);
    ~WhenShown();
    WhenShown(const WhenShown&) = delete;
    WhenShown& operator=(const WhenShown&) = delete;
    bool done() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
    QTimer* m_timer;
};

// The application's top-level window of class T, as a user's tools find it
// (with that object name when one is given): a shown one when there is one,
// else a hidden one, else null.
template <class T>
T* TopLevel(const QString& objectName = QString())
{
    T* hidden = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        T* found = qobject_cast<T*>(window);
        if (!found || (!objectName.isEmpty() && found->objectName() != objectName))
            continue;
        if (found->isVisible())
            return found;
        if (!hidden)
            hidden = found;
    }
    return hidden;
}

// The application's top-level windows of class T, shown or not.
template <class T>
QList<T*> TopLevels()
{
    QList<T*> found;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (T* one = qobject_cast<T*>(window))
            found << one;
    return found;
}

// A top-level window of class T that is not among before (the windows a test
// saw before it made a dialog): the one the dialog made, or null.
template <class T>
T* NewTopLevel(const QList<T*>& before)
{
    for (T* window : TopLevels<T>())
        if (!before.contains(window))
            return window;
    return nullptr;
}

// The password field of a client window (the login window, the credentials
// prompt, the disconnect choice): the line edit the client puts in place of
// the form's own (the one without a name of the form's).
QLineEdit* PasswordField(QWidget& window);

// The visible top-level window whose title is title, or null.
QWidget* VisibleWindowTitled(const QString& title);

// Sets the X keyboard's Caps Lock state on the test's display.
void SetCapsLock(bool on);
// The X key code of a keysym name ("Caps_Lock", "a"); 0 when there is none.
unsigned KeycodeOf(const char* keysymName);

// Sends the client's debug lines (Debug bit 2) and system log lines to a
// recorder; Lines() gives what was recorded since the last ClearLogs().
void RecordLogs();
void ClearLogs();
std::vector<std::string> Lines();
bool LogContains(const std::string& needle);

} // namespace UiTest
