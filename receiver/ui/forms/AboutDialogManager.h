#pragma once

#include "AboutDialog.h"

#include <QDialog>

namespace ZyrUtilities {
class TextViewer;
}

namespace Receiver {

// The about box: the receiver's picture, product name, version, build date and
// legal notice (plain text), and "View License", which opens the licence text in
// a viewer of its own. Hiding the box closes the viewer.
// Threads: GUI thread. Ownership: its parent (the control panel); the licence
// viewer is its child, made on first use and reused.
class AboutDialogManager final : public QDialog, public Ui::AboutDialog
{
    Q_OBJECT

public:
    AboutDialogManager(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);

    // The licence document: "LICENSE.txt", relative, so read from the working
    // directory; also the viewer's title.
    static QString licensePath();
    // The about text: product name, version, "Build Date:" and date code, notice.
    static QString aboutText();
    // The licence viewer, null until "View License" was first pressed.

public slots:
    void slotDisplayLicense();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    ZyrUtilities::TextViewer* m_viewer = nullptr;
};

} // namespace Receiver
