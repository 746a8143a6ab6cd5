/*
 * Turns barcode content into Code 128 field data in one pass from left to right, tracking the
 * current subset so that a change code is written only where the subset changes. Runs of two or
 * more digits go out as pairs in subset C, the rest in subset B. The result reaches the caller
 * only on success; a refused character leaves the target untouched.
 */
#include "labels/generators/ZplCode128.h"

namespace temvora::labels {

namespace {
bool IsDigit(QChar c)
{
    // ASCII digits only: QChar::isDigit also takes digits of other scripts, and the run scan below
    // copies its digits without a range check.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
} // namespace

bool BuildZplCode128Data(const QString& content, QString* data)
{
    QString out;
    out.reserve(content.size() + 8);
    enum class Subset { None, B, C } subset = Subset::None;
    auto toB = [&] {
        if (subset == Subset::None)
            out += QLatin1String(">:");
        else if (subset == Subset::C)
            out += QLatin1String(">6");
        subset = Subset::B;
    };
    auto putB = [&](QChar c) {
        toB();
        if (c == QLatin1Char('>'))
            out += QLatin1String(">0");
        else if (c == QLatin1Char('^'))
            out += QLatin1String("><");
        else if (c == QLatin1Char('~'))
            out += QLatin1String(">=");
        else
            out += c;
    };
    qsizetype k = 0;
    const qsizetype n = content.size();
    while (k < n) {
        const QChar c = content[k];
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
        if (!IsDigit(c)) {
            putB(c);
            ++k;
            continue;
        }
        qsizetype end = k;
        while (end < n && IsDigit(content[end]))
            ++end;
        const qsizetype run = end - k;
        if (run == 1) {
            putB(c);
        } else {
            // An odd run keeps one digit in subset B: the last one when the
            // symbol starts with the run, else the first.
            qsizetype from = k, to = end;
            const bool first = subset == Subset::None;
            if (run % 2 == 1 && !first)
                putB(content[from++]);
            if (run % 2 == 1 && first)
                --to;
            // A run never starts in subset C, since a non-digit always separates two runs. AB123
            // gives >:AB1>523 and 12345 gives >;1234>65.
            out += subset == Subset::None ? QLatin1String(">;") : QLatin1String(">5");
            subset = Subset::C;
            out += QStringView(content).mid(from, to - from);
            if (to < end)
                putB(content[to]);
        }
        k = end;
    }
    // Empty content still gets its start code.
    if (subset == Subset::None)
        out += QLatin1String(">:");
    *data = out;
    return true;
}

} // namespace temvora::labels
