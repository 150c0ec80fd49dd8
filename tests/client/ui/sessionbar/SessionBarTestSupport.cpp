/*
 * Drives the session bar from tests and reads back what the bar and the window manager show. The
 * fixture writes coloured icons, starts the application and pushes assignments through the queue
 * into a chosen state; it then finds the bar's widgets by object name, text and position, afresh
 * on each query. Posted reconnect and new-connection events are recorded and swallowed instead of
 * reaching the application. Session windows are looked at over X connections of their own, apart
 * from Qt's, so what they report is the X server's view. Window manager actions happen in another
 * process, so their results may need waiting for.
 */
#include "SessionBarTestSupport.h"

#include "ChildProcess.h"
#include "ConnectionEvents.h"
#include "CxAssignmentQueue.h"
#include "CxConfiguration.h"
#include "FramingWindowManager.h"
#include "SystemPaths.h"
#include "TempDir.h"
#include "UiEvents.h"

#include <QAction>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>
#include <functional>
#include <vector>

using ostrel_dovra_clientlib::CxAssignment;
using ostrel_dovra_clientlib::CxAssignmentState;
using ostrel_dovra_morvik::MorvikApplication;

namespace SessionBarTest {

namespace {

const char* const kIconFiles[] = {"Connecting.gif", "Connected.gif",  "Disconnected.gif", "USB_Enabled.gif",
                                  "USB_Disabled.gif", "DisconnectAll.gif", "ReconnectAll.gif", "AddNew.gif",
                                  "Hide.gif", "SaveLayout.gif"};

// Images of a kind Qt reads by content, whatever the file name says.
void writeIcons()
{
    // Each icon is one flat colour derived from its file name, so a test can tell which file a
    // widget shows by comparing a single pixel with IconColour.
    const std::string dir = InstallDirectory() + "/resources/icons/toolbar";
    EXPECT_EQ(system(("mkdir -p '" + dir + "'").c_str()), 0);
    for (const char* file : kIconFiles) {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(IconColour(file));
        EXPECT_TRUE(image.save(QString::fromStdString(dir + "/" + file), "PNG"));
    }
}

Display* dpy(void* display)
{
    return static_cast<Display*>(display);
}

// Climbs from a window to its ancestor directly below the root, which is the frame when a window
// manager has reparented it. A failed query gives back the starting window, not the last ancestor
// reached.
Window topLevelOf(Display* display, Window window)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window current = window;
    while (XQueryTree(display, current, &root, &parent, &children, &count)) {
        // XQueryTree allocates a new child list on each round, so it is freed before the climb
        // goes on.
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            return current;
        current = parent;
    }
    return window;
}

// Up to 1024 items of a window's property of the given type; empty when absent.
template <typename Item>
std::vector<Item> propertyItems(Display* display, Window window, const char* name, Atom type)
{
    const Atom property = XInternAtom(display, name, False);
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<Item> items;
    // The length of 1024 counts 32-bit units, so byte properties such as titles can yield up to
    // 4096 items. On a type mismatch Xlib still reports success but hands over no items, hence the
    // check of the actual type.
    if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actual, &format, &count, &after,
                           &data)
            == Success
        && data && actual == type) {
        // Xlib delivers format 32 data as an array of long, even where long has 64 bits, so it
        // must be read as long and then narrowed to the item type. Format 16 is not handled and
        // gives an empty result.
        if (format == 32)
            for (unsigned long i = 0; i < count; ++i)
                items.push_back(static_cast<Item>(reinterpret_cast<long*>(data)[i]));
        else if (format == 8)
            items.assign(data, data + count);
    }
    if (data)
        XFree(data);
    return items;
}

} // namespace

// Returning true stops the event here, so a recorded request is not carried out by the
// application. Lines keep the order of delivery, and a reconnect for user ann with role dev reads
// "reconnect ann dev".
bool PostedToApplication::eventFilter(QObject* watched, QEvent* event)
{
    // A filter on the application object sees every object's events.
    if (watched != QCoreApplication::instance())
        return false;
    if (event->type() == ReconnectEvent::EventType()) {
        const auto* reconnect = static_cast<ReconnectEvent*>(event);
        lines.push_back("reconnect " + reconnect->m_User + " " + reconnect->m_Role);
        return true;
    }
    if (event->type() == NewConnectionEvent::EventType()) {
        lines.push_back("new connection");
        return true;
    }
    return false;
}

// Splits the hash into three base-200 digits and lifts each by 40, so channels stay within 40 to
// 239, away from pure black and white. A hash of 1234567 gives the digits 167, 172 and 30, hence
// the colour (207, 212, 70). std::hash promises equal results only within one run, so the colours
// must not be stored as expected values.
QColor IconColour(const std::string& file)
{
    const size_t h = std::hash<std::string>()(file);
    return QColor(40 + static_cast<int>(h % 200), 40 + static_cast<int>((h / 200) % 200),
                  40 + static_cast<int>((h / 40000) % 200));
}

// Samples the middle of the icon at 16 by 16, the size writeIcons draws. A null icon gives an
// invalid QColor, which differs from any icon colour.
QColor ColourOf(const QIcon& icon)
{
    if (icon.isNull())
        return QColor();
    return icon.pixmap(16, 16).toImage().pixelColor(8, 8);
}

QColor ColourOf(const QPixmap* pixmap)
{
    if (!pixmap || pixmap->isNull())
        return QColor();
    return pixmap->toImage().pixelColor(pixmap->width() / 2, pixmap->height() / 2);
}

void SessionBarFixture::SetUp()
{
    AppFixture::SetUp();
    // A skip raised in the base set-up returns only from that function, so it has to be checked
    // again here before anything is written.
    if (IsSkipped())
        return;
    // The icons go where the bar reads them, in /opt of the test's own.
    REQUIRE_PRIVATE_FOLDERS(configuration->folders());
    writeIcons();
}

void SessionBarFixture::TearDown()
{
    // Cleared before the base class tears down, so that no pointer to the strip is held while that
    // runs.
    strip = nullptr;
    AppFixture::TearDown();
}

void SessionBarFixture::startBar(bool mainVisible)
{
    makeApplication({"morvik"});
    strip = UiTest::EdgeStrip();
    // Installed before the visibility signal, so that requests posted in response to it are
    // recorded too.
    app->installEventFilter(&posted);
    // A failed assertion returns from startBar only. The signal is then not sent, but the calling
    // test carries on unless it checks for the failure.
    ASSERT_NE(strip, nullptr);
    emit app->signalSetIsMainUiVisible(mainVisible);
}

int SessionBarFixture::addSession(const std::string& friendlyName, CxAssignmentState state, int protocol,
                                  const std::string& role, const std::vector<std::string>& dynamicPolicy,
                                  const std::string& user, const std::string& domain)
{
    CxAssignment a;
    a.m_FriendlyName = friendlyName;
    a.m_Name = friendlyName;
    a.m_Hostname = friendlyName.empty() ? "desk.example.com" : friendlyName + ".example.com";
    // The last number follows the count of connected sessions: with two connected, the next one
    // gets 192.0.2.12. Sessions added while that count stands still share an address.
    a.m_Address = "192.0.2." + std::to_string(10 + (*queue)->GetConnectedAssignmentCount());
    a.m_AssignmentRole = role;
    a.m_DynamicPolicy = dynamicPolicy;
    a.m_User = user;
    a.m_Domain = domain;
    (*queue)->AddPendingAssignment(a, protocol);
    // The id is read from whichever assignment the queue hands out next, so no other assignment
    // may be pending when this is called.
    const int id = (*queue)->TakeNextPendingAssignment().m_SessionId;
    switch (state) {
    case CxAssignmentState::Connecting:
        (*queue)->SetAssignmentConnecting(id);
        break;
    case CxAssignmentState::Connected:
        (*queue)->SetAssignmentConnected(id);
        break;
    case CxAssignmentState::Disconnected:
        (*queue)->SetAssignmentDisconnected(id);
        break;
    case CxAssignmentState::Unavailable:
        (*queue)->SetAssignmentUnavailable(id);
        break;
    case CxAssignmentState::Failed:
        (*queue)->SetAssignmentFailed(id);
        break;
    default:
        // Other states make no further call, leaving the assignment as it was when taken from the
        // queue.
        break;
    }
    // Delivers the events caused by the state change, so the caller can inspect the bar straight
    // away.
    settle();
    return id;
}

namespace {

// The widget of class T whose horizontal centre lies in the column
// [left, right) of the list, a shown one before a hidden one.
template <class T>
T* inColumn(const std::vector<T*>& widgets, int left, int right)
{
    // The first hidden match is kept as a fallback, so a test can still reach a button the bar has
    // hidden and check that it is hidden. The half-open column keeps a centre on a shared border
    // from matching two entries: with columns [0, 100) and [100, 200), a centre of 100 belongs to
    // the second.
    T* hidden = nullptr;
    for (T* w : widgets) {
        const int centre = w->x() + w->width() / 2;
        if (centre < left || centre >= right)
            continue;
        if (!w->isHidden())
            return w;
        if (!hidden)
            hidden = w;
    }
    return hidden;
}

} // namespace

// Rebuilds the entries from the layout alone: each shown label in the top row names an entry, and
// its width marks the column in which the other widgets are looked up. Parts not found are null.
// The widgets belong to the bar, so an entry should not be kept across changes to the sessions.
std::vector<Entry> Entries(QWidget& bar)
{
    std::vector<Entry> entries;
    QWidget* list = bar.findChild<QWidget*>(QStringLiteral("status contents"));
    if (!list)
        return entries;
    const QList<QLabel*> labels = list->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    int top = INT_MAX;
    // The smallest y among the shown labels marks the name row; labels lower down are USB labels.
    // isHidden tells a widget's own state and not its parents', so this works while the bar itself
    // is hidden.
    for (QLabel* label : labels)
        if (!label->isHidden())
            top = std::min(top, label->y());
    std::vector<QLabel*> names, usbLabels;
    for (QLabel* label : labels) {
        if (label->isHidden())
            continue;
        (label->y() == top ? names : usbLabels).push_back(label);
    }
    // findChildren does not return widgets by position, so sorting by x makes index 0 the leftmost
    // entry.
    std::sort(names.begin(), names.end(), [](QLabel* a, QLabel* b) { return a->x() < b->x(); });
    std::vector<QPushButton*> statusButtons, disconnectButtons;
    // The two kinds of button are told apart by text: status buttons have none. Hidden buttons are
    // kept in for inColumn to fall back on.
    for (QPushButton* button : list->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
        (button->text().isEmpty() ? statusButtons : disconnectButtons).push_back(button);
    const QList<QRadioButton*> radios = list->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly);
    const std::vector<QRadioButton*> usbButtons(radios.begin(), radios.end());
    for (QLabel* name : names) {
        const int left = name->x(), right = name->x() + name->width();
        Entry e;
        e.name = name;
        e.status = inColumn(statusButtons, left, right);
        e.popup = e.status ? e.status->findChild<QMenu*>() : nullptr;
        e.disconnect = inColumn(disconnectButtons, left, right);
        e.usbLabel = inColumn(usbLabels, left, right);
        e.usb = inColumn(usbButtons, left, right);
        entries.push_back(e);
    }
    return entries;
}

// Timers are recognised by interval, so another running timer of the owner with the same interval
// counts as well. Only direct children are searched.
bool TimerRunsAt(const QObject& owner, std::initializer_list<int> intervals)
{
    for (const QTimer* timer : owner.findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly))
        if (timer->isActive() && std::find(intervals.begin(), intervals.end(), timer->interval()) != intervals.end())
            return true;
    return false;
}

Entry SessionBarFixture::entry(int i)
{
    const std::vector<Entry> entries = Entries(bar());
    if (i < 0 || i >= static_cast<int>(entries.size())) {
        ADD_FAILURE() << "the bar shows no entry " << i << " (it shows " << entries.size() << ")";
        // The function has to return an entry, so it cannot use a fatal assertion; the exception
        // keeps the test from going on with a missing one.
        throw std::out_of_range("no such entry");
    }
    return entries[static_cast<size_t>(i)];
}

QScrollArea* SessionBarFixture::statusView()
{
    return bar().findChild<QScrollArea*>(QStringLiteral("status view"));
}

int SessionBarFixture::firstVisibleIndex()
{
    const int scrolled = statusView()->horizontalScrollBar()->value();
    int hidden = 0;
    // Label positions are relative to the scrolled contents, so they compare directly with the
    // scroll value. With names at 0, 100 and 200, a scroll of 100 gives 1, while 150 gives 2
    // because a partly cut entry counts as passed.
    for (const Entry& e : Entries(bar()))
        hidden += e.name->x() < scrolled ? 1 : 0;
    return hidden;
}

QRadioButton* SessionBarFixture::checkedUsb()
{
    for (const Entry& e : Entries(bar()))
        if (e.usb && e.usb->isChecked())
            return e.usb;
    return nullptr;
}

bool SessionBarFixture::sliding()
{
    const ostrel_dovra_clientlib::CxConnectionBarSettings& settings = config().ConnectionBar;
    // The bar's slide timers run at the configured show and hide intervals, so an active timer at
    // either one is taken as movement.
    return TimerRunsAt(bar(), {settings.ShowTimingFactor, settings.HideTimingFactor});
}

bool SessionBarFixture::restsShown()
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The whole frame must lie on the primary screen. The timer check also rules out a bar that is
    // in place while a slide timer still runs.
    return bar().isVisible() && screen.contains(bar().frameGeometry()) && !sliding();
}

std::vector<bool> SessionBarFixture::popupItems(int i)
{
    QMenu* popup = entry(i).popup;
    // The menu is not opened, so the signal is sent by hand to let its handlers bring the items up
    // to date before they are read. The entry must have a popup.
    emit popup->aboutToShow();
    std::vector<bool> on;
    for (QAction* item : popup->actions())
        on.push_back(item->isEnabled());
    return on;
}

void SessionBarFixture::choose(int i, int item)
{
    QMenu* popup = entry(i).popup;
    // Sent for the same reason as in popupItems. The item number indexes the menu's actions,
    // separators included, and is not range-checked.
    emit popup->aboutToShow();
    popup->actions()[item]->trigger();
}

void SessionBarFixture::settle()
{
    AssignmentTest::DeliverEvents();
}

bool SessionBarFixture::waitShown(int timeoutMs)
{
    return UiTest::WaitFor([&] { return restsShown(); }, timeoutMs);
}

bool SessionBarFixture::waitHidden(int timeoutMs)
{
    return UiTest::WaitFor([&] { return !bar().isVisible(); }, timeoutMs);
}

// ---- session windows ----

SessionWindow::SessionWindow(const std::string& name, int x, int y, int width, int height)
    : m_display(XOpenDisplay(nullptr))
{
    if (!m_display)
        return;
    Display* d = dpy(m_display);
    m_window = XCreateSimpleWindow(d, DefaultRootWindow(d), x, y, width, height, 0, 0, 0x336699);
    XStoreName(d, m_window, name.c_str());
    XSizeHints hints{};
    // Marks the position as chosen by the user, which window managers generally honour instead of
    // placing the window themselves. The hints must be set before mapping, since that is when the
    // window manager reads them.
    hints.flags = USPosition | PPosition;
    hints.x = x;
    hints.y = y;
    XSetWMNormalHints(d, m_window, &hints);
    XMapWindow(d, m_window);
    // Waits until the server has handled the requests. The window manager may still be framing the
    // window after this.
    XSync(d, False);
}

// Takes over the connection but not the window: the destructor closes the former and leaves the
// latter to the client that made it.
SessionWindow::SessionWindow(void* display, unsigned long window) : m_display(display), m_window(window), m_owned(false)
{
}

// Searches the window manager's own client list for an exact title, so a window it does not yet
// manage is not found. On a match the open connection passes to the returned object; otherwise it
// is closed here.
std::unique_ptr<SessionWindow> SessionWindow::FindManaged(const std::string& name)
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return nullptr;
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    for (const Window client : propertyItems<Window>(d, DefaultRootWindow(d), "_NET_CLIENT_LIST", XA_WINDOW)) {
        const std::vector<unsigned char> title = propertyItems<unsigned char>(d, client, "_NET_WM_NAME", utf8);
        if (std::string(title.begin(), title.end()) == name)
            return std::unique_ptr<SessionWindow>(new SessionWindow(d, client));
    }
    XCloseDisplay(d);
    return nullptr;
}

SessionWindow::~SessionWindow()
{
    if (!m_display)
        return;
    if (m_window && m_owned)
        XDestroyWindow(dpy(m_display), m_window);
    XCloseDisplay(dpy(m_display));
}

void SessionWindow::position(int* x, int* y) const
{
    Window child = 0;
    // A framed window's own coordinates are relative to its frame, so its origin is translated to
    // the root to get the place on screen.
    XTranslateCoordinates(dpy(m_display), m_window, DefaultRootWindow(dpy(m_display)), 0, 0, x, y, &child);
}

QRect SessionWindow::frame() const
{
    Display* d = dpy(m_display);
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(d, topLevelOf(d, m_window), &root, &x, &y, &width, &height, &border, &depth))
        return QRect();
    // X reports the size without the border, which lies on both sides: 300 by 200 with a border of
    // 1 becomes 302 by 202.
    return QRect(x, y, static_cast<int>(width + 2 * border), static_cast<int>(height + 2 * border));
}

bool SessionWindow::isViewable() const
{
    XWindowAttributes attributes{};
    XGetWindowAttributes(dpy(m_display), m_window, &attributes);
    // IsViewable requires the ancestors to be mapped too, so a window inside an unmapped frame
    // does not count.
    return attributes.map_state == IsViewable;
}

bool SessionWindow::isIconic() const
{
    Display* d = dpy(m_display);
    const Atom wmState = XInternAtom(d, "WM_STATE", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool iconic = false;
    // WM_STATE uses its own atom as the property type, and its first item is the state. A window
    // without the property counts as not iconic.
    if (XGetWindowProperty(d, m_window, wmState, 0, 2, False, wmState, &type, &format, &count, &after, &data)
            == Success
        && data && count >= 1 && format == 32)
        iconic = reinterpret_cast<long*>(data)[0] == IconicState;
    if (data)
        XFree(data);
    return iconic;
}

bool SessionWindow::isHidden() const
{
    Display* d = dpy(m_display);
    const Atom hidden = XInternAtom(d, "_NET_WM_STATE_HIDDEN", False);
    const std::vector<Atom> states = propertyItems<Atom>(d, m_window, "_NET_WM_STATE", XA_ATOM);
    return std::find(states.begin(), states.end(), hidden) != states.end();
}

bool SessionWindow::isTopMost() const
{
    Display* d = dpy(m_display);
    const Window mine = topLevelOf(d, m_window);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count))
        return false;
    // The top-most viewable window that the window manager manages (override-
    // redirect windows such as the bar and the strip do not count).
    Window top = 0;
    // XQueryTree lists children from bottom to top, so the last match is the highest. Frames are
    // compared rather than clients, as only frames are siblings below the root.
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable && !a.override_redirect)
            top = children[i];
    }
    if (children)
        XFree(children);
    return top == mine;
}

// Describes the window order as text for failure messages. It opens its own connection, so it
// needs no SessionWindow and can be called at any point.
std::string SessionWindow::Stacking()
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return "no display";
    const Window rootWindow = DefaultRootWindow(d);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    const std::vector<Window> clients = propertyItems<Window>(d, rootWindow, "_NET_CLIENT_LIST", XA_WINDOW);
    // A top-level window by the name of the client in it, else by number.
    const auto nameOf = [&](Window window) {
        for (const Window client : clients) {
            // The stacking list holds frames while the client list holds the windows inside them,
            // so a client matches either directly or through its top-level ancestor.
            if (client == window || topLevelOf(d, client) == window) {
                const std::vector<unsigned char> title = propertyItems<unsigned char>(d, client, "_NET_WM_NAME", utf8);
                return "\"" + std::string(title.begin(), title.end()) + "\"";
            }
        }
        return std::to_string(window);
    };
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    std::string order;
    if (XQueryTree(d, rootWindow, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable && !a.override_redirect)
                order += (order.empty() ? "" : ", ") + nameOf(children[i]);
        }
    }
    if (children)
        XFree(children);
    std::string managed;
    for (const Window client : clients)
        managed += (managed.empty() ? "" : ", ") + nameOf(topLevelOf(d, client));
    const std::vector<Window> active = propertyItems<Window>(d, rootWindow, "_NET_ACTIVE_WINDOW", XA_WINDOW);
    // A missing property and a window of 0 both mean that nothing is active. The name has to be
    // looked up before the connection closes.
    const std::string activeName = active.empty() || !active[0] ? std::string("none") : nameOf(topLevelOf(d, active[0]));
    XCloseDisplay(d);
    return "viewable managed windows from the bottom: " + order + "; managed: " + managed + "; active: " + activeName;
}

void SessionWindow::iconify()
{
    // This only asks the window manager to iconify. The sync makes sure the server has the
    // request, but the change comes later, so callers have to wait for isIconic or isHidden.
    XIconifyWindow(dpy(m_display), m_window, DefaultScreen(dpy(m_display)));
    XSync(dpy(m_display), False);
}

bool EnsureWindowManager()
{
    // Both live until the program ends, so tests share one window manager, and a call after it has
    // stopped starts another. The process handle is declared second and so destroyed first, before
    // the directory its process was given.
    static std::unique_ptr<TestSupport::TempDir> directory;
    static std::unique_ptr<TestSupport::ChildProcess> openbox;
    if (openbox && openbox->isRunning())
        return true;
    const char* display = getenv("DISPLAY");
    if (!display)
        return false;
    directory = std::make_unique<TestSupport::TempDir>();
    openbox = TestSupport::StartFramingWindowManager(display, directory->path());
    return openbox != nullptr;
}

} // namespace SessionBarTest
