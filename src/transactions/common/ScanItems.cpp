// The scan-file reader of the bills.
#include "transactions/common/ScanItems.h"

#include "core/Gbk.h"
#include "security/FormParts.h"

#include <QFile>

namespace temvora {

using security::Tr2;

ScanItems ReadScanItems(const QByteArray& bytes)
{
    ScanItems out;
    const QString text = GbkDecode(bytes);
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
            out.items.append(quotedText);
            quotedText.clear();
        } else {
            qsizetype from = start, to = end;
            while (from < to && chars[from].isSpace())
                ++from;
            while (to > from && chars[to - 1].isSpace())
                --to;
            out.items.append(QString(chars + from, to - from));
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
    if (inQuotes) {
        out.error = Tr2("扫描文件在引号内结束！", "The scan file ends inside quotes!");
        return out;
    }
    if (lineHeld)
        finish(n);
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

ScanItems ReadScanItemsFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ScanItems out;
        out.error = f.errorString();
        return out;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        ScanItems out;
        out.error = f.errorString();
        return out;
    }
    return ReadScanItems(bytes);
}

ScanRecords GroupScanRecords(ScanItems items, int n)
{
    ScanRecords out;
    out.error = items.error;
    if (n <= 0)
        return out;
    const qint64 whole = items.count() / n;
    if (out.error.isEmpty() && items.count() % n != 0)
        out.error = Tr2("扫描文件在一条记录中间结束！", "The scan file ends inside a record!");
    out.items = std::move(items.items);
    out.items.resize(whole * n);
    out.width = n;
    return out;
}

} // namespace temvora
