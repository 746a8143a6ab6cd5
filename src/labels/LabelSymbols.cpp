// libzint symbols for the designer.
#include "labels/LabelSymbols.h"

#include <QFont>
#include <QPainter>
#include <QRectF>
#include <zint.h>

namespace temvora::labels {

namespace {
// The match is case-sensitive. EAN13 maps to libzint's EANX, which picks the EAN variant from the
// number of digits in the data.
int symbologyOf(const QString& type)
{
    if (type == QLatin1String("Code39"))
        return BARCODE_CODE39;
    if (type == QLatin1String("Code93"))
        return BARCODE_CODE93;
    if (type == QLatin1String("EAN13"))
        return BARCODE_EANX;
    if (type == QLatin1String("QRCode"))
        return BARCODE_QRCODE;
    return BARCODE_CODE128;
}
} // namespace

SymbolMatrix EncodeSymbol(const QString& type, const QString& data)
{
    SymbolMatrix m;
    const int symbology = symbologyOf(type);
    // QR is the only matrix type symbologyOf can return, so every other type is kept as one row
    // and stretched when painted.
    m.linear = symbology != BARCODE_QRCODE;
    zint_symbol* symbol = ZBarcode_Create();
    if (!symbol) {
        m.error = QStringLiteral("libzint");
        return m;
    }
    symbol->symbology = symbology;
    // Has to agree with toUtf8 below: this mode makes libzint read the input bytes as UTF-8.
    symbol->input_mode = UNICODE_MODE;
    const QByteArray bytes = data.toUtf8();
    const int rc = ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()));
    // Codes below ZINT_ERROR are warnings that still leave a usable symbol. The reason is copied
    // out of errtxt before the symbol that owns it is deleted.
    if (rc >= ZINT_ERROR || symbol->rows <= 0 || symbol->width <= 0) {
        m.error = QString::fromLatin1(symbol->errtxt);
        ZBarcode_Delete(symbol);
        return m;
    }
    m.ok = true;
    m.rows = m.linear ? 1 : symbol->rows;
    m.columns = symbol->width;
    m.dark.assign(size_t(m.rows) * size_t(m.columns), 0);
    // libzint packs eight modules to a byte, lowest bit first: column 10 is bit 2 of byte 1. Here
    // each module gets its own byte.
    for (int r = 0; r < m.rows; ++r)
        for (int c = 0; c < m.columns; ++c)
            m.dark[size_t(r) * size_t(m.columns) + size_t(c)] = (symbol->encoded_data[r][c >> 3] >> (c & 7)) & 1;
    ZBarcode_Delete(symbol);
    return m;
}

void PaintSymbol(QPainter& painter, const QRectF& rect, const SymbolMatrix& symbol, const QString& text,
                 bool humanReadable)
{
    painter.save();
    painter.fillRect(rect, Qt::white);
    if (!symbol.ok || symbol.columns == 0) {
        painter.setPen(QPen(Qt::darkRed, 0));
        painter.drawRect(rect);
        painter.drawLine(rect.topLeft(), rect.bottomRight());
        painter.drawLine(rect.bottomLeft(), rect.topRight());
        if (!symbol.error.isEmpty()) {
            QFont f = painter.font();
            f.setPixelSize(qMax(1, int(rect.height() / 5)));
            painter.setFont(f);
            painter.drawText(rect, Qt::AlignCenter | Qt::TextWordWrap, symbol.error);
        }
        painter.restore();
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    if (symbol.linear) {
        QRectF bars = rect;
        if (humanReadable && !text.isEmpty()) {
            // The text strip takes at most a third of the height, and less when the text is long
            // for the width. For 12 characters in a 120 x 60 rectangle, 120 / 12 * 1.6 = 16 is
            // below 20, so the bars keep 44.
            const qreal textHeight = qMin(rect.height() / 3, rect.width() / qMax<qsizetype>(text.size(), 1) * 1.6);
            bars.setBottom(rect.bottom() - textHeight);
            QFont f(QStringLiteral("Sans Serif"));
            f.setPixelSize(qMax(1, int(textHeight * 0.85)));
            painter.setFont(f);
            painter.setPen(Qt::black);
            painter.drawText(QRectF(rect.left(), bars.bottom(), rect.width(), textHeight), Qt::AlignCenter, text);
            painter.setPen(Qt::NoPen);
        }
        const qreal module = bars.width() / symbol.columns;
        int c = 0;
        while (c < symbol.columns) {
            if (!symbol.isDark(0, c)) {
                ++c;
                continue;
            }
            // Neighbouring dark modules are drawn as one rectangle, so that no light seam shows
            // inside a wide bar when the module width is fractional.
            int end = c;
            while (end < symbol.columns && symbol.isDark(0, end))
                ++end;
            painter.drawRect(QRectF(bars.left() + c * module, bars.top(), (end - c) * module, bars.height()));
            c = end;
        }
    } else {
        // Modules stay square and the symbol is centred: 25 x 25 modules in a 100 x 50 rectangle
        // give a module of 2 and a left margin of 25.
        const qreal side = qMin(rect.width(), rect.height());
        const qreal module = side / qMax(symbol.columns, symbol.rows);
        const QPointF origin(rect.left() + (rect.width() - module * symbol.columns) / 2,
                             rect.top() + (rect.height() - module * symbol.rows) / 2);
        for (int r = 0; r < symbol.rows; ++r)
            for (int c = 0; c < symbol.columns; ++c)
                if (symbol.isDark(r, c))
                    painter.drawRect(QRectF(origin.x() + c * module, origin.y() + r * module, module, module));
    }
    painter.restore();
}

} // namespace temvora::labels
