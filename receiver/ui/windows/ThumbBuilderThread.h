#pragma once

#include <QImage>
#include <QSize>
#include <QThread>

class QWidget;

namespace Receiver {

class DisplayModel;

// Makes one thumbnail off the GUI thread: copies the session's frame buffer
// under the display model's lock (the session's image threads write it, and a
// resolution change replaces it), scales the copy to the thumbnail size, and
// posts ThumbBuilderDone to its thumbnail widget.
// Threads: made and waited for on the GUI thread; run() on its own thread.
// image() may be read once the event has arrived.
// Ownership: the thumbnail widget owns it and waits for it before going; the
// model must outlive it (the picker goes before its sessions).
class ThumbBuilderThread final : public QThread
{
public:
    // model may be null (a view without a frame buffer): the picture is black.
    ThumbBuilderThread(QWidget* thumb, DisplayModel* model, QSize size);

    const QImage& image() const { return m_image; }

protected:
    void run() override;

private:
    QImage copyFrame() const;

    QWidget* m_thumb;
    DisplayModel* m_model;
    QSize m_size;
    QImage m_image;
};

} // namespace Receiver
