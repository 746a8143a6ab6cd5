// The books' consistency after a working day (see Checker.h).
#include "tools/workload/Checker.h"

#include "core/Fixed.h"
#include "tools/workload/Baseline.h"
#include "tools/workload/Journal.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>

namespace temvora::workload {

// Judges a finished run by setting three sources side by side: the baseline of the day's start,
// the journals of the run and the tables as they now stand. CheckRun builds one Checker, whose run
// method loads the sources, pairs each journalled begin with its answer and then lets twelve
// conditions add violations and notes to the report. The conditions reach operations through
// eachOp, so the journals must be indexed first. Loaded rows are lists of text addressed by column
// number, so a query's column order binds the conditions that read it. Violations are summed here
// and printed by FormatReport; notes are printed but not counted.
qint64 CheckReport::violationCount() const
{
    qint64 n = 0;
    for (const ConditionResult& c : conditions)
        n += c.violations.size();
    return n;
}

// Prints at most perCondition violations and as many notes for each condition, then how many were
// left out: with a limit of 5 and 8 violations, five are listed and the next line says 3 more. The
// heading of a condition and the last line carry the full counts.
QString FormatReport(const CheckReport& report, int perCondition)
{
    QString out;
    // An error does not end the text. Condition 3 can fail on a query of its own while the other
    // conditions have results, and these are still printed below.
    if (!report.error.isEmpty())
        out += QStringLiteral("the check could not run: %1\n").arg(report.error);
    for (const ConditionResult& c : report.conditions) {
        out += QStringLiteral("%1. %2: %3 violations (%4 checked)\n")
                   .arg(c.number, 2)
                   .arg(c.title)
                   .arg(c.violations.size())
                   .arg(c.checked);
        for (int i = 0; i < c.violations.size() && i < perCondition; ++i)
            out += QStringLiteral("      %1\n").arg(c.violations[i]);
        if (c.violations.size() > perCondition)
            out += QStringLiteral("      ... and %1 more\n").arg(c.violations.size() - perCondition);
        for (int i = 0; i < c.notes.size() && i < perCondition; ++i)
            out += QStringLiteral("      (note) %1\n").arg(c.notes[i]);
        if (c.notes.size() > perCondition)
            out += QStringLiteral("      (note) ... and %1 more\n").arg(c.notes.size() - perCondition);
    }
    out += QStringLiteral("violations in all: %1\n").arg(report.violationCount());
    return out;
}

namespace {

using Rows = std::vector<QStringList>;
// Stands for the end of an operation whose answer never came. As the largest value it sorts such
// an operation last and makes it overlap whatever begins after it.
constexpr qint64 Never = std::numeric_limits<qint64>::max();

// One operation of a workstation: its begin and the answer it was given (none
// when the workstation died first).
struct Op {
    // Both pointers lead into the checker's entries_, so that vector must not grow or move once
    // the operations are indexed.
    const Entry* begin = nullptr;
    const Entry* end = nullptr;
    qint64 until = Never; // when the answer came, or the latest it could have
    // Exactly one of these three tests holds for an operation. No end means in doubt, which covers
    // an operation that was never answered as well as an answer saying that the outcome is
    // unknown.
    bool acked() const { return end && end->kind == EntryKind::Ack; }
    bool inDoubt() const { return !end; }
    bool refusedOrFailed() const { return end && end->kind != EntryKind::Ack; }
};

// Keeps the first ten characters, the yyyy-mm-dd part of an ISO text, so that dates with and
// without a time of day can be compared.
QString day(const QString& text)
{
    return text.trimmed().left(10);
}

// Cuts an ISO text to whole seconds and writes its T as a space, so "2024-05-03T08:15:30.250"
// becomes "2024-05-03 08:15:30". Used for messages; comparisons go through day.
QString moment(const QString& text)
{
    QString t = text.trimmed().left(19);
    t.replace(QLatin1Char('T'), QLatin1Char(' '));
    return t;
}

// Operation and kind go in through one arg call, so a percent sign in the first cannot be taken
// for the place of the second.
QString opName(const Op& op)
{
    return QStringLiteral("workstation %1 op %2 (%3)").arg(op.begin->station).arg(op.begin->op, op.begin->what);
}

// Takes the list by value, so the caller's own order is kept. Two sorted lists are equal when they
// hold the same entries the same number of times, so a duplicated asset still makes a difference.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

// An application kind's tables, as the application store names them.
struct ApplyTableNames {
    // The kind is also the ending of the journal's operation names, as in apply-quit, audit-quit
    // and execute-quit. The link is the column of the line table that holds the application's
    // number.
    const char* kind;
    const char* header;
    const char* rows;
    const char* link;
};
const std::vector<ApplyTableNames>& applyTables()
{
    static const std::vector<ApplyTableNames> t = {
        {"quit", "tAssetQuitApply", "tAssetQuitApplyDet", "fFID"},
        {"lend", "tAssetLendApply", "tAssetLendApplyDet", "fFID"},
        {"move", "tAssetMoveApply", "tAssetMoveApplyDet", "fFid"},
        {"repair", "tAssetRepairApply", "tAssetRepairApplyDet", "fFID"},
    };
    return t;
}

// Leads from the journal's names to the shared table by position, so it depends on the order in
// GeneralStockTables. Stock counts have no name here and give null like any unknown kind. c1Stock
// and c9 pass only the three known names and use the result without a test.
const StockTables* stockTablesOf(const QString& kind)
{
    const auto& t = GeneralStockTables();
    if (kind == QLatin1String("in"))
        return &t[0];
    if (kind == QLatin1String("out"))
        return &t[1];
    if (kind == QLatin1String("scrap"))
        return &t[2];
    return nullptr;
}

// One row of tAssetsStock as it stands after the day. Money and rates stay text until a condition
// parses them. readDatabase fills the members by position, so their order must match its
// initialiser.
struct AssetNow {
    QString barcode, use, flag, dept, site, keeper, user, money, remain, total, nav, monthly, serial, quitDate;
    qint64 remainMonth = 0, months = 0;
};

// One object serves one run: indexOperations appends to order_ and deaths_ without emptying them
// first.
class Checker {
public:
    Checker(Connection& conn, const QString& folder, int graceMs) : conn_(conn), folder_(folder), graceMs_(graceMs) {}

    // Loads, indexes, then judges. When loading fails, the report has an error and no conditions,
    // and its violation count is zero; a caller has to look at the error before it takes zero for
    // a good result.
    CheckReport run()
    {
        CheckReport report;
        QString error;
        if (!ReadBaseline(QDir(folder_).filePath(QLatin1String(BaselineFileName)), &baseline_, &error)
            || !ReadStationJournals(folder_, &entries_, &error) || !ReadJournal(RunJournalPath(folder_), &runEntries_, &error)
            || !readDatabase(&error)) {
            report.error = error;
            return report;
        }
        indexOperations();
        // Sized once before the first condition runs, so the references passed below stay valid. A
        // condition's number is its index plus one.
        report.conditions.resize(12);
        for (int i = 0; i < 12; ++i)
            report.conditions[size_t(i)].number = i + 1;
        c1(report.conditions[0]);
        c2(report.conditions[1]);
        c3(report.conditions[2]);
        c4(report.conditions[3]);
        c5(report.conditions[4]);
        c6(report.conditions[5]);
        c7(report.conditions[6]);
        c8(report.conditions[7]);
        c9(report.conditions[8]);
        c10(report.conditions[9]);
        c11(report.conditions[10]);
        c12(report.conditions[11]);
        // Set by condition 3 when one of its own queries fails. The other conditions have run all
        // the same, and their results stay in the report beside the error.
        if (!failure_.isEmpty())
            report.error = failure_;
        return report;
    }

private:
    // --- reading ----------------------------------------------------------------------------
    bool readAll(const QString& sql, Rows* out, QString* error)
    {
        // Copies the whole result as text, cell by cell, so that the conditions work on plain rows
        // and not on a recordset. The output is emptied only after the query has succeeded, and an
        // error names the query by its first 60 characters.
        const Recordset rs = conn_.query(sql);
        if (!rs.isOpen()) {
            *error = QStringLiteral("%1: %2").arg(sql.left(60), rs.error());
            return false;
        }
        out->clear();
        out->reserve(size_t(rs.recordCount()));
        for (int r = 0; r < rs.recordCount(); ++r) {
            QStringList row;
            for (int c = 0; c < rs.fieldCount(); ++c)
                row << rs.textAt(r, c);
            out->push_back(row);
        }
        return true;
    }

    // Fills the member tables and stops at the first query that fails. Column positions are the
    // contract with the conditions: in lendRows_, for one, 1 is the bill, 2 the asset, 3 the
    // return flag and 4 the date. Where COALESCE is used, a null arrives as an empty text or a
    // zero, so the comparisons need no case of their own for it.
    bool readDatabase(QString* error)
    {
        Rows assets;
        if (!readAll(QStringLiteral("SELECT fAssetId, fBarCode, COALESCE(fUseStatus, ''), COALESCE(fStatusFlag, ''), "
                                    "COALESCE(fDepartId, ''), COALESCE(fStoreSiteId, ''), COALESCE(fKeeperId, ''), "
                                    "COALESCE(fActiveUserId, ''), fMoney, fRemain, fTotalDepreciation, fNAV, "
                                    "fMonthDepreciation, COALESCE(fSerial, ''), fQuitDate, COALESCE(fRemainMonth, 0), "
                                    "COALESCE(fMonths, 0) FROM tAssetsStock"),
                     &assets, error))
            return false;
        for (const QStringList& r : assets) {
            // Columns 1 to 14 fill the text members in their order, 15 and 16 the month counts.
            // The barcode is taken as it is, while both status columns are trimmed, because the
            // conditions compare them with exact texts such as "2" and "3" and padding would make
            // these fail.
            AssetNow a{r[1], r[2].trimmed(), r[3].trimmed(), r[4], r[5], r[6], r[7], r[8], r[9], r[10], r[11],
                       r[12], r[13], r[14], r[15].toLongLong(), r[16].toLongLong()};
            assets_.insert(r[0], a);
        }
        // Of these queries only the one for transfer lines is ordered: c6 replays an asset's moves
        // one after another and needs them by rising number. The repair query turns a missing cost
        // into the flag 1, by which c1RepairSends picks the records to count.
        return readAll(QStringLiteral("SELECT fLendID, COALESCE(fID, ''), COALESCE(fPerson, '') FROM tLendList"), &lendBills_, error)
               && readAll(QStringLiteral("SELECT fID, COALESCE(fLendList, ''), fAssetId, COALESCE(fReturnFlag, 0), "
                                         "CAST(fLendDate AS TEXT), COALESCE(fPerson, '') FROM tLendReport"),
                          &lendRows_, error)
               && readAll(QStringLiteral("SELECT fReturnID, COALESCE(fID, ''), COALESCE(fPerson, '') FROM tReturnList"),
                          &returnBills_, error)
               && readAll(QStringLiteral("SELECT fID, COALESCE(fReturnID, ''), fAssetId FROM tReturnReport"), &returnRows_, error)
               && readAll(QStringLiteral("SELECT fID FROM tAssetMove"), &moveBills_, error)
               && readAll(QStringLiteral("SELECT fID, COALESCE(fFID, ''), fAssetId, COALESCE(fDepartId, ''), "
                                         "COALESCE(fOldDepartId, ''), COALESCE(fSiteId, ''), COALESCE(fOldSiteId, ''), "
                                         "COALESCE(fKeeperId, ''), COALESCE(fOldKeeperId, ''), COALESCE(fActiveUserId, ''), "
                                         "COALESCE(fOldActiveUserId, ''), COALESCE(fMoveDate, '') FROM tMoveList ORDER BY fID"),
                          &moveRows_, error)
               && readAll(QStringLiteral("SELECT fID, COALESCE(fMemo, '') FROM tAssetQuit"), &quitBills_, error)
               && readAll(QStringLiteral("SELECT fID, COALESCE(fFID, ''), fAssetId, COALESCE(fIsExit, 0) FROM tAssetQuitDet"),
                          &quitRows_, error)
               && readAll(QStringLiteral("SELECT fID, fAssetId, CAST(fRepairDate AS TEXT), "
                                         "CASE WHEN fMoney IS NULL THEN 1 ELSE 0 END, COALESCE(fRemark, ''), "
                                         "COALESCE(fResult, '') FROM tRepair"),
                          &repairs_, error)
               && readAll(QStringLiteral("SELECT fYearMonth FROM tBalanceHistory"), &months_, error)
               && readAll(QStringLiteral("SELECT fMonth, fAssetId, fMonthDepreciation, fTotalDepreciation FROM tBalance"),
                          &balance_, error)
               && readAll(QStringLiteral("SELECT SN_TableName, COALESCE(SN_NoHead, ''), COALESCE(Sn_Year, ''), "
                                         "COALESCE(SN_Index, 0) FROM T_SysNo"),
                          &counters_, error)
               && readApplications(error) && readStock(error);
    }

    // Loads the four kinds of application in one shape, so that the conditions can loop over them:
    // a head is number, state, memo, bill and auditor, a line is number, application, asset and
    // repair record.
    bool readApplications(QString* error)
    {
        for (const ApplyTableNames& t : applyTables()) {
            Rows head, rows;
            // Only for repairs is a record number read from the line. The other kinds select an
            // empty text in that place, which keeps four columns for each kind.
            const bool repair = QLatin1String(t.kind) == QLatin1String("repair");
            if (!readAll(QStringLiteral("SELECT fID, COALESCE(fState, ''), COALESCE(fMemo, ''), COALESCE(fBillId, ''), "
                                        "COALESCE(fAuditorId, '') FROM %1")
                             .arg(QLatin1String(t.header)),
                         &head, error)
                || !readAll(QStringLiteral("SELECT fID, COALESCE(%1, ''), fAssetId, %2 FROM %3")
                                .arg(QLatin1String(t.link), repair ? QStringLiteral("COALESCE(fBillId, '')") : QStringLiteral("''"),
                                     QLatin1String(t.rows)),
                            &rows, error))
                return false;
            appHeads_[QLatin1String(t.kind)] = head;
            appRows_[QLatin1String(t.kind)] = rows;
        }
        return true;
    }

    bool readStock(QString* error)
    {
        for (const StockTables& t : GeneralStockTables()) {
            Rows head, lines;
            // Column 3 of a stock line is the quantity, taken from fEDifQty for a count and from
            // fEQty for the other bills, so that the readers see one layout.
            const QString qty = t.effect == StockTables::Count ? QStringLiteral("fEDifQty") : QStringLiteral("fEQty");
            if (!readAll(QStringLiteral("SELECT %1, COALESCE(fState, ''), COALESCE(fESummary, '') FROM %2")
                             .arg(QLatin1String(t.id), QLatin1String(t.header)),
                         &head, error)
                || !readAll(QStringLiteral("SELECT %1, COALESCE(%2, ''), fENo, %3, fEPrice FROM %4 ORDER BY %1")
                                .arg(QLatin1String(t.lineId), QLatin1String(t.id), qty, QLatin1String(t.lines)),
                            &lines, error))
                return false;
            // The lines come by rising line number. Condition 9 depends on this, because two
            // goods-in lines of one item in one bill change the price one after the other, with a
            // rounding after each.
            stockHeads_[QLatin1String(t.header)] = head;
            stockLines_[QLatin1String(t.header)] = lines;
        }
        Rows items;
        if (!readAll(QStringLiteral("SELECT fENo, COALESCE(fEQty, 0), COALESCE(fEPrice, 0) FROM tExpendable"), &items, error))
            return false;
        for (const QStringList& r : items)
            items_.insert(r[0], {r[1], r[2]});
        // The batch model's bill pairs, for the test of headers and lines.
        for (const char* kind : {"Ruku", "Chuku", "Baofei", "Pandian"}) {
            Rows head, lines;
            const QString k = QLatin1String(kind);
            if (!readAll(QStringLiteral("SELECT fE%1ID FROM tExpendable%1Order").arg(k), &head, error)
                || !readAll(QStringLiteral("SELECT fE%1DetID, COALESCE(fE%1ID, '') FROM tExpendable%1DetOrder").arg(k), &lines, error))
                return false;
            batchHeads_[k] = head;
            batchLines_[k] = lines;
        }
        return true;
    }

    // --- the journals -------------------------------------------------------------------------
    void indexOperations()
    {
        // When each workstation's processes died, for operations left in doubt.
        for (const Entry& e : runEntries_)
            if (e.kind == EntryKind::Died)
                deaths_[e.station].push_back(e.t0);
        // The search for a death further down is a binary one and needs the times in order.
        for (auto& [station, times] : deaths_)
            std::sort(times.begin(), times.end());
        for (const Entry& e : entries_) {
            // An operation is known by its workstation and its own name together, as in "3/17", so
            // that two workstations using the same name do not meet.
            const QString key = QString::number(e.station) + QLatin1Char('/') + e.op;
            if (e.kind == EntryKind::Begin) {
                Op& op = ops_[key];
                op.begin = &e;
                // Keeps the sequence of the begins, which the map would lose: it sorts its keys as
                // text and puts "10/1" before "2/1".
                order_.push_back(key);
            } else if (e.kind == EntryKind::Ack || e.kind == EntryKind::Refused || e.kind == EntryKind::Failed) {
                const auto it = ops_.find(key);
                // An answer without a begin has nothing to be judged against. Once an operation
                // has its answer, a later one is ignored.
                if (it == ops_.end() || it->second.end)
                    continue;
                // Set even when the outcome is unknown. The operation then stays in doubt, but its
                // span is closed at the time of that answer, and the search for a death below
                // passes it over.
                it->second.until = e.t1;
                // Told that the outcome cannot be known: in doubt, as if the
                // workstation had died before the answer.
                if (!(e.kind == EntryKind::Failed && e.value(QStringLiteral("fault")) == QLatin1String("outcome-unknown")))
                    it->second.end = &e;
            }
        }
        for (auto& [key, op] : ops_) {
            if (op.end || op.until != Never)
                continue;
            const auto d = deaths_.find(op.begin->station);
            if (d == deaths_.end())
                continue;
            // The first death after the begin closes the span of an unanswered operation. With
            // deaths at 500 and 900, one begun at 600 gets 900, as the death at 500 came before
            // it. Without a later death the span stays open at Never.
            const auto at = std::upper_bound(d->second.begin(), d->second.end(), op.begin->t0);
            if (at != d->second.end())
                op.until = *at;
        }
    }

    // Calls f in the order of the begins. The operation handed over is an element of a std::map
    // that no longer changes while the conditions run, so c7, c8 and c9 may keep its address after
    // the call.
    template <class F> void eachOp(const QString& what, F f)
    {
        for (const QString& key : order_) {
            const Op& op = ops_[key];
            if (op.begin->what == what || (what.endsWith(QLatin1Char('*')) && op.begin->what.startsWith(what.chopped(1))))
                f(op);
        }
    }

    // --- 1. acknowledged saves whole, refused ones absent ---------------------------------
    enum class Presence { Absent, Whole, Partial };

    // The rows' values of one column by those of another, so that a day's tens of
    // thousands of saves are each looked up instead of each scanning every bill.
    static QMultiHash<QString, QString> indexed(const Rows& rows, int keyCol, int valueCol)
    {
        // A multi-hash keeps equal keys side by side, and this is how byTag can notice a mark that
        // stands on two bills.
        QMultiHash<QString, QString> index;
        index.reserve(qsizetype(rows.size()));
        for (const QStringList& row : rows)
            index.insert(row[keyCol], row[valueCol]);
        return index;
    }

    // A bill found by its tag (billsOfTag: the bills' numbers by their tags):
    // absent, or one header with exactly the assets.
    Presence byTag(const QMultiHash<QString, QString>& billsOfTag, const QMultiHash<QString, QString>& assetsOfBill,
                   const Op& op, QString* why)
    {
        // Sorted so that the message lists the bills in a fixed order, whatever order the hash
        // returns them in.
        QStringList ids = billsOfTag.values(op.begin->tag);
        std::sort(ids.begin(), ids.end());
        if (ids.isEmpty())
            return Presence::Absent;
        // One save makes one bill, so a mark on two bills counts as partial even if each of them
        // holds the right assets.
        if (ids.size() > 1) {
            *why = QStringLiteral("%1 bills carry its mark: %2").arg(ids.size()).arg(ids.join(QLatin1Char(',')));
            return Presence::Partial;
        }
        const QStringList have = sorted(assetsOfBill.values(ids.first()));
        const QStringList want = sorted(op.begin->assets);
        if (have != want) {
            *why = QStringLiteral("bill %1 holds assets [%2], the save had [%3]")
                       .arg(ids.first(), have.join(QLatin1Char(',')), want.join(QLatin1Char(',')));
            return Presence::Partial;
        }
        // A complete bill is not enough when the workstation was told another number. An
        // acknowledgement that carries no number is not compared.
        if (op.acked() && !op.end->id.isEmpty() && op.end->id != ids.first()) {
            *why = QStringLiteral("acknowledged as bill %1 but the bill is %2").arg(op.end->id, ids.first());
            return Presence::Partial;
        }
        *why = QStringLiteral("bill %1").arg(ids.first());
        return Presence::Whole;
    }

    // Weighs the answer against what was found. An acknowledged save must be whole, a refused or
    // failed one absent, and one in doubt may be either, but not partial. A refused save that left
    // a whole bill is therefore as much a violation as one that left half of it.
    void judge(ConditionResult& r, const Op& op, Presence p, const QString& why)
    {
        ++r.checked;
        if (op.acked() && p != Presence::Whole)
            r.violations << QStringLiteral("%1 acknowledged as %2 is %3: %4")
                                .arg(opName(op), op.end->id, p == Presence::Absent ? QStringLiteral("missing") : QStringLiteral("not whole"),
                                     why.isEmpty() ? op.begin->tag : why);
        else if (op.refusedOrFailed() && p != Presence::Absent)
            r.violations << QStringLiteral("%1 was told \"%2\" but left rows: %3").arg(opName(op), op.end->text.left(120), why.isEmpty() ? op.begin->tag : why);
        else if (op.inDoubt() && p == Presence::Partial)
            r.violations << QStringLiteral("%1 in doubt is half there: %2").arg(opName(op), why);
    }

    // Finds each save by the mark it left in its bill: in the person of a lending or return, in
    // the memo of a scrapping or application, in the remark of a repair record and in the summary
    // of a stock bill. Presence and answer then go to judge. Transfers are looked up by number and
    // repair sends are counted per asset, so neither goes through judge.
    void c1(ConditionResult& r)
    {
        r.title = QStringLiteral("acknowledged saves whole, refused and failed ones absent");
        QMultiHash<QString, QString> lendAssets, returnAssets, quitAssets, moveAssets;
        for (const QStringList& l : lendRows_)
            lendAssets.insert(l[1], l[2]);
        for (const QStringList& l : returnRows_)
            returnAssets.insert(l[1], l[2]);
        // Only lines with fIsExit 1 count as scrapped. A line without it is left out, and a bill
        // that should hold its asset then shows as not whole.
        for (const QStringList& l : quitRows_)
            if (l[3].trimmed() == QLatin1String("1"))
                quitAssets.insert(l[1], l[2]);
        for (const QStringList& l : moveRows_)
            moveAssets.insert(l[1], l[2]);
        // The numbers are columns of the queries in readDatabase: the mark stands in column 2 of
        // lendings and returns but in column 1 of scrappings, and the bill's number in column 0 of
        // each.
        const QMultiHash<QString, QString> lendTags = indexed(lendBills_, 2, 0), returnTags = indexed(returnBills_, 2, 0),
                                           quitTags = indexed(quitBills_, 1, 0);
        QString why;
        eachOp(QStringLiteral("lend"), [&](const Op& op) {
            why.clear();
            judge(r, op, byTag(lendTags, lendAssets, op, &why), why);
        });
        eachOp(QStringLiteral("return"), [&](const Op& op) {
            why.clear();
            judge(r, op, byTag(returnTags, returnAssets, op, &why), why);
        });
        eachOp(QStringLiteral("scrap"), [&](const Op& op) {
            why.clear();
            judge(r, op, byTag(quitTags, quitAssets, op, &why), why);
        });
        for (const ApplyTableNames& t : applyTables()) {
            QMultiHash<QString, QString> assets;
            for (const QStringList& l : appRows_[QLatin1String(t.kind)])
                assets.insert(l[1], l[2]);
            const QMultiHash<QString, QString> tags = indexed(appHeads_[QLatin1String(t.kind)], 2, 0);
            eachOp(QStringLiteral("apply-") + QLatin1String(t.kind), [&](const Op& op) {
                why.clear();
                judge(r, op, byTag(tags, assets, op, &why), why);
            });
        }
        QMultiHash<QString, QString> repairsOfTag;
        // Record and asset are joined as "record:asset", so one lookup by the mark gives both.
        for (const QStringList& rec : repairs_)
            repairsOfTag.insert(rec[4], rec[0] + QLatin1Char(':') + rec[1]);
        eachOp(QStringLiteral("repair-add"), [&](const Op& op) {
            QStringList found = repairsOfTag.values(op.begin->tag);
            std::sort(found.begin(), found.end());
            why = found.join(QLatin1Char(','));
            // Whole means one record that ends in a colon and the save's asset. The colon keeps
            // asset 12 from matching a record of asset 112.
            const Presence p = found.isEmpty() ? Presence::Absent
                               : found.size() == 1 && found.first().endsWith(QLatin1Char(':') + op.begin->assets.value(0))
                                   ? Presence::Whole
                                   : Presence::Partial;
            judge(r, op, p, why);
        });
        // A transfer carries no mark of its own: an acknowledged one is found by its number.
        QSet<QString> moveBillIds;
        for (const QStringList& b : moveBills_)
            moveBillIds.insert(b[0]);
        // Holds addresses of rows inside moveRows_, which stays as it was loaded while the
        // conditions run.
        QMultiHash<QString, const QStringList*> moveLines;
        for (const QStringList& l : moveRows_)
            moveLines.insert(l[1], &l);
        eachOp(QStringLiteral("transfer"), [&](const Op& op) {
            // Only an acknowledgement carries the number to look for, so refused and doubtful
            // transfers are not judged here.
            if (!op.acked())
                return;
            ++r.checked;
            const QString id = op.end->id;
            const bool header = moveBillIds.contains(id);
            const QStringList have = sorted(moveAssets.values(id));
            // With a missing header or other assets than the save had, the targets of the lines
            // are not looked at, so such a transfer gives one violation and not one for each line.
            if (!header || have != sorted(op.begin->assets)) {
                r.violations << QStringLiteral("%1 acknowledged as transfer %2: header %3, lines [%4] for [%5]")
                                    .arg(opName(op), id, header ? QStringLiteral("present") : QStringLiteral("missing"),
                                         have.join(QLatin1Char(',')), op.begin->assets.join(QLatin1Char(',')));
                return;
            }
            for (const QStringList* line : moveLines.values(id)) {
                const QStringList& l = *line;
                // The target is taken from the answer, not from the begin, and each line must
                // agree with it in both department and site.
                if (l[3] != op.end->value(QStringLiteral("dept")) || l[5] != op.end->value(QStringLiteral("site")))
                    r.violations << QStringLiteral("%1: line %2 of transfer %3 moves to %4/%5, the save to %6/%7")
                                        .arg(opName(op), l[0], id, l[3], l[5], op.end->value(QStringLiteral("dept")),
                                             op.end->value(QStringLiteral("site")));
            }
        });
        c1RepairSends(r);
        c1Applications(r);
        c1Stock(r);
        c1States(r);
    }

    // A send writes one record per asset with no cost: the new such records of an
    // asset are at least its acknowledged sends and at most those and the ones in doubt.
    void c1RepairSends(ConditionResult& r)
    {
        QHash<QString, int> records, acked, doubt;
        // Column 3 is the flag that the query sets to 1 where fMoney is null. Records known to the
        // baseline are older than the day and do not count.
        for (const QStringList& rec : repairs_)
            if (!baseline_.repairs.contains(rec[0]) && rec[3] == QLatin1String("1"))
                ++records[rec[1]];
        eachOp(QStringLiteral("repair-send"), [&](const Op& op) {
            // A refused send raises neither count, so a record it left behind is not covered by
            // the range below.
            for (const QString& a : op.begin->assets) {
                if (op.acked())
                    ++acked[a];
                else if (op.inDoubt())
                    ++doubt[a];
            }
        });
        // Gathers the assets that have a new record or an acknowledged send. One with doubtful
        // sends alone and no record needs no test, since having none is within its range.
        QSet<QString> assets;
        for (auto it = records.begin(); it != records.end(); ++it)
            assets.insert(it.key());
        for (auto it = acked.begin(); it != acked.end(); ++it)
            assets.insert(it.key());
        for (const QString& a : assets) {
            ++r.checked;
            // With two sends acknowledged and one in doubt, two or three records are accepted; one
            // is too few and four are too many.
            const int have = records.value(a), least = acked.value(a), most = least + doubt.value(a);
            if (have < least || have > most)
                r.violations << QStringLiteral("asset %1 has %2 new repair records without a cost; its sends acknowledged %3, in doubt %4")
                                    .arg(a)
                                    .arg(have)
                                    .arg(least)
                                    .arg(doubt.value(a));
        }
    }

    // Holds acknowledged audits and executions against the state the application is in now. Both
    // are looked up by the number in the operation's begin, and an application that is no longer
    // there fails like one in a wrong state.
    void c1Applications(ConditionResult& r)
    {
        for (const ApplyTableNames& t : applyTables()) {
            const QString kind = QLatin1String(t.kind);
            QHash<QString, QStringList> heads;
            for (const QStringList& h : appHeads_[kind])
                heads.insert(h[0], h);
            eachOp(QStringLiteral("audit-") + kind, [&](const Op& op) {
                if (!op.acked())
                    return;
                ++r.checked;
                const QStringList h = heads.value(op.begin->id);
                // State 2 is accepted as well as 1, because an application audited during the day
                // may have been executed since.
                if (h.isEmpty() || (h[1] != QLatin1String("1") && h[1] != QLatin1String("2")))
                    r.violations << QStringLiteral("%1: application %2 acknowledged audited is in state \"%3\"")
                                        .arg(opName(op), op.begin->id, h.value(1));
            });
            eachOp(QStringLiteral("execute-") + kind, [&](const Op& op) {
                // An acknowledgement alone does not mean an execution; the answer also has to
                // carry executed 1.
                if (!op.acked() || op.end->value(QStringLiteral("executed")) != QLatin1String("1"))
                    return;
                ++r.checked;
                const QStringList h = heads.value(op.begin->id);
                const QString bill = op.end->value(QStringLiteral("bill"));
                // For a repair the header's bill is not compared, because its records are named by
                // the application's lines. For the other kinds the header must name the very bill
                // that the workstation was told.
                if (h.isEmpty() || h[1] != QLatin1String("2") || (kind != QLatin1String("repair") && h[3] != bill))
                    r.violations << QStringLiteral("%1: application %2 acknowledged executed into bill \"%3\" is in state \"%4\" with bill \"%5\"")
                                        .arg(opName(op), op.begin->id, bill, h.value(1), h.value(3));
            });
        }
    }

    void c1Stock(ConditionResult& r)
    {
        for (const QString& kind : {QStringLiteral("in"), QStringLiteral("out"), QStringLiteral("scrap")}) {
            const StockTables* t = stockTablesOf(kind);
            const QString header = QLatin1String(t->header);
            QMultiHash<QString, QString> lines;
            // Quantities pass through Quantity on both sides before they are compared as text, so
            // the same amount written as 5 and as 5.0000 counts as equal.
            for (const QStringList& l : stockLines_[header])
                lines.insert(l[1], l[2] + QLatin1Char(':') + Quantity::fromText(l[3]).toPlainString());
            QHash<QString, QStringList> byId;
            for (const QStringList& h : stockHeads_[header])
                byId.insert(h[0], h);
            const QMultiHash<QString, QString> tags = indexed(stockHeads_[header], 2, 0);
            eachOp(QStringLiteral("stock-") + kind, [&](const Op& op) {
                QStringList ids = tags.values(op.begin->tag);
                std::sort(ids.begin(), ids.end());
                QStringList want;
                // The journal packs a bill's lines into one text of item:quantity pairs parted by
                // bars, so "A1:5|B2:3" gives two lines. Empty pieces are dropped.
                for (const QString& l : op.begin->value(QStringLiteral("lines")).split(QLatin1Char('|'), Qt::SkipEmptyParts))
                    want << l.section(QLatin1Char(':'), 0, 0) + QLatin1Char(':')
                                + Quantity::fromText(l.section(QLatin1Char(':'), 1, 1)).toPlainString();
                // Whole is one bill with the same lines, counted one by one: two lines of 2 and 3
                // for an item do not match a single line of 5.
                const Presence p = ids.isEmpty() ? Presence::Absent
                                   : ids.size() == 1 && sorted(lines.values(ids.first())) == sorted(want) ? Presence::Whole
                                                                                                          : Presence::Partial;
                const QString why = QStringLiteral("bills [%1], lines [%2] for [%3]")
                                        .arg(ids.join(QLatin1Char(',')),
                                             ids.isEmpty() ? QString() : sorted(lines.values(ids.first())).join(QLatin1Char(',')),
                                             want.join(QLatin1Char(',')));
                judge(r, op, p, why);
            });
            // A posting in doubt may have left its bill in either state, so only answered ones can
            // fail. A bill that is not found has an empty state, which fails an acknowledged
            // posting.
            eachOp(QStringLiteral("post-") + kind, [&](const Op& op) {
                const QString id = op.begin->id;
                const QStringList h = byId.value(id);
                ++r.checked;
                if (op.acked() && h.value(1) != QLatin1String("1"))
                    r.violations << QStringLiteral("%1: bill %2 acknowledged posted is in state \"%3\"").arg(opName(op), id, h.value(1));
                else if (op.refusedOrFailed() && h.value(1) == QLatin1String("1"))
                    r.violations << QStringLiteral("%1: bill %2 was told \"%3\" but is posted").arg(opName(op), id, op.end->text.left(80));
            });
        }
    }

    // The assets' new states where the last word on an asset is plain: an asset an
    // acknowledged save scrapped stays scrapped; one whose last lending or return
    // nothing overlapped is lent or in hand accordingly.
    void c1States(ConditionResult& r)
    {
        // A lending or return as one asset sees it, with the span in which it can have taken
        // effect and the flag it leaves.
        struct Event {
            qint64 t0, t1;
            bool acked;
            QString flag; // "2" lent, "1" in hand
            QString op;
        };
        QHash<QString, std::vector<Event>> events;
        QHash<QString, QString> scrappedBy;
        const auto add = [&](const Op& op, const QString& flag) {
            // Refused saves are taken to have changed nothing. Doubtful ones are kept, because
            // they may have changed the flag after all.
            if (op.refusedOrFailed())
                return;
            for (const QString& a : op.begin->assets)
                events[a].push_back({op.begin->t0, op.until, op.acked(), flag, opName(op)});
        };
        eachOp(QStringLiteral("lend"), [&](const Op& op) { add(op, QStringLiteral("2")); });
        eachOp(QStringLiteral("return"), [&](const Op& op) { add(op, QStringLiteral("1")); });
        // Executions of lending applications lend too (their assets are the application's).
        QMultiHash<QString, QString> lendApplyAssets;
        for (const QStringList& l : appRows_[QStringLiteral("lend")])
            lendApplyAssets.insert(l[1], l[2]);
        eachOp(QStringLiteral("execute-lend"), [&](const Op& op) {
            if (op.refusedOrFailed())
                return;
            // Entered as not acknowledged whatever the answer was, because an execution can pass
            // over some of its assets. Such an event cannot itself be the last word, but it keeps
            // an asset from being judged when it comes last or overlaps the last save.
            for (const QString& a : lendApplyAssets.values(op.begin->id))
                events[a].push_back({op.begin->t0, op.until, false, QStringLiteral("2"), opName(op)});
            // One lending execution without a known outcome turns off the test of lent or in hand
            // for all assets of the run. The test of scrapped assets goes on.
            if (!op.acked())
                unknownLends_ = true;
        });
        eachOp(QStringLiteral("scrap"), [&](const Op& op) {
            if (op.acked())
                for (const QString& a : op.begin->assets)
                    scrappedBy.insert(a, opName(op));
        });
        for (auto it = scrappedBy.begin(); it != scrappedBy.end(); ++it) {
            ++r.checked;
            // An asset that is missing from the table gives an empty status here and is reported
            // too.
            if (assets_.value(it.key()).use != QLatin1String("3"))
                r.violations << QStringLiteral("asset %1 scrapped by %2 is in use status \"%3\"")
                                    .arg(it.key(), it.value(), assets_.value(it.key()).use);
        }
        for (auto it = events.begin(); it != events.end(); ++it) {
            std::vector<Event>& ev = it.value();
            // The event that ended last is taken for the last word, and only if it was
            // acknowledged. An unanswered one with no later death ends at Never, sorts last and so
            // keeps the asset from being judged.
            std::sort(ev.begin(), ev.end(), [](const Event& a, const Event& b) { return a.t1 < b.t1; });
            const Event& last = ev.back();
            if (!last.acked || unknownLends_)
                continue;
            // A lending from 10 to 20 and a return from 25 to 30 leave no doubt that the asset is
            // in hand. Had the return begun at 15, either could have been committed first, and
            // nothing is concluded.
            const bool overlapped = std::any_of(ev.begin(), ev.end() - 1, [&](const Event& e) { return e.t1 > last.t0; });
            if (overlapped)
                continue;
            ++r.checked;
            // Any flag other than 2 is read as in hand, which is also how c4 reads it.
            const QString flag = assets_.value(it.key()).flag == QLatin1String("2") ? QStringLiteral("2") : QStringLiteral("1");
            if (flag != last.flag)
                r.violations << QStringLiteral("asset %1: its last save %2 left it %3, it is %4")
                                    .arg(it.key(), last.op, last.flag == QLatin1String("2") ? QStringLiteral("lent") : QStringLiteral("in hand"),
                                         flag == QLatin1String("2") ? QStringLiteral("lent") : QStringLiteral("in hand"));
        }
    }

    // --- 2. bills and their lines -----------------------------------------------------------
    void pairCheck(ConditionResult& r, const QString& kind, const Rows& heads, int headId, const Rows& lines, int lineBill,
                   int lineId, bool linesMayStandAlone = false)
    {
        // Works in both directions with two sets: each line's bill must be among the headers, and
        // each header must be named by some line. The int parameters are column numbers in the
        // loaded rows.
        QSet<QString> headIds, billed;
        for (const QStringList& h : heads)
            headIds.insert(h[headId]);
        for (const QStringList& l : lines) {
            ++r.checked;
            const QString bill = l[lineBill];
            // A blank bill number is accepted where lines may stand alone, and it does not count
            // as a mention of a header.
            if (linesMayStandAlone && bill.trimmed().isEmpty())
                continue;
            billed.insert(bill);
            if (!headIds.contains(bill))
                r.violations << QStringLiteral("%1 line %2 names bill \"%3\", which does not exist").arg(kind, l[lineId], bill);
        }
        for (const QString& h : headIds) {
            ++r.checked;
            if (!billed.contains(h))
                r.violations << QStringLiteral("%1 bill %2 has no lines").arg(kind, h);
        }
    }

    void c2(ConditionResult& r)
    {
        r.title = QStringLiteral("no bill without lines, no line without its bill");
        pairCheck(r, QStringLiteral("lending"), lendBills_, 0, lendRows_, 1, 0);
        pairCheck(r, QStringLiteral("return"), returnBills_, 0, returnRows_, 1, 0);
        // Stock-check lines stand without a bill.
        pairCheck(r, QStringLiteral("transfer"), moveBills_, 0, moveRows_, 1, 0, true);
        pairCheck(r, QStringLiteral("scrapping"), quitBills_, 0, quitRows_, 1, 0);
        // A repair record is a line of its asset; an executed repair application's line names its record.
        QSet<QString> records;
        for (const QStringList& rec : repairs_) {
            // Collected on the way, because the lines of repair applications are compared with
            // these numbers next.
            records.insert(rec[0]);
            ++r.checked;
            if (!assets_.contains(rec[1]))
                r.violations << QStringLiteral("repair record %1 names asset \"%2\", which does not exist").arg(rec[0], rec[1]);
        }
        // An empty record number passes; only one that leads to no record is a violation.
        for (const QStringList& l : appRows_[QStringLiteral("repair")])
            if (!l[3].isEmpty() && !records.contains(l[3]))
                r.violations << QStringLiteral("repair application line %1 names record \"%2\", which does not exist").arg(l[0], l[3]);
        for (const ApplyTableNames& t : applyTables())
            pairCheck(r, QStringLiteral("%1 application").arg(QLatin1String(t.kind)), appHeads_[QLatin1String(t.kind)], 0,
                      appRows_[QLatin1String(t.kind)], 1, 0);
        for (const StockTables& t : GeneralStockTables())
            pairCheck(r, QLatin1String(t.header), stockHeads_[QLatin1String(t.header)], 0, stockLines_[QLatin1String(t.header)], 1, 0);
        // The batch tables are loaded for this test alone. The stock arithmetic of c9 works on the
        // general bills and does not read them.
        for (auto it = batchHeads_.begin(); it != batchHeads_.end(); ++it)
            pairCheck(r, QStringLiteral("tExpendable%1Order").arg(it.key()), it.value(), 0, batchLines_[it.key()], 1, 0);
    }

    // --- 3. numbers unique, counters ahead of them ----------------------------------------------
    void c3(ConditionResult& r)
    {
        r.title = QStringLiteral("numbers unique in every kind, counters at or past the largest drawn");
        struct Numbered {
            const char* key;   // the T_SysNo key
            QString table, column;
        };
        // Each entry ties a counter's key to one column that holds numbers drawn from it. Entries
        // may share a key, as the fID columns of tLendList and tLendReport do. Uniqueness is then
        // tested in each column by itself, but the counter against the largest number of all its
        // columns.
        std::vector<Numbered> numbered = {
            {"tAssetsStock", QStringLiteral("tAssetsStock"), QStringLiteral("fAssetId")},
            {"tLendList", QStringLiteral("tLendList"), QStringLiteral("fLendID")},
            {"tLendReport", QStringLiteral("tLendList"), QStringLiteral("fID")},
            {"tLendReport", QStringLiteral("tLendReport"), QStringLiteral("fID")},
            {"tReturnList", QStringLiteral("tReturnList"), QStringLiteral("fReturnID")},
            {"tReturnReport", QStringLiteral("tReturnList"), QStringLiteral("fID")},
            {"tReturnReport", QStringLiteral("tReturnReport"), QStringLiteral("fID")},
            {"tAssetMove", QStringLiteral("tAssetMove"), QStringLiteral("fID")},
            {"tAssetQuit", QStringLiteral("tAssetQuit"), QStringLiteral("fID")},
            {"tAssetQuitDet", QStringLiteral("tAssetQuitDet"), QStringLiteral("fID")},
            {"tRepair", QStringLiteral("tRepair"), QStringLiteral("fID")},
            {"tDepartment", QStringLiteral("tDepartment"), QStringLiteral("fDepartID")},
            {"tStoreSite", QStringLiteral("tStoreSite"), QStringLiteral("fStoreID")},
            {"tStyle", QStringLiteral("tStyle"), QStringLiteral("fStyleID")},
            {"tKeeper", QStringLiteral("tKeeper"), QStringLiteral("fKeepID")},
            {"tManufacturer", QStringLiteral("tManufacturer"), QStringLiteral("fManufId")},
        };
        for (const ApplyTableNames& t : applyTables()) {
            numbered.push_back({t.header, QLatin1String(t.header), QStringLiteral("fID")});
            numbered.push_back({t.rows, QLatin1String(t.rows), QStringLiteral("fID")});
        }
        for (const StockTables& t : GeneralStockTables()) {
            numbered.push_back({t.header, QLatin1String(t.header), QLatin1String(t.id)});
            numbered.push_back({t.lines, QLatin1String(t.lines), QLatin1String(t.lineId)});
        }
        // Keys are put in lower case here and at each lookup, so a match does not depend on how
        // T_SysNo spells a table's name.
        QHash<QString, QStringList> counters; // lower-case key -> prefix, year, index
        for (const QStringList& c : counters_)
            counters.insert(c[0].toLower(), {c[1], c[2].trimmed(), c[3]});
        QHash<QString, qint64> largest; // the largest counter of this year's numbers, per key
        for (const Numbered& n : numbered) {
            Rows ids;
            QString error;
            // These columns are read here and not in readDatabase. A query that fails leaves this
            // condition unfinished, and its message reaches the report through failure_.
            if (!readAll(QStringLiteral("SELECT %1 FROM %2").arg(n.column, n.table), &ids, &error)) {
                failure_ = error;
                return;
            }
            QHash<QString, int> seen;
            const QStringList counter = counters.value(QString::fromLatin1(n.key).toLower());
            const QString head = counter.value(0) + counter.value(1);
            for (const QStringList& id : ids) {
                ++r.checked;
                // Compared with 2 and not with more than 1, so a number held by five rows is
                // reported once.
                if (++seen[id[0]] == 2)
                    r.violations << QStringLiteral("%1.%2 \"%3\" is held by more than one row").arg(n.table, n.column, id[0]);
                // Only numbers that begin with the counter's present prefix and year are measured.
                // Numbers of other years, and columns whose counter has no row or no year, get the
                // test of uniqueness alone.
                if (counter.isEmpty() || counter.value(1).isEmpty() || !id[0].startsWith(head))
                    continue;
                bool ok = false;
                // With prefix "A" and year "2024" the number "A20240017" leaves "0017", which
                // reads as 17. A rest that is not a whole number is ignored.
                const qint64 number = id[0].mid(head.size()).toLongLong(&ok);
                if (ok) {
                    qint64& top = largest[QString::fromLatin1(n.key).toLower()];
                    top = std::max(top, number);
                }
            }
        }
        for (auto it = largest.begin(); it != largest.end(); ++it) {
            const QStringList counter = counters.value(it.key());
            ++r.checked;
            // A counter may stand past the largest number found, since a number that was drawn and
            // not used leaves a gap. Standing behind it, the counter could give out a number that
            // is already taken.
            if (counter.value(2).toLongLong() < it.value())
                r.violations << QStringLiteral("counter %1 stands at %2 of year %3, behind the number %4 drawn from it")
                                    .arg(it.key(), counter.value(2), counter.value(1))
                                    .arg(it.value());
        }
    }

    // --- 4. lent exactly when one lending is open ---------------------------------------------
    void c4(ConditionResult& r)
    {
        r.title = QStringLiteral("lent exactly when one lending is open, never two");
        QHash<QString, QStringList> open;
        // A lending line is open while its return flag is 0, and the query reads a missing flag as
        // 0 too.
        for (const QStringList& l : lendRows_)
            if (l[3].trimmed() == QLatin1String("0"))
                open[l[2]] << l[0];
        for (auto it = assets_.begin(); it != assets_.end(); ++it) {
            ++r.checked;
            const QStringList rows = open.value(it.key());
            const bool lent = it->flag == QLatin1String("2");
            // The cases exclude one another, so an asset gives at most one violation here. Two
            // open lines are reported whether or not the flag says lent.
            if (rows.size() > 1)
                r.violations << QStringLiteral("asset %1 has %2 open lendings: %3").arg(it.key()).arg(rows.size()).arg(rows.join(QLatin1Char(',')));
            else if (lent && rows.isEmpty())
                r.violations << QStringLiteral("asset %1 is lent (fStatusFlag 2) without an open lending").arg(it.key());
            else if (!lent && rows.size() == 1)
                r.violations << QStringLiteral("asset %1 is in hand (fStatusFlag \"%2\") with open lending %3").arg(it.key(), it->flag, rows.first());
        }
        // The loop above walks the existing assets only, so an open lending of an unknown asset
        // has to be looked for from the other side.
        for (auto it = open.begin(); it != open.end(); ++it)
            if (!assets_.contains(it.key()))
                r.violations << QStringLiteral("open lending %1 names asset \"%2\", which does not exist").arg(it->join(QLatin1Char(',')), it.key());
    }

    // --- 5. nothing new after scrapping --------------------------------------------------------
    void c5(ConditionResult& r)
    {
        r.title = QStringLiteral("no new use of an asset after its scrapping");
        // In the database: rows dated after the asset's quit date (a day: a row of
        // that day is judged by the journals).
        const auto dated = [&](const Rows& rows, int assetCol, int dateCol, const char* what, bool dayRows) {
            for (const QStringList& l : rows) {
                const AssetNow a = assets_.value(l[assetCol]);
                // Passed over are assets that are not scrapped, those without a quit date to
                // compare with and, for the repair records, those that were there before the day.
                if (a.use != QLatin1String("3") || a.quitDate.isEmpty() || (dayRows && baseline_.repairs.contains(l[0])))
                    continue;
                ++r.checked;
                // Only a later day counts. For a quit date of 2024-05-03 a line of 2024-05-04 is a
                // violation and one of the same day is not, as the date alone cannot tell which
                // came first. Texts in the form yyyy-mm-dd compare in the order of time.
                if (day(l[dateCol]) > day(a.quitDate))
                    r.violations << QStringLiteral("asset %1 scrapped %2 has %3 %4 dated %5")
                                        .arg(l[assetCol], day(a.quitDate), QLatin1String(what), l[0], moment(l[dateCol]));
            }
        };
        dated(lendRows_, 2, 4, "lending line", false);
        dated(moveRows_, 2, 11, "transfer line", false);
        dated(repairs_, 1, 2, "repair record", true);
        // In the journals: a save that began after a scrapping was acknowledged must
        // not have put the asset to a new use.
        QHash<QString, std::pair<qint64, QString>> scrapped; // asset -> the earliest acknowledgement
        // Keeps the earliest acknowledgement for each asset, because from that moment on a new use
        // is no longer allowed.
        const auto scrappedAt = [&](const QString& asset, qint64 t, const QString& by) {
            const auto it = scrapped.find(asset);
            if (it == scrapped.end() || it->first > t)
                scrapped.insert(asset, {t, by});
        };
        // Scrappings, direct ones and those by application, have to be gathered completely before
        // newUse is first called, since it looks at nothing but this hash.
        eachOp(QStringLiteral("scrap"), [&](const Op& op) {
            if (op.acked())
                for (const QString& a : op.begin->assets)
                    scrappedAt(a, op.end->t1, opName(op));
        });
        QMultiHash<QString, QString> quitApplyAssets;
        for (const QStringList& l : appRows_[QStringLiteral("quit")])
            quitApplyAssets.insert(l[1], l[2]);
        eachOp(QStringLiteral("execute-quit"), [&](const Op& op) {
            if (!op.acked())
                return;
            const QStringList skipped = op.end->value(QStringLiteral("skipped")).split(QLatin1Char('|'), Qt::SkipEmptyParts);
            // The answer names passed-over assets by barcode while the application's lines hold
            // asset numbers, so assets_ leads from one to the other. An asset passed over was not
            // scrapped by this execution and is left out.
            for (const QString& a : quitApplyAssets.values(op.begin->id))
                if (!skipped.contains(assets_.value(a).barcode))
                    scrappedAt(a, op.end->t1, opName(op));
        });
        const auto newUse = [&](const Op& op, const QStringList& assets) {
            if (!op.acked())
                return;
            for (const QString& a : assets) {
                const auto it = scrapped.find(a);
                if (it == scrapped.end())
                    continue;
                ++r.checked;
                // The use must have begun after the scrapping was acknowledged. With an
                // acknowledgement at 120, a lending begun at 100 may have been committed first and
                // passes, while one begun at 130 is a violation.
                if (op.begin->t0 > it->first)
                    r.violations << QStringLiteral("%1 began after %2 scrapped asset %3 and was acknowledged").arg(opName(op), it->second, a);
            }
        };
        for (const char* what : {"lend", "transfer", "repair-add", "repair-send"})
            eachOp(QLatin1String(what), [&](const Op& op) { newUse(op, op.begin->assets); });
        // Executing an application puts its assets to use as well, except those that the answer
        // says were passed over. Scrapping applications are not uses and were dealt with above.
        for (const char* kind : {"lend", "move", "repair"}) {
            QMultiHash<QString, QString> rows;
            for (const QStringList& l : appRows_[QLatin1String(kind)])
                rows.insert(l[1], l[2]);
            eachOp(QStringLiteral("execute-") + QLatin1String(kind), [&](const Op& op) {
                if (!op.acked())
                    return;
                const QStringList skipped = op.end->value(QStringLiteral("skipped")).split(QLatin1Char('|'), Qt::SkipEmptyParts);
                QStringList used;
                for (const QString& a : rows.values(op.begin->id))
                    if (!skipped.contains(assets_.value(a).barcode))
                        used << a;
                newUse(op, used);
            });
        }
    }

    // --- 6. department and site of the last transfer --------------------------------------------
    void c6(ConditionResult& r)
    {
        r.title = QStringLiteral("department and site of the last transfer, or where the asset was");
        // Replays the day's transfers asset by asset. From the place in the baseline or in the
        // import, each line must name as its old place the one reached so far, and the last line
        // must give the place where the asset stands now. Lines numbered up to the baseline's
        // largest belong to earlier days.
        QHash<QString, std::vector<const QStringList*>> lines;
        for (const QStringList& l : moveRows_)
            if (l[0].toLongLong() > baseline_.moveMax)
                lines[l[2]].push_back(&l);
        // Where each imported asset entered.
        QHash<QString, std::pair<QString, QString>> importedAt;
        // Imports in doubt are included, because their rows may be there and then need a place to
        // start from.
        eachOp(QStringLiteral("import"), [&](const Op& op) {
            if (!op.refusedOrFailed())
                importedAt.insert(op.begin->tag, {op.begin->value(QStringLiteral("dept")), op.begin->value(QStringLiteral("site"))});
        });
        for (auto it = assets_.begin(); it != assets_.end(); ++it) {
            ++r.checked;
            const QString& id = it.key();
            const AssetNow& a = *it;
            QString dept, site, keeper, user;
            bool knowKeeper = true;
            if (const auto b = baseline_.assets.find(id); b != baseline_.assets.end()) {
                dept = b->dept;
                site = b->site;
                keeper = b->keeper;
                user = b->user;
            } else {
                // The serial of an imported asset begins with the import's mark, ended by the
                // first dash: "M7-0012" leads to the import marked "M7".
                const auto at = importedAt.find(a.serial.section(QLatin1Char('-'), 0, 0));
                if (at == importedAt.end())
                    continue; // condition 11 names an asset of no known origin
                dept = at->first;
                site = at->second;
                // The journal's import gives department and site but neither keeper nor user, so
                // these two are not compared until a first transfer line has set them.
                knowKeeper = false;
            }
            for (const QStringList* l : lines.value(id)) {
                // Columns 4, 6, 8 and 10 are the old department, site, keeper and user of a
                // transfer line; 3, 5, 7 and 9 are the new ones.
                if ((*l)[4] != dept || (*l)[6] != site || (knowKeeper && ((*l)[8] != keeper || (*l)[10] != user)))
                    r.violations << QStringLiteral("asset %1: transfer line %2 moved it from %3/%4/%5/%6, it was at %7/%8/%9/%10")
                                        .arg(id, (*l)[0], (*l)[4], (*l)[6], (*l)[8], (*l)[10], dept, site, keeper, user);
                // Goes on from what the line says even after a mismatch, so one line that does not
                // fit is not reported again by those after it.
                dept = (*l)[3];
                site = (*l)[5];
                keeper = (*l)[7];
                user = (*l)[9];
                knowKeeper = true;
            }
            // Without a transfer during the day this compares the asset with its starting place,
            // so a change of place that left no transfer line is found as well.
            if (a.dept != dept || a.site != site || (knowKeeper && (a.keeper != keeper || a.user != user)))
                r.violations << QStringLiteral("asset %1 stands at %2/%3/%4/%5, its last transfer (or entry) says %6/%7/%8/%9")
                                    .arg(id, a.dept, a.site, a.keeper, a.user, dept, site, keeper, user);
        }
    }

    // --- 7. applications executed once, none of their assets passed over silently ---------------------
    void c7(ConditionResult& r)
    {
        r.title = QStringLiteral("no application executed twice, no asset of one refused silently");
        // Starts from the applications that now stand in state 2 and asks of each who executed it
        // and what became of its assets. The journals answer the first question; the bills or
        // repair records and the answer's list of passed-over assets answer the second.
        QHash<QString, int> executions;
        QMultiHash<QString, QString> lendBillAssets, quitBillAssets, moveBillAssets;
        for (const QStringList& l : lendRows_)
            lendBillAssets.insert(l[1], l[2]);
        for (const QStringList& l : quitRows_)
            quitBillAssets.insert(l[1], l[2]);
        for (const QStringList& l : moveRows_)
            moveBillAssets.insert(l[1], l[2]);
        // Counts scrapping bills by their memo. A bill made from an application is recognised by
        // the application's number there, so a count of two means that it made two bills.
        QHash<QString, int> quitMemo;
        for (const QStringList& b : quitBills_)
            ++quitMemo[b[1]];
        for (const ApplyTableNames& t : applyTables()) {
            const QString kind = QLatin1String(t.kind);
            QHash<QString, const Op*> acked;
            QSet<QString> attempted;
            eachOp(QStringLiteral("execute-") + kind, [&](const Op& op) {
                // Doubtful executions are kept apart: one can account for an executed application,
                // but it has no answer to tell which assets were passed over.
                if (op.inDoubt())
                    attempted.insert(op.begin->id);
                if (!op.acked() || op.end->value(QStringLiteral("executed")) != QLatin1String("1"))
                    return;
                // The kind is part of the key, because applications of two kinds may have the same
                // number. The test for 2 reports an application once, however often it was
                // executed again.
                if (++executions[kind + QLatin1Char(':') + op.begin->id] == 2)
                    r.violations << QStringLiteral("%1 application %2 acknowledged executed twice (again by %3)").arg(kind, op.begin->id, opName(op));
                acked.insert(op.begin->id, &op);
            });
            QMultiHash<QString, const QStringList*> rows;
            for (const QStringList& l : appRows_[kind])
                rows.insert(l[1], &l);
            QHash<QString, int> bills;
            for (const QStringList& h : appHeads_[kind]) {
                if (h[1] != QLatin1String("2"))
                    continue;
                ++r.checked;
                const QString& id = h[0];
                const QString bill = h[3];
                // Two applications of one kind may not lead to the same bill. Repairs are left
                // out, since their assets go into records of their own.
                if (kind != QLatin1String("repair") && !bill.isEmpty() && ++bills[bill] == 2)
                    r.violations << QStringLiteral("bill %1 is named by two %2 applications").arg(bill, kind);
                if (kind == QLatin1String("quit") && quitMemo.value(id) > 1)
                    r.violations << QStringLiteral("scrapping application %1 made %2 bills").arg(id).arg(quitMemo.value(id));
                const QString baseState = baseline_.applications.value(QLatin1String(t.header) + QLatin1Char(':') + id);
                // Executed before the day began, so the journals of this run cannot tell who did
                // it. Only the tests above apply to it.
                if (baseState == QLatin1String("2"))
                    continue;
                const Op* op = acked.value(id);
                // Without an acknowledged execution, one in doubt explains the state and gives a
                // note, which does not count as a violation. In either case there is no answer to
                // check the assets against.
                if (!op) {
                    if (!attempted.contains(id))
                        r.violations << QStringLiteral("%1 application %2 is executed, but no workstation executed it").arg(kind, id);
                    else
                        r.notes << QStringLiteral("%1 application %2 executed by a workstation that died before it was told").arg(kind, id);
                    continue;
                }
                const QStringList skipped = op->end->value(QStringLiteral("skipped")).split(QLatin1Char('|'), Qt::SkipEmptyParts);
                // Kinds other than lend and quit fall to the transfer lines. For a repair this
                // choice has no effect, because its assets are judged by the record number in
                // their own line.
                const QMultiHash<QString, QString>& billAssets = kind == QLatin1String("lend")   ? lendBillAssets
                                                                 : kind == QLatin1String("quit") ? quitBillAssets
                                                                                                 : moveBillAssets;
                for (const QStringList* l : rows.values(id)) {
                    const QString asset = (*l)[2];
                    const bool inBill = kind == QLatin1String("repair") ? !(*l)[3].isEmpty()
                                                                        : billAssets.values(bill).contains(asset);
                    // An asset counts as told when the answer names it by barcode or by number.
                    // One that is neither in the bill nor named was passed over silently.
                    if (!inBill && !skipped.contains(assets_.value(asset).barcode) && !skipped.contains(asset))
                        r.violations << QStringLiteral("%1 application %2: asset %3 is neither in bill \"%4\" nor told passed over")
                                            .arg(kind, id, asset, bill);
                }
            }
        }
    }

    // --- 8. depreciation ------------------------------------------------------------------------
    // (1 - rate) x value to the cent: the amount an asset depreciates over its life.
    static bool depreciableMatches(const QString& money, const QString& remain, Money sum)
    {
        // Calculates in cents and accepts a distance of half a cent. A value of 333.33 at a rate
        // of 0.05 gives 31666.35 cents, so a sum of 316.66 passes and 316.67 does not. Where the
        // product ends in exactly half a cent, both neighbours pass. The small addition absorbs
        // the inexactness of the rate as a binary fraction; an empty rate counts as zero.
        const long double value = Money::fromText(money).cents();
        const long double rate = remain.trimmed().isEmpty() ? 0.0L : remain.toDouble();
        const long double exact = value * (1.0L - rate);
        return std::fabs(exact - (long double)sum.cents()) <= 0.5L + 1e-6L;
    }

    // Looks at depreciation from three sides: no month posted twice, the stored rows of each month
    // against the file of charges that its posting left, and each asset's own totals. The months
    // that are posted now but not in the baseline are the run's, and the last two tests are built
    // on them.
    void c8(ConditionResult& r)
    {
        r.title = QStringLiteral("depreciation: value x (1 - rate) = accumulated + net, months left, each month's rows");
        // No month twice.
        QHash<QString, int> monthCount;
        // Months are counted in their normal form, so "2024-5" beside "2024-05" is one month
        // posted twice.
        for (const QStringList& m : months_)
            if (++monthCount[NormalMonth(m[0])] == 2)
                r.violations << QStringLiteral("month %1 is posted more than once").arg(NormalMonth(m[0]));
        QHash<QString, QHash<QString, std::pair<Money, Money>>> rowsOf; // month -> asset -> (charge, closing)
        for (const QStringList& b : balance_) {
            // A second row of an asset in one month is reported and then takes the place of the
            // first, so the comparisons below use the row read last.
            auto& month = rowsOf[NormalMonth(b[0])];
            if (month.contains(b[1]))
                r.violations << QStringLiteral("asset %1 has two rows of month %2").arg(b[1], NormalMonth(b[0]));
            month.insert(b[1], {Money::fromText(b[2]), Money::fromText(b[3])});
        }
        // Each month posted during the run equals the lines of the posting that made it.
        QHash<QString, const Op*> poster;
        eachOp(QStringLiteral("month"), [&](const Op& op) {
            // The later of two postings of one month is the one that can have made it.
            if (op.acked() || op.inDoubt())
                poster.insert(op.begin->id, &op);
        });
        QStringList runMonths;
        for (auto it = monthCount.begin(); it != monthCount.end(); ++it)
            if (!baseline_.months.contains(it.key()))
                runMonths << it.key();
        // In the form yyyy-mm the order of text is the order of time. The running totals below
        // need the months in this order.
        runMonths.sort();
        for (const QString& month : runMonths) {
            ++r.checked;
            const Op* op = poster.value(month);
            if (!op) {
                r.violations << QStringLiteral("month %1 is posted, but no workstation posted it").arg(month);
                continue;
            }
            // The begin of the posting names this file, looked up from the run's folder. Each of
            // its lines holds asset, charge and closing total, parted by tabs.
            QFile file(QDir(folder_).filePath(op->begin->value(QStringLiteral("file"))));
            if (!file.open(QIODevice::ReadOnly)) {
                r.violations << QStringLiteral("month %1: the lines of %2 cannot be read (%3)").arg(month, opName(*op), file.fileName());
                continue;
            }
            QHash<QString, std::pair<Money, Money>> lines;
            for (const QByteArray& raw : file.readAll().split('\n')) {
                const QList<QByteArray> f = raw.split('\t');
                // Pieces with another number of fields are passed over, among them the empty one
                // after a final line feed.
                if (f.size() == 3)
                    lines.insert(QString::fromUtf8(f[0]), {Money::fromText(QString::fromLatin1(f[1])), Money::fromText(QString::fromLatin1(f[2]))});
            }
            const auto& stored = rowsOf[month];
            // The comparison goes both ways: this loop finds charges without a row or with other
            // amounts, the next one finds rows that the posting did not charge.
            for (auto it = lines.begin(); it != lines.end(); ++it) {
                const auto s = stored.find(it.key());
                if (s == stored.end())
                    r.violations << QStringLiteral("month %1: asset %2 was charged %3 but has no row").arg(month, it.key(), it->first.toPlainString());
                else if (s->first != it->first || s->second != it->second)
                    r.violations << QStringLiteral("month %1: asset %2 row says %3 / %4, the posting charged %5 / %6")
                                        .arg(month, it.key(), s->first.toPlainString(), s->second.toPlainString(),
                                             it->first.toPlainString(), it->second.toPlainString());
            }
            for (auto s = stored.begin(); s != stored.end(); ++s)
                if (!lines.contains(s.key()))
                    r.violations << QStringLiteral("month %1: asset %2 has a row the posting did not charge").arg(month, s.key());
        }
        // Each acknowledged posting is there.
        for (auto it = poster.begin(); it != poster.end(); ++it)
            if ((*it)->acked() && !monthCount.contains(it.key()))
                r.violations << QStringLiteral("%1 acknowledged month %2, which is not posted").arg(opName(**it), it.key());
        // The assets: accumulated and net value add up, the accumulated is the last
        // month's, the months left went down one a charged month.
        QSet<QString> imported;
        eachOp(QStringLiteral("import"), [&](const Op& op) {
            if (!op.refusedOrFailed())
                imported.insert(op.begin->tag);
        });
        for (auto it = assets_.begin(); it != assets_.end(); ++it) {
            const QString& id = it.key();
            const AssetNow& a = *it;
            const auto base = baseline_.assets.find(id);
            // An asset that the baseline does not know is judged here only if a journalled import
            // that was not refused can have brought it. The origin of the others is c11's concern.
            const bool fromImport = base == baseline_.assets.end() && imported.contains(a.serial.section(QLatin1Char('-'), 0, 0));
            if (base == baseline_.assets.end() && !fromImport)
                continue;
            std::vector<std::pair<QString, std::pair<Money, Money>>> charged;
            for (const QString& month : runMonths) {
                const auto& rows = rowsOf[month];
                if (const auto row = rows.constFind(id); row != rows.constEnd())
                    charged.push_back({month, *row});
            }
            const Money total = Money::fromText(a.total), nav = Money::fromText(a.nav);
            // An imported asset starts the day's reckoning with nothing accumulated.
            const Money baseTotal = fromImport ? Money() : Money::fromText(base->total);
            ++r.checked;
            // The present total must be the closing total of the last month that charged the
            // asset. If no month of the run did, it must still be what it was at the start.
            if (!charged.empty() && total != charged.back().second.second)
                r.violations << QStringLiteral("asset %1 has accumulated %2, its row of %3 says %4")
                                    .arg(id, total.toPlainString(), charged.back().first, charged.back().second.second.toPlainString());
            else if (charged.empty() && total != baseTotal)
                r.violations << QStringLiteral("asset %1 has accumulated %2, %3 before the day and no month charged it")
                                    .arg(id, total.toPlainString(), baseTotal.toPlainString());
            // The equation of value and rate is asked of an asset from the baseline only if it had
            // a monthly charge and met the equation at the start, so figures that were already off
            // are not blamed on the day. Imported assets have to meet it in any case.
            const bool entryValued = fromImport
                                     || (Money::fromText(base->monthly) > Money()
                                         && depreciableMatches(base->money, base->remain,
                                                               Money::fromText(base->total) + Money::fromText(base->nav)));
            // Leaving here also spares such an asset the count of months left further down.
            if (!entryValued)
                continue;
            if (!depreciableMatches(a.money, a.remain, total + nav))
                r.violations << QStringLiteral("asset %1: value %2 x (1 - %3) is not accumulated %4 + net %5")
                                    .arg(id, a.money, a.remain, total.toPlainString(), nav.toPlainString());
            // A back-fill (a first charge over several months) takes months of its own.
            Money before = baseTotal;
            bool backFilled = false;
            for (const auto& c : charged) {
                // An ordinary row closes at the total before it plus its charge. If 100.00 with a
                // charge of 10.00 closes at 130.00, the row covers more than one month's charge,
                // and the months left can no longer be counted by rows.
                backFilled |= before + c.second.first != c.second.second;
                before = c.second.second;
            }
            if (backFilled)
                continue;
            // An imported asset starts from its whole life in months, another from the months left
            // in the baseline. With 58 left and two months charged, 56 must remain; the expected
            // number does not go below zero.
            const qint64 start = fromImport ? a.months : base->remainMonth;
            const qint64 expected = std::max<qint64>(0, start - qint64(charged.size()));
            if (a.remainMonth != expected)
                r.violations << QStringLiteral("asset %1 has %2 months left; it had %3 and was charged %4 months")
                                    .arg(id)
                                    .arg(a.remainMonth)
                                    .arg(start)
                                    .arg(charged.size());
        }
    }

    // --- 9. consumables follow their posted bills ----------------------------------------------
    struct StockEvent {
        // One bill's effect on one item. The two times bound the moment of its commit, and the end
        // stays at Never when the posting was not answered and no later death is known.
        qint64 t0 = 0, t1 = Never;
        bool in = false;
        std::vector<std::pair<qint64, qint64>> lines; // (qty in 1/10000, price in cents) of this item, in stored order
        QString bill;
    };

    // The moving average of a goods-in line, to the cent, halves away from zero.
    static std::optional<qint64> averaged(qint64 q, qint64 p, qint64 lq, qint64 lp)
    {
        // Divides the joint value by the joint quantity. A stock of 10 at 2.00 and a line of 5 at
        // 3.00 give 100000 x 200 + 50000 x 300 = 35000000 over 150000, or 233.33, and so 233
        // cents. The products are made in 128 bits, because two 64-bit factors can overflow 64.
        const __int128 den = __int128(q) + lq;
        // A joint quantity of zero has no average. The caller then drops the step it was trying.
        if (den == 0)
            return std::nullopt;
        __int128 num = __int128(q) * p + __int128(lq) * lp;
        const bool negative = (num < 0) != (den < 0);
        __int128 an = num < 0 ? -num : num, ad = den < 0 ? -den : den;
        // With the signs set aside, adding half the divisor before the whole-number division
        // rounds halves up: 201 over 2 becomes (402 + 2) / 4 = 101. The sign is put back
        // afterwards, so negative halves move away from zero too.
        __int128 cents = (an * 2 + ad) / (ad * 2);
        return qint64(negative ? -cents : cents);
    }

    // Whether some order of the events that keeps every event after those that
    // ended before it began gives the final stock and price, never going below zero.
    static bool someOrderFits(const std::vector<StockEvent>& ev, qint64 qty0, qint64 price0, qint64 qty1, qint64 price1,
                              bool* undecided)
    {
        const size_t n = ev.size();
        std::vector<size_t> byEnd(n);
        for (size_t i = 0; i < n; ++i)
            byEnd[i] = i;
        // In the order of their ends, the first event not yet applied is the one with the earliest
        // end among those left.
        std::sort(byEnd.begin(), byEnd.end(), [&](size_t a, size_t b) { return ev[a].t1 < ev[b].t1; });
        // State: every event before position k (in end order) applied, plus the set
        // `extra` of later ones; the stock and price then.
        std::set<std::tuple<size_t, std::vector<size_t>, qint64>> seen;
        qint64 visits = 0;
        std::function<bool(size_t, std::vector<size_t>, qint64, qint64)> go = [&](size_t k, std::vector<size_t> extra,
                                                                                  qint64 qty, qint64 price) -> bool {
            // Events applied ahead of their turn wait in extra until k reaches them. Moving k past
            // them at once gives each set of applied events one single form, without which the set
            // of seen states would miss repeats.
            while (k < n && std::find(extra.begin(), extra.end(), byEnd[k]) != extra.end()) {
                extra.erase(std::find(extra.begin(), extra.end(), byEnd[k]));
                ++k;
            }
            // With all events applied the quantity is the same for whatever order was taken, so
            // here it is the price that tells one order from another.
            if (k == n)
                return qty == qty1 && price == price1;
            // The number of orders grows very fast when many postings overlap. After two million
            // states the search gives up and says so through undecided, and c9 then writes a note
            // instead of a violation.
            if (++visits > 2000000) {
                *undecided = true;
                return false;
            }
            // The quantity is not part of the key, because it follows from which events were
            // applied. The price depends on their order as well and has to be in it.
            if (!seen.insert({k, extra, price}).second)
                return false;
            // Any not-yet-applied event may come next if every event that ended
            // before it began has been applied.
            const qint64 horizon = ev[byEnd[k]].t1; // the earliest end among those left
            for (size_t j = k; j < n; ++j) {
                const size_t e = byEnd[j];
                if (std::find(extra.begin(), extra.end(), e) != extra.end())
                    continue;
                if (ev[e].t0 > horizon)
                    break;
                qint64 q = qty, p = price;
                bool ok = true;
                // A goods-in line sets the price before it raises the quantity, since the average
                // needs the stock as it was. Other lines lower the quantity and leave the price
                // alone.
                for (const auto& [lq, lp] : ev[e].lines) {
                    if (ev[e].in) {
                        const auto np = averaged(q, p, lq, lp);
                        if (!np) {
                            ok = false;
                            break;
                        }
                        p = *np;
                        q += lq;
                    } else {
                        q -= lq;
                    }
                }
                // Stock is tested after each event, so an order that takes out goods before they
                // came in is dropped: from a stock of 2, a bill of 5 out can only follow one that
                // brought at least 3.
                if (!ok || q < 0)
                    continue;
                std::vector<size_t> next = extra;
                next.push_back(e);
                // Sorted so that the same events reached in another order give the same key.
                std::sort(next.begin(), next.end());
                if (go(k, next, q, p))
                    return true;
            }
            return false;
        };
        return go(0, {}, qty0, price0);
    }

    // Rebuilds each item's day from the bills posted since the baseline. The final quantity is the
    // start plus and minus the lines, in whatever order they came. The price does depend on the
    // order, which the journals only narrow down, so someOrderFits searches for one that leads to
    // the price found.
    void c9(ConditionResult& r)
    {
        r.title = QStringLiteral("consumables: stock and price follow the posted bills, never below zero");
        // The postings of the day, with the span in which each was committed.
        QHash<QString, const Op*> postOf; // "<header>:<bill>"
        for (const QString& kind : {QStringLiteral("in"), QStringLiteral("out"), QStringLiteral("scrap")}) {
            const QString header = QLatin1String(stockTablesOf(kind)->header);
            // Doubtful postings are kept, because their bill may turn out to be posted and then
            // needs the span in which that happened.
            eachOp(QStringLiteral("post-") + kind, [&](const Op& op) {
                if (!op.refusedOrFailed())
                    postOf.insert(header + QLatin1Char(':') + op.begin->id, &op);
            });
        }
        QHash<QString, std::vector<StockEvent>> events; // item -> its events
        for (const StockTables& t : GeneralStockTables()) {
            const QString header = QLatin1String(t.header);
            // Holds the bills that are in state 1 now and were not at the start, which makes them
            // the day's postings.
            QSet<QString> posted;
            for (const QStringList& h : stockHeads_[header])
                if (h[1] == QLatin1String("1") && !baseline_.postedBills.contains(header + QLatin1Char(':') + h[0]))
                    posted.insert(h[0]);
            QHash<QString, StockEvent> byBill; // "<bill>/<item>"
            for (const QStringList& l : stockLines_[header]) {
                if (!posted.contains(l[1]))
                    continue;
                const Op* op = postOf.value(header + QLatin1Char(':') + l[1]);
                if (!op) {
                    r.violations << QStringLiteral("%1 %2 is posted, but no workstation posted it").arg(header, l[1]);
                    // Taken out of the set after its first line, so a bill that no workstation
                    // posted is reported once and not for each line.
                    posted.remove(l[1]);
                    continue;
                }
                if (t.effect == StockTables::Count) {
                    r.violations << QStringLiteral("%1 %2: a stock count posted during the day").arg(header, l[1]);
                    continue;
                }
                // Lines of one bill for the same item become one event, so that the search puts no
                // other bill between them. Bill and item are joined by a slash, and the item is
                // later taken back as the text after the first slash.
                StockEvent& e = byBill[l[1] + QLatin1Char('/') + l[2]];
                e.t0 = op->begin->t0;
                e.t1 = op->until;
                e.in = t.effect == StockTables::In;
                e.bill = l[1];
                e.lines.push_back({Quantity::fromText(l[3]).units(), Money::fromText(l[4]).cents()});
            }
            for (auto it = byBill.begin(); it != byBill.end(); ++it)
                events[it.key().section(QLatin1Char('/'), 1)].push_back(*it);
        }
        for (auto it = items_.begin(); it != items_.end(); ++it) {
            ++r.checked;
            const QString& no = it.key();
            const auto base = baseline_.items.find(no);
            // An item that the baseline does not know has no stock or price to start from and is
            // not judged.
            if (base == baseline_.items.end())
                continue;
            const qint64 qty0 = Quantity::fromText(base->first).units(), price0 = Money::fromText(base->second).cents();
            const qint64 qty1 = Quantity::fromText(it->first).units(), price1 = Money::fromText(it->second).cents();
            const std::vector<StockEvent>& ev = events.value(no);
            qint64 sum = qty0;
            // A start of 10 with 5 in and 3 out has to leave 12. The sum is made in units of
            // 1/10000, so no rounding enters it.
            for (const StockEvent& e : ev)
                for (const auto& [lq, lp] : e.lines)
                    sum += e.in ? lq : -lq;
            if (qty1 < 0)
                r.violations << QStringLiteral("item %1 stands below zero: %2").arg(no, Quantity::fromUnits(qty1).toPlainString());
            // If the sum is off, no order of the postings can reach the stock found, so the search
            // for the price is left out.
            if (sum != qty1) {
                r.violations << QStringLiteral("item %1 holds %2; the day began with %3 and its posted bills make %4")
                                    .arg(no, Quantity::fromUnits(qty1).toPlainString(), Quantity::fromUnits(qty0).toPlainString(),
                                         Quantity::fromUnits(sum).toPlainString());
                continue;
            }
            bool undecided = false;
            if (!someOrderFits(ev, qty0, price0, qty1, price1, &undecided)) {
                if (undecided)
                    r.notes << QStringLiteral("item %1: too many orders of its %2 postings to decide its price").arg(no).arg(ev.size());
                else
                    r.violations << QStringLiteral("item %1: price %2 follows from no order of its %3 postings (began at %4)")
                                        .arg(no, Money::fromCents(price1).toPlainString())
                                        .arg(ev.size())
                                        .arg(Money::fromCents(price0).toPlainString());
            }
        }
    }

    // --- 10. imports all or nothing -----------------------------------------------------------
    QHash<QString, int> importedRows()
    {
        // Counts the assets that the baseline does not know by the part of their serial before the
        // first dash, the mark of their import. An asset that came another way is counted under
        // whatever its serial begins with, and c11 reports it.
        QHash<QString, int> count;
        for (auto it = assets_.begin(); it != assets_.end(); ++it)
            if (!baseline_.assets.contains(it.key()))
                ++count[it->serial.section(QLatin1Char('-'), 0, 0)];
        return count;
    }

    void c10(ConditionResult& r)
    {
        r.title = QStringLiteral("every import left all its rows or none");
        const QHash<QString, int> found = importedRows();
        eachOp(QStringLiteral("import"), [&](const Op& op) {
            ++r.checked;
            const int rows = op.begin->value(QStringLiteral("rows")).toInt();
            const int have = found.value(op.begin->tag);
            const QString state = op.acked() ? QStringLiteral("acknowledged") : op.inDoubt() ? QStringLiteral("in doubt")
                                                                                              : QStringLiteral("refused");
            // Of an import of 40 rows, 40 must be there if it was acknowledged, none if it was
            // refused, and either 40 or none if it is in doubt. A count of 25 is a violation in
            // each case.
            if ((have != 0 && have != rows) || (op.acked() && have != rows) || (op.refusedOrFailed() && have != 0))
                r.violations << QStringLiteral("%1 import %2 of %3 rows (%4) left %5").arg(opName(op), op.begin->tag).arg(rows).arg(state).arg(have);
        });
    }

    // --- 11. asset count and barcodes -----------------------------------------------------------
    void c11(ConditionResult& r)
    {
        r.title = QStringLiteral("asset count = rows entered less those deleted, barcodes unique");
        QSet<QString> tags;
        // The marks of all imports are taken, whatever their answer was. Whether their rows ought
        // to be there is tested by c10.
        eachOp(QStringLiteral("import"), [&](const Op& op) { tags.insert(op.begin->tag); });
        qint64 entered = 0;
        const QHash<QString, int> found = importedRows();
        for (auto it = found.begin(); it != found.end(); ++it) {
            if (tags.contains(it.key())) {
                // Only assets of journalled imports go into the total below. The others are
                // reported in groups by the start of their serial, each group with at most five
                // asset numbers as examples.
                entered += it.value();
            } else {
                QStringList rows;
                for (auto a = assets_.begin(); a != assets_.end() && rows.size() < 5; ++a)
                    if (!baseline_.assets.contains(a.key()) && a->serial.section(QLatin1Char('-'), 0, 0) == it.key())
                        rows << a.key();
                r.violations << QStringLiteral("%1 assets entered by no journalled import (serial \"%2\"): %3")
                                    .arg(it.value())
                                    .arg(it.key(), rows.join(QLatin1Char(',')));
            }
        }
        for (auto it = baseline_.assets.begin(); it != baseline_.assets.end(); ++it)
            if (!assets_.contains(it.key()))
                r.violations << QStringLiteral("asset %1 of the day's start is gone").arg(it.key());
        r.checked = assets_.size();
        // With 1000 assets at the start and 40 imported, 1040 have to be there. The loop above
        // names the assets that are gone; this gives the balance.
        if (qint64(assets_.size()) != qint64(baseline_.assets.size()) + entered)
            r.violations << QStringLiteral("%1 assets; %2 at the start and %3 imported")
                                .arg(assets_.size())
                                .arg(baseline_.assets.size())
                                .arg(entered);
        // An empty barcode is treated like any other text, so assets that have an empty one are
        // reported together.
        QHash<QString, QStringList> byCode;
        for (auto it = assets_.begin(); it != assets_.end(); ++it)
            byCode[it->barcode] << it.key();
        for (auto it = byCode.begin(); it != byCode.end(); ++it)
            if (it->size() > 1)
                r.violations << QStringLiteral("barcode \"%1\" is held by assets %2").arg(it.key(), it->join(QLatin1Char(',')));
    }

    // --- 12. the engine's own state ----------------------------------------------------------------
    void c12(ConditionResult& r)
    {
        if (conn_.isSqlite()) {
            r.title = QStringLiteral("SQLite integrity check ok, no write lock held");
            Rows check;
            QString error;
            // The check gives one row saying ok for a sound database and otherwise rows that
            // describe problems, so each of those rows becomes a violation.
            ++r.checked;
            if (!readAll(QStringLiteral("PRAGMA integrity_check"), &check, &error))
                r.violations << QStringLiteral("the integrity check could not run: %1").arg(error);
            else if (check.size() != 1 || check[0].value(0) != QLatin1String("ok"))
                for (const QStringList& line : check)
                    r.violations << QStringLiteral("integrity check: %1").arg(line.value(0));
            ++r.checked;
            // Being able to take the write lock shows that no other connection holds it. The
            // rollback gives it back at once, and nothing has been written in between.
            if (!conn_.beginImmediate())
                r.violations << QStringLiteral("the write lock cannot be taken: %1").arg(conn_.lastError());
            else
                conn_.rollback();
            return;
        }
        r.title = QStringLiteral("PostgreSQL: no transaction left open, no lock held");
        // The server ends the sessions of killed workstations as it notices them gone.
        QElapsedTimer waited;
        waited.start();
        Rows open, locks;
        QString error;
        for (;;) {
            // Lists the other sessions of this database that are inside a transaction, which is
            // when xact_start is set. Locks are joined to their database, so those that belong to
            // none, such as locks on transaction numbers, do not appear. The checker's own session
            // is left out of both lists.
            if (!readAll(QStringLiteral("SELECT pid, COALESCE(state, ''), COALESCE(CAST(xact_start AS TEXT), ''), "
                                        "LEFT(COALESCE(query, ''), 80) FROM pg_stat_activity WHERE datname = current_database() "
                                        "AND pid <> pg_backend_pid() AND xact_start IS NOT NULL"),
                         &open, &error)
                || !readAll(QStringLiteral("SELECT l.pid, l.locktype, l.mode, COALESCE(CAST(l.relation AS TEXT), '') "
                                           "FROM pg_locks l JOIN pg_database d ON d.oid = l.database "
                                           "WHERE d.datname = current_database() AND l.pid <> pg_backend_pid()"),
                            &locks, &error)) {
                r.violations << QStringLiteral("the server's views could not be read: %1").arg(error);
                return;
            }
            // Ends when both lists are empty in the same round or the grace time is over; what the
            // last round still showed is reported. A grace of zero gives a single round without
            // waiting.
            if ((open.empty() && locks.empty()) || waited.elapsed() >= graceMs_)
                break;
            QThread::msleep(250);
        }
        r.checked = 2;
        for (const QStringList& s : open)
            r.violations << QStringLiteral("session %1 (%2) has a transaction open since %3: %4").arg(s[0], s[1], s[2], s[3]);
        for (const QStringList& l : locks)
            r.violations << QStringLiteral("session %1 holds a %2 lock (%3) on %4").arg(l[0], l[1], l[2], l[3]);
    }

    // Held by reference, so the connection must outlive the checker. CheckRun sees to this by
    // building and using the checker within one call.
    Connection& conn_;
    QString folder_;
    int graceMs_ = 0;
    QString failure_;
    Baseline baseline_;
    std::vector<Entry> entries_, runEntries_;
    // The times at which each workstation's processes died, in rising order once the journals are
    // indexed.
    std::map<int, std::vector<qint64>> deaths_;
    std::map<QString, Op> ops_;
    std::vector<QString> order_;
    // Set by c1States when a lending execution is in doubt, and read only there.
    bool unknownLends_ = false;

    QHash<QString, AssetNow> assets_;
    Rows lendBills_, lendRows_, returnBills_, returnRows_, moveBills_, moveRows_, quitBills_, quitRows_, repairs_, months_,
        balance_, counters_;
    // The application maps are keyed by kind, such as "lend", the stock maps by header table and
    // the batch maps by the middle of the table name, such as "Ruku". A lookup with [] and a wrong
    // key gives an empty table and no error, so a mistyped key would make a condition check
    // nothing.
    QHash<QString, Rows> appHeads_, appRows_, stockHeads_, stockLines_, batchHeads_, batchLines_;
    QHash<QString, std::pair<QString, QString>> items_;
};

} // namespace

// Does its work in the calling thread. On PostgreSQL it may wait for about sessionGraceMs while
// the sessions of other processes end; on SQLite the value is not used.
CheckReport CheckRun(Connection& conn, const QString& folder, int sessionGraceMs)
{
    Checker checker(conn, folder, sessionGraceMs);
    return checker.run();
}

} // namespace temvora::workload
