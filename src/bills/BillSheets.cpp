// The scrapping, transfer, repair, lending and return bills: their kinds, queries
// and bill lines, all laid out by the one bill layout.
#include "bills/BillSheets.h"

#include "core/Connection.h"
#include "core/Fixed.h"
#include "core/Messages.h"
#include "grid/SpreadModel.h"
#include "terminal/FixedFields.h"

#include <functional>

namespace temvora {

namespace {

// The date columns are 8.8 character widths where the bills give 8: the face that
// stands for "宋体_GB2312" here draws digits 0.6 em wide, so "yyyy-MM-dd" at 9
// points needs 8.1 widths and the cell keeps a blank each side; at 8 the dates
// would be printed cut. The sheets still fit a portrait A4 page.
constexpr double kBillDateWidth = 8.8;

// Fills in what differs between the bills. The row height and signaturesWithoutRecords are not
// parameters and keep the defaults of BillSheetKind; a kind that needs another value sets it
// afterwards, as RepairBillKind does. The labels are read as UTF-8 because they are Chinese
// literals.
BillSheetKind makeBillSheetKind(const char* form, std::vector<BillSheetColumn> columns, int totalJoin, int split,
                                const char* signLeft, const char* signRight, int left, int blanks)
{
    BillSheetKind k;
    k.formName = QString::fromLatin1(form);
    k.columns = std::move(columns);
    k.totalJoin = totalJoin;
    k.signatureSplit = split;
    k.firstSignLeft = QString::fromUtf8(signLeft);
    k.firstSignRight = QString::fromUtf8(signRight);
    k.marginLeft = left;
    k.marginTop = 700;
    k.blanksAfterBillLine = blanks;
    return k;
}

QString billPlainText(const Recordset& rs, const QString& field)
{
    // A null becomes an empty string here, so a bill line keeps its label with nothing after it.
    return rs.isNull(field) ? QString() : rs.text(field);
}

// A query that fails names its cause; the sheet keeps what was laid out.
bool billQueryFailed(const Recordset& rs, BillLayout& layout)
{
    // An open recordset without rows is not a failure; the callers test for that case themselves
    // with eof().
    if (rs.isOpen())
        return false;
    // The fallback text keeps layout.error non-empty even if the recordset names no cause, since a
    // non-empty error is the only sign that the sheet must not be printed.
    layout.error = rs.error().isEmpty() ? QStringLiteral("查询失败") : rs.error();
    return true;
}

// Department and site are each joined twice, d1 and s1 for the receiving side, d2 and s2 for the
// old one. The joins are left joins, so a line whose asset, department or site no longer exists
// still prints, with blanks. The field names must match those in MoveBillKind and the bill line of
// BuildMoveBillSheet.
const char* const kMoveRowsSql =
    "SELECT x.fBarCode, x.fModSpec, x.fSpecMod, x.fMoney, x.fNumber, x.fOrderDate, x.fAccountDate, "
    "d1.fDepartName AS fNewDepartName, d2.fDepartName AS fOldDepartName, "
    "s1.fStoreSiteName AS fNewStoreSiteName, s2.fStoreSiteName AS fOldStoreSiteName, "
    "b.fStyleNo, b.fStyleName, b.fUnit, a.fMoveDate "
    "FROM tMoveList a "
    "LEFT JOIN tAssetsStock x ON a.fAssetId = x.fAssetId "
    "LEFT JOIN tDepartment d1 ON a.fDepartId = d1.fDepartId "
    "LEFT JOIN tDepartment d2 ON a.fOldDepartId = d2.fDepartId "
    "LEFT JOIN tStoreSite s1 ON a.fSiteId = s1.fStoreId "
    "LEFT JOIN tStoreSite s2 ON a.fOldSiteId = s2.fStoreId "
    "LEFT JOIN tStyle b ON x.fStyleId = b.fStyleID "
    "WHERE a.fFID = ? ORDER BY a.fID";

} // namespace

const BillSheetKind& QuitBillKind()
{
    // Built on the first call and shared from then on; callers get a reference that stays valid,
    // which the static HeadedBill values below rely on. "合计" joins cells 1 to 5, leaving the
    // totals of columns 6 to 8 visible.
    static const BillSheetKind k = makeBillSheetKind(
        "frm_Prt_PrintQuitBill",
        {{"序号", 4, "", BillCell::Running},
         {"条码", 12, "fBarCode", BillCell::Text},
         {"资产名称", 24, "fModSpec", BillCell::Text},
         {"使用部门", 14, "fDepartName", BillCell::Text},
         {"购置日期", kBillDateWidth, "fOrderDate", BillCell::AsStored},
         {"数量", 6, "fNumber", BillCell::Number},
         {"金额", 8, "fMoney", BillCell::Number, Money::places},
         {"残值", 6, "fCost", BillCell::Number, Money::places}},
        5, 3, "使用部门：", "经办人：", 800, 8);
    return k;
}

const BillSheetKind& MoveBillKind()
{
    // At 85.8 character widths this is the widest of the five sheets, and it has the smallest left
    // margin, 600 twips. The totals join reaches to column 7 because only column 8 is summed, and
    // the split at 4 gives both signature blocks four cells. The receiving department and site
    // have no column; they stand in the bill line.
    static const BillSheetKind k = makeBillSheetKind(
        "frm_Prt_PrintMoveBill",
        {{"序号", 4, "", BillCell::Running},
         {"条码", 11, "fBarCode", BillCell::Text},
         {"资产名称", 16, "fModSpec", BillCell::Text},
         {"购置日期", kBillDateWidth, "fOrderDate", BillCell::AsStored},
         {"规格型号", 16, "fSpecMod", BillCell::Text},
         {"原部门", 12, "fOldDepartName", BillCell::Text},
         {"原存放地", 13, "fOldStoreSiteName", BillCell::Text},
         {"数量", 5, "fNumber", BillCell::Number}},
        7, 4, "转出部门：", "转入部门：", 600, 4);
    return k;
}

const BillSheetKind& RepairBillKind()
{
    static const BillSheetKind k = [] {
        // Two amounts appear side by side: fAssetMoney is the asset's, renamed by
        // RepairBillRecords, and fMoney is the repair record's own.
        BillSheetKind r = makeBillSheetKind("frm_Prt_PrintRepairBill",
                                            {{"序号", 4, "", BillCell::Running},
                                             {"条码", 12, "fBarCode", BillCell::Text},
                                             {"资产名称", 20, "fModSpec", BillCell::Text},
                                             {"报修日期", kBillDateWidth, "fRepairDate", BillCell::Date},
                                             {"故障说明", 18, "fRemark", BillCell::Text},
                                             {"数量", 6, "fNumber", BillCell::Number},
                                             {"金额", 8, "fAssetMoney", BillCell::Number, Money::places},
                                             {"维修费", 6, "fMoney", BillCell::Number, Money::places}},
                                            5, 3, "维修方：", "经办人：", 1000, 4);
        // A repair sheet is found only through its records, so with none there is nothing to sign
        // for.
        r.signaturesWithoutRecords = false;
        return r;
    }();
    return k;
}

const BillSheetKind& LendBillKind()
{
    // The planned return date is a Date column, so it is reformatted when printed, unlike the
    // AsStored dates of the scrapping and transfer bills.
    static const BillSheetKind k = makeBillSheetKind("frm_Prt_PrintLendBill",
                                                     {{"序号", 5, "", BillCell::Running},
                                                      {"条码", 12, "fBarCode", BillCell::Text},
                                                      {"资产名称", 24, "fModSpec", BillCell::Text},
                                                      {"规格型号", 18, "fSpecMod", BillCell::Text},
                                                      {"预计归还日期", 10, "fReturnPlanDate", BillCell::Date},
                                                      {"数量", 6, "fNumber", BillCell::Number},
                                                      {"金额", 8, "fMoney", BillCell::Number, Money::places}},
                                                     5, 3, "资产借用人：", "经办人：", 1000, 4);
    return k;
}

const BillSheetKind& ReturnBillKind()
{
    // Column 5, the lending date, names no field because the rows query cannot give it;
    // BuildReturnBillSheet fills it through an override addressed by the number 5. Inserting or
    // moving a column before it means changing that number too.
    static const BillSheetKind k = makeBillSheetKind("frm_Prt_PrintReturnBill",
                                                     {{"序号", 4, "", BillCell::Running},
                                                      {"条码", 12, "fBarCode", BillCell::Text},
                                                      {"资产名称", 24, "fModSpec", BillCell::Text},
                                                      {"规格型号", 20, "fSpecMod", BillCell::Text},
                                                      {"借用日期", kBillDateWidth, "", BillCell::Date},
                                                      {"数量", 6, "fNumber", BillCell::Number},
                                                      {"金额", 8, "fMoney", BillCell::Number, Money::places}},
                                                     5, 3, "资产归还人：", "经办人：", 1000, 4);
    return k;
}

QString MoveBillRowsSql()
{
    // Hands out the very statement BuildMoveBillSheet runs, with its one "?" for the bill's id.
    return QString::fromLatin1(kMoveRowsSql);
}

QString QuitBillLine(const QString& quitName, const QString& date)
{
    // The label and name are brought to a fixed length before the date is added, so the date does
    // not shift with the length of the name.
    return FixLenB(QStringLiteral("报废方式：") + quitName, 84) + QStringLiteral("日期：") + date;
}

QString MoveBillLine(const QString& department, const QString& site, const QString& date)
{
    // The calls are nested: department and label are fixed at 30 first, then the site is added and
    // the whole is fixed at 88. The outer length includes the inner one, so the site part has 58.
    return FixLenB(FixLenB(QStringLiteral("转入部门：") + department, 30) + QStringLiteral("转入存放地：") + site, 88)
           + QStringLiteral("日期：") + date;
}

QString RepairBillLine(const QString& shop, const QString& date)
{
    return FixLenB(QStringLiteral("维修方：") + shop, 84) + QStringLiteral("日期：") + date;
}

QString LendBillLine(const QString& person, const QString& department, const QString& date)
{
    // Nested as in MoveBillLine: 38 for the person, then 80 for person and department together,
    // which leaves 42 for the department part.
    return FixLenB(FixLenB(QStringLiteral("借用人：") + person, 38) + QStringLiteral("借用部门：") + department, 80)
           + QStringLiteral("借用日期：") + date;
}

QString ReturnBillLine(const QString& person, const QString& date)
{
    return FixLenB(QStringLiteral("归还人：") + person, 78) + QStringLiteral("归还日期：") + date;
}

namespace {

// The queries of a bill with a header: the header by the bill's key, the rows by
// the header's key column (keyField), and the bill line from both (the rows
// positioned on their first record). The rows come in the order they were
// written (by their own ids), so a bill prints alike on both engines whatever
// plan the server picks.
struct HeadedBill {
    // A reference, so it has to point at one of the static kinds and not at a temporary.
    const BillSheetKind& kind;
    // Takes exactly one bound value, the bill number handed in by the caller.
    const char* headSql;
    // Also takes one bound value, read from the header record.
    const char* rowsSql;
    // Must be among the columns headSql selects, as its value is read from that result.
    const char* keyField;
    // Called before any record is laid out, and also when the bill has no rows, so a function that
    // reads rows must test eof() first.
    std::function<QString(const Recordset& head, const Recordset& rows)> billLine;
};

// Captions come first and the page settings last whatever happens between, so even a failed or
// missing bill leaves a well-formed sheet. The outcome is told by the layout: error set for a
// failed query, found false with no error for an unknown number, and found true with records 0 for
// a bill without lines.
BillLayout layOutHeadedBill(SpreadModel& sheet, Connection& conn, const HeadedBill& bill, const QString& billId,
                            const QString& title, const QString& organisation, const BillCellOverride& cell = {})
{
    BillLayout layout;
    LayOutBillCaptions(sheet, bill.kind);
    Recordset head = conn.query(QString::fromLatin1(bill.headSql), {billId});
    if (!billQueryFailed(head, layout) && !head.eof()) {
        layout.found = true;
        // The rows are looked up with the key as the header result holds it, not with the text the
        // caller passed.
        Recordset rows = conn.query(QString::fromLatin1(bill.rowsSql), {head.value(QString::fromLatin1(bill.keyField))});
        if (!billQueryFailed(rows, layout)) {
            // The bill line may read the first record, so the rows are positioned before it is
            // made; LayOutBillRecords moves to the first record again for its own loop.
            rows.moveFirst();
            layout.billLine = bill.billLine(head, rows);
            LayOutBillRecords(sheet, bill.kind, rows, layout, cell);
        }
    }
    // Reached on every path; after a failure the bill line is still empty and the header shows
    // only organisation and title.
    FinishBillSheet(sheet, bill.kind, organisation, title, layout.billLine);
    return layout;
}

} // namespace

BillLayout BuildQuitBillSheet(SpreadModel& sheet, Connection& conn, const QString& billId, const QString& title,
                              const QString& organisation)
{
    // Static because nothing in it depends on the call: the texts are literals and the function
    // captures nothing. The connection and bill number are passed to layOutHeadedBill each time.
    // The rows are limited to those with fIsExit = 1, and the department printed is the one in the
    // asset's stock record.
    static const HeadedBill bill{
        QuitBillKind(),
        "SELECT q.fID, q.fDate, m.fQuitName FROM tAssetQuit q LEFT JOIN tQuitMode m ON q.fQuitID = m.fQuitID "
        "WHERE q.fID = ?",
        "SELECT x.fBarCode, x.fModSpec, x.fSpecMod, x.fMoney, x.fNumber, x.fOrderDate, x.fAccountDate, d.fDepartName, "
        "s.fStoreSiteName, b.fStyleNo, b.fStyleName, b.fUnit, a.fCost "
        "FROM tAssetQuitDet a "
        "LEFT JOIN tAssetsStock x ON a.fAssetId = x.fAssetId "
        "LEFT JOIN tDepartment d ON x.fDepartId = d.fDepartId "
        "LEFT JOIN tStoreSite s ON x.fStoreSiteId = s.fStoreId "
        "LEFT JOIN tStyle b ON x.fStyleId = b.fStyleID "
        "WHERE a.fFID = ? AND a.fIsExit = 1 ORDER BY a.fID",
        "fID",
        [](const Recordset& head, const Recordset&) {
            // The date is printed as the database returns it, like the purchase dates in this
            // bill's rows.
            return QuitBillLine(billPlainText(head, QStringLiteral("fQuitName")), billPlainText(head, QStringLiteral("fDate")));
        }};
    return layOutHeadedBill(sheet, conn, bill, billId, title, organisation);
}

BillLayout BuildMoveBillSheet(SpreadModel& sheet, Connection& conn, const QString& billId, const QString& title,
                              const QString& organisation)
{
    // An inner join: a bill whose receiving department is gone is not found. The
    // receiving site is the first row's.
    static const HeadedBill bill{
        MoveBillKind(),
        "SELECT h.fID, h.fMoveDate, d.fDepartName FROM tAssetMove h JOIN tDepartment d ON h.fDepartId = d.fDepartId "
        "WHERE h.fID = ?",
        kMoveRowsSql, "fID", [](const Recordset& head, const Recordset& rows) {
            // A transfer without rows has no first record to take the site from, so that part
            // stays empty after its label.
            return MoveBillLine(billPlainText(head, QStringLiteral("fDepartName")),
                                rows.eof() ? QString() : billPlainText(rows, QStringLiteral("fNewStoreSiteName")),
                                billPlainText(head, QStringLiteral("fMoveDate")));
        }};
    return layOutHeadedBill(sheet, conn, bill, billId, title, organisation);
}

BillLayout BuildLendBillSheet(SpreadModel& sheet, Connection& conn, const QString& billId, const QString& title,
                              const QString& organisation)
{
    // The GROUP BY folds view rows that agree in all four columns into one; only the first header
    // record is read.
    static const HeadedBill bill{
        LendBillKind(),
        "SELECT fLendId, fPerson, fDepartmentName, fLendDate FROM v_lendlist WHERE fLendId = ? "
        "GROUP BY fLendId, fPerson, fDepartmentName, fLendDate",
        "SELECT x.fBarCode, x.fModSpec, x.fSpecMod, x.fNumber, x.fMoney, r.fReturnPlanDate "
        "FROM tLendReport r LEFT JOIN tAssetsStock x ON r.fAssetId = x.fAssetId WHERE r.fLendList = ? ORDER BY r.fID",
        "fLendId", [](const Recordset& head, const Recordset&) {
            // Person and department go in as stored, while the lending date is brought to
            // "yyyy-MM-dd" by BillDateText.
            return LendBillLine(billPlainText(head, QStringLiteral("fPerson")),
                                billPlainText(head, QStringLiteral("fDepartmentName")),
                                BillDateText(head, QStringLiteral("fLendDate")));
        }};
    return layOutHeadedBill(sheet, conn, bill, billId, title, organisation);
}

BillLayout BuildReturnBillSheet(SpreadModel& sheet, Connection& conn, const QString& billId, const QString& title,
                                const QString& organisation)
{
    static const HeadedBill bill{
        ReturnBillKind(), "SELECT fReturnID, fPerson, fReturnDate FROM tReturnList WHERE fReturnID = ?",
        "SELECT x.fAssetId, x.fBarCode, x.fModSpec, x.fSpecMod, x.fNumber, x.fMoney, r.fReturnDate "
        "FROM tReturnReport r LEFT JOIN tAssetsStock x ON r.fAssetId = x.fAssetId WHERE r.fReturnID = ? ORDER BY r.fID",
        "fReturnID", [](const Recordset& head, const Recordset&) {
            return ReturnBillLine(billPlainText(head, QStringLiteral("fPerson")),
                                  BillDateText(head, QStringLiteral("fReturnDate")));
        }};
    // The latest returned lending of the asset on or before the return date.
    BillCellOverride lent;
    // The 1-based position of "借用日期" in ReturnBillKind.
    lent.column = 5;
    // Holds the connection by reference and runs once per record, so each line of the bill costs
    // one more query. It is built anew on each call, outside the static bill, because the
    // connection can differ between calls.
    lent.text = [&conn](const Recordset& row, QString* error) -> QString {
        // A line whose asset is gone from the stock table comes out of the left join with a null
        // fAssetId. It has nothing to look up, so its cell stays blank and no error is raised.
        if (row.isNull(QStringLiteral("fAssetId")) || row.isNull(QStringLiteral("fReturnDate")))
            return {};
        // Descending order puts the wanted lending first. An asset lent on the 5th, the 12th and
        // the 20th and returned on the 15th gets the 12th: the 20th is cut off by the date
        // condition and the 5th sorts behind.
        Recordset d = conn.query(QStringLiteral("SELECT fLendDate FROM tLendReport WHERE fAssetId = ? "
                                                "AND fReturnFlag = 1 AND fLendDate <= ? ORDER BY fLendDate DESC"),
                                 {row.value(QStringLiteral("fAssetId")), row.value(QStringLiteral("fReturnDate"))});
        if (!d.isOpen()) {
            *error = d.error();
            // The text given to error makes LayOutBillRecords stop after this record, without
            // totals or signatures.
            return {};
        }
        d.moveFirst();
        // No matching lending is not an error; the cell is left blank.
        return d.eof() ? QString() : BillDateText(d, QStringLiteral("fLendDate"));
    };
    return layOutHeadedBill(sheet, conn, bill, billId, title, organisation, lent);
}

BoundStatement RepairBillRecords(const BoundStatement& condition)
{
    // r.* already brings the repair's own fMoney, so the asset's amount needs the alias
    // fAssetMoney to be told apart. The inner join leaves out repairs whose asset is not in
    // v_AssetsStock.
    BoundStatement s(QStringLiteral("SELECT r.*, a.fNumber, a.fMoney AS fAssetMoney FROM v_rpt_repair r "
                                    "JOIN v_AssetsStock a ON r.fAssetId = a.fAssetId"));
    // An empty condition adds no WHERE and selects all repairs. Otherwise the condition is
    // appended as a statement, so its bound values travel with its text; its column names have to
    // fit the aliases r and a.
    if (!condition.isEmpty())
        s.append(QStringLiteral(" WHERE ")).append(condition);
    return s;
}

BillLayout BuildRepairBillSheet(SpreadModel& sheet, Connection& conn, const BoundStatement& records,
                                const QString& title, const QString& organisation)
{
    const BillSheetKind& kind = RepairBillKind();
    BillLayout layout;
    LayOutBillCaptions(sheet, kind);
    // Without a statement no query is run, and the sheet reports an error instead of passing for
    // an empty result.
    if (records.isEmpty()) {
        layout.error = QStringLiteral("未指定维修记录");
    } else {
        Recordset rows = conn.query(records.text, records.values);
        if (!billQueryFailed(rows, layout)) {
            rows.moveFirst();
            // There is no header record here, so the first repair decides whether the sheet counts
            // as found. A query that succeeds with no rows leaves captions only and no error.
            if (!rows.eof()) {
                layout.found = true;
                // Shop and date are those of the first record, even if the chosen repairs come
                // from several shops or days; each row still shows its own repair date.
                layout.billLine = RepairBillLine(billPlainText(rows, QStringLiteral("fShop")),
                                                 BillDateText(rows, QStringLiteral("fRepairDate")));
                LayOutBillRecords(sheet, kind, rows, layout);
            }
        }
    }
    // Runs for the error and empty cases as well, so the page settings are always in place.
    FinishBillSheet(sheet, kind, organisation, title, layout.billLine);
    return layout;
}

} // namespace temvora
