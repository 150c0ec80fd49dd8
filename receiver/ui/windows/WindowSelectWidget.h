#pragma once

#include <QFrame>
#include <QSize>

#include <list>
#include <map>
#include <vector>

namespace Receiver {

class DisplayView;
class IUiDirector;
class WindowThumbWidget;

// The window picker: a borderless pop-up with a live thumbnail of every session
// window, numbered 1 to 9, laid out in a grid of up to 3 x 3 and placed on the
// screen that holds the pointer. Tab moves the highlight through the connected
// windows, a digit chooses one, a click selects one; any other key or a double
// click activates the highlighted one: signalWindowSelected carries its view.
// More than nine views cannot be laid out: the picker then writes a warning,
// makes their thumbnails without placing them, takes no room and, once its
// caller has connected, reports a null view; it must not be shown.
//
// Threads: GUI thread (the thumbnails' builder threads only post events).
// Ownership: made by ReceiverUiFactory for the UI director, which deletes it
// after its choice (deferred) and before its sessions go; it owns its
// thumbnails; the views and the director are not its own.
class WindowSelectWidget : public QFrame
{
    Q_OBJECT

public:
    WindowSelectWidget(IUiDirector* director, std::vector<DisplayView*> views, QWidget* parent,
                       const char* name);
    ~WindowSelectWidget() override;

    // Whether the views could be laid out (1 to 9 of them).
    bool isLaidOut() const { return m_rows >= 1; }

    // The aspect of one screen of a desktop of width x height: the ratio, divided
    // by 2, 3, ... until it is no longer above 1.8; 1 for an empty size.
    static float guessBaseAspect(int width, int height);

signals:
    void signalWindowSelected(Receiver::DisplayView* view);

public slots:
    void slotSelectThumb(WindowThumbWidget* thumb);
    void slotSelectThumb(int index);
    void slotThumbReady(WindowThumbWidget* thumb);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // The grid for n thumbnails: 1 to 3 in a row, 4 as 2 x 2, 5 and 6 as 2 x 3,
    // 7 to 9 as 3 x 3; false (rows and columns -1) beyond nine or for none.
    static bool thumbLayout(int n, int& rows, int& columns);
    // The thumbnail picture's size for a view of viewSize from the base size: a
    // box of one screen's proportions (aspect stores the aspect chosen).
    static QSize thumbSizeFor(const QSize& viewSize, const QSize& base, float& aspect);

    void initWidget();
    void selectThumbLayout();
    void selectThumbSize();
    void placeThumbs();
    // Centres the frame on the desktop or, when the desktop looks like several
    // screens side by side (or stacked), on the one that holds the pointer; at
    // (0, 0) when there is no desktop.
    void selectInitialPosition();
    void selectInitialThumb();
    void selectNextThumb();
    // Rotates the ring until thumb is at its front (when it is in the ring).
    void rotateTo(WindowThumbWidget* thumb);
    void emitSelection();

    IUiDirector* m_director;
    std::vector<DisplayView*> m_views;
    int m_viewCount = 0;
    std::vector<WindowThumbWidget*> m_thumbs;
    std::map<DisplayView*, WindowThumbWidget*> m_viewThumbs;
    std::map<WindowThumbWidget*, DisplayView*> m_thumbViews;
    std::list<WindowThumbWidget*> m_ring;
    WindowThumbWidget* m_currentThumb = nullptr;
    int m_thumbWidth = 0;
    int m_thumbHeight = 0;
    int m_maxThumbWidgetWidth = 0;
    int m_maxThumbWidgetHeight = 0;
    float m_aspect = 1.0f;
    int m_rows = 0;
    int m_columns = 0;
};

} // namespace Receiver
