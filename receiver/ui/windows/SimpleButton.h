#pragma once

#include <QAbstractButton>
#include <QIcon>
#include <QPixmap>

class QPainter;

namespace Receiver {

// A flat two-state picture button (the panel's mute buttons): the icon's On
// picture while it is on, its Off picture otherwise, drawn at (2, 2) with no
// frame. What it shows follows setOn, which its listener calls after a click.
// Threads: GUI thread. Ownership: its parent.
class SimpleButton final : public QAbstractButton
{
    Q_OBJECT

public:
    // The largest picture drawn.
    static constexpr int MaxPicture = 36;

    SimpleButton(QWidget* parent, const char* name);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Keeps the icon set and uses it from the next setOn or setEnabled.
    virtual void setIcons(const QIcon& icons);
    // The picture drawn now (null until one was chosen).
    const QPixmap& picture() const { return m_picture; }

public slots:
    // On (down and checked, without a toggle) or off; then the picture.
    void setOn(bool on);
    // Enables or disables the button; then the picture.
    void setEnabled(bool enabled);

protected:
    void paintEvent(QPaintEvent* event) override;
    virtual void drawButton(QPainter* painter);
    virtual void drawButtonLabel(QPainter* painter);

private:
    void choosePicture();

    QIcon m_icons;
    QPixmap m_picture;
};

} // namespace Receiver
