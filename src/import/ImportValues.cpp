// The shared value rules of the spreadsheet imports.
#include "import/ImportValues.h"

#include "core/DateText.h"
#include "core/NumberText.h"

#include <cmath>

namespace temvora {

bool IsImportNumber(const QString& text)
{
    return IsNumeric(text);
}

double ParseImportNumber(const QString& text)
{
    return IsNumeric(text) ? LeadingNumber(text) : 0;
}

double LeadingImportNumber(const QString& text, bool* found)
{
    QString packed;
    packed.reserve(text.size());
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            packed += c;
    if (found) {
        const QChar first = packed.isEmpty() ? QChar() : packed.at(0);
        const QChar second = packed.size() > 1 ? packed.at(1) : QChar();
        *found = first.isDigit() ||
                 ((first == QLatin1Char('-') || first == QLatin1Char('+') || first == QLatin1Char('.')) &&
                  (second.isDigit() || (second == QLatin1Char('.') && packed.size() > 2 && packed.at(2).isDigit())));
    }
    const double v = LeadingNumber(packed);
    return std::isfinite(v) ? v : 0;
}

std::optional<QDate> ParseImportDate(const QString& text)
{
    const QDate d = ParseDateText(text);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

std::optional<qint64> ParseImportWholeNumber(const QString& text)
{
    if (!IsImportNumber(text))
        return std::nullopt;
    const double v = ParseImportNumber(text);
    if (v != std::floor(v) || std::fabs(v) > 1e12)
        return std::nullopt;
    return qint64(v);
}

} // namespace temvora
