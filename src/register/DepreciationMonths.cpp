#include "register/DepreciationMonths.h"

#include "core/Database.h"
#include "core/DateText.h"
#include "core/Fixed.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "core/NumberText.h"
#include "core/Recordset.h"
#include "core/StraightLine.h"
#include "register/AssetTexts.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace temvora {

namespace {

// A value as the decimal it was typed or stored as: its shortest text, every
// digit a double keeps (12345678901234.56 stays whole, where fifteen digits
// would cut it to 12345678901234.6).
Money typedMoney(double value)
{
    return std::isfinite(value) ? Money::fromText(QString::number(value, 'f', QLocale::FloatingPointShortest)) : Money();
}

// The amount of a value box: its leading number to the cent as its digits read,
// however many they are.
Money boxAmount(const QString& text)
{
    const QString digits = LeadingNumberDigits(text);
    return digits.isEmpty() ? Money() : Money::fromText(digits);
}

} // namespace

double CalcMonthDepreciation(double value, double rate, int months)
{
    return MonthlyDepreciation(typedMoney(value), rate, months).toDouble();
}

int LifeMonths(double years)
{
    return int(std::lround(years * 12));
}

QDate ReadMonthDate(const QString& text, bool* refused)
{
    if (refused)
        *refused = false;
    if (text.size() == 6) {
        bool yearOk = false;
        bool monthOk = false;
        const int year = text.left(4).toInt(&yearOk);
        const QString mm = text.right(2);
        const int month = mm.toInt(&monthOk);
        const bool digits = mm.at(0).isDigit() && mm.at(1).isDigit() && text.left(4).at(0).isDigit();
        const QDate d = yearOk && monthOk && digits ? QDate(year, month, 1) : QDate();
        if (!d.isValid() && refused)
            *refused = true;
        return d;
    }
    // A month text "yyyy-mm" stands for the month's first day.
    static const QRegularExpression month(QStringLiteral("^\\s*(\\d{4})-(\\d{1,2})\\s*$"));
    if (const QRegularExpressionMatch m = month.match(text); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), 1);
    return ParseDateText(text);
}

QString MonthText(const QDate& date) { return date.isValid() ? date.toString(QStringLiteral("yyyy-MM")) : QString(); }
QString NextMonthText(const QDate& date) { return date.isValid() ? MonthText(date.addMonths(1)) : QString(); }

QString NormalizeYearMonth(const QString& text, bool* ok)
{
    bool refused = false;
    const QDate d = ReadMonthDate(text, &refused);
    if (ok)
        *ok = !refused;
    if (refused)
        return QString();
    return MonthText(d.isValid() ? d : QDate::currentDate());
}

QString NextMonthOf(const QString& text, bool* ok)
{
    bool refused = false;
    const QDate d = ReadMonthDate(text, &refused);
    if (ok)
        *ok = !refused;
    return refused ? QString() : NextMonthText(d);
}

namespace {

// A stored month "yyyy-m" or "yyyy-mm" (or any month text) as "yyyy-mm".
QString storedMonth(const QString& text)
{
    static const QRegularExpression shape(QStringLiteral("^\\s*(\\d{4})-(\\d{1,2})\\s*$"));
    const QRegularExpressionMatch m = shape.match(text);
    if (m.hasMatch()) {
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), 1);
        return MonthText(d);
    }
    bool refused = false;
    return MonthText(ReadMonthDate(text.trimmed(), &refused));
}


} // namespace

std::optional<QString> GetLastBalanceMonth(QString* error)
{
    if (!MainConnection) {
        if (error)
            *error = DatabaseNotOpenText();
        return std::nullopt;
    }
    return GetLastBalanceMonth(*MainConnection, error);
}

std::optional<QString> GetLastBalanceMonth(Connection& conn, QString* error)
{
    // Months are few (one a month); each is normalised before comparing, so a
    // stored "2024-5" does not sort after "2024-12".
    const Recordset rs = conn.query(QStringLiteral("SELECT fYearMonth FROM tBalanceHistory"));
    if (!rs.isOpen()) {
        if (error)
            *error = rs.error();
        return std::nullopt;
    }
    QString last;
    for (int row = 0; row < rs.recordCount(); ++row) {
        const QString m = storedMonth(rs.textAt(row, 0));
        if (m > last)
            last = m;
    }
    return last;
}

std::optional<QString> GetNextDepreciationMonth(QString* error)
{
    if (!MainConnection) {
        if (error)
            *error = DatabaseNotOpenText();
        return std::nullopt;
    }
    return GetNextDepreciationMonth(*MainConnection, error);
}

std::optional<QString> GetNextDepreciationMonth(Connection& conn, QString* error)
{
    const std::optional<QString> last = GetLastBalanceMonth(conn, error);
    if (!last)
        return std::nullopt;
    if (!last->isEmpty())
        return NextMonthOf(*last);
    const Recordset rs = conn.query(
        QStringLiteral("SELECT fNextDepreciationTime FROM tAssetsStock WHERE fNextDepreciationTime IS NOT NULL "
                       "AND fNextDepreciationTime <> '' ORDER BY fNextDepreciationTime")
        + conn.dialect().limit(1));
    if (!rs.isOpen()) {
        if (error)
            *error = rs.error();
        return std::nullopt;
    }
    if (rs.recordCount() > 0)
        return rs.textAt(0, 0);
    // The database's clock: the server's, or the workstation's for the file.
    if (conn.isSqlite())
        return MonthText(QDate::currentDate());
    const QVariant now = conn.scalar(QStringLiteral("SELECT CURRENT_DATE"));
    if (!now.isValid() || !now.toDate().isValid()) {
        if (error)
            *error = conn.lastError();
        return std::nullopt;
    }
    return MonthText(now.toDate());
}

QString NewAssetNextDepreciationMonth(const QDate& accountDate, const QDate& now, const QString& lastPosted)
{
    const QString current = MonthText(now);
    QString month = MonthText(accountDate) == current ? NextMonthText(now) : current;
    if (!lastPosted.isEmpty()) {
        const QString open = NextMonthOf(storedMonth(lastPosted));
        if (open > month)
            month = open;
    }
    return month;
}

QString AssetNavTip()
{
    return QStringLiteral("新增资产时，净值会根据原值、残值率自动计算；修改资产时，净值不会随原值的变动而重新计算，只能手工修改");
}

QString AssetRemainMonthTip()
{
    return QStringLiteral("新增资产时，剩余月份为使用年限*12；修改资产时，剩余月份会根据自动修改");
}

bool AssetSourceValuesChanged(const AssetValueTexts& before, const AssetValueTexts& after)
{
    return boxAmount(before.money) != boxAmount(after.money) || LeadingNumber(before.remain) != LeadingNumber(after.remain)
        || LeadingNumber(before.fixYears) != LeadingNumber(after.fixYears);
}

void RecalculateAssetValues(AssetValueTexts& t, AssetValueChange changed, bool isNewAsset, NavText navText)
{
    const Money money = boxAmount(t.money);
    const double remain = LeadingNumber(t.remain);
    const double years = LeadingNumber(t.fixYears);
    // The life in months, not in whole years: 6.5 years divide by the 78 months
    // the save stores.
    const Money monthly = MonthlyDepreciation(money, remain, LifeMonths(years));
    t.monthDepreciation = monthly.toPlainString();
    if (isNewAsset) {
        if (changed == AssetValueChange::FixYears) {
            t.remainMonth = PlainNumber(LifeMonths(years));
        } else {
            // The entry form's net value is the depreciable part to the cent, by
            // the rule the monthly amount comes from; the dialog writes the
            // product as it comes.
            t.nav = navText == NavText::Plain ? PlainNumber(money.toDouble() * (1 - remain))
                                              : DepreciableValue(money, remain).toString();
        }
        return;
    }
    if (monthly == Money())
        return;
    // The smallest whole number of months that covers the net value, counted in
    // cents.
    const qint64 nav = boxAmount(t.nav).cents();
    const qint64 step = monthly.cents();
    const qint64 months = nav / step + ((nav % step != 0 && (nav < 0) == (step < 0)) ? 1 : 0);
    t.remainMonth = months <= 0 ? QStringLiteral("0") : QString::number(months);
}

bool AccountMonthDiffers(const QDate& picked, const QDateTime& now)
{
    return MonthText(picked) != MonthText(now.date());
}

void WarnIfNotCurrentAccountMonth(const QDate& picked, QWidget* parent)
{
    Q_UNUSED(parent);
    const std::optional<QDateTime> now = GetServerNow();
    if (now && AccountMonthDiffers(picked, *now))
        ShowMessage(QStringLiteral("非当月新增资产，请修改净值和剩余月份！"));
}

} // namespace temvora
