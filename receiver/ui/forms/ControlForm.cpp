/*
 * Hosts the panel form and opens or closes the option tabs as an extension next to it. The
 * constructor builds both forms and lets the options button drive showExtension. Opening saves the
 * frame's size limits, suspends its layout and fixes a larger size; closing undoes this from the
 * saved values.
 */
#include "ControlForm.h"

#include "OptionsWidget.h"

#include <QLayout>
#include <QPushButton>

#include <algorithm>

namespace Receiver {

// The extension's state: where it opens, and the frame's sizes before it opened.
class DialogPrivate final : public QObject
{
public:
    Qt::Orientation orientation = Qt::Vertical;
    QWidget* extension = nullptr;
    bool showFlag = false;
    // The three sizes are written on opening and read on closing.
    QSize size;
    QSize minimumSize;
    QSize maximumSize;
};

ControlForm::ControlForm(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), m_options(new Ui_OptionsWidget()), m_private(new DialogPrivate())
{
    setupUi(this);
    m_extensionWidget = new QWidget(this);
    m_options->setupUi(m_extensionWidget);
    setExtension(m_extensionWidget);
    setOrientation(Qt::Vertical);
    // The button's checked state is passed on as show.
    connect(optionsPB, &QPushButton::toggled, this, &ControlForm::showExtension);
}

ControlForm::~ControlForm()
{
    // The extension widget is not deleted by this; as a child of the frame it goes with the
    // QWidget base.
    delete m_private;
    delete m_options;
}

void ControlForm::setExtension(QWidget* extension)
{
    delete m_private->extension;
    m_private->extension = extension;
    if (!extension)
        return;
    if (extension->parentWidget() != this)
        extension->setParent(this);
    // An explicitly hidden child stays hidden when the frame itself is shown.
    extension->hide();
}

QWidget* ControlForm::extension() const
{
    return m_private->extension;
}

void ControlForm::setOrientation(Qt::Orientation orientation)
{
    m_private->orientation = orientation;
}

void ControlForm::showExtension(bool show)
{
    DialogPrivate& d = *m_private;
    d.showFlag = show;
    if (!d.extension || isHidden() || (isWindow() && !isVisible()) || d.extension->isVisible() == show)
        return;
    if (show) {
        // Saved before setFixedSize below, which overwrites both the minimum and the maximum.
        d.size = size();
        d.minimumSize = minimumSize();
        d.maximumSize = maximumSize();
        // An active layout would stretch the panel over the enlarged frame and the extension's
        // area.
        if (layout())
            layout()->setEnabled(false);
        const QSize s = d.extension->sizeHint()
                            .expandedTo(d.extension->minimumSize())
                            .boundedTo(d.extension->maximumSize());
        if (d.orientation == Qt::Vertical) {
            // Example: a 519 x 299 frame and a 600 x 200 extension give w = 600, the extension at
            // (0, 299) and a frame fixed at 600 x 499.
            const int w = std::max(width(), s.width());
            d.extension->setGeometry(0, height(), w, s.height());
            setFixedSize(w, height() + s.height());
        } else {
            const int h = std::max(height(), s.height());
            d.extension->setGeometry(width(), 0, s.width(), h);
            setFixedSize(width() + s.width(), h);
        }
        d.extension->show();
    } else {
        d.extension->hide();
        // The limits are restored before resize, since the fixed size would otherwise block
        // shrinking. The layout resumes last, at the old size.
        setMinimumSize(d.minimumSize.expandedTo(QSize(1, 1)));
        setMaximumSize(d.maximumSize);
        resize(d.size);
        if (layout())
            layout()->setEnabled(true);
    }
}

} // namespace Receiver
