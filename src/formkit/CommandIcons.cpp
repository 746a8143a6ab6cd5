// The drawn command pictures (see the header).
#include "formkit/CommandIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace temvora {

namespace {

// A printer on a 32-unit square: the sheet waiting at the back, the body, the
// printed sheet coming out at the front with two lines of text, a green lamp.
QPixmap drawPrinter(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    const QColor line(0x2b, 0x33, 0x40);
    p.setPen(QPen(line, 1.4));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 2.5, 14, 10));
    QLinearGradient body(0, 11, 0, 24);
    body.setColorAt(0, QColor(0x8a, 0x9b, 0xb3));
    body.setColorAt(1, QColor(0x4a, 0x5a, 0x72));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(2.5, 11, 27, 13), 2.5, 2.5);
    p.setBrush(line);
    p.drawRect(QRectF(7, 19.5, 18, 1.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(8.5, 20, 15, 9.5));
    p.setPen(QPen(QColor(0x3a, 0x6e, 0xc0), 1.4));
    p.drawLine(QPointF(11, 23.5), QPointF(21, 23.5));
    p.drawLine(QPointF(11, 26.5), QPointF(18, 26.5));
    p.setPen(QPen(line, 1));
    p.setBrush(QColor(0x3c, 0xc8, 0x4b));
    p.drawEllipse(QPointF(25.5, 15), 1.6, 1.6);
    return pixmap;
}

} // namespace

QIcon PrinterIcon()
{
    QIcon icon;
    for (int size : {16, 20, 24, 32, 48})
        icon.addPixmap(drawPrinter(size));
    return icon;
}

QIcon CommandPicture(const QStyle* style, QStyle::StandardPixmap picture)
{
    if (picture == PrinterPicture)
        return PrinterIcon();
    return style->standardIcon(picture);
}

} // namespace temvora
