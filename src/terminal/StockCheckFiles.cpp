// Writers and the reader of the stock-check terminal files (see the header).
#include "terminal/StockCheckFiles.h"

#include <algorithm>

#include "core/Gbk.h"
#include "core/Globals.h"

#include <QDate>
#include <array>
#include <QDateTime>
#include <QFileDevice>
#include <QMetaType>
#include <QSaveFile>

namespace temvora {

namespace {

// A time of exactly midnight counts as no time: 2024-03-05 00:00:00 becomes "2024-03-05", while
// 14:30:00 on that day is kept in full.
QString dateTimeText(const QDateTime& dt)
{
    if (dt.time() == QTime(0, 0))
        return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString decimalText(double v)
{
    // Six decimals are written and the trailing zeros cut: 2.5 goes from "2.500000" to "2.5". Once
    // the point itself is cut the loop ends, so 100 stays "100" and does not shrink to "1".
    QString s = QString::number(v, 'f', 6);
    while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.'))))
        s.chop(1);
    // A tiny negative such as -0.0000001 rounds to "-0.000000" and is cut to "-0"; it is written
    // as plain zero.
    return s == QStringLiteral("-0") ? QStringLiteral("0") : s;
}

// SQLite hands dates back as their stored ISO text; a text that reads as a date
// with a midnight time loses the time, as a date value does.
QString isoTextOrSame(const QString& text)
{
    static const QString withTime = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    // The length test spares ordinary texts the date parsing. A text of 19 characters that is no
    // valid date comes back unchanged.
    if (text.size() == withTime.size()) {
        const QDateTime dt = QDateTime::fromString(text, withTime);
        if (dt.isValid())
            return dateTimeText(dt);
    }
    return text;
}

} // namespace

QString StockCheckFieldText(const QVariant& value)
{
    // A database NULL becomes an empty text, which the writers then pad to a blank field.
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return dateTimeText(value.toDateTime());
    case QMetaType::Double:
    case QMetaType::Float:
        return decimalText(value.toDouble());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    default:
        break;
    }
    return isoTextOrSame(value.toString());
}

namespace {

// Field widths in GBK bytes, where a Chinese character takes two. The order must match the columns
// selected in WriteStockCheckAssets and the field list in StockCheckAssetLine.
constexpr int AssetWidths[9] = {10, 20, 50, 20, 20, 20, 20, 10, 2};

// The nine values as field texts, before padding.
std::array<QString, 9> assetFieldTexts(const QVariantList& v)
{
    std::array<QString, 9> out;
    for (int i = 0; i < 8; ++i)
        out[size_t(i)] = i < v.size() ? TerminalFieldText(StockCheckFieldText(v[i])) : QString();
    // A PostgreSQL NUMERIC comes back as text ("5.00"): the same plain form as a number.
    const QVariant years = 8 < v.size() ? v[8] : QVariant();
    // A missing or NULL value gives an empty text, which does not parse as a number, so it takes
    // the text branch and stays blank.
    bool numeric = false;
    const double y = years.toString().toDouble(&numeric);
    out[8] = numeric ? decimalText(y) : TerminalFieldText(StockCheckFieldText(years));
    return out;
}

} // namespace

TerminalAssetLine StockCheckAssetLine(const QVariantList& v)
{
    const std::array<QString, 9> t = assetFieldTexts(v);
    TerminalAssetLine line;
    QString* fields[9] = {&line.fAssetID,    &line.fBarcode,       &line.fModSpec,
                          &line.fSerial,     &line.fKeeperName,    &line.fStoreSiteName,
                          &line.fDepartName, &line.fOrderDate,     &line.fFixYears};
    for (int i = 0; i < 9; ++i)
        *fields[i] = FixLenB(t[size_t(i)], AssetWidths[i]);
    return line;
}

void AppendStockCheckAssetBytes(const QVariantList& values, QByteArray& out)
{
    // The bytes of FixLenB's fields, taken before they are turned back into text.
    const std::array<QString, 9> t = assetFieldTexts(values);
    // Adds to out without clearing it; WriteStockCheckAssets collects all its rows in one buffer
    // this way.
    for (int i = 0; i < 9; ++i)
        out += GbkFixed(t[size_t(i)], AssetWidths[i]);
    out += "\r\n";
}

QByteArray StockCheckAssetsBytes(const std::vector<TerminalAssetLine>& lines)
{
    QByteArray out;
    // The nine widths add up to 172 bytes, and the line end makes 174.
    out.reserve(qsizetype(lines.size()) * 174);
    for (const TerminalAssetLine& line : lines) {
        out += GbkEncode(JoinFields9(line));
        out += "\r\n";
    }
    return out;
}

QByteArray StockCheckBaseBytes(const QString& title, const QString& dateText, const QString& name)
{
    const QString date = TerminalFieldText(dateText);
    // The same date fills two neighbouring fields of ten. With both texts of 30 and the fixed
    // five-character ending the line is 85 bytes long, followed by its line end and an empty line.
    QByteArray out = GbkEncode(FixLenB(TerminalFieldText(title), 30) + FixLenB(date, 10) + FixLenB(date, 10)
                               + FixLenB(TerminalFieldText(name), 30) + QStringLiteral("   10"));
    out += "\r\n\r\n";
    return out;
}

bool WriteStockCheckFile(const QString& path, const QByteArray& bytes, QString* error)
{
    // QSaveFile writes to a temporary file and puts it in place only at commit. The chain stops at
    // the first failure, so a short write never reaches commit and an existing file stays as it
    // was. The permissions are set before commit, so the file already has them when it appears
    // under its final name.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || !file.commit()) {
        if (error)
            *error = (file.errorString().isEmpty() ? Tr2("文件写入失败", "The file could not be written")
                                                   : file.errorString())
                     + QStringLiteral(": ") + path;
        return false;
    }
    return true;
}

bool WriteStockCheckAssets(Connection& conn, const QString& checkId, const QString& folder, int* count,
                           QString* error)
{
    QByteArray bytes;
    int lines = 0;
    // All rows are gathered in memory before the file is touched, so a failed query leaves an
    // earlier Assets.txt alone. A check without rows still writes an empty file.
    const bool read = conn.select(
        QStringLiteral("SELECT fAssetID, fBarcode, fModSpec, fSerial, fKeeperName, fStoreSiteName, fDepartName, "
                       "fOrderDate, fFixYears FROM v_HT470In WHERE fCheckID = ? ORDER BY fBarcode, fSubCheckID"),
        {checkId}, [&](QSqlQuery& q) {
            QVariantList values;
            values.reserve(9);
            while (q.next()) {
                values.clear();
                for (int i = 0; i < 9; ++i)
                    values << q.value(i);
                AppendStockCheckAssetBytes(values, bytes);
                ++lines;
            }
            return true;
        });
    if (!read) {
        if (error)
            *error = conn.lastError();
        return false;
    }
    // Set before the write, so the caller gets the number of rows read even when writing the file
    // fails.
    if (count)
        *count = lines;
    return WriteStockCheckFile(folder + QStringLiteral("/Assets.txt"), bytes, error);
}

StockScanFile ParseStockScans(const QByteArray& bytes)
{
    StockScanFile out;
    const int maxChars = StockScanBarcodeChars + StockScanSiteChars + StockScanMemoChars;
    qsizetype pos = 0;
    int lineNo = 0;
    const qsizetype n = bytes.size();
    while (pos < n) {
        qsizetype end = bytes.indexOf('\n', pos);
        // The last line may lack its line end; it then runs to the end of the bytes.
        if (end < 0)
            end = n;
        QByteArray raw = bytes.mid(pos, end - pos);
        pos = end + 1;
        // Counted before blank lines are skipped, so the numbers in scans and problems match the
        // lines of the file.
        ++lineNo;
        if (raw.endsWith('\r'))
            raw.chop(1);
        if (raw.trimmed().isEmpty())
            continue;
        // Plain ASCII, the usual line, is its own GBK form.
        const bool ascii = std::all_of(raw.cbegin(), raw.cend(), [](char c) { return quint8(c) < 0x80; });
        const QString text = ascii ? QString::fromLatin1(raw) : GbkDecode(raw);
        // A rejected line is recorded with its number and decoded text, and reading goes on with
        // the next line; one bad line does not lose the others.
        auto reject = [&](const QString& reason) { out.problems.push_back({lineNo, text, reason}); };
        // Bytes that do not survive decoding and encoding again were not valid GBK, and the text
        // would differ from what the terminal wrote.
        if (!ascii && GbkEncode(text) != raw) {
            reject(Tr2("不是有效的GBK文本", "not valid GBK text"));
            continue;
        }
        bool control = false;
        // A tab is rejected too, as is a carriage return anywhere but at the line's end, where one
        // was already removed.
        for (QChar c : text)
            control = control || c.unicode() < 0x20 || c.unicode() == 0x7F;
        if (control) {
            reject(Tr2("含有控制字符", "holds control characters"));
            continue;
        }
        if (text.size() > maxChars) {
            reject(Tr2("超过70个字符", "longer than 70 characters"));
            continue;
        }
        StockScan scan;
        scan.line = lineNo;
        // The columns are cut by characters, not bytes, and trimmed afterwards. A line that ends
        // early gives empty texts for the rest, so a barcode alone is a valid scan with no site
        // and no memo.
        scan.barcode = text.left(StockScanBarcodeChars).trimmed();
        scan.siteNo = text.mid(StockScanBarcodeChars, StockScanSiteChars).trimmed();
        scan.memo = text.mid(StockScanBarcodeChars + StockScanSiteChars).trimmed();
        // Reached when the barcode column is blank but a later column holds text, since wholly
        // blank lines were skipped above.
        if (scan.barcode.isEmpty()) {
            reject(Tr2("没有条码", "no barcode"));
            continue;
        }
        out.scans.push_back(std::move(scan));
    }
    return out;
}

} // namespace temvora
