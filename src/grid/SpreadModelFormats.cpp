// The grid's cell formats: per column with per-cell fields over them, pictures,
// locking and fonts.
#include "grid/SpreadModel.h"

#include "grid/FontMapper.h"

namespace temvora {

// --- formats ----------------------------------------------------------------------------------------

CellFormat SpreadModel::cellFormat(int col, int row) const
{
    if (!validCol(col))
        return {};
    // Starts from a copy of the column's format and lays over it just the fields marked in the
    // cell's mask, so later column changes still reach the others.
    CellFormat f = columns_[size_t(col)].format;
    if (const Row* r = rowAt(row))
        if (const CellExtra* e = r->extra(col); e && e->mask)
            f.mergeFrom(e->format, e->mask);
    return f;
}

const CellFormat& SpreadModel::columnFormat(int col) const
{
    // Static, so that the reference returned for an invalid column stays valid.
    static const CellFormat none;
    return validCol(col) ? columns_[size_t(col)].format : none;
}

void SpreadModel::setFormat(int col, int row, const CellFormat& format, std::uint32_t mask)
{
    // Clearing the mask bits makes the new column format win over older settings of single cells.
    // Fields outside mask keep their cell values.
    auto setColumn = [&](int c) {
        columns_[size_t(c)].format.mergeFrom(format, mask);
        for (Row& r : rows_)
            if (CellExtra* e = r.extra(c))
                e->mask &= ~mask;
    };
    auto setCell = [&](int c, int rw) {
        if (Row* r = rowAt(rw)) {
            CellExtra& e = r->extraFor(c);
            e.format.mergeFrom(format, mask);
            e.mask |= mask;
        }
    };
    // -1 stands for the columns from 1 on; column 0 has to be named itself. A row of -1 likewise
    // formats whole columns.
    const int firstCol = col == -1 ? 1 : col;
    const int lastCol = col == -1 ? maxCols() : col;
    for (int c = firstCol; c <= lastCol; ++c) {
        if (!validCol(c))
            continue;
        if (row == -1)
            setColumn(c);
        else
            setCell(c, row);
    }
    if (maxRows() > 0 && maxCols() >= 0)
        emit dataChanged(index(0, 0), index(maxRows() - 1, maxCols()));
    // Rows below 1 are headings and lie outside the model's indexes, so dataChanged cannot report
    // them.
    if (row != -1 && row < 1)
        emit headerChanged();
}

QImage SpreadModel::cellPicture(int col, int row) const
{
    const Row* r = rowAt(row);
    if (!r)
        return {};
    const CellExtra* e = r->extra(col);
    return e ? e->picture : QImage();
}

void SpreadModel::setCellPicture(int col, int row, const QImage& picture)
{
    Row* r = rowAt(row);
    if (!r || !validCol(col))
        return;
    // Removing a picture from a cell without extras must not create an empty extra for it.
    if (picture.isNull() && !r->extra(col))
        return;
    r->extraFor(col).picture = picture;
    if (row >= 1) {
        const QModelIndex i = index(row - 1, col);
        emit dataChanged(i, i);
    }
}

// Headings and column 0 are refused first. A locked cell can still be edited while protect_ is
// off.
bool SpreadModel::isCellEditable(int col, int row) const
{
    if (col < 1 || col > maxCols() || row < 1 || row > maxRows())
        return false;
    const CellFormat f = cellFormat(col, row);
    if (f.type == CellType::StaticText || f.type == CellType::Picture)
        return false;
    return !(protect_ && f.locked);
}

void SpreadModel::setDefaultFont(const QFont& font)
{
    defaultFont_ = font;
    emit headerChanged();
    if (maxRows() > 0)
        emit dataChanged(index(0, 0), index(maxRows() - 1, maxCols()));
}

// Family and size replace the default font's only where the format sets them, but bold, italic and
// underline come from the format even when it has them off.
QFont SpreadModel::cellFont(int col, int row) const
{
    const CellFormat f = cellFormat(col, row);
    QFont font = defaultFont_;
    if (!f.fontName.isEmpty())
        font.setFamilies(FontMapper::families(f.fontName));
    if (f.fontSize > 0)
        font.setPointSizeF(f.fontSize);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    return font;
}

} // namespace temvora
