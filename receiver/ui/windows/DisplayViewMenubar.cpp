/*
 * Paints the bar's gradient background and gives its buttons their pictures. The constructor
 * builds the child widgets, fits them to their texts and bars them all from keyboard focus, so
 * clicking a button does not take the keys from the widget that has them. Each paint tiles the
 * gradient over the current width, while the button pictures are read from disk at the first show.
 */
#include "DisplayViewMenubar.h"

#include "FormFit.h"

#include <QCoreApplication>
#include <QDir>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace Receiver {

namespace {

// The background: 30 x 30, one colour per row, white at the top through the
// toolbar's blue to black at the bottom.
const char* const gradientXpm[] = {
    "30 30 9 1",
    "a c #ffffff",
    "b c #bfd6ff",
    "c c #7faeff",
    "d c #3f85ff",
    "e c #005cff",
    "f c #0045bf",
    "g c #002e7f",
    "h c #00173f",
    "i c #000000",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
    "cccccccccccccccccccccccccccccc",
    "dddddddddddddddddddddddddddddd",
    "eeeeeeeeeeeeeeeeeeeeeeeeeeeeee",
    "eeeeeeeeeeeeeeeeeeeeeeeeeeeeee",
    "eeeeeeeeeeeeeeeeeeeeeeeeeeeeee",
    "eeeeeeeeeeeeeeeeeeeeeeeeeeeeee",
    "eeeeeeeeeeeeeeeeeeeeeeeeeeeeee",
    "eeeeeeeeeeeeeeeeeeeeeeeeeeeeee",
    "eeeeeeeeeeeeeeeeeeeeeeeeeeeeee",
    "eeeeeeeeeeeeeeeeeeeeeeeeeeeeee",
    "eeeeeeeeeeeeeeeeeeeeeeeeeeeeee",
    "eeeeeeeeeeeeeeeeeeeeeeeeeeeeee",
    "eeeeeeeeeeeeeeeeeeeeeeeeeeeeee",
    "eeeeeeeeeeeeeeeeeeeeeeeeeeeeee",
    "eeeeeeeeeeeeeeeeeeeeeeeeeeeeee",
    "eeeeeeeeeeeeeeeeeeeeeeeeeeeeee",
    "eeeeeeeeeeeeeeeeeeeeeeeeeeeeee",
    "eeeeeeeeeeeeeeeeeeeeeeeeeeeeee",
    "eeeeeeeeeeeeeeeeeeeeeeeeeeeeee",
    "eeeeeeeeeeeeeeeeeeeeeeeeeeeeee",
    "eeeeeeeeeeeeeeeeeeeeeeeeeeeeee",
    "eeeeeeeeeeeeeeeeeeeeeeeeeeeeee",
    "eeeeeeeeeeeeeeeeeeeeeeeeeeeeee",
    "eeeeeeeeeeeeeeeeeeeeeeeeeeeeee",
    "ffffffffffffffffffffffffffffff",
    "gggggggggggggggggggggggggggggg",
    "hhhhhhhhhhhhhhhhhhhhhhhhhhhhhh",
    "iiiiiiiiiiiiiiiiiiiiiiiiiiiiii",
};

// Must equal the width in the XPM header above: paintEvent steps by it, so a larger value would
// leave gaps.
constexpr int gradientWidth = 30;
const QSize iconSize(24, 24);

// The icon of button: the plain picture, and the pushed one while checked.
void loadIcon(QToolButton* button, const QString& plain, const QString& pushed = QString())
{
    // applicationDirPath has no trailing slash, so the names passed in start with one.
    const QString folder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    QIcon icon;
    icon.addFile(folder + plain, iconSize, QIcon::Normal, QIcon::Off);
    // Without a pushed picture only the Off state is filled, and QIcon falls back to it for a
    // checked button.
    if (!pushed.isEmpty())
        icon.addFile(folder + pushed, iconSize, QIcon::Normal, QIcon::On);
    button->setIcon(icon);
    button->setIconSize(iconSize);
}

} // namespace

DisplayViewMenubar::DisplayViewMenubar(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(100, 24);
    setCursor(Qt::ArrowCursor);
    setupUi(this);
    FormFit::fitTexts(this); // the readouts grow to their texts where the font needs it
    setFocusPolicy(Qt::NoFocus);
    // Runs after setupUi because findChildren, which searches nested children too, finds only
    // widgets that already exist.
    for (QWidget* child : findChildren<QWidget*>())
        child->setFocusPolicy(Qt::NoFocus);
}

DisplayViewMenubar::~DisplayViewMenubar() = default;

void DisplayViewMenubar::paintEvent(QPaintEvent*)
{
    const QPixmap gradient(gradientXpm);
    QPainter painter(this);
    // A bar 100 wide gets tiles at 0, 30, 60 and 90, the last one clipped at the edge.
    for (int x = 0; x < width(); x += gradientWidth)
        painter.drawPixmap(x, 0, gradient);
}

void DisplayViewMenubar::showEvent(QShowEvent*)
{
    // Qt sends a show event each time the bar reappears; the flag keeps the files from being read
    // again.
    if (m_isIconsLoaded)
        return;
    m_isIconsLoaded = true;
    loadIcon(disconnectPB, QStringLiteral("/resources/tbDisconnect.png"));
    loadIcon(ctrlAltDelPB, QStringLiteral("/resources/tbCtrlAltDel.png"));
    loadIcon(bordersPB, QStringLiteral("/resources/tbBorders.png"), QStringLiteral("/resources/tbBordersPushed.png"));
    loadIcon(snapPB, QStringLiteral("/resources/tbSnap.png"), QStringLiteral("/resources/tbSnapPushed.png"));
}

} // namespace Receiver
