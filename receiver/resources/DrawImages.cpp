// Draws the session windows' pictures into a folder as PNG files: the toolbar's
// button icons (24 x 24, plain and pushed) and the connection-warning overlay.
// Run by the build: draw-receiver-images FOLDER...
// Plain QImage painting: no display and no application object needed.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QString>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Drawing = std::function<void(QPainter&)>;

const QColor white(255, 255, 255);
const QColor lightBlue(191, 214, 255);
const QColor darkBlue(0, 46, 127);

QPen pen(const QColor& colour, double width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A red disc with a white switch-off sign.
void disconnectIcon(QPainter& p)
{
    p.setPen(pen(white, 1.2));
    p.setBrush(QColor(214, 52, 40));
    p.drawEllipse(QRectF(2, 2, 20, 20));
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(white, 2.4));
    p.drawArc(QRectF(6.5, 7, 11, 11), 120 * 16, 300 * 16);
    p.drawLine(QPointF(12, 5.5), QPointF(12, 12));
}

// Three key caps in a row, the last one red: a key combination.
void ctrlAltDelIcon(QPainter& p)
{
    p.setPen(pen(darkBlue, 1));
    const QColor caps[] = {white, white, QColor(255, 120, 100)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(caps[i]);
        p.drawRoundedRect(QRectF(0.5 + i * 8, 6.5, 7, 11), 1.5, 1.5);
        p.setPen(pen(QColor(120, 140, 180), 1));
        p.drawLine(QPointF(2.5 + i * 8, 15), QPointF(5.5 + i * 8, 15));
        p.setPen(pen(darkBlue, 1));
    }
}

// A window with a title bar.
void bordersIcon(QPainter& p)
{
    p.setPen(pen(white, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(3.5, 4.5, 17, 15));
    p.fillRect(QRectF(3.5, 4.5, 17, 4), white);
    p.fillRect(QRectF(5, 10, 14, 8), QColor(120, 170, 255));
}

// A horseshoe magnet pulling at an edge.
void snapIcon(QPainter& p)
{
    QPainterPath magnet;
    magnet.moveTo(5, 4);
    magnet.lineTo(5, 12);
    magnet.arcTo(QRectF(5, 5, 14, 14), 180, 180);
    magnet.lineTo(19, 4);
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(QColor(220, 40, 40), 4));
    p.drawPath(magnet);
    p.setPen(pen(white, 4));
    p.drawLine(QPointF(5, 3.5), QPointF(5, 6));
    p.drawLine(QPointF(19, 3.5), QPointF(19, 6));
    p.setPen(pen(lightBlue, 1.5));
    p.drawLine(QPointF(2, 1), QPointF(22, 1));
}

// The pushed form: the same picture on a sunken, lighter plate.
Drawing pushed(const Drawing& icon)
{
    return [icon](QPainter& p) {
        p.setPen(pen(darkBlue, 1));
        p.setBrush(QColor(80, 150, 255));
        p.drawRoundedRect(QRectF(0.5, 0.5, 23, 23), 3, 3);
        p.setPen(pen(QColor(0, 23, 63), 1.5));
        p.drawLine(QPointF(2, 1.5), QPointF(22, 1.5));
        p.drawLine(QPointF(1.5, 2), QPointF(1.5, 22));
        icon(p);
    };
}

// A yellow warning triangle with an exclamation mark, for a connection in trouble.
void connectionWarning(QPainter& p)
{
    QPainterPath triangle;
    triangle.moveTo(48, 6);
    triangle.lineTo(91, 86);
    triangle.lineTo(5, 86);
    triangle.closeSubpath();
    p.setPen(pen(QColor(40, 30, 0), 5));
    p.setBrush(QColor(255, 204, 0));
    p.drawPath(triangle);
    p.setPen(pen(QColor(40, 30, 0), 10));
    p.drawLine(QPointF(48, 32), QPointF(48, 60));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 30, 0));
    p.drawEllipse(QPointF(48, 73), 5.5, 5.5);
}

bool save(const QString& folder, const char* name, int size, const Drawing& draw)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    painter.end();
    const QString path = folder + QLatin1Char('/') + QLatin1String(name);
    if (image.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "draw-receiver-images: cannot write %s\n", path.toLocal8Bit().constData());
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: draw-receiver-images FOLDER...\n");
        return 2;
    }
    struct Picture
    {
        const char* name;
        int size;
        Drawing draw;
    };
    const std::vector<Picture> pictures = {
        {"tbDisconnect.png", 24, disconnectIcon},
        {"tbCtrlAltDel.png", 24, ctrlAltDelIcon},
        {"tbBorders.png", 24, bordersIcon},
        {"tbBordersPushed.png", 24, pushed(bordersIcon)},
        {"tbSnap.png", 24, snapIcon},
        {"tbSnapPushed.png", 24, pushed(snapIcon)},
        {"connectionWarning.png", 96, connectionWarning},
    };
    bool ok = true;
    for (int i = 1; i < argc; ++i)
        for (const Picture& picture : pictures)
            ok = save(QString::fromLocal8Bit(argv[i]), picture.name, picture.size, picture.draw) && ok;
    return ok ? 0 : 1;
}
