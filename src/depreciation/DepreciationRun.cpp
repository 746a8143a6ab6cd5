// The monthly run: the month check, the calculation into lines and the set-based
// posting, all from one set of SQL fragments so that what the grid shows is what the
// posting writes.
#include "depreciation/DepreciationRun.h"

#include "core/BoundStatement.h"
#include "core/Recordset.h"
#include "grid/SpreadModel.h"
#include "register/DepreciationMonths.h"
#include "security/FormParts.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <iterator>
#include <optional>

namespace temvora {

using security::Tr2;

namespace {

// The month as a number that counts months: year x 12 + month.
int monthNumber(const QDate& first) { return first.year() * 12 + first.month(); }

// The SQL of one month on one engine. Columns are those of tAssetsStock, which
// v_AssetBalanceCalcu shows unchanged, so every fragment serves both.
class MonthSql {
public:
    // Where the back-fill stands: the posting writes it before it charges the
    // month, so its net value and accumulated depreciation are the stored ones;
    // the calculation only shows it, so they are the ones the back-fill will
    // leave.
    enum BackFill { Written, Shown };

    MonthSql(const Dialect& dialect, const QString& period, DepreciationBasis basis, BackFill backFill = Written)
        : d_(dialect), first_(ReadMonthDate(period)), basis_(basis), backFill_(backFill)
    {
    }

    // The asset takes the back-fill: nothing accumulated yet, booked two or more
    // months before the month.
    BoundStatement backFillDue() const
    {
        return BoundStatement(QStringLiteral("(fTotalDepreciation IS NULL OR fTotalDepreciation = 0) AND ")
                              + d_.monthText(QStringLiteral("fAccountDate")) + QStringLiteral(" <= ?"),
                              {MonthText(first_.addMonths(-2))});
    }

    // What the whole life charges: (1 - rate) x value to the cent, nothing for a
    // rate of 1 or more. The rate goes through NUMERIC so that the server rounds
    // the decimal product, as the register's writers do (950.095 is 950.10); the
    // file database rounds its double at the digits it shows, which agrees.
    static QString depreciable()
    {
        return QStringLiteral("(CASE WHEN COALESCE(fRemain, 0) < 1 THEN ROUND(CAST(1 - COALESCE(fRemain, 0) AS NUMERIC) "
                              "* COALESCE(fMoney, 0), 2) ELSE 0 END)");
    }

    // The months the back-fill gives: each month between the booking month and
    // the month, at most the life in months (an asset booked longer ago than its
    // life gets its whole life, not more).
    BoundStatement backFillMonths() const
    {
        const QString months = monthsBefore().text;
        return BoundStatement(QStringLiteral("(CASE WHEN fMonths IS NOT NULL AND fMonths < %1 THEN "
                                             "(CASE WHEN fMonths > 0 THEN fMonths ELSE 0 END) ELSE %1 END)")
                                  .arg(months),
                              monthsBefore().values + monthsBefore().values);
    }

    // The back-fill gives the whole life: the month is past the asset's end,
    // whose mark the back-fill sets, so the months basis charges it no more.
    BoundStatement lifeBackFilled() const
    {
        return BoundStatement(QStringLiteral("(fMonths > 0 AND ")).append(backFillMonths()).append(QStringLiteral(" >= fMonths)"));
    }

    // The back-fill: one monthly amount for each of its months, never beyond the
    // depreciable value, and the whole of it when the months are the whole life
    // (its last month takes what the rounded monthly amounts leave, as the run's
    // last month does). A sum of cent amounts is a cent amount; ROUND only takes
    // away what binary doubles add to it on the file database and changes no cent.
    BoundStatement backFillAmount() const
    {
        BoundStatement amount(QStringLiteral("ROUND("));
        amount.append(backFillMonths()).append(QStringLiteral(" * COALESCE(fMonthDepreciation, 0), 2)"));
        BoundStatement s(QStringLiteral("(CASE WHEN "));
        s.append(lifeBackFilled()).append(QStringLiteral(" THEN ") + depreciable() + QStringLiteral(" WHEN "));
        s.append(amount).append(QStringLiteral(" > ") + depreciable() + QStringLiteral(" THEN ") + depreciable());
        s.append(QStringLiteral(" ELSE ")).append(amount).append(QStringLiteral(" END)"));
        return s;
    }

    // The net value is still the one the asset was entered with, (1 - rate) x
    // value to the cent, and the back-fill gives it something: the back-fill
    // then also takes its amount from the net value, so that accumulated and
    // net value add up to the depreciable value. Either cent of a half counts,
    // which binary doubles cannot tell apart; a net value that differs (one an
    // imported sheet gave) is the sheet's and stays.
    static QString netValueAtEntry()
    {
        return QStringLiteral("(fMonthDepreciation > 0 AND ABS(fNAV - (1 - COALESCE(fRemain, 0)) * fMoney) < 0.0051)");
    }

    // The net value once the back-fill is written (from the values before it),
    // not below 0.
    BoundStatement netValueAfterBackFill() const
    {
        BoundStatement s(QStringLiteral("(CASE WHEN ") + netValueAtEntry() + QStringLiteral(" THEN (CASE WHEN fNAV > "));
        s.append(backFillAmount()).append(QStringLiteral(" THEN ROUND(fNAV - ")).append(backFillAmount());
        s.append(QStringLiteral(", 2) ELSE 0 END) ELSE fNAV END)"));
        return s;
    }

    // The months left once the back-fill is written: never more than the life
    // has left from the month on (its months less those before the month). An
    // asset entered with its whole life loses the back-filled months; one whose
    // writer counted its months left from the month already (the template
    // import does) keeps them.
    BoundStatement monthsLeftAfterBackFill() const
    {
        BoundStatement lifeLeft(QStringLiteral("(fMonths - "));
        lifeLeft.append(monthsBefore()).append(QStringLiteral(")"));
        BoundStatement s(QStringLiteral("(CASE WHEN fRemainMonth > 0 AND fMonths IS NOT NULL AND fRemainMonth > "));
        s.append(lifeLeft).append(QStringLiteral(" THEN (CASE WHEN ")).append(lifeLeft);
        s.append(QStringLiteral(" > 0 THEN ")).append(lifeLeft).append(QStringLiteral(" ELSE 0 END) ELSE fRemainMonth END)"));
        return s;
    }

    // The amount charged for the month. On the months basis the stored monthly
    // amount, but never more than what is left of the depreciable value after
    // the accumulated depreciation; on the net-value basis the monthly amount,
    // or the net value left when that is less. The last month of the life (the
    // one whose posting sets the end mark) takes all that is left, more or less
    // than the monthly amount, so the life charges its depreciable value
    // exactly and leaves nothing for a month after it. On either basis a
    // positive net value is never charged below 0. Where the back-fill is only
    // shown, an asset that takes it is charged from what it will leave; the
    // others, most of a register, from the stored values as in the posting.
    BoundStatement charge() const
    {
        if (backFill_ == Written)
            return chargeOf(storedNav(), storedTotal());
        BoundStatement s(QStringLiteral("(CASE WHEN "));
        s.append(backFillDue()).append(QStringLiteral(" THEN ")).append(chargeOf(netValueAfterBackFill(), backFillAmount()));
        s.append(QStringLiteral(" ELSE ")).append(chargeOf(storedNav(), storedTotal())).append(QStringLiteral(" END)"));
        return s;
    }

    // The accumulated depreciation after the month, where the back-fill is
    // only shown: what it was before, the back-fill included, and the month's
    // amount, rounded to the cent as the posting writes it.
    BoundStatement closingTotal() const
    {
        BoundStatement s(QStringLiteral("(CASE WHEN "));
        s.append(backFillDue()).append(QStringLiteral(" THEN ROUND(")).append(backFillAmount());
        s.append(QStringLiteral(" + ")).append(chargeOf(netValueAfterBackFill(), backFillAmount()));
        s.append(QStringLiteral(", 2) ELSE ROUND(COALESCE(fTotalDepreciation, 0) + "));
        s.append(chargeOf(storedNav(), storedTotal())).append(QStringLiteral(", 2) END)"));
        return s;
    }

    // The assets due in the month.
    BoundStatement due() const
    {
        BoundStatement s(QStringLiteral("fNextDepreciationTime = ? AND (COALESCE(fUseStatus, '') <> '3' OR fQuitDate >= ?) AND "),
                         {MonthText(first_), d_.dateParam(first_)});
        if (basis_ == DepreciationBasis::Months) {
            s.append(QStringLiteral("(fDepreciationEnd IS NULL OR fDepreciationEnd <> '1')"));
            if (backFill_ == Shown) {
                s.append(QStringLiteral(" AND (CASE WHEN ")).append(backFillDue()).append(QStringLiteral(" AND "));
                s.append(lifeBackFilled()).append(QStringLiteral(" THEN 0 ELSE 1 END) = 1"));
            }
        } else if (backFill_ == Written) {
            s.append(QStringLiteral("fNAV > 0"));
        } else {
            s.append(QStringLiteral("(CASE WHEN ")).append(backFillDue()).append(QStringLiteral(" THEN "));
            s.append(netValueAfterBackFill()).append(QStringLiteral(" ELSE fNAV END) > 0"));
        }
        return s;
    }

    QString month() const { return MonthText(first_); }

private:
    const Dialect& d_;
    QDate first_;
    DepreciationBasis basis_;
    BackFill backFill_;

    static BoundStatement storedNav() { return BoundStatement(QStringLiteral("fNAV")); }
    static BoundStatement storedTotal() { return BoundStatement(QStringLiteral("COALESCE(fTotalDepreciation, 0)")); }

    // The charge of an asset that starts the month with this net value and
    // accumulated depreciation. Most rows of a month take the monthly amount:
    // they are told by comparing it with the unrounded rest of the depreciable
    // value, and only the few that take the rest round it.
    BoundStatement chargeOf(const BoundStatement& nav, const BoundStatement& opening) const
    {
        const QString monthly = QStringLiteral("COALESCE(fMonthDepreciation, 0)");
        const BoundStatement last(QStringLiteral("fEndDepreciationTime <= ?"), {MonthText(first_)});
        BoundStatement s(QStringLiteral("(CASE WHEN "));
        if (basis_ == DepreciationBasis::NetValue) {
            s.append(nav).append(QStringLiteral(" > 0 AND (")).append(nav).append(QStringLiteral(" < ") + monthly);
            s.append(QStringLiteral(" OR ")).append(last).append(QStringLiteral(") THEN ")).append(nav);
            s.append(QStringLiteral(" ELSE ") + monthly + QStringLiteral(" END)"));
            return s;
        }
        BoundStatement rest(QStringLiteral("(CAST(1 - COALESCE(fRemain, 0) AS NUMERIC) * COALESCE(fMoney, 0) - "));
        rest.append(opening).append(QStringLiteral(")"));
        BoundStatement left(QStringLiteral("(CASE WHEN "));
        left.append(rest).append(QStringLiteral(" > 0 THEN ROUND(")).append(rest).append(QStringLiteral(", 2) ELSE 0 END)"));
        // The monthly amount passes the rest: the comparison in binary doubles
        // decides no cent (where they are that close the rest rounds to the
        // monthly amount) and costs the server no exact product.
        s.append(last).append(QStringLiteral(" OR ") + monthly + QStringLiteral(" + ")).append(opening);
        s.append(QStringLiteral(" > (1 - COALESCE(fRemain, 0)) * COALESCE(fMoney, 0)"));
        s.append(QStringLiteral(" THEN (CASE WHEN ")).append(nav).append(QStringLiteral(" > 0 AND ")).append(nav);
        s.append(QStringLiteral(" < ")).append(left).append(QStringLiteral(" THEN ")).append(nav);
        s.append(QStringLiteral(" ELSE ")).append(left).append(QStringLiteral(" END) WHEN ")).append(nav);
        s.append(QStringLiteral(" > 0 AND ")).append(nav).append(QStringLiteral(" < ") + monthly + QStringLiteral(" THEN "));
        s.append(nav).append(QStringLiteral(" ELSE ") + monthly + QStringLiteral(" END)"));
        return s;
    }

    // The months from the one after the booking month up to the one before the
    // month.
    BoundStatement monthsBefore() const
    {
        const QString account = d_.monthText(QStringLiteral("fAccountDate"));
        return BoundStatement(QStringLiteral("(%1 - (CAST(SUBSTR(%2, 1, 4) AS INTEGER) * 12 + "
                                             "CAST(SUBSTR(%2, 6, 2) AS INTEGER)) - 1)")
                                  .arg(d_.typedParam(QStringLiteral("INTEGER")), account),
                              {monthNumber(first_)});
    }
};

// A unique key refused the row: the month, or an asset's row of the month, is
// there already.
bool isDuplicateKey(const Connection& conn)
{
    static const QStringList codes = {QStringLiteral("23505"), QStringLiteral("19"), QStringLiteral("1555"),
                                      QStringLiteral("2067")};
    return codes.contains(conn.lastErrorCode());
}

DepreciationPostResult failed(const QString& error)
{
    DepreciationPostResult r;
    r.kind = DepreciationPostResult::Failed;
    r.error = error;
    return r;
}

} // namespace

MonthStatus CheckDepreciationMonth(Connection& conn, const QString& period)
{
    MonthStatus s;
    const std::optional<QString> last = GetLastBalanceMonth(conn, &s.error);
    if (!last)
        return s;
    s.last = *last;
    const std::optional<QString> next = GetNextDepreciationMonth(conn, &s.error);
    if (!next)
        return s;
    s.next = *next;
    if (!s.last.isEmpty() && period <= s.last)
        s.kind = MonthStatus::AlreadyPosted;
    else if (period > s.next)
        s.kind = MonthStatus::NotYetDue;
    else
        s.kind = MonthStatus::Open;
    return s;
}

DepreciationRun::DepreciationRun(Connection& conn, DepreciationBasis basis) : conn_(conn), basis_(basis) {}

namespace {

// A value read through the engine's own library as QtSql would have given it.
QVariant rawValue(const RawCell& c)
{
    switch (c.type) {
    case RawCell::Null:
        return QVariant();
    case RawCell::Integer:
        return QVariant(c.integer);
    case RawCell::Real:
        return QVariant(c.real);
    case RawCell::Text:
        break;
    }
    return QString::fromUtf8(c.text, c.size);
}

// An amount as the grid holds its text.
Money moneyOfText(QUtf8StringView text)
{
    char16_t wide[64];
    if (text.size() > qsizetype(std::size(wide)))
        return Money::fromText(QString::fromUtf8(text));
    for (qsizetype i = 0; i < text.size(); ++i)
        wide[i] = char16_t(static_cast<unsigned char>(text.data()[i]));
    return Money::fromText(QStringView(wide, text.size()));
}

} // namespace

void DepreciationRun::addLine(QByteArrayView assetId, Money charge, Money closingTotal)
{
    KeptLine l;
    l.charge = charge;
    l.closingTotal = closingTotal;
    l.idStart = qint32(lineIds_.size());
    l.idSize = qint32(assetId.size());
    lineIds_.append(assetId);
    lines_.push_back(l);
}

void DepreciationRun::clearLines()
{
    lines_.clear();
    lines_.shrink_to_fit();
    lineIds_.clear();
    lineIds_.squeeze();
}

DepreciationLine DepreciationRun::line(int i) const
{
    const KeptLine& l = lines_[size_t(i)];
    return {QString::fromUtf8(lineIds_.constData() + l.idStart, l.idSize), l.closingTotal - l.charge, l.charge};
}

std::vector<DepreciationLine> DepreciationRun::lines() const
{
    std::vector<DepreciationLine> all;
    all.reserve(lines_.size());
    for (int i = 0; i < lineCount(); ++i)
        all.push_back(line(i));
    return all;
}

bool DepreciationRun::calculate(const QString& period, QString* error, SpreadModel* sheet)
{
    clearLines();
    period_ = NormalizeYearMonth(period);
    const MonthSql sql(conn_.dialect(), period_, basis_, MonthSql::Shown);
    const BoundStatement charge = sql.charge();
    const BoundStatement closing = sql.closingTotal();

    // One field per column of the sheet, in its order; the run needs the asset,
    // the amount and the total whatever the sheet shows.
    QStringList ids;
    const int laidOut = sheet ? sheet->maxCols() : 0;
    for (int c = 1; c <= laidOut; ++c)
        ids << sheet->colId(c);
    for (const char* id : {"dfAssetId", "dfMonthDepreciation", "dfTotalDepreciation"})
        if (!ids.contains(QLatin1String(id), Qt::CaseInsensitive))
            ids << QLatin1String(id);

    BoundStatement select(QStringLiteral("SELECT "));
    int assetCol = -1, chargeCol = -1, totalCol = -1;
    for (int i = 0; i < ids.size(); ++i) {
        const QString id = ids[i].trimmed().toLower();
        if (i > 0)
            select.append(QStringLiteral(", "));
        // The due assets' next month is the month itself.
        if (id == QLatin1String("dfmonth")) {
            select.append(QStringLiteral("fNextDepreciationTime"));
        } else if (id == QLatin1String("dfassetid")) {
            select.append(QStringLiteral("fAssetId"));
            assetCol = i;
        } else if (id == QLatin1String("dfmodspec")) {
            select.append(QStringLiteral("fModSpec"));
        } else if (id == QLatin1String("dfbarcode")) {
            select.append(QStringLiteral("fBarCode"));
        } else if (id == QLatin1String("dfserial")) {
            select.append(QStringLiteral("fSerial"));
        } else if (id == QLatin1String("dfmoney")) {
            // Number cells take the number the field holds, 0 for nothing.
            select.append(QStringLiteral("COALESCE(fMoney, 0)"));
        } else if (id == QLatin1String("dfmonths")) {
            select.append(QStringLiteral("COALESCE(fMonths, 0)"));
        } else if (id == QLatin1String("dfremain")) {
            select.append(QStringLiteral("COALESCE(fRemain, 0)"));
        } else if (id == QLatin1String("dfmonthdepreciation")) {
            select.append(charge);
            chargeCol = i;
        } else if (id == QLatin1String("dftotaldepreciation")) {
            select.append(closing);
            totalCol = i;
        } else {
            select.append(QStringLiteral("NULL"));
        }
        select.append(QStringLiteral(" AS c%1").arg(i));
    }
    select.append(QStringLiteral(" FROM v_AssetBalanceCalcu WHERE ")).append(sql.due());

    bool ok = false;
    if (sheet) {
        // The grid takes the rows as every list does, packed once as they are
        // read; the lines are then read from its cells, which hold the amounts
        // as they were read.
        QString readError;
        ok = sheet->fill(conn_, select, {}, &readError);
        if (ok) {
            lines_.reserve(size_t(sheet->maxRows()));
            sheet->rowsUtf8({assetCol + 1, chargeCol + 1, totalCol + 1}, [&](int, const QUtf8StringView* cells) {
                addLine(QByteArrayView(cells[0].data(), cells[0].size()), moneyOfText(cells[1]), moneyOfText(cells[2]));
            });
            // The fields the run needs beyond the sheet's own columns have no
            // heading: they are read, not shown.
            for (int c = laidOut + 1; c <= sheet->maxCols(); ++c)
                sheet->setColWidth(c, 0);
        } else if (error) {
            *error = conn_.lastError().isEmpty() ? readError : conn_.lastError();
        }
        if (!ok)
            clearLines();
        return ok;
    }

    // Without a sheet only the three fields are read, through the engine's own
    // library where it takes the statement.
    RawRowSink raw;
    raw.start = [](const QStringList&) {};
    raw.row = [&](const RawCell* cells) {
        const Money charge = Money::fromValue(rawValue(cells[1]));
        const Money closingTotal = Money::fromValue(rawValue(cells[2]));
        if (cells[0].type == RawCell::Text)
            addLine(QByteArrayView(cells[0].text, cells[0].size), charge, closingTotal);
        else
            addLine(rawValue(cells[0]).toString().toUtf8(), charge, closingTotal);
    };
    switch (conn_.selectRaw(select.text, select.values, raw)) {
    case RawRead::Done:
        ok = true;
        break;
    case RawRead::Failed:
        break;
    case RawRead::NotHandled:
        ok = conn_.select(select.text, select.values, [&](QSqlQuery& q) {
            const Recordset::ExactNumerics exact(q);
            while (q.next())
                addLine(q.value(0).toString().toUtf8(), Money::fromValue(exact.value(1)), Money::fromValue(exact.value(2)));
            return q.lastError().type() == QSqlError::NoError;
        });
        break;
    }
    if (!ok) {
        clearLines();
        if (error)
            *error = conn_.lastError();
    }
    return ok;
}

Money DepreciationRun::totalCharge() const
{
    Money sum;
    for (const KeptLine& l : lines_)
        sum += l.charge;
    return sum;
}

DepreciationPostResult DepreciationRun::post(const QString& userId, const QString& userName)
{
    if (lines_.empty()) {
        DepreciationPostResult r;
        r.kind = DepreciationPostResult::NothingToPost;
        return r;
    }
    const MonthSql sql(conn_.dialect(), period_, basis_);

    // The month ledger is locked first: a second workstation posting the same
    // month waits here, then finds the month posted.
    Transaction tx(conn_, Transaction::Immediate);
    if (!tx.isActive())
        return failed(conn_.lastError());
    if (conn_.isPostgres() && !conn_.exec(QStringLiteral("LOCK TABLE tBalanceHistory IN EXCLUSIVE MODE")))
        return failed(conn_.lastError());
    DepreciationPostResult refused;
    refused.status = CheckDepreciationMonth(conn_, period_);
    switch (refused.status.kind) {
    case MonthStatus::Failed:
        return failed(refused.status.error);
    case MonthStatus::AlreadyPosted:
        refused.kind = DepreciationPostResult::AlreadyPosted;
        return refused;
    case MonthStatus::NotYetDue:
        refused.kind = DepreciationPostResult::NotYetDue;
        return refused;
    case MonthStatus::Open:
        break;
    }

    if (!conn_.exec(QStringLiteral("INSERT INTO tBalanceHistory (fYearMonth) VALUES (?)"), {sql.month()})) {
        if (!isDuplicateKey(conn_))
            return failed(conn_.lastError());
        refused.kind = DepreciationPostResult::AlreadyPosted;
        refused.status.kind = MonthStatus::AlreadyPosted;
        refused.status.last = sql.month();
        return refused;
    }

    // The assets the posting moves are locked in id order first, the order in
    // which every bill save locks its assets, so that a save meeting the posting
    // waits for it (or it for the save) instead of the two locking each other out.
    if (conn_.isPostgres()) {
        BoundStatement lock(QStringLiteral("SELECT COUNT(*) FROM (SELECT fAssetId FROM tAssetsStock WHERE ("));
        lock.append(sql.due()).append(QStringLiteral(") OR (")).append(sql.backFillDue());
        lock.append(QStringLiteral(") ORDER BY fAssetId FOR UPDATE) moved"));
        if (!conn_.query(lock.text, lock.values).isOpen())
            return failed(conn_.lastError());
    }

    // The back-fill of every asset that takes one, listed in the month or not,
    // with the net value and months left it takes them from.
    BoundStatement backFill(QStringLiteral("UPDATE tAssetsStock SET fTotalDepreciation = "));
    backFill.append(sql.backFillAmount()).append(QStringLiteral(", fNAV = ")).append(sql.netValueAfterBackFill());
    backFill.append(QStringLiteral(", fRemainMonth = ")).append(sql.monthsLeftAfterBackFill());
    backFill.append(QStringLiteral(", fDepreciationEnd = CASE WHEN ")).append(sql.lifeBackFilled());
    backFill.append(QStringLiteral(" THEN '1' ELSE fDepreciationEnd END"));
    backFill.append(QStringLiteral(" WHERE ")).append(sql.backFillDue());
    int backFilled = 0;
    if (!conn_.exec(backFill.text, backFill.values, &backFilled))
        return failed(conn_.lastError());
    conn_.noteRowsChanged(QStringLiteral("tAssetsStock"), backFilled,
                          {QStringLiteral("fTotalDepreciation"), QStringLiteral("fNAV"), QStringLiteral("fRemainMonth")});

    // The month's rows, from the register as it now stands.
    const QString text = conn_.dialect().typedParam(QStringLiteral("TEXT"));
    BoundStatement rows(QStringLiteral("INSERT INTO tBalance (fMonth, fAssetId, fMoney, fRemain, fMonths, "
                                       "fMonthDepreciation, fTotalDepreciation, fUserId, fUserName) SELECT %1, fAssetId, "
                                       "fMoney, fRemain, fMonths, fCharge, ROUND(fOpening + fCharge, 2), %1, %1 FROM "
                                       "(SELECT fAssetId, fMoney, fRemain, fMonths, COALESCE(fTotalDepreciation, 0) AS "
                                       "fOpening, ")
                            .arg(text),
                        {sql.month(), userId, userName});
    rows.append(sql.charge()).append(QStringLiteral(" AS fCharge FROM v_AssetBalanceCalcu WHERE "));
    rows.append(sql.due()).append(QStringLiteral(") due"));
    int written = 0;
    if (!conn_.exec(rows.text, rows.values, &written))
        return failed(conn_.lastError());
    conn_.noteRowsAdded(QStringLiteral("tBalance"), written);

    // Each charged asset moves on by one month, from its stored values, by the
    // same arithmetic the month's rows were written with (a join back to those
    // rows would look every asset up again). The assets it moves must be the
    // ones the rows were written for; on the server another workstation may
    // have booked or changed one between the two statements, which the count
    // and, there, the sum of the new totals tell.
    const BoundStatement charge = sql.charge();
    BoundStatement advance(QStringLiteral("UPDATE tAssetsStock SET fNextDepreciationTime = ?, "
                                          "fTotalDepreciation = ROUND(COALESCE(fTotalDepreciation, 0) + "),
                           {NextMonthOf(sql.month())});
    advance.append(charge).append(QStringLiteral(", 2), fNAV = CASE WHEN fNAV > 0 THEN ROUND(fNAV - "));
    advance.append(charge).append(QStringLiteral(", 2) ELSE fNAV END, "
                                                 "fRemainMonth = CASE WHEN fRemainMonth > 0 THEN fRemainMonth - 1 "
                                                 "ELSE fRemainMonth END, fDepreciationEnd = CASE WHEN "));
    advance.append(BoundStatement(QStringLiteral("fEndDepreciationTime <= ?"), {sql.month()}));
    advance.append(QStringLiteral(" THEN '1' ELSE fDepreciationEnd END WHERE "));
    advance.append(sql.due());
    int advanced = 0;
    std::optional<Money> advancedTotal;
    if (conn_.isPostgres()) {
        advance = BoundStatement(QStringLiteral("WITH advanced AS (")).append(advance).append(QStringLiteral(
            " RETURNING fTotalDepreciation) SELECT COUNT(*), SUM(fTotalDepreciation) FROM advanced"));
        const Recordset moved = conn_.query(advance.text, advance.values);
        if (!moved.isOpen())
            return failed(moved.error());
        advanced = moved.valueAt(0, 0).toInt();
        advancedTotal = Money::fromValue(moved.valueAt(0, 1));
    } else if (!conn_.exec(advance.text, advance.values, &advanced)) {
        return failed(conn_.lastError());
    }
    conn_.noteRowsChanged(QStringLiteral("tAssetsStock"), advanced,
                          {QStringLiteral("fNextDepreciationTime"), QStringLiteral("fTotalDepreciation"), QStringLiteral("fNAV"),
                           QStringLiteral("fRemainMonth"), QStringLiteral("fDepreciationEnd")});

    // What was written must be what the operator saw: the same assets, charged
    // the same amounts. An asset booked, changed or deleted since the
    // calculation makes the month be calculated again rather than posted unseen.
    Money charged, closing;
    for (const KeptLine& l : lines_) {
        charged += l.charge;
        closing += l.closingTotal;
    }
    const Recordset sums = conn_.query(
        QStringLiteral("SELECT SUM(fMonthDepreciation), SUM(fTotalDepreciation) FROM tBalance WHERE fMonth = ?"),
        {sql.month()});
    if (!sums.isOpen())
        return failed(sums.error());
    if (written != int(lines_.size()) || advanced != written || Money::fromValue(sums.valueAt(0, 0)) != charged
        || Money::fromValue(sums.valueAt(0, 1)) != closing || (advancedTotal && *advancedTotal != closing)) {
        DepreciationPostResult r;
        r.kind = DepreciationPostResult::Changed;
        r.error = Tr2("资产数据在计提后已改变，请重新计提！",
                      "The assets have changed since the calculation. Calculate again!");
        return r;
    }

    if (!tx.commit())
        return failed(conn_.lastError());
    DepreciationPostResult r;
    r.kind = DepreciationPostResult::Posted;
    return r;
}

} // namespace temvora
