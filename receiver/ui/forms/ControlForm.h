#pragma once

#include "ControlFormWidget.h"

#include <QSize>
#include <QWidget>

class Ui_OptionsWidget;

namespace Receiver {

class DialogPrivate;

// The control panel's frame: a widget carrying the panel form, and the option
// tabs as an extension that opens below it (or to its right), growing the window
// to make room and shrinking it back when it closes. optionsPB opens and closes it.
// Threads: GUI thread. Ownership: the form's widgets, the extension and the
// option form belong to the frame.
class ControlForm : public QWidget, public Ui::ControlFormWidget
{
    Q_OBJECT

public:
    explicit ControlForm(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~ControlForm() override;

    // Deletes the previous extension; a new one becomes the frame's hidden child.
    void setExtension(QWidget* extension);
    QWidget* extension() const;
    void setOrientation(Qt::Orientation orientation);
    // The option tabs' widgets.
    Ui_OptionsWidget& options() const { return *m_options; }

public slots:
    // Opens (true) or closes (false) the extension; while the frame is hidden, or
    // when the extension already is so, only the request is kept.
    void showExtension(bool show);

private:
    Ui_OptionsWidget* m_options;
    QWidget* m_extensionWidget;
    DialogPrivate* m_private;
};

} // namespace Receiver
