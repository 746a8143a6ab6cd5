// Serial numbers from T_SysNo and barcodes from the category counters.
#include "core/SerialNumbers.h"

#include "core/Globals.h"
#include "core/MessageHook.h"

#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace temvora {

namespace {

// Errors take one of two ways out: with an error pointer the text goes to the caller and no box
// appears, without one it is shown in a message box. The pointer's text is written only on
// failure, so a caller must judge by the returned value, not by whether the text is empty.
void report(const QString& text, QString* error)
{
    if (error)
        *error = text;
    else
        ShowMessage(text, AppTitle, MsgIcon::Exclamation);
}

// Runs body inside a transaction that takes the write lock at once, unless the
// caller already holds one on this connection (then the caller's commit counts).
template <typename Body>
bool atomically(Connection& conn, QString* dbError, Body body)
{
    // Inside a caller's transaction nothing is committed here. Numbers drawn become final only
    // with the caller's commit, and on false it is the caller who must end the transaction.
    if (conn.inTransaction())
        return body();
    Transaction tx(conn, Transaction::Immediate);
    if (!tx.isActive()) {
        *dbError = conn.lastError();
        return false;
    }
    // A false body returns before the commit. It must have put its words into dbError or its own
    // failure text by then, since nothing is added here.
    if (!body())
        return false;
    if (!tx.commit()) {
        *dbError = conn.lastError();
        return false;
    }
    return true;
}

// A draw of numbers, atomically: body(failure, dbError) answers false after
// putting the numbering rule's words into failure or the database's into
// dbError, and those words are reported.
template <typename Body>
bool drawAtomically(Connection& conn, QString* error, Body body)
{
    QString failure;
    QString dbError;
    if (atomically(conn, &dbError, [&] { return body(failure, dbError); }))
        return true;
    // A broken numbering rule leaves its words in failure and goes first; failure is empty when a
    // statement, the start of the transaction or the commit failed, and dbError then tells why.
    // The report comes after atomically has returned, so no transaction opened there is still in
    // scope while a message box waits for the user.
    report(failure.isEmpty() ? dbError : failure, error);
    return false;
}

// ok, with the connection's last error kept in dbError when it is false.
bool keepError(bool ok, Connection& conn, QString& dbError)
{
    if (!ok)
        dbError = conn.lastError();
    return ok;
}

} // namespace

// Builds prefix, two-digit year and the counter padded with zeros to length characters in all.
// Prefix "ZC", length 10, year "25" and counter 42 leave a width of 6 and give "ZC25000042". When
// prefix and year alone exceed length, *ok is false and the result empty. A counter with more
// digits than the width is not cut, so the number then grows longer than length.
QString FormatSerialNo(const QString& prefix, int length, const QString& year2, qint64 counter, bool* ok)
{
    if (length <= 0)
        length = 10;
    const QString base = prefix + year2;
    const qsizetype width = length - base.size();
    if (ok)
        *ok = width >= 0;
    if (width < 0)
        return QString();
    return base + QString::number(counter).rightJustified(width, QLatin1Char('0'));
}

// The counter fills what the head leaves of 14 characters (national standard) or 10: head "AB" and
// counter 42 give "AB000000000042" or "AB00000042".
QString FormatBarcode(const QString& head, qint64 counter, bool nationalStandard)
{
    const int width = nationalStandard ? 14 : 10;
    qsizetype digits = width - head.size();
    // This head, in either case, has six digits under both widths: "t-" and 42 give "t-000042".
    if (head.compare(QLatin1String("t-"), Qt::CaseInsensitive) == 0)
        digits = 6;
    // A head longer than the width is kept whole and followed by the unpadded counter.
    if (digits < 0)
        digits = 0;
    return head + QString::number(counter).rightJustified(digits, QLatin1Char('0'));
}

QString GetNextSerialNo(const QString& key, bool increment, QString* error)
{
    if (!MainConnection) {
        report(Tr2("数据库连接未打开！", "The database connection is not open!"), error);
        return QString();
    }
    return GetNextSerialNo(*MainConnection, key, increment, error);
}

namespace {

// count numbers of a key (count 1 and increment false: only a look at the next).
QStringList drawSerials(Connection& conn, const QString& key, int count, bool increment, QString* error)
{
    QStringList numbers;
    const Dialect& d = conn.dialect();
    const bool ok = drawAtomically(conn, error, [&](QString& failure, QString& dbError) {
        // The clock's year comes with the locked row: one statement for both.
        const Recordset rs = conn.query(
            QStringLiteral("SELECT SN_ID, SN_NoHead, sn_long, Sn_Year, SN_Index, ") + d.yearText(d.now()) +
                QStringLiteral(" AS clock_year FROM T_SysNo WHERE lower(SN_TableName) = lower(?)") + d.forUpdate(),
            {key.trimmed()});
        if (!rs.isOpen()) {
            dbError = rs.error();
            return false;
        }
        if (rs.recordCount() == 0) {
            failure = Tr2("编号表中没有“%1”的编号规则，不能生成编号！",
                          "There is no numbering rule for \"%1\"; no number can be made!").arg(key);
            return false;
        }
        // The row is updated by this id later, so the write meets the row read here without
        // repeating the match that ignores case.
        const QVariant id = rs.value(QStringLiteral("SN_ID"));
        const QString prefix = rs.text(QStringLiteral("SN_NoHead"));
        int length = int(std::lround(rs.number(QStringLiteral("sn_long"), 0)));
        if (length <= 0)
            length = 10;
        const QString clockYear = rs.text(QStringLiteral("clock_year")).trimmed();
        // Checked before right(2), which would otherwise take a year from an empty or malformed
        // text and restart the counter.
        if (clockYear.size() != 4) {
            dbError = Tr2("无法读取数据库的时间！", "The database's clock could not be read!");
            return false;
        }
        const QString year = clockYear.right(2);
        // The stored year may be a number that lost its leading zero: "7" becomes "07" and equals
        // the clock's "07". Without this the counter would restart at every draw of such a year.
        // Text that is no number stays as it is.
        QString stored = rs.text(QStringLiteral("Sn_Year")).trimmed();
        bool numeric = false;
        const int storedNumber = stored.toInt(&numeric);
        if (numeric)
            stored = QString::number(storedNumber).rightJustified(2, QLatin1Char('0'));
        const bool newYear = stored != year;
        // SN_Index holds the last number given out, so the next is one above it: 41 stored gives
        // 42 first. A null index counts as 0, and a new year starts at 1.
        const qint64 first = newYear ? 1 : rs.integer(QStringLiteral("SN_Index"), 0) + 1;
        numbers.reserve(count);
        for (qint64 k = 0; k < count; ++k) {
            bool fits = false;
            numbers << FormatSerialNo(prefix, length, year, first + k, &fits);
            // The fit depends on prefix, year and length, not on the counter, so a rule that is
            // too short fails at the first number, before T_SysNo is changed.
            if (!fits) {
                failure = Tr2("“%1”的编号长度不足以容纳前缀和年份！",
                              "The number length of \"%1\" is too short for its prefix and year!").arg(key);
                return false;
            }
        }
        const int drawn = increment ? count : 0;
        // In a new year the counter is set outright, in a running one raised: 41 and a draw of
        // three give 42 to 44 and store 44. A mere look leaves a running year's row alone, but in
        // a new year it still stores the year with index 0, so the next draw begins at 1.
        const bool stored_ = newYear ? conn.exec(QStringLiteral("UPDATE T_SysNo SET Sn_Year = ?, SN_Index = ? WHERE SN_ID = ?"),
                                                 {year, drawn, id})
                                     : drawn == 0
                                         || conn.exec(QStringLiteral("UPDATE T_SysNo SET SN_Index = COALESCE(SN_Index, 0) + ? "
                                                                     "WHERE SN_ID = ?"),
                                                      {drawn, id});
        return keepError(stored_, conn, dbError);
    });
    // A failure midway or at the commit may leave numbers filled; they are dropped, so callers get
    // the full count or an empty list.
    return ok ? numbers : QStringList();
}

} // namespace

QString GetNextSerialNo(Connection& conn, const QString& key, bool increment, QString* error)
{
    const QStringList n = drawSerials(conn, key, 1, increment, error);
    return n.isEmpty() ? QString() : n.first();
}

QStringList DrawSerialNos(Connection& conn, const QString& key, int count, QString* error)
{
    if (count <= 0)
        return {};
    return drawSerials(conn, key, count, true, error);
}

QString GetNextBarcode(const QString& styleId, QString* error)
{
    if (!MainConnection) {
        report(Tr2("数据库连接未打开！", "The database connection is not open!"), error);
        return QString();
    }
    return GetNextBarcode(*MainConnection, styleId, AssetStyleStandard, error);
}

QString GetNextBarcode(Connection& conn, const QString& styleId, const QString& assetStyle, QString* error)
{
    const QStringList codes = DrawBarcodes(conn, styleId, assetStyle, 1, error);
    return codes.isEmpty() ? QString() : codes.first();
}

QStringList DrawBarcodes(Connection& conn, const QString& styleId, const QString& assetStyle, int count, QString* error)
{
    if (count <= 0)
        return {};
    QStringList codes;
    // The match is exact, case included; any other style gives the shorter barcode.
    const bool standard = assetStyle == QLatin1String("STANDARD");
    const bool ok = drawAtomically(conn, error, [&](QString& failure, QString& dbError) {
        const Recordset rs = conn.query(
            QStringLiteral("SELECT fBarCodeHead, fBarCodeMaxID FROM tStyle WHERE fStyleID = ?") +
                conn.dialect().forUpdate(),
            {styleId});
        if (!rs.isOpen()) {
            dbError = rs.error();
            return false;
        }
        if (rs.recordCount() == 0) {
            failure = Tr2("找不到该资产分类，不能生成条码！", "The asset category was not found; no barcode can be made!");
            return false;
        }
        // A null or blank counter is refused here, so the default of 1 below does not quietly
        // start a category that has none.
        if (rs.isNull(QStringLiteral("fBarCodeMaxID")) || rs.text(QStringLiteral("fBarCodeMaxID")).trimmed().isEmpty()) {
            failure = Tr2("该资产分类没有条码流水号，不能生成条码！",
                          "The asset category has no barcode counter; no barcode can be made!");
            return false;
        }
        const QString head = rs.text(QStringLiteral("fBarCodeHead"));
        // Unlike SN_Index, this counter is the next code to try, not the last one issued.
        qint64 counter = rs.integer(QStringLiteral("fBarCodeMaxID"), 1);
        codes.reserve(count);
        qint64 lastIssued = counter;
        // The codes still wanted are checked against the register in blocks; taken
        // ones are skipped and the block is topped up from the next counters.
        constexpr int kBlock = 500;
        while (codes.size() < count) {
            // Asks only for what is still missing, at most 500, which also keeps the bound values
            // of the IN list below SQLite's 999. With counter 10, three codes wanted and 11 taken,
            // the first round yields 10 and 12, the second tries 13 alone, and 14 is stored.
            const int want = std::min<int>(kBlock, int(count - codes.size()));
            QStringList block;
            QVariantList params;
            for (int k = 0; k < want; ++k) {
                block << FormatBarcode(head, counter + k, standard);
                params << block.back();
            }
            QSet<QString> taken;
            const QString marks = QStringList(want, QStringLiteral("?")).join(QLatin1Char(','));
            const bool read = conn.select(
                QStringLiteral("SELECT fBarCode FROM tAssetsStock WHERE fBarCode IN (%1)").arg(marks), params,
                [&](QSqlQuery& q) {
                    while (q.next())
                        taken.insert(q.value(0).toString());
                    return true;
                });
            if (!keepError(read, conn, dbError))
                return false;
            for (int k = 0; k < want; ++k)
                if (!taken.contains(block[k])) {
                    codes << block[k];
                    lastIssued = counter + k;
                }
            // Moves past the whole block, taken codes included, so no counter is tried twice.
            counter += want;
        }
        // The counter stays one above the last code issued.
        return keepError(conn.exec(QStringLiteral("UPDATE tStyle SET fBarCodeMaxID = ? WHERE fStyleID = ?"),
                                   {lastIssued + 1, styleId}),
                         conn, dbError);
    });
    return ok ? codes : QStringList();
}

} // namespace temvora
