// The shared value rules of the spreadsheet imports.
#include "import/ImportValues.h"

#include "core/Connection.h"
#include "core/DateText.h"
#include "core/Globals.h"
#include "core/NumberText.h"

#include <QLocale>
#include <cmath>

namespace temvora {

// Turns cell texts into numbers, money, whole counts and dates, and words the messages for cells
// that do not fit. The strict readings take a text only when all of it is a number; the leading
// ones first pack out the blanks and use what the text starts with. Money travels as an
// ImportAmount, whose fault must be looked at before its value, since a refused cell carries zero
// just as an empty one does. The functions keep no state of their own, though the wording follows
// the program's language setting.
bool IsImportNumber(const QString& text)
{
    return IsNumeric(text);
}

double ParseImportNumber(const QString& text)
{
    return IsNumeric(text) ? LeadingNumber(text) : 0;
}

namespace {

// The text with its blanks, tabs and line breaks taken out wherever they stand.
QString withoutBlanks(const QString& text)
{
    QString packed;
    packed.reserve(text.size());
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            packed += c;
    return packed;
}

} // namespace

double LeadingImportNumber(const QString& text, bool* found)
{
    const QString packed = withoutBlanks(text);
    // Lets the caller tell "0元" from a text without a number, as both return 0.
    if (found)
        *found = !LeadingNumberDigits(packed).isEmpty();
    const double v = LeadingNumber(packed);
    return std::isfinite(v) ? v : 0;
}

namespace {

// NUMERIC(18,2): below 10^16, in cents below 10^18.
constexpr qint64 AmountLimitCents = fixed::PowerOfTen(18);
constexpr int AmountWholeDigits = 16;

// Takes 128 bits so that a product can be tested before it is narrowed to qint64.
bool withinColumns(__int128 cents)
{
    return cents < AmountLimitCents && cents > -AmountLimitCents;
}

// The digits before the point of a plain decimal text, leading zeros not counted.
int wholeDigits(QStringView t)
{
    // For "-0012.5" the sign and two zeros are passed over and 2 is returned; ".5" gives 0.
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    while (i < t.size() && t[i] == u'0')
        ++i;
    int n = 0;
    while (i < t.size() && t[i].isDigit()) {
        ++i;
        ++n;
    }
    return n;
}

} // namespace

ImportAmount ParseImportAmount(const QString& text)
{
    ImportAmount out;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return out;
    if (!IsNumeric(t)) {
        out.fault = ImportAmount::NotNumber;
        return out;
    }
    const bool exponent = t.contains(QLatin1Char('e'), Qt::CaseInsensitive);
    if (exponent) {
        // An exponent form says no more than its double.
        const double v = LeadingNumber(t);
        if (!std::isfinite(v) || std::fabs(v) >= 1e16) {
            out.fault = ImportAmount::TooLarge;
            return out;
        }
        out.value = Money::fromDouble(v);
    } else {
        // Judged on the digits, before any conversion: 9999999999999999 has 16 and goes on,
        // 10000000000000000 has 17 and is refused, while leading zeros cost nothing.
        if (wholeDigits(t) > AmountWholeDigits) {
            out.fault = ImportAmount::TooLarge;
            return out;
        }
        const std::optional<Money> m = Money::read(t);
        // The double serves only when Money::read gives nothing; otherwise the cents come straight
        // from the text.
        out.value = m ? *m : Money::fromDouble(LeadingNumber(t));
    }
    if (!withinColumns(out.value.cents())) { // 9999999999999999.995 rounds beyond them
        out.value = Money();
        out.fault = ImportAmount::TooLarge;
    }
    return out;
}

// "5 200元" is packed to "5200元" and read as 5200. Without a leading number the digits are empty,
// which ParseImportAmount takes as 0 with no fault.
ImportAmount LeadingImportAmount(const QString& text)
{
    // The number LeadingImportNumber reads, taken exactly from its digits.
    return ParseImportAmount(LeadingNumberDigits(withoutBlanks(text)));
}

ImportAmount ImportAmountTimes(Money amount, qint64 count)
{
    ImportAmount out;
    // Widened before multiplying: 9000000000000000.00 times 20 is 1.8 x 10^19 cents, more than a
    // qint64 holds, and must arrive at the test unwrapped.
    const __int128 cents = __int128(amount.cents()) * count;
    if (!withinColumns(cents))
        out.fault = ImportAmount::TooLarge;
    else
        out.value = Money::fromCents(qint64(cents));
    return out;
}

bool StoresExactly(const Connection& conn, Money amount)
{
    return conn.isPostgres() || amount.keptByDouble();
}

QString ImportAmountFaultText(const QString& header, ImportAmount::Fault fault)
{
    if (fault == ImportAmount::TooLarge)
        return Tr2("%1 超出范围（最多16位整数）", "%1 is out of range (at most 16 whole digits)").arg(header);
    return ImportNotNumberText(header);
}

QString ImportEmptyCellText(const char* chinese)
{
    const QString text = QString::fromUtf8(chinese);
    if (!IsEnglish)
        return text;
    // The search starts at 1 to pass the opening quote, so "'资产名称'为空" finds the closing one at 5
    // and keeps the first 6 characters. A text without a closing quote is kept whole.
    const qsizetype close = text.indexOf(QLatin1Char('\''), 1);
    return (close > 0 ? text.left(close + 1) : text) + QStringLiteral(" is empty");
}

QString ImportNotNumberText(const QString& quotedHeader)
{
    return quotedHeader + Tr2(" 不是数字", " is not a number");
}

QString ImportNotDateText(const QString& quotedHeader)
{
    return quotedHeader + Tr2(" 不是日期", " is not a date");
}

QString ImportAmountInexactText(const QString& header)
{
    return Tr2("%1 超出本数据库能准确保存的位数，请使用服务器数据库", "%1 has more digits than this database keeps exactly; "
                                                                          "please use a server database")
        .arg(header);
}

std::optional<int> ImportLifeYears(const ImportAmount& years)
{
    const qint64 cents = years.value.cents();
    // Works in cents: 5 years is 500 and gives 5, while 5.5 is 550, leaves 50 and is refused. An
    // empty cell is a valid 0, not nullopt.
    if (!years.ok() || cents % 100 != 0 || cents / 100 > 32767 || cents / 100 < -32768)
        return std::nullopt;
    return int(cents / 100);
}

QString ImportLifeFaultText(const QString& header)
{
    return Tr2("%1 必须是整数", "%1 must be a whole number of years").arg(header);
}

double RateOfPercent(double percent)
{
    if (!std::isfinite(percent) || percent == 0)
        return 0;
    // The percentage's shortest decimal, its exponent lowered by two and read
    // back: the double nearest that decimal.
    const QString text = QString::number(percent, 'e', QLocale::FloatingPointShortest);
    const qsizetype mark = text.indexOf(QLatin1Char('e'));
    if (mark < 0)
        return percent / 100;
    // Only the exponent changes, so no division can add a rounding error: 12.5 is written
    // "1.25e+01", becomes "1.25e-1" and reads back as 0.125.
    return (text.left(mark) + QLatin1Char('e') + QString::number(text.mid(mark + 1).toInt() - 2)).toDouble();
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
    // "3.5" fails against its floor of 3. The limit of 1e12 either way stays within the whole
    // numbers a double holds exactly, so the cast below loses nothing.
    if (v != std::floor(v) || std::fabs(v) > 1e12)
        return std::nullopt;
    return qint64(v);
}

} // namespace temvora
