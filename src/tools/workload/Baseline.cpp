// What the database held when a working day began (see Baseline.h).
#include "tools/workload/Baseline.h"

#include "tools/workload/Journal.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace temvora::workload {

// Copies chosen columns of the database into one tab-separated text at the start of a day and
// reads that text back into memory. TakeBaseline runs its queries one after another, gathers
// tagged lines in a buffer and puts them on disk only when every query has succeeded. ReadBaseline
// turns each line back into an entry by its tag and field count, so writer and reader must change
// together. The table of stock bills and the month normaliser are shared with the checker, which
// has to build the same keys.
const std::vector<StockTables>& GeneralStockTables()
{
    // The order matters: stockTablesOf in the checker takes entries 0, 1 and 2 as the kinds "in",
    // "out" and "scrap". The effect decides whether the checker adds a bill's lines to the stock
    // or subtracts them.
    static const std::vector<StockTables> tables = {
        {"tExpendableRuku", "fERukuID", "tExpendableRukuDet", "fERukuDetID", StockTables::In},
        {"tExpendableChuku", "fEChukuID", "tExpendableChukuDet", "fEChukuDetID", StockTables::Out},
        {"tExpendableBaofei", "fEBaofeiID", "tExpendableBaofeiDet", "fEBaofeiDetID", StockTables::Out},
        {"tExpendablePandian", "fEPandianID", "tExpendablePandianDet", "fEPandianDetID", StockTables::Count},
    };
    return tables;
}

// Takes the year and a month of one or two digits from the start of the text and pads the month,
// so "2024-5" and "2024-05-31" both become "2024-05". Text of another shape comes back trimmed and
// otherwise unchanged. Baseline and checker both pass months through here, because their sets and
// hashes compare months as text.
QString NormalMonth(const QString& text)
{
    static const QRegularExpression month(QStringLiteral("^(\\d{4})-(\\d{1,2})"));
    const QRegularExpressionMatch m = month.match(text.trimmed());
    if (!m.hasMatch())
        return text.trimmed();
    return QStringLiteral("%1-%2").arg(m.captured(1)).arg(m.captured(2).toInt(), 2, 10, QLatin1Char('0'));
}

namespace {

// A tab or line feed inside a value would make extra fields or lines, which ReadBaseline refuses
// by their count, so each becomes one space.
QByteArray field(const QString& s)
{
    QString t = s;
    t.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t.toUtf8();
}

// Calls take once for each row with the open recordset and the row's index; an empty result is a
// success without a call. The error text is set only on failure, so a chain of calls that stops at
// the first failure keeps its message.
bool readRows(Connection& conn, const QString& sql, const std::function<void(const Recordset&, int)>& take,
              QString* error)
{
    const Recordset rs = conn.query(sql);
    if (!rs.isOpen()) {
        *error = rs.error();
        return false;
    }
    for (int r = 0; r < rs.recordCount(); ++r)
        take(rs, r);
    return true;
}

} // namespace

bool TakeBaseline(Connection& conn, const QString& path, QString* error)
{
    // The clock is read before the first query, so the time noted is not later than the start of
    // the reading.
    QByteArray out = "taken\t" + QByteArray::number(NowMicros()) + '\n';
    const auto line = [&out](std::initializer_list<QString> fields) {
        QByteArrayList parts;
        for (const QString& f : fields)
            parts << field(f);
        out += parts.join('\t') + '\n';
    };
    const auto text = [](const Recordset& rs, int r, int c) { return rs.textAt(r, c); };
    // The chain of && stops at the first query that fails. The order of fields in each lambda is
    // the file format: an asset line has its tag and 14 values, the 15 fields that ReadBaseline
    // asks for.
    bool ok = readRows(conn,
                       QStringLiteral("SELECT fAssetId, COALESCE(fDepartId, ''), COALESCE(fStoreSiteId, ''), "
                                      "COALESCE(fKeeperId, ''), COALESCE(fActiveUserId, ''), fMoney, fRemain, "
                                      "fTotalDepreciation, fNAV, fMonthDepreciation, COALESCE(fRemainMonth, 0), "
                                      "COALESCE(fMonths, 0), COALESCE(fUseStatus, ''), COALESCE(fStatusFlag, '') "
                                      "FROM tAssetsStock"),
                       [&](const Recordset& rs, int r) {
                           line({QStringLiteral("asset"), text(rs, r, 0), text(rs, r, 1), text(rs, r, 2), text(rs, r, 3),
                                 text(rs, r, 4), text(rs, r, 5), text(rs, r, 6), text(rs, r, 7), text(rs, r, 8),
                                 text(rs, r, 9), text(rs, r, 10), text(rs, r, 11), text(rs, r, 12).trimmed(),
                                 text(rs, r, 13).trimmed()});
                       },
                       error)
              && readRows(conn, QStringLiteral("SELECT fENo, COALESCE(fEQty, 0), COALESCE(fEPrice, 0) FROM tExpendable"),
                          [&](const Recordset& rs, int r) {
                              line({QStringLiteral("item"), text(rs, r, 0), text(rs, r, 1), text(rs, r, 2)});
                          },
                          error)
              && readRows(conn, QStringLiteral("SELECT fYearMonth FROM tBalanceHistory"),
                          [&](const Recordset& rs, int r) { line({QStringLiteral("month"), NormalMonth(text(rs, r, 0))}); },
                          error)
              && readRows(conn, QStringLiteral("SELECT COALESCE(MAX(fID), 0) FROM tMoveList"),
                          [&](const Recordset& rs, int r) { line({QStringLiteral("movemax"), text(rs, r, 0)}); }, error)
              && readRows(conn, QStringLiteral("SELECT fID FROM tRepair"),
                          [&](const Recordset& rs, int r) { line({QStringLiteral("repair"), text(rs, r, 0)}); }, error);
    // Only bills already in state 1 are noted, so that the checker can leave them out of the day's
    // stock movements.
    for (const StockTables& t : GeneralStockTables()) {
        if (!ok)
            break;
        const QString header = QLatin1String(t.header);
        ok = readRows(conn,
                      QStringLiteral("SELECT %1 FROM %2 WHERE fState = '1'").arg(QLatin1String(t.id), header),
                      [&](const Recordset& rs, int r) { line({QStringLiteral("posted"), header, text(rs, r, 0)}); },
                      error);
    }
    for (const char* header : {"tAssetQuitApply", "tAssetLendApply", "tAssetMoveApply", "tAssetRepairApply"}) {
        if (!ok)
            break;
        // Applications are noted in whatever state they are, because the checker has to know which
        // ones stood in state 2 before the day.
        ok = readRows(conn, QStringLiteral("SELECT fID, COALESCE(fState, '') FROM %1").arg(QLatin1String(header)),
                      [&](const Recordset& rs, int r) {
                          line({QStringLiteral("application"), QLatin1String(header), text(rs, r, 0), text(rs, r, 1)});
                      },
                      error);
    }
    if (!ok)
        return false;
    // QSaveFile writes to a temporary file and puts it in the place of path only on commit, so a
    // failed or short write leaves an earlier baseline as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

bool ReadBaseline(const QString& path, Baseline* b, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    *b = Baseline{};
    for (const QByteArray& raw : file.readAll().split('\n')) {
        // The text ends in a line feed, so the split yields an empty last piece, which is no
        // entry.
        if (raw.isEmpty())
            continue;
        QStringList f;
        for (const QByteArray& part : raw.split('\t'))
            f << QString::fromUtf8(part);
        const QString& kind = f[0];
        // Tag and field count are tested together, so a known tag with a wrong number of fields
        // ends in the error below and not in an index out of range. The result is partly filled by
        // then, so callers must go by the return value.
        if (kind == QLatin1String("taken") && f.size() == 2) {
            b->taken = f[1].toLongLong();
        } else if (kind == QLatin1String("asset") && f.size() == 15) {
            // The braces fill BaselineAsset by position: fields 2 to 5 are place and people, 6 to
            // 10 the values as text, 11 and 12 the month counts, 13 and 14 the states. Swapping
            // two text members of the struct would shift values without a compile error.
            BaselineAsset a{f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10],
                            f[11].toLongLong(), f[12].toLongLong(), f[13], f[14]};
            b->assets.insert(f[1], a);
        } else if (kind == QLatin1String("item") && f.size() == 4) {
            b->items.insert(f[1], {f[2], f[3]});
        } else if (kind == QLatin1String("month") && f.size() == 2) {
            b->months.insert(f[1]);
        } else if (kind == QLatin1String("movemax") && f.size() == 2) {
            b->moveMax = f[1].toLongLong();
        } else if (kind == QLatin1String("repair") && f.size() == 2) {
            b->repairs.insert(f[1]);
        } else if (kind == QLatin1String("posted") && f.size() == 3) {
            // Table and number are joined by a colon, so that equal numbers in two tables stay
            // apart. The checker looks bills and applications up by the same form.
            b->postedBills.insert(f[1] + QLatin1Char(':') + f[2]);
        } else if (kind == QLatin1String("application") && f.size() == 4) {
            b->applications.insert(f[1] + QLatin1Char(':') + f[2], f[3]);
        } else {
            *error = QStringLiteral("%1: a line of no known kind: %2").arg(path, QString::fromUtf8(raw.left(80)));
            return false;
        }
    }
    return true;
}

} // namespace temvora::workload
