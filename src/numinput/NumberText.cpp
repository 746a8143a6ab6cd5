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
    QString current = text;
    // Each pass only removes characters, so this ends after a few passes.
    for (;;) {
        QString next = NormaliseNumberTextOnce(current);
        if (next == current)
            return next;
        current = std::move(next);
    }
}

} // namespace temvora::numinput
