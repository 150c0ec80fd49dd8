/*
 * Drives session views and windows through the real X server and Qt's event delivery, then reads
 * the outcome back from the server or the widgets. A test environment registered before main
 * installs the shared view factory, so sessions made later get real display views. Most X helpers
 * use Qt's own connection and need a running QApplication; screenSize opens one for itself. The
 * guard and watch classes undo in their destructors what they changed, so they must be scoped
 * inside the test.
 */
#include "ViewFixture.h"

#include "BitmapUtilities.h"
#include "DisplayViewMenubar.h"
#include "DisplayViewWindow.h"
#include "QProperty.h"
#include "Singleton.h"
#include "UserProperties.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QMutexLocker>
#include <QX11Info>

#include <stdexcept>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/extensions/Xcomposite.h>

namespace ViewTest {

namespace {

// Sessions of these tests get the windows' view unless a test installs another
// view factory for the moment.
class WindowViewsEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override { Receiver::IDisplayViewFactory::install(&windowViews()); }
};

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new WindowViewsEnvironment);

} // namespace

Receiver::DisplayViewFactory& windowViews()
{
    // Built on the first call, so it exists in time no matter which file's static objects are
    // initialised first.
    static Receiver::DisplayViewFactory views;
    return views;
}

Receiver::DisplayView* makeSessionWithView(std::unique_ptr<ScriptedSession>& session)
{
    // A session already held here is destroyed by the assignment. The cast below is unchecked and
    // relies on the installed factory making DisplayView widgets.
    session = std::make_unique<ScriptedSession>();
    return static_cast<Receiver::DisplayView*>(session->getDisplayViewWidget());
}

void ScriptedSession::setDisplayResolution(int x, int y, int width, int height)
{
    // The request is counted and recorded before a refusal is thrown, so a test can inspect
    // refused requests too; the reported size then stays as it was.
    ++requests;
    requestedX = x;
    requestedY = y;
    requestedWidth = width;
    requestedHeight = height;
    if (refuse)
        throw std::runtime_error("refused");
    m_width = width;
    m_height = height;
    // The callback gets references to the reported size. Asked for 800 x 600, it can set 640 x
    // 480, and getDisplayResolution then gives that.
    if (answer)
        answer(m_width, m_height);
}

void ScriptedSession::getDisplayResolution(int* width, int* height)
{
    *width = m_width;
    *height = m_height;
}

bool sendKey(Receiver::DisplayView& view, bool press, unsigned long keysym)
{
    Display* display = QX11Info::display();
    XEvent event{};
    event.xkey.type = press ? KeyPress : KeyRelease;
    event.xkey.display = display;
    event.xkey.window = static_cast<Window>(view.winId());
    // The view receives a key code, not a symbol, so the symbol must be on the server's keyboard
    // map; otherwise the code is 0. The modifier state stays zero.
    event.xkey.keycode = XKeysymToKeycode(display, keysym);
    event.xkey.same_screen = True;
    return view.x11Event(&event);
}

void keepContents(unsigned long topLevelWindow)
{
    Display* display = QX11Info::display();
    int event = 0, error = 0;
    if (XCompositeQueryExtension(display, &event, &error))
        XCompositeRedirectWindow(display, static_cast<Window>(topLevelWindow), CompositeRedirectAutomatic);
    XSync(display, False);
}

uint32_t windowPixel(unsigned long window, int x, int y)
{
    Display* display = QX11Info::display();
    // Waits until the server has handled the drawing already sent, or the read could return older
    // contents.
    XSync(display, False);
    XImage* image = XGetImage(display, static_cast<Window>(window), x, y, 1, 1, AllPlanes, ZPixmap);
    // The top byte of this value is set, while real pixels are masked to 24 bits, so a failed read
    // never equals a colour.
    if (!image)
        return 0xDEADBEEF;
    const uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0x00FFFFFFu;
    XDestroyImage(image);
    return pixel;
}

void fillFrame(Receiver::DisplayModel& model, int x, int y, int w, int h, uint32_t pixel)
{
    QMutexLocker lock(&model.mutex());
    Utilities::BitmapUtilities::fillRect(model.m_frameBuffer.get(), x, y, w, h, pixel);
    model.updateExtents(x, y, w, h);
}

uint32_t framePixel(Receiver::DisplayModel& model, int x, int y)
{
    QMutexLocker lock(&model.mutex());
    const auto* bits =
        reinterpret_cast<const uint32_t*>(model.m_frameBuffer->getBitmapBits()->getBits());
    // Rows are taken as 32-bit pixels without padding: in a frame 400 wide, (3, 2) is element 803.
    return bits[y * model.m_frameBuffer->getWidth() + x] & 0x00FFFFFFu;
}

bool overrideRedirect(unsigned long window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(QX11Info::display(), static_cast<Window>(window), &attributes))
        return false;
    return attributes.override_redirect;
}

Receiver::DisplayViewMenubar* toolbarOf(QWidget& window)
{
    // The toolbar's form names it; the class has no meta-object of its own.
    return dynamic_cast<Receiver::DisplayViewMenubar*>(
        window.findChild<QWidget*>(QStringLiteral("DisplayViewMenubarWidget")));
}

bool isDragged(Receiver::DisplayViewWindow& window)
{
    Receiver::DisplayViewMenubar* toolbar = toolbarOf(window);
    return toolbar && toolbar->cursor().shape() == Qt::SizeAllCursor;
}

QSize screenSize()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return QSize();
    const QSize size(XDisplayWidth(display, XDefaultScreen(display)), XDisplayHeight(display, XDefaultScreen(display)));
    XCloseDisplay(display);
    return size;
}

void processEvents()
{
    // Handling one event can post others, so a few passes are made, with 50 ms as the limit for
    // each.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

ToolbarDrag::ToolbarDrag(Receiver::DisplayViewWindow& window)
    : m_window(window), m_label(ViewTest::toolbarOf(window)->workstationTL)
{
}

bool ToolbarDrag::press()
{
    m_start = m_label->mapToGlobal(QPoint(2, 2));
    m_from = m_window.pos();
    QCursor::setPos(m_start);
    QTest::mousePress(m_label, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    return isDragged(m_window);
}

void ToolbarDrag::dragTo(int x, int y)
{
    // The grab point keeps its distance from the frame's corner. Pressed at (210, 105) on a frame
    // at (200, 100), a target of (250, 130) puts the pointer at (260, 135).
    const QPoint at = m_start + QPoint(x, y) - m_from;
    QCursor::setPos(at);
    QMouseEvent move(QEvent::MouseMove, QPointF(m_label->mapFromGlobal(at)), QPointF(at), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_label, &move);
}

void ToolbarDrag::release()
{
    QTest::mouseRelease(m_label, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
}

SettingGuard::~SettingGuard()
{
    Receiver::UserProperties& table = *ZyrUtilities::Singleton<Receiver::UserProperties>::Instance();
    // Newest first, so a setting changed twice ends with the value it had before the first change.
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
        if (ZyrUtilities::QProperty* property = table.getProperty(it->first))
            property->slotSetValue(it->second);
}

void SettingGuard::set(const std::string& fullName, const std::string& value)
{
    Receiver::UserProperties& table = *ZyrUtilities::Singleton<Receiver::UserProperties>::Instance();
    ZyrUtilities::QProperty* property = table.getProperty(fullName);
    if (!property)
        throw std::runtime_error("no setting " + fullName);
    m_saved.emplace_back(fullName, property->slotGetValue());
    std::string text = value;
    property->slotSetValue(text);
}

void SettingGuard::setKey(const std::string& key, const std::string& value)
{
    set(Receiver::UserProperties::fullName(key), value);
}

SetupModeWatch::SetupModeWatch(Receiver::DisplayView& view)
    : m_connection(QObject::connect(&view, &Receiver::DisplayView::signalQuasiMode, [this](bool on) { m_on = on; }))
{
}

SetupModeWatch::~SetupModeWatch()
{
    // The lambda holds this object's address and has no context object, so the connection must be
    // cut before the watch goes.
    QObject::disconnect(m_connection);
}

} // namespace ViewTest
