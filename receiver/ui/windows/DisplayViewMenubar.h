#pragma once

#include "DisplayViewMenubarWidget.h"

#include <QWidget>

namespace Receiver {

// The session toolbar that lies over the top of a session window: the form's
// controls (host label, Disconnect, Ctrl-Alt-Del, Borders, Snap, image quality
// with Boost, bandwidth and update readouts) on a painted blue gradient, always
// 30 pixels high. No control takes the keyboard focus from the session's view.
// The buttons' icons are read from "resources" beside the program at the first
// show. What the controls do is the session window's business.
// Threads: GUI thread. Ownership: the session window (its parent); it owns its
// controls.
class DisplayViewMenubar final : public QWidget, public Ui::DisplayViewMenubarWidget
{
public:
    static constexpr int Height = 30;

    explicit DisplayViewMenubar(QWidget* parent);
    ~DisplayViewMenubar() override;


protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool m_isIconsLoaded = false;
};

} // namespace Receiver
