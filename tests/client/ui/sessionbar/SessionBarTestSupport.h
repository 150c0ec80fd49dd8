#pragma once

// The fixture of the session bar's tests: the application object of the
// client's window tests, made with the real edge strip (which makes the
// bar), distinct toolbar icons in the installation directory, a recorder of
// the events the bar posts to the application, and session windows made
// the way the receiver titles them on an X server managed by openbox.

#include "AppTestSupport.h"
#include "MorvikTopLineDialog.h"
#include "MorvikTopLineWidget.h"

#include <QColor>
#include <QObject>
#include <QRect>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class QIcon;
class QLabel;
class QMenu;
class QPixmap;
class QPushButton;
class QRadioButton;
class QScrollArea;

namespace SessionBarTest {

// Records ReconnectEvent ("reconnect USER ROLE") and NewConnectionEvent
// ("new connection") on their way to the application, and swallows them.
class PostedToApplication final : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override;
    std::vector<std::string> lines;
};

// The colour each toolbar icon file is filled with ("Connected.gif", ...).
QColor IconColour(const std::string& file);
// The colour at the centre of an icon or pixmap (invalid when it is null).
QColor ColourOf(const QIcon& icon);
QColor ColourOf(const QPixmap* pixmap);

// An entry of a bar's list of sessions, as a user sees it: its name, its
// status button with the popup, its Disconnect button and its USB label and
// button, one above the other in a column of the list.
struct Entry
{
    QLabel* name = nullptr;
    QPushButton* status = nullptr;
    QMenu* popup = nullptr;
    QPushButton* disconnect = nullptr;
    QLabel* usbLabel = nullptr;
    QRadioButton* usb = nullptr;
};
// The entries the bar shows, left to right (the widgets of an entry that is
// gone are hidden, and are left out).
std::vector<Entry> Entries(QWidget& bar);

// A timer of owner's own (a direct child) runs at one of the intervals
// (milliseconds).
bool TimerRunsAt(const QObject& owner, std::initializer_list<int> intervals);

class SessionBarFixture : public UiTest::AppFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the application with the edge strip and the bar; the main window
    // counts as hidden unless mainVisible.
    void startBar(bool mainVisible = false);
    MorvikTopLineDialog& bar() { return *UiTest::SessionBar(); }
    // The bar's entry i from the left (the test fails when there is none).
    Entry entry(int i);
    int entryCount() { return static_cast<int>(Entries(bar()).size()); }
    // The list's scrolling view, and the first entry it shows whole.
    QScrollArea* statusView();
    int firstVisibleIndex();
    // The USB button that is checked (null when none is).
    QRadioButton* checkedUsb();
    // The bar slides in or out: its timer of the configured show or hide
    // timing factor runs.
    bool sliding();
    // The bar lies whole on the screen, and does not move.
    bool restsShown();

    // An active assignment (protocol 3 unless given) in state; returns its id.
    int addSession(const std::string& friendlyName, ostrel_dovra_clientlib::CxAssignmentState state, int protocol = 3,
                   const std::string& role = std::string(), const std::vector<std::string>& dynamicPolicy = {},
                   const std::string& user = "alice", const std::string& domain = "CORP");
    // The items of an entry's status popup, in menu order.
    enum PopupItem
    {
        SwitchTo = 0,
        Move = 1,
        Minimize = 2,
        MinimizeAll = 3
    };
    // Opens entry i's popup as the bar does and returns which items it enables.
    std::vector<bool> popupItems(int i);
    // Opens entry i's popup and triggers item.
    void choose(int i, int item);

    // Runs the event loop until the bar has shown every posted change.
    void settle();
    // Waits until the bar has slid in and rests (true), or the limit passed.
    bool waitShown(int timeoutMs = 10000);
    bool waitHidden(int timeoutMs = 10000);

    MorvikTopLineWidget* strip = nullptr;
    PostedToApplication posted;
};

// A top-level X window named like a receiver session window, on a
// connection of the test's own. Destroyed with the object, unless adopted
// from another program.
class SessionWindow
{
public:
    SessionWindow(const std::string& name, int x, int y, int width, int height);
    // Watches the window-manager client whose _NET_WM_NAME is name (another
    // program's window, left alone at the end); null when there is none.
    static std::unique_ptr<SessionWindow> FindManaged(const std::string& name);
    ~SessionWindow();
    SessionWindow(const SessionWindow&) = delete;
    SessionWindow& operator=(const SessionWindow&) = delete;

    unsigned long id() const { return m_window; }
    // Root position of the window (inside its frame when managed).
    void position(int* x, int* y) const;
    // Root rectangle of the window with its frame.
    QRect frame() const;
    bool isViewable() const;
    // WM_STATE is IconicState.
    bool isIconic() const;
    // _NET_WM_STATE holds _NET_WM_STATE_HIDDEN.
    bool isHidden() const;
    // Whether it is the top-most managed window.
    bool isTopMost() const;
    // The viewable managed windows from the bottom up, every window the
    // window manager manages and the active one, by name, for failure messages.
    static std::string Stacking();
    void iconify();

private:
    SessionWindow(void* display, unsigned long window);

    void* m_display; // Display*
    unsigned long m_window = 0;
    bool m_owned = true;
};

// openbox on the tests' display, started once by the first caller; false
// when it could not be started.
bool EnsureWindowManager();

} // namespace SessionBarTest
