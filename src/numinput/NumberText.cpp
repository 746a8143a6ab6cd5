// The numeric input box's key filter and rewrite.
#include "numinput/NumberText.h"

namespace temvora::numinput {

bool NumberKeyAllowed(QChar ch)
{
    const char16_t c = ch.unicode();
    return (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == 8;
}

QString NormaliseNumberTextOnce(const QString& text)
{
    // The minus sign.
    QString s = text.trimmed();
    if (s.startsWith(QLatin1Char('-'))) {
        if (s.size() > 1 && s.at(1) == QLatin1Char('.')) {
            s = QStringLiteral("-");
        } else {
            QString rest = s;
            rest.remove(QLatin1Char('-'));
            s = QLatin1Char('-') + rest;
        }
    } else {
        s.remove(QLatin1Char('-'));
    }
    // The points: everything up to and with the first one stays, later ones go.
    s = s.trimmed();
    const qsizetype p = s.indexOf(QLatin1Char('.'));
    if (p >= 0) {
        QString rest = s.mid(p + 1);
        rest.remove(QLatin1Char('.'));
        s = s.left(p + 1) + rest;
    }
    // Leading zeros of a whole number.
    s = s.trimmed();
    if (!s.contains(QLatin1Char('.'))) {
        if (s.startsWith(QLatin1Char('0')))
            s = QStringLiteral("0");
        else if (s.startsWith(QLatin1String("-0")))
            s = QStringLiteral("-0");
    }
    return s;
}

QString NormaliseNumberText(const QString& text)
{
    // The repeated pass in one: what the passes keep is the trimmed text without
    // its later minus signs and later points, with the blanks those leave at its
    // end trimmed. A minus sign whose next kept character is a point stands
    // alone, however many passes it takes to meet it.
    const QChar* from = text.constData();
    const QChar* to = from + text.size();
    while (from < to && from->isSpace())
        ++from;
    while (to > from && to[-1].isSpace())
        --to;
    const bool negative = from < to && *from == QLatin1Char('-');
    if (negative) {
        const QChar* next = from + 1;
        while (next < to && *next == QLatin1Char('-'))
            ++next;
        if (next < to && *next == QLatin1Char('.'))
            return QStringLiteral("-");
    }
    QString out(to - from, Qt::Uninitialized);
    char16_t* const first = reinterpret_cast<char16_t*>(out.data());
    char16_t* w = first;
    const char16_t* r = reinterpret_cast<const char16_t*>(from);
    const char16_t* const end = reinterpret_cast<const char16_t*>(to);
    if (negative)
        *w++ = *r++;
    // Every character is written, and the write position moves on past those
    // kept: no branch on the text.
    bool point = false;
    for (; r < end; ++r) {
        const char16_t c = *r;
        const bool isPoint = c == u'.';
        *w = c;
        w += (c != u'-') & !(isPoint & point);
        point |= isPoint;
    }
    while (w > first && QChar::isSpace(w[-1]))
        --w;
    out.truncate(w - first);
    // Leading zeros of a whole number.
    if (!point) {
        if (out.startsWith(QLatin1Char('0')))
            return QStringLiteral("0");
        if (out.startsWith(QLatin1String("-0")))
            return QStringLiteral("-0");
    }
    return out;
}

} // namespace temvora::numinput
