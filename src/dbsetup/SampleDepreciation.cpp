// The posted depreciation months of the sample registers. The register is written
// as if every month up to last month had been posted; this adds what the monthly
// run would have left beside it: the ledger of posted months from the first month
// any asset was depreciated up to last month, so that the current month is the
// one to post, and (demonstration set only) each asset's monthly rows of the last
// twelve of those months, agreeing with its stored accumulated depreciation. Runs
// inside the sample data's transaction, after the register is written.
#include "dbsetup/DbSetup.h"
#include "core/Fixed.h"

#include <QDate>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace temvora::dbsetup {

namespace {

QDate monthDate(const QString& period)
{
    return QDate::fromString(period + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
}

int postedMonthsBetween(const QDate& a, const QDate& b)
{
    return (b.year() - a.year()) * 12 + (b.month() - a.month());
}

qint64 postedCents(const QVariant& v)
{
    return Money::fromValue(v).cents();
}

QVariant amount(qint64 c)
{
    return Money::fromCents(c).toDouble();
}

} // namespace

bool AddSamplePostedMonths(Connection& conn, const QDate& today, bool withMonthRows, QString* error)
{
    auto fail = [&](const QString& e) {
        if (error)
            *error = e;
        return false;
    };
    const QVariant first = conn.scalar(QStringLiteral(
        "SELECT MIN(fStartDepreciationTime) FROM tAssetsStock WHERE fDepreciationSn > 0"));
    if (!first.isValid())
        return fail(conn.lastError());
    const QDate current(today.year(), today.month(), 1);
    for (QDate m = monthDate(first.toString()); m.isValid() && m < current; m = m.addMonths(1))
        if (!conn.exec(QStringLiteral("INSERT INTO tBalanceHistory (fYearMonth) VALUES (?)"),
                       {m.toString(QStringLiteral("yyyy-MM"))}))
            return fail(conn.lastError());
    if (!withMonthRows)
        return true;

    // Month k of an asset (1 = its first month) charged the monthly amount, never
    // beyond its depreciable value; the last month of its life all that the
    // monthly amounts left of it.
    const Recordset rs = conn.query(QStringLiteral(
        "SELECT fAssetId, fMoney, fRemain, fMonths, fMonthDepreciation, fTotalDepreciation, fNAV, "
        "fStartDepreciationTime, fDepreciationSn FROM tAssetsStock WHERE fDepreciationSn > 0 ORDER BY fAssetId"));
    if (!rs.isOpen())
        return fail(rs.error());
    const QDate oldest = current.addMonths(-12);
    const QString insert = QStringLiteral(
        "INSERT INTO tBalance (fMonth, fAssetId, fMoney, fRemain, fMonths, fMonthDepreciation, fTotalDepreciation, "
        "fUserId, fUserName) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (int r = 0; r < rs.recordCount(); ++r) {
        const QDate start = monthDate(rs.textAt(r, 7));
        const int done = int(rs.valueAt(r, 8).toLongLong());
        const qint64 monthly = postedCents(rs.valueAt(r, 4));
        const qint64 depreciable = postedCents(rs.valueAt(r, 5)) + postedCents(rs.valueAt(r, 6));
        const int life = int(rs.valueAt(r, 3).toLongLong());
        auto totalAfter = [&](int k) { return life > 0 && k >= life ? depreciable : std::min(qint64(k) * monthly, depreciable); };
        for (int k = std::max(1, postedMonthsBetween(start, oldest) + 1); k <= done; ++k) {
            const QDate m = start.addMonths(k - 1);
            if (!conn.exec(insert, {m.toString(QStringLiteral("yyyy-MM")), rs.valueAt(r, 0), rs.valueAt(r, 1),
                                    rs.valueAt(r, 2), rs.valueAt(r, 3), amount(totalAfter(k) - totalAfter(k - 1)),
                                    amount(totalAfter(k)), QStringLiteral("admin"), QStringLiteral("系统管理员")}))
                return fail(conn.lastError());
        }
    }
    return true;
}

} // namespace temvora::dbsetup
