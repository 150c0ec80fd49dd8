#pragma once

// Helpers of the client's window tests: waiting with the event loop running,
// acting on windows that come up (also inside modal loops), and the client's
// debug and system log lines as the test saw them.

#include <QString>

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

class QTimer;
class QWidget;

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
