#pragma once

#include "ViewFixture.h"

#include "StubDirector.h"
#include "WindowSelectWidget.h"

#include <memory>
#include <set>
#include <vector>

namespace Receiver {
class WindowThumbWidget;
}

namespace ViewTest {

// A picker's thumbnails (its Qt children), in the order of their views.
std::vector<Receiver::WindowThumbWidget*> thumbsOf(const Receiver::WindowSelectWidget& picker);
// Waits until every thumbnail of picker has its picture (a thumbnail shows
// itself once its picture is ready, and draws nothing before).
bool thumbsReady(const Receiver::WindowSelectWidget& picker);
// The index of the thumbnail drawn highlighted (in its red frame), once every
// thumbnail has its picture; -1 when none is.
int highlightedThumb(const Receiver::WindowSelectWidget& picker);
// Where a shown picker's top-left corner is on the X server's root window.
QPoint placeOnServer(const Receiver::WindowSelectWidget& picker);

// A director that says which views' sessions are connected.
class ConnectedViews final : public StubDirector
{
public:
    bool isConnected(Receiver::DisplayView* view) override { return connected.count(view) > 0; }

    std::set<Receiver::DisplayView*> connected;
};

// Sessions with display views of a chosen size (no windows), for pickers of them.
class PickerFixture
{
public:
    PickerFixture();
    ~PickerFixture();
    PickerFixture(const PickerFixture&) = delete;
    PickerFixture& operator=(const PickerFixture&) = delete;

    // count views of width x height, the first connected ones as said.
    void makeViews(int count, int width, int height, int connectedCount);
    // Fills view i's frame buffer with pixel.
    void fill(int i, uint32_t pixel);

    std::vector<Receiver::DisplayView*> views;
    ConnectedViews director;

private:
    std::vector<std::unique_ptr<ScriptedSession>> m_sessions;
    int m_savedThumbWidth;
    int m_savedThumbHeight;
};

} // namespace ViewTest
