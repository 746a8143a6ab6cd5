// The depreciation calendar and the value arithmetic that the register and the
// depreciation run share: the straight-line monthly amount, month texts
// ("yyyy-mm"), the last posted month, the month to post next, the first month of
// a new asset, and the live recalculation of the asset forms' value boxes.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

class QWidget;

namespace temvora {

class Connection;

// (1 - rate) x value / months, rounded to two decimals (halves away from zero);
// 0 when months <= 0 or rate >= 1. Months is the useful life in months,
// round(years x 12), so a life of 6.5 years divides by 78.
double CalcMonthDepreciation(double value, double rate, int months);
// The useful life in months of a life in years that may be fractional.
int LifeMonths(double years);

// The date a month text stands for: a six-character text is year and month
// ("202405" is May 2024; "2024-5" reads as "2024--5" and is refused), any other
// text a date ("2024-07-15", "2024/7/15"). Invalid when the text is no date;
// *refused is set when a six-character text does not form a month.
QDate ReadMonthDate(const QString& text, bool* refused = nullptr);

// The month of the text as "yyyy-mm"; a text that is no date gives the current
// month. A refused six-character text gives "" with *ok false.
QString NormalizeYearMonth(const QString& text, bool* ok = nullptr);
// The month after the text's month ("200412" gives "2005-01", "2024-01-31" gives
// "2024-02"); "" for a text that is no date, and for a refused one (*ok false).
QString NextMonthOf(const QString& text, bool* ok = nullptr);
// The month after a date, and a date's month.
QString MonthText(const QDate& date);
QString NextMonthText(const QDate& date);

// The greatest posted month of tBalanceHistory as "yyyy-mm" (a stored "2024-5"
// counts as "2024-05"), "" when nothing is posted; nullopt with *error when the
// table cannot be read. On MainConnection, or on the connection given.
std::optional<QString> GetLastBalanceMonth(QString* error = nullptr);
// The same on a given connection (inside that connection's transaction).
std::optional<QString> GetLastBalanceMonth(Connection& conn, QString* error = nullptr);
// The month the depreciation run posts next: the month after the last posted
// one; with nothing posted, the earliest next month of any asset; with no asset,
// the current month of the database's clock. nullopt with *error on a failure.
std::optional<QString> GetNextDepreciationMonth(QString* error = nullptr);
std::optional<QString> GetNextDepreciationMonth(Connection& conn, QString* error = nullptr);

// The next depreciation month of an asset being added: an asset booked in the
// current month starts next month, any other in the current month, and never in
// a month already posted (then the month after the last posted one). now is the
// database's clock; lastPosted "" when nothing is posted.
QString NewAssetNextDepreciationMonth(const QDate& accountDate, const QDate& now, const QString& lastPosted);

// --- the value boxes of the two asset forms -----------------------------------------
struct AssetValueTexts {
    QString money;             // txtfMoney
    QString remain;            // txtfRemain, residual rate as a fraction
    QString fixYears;          // txtfFixYears
    QString monthDepreciation; // txtfMonthDepreciation
    QString nav;               // txtfNAV
    QString remainMonth;       // txtfRemainMonth
};
enum class AssetValueChange { Money, Remain, FixYears };
enum class NavText { Plain, TwoDecimals }; // the dialog writes the plain product, the entry form "0.00"

// Whether the value, the residual rate or the life differ between two states of
// the boxes, by what they hold (an amount to the cent, "6217.7" is "6217.70").
bool AssetSourceValuesChanged(const AssetValueTexts& before, const AssetValueTexts& after);

// What a change of one of the three source boxes makes of the others: the
// monthly amount always; for a new asset the remaining months (years x 12) or
// the net value (value x (1 - rate)); for a stored asset the remaining months
// from its net value, which only the operator changes.
void RecalculateAssetValues(AssetValueTexts& texts, AssetValueChange changed, bool isNewAsset, NavText navText);

// The tooltips of txtfNAV and txtfRemainMonth on both asset forms (one Chinese
// text in both languages).
QString AssetNavTip();
QString AssetRemainMonthTip();

// The warning of the asset forms when an account date outside the current month
// is picked while the net-value method is on: whether it is due ...
bool AccountMonthDiffers(const QDate& picked, const QDateTime& now);
// ... and showing it (the month compared with the database's clock).
void WarnIfNotCurrentAccountMonth(const QDate& picked, QWidget* parent = nullptr);

} // namespace temvora
