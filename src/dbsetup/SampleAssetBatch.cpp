// A split and a merge in the demonstration register, so the remarks, values and
// scrapped sources of both operations can be seen: one asset split in two (the
// source keeps half of value, depreciation and net value, the new part the rest)
// and two assets merged into a new one (sums; the sources scrapped). Runs inside
// the sample data's transaction, after the register is written.
#include "dbsetup/DbSetup.h"
#include "core/StraightLine.h"

#include "core/SerialNumbers.h"
#include "core/TableRow.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

namespace temvora::dbsetup {

namespace {

qint64 batchCents(const QVariant& v)
{
    return Money::fromValue(v).cents();
}

double money(qint64 c)
{
    return Money::fromCents(c).toDouble();
}

double monthly(qint64 value, const TableRow& row)
{
    const double rate = row.get(QStringLiteral("fRemain")).toDouble();
    const int months = int(std::lround(row.get(QStringLiteral("fFixYears")).toDouble() * 12));
    return MonthlyDepreciation(Money::fromCents(value), rate, months).toDouble();
}

bool newKeys(Connection& conn, const TableRow& like, TableRow* row, QString* error)
{
    const QString id = GetNextSerialNo(conn, QStringLiteral("tAssetsStock"), true, error);
    const QString barcode = id.isEmpty() ? QString()
                                         : GetNextBarcode(conn, like.text(QStringLiteral("fStyleId")), QString(), error);
    if (barcode.isEmpty())
        return false;
    row->set(QStringLiteral("fAssetId"), id);
    row->set(QStringLiteral("fBarCode"), barcode);
    return true;
}

} // namespace

bool AddSampleSplitAndMerge(Connection& conn, const QDate& today, QString* error)
{
    // The newest plain main assets, away from those the stock checks count.
    const Recordset rs = conn.query(QStringLiteral(
        "SELECT fAssetId FROM tAssetsStock a WHERE fAssetType = '1' AND fUseStatus = '1' AND fMoney >= 100 AND "
        "COALESCE(fStatusFlag, '') <> '2' AND "
        "NOT EXISTS (SELECT 1 FROM tAssetsStock b WHERE b.fParentAssetID = a.fAssetId) ORDER BY fAssetId DESC"));
    if (!rs.isOpen()) {
        *error = rs.error();
        return false;
    }
    if (rs.recordCount() < 3)
        return true;
    std::vector<TableRow> rows;
    if (!ReadTableRows(conn, QStringLiteral("tAssetsStock"), QStringLiteral("fAssetId"),
                       {rs.textAt(0, 0), rs.textAt(1, 0), rs.textAt(2, 0)}, &rows, error))
        return false;
    const QString date = today.toString(Qt::ISODate);

    // The split: half and the rest.
    TableRow source = rows[0];
    TableRow part = source;
    const qint64 v = batchCents(source.get(QStringLiteral("fMoney"))), d = batchCents(source.get(QStringLiteral("fTotalDepreciation"))),
                 nav = batchCents(source.get(QStringLiteral("fNAV")));
    const qint64 v1 = v / 2, d1 = d / 2, nav1 = nav / 2;
    if (!conn.exec(QStringLiteral("UPDATE tAssetsStock SET fMoney = ?, fTotalDepreciation = ?, fNAV = ?, "
                                  "fMonthDepreciation = ? WHERE fAssetId = ?"),
                   {money(v1), money(d1), money(nav1), monthly(v1, source), source.get(QStringLiteral("fAssetId"))})) {
        *error = conn.lastError();
        return false;
    }
    if (!newKeys(conn, source, &part, error))
        return false;
    part.set(QStringLiteral("fMoney"), money(v - v1));
    part.set(QStringLiteral("fTotalDepreciation"), money(d - d1));
    part.set(QStringLiteral("fNAV"), money(nav - nav1));
    part.set(QStringLiteral("fMonthDepreciation"), monthly(v - v1, source));
    part.set(QStringLiteral("fModSpec"), source.text(QStringLiteral("fModSpec")) + QStringLiteral("（拆分）"));
    part.set(QStringLiteral("fRemark"), QStringLiteral("由条码%1于%2拆分得来").arg(source.text(QStringLiteral("fBarCode")), date));
    if (!InsertTableRow(conn, QStringLiteral("tAssetsStock"), part, error))
        return false;

    // The merge of the other two.
    TableRow merged = rows[1];
    if (!newKeys(conn, rows[1], &merged, error))
        return false;
    qint64 sv = 0, sd = 0, snav = 0;
    for (size_t i = 1; i < 3; ++i) {
        sv += batchCents(rows[i].get(QStringLiteral("fMoney")));
        sd += batchCents(rows[i].get(QStringLiteral("fTotalDepreciation")));
        snav += batchCents(rows[i].get(QStringLiteral("fNAV")));
    }
    merged.set(QStringLiteral("fMoney"), money(sv));
    merged.set(QStringLiteral("fTotalDepreciation"), money(sd));
    merged.set(QStringLiteral("fNAV"), money(snav));
    merged.set(QStringLiteral("fMonthDepreciation"), monthly(sv, rows[1]));
    merged.set(QStringLiteral("fRemark"), QStringLiteral("由条码%1,%2于%3合并得来")
                                              .arg(rows[1].text(QStringLiteral("fBarCode")),
                                                   rows[2].text(QStringLiteral("fBarCode")), date));
    if (!InsertTableRow(conn, QStringLiteral("tAssetsStock"), merged, error))
        return false;
    // The sources leave the books as the merge takes them out: the quit date and
    // time, their depreciation state and disposal mode as they were.
    for (size_t i = 1; i < 3; ++i) {
        if (!conn.exec(QStringLiteral("UPDATE tAssetsStock SET fUseStatus = '3', fQuitDate = ?, "
                                      "fRemark = ? WHERE fAssetId = ?"),
                       {conn.dialect().dateTimeParam(QDateTime(today, QTime(9, 30))),
                        rows[i].text(QStringLiteral("fRemark")) + QStringLiteral("资产合并后报废，合并后资产条码为")
                            + merged.text(QStringLiteral("fBarCode")),
                        rows[i].get(QStringLiteral("fAssetId"))})) {
            *error = conn.lastError();
            return false;
        }
    }
    return true;
}

} // namespace temvora::dbsetup
