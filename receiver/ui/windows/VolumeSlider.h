#pragma once

#include <QAbstractSlider>
#include <QTimer>

class QLabel;

namespace Receiver {

// The control panel's speaker volume (0 to 100): a wedge filling from left to
// right, stepped by 10 with a click or while the button is held (200 ms, then
// every 100 ms), dragged to a value, with the value in a tool tip while the
// button is down. volumeChanged() ends every mouse interaction.
// Threads: GUI thread. Ownership: its parent; the tip window is owned here.
class VolumeSlider final : public QAbstractSlider
{
    Q_OBJECT

public:
    static constexpr int FirstTickMs = 200;
    static constexpr int RepeatMs = 100;

    explicit VolumeSlider(QWidget* parent = nullptr);
    ~VolumeSlider() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void volumeChanged();

public slots:
    // One tick of the held button: the first shows the tip, each later one steps.
    void timerFired();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void sliderChange(SliderChange change) override;

private:
    int valueAt(int x) const;
    void step();

    bool m_isDragging = false;
    bool m_isUpward = true;
    QTimer m_timer;
    int m_ticks = 0;
    QLabel* m_tip;
};

} // namespace Receiver
