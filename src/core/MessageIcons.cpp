// The drawn pictures of the message boxes (MessageIcons.h).
#include "core/MessageIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace temvora {

namespace {

// A disc in the picture's colour, lighter towards its upper left.
void drawDisc(QPainter& p, const QColor& colour)
{
    // The shade is full colour from radius 20 outwards. The rim lies at most about 21.7 units from
    // (12, 10), so only the lower right edge reaches the plain colour and the rest stays lighter.
    QRadialGradient shade(QPointF(12, 10), 20);
    shade.setColorAt(0, colour.lighter(135));
    shade.setColorAt(1, colour);
    p.setPen(QPen(colour.darker(135), 1));
    p.setBrush(shade);
    // The pen is centred on the edge, so the one-unit outline spans 1 to 31 and stays inside the
    // 32-unit square.
    p.drawEllipse(QRectF(1.5, 1.5, 29, 29));
}

// The pictures on a 32-unit square.
void drawPicture(QPainter& p, MsgIcon icon)
{
    const QColor white(Qt::white);
    switch (icon) {
    case MsgIcon::Information: {
        drawDisc(p, QColor(0x2a, 0x6c, 0xd2));
        // drawDisc leaves its outline pen and gradient brush set on the painter, so both are
        // replaced before the white parts are drawn.
        p.setPen(Qt::NoPen);
        p.setBrush(white);
        p.drawEllipse(QPointF(16, 9.5), 2.4, 2.4);
        p.drawRoundedRect(QRectF(13.9, 13.5, 4.2, 12), 1.6, 1.6);
        break;
    }
    case MsgIcon::Question: {
        drawDisc(p, QColor(0x2a, 0x6c, 0xd2));
        QPainterPath hook;
        hook.moveTo(11.2, 12.4);
        hook.cubicTo(11.2, 8.6, 13.6, 6.8, 16.2, 6.8);
        hook.cubicTo(19.2, 6.8, 21.2, 8.8, 21.2, 11.4);
        hook.cubicTo(21.2, 15.8, 16.2, 15.6, 16.2, 20.2);
        // Without this the open curve would be filled with the disc's gradient, since a brush
        // fills an open path as if it were closed.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(white, 3.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(hook);
        p.setPen(Qt::NoPen);
        p.setBrush(white);
        p.drawEllipse(QPointF(16.2, 25), 2.3, 2.3);
        break;
    }
    case MsgIcon::Exclamation: {
        QPainterPath triangle;
        triangle.moveTo(16, 2.5);
        triangle.lineTo(30, 28.5);
        triangle.lineTo(2, 28.5);
        triangle.closeSubpath();
        QLinearGradient shade(0, 2, 0, 29);
        shade.setColorAt(0, QColor(0xff, 0xd5, 0x4f));
        shade.setColorAt(1, QColor(0xf0, 0xa8, 0x10));
        p.setPen(QPen(QColor(0xb0, 0x78, 0x00), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(shade);
        p.drawPath(triangle);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x20, 0x20, 0x20));
        p.drawRoundedRect(QRectF(14.1, 10, 3.8, 10.5), 1.5, 1.5);
        p.drawEllipse(QPointF(16, 24), 2.1, 2.1);
        break;
    }
    case MsgIcon::Critical: {
        drawDisc(p, QColor(0xd3, 0x2f, 0x2f));
        p.setPen(QPen(white, 3.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10.5, 10.5), QPointF(21.5, 21.5));
        p.drawLine(QPointF(21.5, 10.5), QPointF(10.5, 21.5));
        break;
    }
    case MsgIcon::None:
        break;
    }
}

} // namespace

QPixmap MessageIconPixmap(MsgIcon icon, int side, qreal pixelRatio)
{
    if (icon == MsgIcon::None || side <= 0)
        return QPixmap();
    const qreal ratio = pixelRatio > 0 ? pixelRatio : 1.0;
    // Rounded up so that a fractional size loses no edge: side 33 at ratio 1.25 is 41.25 and gives
    // 42 pixels.
    const int pixels = int(std::ceil(side * ratio));
    QPixmap pixmap(pixels, pixels);
    // A new pixmap's contents are undefined; the area round the picture must let the box's
    // background through.
    pixmap.fill(Qt::transparent);
    {
        // The block ends the painter before the pixmap is changed and returned.
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // The pixmap still has ratio 1 here, so the scale goes straight to device pixels: side 32
        // at 1.5 gives 48 pixels and a factor of 1.5.
        p.scale(pixels / 32.0, pixels / 32.0);
        drawPicture(p, icon);
    }
    // Set only after painting: a painter opened on a pixmap that carries a ratio applies it too,
    // and the picture would be enlarged twice.
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

} // namespace temvora
