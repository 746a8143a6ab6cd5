// The formal sheet of a batch-model goods-in or issue bill (see the header).
#include "consumables/ExpendableBillSheet.h"

#include "core/Fixed.h"
#include "core/Connection.h"
#include "grid/CellFormat.h"
#include "grid/SpreadModel.h"
#include "terminal/FixedFields.h"

#include <functional>

namespace temvora {

namespace {

// What tells the two kinds apart: the views, the id columns and the bill line.
struct ExpendableBillSource {
    const char* headSql;   // one "?": the bill id
    const char* linesSql;  // one "?": the header's bill id
    // Names the header column whose value is bound to the "?" of linesSql.
    const char* idColumn;
    std::function<QString(const Recordset& head)> billLine;
};

// Gives "" for a null field, so the bill line keeps its label and simply shows no value after it.
QString expendableHeadText(const Recordset& head, const char* field)
{
    const QString name = QString::fromLatin1(field);
    return head.isNull(name) ? QString() : head.text(name);
}

// Both sources are built on the first call and live until the program ends, so the returned
// reference stays valid. Any kind other than Issue gets the goods-in source.
const ExpendableBillSource& expendableSource(ExpendableBillKind kind)
{
    static const ExpendableBillSource goodsIn{
        "SELECT * FROM v_ExpendableRukuOrder WHERE fERukuID = ?",
        "SELECT * FROM v_ExpendableRukuDetOrder WHERE fERukuID = ? ORDER BY fERukuDetID", "fERukuID",
        [](const Recordset& head) {
            return ExpendableRukuBillLine(expendableHeadText(head, "fEBuyerName"),
                                          BillDateText(head, QStringLiteral("fERukuDate")),
                                          expendableHeadText(head, "fERukuID"));
        }};
    static const ExpendableBillSource issue{
        "SELECT * FROM v_ExpendableChukuOrder WHERE fEChukuID = ?",
        "SELECT * FROM v_ExpendableChukuDetOrder WHERE fEChukuID = ? ORDER BY fEChukuDetID", "fEChukuID",
        [](const Recordset& head) {
            return ExpendableChukuBillLine(expendableHeadText(head, "fEDepartName"),
                                           expendableHeadText(head, "fEReceiverName"),
                                           BillDateText(head, QStringLiteral("fEChukuDate")),
                                           expendableHeadText(head, "fEChukuID"));
        }};
    return kind == ExpendableBillKind::Issue ? issue : goodsIn;
}

// The columns carry their line rows' alignment (BillCell), which LayOutBillCaptions
// sets on each column as a whole.
const BillSheetKind& expendableKind()
{
    static const BillSheetKind k = [] {
        BillSheetKind r;
        r.formName = QStringLiteral("frm_Prt_ExpendableBill");
        // The order of these columns is the order in which layOutExpendableLines pushes its texts.
        // A column added, removed or moved here must be changed there too, along with
        // kExpendableCols and kExpendableMoneyCol.
        r.columns = {{"序号", 4, "", BillCell::Running},        {"物品编号", 12, "fENo", BillCell::Text},
                     {"物品名称", 18, "fEName", BillCell::Text},  {"规格型号", 18, "fESpecMod", BillCell::Text},
                     {"单位", 6, "fEUnit", BillCell::AsStored},   {"单价", 8, "fEPrice", BillCell::Number},
                     {"数量", 6, "fEQty", BillCell::Number},      {"金额", 9, "fEMoney", BillCell::Number}};
        r.rowHeight = ExpendableLineHeight;
        return r;
    }();
    return k;
}

constexpr int kExpendableCols = 8;
constexpr int kExpendableMoneyCol = 8;  // the amount, the one column the total row sums

// The line rows, written as one block; the total is the sum of the amounts as
// printed, in whole cents.
void layOutExpendableLines(SpreadModel& sheet, const Recordset& lines, BillLayout& layout)
{
    // The column positions are looked up once, before the loop. A negative index means the view
    // lacks the column; its cells then stay blank instead of the printout failing.
    const int no = lines.indexOf(QStringLiteral("fENo"));
    const int name = lines.indexOf(QStringLiteral("fEName"));
    const int model = lines.indexOf(QStringLiteral("fESpecMod"));
    const int unit = lines.indexOf(QStringLiteral("fEUnit"));
    const int price = lines.indexOf(QStringLiteral("fEPrice"));
    const int qty = lines.indexOf(QStringLiteral("fEQty"));
    const int money = lines.indexOf(QStringLiteral("fEMoney"));
    const auto stored = [&lines](int row, int col) { return col < 0 ? QString() : lines.textAt(row, col); };

    GridBlock block;
    block.cols = kExpendableCols;
    // The factors are widened before multiplying, so the product is not computed in int.
    block.texts.reserve(size_t(lines.recordCount()) * size_t(kExpendableCols));
    Money total;
    for (int i = 0; i < lines.recordCount(); ++i) {
        const int serial = i + 1;
        const QVariant amount = money < 0 ? QVariant() : lines.valueAt(i, money);
        const QString amountText = ExpendableFixedText(amount, 2);
        if (amountText.isEmpty())
            layout.emptyValues << QStringLiteral("第%1行").arg(serial);
        else
            total += Money::fromValue(amount);
        const QVariant q = qty < 0 ? QVariant() : lines.valueAt(i, qty);
        // The block is one flat list, row after row, so each pass must push exactly
        // kExpendableCols texts. One too few would shift every later cell.
        block.texts.push_back(QString::number(serial));
        block.texts.push_back(stored(i, no));
        block.texts.push_back(stored(i, name));
        block.texts.push_back(stored(i, model));
        block.texts.push_back(stored(i, unit));
        block.texts.push_back(ExpendableFixedText(price < 0 ? QVariant() : lines.valueAt(i, price), 3));
        // A null quantity prints blank, not as 0, and unlike an empty amount it is not noted in
        // emptyValues.
        block.texts.push_back(q.isNull() ? QString() : Quantity::fromValue(q).toPlainString());
        block.texts.push_back(amountText);
        ++block.rows;
    }
    // Set before the early return, so a bill without lines reports 0 records. It gets no total
    // row, but the caller still adds the signatures.
    layout.records = block.rows;
    if (block.rows == 0)
        return;
    // Row 1 holds the captions, so three lines need four rows and the block is pasted from column
    // 1, row 2.
    sheet.setMaxRows(1 + block.rows);
    sheet.pasteBlock(1, 2, block);

    const int row = AppendBillSheetRow(sheet, ExpendableLineHeight);
    sheet.setText(1, row, QStringLiteral("合计"));
    AlignBillCell(sheet, 1, row, HAlign::Center);
    sheet.setText(kExpendableMoneyCol, row, total.toString());
    // The label spans columns 1 to 7 and stops just before the amount column, which would
    // otherwise be covered.
    sheet.addCellSpan(1, row, kExpendableMoneyCol - 1, 1);
}

void layOutExpendableSignatures(SpreadModel& sheet)
{
    // Each label gets a row of its own across the full width, appended below whatever the sheet
    // already holds, so this must run after the lines are laid out.
    for (const QString& label : {QStringLiteral("仓库保管员："), QStringLiteral("领导审批：")}) {
        const int row = AppendBillSheetRow(sheet, ExpendableSignatureHeight);
        sheet.setText(1, row, label);
        sheet.addCellSpan(1, row, kExpendableCols, 1);
        AlignBillCell(sheet, 1, row, HAlign::Left);
    }
}

} // namespace

QString ExpendableFixedText(const QVariant& value, int places)
{
    // An invalid QVariant, which the callers pass for a missing column, is treated like a null.
    if (!value.isValid() || value.isNull())
        return QString();
    // The value is turned into units of the last decimal place and then written out, so 2.5 with
    // three places becomes "2.500".
    return fixed::UnitsText(fixed::StoredUnits(value, places), places, false);
}

// Each FixLenB call fixes the length of everything before the next label. "购买人：" takes 8 of the 42
// GBK bytes, which leaves 34 for the name, or 17 Chinese characters. The bill id comes last and is
// not cut.
QString ExpendableRukuBillLine(const QString& buyer, const QString& date, const QString& billId)
{
    return FixLenB(FixLenB(QStringLiteral("购买人：") + buyer, 42) + QStringLiteral("日期：") + date, 75)
           + QStringLiteral("单据编号：") + billId;
}

// The same nesting with one more field: after its label the department has 15 of 25 bytes and the
// receiver 12 of the next 20, so six Chinese characters of a receiver's name fit.
QString ExpendableChukuBillLine(const QString& department, const QString& receiver, const QString& date,
                                const QString& billId)
{
    const QString people =
        FixLenB(FixLenB(QStringLiteral("领用部门：") + department, 25) + QStringLiteral("领用人：") + receiver, 45);
    return FixLenB(people + QStringLiteral("日期：") + date, 75) + QStringLiteral("单据编号：") + billId;
}

QString ExpendableBillHeader(const QString& organisation, const QString& title, const QString& billLine)
{
    const QString font = QStringLiteral("/fn\"") + BillFont + QLatin1Char('"');
    return QStringLiteral("/c/fu0") + font + QStringLiteral("/fz\"18\"") + organisation + QStringLiteral("/n/n")
           + QStringLiteral("/c/fu0") + font + QStringLiteral("/fz\"16\"") + title + QStringLiteral("/n/n")
           + QStringLiteral("/l/fz\"10\"") + billLine;
}

BillLayout LayOutExpendableBill(SpreadModel& sheet, Connection& conn, ExpendableBillKind kind, const QString& billId,
                                const QString& title, const QString& organisation)
{
    const ExpendableBillSource& source = expendableSource(kind);
    BillLayout layout;
    sheet.clearAll();
    LayOutBillCaptions(sheet, expendableKind());
    // Returns true when the query failed, after putting the reason, or a general text, into
    // layout.error. An open but empty result is no failure: a bill that does not exist leaves
    // error empty and found false.
    const auto failed = [&layout](const Recordset& rs) {
        if (rs.isOpen())
            return false;
        layout.error = rs.error().isEmpty() ? QStringLiteral("查询失败") : rs.error();
        return true;
    };
    const Recordset head = conn.query(QString::fromLatin1(source.headSql), {billId});
    // The failure test comes first, so eof is asked only of an open recordset.
    if (!failed(head) && !head.eof()) {
        layout.found = true;
        layout.billLine = source.billLine(head);
        // The lines are fetched by the id read from the header row, not by the billId passed in.
        const Recordset lines =
            conn.query(QString::fromLatin1(source.linesSql), {head.value(QString::fromLatin1(source.idColumn))});
        // If this query fails, found and billLine are already set, but the sheet holds only the
        // captions.
        if (!failed(lines)) {
            layOutExpendableLines(sheet, lines, layout);
            layOutExpendableSignatures(sheet);
        }
    }
    // Runs on every path. When no header row was read, billLine is empty and the page header ends
    // after the title.
    SetBillPage(sheet, 1000, 200, ExpendableBillHeader(organisation, title, layout.billLine));
    return layout;
}

} // namespace temvora
