// Cell formats: merging overrides and showing stored texts.
#include "grid/CellFormat.h"

#include "core/NumberText.h"

#include <QFontMetricsF>
#include <QLocale>
#include <algorithm>

namespace temvora {

// Turns a cell's format into what is painted: overrides are merged, then text and alignment are
// derived from the result, and fonts are shrunk to the space there is. The mask bit alone decides
// whether a field is taken, not its value, so an override can also set false, 0 or an invalid
// colour. displayText and alignment read the fields as they stand and therefore belong after the
// merge. The two font functions use no format and keep no state.
void CellFormat::mergeFrom(const CellFormat& o, std::uint32_t mask)
{
    if (mask & FType) type = o.type;
    if (mask & FDecimals) decimals = o.decimals;
    if (mask & FThousands) thousands = o.thousands;
    if (mask & FItems) comboItems = o.comboItems;
    if (mask & FHAlign) hAlign = o.hAlign;
    if (mask & FVAlign) vAlign = o.vAlign;
    if (mask & FWrap) wrap = o.wrap;
    if (mask & FFontName) fontName = o.fontName;
    if (mask & FFontSize) fontSize = o.fontSize;
    if (mask & FFontBold) bold = o.bold;
    if (mask & FFontItalic) italic = o.italic;
    if (mask & FFontUnderline) underline = o.underline;
    if (mask & FBackColor) backColor = o.backColor;
    if (mask & FForeColor) foreColor = o.foreColor;
    if (mask & FLocked) locked = o.locked;
}

QString CellFormat::displayText(const QString& stored) const
{
    if (!isNumeric() || stored.isEmpty())
        return stored;
    // Currency overrides the format's own fields: even with decimals = 4 and thousands = false it
    // gets two places and separators.
    const int places = type == CellType::Currency ? 2 : decimals;
    const bool groups = type == CellType::Currency || thousands;
    // A stored text for which DecimalPlacesText gives no value is shown unchanged.
    return DecimalPlacesText(stored, places, groups).value_or(stored);
}

HAlign CellFormat::effectiveHAlign() const
{
    if (hAlign != HAlign::Default)
        return hAlign;
    switch (type) {
    case CellType::Number:
    case CellType::Currency: return HAlign::Right;
    case CellType::CheckBox:
    case CellType::Picture: return HAlign::Center;
    default: return HAlign::Left;
    }
}

Qt::Alignment CellFormat::alignment() const
{
    Qt::Alignment a;
    // Default is already resolved here, so the default branch stands for Left alone.
    switch (effectiveHAlign()) {
    case HAlign::Center: a = Qt::AlignHCenter; break;
    case HAlign::Right: a = Qt::AlignRight; break;
    default: a = Qt::AlignLeft; break;
    }
    switch (vAlign) {
    case VAlign::Top: a |= Qt::AlignTop; break;
    case VAlign::Bottom: a |= Qt::AlignBottom; break;
    case VAlign::Center: a |= Qt::AlignVCenter; break;
    }
    return a;
}

bool IsNumberText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    // The C locale reads a point as the decimal sign whatever the user's settings are. The whole
    // text has to parse, so "12 kg" is no number.
    QLocale::c().toDouble(t, &ok);
    return ok;
}

QFont FitNumberFont(const QFont& font, const QString& text, qreal width)
{
    QFont f = font;
    qreal advance = QFontMetricsF(f).horizontalAdvance(text);
    // The second test also protects the division by advance below, for instance when the text is
    // empty and width is negative.
    if (advance <= width || advance <= 0)
        return f;
    // Glyph widths do not scale exactly with the size (hinting), so step down from
    // the proportional size until the text fits.
    const bool pixels = f.pixelSize() > 0;
    // pixelSize() is -1 for a font set in points, so the size is read and written back in the unit
    // the font uses.
    qreal size = pixels ? f.pixelSize() : f.pointSizeF();
    // A text 120 wide at 12 points in a width of 90 starts at 12 * 90 / 120 = 9 points; if that is
    // still too wide, 8.55 follows. A negative width counts as 0 and leads straight to size 1.
    size = std::max(qreal(1), size * std::max(qreal(0), width) / advance);
    for (;;) {
        if (pixels)
            f.setPixelSize(std::max(1, int(size)));
        else
            f.setPointSizeF(size);
        advance = QFontMetricsF(f).horizontalAdvance(text);
        // The floor of 1 ends the loop even when the text is still too wide.
        if (advance <= width || size <= 1)
            return f;
        size = std::max(qreal(1), size * 0.95);
    }
}

QFont FitTextFont(const QFont& font, const QString& text, const QSizeF& room, int flags)
{
    QFont f = font;
    if (text.isEmpty())
        return f;
    const QRectF box(QPointF(0, 0), room);
    const bool oneLine = !text.contains(QLatin1Char('\n'));
    const auto fits = [&](const QFont& g) {
        const QFontMetricsF fm(g);
        // Most texts fit on one line: that needs no layout of the lines.
        if (oneLine && fm.height() <= room.height() + 0.01 && fm.horizontalAdvance(text) <= room.width() + 0.01)
            return true;
        // With word wrap in flags the lines break at the box's width. The rectangle returned can
        // be larger than the box, and that is how a text that does not fit is recognised.
        const QRectF used = fm.boundingRect(box, flags, text);
        return used.width() <= room.width() + 0.01 && used.height() <= room.height() + 0.01;
    };
    if (fits(f))
        return f;
    const bool pixels = f.pixelSize() > 0;
    qreal size = pixels ? f.pixelSize() : f.pointSizeF();
    // Wrapped lines change in number as the font shrinks, so the size is not computed in
    // proportion but tried in steps of 5 percent: 10, 9.5, 9.025. For a pixel font these are cut
    // to 10, 9, 9.
    for (;;) {
        size = std::max(qreal(1), size * 0.95);
        if (pixels)
            f.setPixelSize(std::max(1, int(size)));
        else
            f.setPointSizeF(size);
        if (size <= 1 || fits(f))
            return f;
    }
}

} // namespace temvora
