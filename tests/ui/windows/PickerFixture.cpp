/*
 * Builds the sessions and display views a window picker is tested with, and reads back from a
 * picker what is on show. makeViews appends to the sessions, the views and the director's
 * connected set together, so fill reaches a view's frame buffer through the session of the same
 * index. Of the free functions, highlightedThumb reads pixels only after thumbsReady has seen the
 * thumbnails appear.
 */
#include "PickerFixture.h"

#include "DisplayModel.h"
#include "WindowThumbWidget.h"

#include <QImage>
#include <QTest>
#include <QX11Info>

#include <algorithm>

#include <X11/Xlib.h>

namespace ViewTest {

PickerFixture::PickerFixture()
    : m_savedThumbWidth(Receiver::WindowThumbWidget::ThumbWidth),
      m_savedThumbHeight(Receiver::WindowThumbWidget::ThumbHeight)
{
    // Every picker starts from the class-wide size the one before it left.
    Receiver::WindowThumbWidget::setThumbSize(180, 180);
}

PickerFixture::~PickerFixture()
{
    views.clear();
    m_sessions.clear(); // with the views no window took
    Receiver::WindowThumbWidget::setThumbSize(m_savedThumbWidth, m_savedThumbHeight);
}

void PickerFixture::makeViews(int count, int width, int height, int connectedCount)
{
    // A second call appends, and i starts at 0 again: with count 3 and connectedCount 2, the first
    // two views of that call are connected.
    for (int i = 0; i < count; ++i) {
        m_sessions.emplace_back();
        Receiver::DisplayView* view = makeSessionWithView(m_sessions.back());
        m_sessions.back()->getDisplayModel()->setResolution(width, height);
        views.push_back(view);
        if (i < connectedCount)
            director.connected.insert(view);
    }
    processEvents();
}

void PickerFixture::fill(int i, uint32_t pixel)
{
    Receiver::DisplayModel& model = *m_sessions[static_cast<std::size_t>(i)]->getDisplayModel();
    fillFrame(model, 0, 0, model.getDisplayWidth(), model.getDisplayHeight(), pixel);
}

std::vector<Receiver::WindowThumbWidget*> thumbsOf(const Receiver::WindowSelectWidget& picker)
{
    const auto children =
        picker.findChildren<Receiver::WindowThumbWidget*>(QString(), Qt::FindDirectChildrenOnly);
    std::vector<Receiver::WindowThumbWidget*> thumbs(children.begin(), children.end());
    // Qt's child order changes when a widget is raised or lowered, so the index decides.
    std::sort(thumbs.begin(), thumbs.end(),
              [](const Receiver::WindowThumbWidget* a, const Receiver::WindowThumbWidget* b) {
                  return a->index() < b->index();
              });
    return thumbs;
}

bool thumbsReady(const Receiver::WindowSelectWidget& picker)
{
    // The 10 seconds are per thumbnail, not for the whole picker; without thumbnails the answer is
    // true at once.
    for (const Receiver::WindowThumbWidget* thumb : thumbsOf(picker))
        if (!QTest::qWaitFor([thumb] { return !thumb->isHidden(); }, 10000))
            return false;
    return true;
}

int highlightedThumb(const Receiver::WindowSelectWidget& picker)
{
    // -2 keeps a timeout apart from -1, no highlight.
    if (!thumbsReady(picker))
        return -2;
    // The mask drops the alpha byte: opaque red, 0xFFFF0000, compares as 0xFF0000.
    for (Receiver::WindowThumbWidget* thumb : thumbsOf(picker))
        if ((thumb->grab().toImage().pixel(1, 1) & 0xFFFFFF) == 0xFF0000)
            return thumb->index();
    return -1;
}

QPoint placeOnServer(const Receiver::WindowSelectWidget& picker)
{
    Display* x = QX11Info::display();
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(x, static_cast<Window>(picker.winId()), DefaultRootWindow(x), 0, 0, &rootX, &rootY,
                          &child);
    return QPoint(rootX, rootY);
}

} // namespace ViewTest
