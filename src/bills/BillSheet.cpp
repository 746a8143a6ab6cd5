// The one layout of the printed bills: captions, record rows, totals, signature
// rows and page settings, driven by a BillSheetKind.
#include "bills/BillSheet.h"

#include "core/DateText.h"
#include "core/Fixed.h"
#include "core/Messages.h"
#include "grid/CellFormat.h"
#include "grid/SpreadModel.h"

#include <cmath>

namespace temvora {

namespace {

// Whole millionths: every stored amount has at most a few decimals, so the sum of
// any number of them is exact (1.5 + 1 is 2.5, 0.1 + 0.2 is 0.3).
using BillSum = Fixed<6>;

} // namespace

// The mask names only FHAlign, so the cell takes just the alignment from f; the font, vertical
// alignment and wrapping set for its column stay in force.
void AlignBillCell(SpreadModel& sheet, int col, int row, HAlign align)
{
    CellFormat f;
    f.hAlign = align;
    sheet.setFormat(col, row, f, CellFormat::FHAlign);
}

// The new row's number is the old row count plus one: a sheet of 4 rows grows to 5 and 5 is
// returned. The sheet is grown before the height is set, because the row has to exist first.
int AppendBillSheetRow(SpreadModel& sheet, double height)
{
    const int row = sheet.maxRows() + 1;
    sheet.setMaxRows(row);
    sheet.setRowHeight(row, height);
    return row;
}

QString BillDateText(const Recordset& rows, const QString& field)
{
    // A value the recordset can read as a date is formatted directly. Anything else that is not
    // null goes through its text, so dates stored as strings still get a chance to be read.
    const QDate d = rows.date(field);
    if (d.isValid())
        return FormatDate(d);
    return rows.isNull(field) ? QString() : FormatDate(rows.text(field));
}

QString BillTotalText(double total)
{
    // Going through whole millionths drops the noise of binary doubles: 0.30000000000000004 prints
    // as 0.3.
    return BillSum::fromDouble(total).toPlainString();
}

void LayOutBillCaptions(SpreadModel& sheet, const BillSheetKind& kind)
{
    const int cols = int(kind.columns.size());
    sheet.setMaxCols(cols);
    // Cutting the sheet down to the caption row discards rows of an earlier layout; the totals and
    // signature rows are later appended by counting from maxRows.
    sheet.setMaxRows(1);
    CellFormat f;
    f.fontName = BillFont;
    f.fontSize = 9;
    f.vAlign = VAlign::Center;
    f.wrap = true;
    const std::uint32_t mask =
        CellFormat::FFontName | CellFormat::FFontSize | CellFormat::FHAlign | CellFormat::FVAlign | CellFormat::FWrap;
    // The columns carry their record rows' alignment, so a thousand record rows
    // need no cell formats of their own; the caption, totals and signature cells
    // say theirs.
    for (int c = 1; c <= cols; ++c) {
        const BillCell cell = kind.columns[size_t(c - 1)].cell;
        // Only Text goes left and Number right; Running, AsStored and Date all fall through to the
        // centre.
        f.hAlign = cell == BillCell::Text ? HAlign::Left : cell == BillCell::Number ? HAlign::Right : HAlign::Center;
        sheet.setColWidth(c, kind.columns[size_t(c - 1)].width);
        // Row -1 addresses the whole column rather than one cell.
        sheet.setFormat(c, -1, f, mask);
        // A column left at the default of -1 gets no fixed decimals, so a quantity shows as it was
        // written.
        if (kind.columns[size_t(c - 1)].decimals >= 0)
            sheet.setShownDecimals(c, kind.columns[size_t(c - 1)].decimals);
        sheet.setText(c, 1, QString::fromUtf8(kind.columns[size_t(c - 1)].caption));
        // This has to follow the column format, which would otherwise leave the caption aligned
        // like its records, for instance right-aligned over an amount.
        AlignBillCell(sheet, c, 1, HAlign::Center);
    }
    sheet.setRowHeight(-1, kind.rowHeight);
    sheet.setRowHeight(1, kind.rowHeight);
}

void LayOutBillRecords(SpreadModel& sheet, const BillSheetKind& kind, Recordset& rows, BillLayout& layout,
                       const BillCellOverride& override)
{
    const int cols = int(kind.columns.size());
    // Both vectors have one slot more than there are columns, so they can be indexed by the
    // sheet's 1-based column number; slot 0 stays unused.
    std::vector<BillSum> totals(size_t(cols) + 1);
    std::vector<int> fields(size_t(cols) + 1, -1);
    for (int c = 1; c <= cols; ++c)
        fields[size_t(c)] = rows.indexOf(QString::fromLatin1(kind.columns[size_t(c - 1)].field));

    // The record rows follow the caption row, each packed once as it is read. A
    // text is written as the UTF-8 the result holds, without a text made of it
    // and encoded again; other values as the result's text of them.
    if (layout.found && rows.isOpen()) {
        // The writer lives only in this block, so it is gone before the totals row is appended
        // below.
        SpreadModel::RowWriter writer(sheet, rows.recordCount());
        std::vector<Recordset::StoredCell> cells(size_t(rows.fieldCount()));
        // Reads the cells filled by rowCells for the current record, so it may only be called
        // after that. A type it does not know falls back to the recordset's own text.
        auto valueText = [&rows, &cells](int field) -> QString {
            const Recordset::StoredCell& v = cells[size_t(field)];
            switch (v.type) {
            case Recordset::StoredCell::Null: return QString();
            case Recordset::StoredCell::Text: return QString::fromUtf8(v.text, v.size);
            case Recordset::StoredCell::Decimal: return QString::fromLatin1(v.text, v.size);
            case Recordset::StoredCell::Integer: return QString::number(v.integer);
            case Recordset::StoredCell::Real: return Recordset::numberText(v.real);
            case Recordset::StoredCell::Other: break;
            }
            return rows.text(field);
        };
        for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
            const int k = layout.records + 1;
            // The cell buffer is reused, so the pointers taken from it below are only good until
            // the next record is read.
            rows.rowCells(rows.position(), cells.data());
            bool emptyValue = false;
            for (int c = 1; c <= cols; ++c) {
                const BillSheetColumn& col = kind.columns[size_t(c - 1)];
                const int field = fields[size_t(c)];
                QString text;
                const Recordset::StoredCell* stored = field < 0 ? nullptr : &cells[size_t(field)];
                switch (col.cell) {
                case BillCell::Running:
                    text = QString::number(k);
                    break;
                case BillCell::Text:
                case BillCell::AsStored:
                    // A stored text leaves this case with stored still set and text empty, which
                    // sends it to setUtf8 below. Any other value is turned into text and stored is
                    // cleared, so that set writes it.
                    if (!stored || stored->type != Recordset::StoredCell::Text) {
                        text = stored ? valueText(field) : QString();
                        stored = nullptr;
                    }
                    break;
                case BillCell::Date:
                    text = field < 0 ? QString() : BillDateText(rows, rows.fieldName(field));
                    stored = nullptr;
                    break;
                case BillCell::Number: {
                    text = stored ? valueText(field).trimmed() : QString();
                    stored = nullptr;
                    // The sum is taken from the value's text, not from a double. A text that
                    // cannot be read as a number adds nothing and marks the record: quantities
                    // 1.5, empty and 1 give a total of 2.5 and the note "第2行".
                    if (const std::optional<BillSum> v = BillSum::read(text))
                        totals[size_t(c)] += *v;
                    else
                        emptyValue = true;
                    break;
                }
                }
                // The override wins over whatever the column's own field gave, and an empty answer
                // leaves the cell blank. It does not touch the totals, which have already taken
                // the stored value.
                if (override.column == c && override.text) {
                    QString error;
                    text = override.text(rows, &error);
                    stored = nullptr;
                    if (!error.isEmpty())
                        layout.error = error;
                }
                if (stored)
                    writer.setUtf8(c, QUtf8StringView(stored->text, stored->size));
                else if (!text.isEmpty())
                    writer.set(c, text);
            }
            writer.endRow();
            layout.records = k;
            // Noted once per record, even if several of its number columns were empty.
            if (emptyValue)
                layout.emptyValues << QStringLiteral("第%1行").arg(k);
            // The record in hand is finished and counted before the loop stops, so the writer is
            // not left in the middle of a row.
            if (!layout.error.isEmpty())
                break;
        }
    }
    // Without this return a partly read bill would get a totals row that looks complete.
    if (!layout.error.isEmpty())
        return;

    if (layout.records > 0) {
        const int row = AppendBillSheetRow(sheet, kind.rowHeight);
        sheet.setText(1, row, QStringLiteral("合计"));
        AlignBillCell(sheet, 1, row, HAlign::Center);
        for (int c = 1; c <= cols; ++c)
            if (kind.columns[size_t(c - 1)].cell == BillCell::Number)
                sheet.setText(c, row, totals[size_t(c)].toPlainString());
        // The join hides cells 2 to totalJoin, so a kind's number columns must lie to the right of
        // it or their totals would not be seen.
        sheet.addCellSpan(1, row, kind.totalJoin, 1);
    }

    if (!layout.found || (layout.records == 0 && !kind.signaturesWithoutRecords))
        return;
    // Only the first pair of labels depends on the kind; the second is the same on every bill.
    const QString labels[2][2] = {{kind.firstSignLeft, kind.firstSignRight},
                                  {QStringLiteral("资产管理部门："), QStringLiteral("主管领导：")}};
    for (const auto& pair : labels) {
        const int row = AppendBillSheetRow(sheet, BillSignatureHeight);
        sheet.setText(1, row, pair[0]);
        sheet.setText(kind.signatureSplit + 1, row, pair[1]);
        sheet.addCellSpan(1, row, kind.signatureSplit, 1);
        // The second block takes what the first leaves: 8 columns split at 3 give cells 1 to 3 and
        // 4 to 8, a span of 5.
        sheet.addCellSpan(kind.signatureSplit + 1, row, cols - kind.signatureSplit, 1);
        AlignBillCell(sheet, 1, row, HAlign::Left);
        AlignBillCell(sheet, kind.signatureSplit + 1, row, HAlign::Left);
    }
}

QString BillPageHeader(const QString& organisation, const QString& title, const QString& billLine, int blanks)
{
    const QString font = QStringLiteral("/fn\"") + BillFont + QLatin1Char('"');
    return QStringLiteral("/c/fu0") + font + QStringLiteral("/fz\"18\"") + organisation + QStringLiteral("/n/n")
           + QStringLiteral("/c/fu0") + font + QStringLiteral("/fz\"16\"") + title + QStringLiteral("/n/n")
           + QStringLiteral("/c/fz\"10\"") + billLine + QString(blanks, QLatin1Char(' ')) + QStringLiteral("/n");
}

void SetBillPage(SpreadModel& sheet, int marginLeft, int marginTop, const QString& header)
{
    // Headers are switched off twice because the sheet's display and its print setup hold separate
    // settings.
    sheet.setRowHeadersVisible(false);
    sheet.setColHeadersVisible(false);
    PrintSetup& page = sheet.printSetup();
    page.printRowHeaders = false;
    page.printColHeaders = false;
    page.printBorder = false;
    // Twips are 1/1440 inch, so a left margin of 1000 is about 0.69 inch, or 17.6 mm.
    page.marginLeft = Twips(marginLeft);
    page.marginTop = Twips(marginTop);
    page.header = header;
}

void FinishBillSheet(SpreadModel& sheet, const BillSheetKind& kind, const QString& organisation,
                     const QString& title, const QString& billLine)
{
    SetBillPage(sheet, kind.marginLeft, kind.marginTop,
                BillPageHeader(organisation, title, billLine, kind.blanksAfterBillLine));
}

} // namespace temvora
