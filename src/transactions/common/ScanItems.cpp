// The scan-file reader of the bills.
#include "transactions/common/ScanItems.h"

#include "core/Gbk.h"
#include "security/FormParts.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include <optional>

namespace temvora {

using security::Tr2;

namespace {

// The items of text in file order: takeCut(from, to) for an item cut out of the
// text, takeQuoted(item) for one built from its quotes; the error, or "".
template <typename Unquoted, typename Quoted>
QString readItems(const QString& text, Unquoted takeCut, Quoted takeQuoted)
{
    const qsizetype n = text.size();
    const QChar* const chars = text.constData();
    // An unquoted item is cut out of the text where it ends (a file holds tens of
    // thousands); only a quoted one is built a character at a time.
    qsizetype start = 0;   // where the unquoted item begins
    bool blank = true;     // the item so far holds nothing but blanks
    QString quotedText;
    bool quoted = false;   // the item began with a quote
    bool inQuotes = false; // inside the quotes now
    // Whether the line so far holds anything but blanks: a comma, a quote or text.
    // An empty item of such a line keeps its place in the record; a wholly blank
    // line holds no item at all.
    bool lineHeld = false;
    auto finish = [&](qsizetype end) {
        if (quoted) {
            takeQuoted(quotedText);
            quotedText.clear();
        } else {
            qsizetype from = start, to = end;
            while (from < to && chars[from].isSpace())
                ++from;
            while (to > from && chars[to - 1].isSpace())
                --to;
            takeCut(from, to);
        }
        quoted = false;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = chars[i];
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && chars[i + 1] == QLatin1Char('"')) {
                    quotedText += c;
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                quotedText += c;
            }
            continue;
        }
        if (c == QLatin1Char(',')) {
            finish(i);
            lineHeld = true;
            start = i + 1;
            blank = true;
            continue;
        }
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            if (lineHeld)
                finish(i);
            lineHeld = false;
            start = i + 1;
            blank = true;
            continue;
        }
        if (c == QLatin1Char('"') && !quoted && blank) {
            quoted = true;
            inQuotes = true;
            lineHeld = true;
            continue;
        }
        if (quoted) // after the closing quote: blanks, or stray text that belongs to no item
            continue;
        if (!c.isSpace()) {
            blank = false;
            lineHeld = true;
        }
    }
    if (inQuotes)
        return Tr2("扫描文件在引号内结束！", "The scan file ends inside quotes!");
    if (lineHeld)
        finish(n);
    return QString();
}

} // namespace

ScanItems ReadScanItems(const QByteArray& bytes)
{
    ScanItems out;
    const QString text = GbkDecode(bytes);
    const QChar* const chars = text.constData();
    out.error = readItems(
        text, [&](qsizetype from, qsizetype to) { out.items.append(QString(chars + from, to - from)); },
        [&](const QString& item) { out.items.append(item); });
    return out;
}

QStringList ScanItems::filled() const
{
    QStringList out;
    out.reserve(items.size());
    for (const QString& item : items)
        if (!item.isEmpty())
            out.append(item);
    return out;
}

namespace {

// The file's bytes; the error when it cannot be read.
std::optional<QByteArray> readScanFile(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return std::nullopt;
    }
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        *error = f.errorString();
        return std::nullopt;
    }
    return bytes;
}

} // namespace

ScanItems ReadScanItemsFile(const QString& path)
{
    ScanItems out;
    const std::optional<QByteArray> bytes = readScanFile(path, &out.error);
    return bytes ? ReadScanItems(*bytes) : out;
}

QStringView ScanRecords::at(qsizetype r, int k) const
{
    const qsizetype i = 2 * (r * width + k);
    return QStringView(text).mid(bounds[size_t(i)], bounds[size_t(i) + 1] - bounds[size_t(i)]);
}

QStringList ScanRecords::record(qsizetype r) const
{
    QStringList items;
    items.reserve(width);
    for (int k = 0; k < width; ++k)
        items << at(r, k).toString();
    return items;
}

void ScanRecords::append(QStringView item)
{
    bounds.push_back(text.size());
    text += item;
    bounds.push_back(text.size());
}

// The whole records of count items, n to a record, and the error of a file whose
// items do not fill its last record.
static void keepWholeRecords(ScanRecords& out, qsizetype count, int n)
{
    out.width = n;
    if (out.error.isEmpty() && count % n != 0)
        out.error = Tr2("扫描文件在一条记录中间结束！", "The scan file ends inside a record!");
    out.bounds.resize(size_t(2 * (count / n) * n));
}

ScanRecords ReadScanRecords(const QByteArray& bytes, int n)
{
    ScanRecords out;
    if (n <= 0)
        return out;
    // The unquoted items stay where they are in the decoded text; a quoted one is
    // put after its end.
    out.text = GbkDecode(bytes);
    // Room for every item at once: an item ends at a comma or a line end, so there
    // are no more than those. Grown as it filled, the bounds were copied again and
    // again, and each larger copy went to fresh memory.
    const qsizetype ends = std::count(bytes.cbegin(), bytes.cend(), ',') + std::count(bytes.cbegin(), bytes.cend(), '\n')
                           + std::count(bytes.cbegin(), bytes.cend(), '\r') + 1;
    out.bounds.reserve(size_t(2 * ends));
    qsizetype count = 0;
    // The reader walks a copy that holds the decoded characters while the text grows.
    out.error = readItems(
        QString(out.text),
        [&](qsizetype from, qsizetype to) {
            out.bounds.push_back(from);
            out.bounds.push_back(to);
            ++count;
        },
        [&](const QString& item) {
            out.append(item);
            ++count;
        });
    keepWholeRecords(out, count, n);
    return out;
}

NumberedBarcodes NumberBarcodes(const ScanRecords& scans, int k, bool trimmed)
{
    NumberedBarcodes out;
    QHash<QStringView, qsizetype> numbers;
    out.numberOf.resize(size_t(scans.size()));
    for (qsizetype i = 0; i < scans.size(); ++i) {
        const QStringView barcode = trimmed ? scans.at(i, k).trimmed() : scans.at(i, k);
        const auto it = numbers.constFind(barcode);
        if (it != numbers.constEnd()) {
            out.numberOf[size_t(i)] = *it;
            continue;
        }
        out.numberOf[size_t(i)] = out.distinct.size();
        out.distinct << barcode.toString();
        // The list may move its strings as it grows, never their characters.
        numbers.insert(QStringView(out.distinct.constLast()), out.distinct.size() - 1);
    }
    return out;
}

ScanRecords ReadScanRecordsFile(const QString& path, int n)
{
    ScanRecords out;
    const std::optional<QByteArray> bytes = readScanFile(path, &out.error);
    return bytes ? ReadScanRecords(*bytes, n) : out;
}

} // namespace temvora
