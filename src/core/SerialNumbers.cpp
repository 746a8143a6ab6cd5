// Serial numbers from T_SysNo and barcodes from the category counters.
#include "core/SerialNumbers.h"

#include "core/Globals.h"
#include "core/MessageHook.h"

#include <cmath>

namespace temvora {

namespace {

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
    if (conn.inTransaction())
        return body();
    Transaction tx(conn, Transaction::Immediate);
    if (!tx.isActive()) {
        *dbError = conn.lastError();
        return false;
    }
    if (!body())
        return false;
    if (!tx.commit()) {
        *dbError = conn.lastError();
        return false;
    }
    return true;
}

// The two-digit year of the database's clock, read inside the draw.
QString serverYear2(Connection& conn, bool* ok)
{
    const QVariant v = conn.scalar(QStringLiteral("SELECT ") + conn.dialect().yearText(conn.dialect().now()));
    const QString year = v.toString().trimmed();
    *ok = year.size() == 4;
    return year.right(2);
}

} // namespace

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

QString FormatBarcode(const QString& head, qint64 counter, bool nationalStandard)
{
    const int width = nationalStandard ? 14 : 10;
    qsizetype digits = width - head.size();
    if (head.compare(QLatin1String("t-"), Qt::CaseInsensitive) == 0)
        digits = 6;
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

QString GetNextSerialNo(Connection& conn, const QString& key, bool increment, QString* error)
{
    QString number;
    QString failure;
    QString dbError;
    const bool ok = atomically(conn, &dbError, [&] {
        const Recordset rs = conn.query(
            QStringLiteral("SELECT SN_ID, SN_NoHead, sn_long, Sn_Year, SN_Index FROM T_SysNo "
                           "WHERE lower(SN_TableName) = lower(?)") + conn.dialect().forUpdate(),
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
        const QVariant id = rs.value(QStringLiteral("SN_ID"));
        const QString prefix = rs.text(QStringLiteral("SN_NoHead"));
        int length = int(std::lround(rs.number(QStringLiteral("sn_long"), 0)));
        if (length <= 0)
            length = 10;
        bool yearOk = false;
        const QString year = serverYear2(conn, &yearOk);
        if (!yearOk) {
            dbError = conn.lastError();
            return false;
        }
        QString stored = rs.text(QStringLiteral("Sn_Year")).trimmed();
        bool numeric = false;
        const int storedNumber = stored.toInt(&numeric);
        if (numeric)
            stored = QString::number(storedNumber).rightJustified(2, QLatin1Char('0'));
        const bool newYear = stored != year;
        const qint64 counter = newYear ? 1 : rs.integer(QStringLiteral("SN_Index"), 0) + 1;
        bool fits = false;
        number = FormatSerialNo(prefix, length, year, counter, &fits);
        if (!fits) {
            failure = Tr2("“%1”的编号长度不足以容纳前缀和年份！",
                          "The number length of \"%1\" is too short for its prefix and year!").arg(key);
            return false;
        }
        if (newYear && !conn.exec(QStringLiteral("UPDATE T_SysNo SET Sn_Year = ?, SN_Index = 0 WHERE SN_ID = ?"),
                                  {year, id})) {
            dbError = conn.lastError();
            return false;
        }
        if (increment && !conn.exec(QStringLiteral("UPDATE T_SysNo SET SN_Index = COALESCE(SN_Index, 0) + 1 "
                                                   "WHERE SN_ID = ?"),
                                    {id})) {
            dbError = conn.lastError();
            return false;
        }
        return true;
    });
    if (!ok) {
        report(failure.isEmpty() ? dbError : failure, error);
        return QString();
    }
    return number;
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
    QString code;
    QString failure;
    QString dbError;
    const bool standard = assetStyle == QLatin1String("STANDARD");
    const bool ok = atomically(conn, &dbError, [&] {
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
        if (rs.isNull(QStringLiteral("fBarCodeMaxID")) || rs.text(QStringLiteral("fBarCodeMaxID")).trimmed().isEmpty()) {
            failure = Tr2("该资产分类没有条码流水号，不能生成条码！",
                          "The asset category has no barcode counter; no barcode can be made!");
            return false;
        }
        const QString head = rs.text(QStringLiteral("fBarCodeHead"));
        qint64 counter = rs.integer(QStringLiteral("fBarCodeMaxID"), 1);
        for (;;) {
            code = FormatBarcode(head, counter, standard);
            const QVariant taken = conn.scalar(
                QStringLiteral("SELECT fBarCode FROM tAssetsStock WHERE fBarCode = ?") + conn.dialect().limit(1), {code});
            if (!conn.lastError().isEmpty()) {
                dbError = conn.lastError();
                return false;
            }
            if (!taken.isValid())
                break;
            ++counter;
        }
        if (!conn.exec(QStringLiteral("UPDATE tStyle SET fBarCodeMaxID = ? WHERE fStyleID = ?"), {counter + 1, styleId})) {
            dbError = conn.lastError();
            return false;
        }
        return true;
    });
    if (!ok) {
        report(failure.isEmpty() ? dbError : failure, error);
        return QString();
    }
    return code;
}

} // namespace temvora
