/*
 * Lays out one thumbnail per view in a grid, moves a highlight among them and reports the view of
 * the highlighted one. Construction runs in a fixed order: grid, picture size, thumbnails, their
 * places, the first highlight, then the frame's own size and position. Afterwards mouse and key
 * events change m_currentThumb through slotSelectThumb, and emitSelection maps it back to a view.
 * Connected thumbnails also sit in m_ring, whose rotation gives Tab its order.
 */
#include "WindowSelectWidget.h"

#include "DisplayView.h"
#include "IReceiverSession.h"
#include "IUiDirector.h"
#include "Logger.h"
#include "WindowThumbWidget.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

#include <algorithm>

namespace Receiver {

namespace {

// The gap around and between thumbnails.
constexpr int kGap = 20;
// The widest desktop that is taken as one screen.
constexpr float kMaxScreenAspect = 1.8f;

} // namespace

WindowSelectWidget::WindowSelectWidget(IUiDirector* director, std::vector<DisplayView*> views,
                                       QWidget* parent, const char* name)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint), m_director(director), m_views(std::move(views))
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setFocusPolicy(Qt::StrongFocus);
    setLineWidth(2);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    initWidget();
    // Needs the grid and the largest thumbnail size from initWidget. Four thumbnails of 188 x 218
    // give (188 + 20) * 2 + 20 = 436 by (218 + 20) * 2 + 20 = 496. With rows and columns at -1 and
    // no thumbnail placed, both sides come to 0.
    resize((m_maxThumbWidgetWidth + kGap) * m_columns + kGap, (m_maxThumbWidgetHeight + kGap) * m_rows + kGap);
    // Centring uses the frame's width and height, so this must follow the resize.
    selectInitialPosition();
}

WindowSelectWidget::~WindowSelectWidget() = default;

// ---- the maths ----

bool WindowSelectWidget::thumbLayout(int n, int& rows, int& columns)
{
    if (n < 1 || n > 9) {
        rows = columns = -1;
        return false;
    }
    if (n <= 3) {
        rows = 1;
        columns = n;
    } else if (n == 4) {
        rows = columns = 2;
    } else {
        // Rounds up to full rows of three: 5 gives 7 / 3 = 2 and 7 gives 9 / 3 = 3.
        rows = (n + 2) / 3;
        columns = 3;
    }
    return true;
}

float WindowSelectWidget::guessBaseAspect(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 1.0f;
    const float ratio = static_cast<float>(width) / static_cast<float>(height);
    if (ratio < kMaxScreenAspect)
        return ratio;
    // The quotient shrinks with each k, so the loop ends. 3840 x 1080 has a ratio of 3.56 and
    // yields 1.78 at k = 2; 5760 x 1080 yields 1.78 at k = 3.
    for (int k = 2;; ++k)
        if (ratio / static_cast<float>(k) <= kMaxScreenAspect)
            return ratio / static_cast<float>(k);
}

QSize WindowSelectWidget::thumbSizeFor(const QSize& viewSize, const QSize& base, float& aspect)
{
    const int w = viewSize.width();
    const int h = viewSize.height();
    // A view more than twice as wide as high keeps the base height and gets its width from the
    // aspect: 2560 x 1080 gives 2.37 / 2 = 1.185, so a base of 180 x 180 becomes 213 x 180.
    if (h > 0 && static_cast<float>(w) / static_cast<float>(h) > 2.0f) {
        aspect = guessBaseAspect(w, h);
        return QSize(static_cast<int>(static_cast<float>(base.height()) * aspect), base.height());
    }
    // Here the arguments are swapped, so aspect is height over width: 1920 x 1080 gives 0.5625 and
    // a picture of 180 x 101. An empty view size gives 1, a square on the base width.
    aspect = guessBaseAspect(h, w);
    return QSize(base.width(), static_cast<int>(static_cast<float>(base.width()) * aspect));
}

// ---- building ----

void WindowSelectWidget::initWidget()
{
    m_viewCount = static_cast<int>(m_views.size());
    selectThumbLayout();
    if (m_views.empty())
        return;
    // Must come before the loop, because each thumbnail takes the shared size in its constructor
    // and starts building its picture there.
    selectThumbSize();
    for (int i = 0; i < m_viewCount; ++i) {
        DisplayView* view = m_views[static_cast<std::size_t>(i)];
        auto* thumb = new WindowThumbWidget(i, view ? view->session().getDisplayModel() : nullptr, this, nullptr);
        const bool connected = view && m_director && m_director->isConnected(view);
        thumb->setConnected(connected);
        // An explicitly hidden child stays hidden when the picker is shown; slotThumbReady shows
        // it once its picture has arrived.
        thumb->hide();
        m_thumbs.push_back(thumb);
        m_viewThumbs[view] = thumb;
        m_thumbViews[thumb] = view;
        connect(thumb, &WindowThumbWidget::signalSelectThumb, this,
                qOverload<WindowThumbWidget*>(&WindowSelectWidget::slotSelectThumb));
        connect(thumb, &WindowThumbWidget::signalThumbReady, this, &WindowSelectWidget::slotThumbReady);
        // Disconnected windows keep their place and number in the grid but stay out of the ring,
        // so Tab passes over them.
        if (connected)
            m_ring.push_back(thumb);
    }
    placeThumbs();
    selectInitialThumb();
}

void WindowSelectWidget::selectThumbLayout()
{
    // No views at all is not reported: the grid stays at -1 without a warning or a signal.
    if (thumbLayout(m_viewCount, m_rows, m_columns) || m_viewCount == 0)
        return;
    ZLOG_WARN("WindowSelectWidget::selectThumbLayout: can't handle more than 9 windows");
    // Reported once the caller has connected to the signal.
    QMetaObject::invokeMethod(
        this, [this] { emit signalWindowSelected(nullptr); }, Qt::QueuedConnection);
}

void WindowSelectWidget::selectThumbSize()
{
    const DisplayView* first = m_views.front();
    const QSize viewSize = first ? first->size() : QSize();
    const QSize size = thumbSizeFor(
        viewSize, QSize(WindowThumbWidget::ThumbWidth, WindowThumbWidget::ThumbHeight), m_aspect);
    m_thumbWidth = size.width();
    m_thumbHeight = size.height();
    WindowThumbWidget::setThumbSize(m_thumbWidth, m_thumbHeight);
}

void WindowSelectWidget::placeThumbs()
{
    std::size_t next = 0;
    int y = kGap;
    for (int row = 0; row < m_rows && next < m_thumbs.size(); ++row) {
        int x = kGap;
        int rowHeight = 0;
        for (int column = 0; column < m_columns && next < m_thumbs.size(); ++column) {
            WindowThumbWidget* thumb = m_thumbs[next++];
            thumb->move(x, y);
            x += thumb->width() + kGap;
            rowHeight = thumb->height();
            m_maxThumbWidgetWidth = std::max(m_maxThumbWidgetWidth, thumb->width());
            m_maxThumbWidgetHeight = std::max(m_maxThumbWidgetHeight, thumb->height());
        }
        // The rows are filled from left to right, and the next row starts below the height of the
        // last thumbnail placed in this one.
        y += rowHeight + kGap;
    }
}

void WindowSelectWidget::selectInitialPosition()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize desktop = screen ? screen->virtualSize() : QSize();
    const int W = desktop.width();
    const int H = desktop.height();
    const int w = width();
    const int h = height();
    if (W <= 0 || H <= 0) {
        setGeometry(0, 0, w, h);
        return;
    }
    const QPoint pointer = QCursor::pos();
    const float q = static_cast<float>(W / H);
    const float b = guessBaseAspect(W, H);
    const int n = static_cast<int>((q + 0.9999f) / b);
    int x = (W - w) / 2;
    int y = (H - h) / 2;
    if (n > 1 && q > kMaxScreenAspect) {
        const int c = W / n;
        // Adding c before the division and taking it off afterwards also rounds pointers from -c
        // to -1 down to the column left of the origin. For 3840 x 1080, n is 2 and c is 1920; a
        // pointer at x = 2500 gives an offset of 1920, so a frame 436 wide lands at 742 + 1920 =
        // 2662.
        x = (c - w) / 2 + ((pointer.x() + c) / c) * c - c;
    } else if (n > 1) {
        const int r = H / n;
        y = (r - h) / 2 + ((pointer.y() + r) / r) * r - r;
    }
    setGeometry(x, y, w, h);
}

// ---- selection ----

void WindowSelectWidget::selectInitialThumb()
{
    // With no connected window m_currentThumb stays null, and emitSelection then reports a null
    // view.
    if (m_ring.empty())
        return;
    m_currentThumb = m_ring.front();
    m_currentThumb->highlight(true);
    for (DisplayView* view : m_views) {
        const auto thumb = m_viewThumbs.find(view);
        if (view && view->hasFocus() && thumb != m_viewThumbs.end() &&
            std::find(m_ring.begin(), m_ring.end(), thumb->second) != m_ring.end()) {
            // Starts the highlight on the view that has the focus, so the first Tab goes to the
            // one after it. The loop ends because the thumbnail was found in the ring just above.
            while (m_ring.front() != thumb->second)
                selectNextThumb();
            return;
        }
    }
}

void WindowSelectWidget::selectNextThumb()
{
    if (m_ring.empty())
        return;
    // The front goes to the back and the new front is selected: 1 2 3 becomes 2 3 1 with 2
    // highlighted.
    m_ring.push_back(m_ring.front());
    m_ring.pop_front();
    slotSelectThumb(m_ring.front());
}

void WindowSelectWidget::rotateTo(WindowThumbWidget* thumb)
{
    if (std::find(m_ring.begin(), m_ring.end(), thumb) == m_ring.end())
        return;
    while (m_ring.front() != thumb) {
        m_ring.push_back(m_ring.front());
        m_ring.pop_front();
    }
}

void WindowSelectWidget::slotSelectThumb(WindowThumbWidget* thumb)
{
    // The old highlight is cleared first, so selecting the current thumbnail again leaves it
    // highlighted.
    if (m_currentThumb)
        m_currentThumb->highlight(false);
    thumb->highlight(true);
    m_currentThumb = thumb;
}

void WindowSelectWidget::slotSelectThumb(int index)
{
    const auto found = std::find_if(m_thumbs.begin(), m_thumbs.end(),
                                    [index](const WindowThumbWidget* t) { return t->index() == index; });
    if (found == m_thumbs.end())
        return;
    DisplayView* view = m_thumbViews[*found];
    // The director is asked again, because a window may have lost its connection since the ring
    // was built.
    if (!view || !m_director || !m_director->isConnected(view))
        return;
    slotSelectThumb(*found);
    // Brings the ring in line with the choice, so that Tab continues from this thumbnail.
    rotateTo(*found);
}

void WindowSelectWidget::slotThumbReady(WindowThumbWidget* thumb)
{
    thumb->show();
}

void WindowSelectWidget::emitSelection()
{
    const auto view = m_thumbViews.find(m_currentThumb);
    emit signalWindowSelected(view != m_thumbViews.end() ? view->second : nullptr);
}

void WindowSelectWidget::mouseDoubleClickEvent(QMouseEvent*)
{
    // Thumbnails ignore double clicks, which therefore arrive here; on a connected thumbnail the
    // first click has already selected it.
    emitSelection();
}

void WindowSelectWidget::keyReleaseEvent(QKeyEvent* event)
{
    const int key = event->key();
    const int digit = key - Qt::Key_0;
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
        selectNextThumb();
    else if (digit >= 1 && digit <= static_cast<int>(m_thumbs.size()))
        slotSelectThumb(digit - 1);
    else
        emitSelection();
}

} // namespace Receiver
