#pragma once

#include "Bitmap.h"
#include "DisplayModel.h"
#include "DisplayView.h"
#include "DisplayViewFactory.h"
#include "ReceiverSession.h"

#include <QCursor>
#include <QMetaObject>
#include <QPoint>
#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace Receiver {
class DisplayViewMenubar;
class DisplayViewWindow;
}

namespace ViewTest {

// A session (not connected) whose sender answers the resolution calls as the
// test says, and whose codec losslessness and lens the test sets.
class ScriptedSession final : public Receiver::ReceiverSession
{
public:
    ScriptedSession() : Receiver::ReceiverSession(nullptr, "ReceiverSession") {}

    void setDisplayResolution(int x, int y, int width, int height) override;
    void getDisplayResolution(int* width, int* height) override;
    bool isCodecLossless() const override { return lossless; }

    // The sender's answer to a request: the size it then reports.
    std::function<void(int& width, int& height)> answer;
    bool refuse = false;
    bool lossless = false;
    int requests = 0;
    int requestedX = -1, requestedY = -1;
    int requestedWidth = -1, requestedHeight = -1;

private:
    int m_width = 0, m_height = 0;
};

// The windows' view factory, which these tests install for sessions made
// without a factory of their own.
Receiver::DisplayViewFactory& windowViews();

// Makes session (with the windows' view) and returns its display view, which
// no window has adopted yet.
Receiver::DisplayView* makeSessionWithView(std::unique_ptr<ScriptedSession>& session);

// Gives the top-level window off-screen storage of its own (Composite), so that
// other tests' windows on the same X display cannot cover what is read back.
void keepContents(unsigned long topLevelWindow);
// Gives view a key press or release of keysym, as the X server would; returns
// whether the view consumed it.
bool sendKey(Receiver::DisplayView& view, bool press, unsigned long keysym);
// The pixel (0x00RRGGBB) of window at (x, y), read back from the X server.
uint32_t windowPixel(unsigned long window, int x, int y);
// Fills (x, y, w, h) of the model's frame buffer with pixel, marked dirty.
void fillFrame(Receiver::DisplayModel& model, int x, int y, int w, int h, uint32_t pixel);
uint32_t framePixel(Receiver::DisplayModel& model, int x, int y);
// The window's override-redirect attribute, read from the X server.
bool overrideRedirect(unsigned long window);
// The session toolbar of a session window (its child).
Receiver::DisplayViewMenubar* toolbarOf(QWidget& window);
// Whether the session window is being dragged: its toolbar shows the
// size-all cursor only then.
bool isDragged(Receiver::DisplayViewWindow& window);
// The default X screen's size.
QSize screenSize();
// Runs the GUI thread's pending events.
void processEvents();

// Follows a view's Setup Mode through the view's own signalQuasiMode: on after
// the last signal said so; a view starts outside it.
class SetupModeWatch
{
public:
    explicit SetupModeWatch(Receiver::DisplayView& view);
    ~SetupModeWatch();
    SetupModeWatch(const SetupModeWatch&) = delete;
    SetupModeWatch& operator=(const SetupModeWatch&) = delete;
    bool on() const { return m_on; }

private:
    bool m_on = false;
    QMetaObject::Connection m_connection;
};

// Drags a session window by its toolbar's host label as a hand would: the
// pointer goes there on the X server, and the label hears of each move.
class ToolbarDrag
{
public:
    explicit ToolbarDrag(Receiver::DisplayViewWindow& window);
    // Presses the left button on the label; true when the window began a drag.
    bool press();
    // Moves the pointer to where the frame would stand at (x, y) unsnapped.
    void dragTo(int x, int y);
    void release();

private:
    Receiver::DisplayViewWindow& m_window;
    QWidget* m_label;
    QPoint m_start;
    QPoint m_from;
};

// Settings the tests change, put back at the end of the test.
class SettingGuard
{
public:
    ~SettingGuard();
    void set(const std::string& fullName, const std::string& value);
    void setKey(const std::string& key, const std::string& value);

private:
    std::vector<std::pair<std::string, std::string>> m_saved;
};

} // namespace ViewTest
