// One workstation of a working day (see Station.h).
#include "tools/workload/Station.h"

#include "consumables/stock/StockBillKinds.h"
#include "consumables/stock/StockBillStore.h"
#include "consumables/stock/StockPosting.h"
#include "core/BoundStatement.h"
#include "core/Database.h"
#include "core/DbFault.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/SystemSettings.h"
#include "depreciation/DepreciationRun.h"
#include "import/AssetTemplate.h"
#include "platform/Workbook.h"
#include "register/DepreciationMonths.h"
#include "tools/workload/Journal.h"
#include "transactions/applications/ApplyStore.h"
#include "transactions/lending/LendBill.h"
#include "transactions/lending/ReturnBill.h"
#include "transactions/repair/RepairStore.h"
#include "transactions/scrap/ScrapBill.h"
#include "transactions/transfer/TransferBill.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <csignal>
#include <cmath>
#include <functional>
#include <random>
#include <thread>
#include <unistd.h>

namespace temvora::workload {

namespace {

// Handlers get no object to work on, so they talk to the station through these two file-level
// flags. volatile sig_atomic_t is the type the language lets a signal handler write; the loops
// poll it between steps.
volatile std::sig_atomic_t stopAsked = 0;
// Nothing clears this flag. Once set it stays set, so a signal that arrives between two saves, or
// after the last hook of one, takes effect at a later hook call that reaches the drawn row.
volatile std::sig_atomic_t dieInside = 0;

// Both handlers do nothing but set a flag. Journal writes, database calls and allocation are not
// allowed inside a signal handler, so the real work waits until finished() or atRow() looks.
extern "C" void onStop(int) { stopAsked = 1; }
extern "C" void onDieInside(int) { dieInside = 1; }

// These names end up in the journal as the value of "fault", for instance "fault=busy", and are
// read back from there. A new name must hold no ';' or '=', which separate the pairs of extra. The
// switch has no default, so a compiler can warn about a fault without a name; "?" covers a value
// outside the enum.
QString faultName(DbFault fault)
{
    switch (fault) {
    case DbFault::None: return QStringLiteral("none");
    case DbFault::DiskFull: return QStringLiteral("disk-full");
    case DbFault::ReadOnly: return QStringLiteral("read-only");
    case DbFault::Busy: return QStringLiteral("busy");
    case DbFault::ConnectionLost: return QStringLiteral("connection-lost");
    case DbFault::ConnectionRestored: return QStringLiteral("connection-restored");
    case DbFault::Permission: return QStringLiteral("permission");
    case DbFault::Constraint: return QStringLiteral("constraint");
    case DbFault::Refused: return QStringLiteral("refused");
    case DbFault::Unavailable: return QStringLiteral("unavailable");
    case DbFault::OutcomeUnknown: return QStringLiteral("outcome-unknown");
    }
    return QStringLiteral("?");
}

// One row of a base-data list. The id is whatever the first column of the list's query holds: a
// key for departments and sites, but the category number for styles_ and the item number for
// items_. The no field is filled just for the lists that select a third column.
struct Named {
    QString id, name, no;
};

// The members stand in the column order of the SELECT in readStates(), which fills them by
// position; change both together. The use and flag codes arrive trimmed, so they can be compared
// as they are, and a NULL column arrives as an empty string.
struct AssetState {
    QString id, barcode, use, flag, dept, site, keeper, user;
    // The codes this class works with: use "1" can be lent or get a repair record, "2" is the
    // repair list that repair-back draws from, "3" is scrapped. Lending is kept apart in flag,
    // where "2" means lent.
    bool scrapped() const { return use == QLatin1String("3"); }
    bool lent() const { return flag == QLatin1String("2"); }
};

// What one call of the program came to.
struct Outcome {
    Outcome() = default;
    Outcome(bool done, QString number, QString text, QString more = QString())
        : ok(done), id(std::move(number)), error(std::move(text)), extra(std::move(more))
    {
    }
    bool ok = false;
    // Left empty, it makes write() keep the id recorded on the Begin line.
    QString id;
    // Journalled when ok is false; write() leaves it out of an Ack.
    QString error;
    QString extra;
    // Set where the routine itself tells a refusal from a database failure;
    // otherwise the connection's last fault decides.
    std::optional<bool> databaseFault;
};

// One simulated operator. run() opens the journal, connects, signs in and loads the base lists,
// then loops: wait a while, draw an operation, choose fitting assets from fresh database reads,
// and hand the save to write(), which journals it before and after the call. Reads that fail go
// through readFailed() and end the operation. It works on one thread and one connection, so the
// operation number, the drawn die row and the connection's last fault belong to the call in
// progress.
class Station {
public:
    // The seed is mixed from the parameter c rather than from the member, so it does not depend on
    // the order in which the members are declared.
    explicit Station(const StationConfig& c) : c_(c), rng_(mixSeed(c)) {}

    // Returns 2 when the journal cannot be opened, since nothing the station did could then be
    // checked, and 0 otherwise, even when it never got past connecting: such failures are in the
    // journal. The journal must be open before anything else can be recorded, and the message
    // handler must be set before the first database call.
    int run()
    {
        QString error;
        // postMonth() writes its files here and does not create the folder itself.
        QDir().mkpath(QDir(c_.folder).filePath(QStringLiteral("months")));
        if (!journal_.open(StationJournalPath(c_.folder, c_.index), &error)) {
            std::fprintf(stderr, "workstation %d: %s\n", c_.index, qPrintable(error));
            return 2;
        }
        Entry start = entry(EntryKind::Start, QString());
        // The start line carries the bare incarnation, "2" and not "2.0", so it cannot be taken
        // for an operation's line.
        start.op = QString::number(c_.incarnation);
        start.extra = ExtraText({{QStringLiteral("pid"), QString::number(::getpid())}});
        start.t0 = start.t1 = NowMicros();
        journal_.write(start);
        // Without a handler of its own the process would have nobody to answer a message. The box
        // gets the number of the operation running at that moment, without a step suffix, and the
        // first button is given as the answer at once.
        SetMessageHandler([this](const MessageRequest& r) {
            Entry box = entry(EntryKind::Box, QString());
            box.t0 = box.t1 = NowMicros();
            box.text = r.text;
            journal_.write(box);
            return FirstButton(r.buttons);
        });
        if (c_.operations > 0)
            done_ = countDoneOperations();
        // The order matters: signIn() uses the connection that connect() made, and readBaseData()
        // fills the lists pick() draws from. Each of the three tries again until it succeeds or
        // finished() turns true, except that a database without base data ends the station at
        // once.
        if (!connect() || !signIn() || !readBaseData()) {
            Connection::closeAll();
            return 0;
        }
        // Workstation 0 alone gets a month slot. Elsewhere nextMonthAt_ stays 0 and the loop below
        // never posts a month, so two stations of a run do not post months against each other.
        if (c_.index == 0 && c_.monthSeconds > 0)
            nextMonthAt_ = monthSlotAfter(NowMicros());
        while (!finished()) {
            think();
            // think() returns early on a stop or at the deadline, so the end is checked again
            // before a new operation begins.
            if (finished())
                break;
            if (nextMonthAt_ > 0 && NowMicros() >= nextMonthAt_) {
                postMonth();
                // Counted from the present time, not from the slot just served: slots that went by
                // during a long posting are skipped rather than made up one after the other.
                nextMonthAt_ = monthSlotAfter(NowMicros());
                continue;
            }
            runOneOperation();
            // Counts the draw, whatever came of it. An operation that found no fitting asset or
            // was refused uses up one of the planned number as well.
            ++done_;
        }
        // Both references to the connection are let go before closeAll(): signIn() stored the same
        // pointer in the global MainConnection.
        MainConnection.reset();
        conn_.reset();
        Connection::closeAll();
        return 0;
    }

private:
    // --- the loop ---------------------------------------------------------------------------
    static quint64 mixSeed(const StationConfig& c)
    {
        std::seed_seq seq{quint32(c.seed), quint32(c.seed >> 32), quint32(c.index), quint32(c.incarnation)};
        std::mt19937_64 g(seq);
        return g();
    }

    // Three ends, whichever comes first: a stop signal, the deadline, the number of operations. A
    // deadline or count of 0 means there is none. The retry loops of the start use it too, so an
    // unreachable server does not keep the process alive past its time.
    bool finished() const
    {
        if (stopAsked)
            return true;
        if (c_.until > 0 && NowMicros() >= c_.until)
            return true;
        return c_.operations > 0 && done_ >= c_.operations;
    }

    // The first slot strictly after now, on a grid that starts at runStart. With slots of 60 s and
    // now 130 s into the run, 130 / 60 is 2, plus 1 is 3, so the answer is 180 s; at exactly 120 s
    // it is 180 s too. The length divides, so monthSeconds must be above 0, which both callers
    // make sure of.
    qint64 monthSlotAfter(qint64 now) const
    {
        const qint64 length = qint64(c_.monthSeconds * 1e6);
        return c_.runStart + ((now - c_.runStart) / length + 1) * length;
    }

    // Operations of earlier lives of this workstation (an operation count is the
    // workstation's, whatever kills it met).
    qint64 countDoneOperations()
    {
        std::vector<Entry> earlier;
        QString error;
        ReadJournal(StationJournalPath(c_.folder, c_.index), &earlier, &error);
        // A set, because one operation can leave several lines. section() keeps the first two
        // parts of the number, so "1.7" and its posting "1.7.1" both become "1.7" and count once.
        // The incarnation in front keeps equal numbers of different lives apart.
        QSet<QString> ops;
        for (const Entry& e : earlier)
            if (e.kind == EntryKind::Begin || e.kind == EntryKind::Read)
                ops.insert(e.op.section(QLatin1Char('.'), 0, 1));
        return ops.size();
    }

    // Sleeps in slices of at most 50 ms, so that a stop signal or the deadline is noticed within
    // about one slice and not at the end of a long wait.
    void sleepMs(double ms)
    {
        const qint64 end = NowMicros() + qint64(ms * 1000);
        while (!stopAsked) {
            const qint64 left = end - NowMicros();
            if (left <= 0 || (c_.until > 0 && NowMicros() >= c_.until))
                break;
            std::this_thread::sleep_for(std::chrono::microseconds(std::min<qint64>(left, 50000)));
        }
    }

    void think()
    {
        if (c_.thinkMs <= 0)
            return;
        // Exponential waiting times with a mean of thinkMs: many short pauses, a few long ones.
        // The cut at ten times the mean keeps a rare draw from idling the station; with a mean of
        // 200 ms no pause is longer than 2 s. The test above also keeps a mean of 0 out of the
        // division.
        std::exponential_distribution<double> d(1.0 / c_.thinkMs);
        sleepMs(std::min(d(rng_), c_.thinkMs * 10));
    }

    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    // The list must not be empty, or the range would run from 0 to -1. readBaseData() ensures that
    // for departments, sites, auditors and quit modes; keepers_, items_, styles_ and register_ can
    // be empty and are tested before each use.
    template <class T> const T& pick(const std::vector<T>& v) { return v[size_t(uniform(0, int(v.size()) - 1))]; }

    void runOneOperation()
    {
        // Raised before anything is journalled, so all lines of the operation, failed reads
        // included, share the new number. Numbers begin at 1; the lines written while starting
        // carry 0.
        ++opNumber_;
        // lending 25, return 20, transfer 15, repair 10, scrapping 5, applications
        // 10, consumables 10, template import 1; lists and reports the rest.
        const int roll = uniform(0, 99);
        // The bounds are running totals of the shares: lending takes 0 to 24, returns 25 to 44,
        // and so on up to 95 for the import, which leaves 96 to 99, four in a hundred, for the
        // lists. To change one share, move every bound after it.
        if (roll < 25)
            lend();
        else if (roll < 45)
            giveBack();
        else if (roll < 60)
            transfer();
        else if (roll < 70)
            repair();
        else if (roll < 75)
            scrap();
        else if (roll < 85)
            application();
        else if (roll < 95)
            consumables();
        else if (roll < 96)
            templateImport();
        else
            readList();
        // Brings in assets that other stations have imported since. If the read fails, the old
        // list stays in use.
        if (opNumber_ % 200 == 0)
            readRegister();
    }

    // --- journal ---------------------------------------------------------------------------
    QString opText() const { return QStringLiteral("%1.%2").arg(c_.incarnation).arg(opNumber_); }
    // Station, incarnation and operation: station 3 in its second life at operation 17 gives
    // "W03.2.17". No two operations of a run share a tag, so a record can be traced to its
    // operation even if the answer with its number never came.
    QString tagText() const
    {
        return QStringLiteral("W%1.%2.%3").arg(c_.index, 2, 10, QLatin1Char('0')).arg(c_.incarnation).arg(opNumber_);
    }
    // The closing dot belongs to the test: without it "W10" would also match the tags of station
    // 100. The incarnation is left out, so what an earlier life of this station filed still counts
    // as its own.
    QString ownTagPrefix() const { return QStringLiteral("W%1.").arg(c_.index, 2, 10, QLatin1Char('0')); }

    // Fills in what the lines of one operation share. Callers set the times and, for a later step,
    // replace op with stepOp().
    Entry entry(EntryKind kind, const QString& what) const
    {
        Entry e;
        e.kind = kind;
        e.station = c_.index;
        e.op = opText();
        e.what = what;
        return e;
    }

    // A step of an operation gets its own op number (".a", ".b" ...) so that a save
    // and its posting, or a repair's three saves, are told apart.
    QString stepOp(int step) const { return step == 0 ? opText() : opText() + QLatin1Char('.') + QString::number(step); }

    // Asks the program for one write, journalled before and after.
    // What the begin line records stands for the answer too: the checker reads an
    // operation left in doubt from it (the bill to post, the import's rows, the
    // month's lines).
    Outcome write(const QString& what, int step, const QString& tag, const QStringList& assets,
                  const std::function<Outcome()>& call, const QString& beginId = QString(),
                  const QString& beginExtra = QString())
    {
        // The Begin line goes out before the call. A process killed during the call therefore
        // leaves a Begin without an answer, which marks the operation as in doubt instead of
        // hiding it.
        Entry begin = entry(EntryKind::Begin, what);
        // Step 0 keeps the bare number and later steps add theirs: a stock bill saved as "1.7" is
        // posted as "1.7.1".
        begin.op = stepOp(step);
        begin.tag = tag;
        begin.assets = assets;
        begin.id = beginId;
        begin.extra = beginExtra;
        begin.t0 = NowMicros();
        journal_.write(begin);
        Outcome out = call();
        // The answer starts as a copy of the Begin line, so op, tag, assets and t0 agree on both
        // and the two can be paired.
        Entry end = begin;
        end.t1 = NowMicros();
        if (!out.id.isEmpty())
            end.id = out.id;
        // Joins the parts of extra with ';'. The filter on "." drops empty strings, so a missing
        // part leaves no stray separator.
        const auto joined = [&](const QString& more) {
            return QStringList{beginExtra, more}.filter(QRegularExpression(QStringLiteral("."))).join(QLatin1Char(';'));
        };
        end.extra = joined(out.extra);
        bool databaseFault = false;
        DbFault fault = DbFault::None;
        if (out.ok) {
            end.kind = EntryKind::Ack;
        } else {
            fault = conn_->lastFault();
            // The routine's own verdict wins where it gave one, and an explicit false counts as
            // one. Otherwise any fault on the connection makes it Failed, and no fault makes it
            // Refused. The checker treats the two differently, so a new kind of save must get this
            // right.
            databaseFault = out.databaseFault.value_or(fault != DbFault::None);
            end.kind = databaseFault ? EntryKind::Failed : EntryKind::Refused;
            end.text = out.error;
            if (databaseFault)
                end.extra = joined(ExtraText({{QStringLiteral("fault"), faultName(fault)}}));
        }
        journal_.write(end);
        // Waits after the line is written, so the pause does not count into t1.
        if (databaseFault)
            afterFault(fault);
        return out;
    }

    // An operator who is told the server went away reads the message before going on.
    void afterFault(DbFault fault)
    {
        if (fault == DbFault::ConnectionLost || fault == DbFault::ConnectionRestored || fault == DbFault::Busy
            || fault == DbFault::Unavailable)
            sleepMs(uniform(300, 1200));
    }

    // A read that failed: journalled as the failure of the operation it served.
    void readFailed(const QString& what, const QString& text)
    {
        Entry e = entry(EntryKind::Failed, what);
        e.t0 = e.t1 = NowMicros();
        e.text = text;
        // The pair "read=1" tells this line from a failed write, which has the same kind. There is
        // no Begin line to go with it.
        e.extra = ExtraText({{QStringLiteral("fault"), faultName(conn_->lastFault())}, {QStringLiteral("read"), QStringLiteral("1")}});
        journal_.write(e);
        afterFault(conn_->lastFault());
    }

    // The hook of a save's transaction: a workstation told to die there dies at
    // the row drawn for this save.
    void drawDieRow(int rows) { dieRow_ = uniform(0, std::max(0, rows - 1)); }
    // Compares with >= and not ==: a signal that comes after the drawn row has passed still kills
    // at the next row. SIGKILL cannot be caught, so no destructor, rollback or journal line
    // follows, just as with a crash. Returning true lets the save go on.
    bool atRow(size_t row) const
    {
        if (dieInside && qint64(row) >= dieRow_)
            std::raise(SIGKILL);
        return true;
    }

    // --- start ------------------------------------------------------------------------------
    bool connect()
    {
        int attempts = 0;
        while (!finished()) {
            QString error;
            conn_ = Connection::open(c_.database, &error);
            if (conn_)
                return true;
            // Attempts 1, 11, 21 and so on are journalled. With half a second between attempts
            // that is a line about every five seconds, enough to show an outage without filling
            // the journal.
            if (attempts++ % 10 == 0) {
                Entry e = entry(EntryKind::Failed, QStringLiteral("connect"));
                e.t0 = e.t1 = NowMicros();
                e.text = error;
                e.extra = ExtraText({{QStringLiteral("fault"), QStringLiteral("connect")}});
                journal_.write(e);
            }
            sleepMs(500);
        }
        return false;
    }

    bool signIn()
    {
        // The program's routines also look at these globals, so they are set before
        // LoadSystemSettings(), which is given no connection. MainConnection is the same
        // connection as conn_, not a second one.
        MainConnection = conn_;
        IsAccess = conn_->isSqlite();
        DatabaseSettings = c_.database;
        // Every workstation signs in as the administrator, whom no operation right
        // holds back, so a refusal is always about the data.
        CurrentUserId = QStringLiteral("admin");
        while (!finished()) {
            const Recordset rs = conn_->query(QStringLiteral("SELECT name FROM userid WHERE userid = ?"), {CurrentUserId});
            if (rs.isOpen()) {
                CurrentUserName = rs.eof() ? CurrentUserId : rs.text(0);
                if (LoadSystemSettings())
                    return true;
            }
            // Two failures end up here: the user query itself, or the settings after a query that
            // worked. The text is taken from whichever of the two failed.
            readFailed(QStringLiteral("sign-in"), rs.isOpen() ? conn_->lastError() : rs.error());
            sleepMs(500);
        }
        return false;
    }

    // Trims the id alone; name and number stay as stored. The list is cleared after the query has
    // succeeded, so a failed read leaves the former contents.
    bool readNamed(const QString& sql, std::vector<Named>* out)
    {
        const Recordset rs = conn_->query(sql);
        if (!rs.isOpen())
            return false;
        out->clear();
        for (int r = 0; r < rs.recordCount(); ++r)
            out->push_back({rs.textAt(r, 0).trimmed(), rs.fieldCount() > 1 ? rs.textAt(r, 1) : QString(),
                            rs.fieldCount() > 2 ? rs.textAt(r, 2) : QString()});
        return true;
    }

    bool readBaseData()
    {
        while (!finished()) {
            const bool ok =
                readNamed(QStringLiteral("SELECT fDepartID, fDepartName, fDepartNo FROM tDepartment ORDER BY fDepartID"),
                          &departments_)
                && readNamed(QStringLiteral("SELECT fStoreID, fStoreSiteName, fStoreSiteNo FROM tStoreSite ORDER BY fStoreID"),
                             &sites_)
                && readNamed(QStringLiteral("SELECT fKeepID, fKeeperName FROM tKeeper ORDER BY fKeepID"), &keepers_)
                && readNamed(QStringLiteral("SELECT userid, name FROM userid ORDER BY userid"), &auditors_)
                && readNamed(QStringLiteral("SELECT fQuitID, fQuitName FROM tQuitMode ORDER BY fQuitID"), &quitModes_)
                && readNamed(QStringLiteral("SELECT fENo, fEName FROM tExpendable ORDER BY fENo"), &items_)
                && readNamed(QStringLiteral("SELECT s.fStyleNo, s.fStyleName FROM tStyle s WHERE NOT EXISTS "
                                            "(SELECT 1 FROM tStyle c WHERE c.fParentID = s.fStyleID) ORDER BY s.fStyleNo"),
                             &styles_)
                && readRegister();
            // Keepers, items and styles may be missing: the operations that need them leave the
            // field blank or do nothing. The four lists tested here are drawn from without a
            // further check.
            if (ok && !departments_.empty() && !sites_.empty() && !auditors_.empty() && !quitModes_.empty())
                return true;
            readFailed(QStringLiteral("base-data"), ok ? QStringLiteral("the database holds no base data to work with")
                                                       : conn_->lastError());
            // All queries worked but a needed list is empty. Trying again would not change that,
            // so the station gives up; a failed query is tried again after half a second.
            if (ok)
                return false;
            sleepMs(500);
        }
        return false;
    }

    // Holds ids alone, whatever state the assets are in; chooseAssets() reads the states when it
    // needs them. A failed read returns before the clear and keeps the old list.
    bool readRegister()
    {
        const Recordset rs = conn_->query(QStringLiteral("SELECT fAssetId FROM tAssetsStock"));
        if (!rs.isOpen())
            return false;
        register_.clear();
        register_.reserve(size_t(rs.recordCount()));
        for (int r = 0; r < rs.recordCount(); ++r)
            register_.push_back(rs.textAt(r, 0));
        return true;
    }

    // --- what to do next ----------------------------------------------------------------
    std::optional<QDate> serverToday()
    {
        const std::optional<QDateTime> now = GetServerNow(*conn_);
        if (!now)
            readFailed(QStringLiteral("clock"), conn_->lastError());
        return now ? std::optional<QDate>(now->date()) : std::nullopt;
    }

    // No value means the read failed and has been journalled; an empty list means none of the ids
    // exists any more. A repeated id gives one row, and the rows come in the database's order, not
    // that of ids. The callers never pass an empty list.
    std::optional<std::vector<AssetState>> readStates(const QStringList& ids)
    {
        QVariantList values;
        for (const QString& id : ids)
            values << id;
        const Recordset rs = conn_->query(
            QStringLiteral("SELECT fAssetId, fBarCode, COALESCE(fUseStatus, ''), COALESCE(fStatusFlag, ''), "
                           "COALESCE(fDepartId, ''), COALESCE(fStoreSiteId, ''), COALESCE(fKeeperId, ''), "
                           "COALESCE(fActiveUserId, '') FROM tAssetsStock WHERE fAssetId IN (%1)")
                .arg(InListMarks(ids.size())),
            values);
        if (!rs.isOpen()) {
            readFailed(QStringLiteral("assets"), rs.error());
            return std::nullopt;
        }
        std::vector<AssetState> out;
        for (int r = 0; r < rs.recordCount(); ++r)
            out.push_back({rs.textAt(r, 0), rs.textAt(r, 1), rs.textAt(r, 2).trimmed(), rs.textAt(r, 3).trimmed(),
                           rs.textAt(r, 4), rs.textAt(r, 5), rs.textAt(r, 6), rs.textAt(r, 7)});
        return out;
    }

    // Assets of the whole register as the picker shows them, drawn at random, that
    // take the action at the moment they are read (up to count of them).
    std::vector<AssetState> chooseAssets(int count, const std::function<bool(const AssetState&)>& fits)
    {
        std::vector<AssetState> chosen;
        if (register_.empty())
            return chosen;
        for (int attempt = 0; attempt < 4 && int(chosen.size()) < count; ++attempt) {
            QStringList ids;
            for (int i = 0; i < count * 3; ++i)
                ids << pick(register_);
            const auto states = readStates(ids);
            // Drops what earlier rounds had chosen: after a failed read the whole operation is
            // given up, not saved with fewer assets.
            if (!states)
                return {};
            for (const AssetState& a : *states) {
                if (int(chosen.size()) >= count)
                    break;
                // Rounds are drawn independently, so an asset of an earlier round can come up
                // again; a bill must not list it twice.
                const bool taken = std::any_of(chosen.begin(), chosen.end(), [&](const AssetState& c) { return c.id == a.id; });
                if (!taken && fits(a))
                    chosen.push_back(a);
            }
        }
        return chosen;
    }

    // Assets of a list the window offers (lent ones, ones under repair), drawn at
    // random. The list is read again every few uses, as a clerk leaves a picker
    // open; the states of the chosen ones are read fresh each time.
    std::vector<AssetState> chooseListed(const QString& condition, int count)
    {
        Listed& list = listed_[condition];
        // The read sets uses to 0 and the next 19 calls raise it to 19, so one read serves 20
        // calls. An empty list is read again each time. After a failed refresh uses stays at 20 or
        // more, so the next call tries again.
        if (list.ids.isEmpty() || ++list.uses >= 20) {
            const Recordset rs = conn_->query(QStringLiteral("SELECT fAssetId FROM tAssetsStock WHERE ") + condition);
            if (!rs.isOpen()) {
                readFailed(QStringLiteral("assets"), rs.error());
                return {};
            }
            list.ids.clear();
            for (int r = 0; r < rs.recordCount(); ++r)
                list.ids << rs.textAt(r, 0);
            list.uses = 0;
        }
        QStringList ids;
        for (int i = 0; i < count && !list.ids.isEmpty(); ++i)
            ids << list.ids.at(uniform(0, int(list.ids.size()) - 1));
        // Ids are drawn with repetition, so the result may be shorter than count.
        ids.removeDuplicates();
        if (ids.isEmpty())
            return {};
        const auto states = readStates(ids);
        return states ? *states : std::vector<AssetState>{};
    }

    static QStringList idsOf(const std::vector<AssetState>& assets)
    {
        QStringList ids;
        for (const AssetState& a : assets)
            ids << a.id;
        return ids;
    }

    QString auditor() { return pick(auditors_).id; }
    static QString day(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

    // --- lending and return --------------------------------------------------------------------
    void lend()
    {
        const auto today = serverToday();
        if (!today)
            return;
        // The extra test on lent() is needed because a lent asset can still have use "1".
        const auto assets = chooseAssets(uniform(1, 5), [](const AssetState& a) { return a.use == QLatin1String("1") && !a.lent(); });
        if (assets.empty())
            return;
        const QString tag = tagText();
        LendBillHeader h;
        // The tag goes into the borrower's field, where it is stored with the bill and can be
        // looked for.
        h.person = tag;
        h.departmentName = pick(departments_).name;
        h.lendDate = *today;
        h.planDate = today->addDays(30);
        h.auditorId = auditor();
        h.userName = CurrentUserName;
        std::vector<LendBillRow> rows;
        for (const AssetState& a : assets)
            rows.push_back({QString(), a.id, a.barcode, day(*today), day(h.planDate)});
        drawDieRow(int(rows.size()));
        // The lambda holds references to locals of lend(). That is sound because write() runs it
        // before returning; it must not be kept for later.
        write(QStringLiteral("lend"), 0, tag, idsOf(assets), [&] {
            LendSaveOptions o;
            o.today = *today;
            o.faultHook = [this](size_t row) { return atRow(row); };
            const LendSaveResult r = SaveLendBill(*conn_, h, rows, o);
            return Outcome{r.ok, r.lendId, r.error};
        });
    }

    void giveBack()
    {
        const auto today = serverToday();
        if (!today)
            return;
        std::vector<AssetState> assets = chooseListed(QStringLiteral("fStatusFlag = '2'"), uniform(1, 5));
        // The list may be many calls old, so some of its assets can have come back meanwhile.
        // Their states were read just now, and those no longer lent are dropped.
        std::erase_if(assets, [](const AssetState& a) { return !a.lent(); });
        if (assets.empty())
            return;
        const QString tag = tagText();
        ReturnBillHeader h;
        h.person = tag;
        h.returnDate = *today;
        h.auditorId = auditor();
        h.userName = CurrentUserName;
        std::vector<ReturnBillRow> rows;
        for (const AssetState& a : assets)
            rows.push_back({a.id, a.barcode, day(*today)});
        drawDieRow(int(rows.size()));
        write(QStringLiteral("return"), 0, tag, idsOf(assets), [&] {
            ReturnSaveOptions o;
            o.today = *today;
            o.faultHook = [this](size_t row) { return atRow(row); };
            const ReturnSaveResult r = SaveReturnBill(*conn_, h, rows, o);
            // Several values inside one pair are joined with '|', as ';' and '=' already separate
            // the pairs themselves.
            return Outcome{r.ok, r.returnId, r.error, ExtraText({{QStringLiteral("closed"), r.closedBills.join(QLatin1Char('|'))}})};
        });
    }

    // --- transfer ------------------------------------------------------------------------------
    void transfer()
    {
        const auto today = serverToday();
        if (!today)
            return;
        const auto assets = chooseAssets(uniform(1, 10), [](const AssetState& a) { return !a.scrapped(); });
        if (assets.empty())
            return;
        TransferBillHeader h;
        h.departId = pick(departments_).id;
        h.siteId = pick(sites_).id;
        // One transfer in four names no keeper and every second one no user, so blank targets are
        // exercised as well. Both are drawn from the keepers' list.
        h.keeperId = keepers_.empty() || uniform(0, 3) == 0 ? QString() : pick(keepers_).id;
        h.activeUserId = keepers_.empty() || uniform(0, 1) == 0 ? QString() : pick(keepers_).id;
        h.auditorId = auditor();
        h.moveDate = day(*today);
        h.today = day(*today);
        h.userId = CurrentUserId;
        h.userName = CurrentUserName;
        QStringList barcodes;
        for (const AssetState& a : assets)
            barcodes << a.barcode;
        drawDieRow(int(assets.size()));
        // The tag is in the journal alone here, as no field of the header takes it. The targets
        // are recorded in the answer instead, so the assets' new places can be compared with them.
        write(QStringLiteral("transfer"), 0, tagText(), idsOf(assets), [&] {
            TransferSaveOptions o;
            o.faultHook = [this](size_t row) { return atRow(row); };
            const TransferSaveResult r = SaveTransferBill(*conn_, h, idsOf(assets), barcodes, o);
            return Outcome{r.ok, r.billId, r.error,
                           ExtraText({{QStringLiteral("dept"), h.departId}, {QStringLiteral("site"), h.siteId},
                                      {QStringLiteral("keeper"), h.keeperId}, {QStringLiteral("user"), h.activeUserId}})};
        });
    }

    // --- repair: a record added in the editor, a send and a take-back from the terminal ----------
    void repair()
    {
        switch (uniform(0, 2)) {
        case 0: {
            const auto today = serverToday();
            if (!today)
                return;
            const auto assets = chooseAssets(1, [](const AssetState& a) { return a.use == QLatin1String("1"); });
            if (assets.empty())
                return;
            RepairRecord r;
            r.assetId = assets.front().id;
            r.repairDate = QDateTime(*today, QTime(0, 0));
            r.shop = QStringLiteral("维修中心");
            // The second number is padded to two digits: 45 and 7 give "45.07", not "45.7".
            r.money = QStringLiteral("%1.%2").arg(uniform(20, 900)).arg(uniform(0, 99), 2, 10, QLatin1Char('0'));
            r.remark = tagText();
            r.userName = CurrentUserName;
            r.date = QDate::currentDate(); // the editor takes the workstation's day
            r.auditorId = auditor();
            // No die row is drawn, since this call takes no hook: a kill asked for now waits for a
            // later save.
            write(QStringLiteral("repair-add"), 0, r.remark, {r.assetId}, [&] {
                const RepairWriteResult w = InsertRepairRecord(*conn_, r);
                return Outcome{w.ok, w.id, w.error};
            });
            return;
        }
        case 1: {
            const auto assets = chooseAssets(uniform(1, 3), [](const AssetState& a) { return !a.scrapped(); });
            if (assets.empty())
                return;
            drawDieRow(int(assets.size()));
            write(QStringLiteral("repair-send"), 0, tagText(), idsOf(assets), [&] {
                RepairScanSaveOptions o;
                o.faultHook = [this](int row) { return atRow(size_t(row)); };
                const RepairScanSaveResult r = SaveRepairSends(*conn_, idsOf(assets), o);
                // There is no single bill number for a scan of several assets, so the id stays
                // empty and the count of written rows is recorded.
                return Outcome{r.ok, QString(), r.error, ExtraText({{QStringLiteral("written"), QString::number(r.written)}})};
            });
            return;
        }
        default: {
            std::vector<AssetState> assets = chooseListed(QStringLiteral("fUseStatus = '2'"), uniform(1, 3));
            // Same reason as for returns: assets taken back since the list was read are left out.
            std::erase_if(assets, [](const AssetState& a) { return a.use != QLatin1String("2"); });
            if (assets.empty())
                return;
            drawDieRow(int(assets.size()));
            write(QStringLiteral("repair-back"), 0, tagText(), idsOf(assets), [&] {
                RepairScanSaveOptions o;
                o.faultHook = [this](int row) { return atRow(size_t(row)); };
                const RepairScanSaveResult r = SaveRepairReturns(*conn_, idsOf(assets), o);
                return Outcome{r.ok, QString(), r.error,
                               ExtraText({{QStringLiteral("unchanged"), r.unchanged.join(QLatin1Char('|'))}})};
            });
        }
        }
    }

    // --- scrapping --------------------------------------------------------------------------
    void scrap()
    {
        const auto today = serverToday();
        if (!today)
            return;
        const auto assets = chooseAssets(uniform(1, 3), [](const AssetState& a) { return !a.scrapped(); });
        if (assets.empty())
            return;
        const QString tag = tagText();
        ScrapBillHeader h;
        h.quitId = pick(quitModes_).id;
        h.date = day(*today);
        h.userId = CurrentUserId;
        h.userName = CurrentUserName;
        h.auditorId = auditor();
        h.memo = tag;
        std::vector<ScrapBillRow> rows;
        for (const AssetState& a : assets) {
            ScrapBillRow row;
            row.assetId = a.id;
            row.barcode = a.barcode;
            row.cost = QStringLiteral("0");
            row.tick = true;
            rows.push_back(row);
        }
        drawDieRow(int(rows.size()));
        write(QStringLiteral("scrap"), 0, tag, idsOf(assets), [&] {
            ScrapSaveOptions o;
            o.faultHook = [this](size_t row) { return atRow(row); };
            const ScrapSaveResult r = SaveScrapBill(*conn_, h, rows, o);
            return Outcome{r.ok, r.billId, r.error};
        });
    }

    // --- applications: filed here, audited by another workstation, executed ---------------------
    static QString kindName(ApplyKind k)
    {
        switch (k) {
        case ApplyKind::Quit: return QStringLiteral("quit");
        case ApplyKind::Lend: return QStringLiteral("lend");
        case ApplyKind::Move: return QStringLiteral("move");
        case ApplyKind::Repair: return QStringLiteral("repair");
        }
        return QString();
    }

    void application()
    {
        // Relies on the four kinds having the values 0 to 3; a new kind needs the upper bound
        // raised and a case in kindName() and fileApplication().
        const ApplyKind kind = ApplyKind(uniform(0, 3));
        // One step of an application's life per operation. The steps meet through the database
        // alone: an audit looks for state "0" and an execution for state "1", so different
        // stations can carry one application through.
        const int step = uniform(0, 2);
        if (step == 0)
            fileApplication(kind);
        else if (step == 1)
            auditApplication(kind);
        else
            executeApplication(kind);
    }

    void fileApplication(ApplyKind kind)
    {
        const auto today = serverToday();
        if (!today)
            return;
        const auto assets = chooseAssets(uniform(1, 3), [kind](const AssetState& a) {
            // A lent asset may be put up for scrapping, moving or repair, but not for another
            // lending.
            return !a.scrapped() && (kind != ApplyKind::Lend || !a.lent());
        });
        if (assets.empty())
            return;
        const QString tag = tagText();
        ApplyHeader h;
        h.userId = CurrentUserId;
        h.userName = CurrentUserName;
        h.date = day(*today);
        h.memo = tag;
        const Named& dept = pick(departments_);
        switch (kind) {
        case ApplyKind::Quit: h.quitId = pick(quitModes_).id; break;
        case ApplyKind::Lend:
            h.person = tag;
            h.departmentName = dept.name;
            h.planDate = day(today->addDays(30));
            break;
        case ApplyKind::Move:
            h.departmentName = dept.name;
            h.departId = dept.id;
            h.siteId = pick(sites_).id;
            h.keeperId = keepers_.empty() ? QString() : pick(keepers_).id;
            break;
        case ApplyKind::Repair: h.shop = QStringLiteral("维修中心"); break;
        }
        std::vector<ApplyRow> rows;
        for (const AssetState& a : assets) {
            ApplyRow row;
            row.assetId = a.id;
            row.barcode = a.barcode;
            row.cost = QStringLiteral("0");
            // The old place and people come from the states just read, so the application records
            // where the asset was when it was filed.
            row.oldDepartId = a.dept;
            row.oldSiteId = a.site;
            row.oldKeeperId = a.keeper;
            row.oldActiveUserId = a.user;
            rows.push_back(row);
        }
        drawDieRow(int(rows.size()));
        write(QStringLiteral("apply-") + kindName(kind), 0, tag, idsOf(assets), [&] {
            ApplySaveOptions o;
            o.faultHook = [this](size_t row) { return atRow(row); };
            const ApplySaveResult r = SaveApplication(*conn_, kind, h, rows, o);
            return Outcome{r.ok, r.id, r.error};
        });
    }

    // An application of the kind in the state, filed by another workstation where
    // wanted (the list of the application window).
    QString chooseApplication(ApplyKind kind, const QString& state, bool othersOnly)
    {
        const ApplyTables& t = ApplyTablesOf(kind);
        const Recordset rs = conn_->query(
            QStringLiteral("SELECT fID, COALESCE(fMemo, '') FROM %1 WHERE fState = ?").arg(QLatin1String(t.header)), {state});
        if (!rs.isOpen()) {
            readFailed(QStringLiteral("applications"), rs.error());
            return QString();
        }
        QStringList ids;
        for (int r = 0; r < rs.recordCount(); ++r)
            if (!othersOnly || !rs.textAt(r, 1).startsWith(ownTagPrefix()))
                ids << rs.textAt(r, 0).trimmed();
        return ids.isEmpty() ? QString() : ids[uniform(0, int(ids.size()) - 1)];
    }

    void auditApplication(ApplyKind kind)
    {
        // Takes applications of other stations alone, so nobody audits what they filed. Two
        // stations may pick the same one at the same time; whatever answer each gets is
        // journalled.
        const QString id = chooseApplication(kind, QStringLiteral("0"), true);
        if (id.isEmpty())
            return;
        write(QStringLiteral("audit-") + kindName(kind), 0, tagText(), {}, [&] {
            QString error;
            const bool ok = AuditApplication(*conn_, kind, id, &error);
            // The id is also given as the Begin id, so an audit cut off before its answer still
            // names its application.
            return Outcome{ok, id, error};
        }, id);
    }

    void executeApplication(ApplyKind kind)
    {
        const QString id = chooseApplication(kind, QStringLiteral("1"), false);
        if (id.isEmpty())
            return;
        const auto today = serverToday();
        if (!today)
            return;
        write(QStringLiteral("execute-") + kindName(kind), 0, tagText(), {}, [&] {
            ApplyExecuteOptions o;
            o.today = *today;
            o.beforeMark = [this] { return atRow(0); };
            const ApplyExecuteResult r = ExecuteApplication(*conn_, kind, id, o);
            // The id is the application's: the checker finds the bill through it.
            return Outcome{r.ok, id, r.error,
                           ExtraText({{QStringLiteral("bill"), r.billId},
                                      {QStringLiteral("skipped"), r.skipped.join(QLatin1Char('|'))},
                                      {QStringLiteral("executed"), r.executed ? QStringLiteral("1") : QStringLiteral("0")}})};
        }, id);
    }

    // --- consumables: a bill saved (保存), then posted (登帐) -------------------------------------
    void consumables()
    {
        if (items_.empty())
            return;
        const auto today = serverToday();
        if (!today)
            return;
        const StockBillKind kind = std::array{StockBillKind::GoodsIn, StockBillKind::Issue, StockBillKind::Scrap}[size_t(uniform(0, 2))];
        const QString name = kind == StockBillKind::GoodsIn ? QStringLiteral("in")
                             : kind == StockBillKind::Issue ? QStringLiteral("out")
                                                            : QStringLiteral("scrap");
        const StockBillShape& shape = StockBillShapeOf(kind);
        // The lines: one to three items with their stock and price as the picker shows them.
        QSet<QString> chosen;
        const int count = uniform(1, 3);
        // The cap keeps the loop finite when there are fewer items than lines wanted: with 2 items
        // and a count of 3 it stops at 2.
        while (chosen.size() < std::min<qsizetype>(count, qsizetype(items_.size())))
            chosen.insert(pick(items_).id);
        QVariantList values;
        for (const QString& no : chosen)
            values << no;
        const Recordset rs = conn_->query(QStringLiteral("SELECT fENo, fEName, COALESCE(fEPrice, 0), COALESCE(fEQty, 0) "
                                                         "FROM tExpendable WHERE fENo IN (%1) ORDER BY fENo")
                                              .arg(InListMarks(values.size())),
                                          values);
        if (!rs.isOpen()) {
            readFailed(QStringLiteral("items"), rs.error());
            return;
        }
        StockBillDraft draft;
        draft.date = day(*today);
        draft.summary = tagText();
        draft.userId = CurrentUserId;
        for (const StockBillPerson& p : shape.people) {
            QString person;
            if (p.picker == StockBillPerson::Picker::Keeper && !keepers_.empty())
                person = pick(keepers_).id;
            else if (p.picker == StockBillPerson::Picker::Department)
                person = pick(departments_).id;
            // Each column of the shape gets an entry, even when no person could be drawn for it
            // and the value is empty.
            draft.people.insert(p.column, person);
        }
        QStringList lines;
        for (int r = 0; r < rs.recordCount(); ++r) {
            StockBillLine line;
            line.itemNo = rs.textAt(r, 0);
            line.itemName = rs.textAt(r, 1);
            // Goods coming in get a new price and up to 20 pieces. Issues and scrapping use the
            // stored price and small amounts, up to 5 and up to 2, so that stock tends to grow
            // faster than it is used.
            if (kind == StockBillKind::GoodsIn) {
                line.price = QStringLiteral("%1.%2").arg(uniform(1, 99)).arg(uniform(0, 99), 2, 10, QLatin1Char('0'));
                line.qty = QString::number(uniform(1, 20));
            } else {
                line.price = rs.textAt(r, 2);
                line.qty = QString::number(uniform(1, kind == StockBillKind::Issue ? 5 : 2));
            }
            // One line as "number:quantity:price". This goes into the Begin extra, so the contents
            // of the bill are known even if the save is never answered.
            lines << line.itemNo + QLatin1Char(':') + line.qty + QLatin1Char(':') + line.price;
            draft.lines.push_back(line);
        }
        const Outcome saved = write(QStringLiteral("stock-") + name, 0, draft.summary, {}, [&] {
            const BillSaveResult r = SaveStockBill(*conn_, shape, draft);
            Outcome o{r.outcome == BillSave::Saved, r.id, r.message};
            // Set either way, so a refusal by the stock rules is not judged by the connection's
            // last fault.
            o.databaseFault = r.outcome == BillSave::Failed;
            return o;
        }, QString(), ExtraText({{QStringLiteral("lines"), lines.join(QLatin1Char('|'))}}));
        // Without a saved bill there is nothing to post. A station that is to stop leaves here
        // too, and its bill stays saved but not posted, which is a valid end.
        if (!saved.ok || finished())
            return;
        think();
        // Step 1 of the same operation with the same tag; the bill number from the save is its
        // Begin id.
        write(QStringLiteral("post-") + name, 1, draft.summary, {}, [&] {
            const PostResult r = PostStockBill(*conn_, shape, saved.id, CurrentUserId);
            Outcome o{r.outcome == PostOutcome::Posted, saved.id, r.message};
            o.databaseFault = r.outcome == PostOutcome::Failed;
            return o;
        }, saved.id);
    }

    // --- a template import of new assets ---------------------------------------------------------
    void templateImport()
    {
        if (styles_.empty())
            return;
        const auto today = serverToday();
        if (!today)
            return;
        const QString tag = tagText();
        const int rows = uniform(100, 500);
        const Named& style = pick(styles_);
        const Named& dept = pick(departments_);
        const Named& site = pick(sites_);
        // A filled version 1.2 workbook, as a clerk prepares it.
        const QStringList headers = {
            QStringLiteral("资产编号"), QStringLiteral("资产原编码"), QStringLiteral("资产名称"), QStringLiteral("规格型号"),
            QStringLiteral("资产类别编号"), QStringLiteral("资产类别名称"), QStringLiteral("入账日期"), QStringLiteral("资产原值"),
            QStringLiteral("资产数量"), QStringLiteral("年 限"), QStringLiteral("净残值率(%)"), QStringLiteral("净残值"),
            QStringLiteral("月折旧额"), QStringLiteral("年折旧额"), QStringLiteral("使用部门"), QStringLiteral("保管人"),
            QStringLiteral("备注"), QStringLiteral("存放地点"), QStringLiteral("购置方式"), QStringLiteral("资产用途"),
            QStringLiteral("使用人"), QStringLiteral("供应商"), QStringLiteral("累计折旧"), QStringLiteral("净 值"),
            QStringLiteral("采购编号"), QStringLiteral("资产状态"), QStringLiteral("使用部门编号"), QStringLiteral("存放地点编号"),
            QStringLiteral("购置日期"), QStringLiteral("生产商"), QStringLiteral("运行环境"), QStringLiteral("温度"),
            QStringLiteral("相对湿度"), QStringLiteral("照片")};
        SheetData sheet;
        // Cells count from 1: the headings fill row 1, and data row r, counted from 0, goes into
        // row r + 2.
        for (int c = 0; c < headers.size(); ++c)
            sheet.setCell(1, c + 1, headers[c]);
        for (int r = 0; r < rows; ++r) {
            // Whole cents throughout, so no binary fractions creep into the amounts. The draw
            // gives whole prices from 1000.00 to 20000.00.
            const qint64 cents = qint64(uniform(1000, 20000)) * 100;
            const qint64 residual = (cents * 5 + 50) / 100;                 // 5 %
            // Adding half the divisor rounds to the nearest cent. For a price of 1000.00 the
            // residual is 50.00, which leaves 95000 cents; (190000 + 60) / 120 is 1583, or 15.83 a
            // month, and the year's cell shows twelve times that, 189.96.
            const qint64 monthly = ((cents - residual) * 2 + 60) / 120;      // over 60 months, to the cent
            const auto money = [](qint64 c) { return QStringLiteral("%1.%2").arg(c / 100).arg(c % 100, 2, 10, QLatin1Char('0')); };
            // The values stand in the order of headers, with an empty string for each column left
            // blank; moving one means moving its heading too. The asset number is the tag plus a
            // four-digit row, such as "W03.1.12-0007", so rows of different imports do not
            // collide.
            const QStringList cells = {tag + QStringLiteral("-%1").arg(r + 1, 4, 10, QLatin1Char('0')), QString(),
                                       QStringLiteral("负载测试设备"), QStringLiteral("WL-%1").arg(uniform(1, 9)), style.id,
                                       style.name, day(*today), money(cents), QStringLiteral("1"), QStringLiteral("5"),
                                       QStringLiteral("5"), money(residual), money(monthly), money(monthly * 12), dept.name,
                                       QString(), QString(), site.name, QString(), QString(), QString(), QString(),
                                       QStringLiteral("0"), money(cents - residual), QString(), QString(), dept.no, site.no,
                                       QString(), QString(), QString(), QString(), QString(), QString()};
            for (int c = 0; c < cells.size(); ++c)
                sheet.setCell(r + 2, c + 1, cells[c]);
        }
        TemplateOptions options;
        // The check comes before the import and provides the column layout that
        // ImportTemplateRows() is given below.
        const TemplateCheck check = CheckTemplateSheet(sheet, options, QString(), PassListener{});
        QStringList extra = {QStringLiteral("rows=%1").arg(rows), QStringLiteral("dept=") + dept.id,
                             QStringLiteral("site=") + site.id};
        if (!check.passed) {
            // Written directly and not through write(): no import was asked for, so this Refused
            // line has no Begin line.
            Entry e = entry(EntryKind::Refused, QStringLiteral("import"));
            e.t0 = e.t1 = NowMicros();
            e.tag = tag;
            e.extra = extra.join(QLatin1Char(';'));
            e.text = check.formatError.isEmpty() ? QStringLiteral("the check pass refused %1 rows").arg(check.failedRows)
                                                 : check.formatError;
            journal_.write(e);
            return;
        }
        dieRow_ = uniform(1, rows);
        write(QStringLiteral("import"), 0, tag, {}, [&] {
            ImportContext ctx{*conn_, CurrentUserId, CurrentUserName, AssetStyleStandard};
            PassListener listener;
            listener.rowDone = [this](int dataRow) { return atRow(size_t(dataRow)); };
            // Answers no at once, as there is no operator to ask.
            listener.askCategoryCode = [](int) { return false; };
            const ImportOutcome r = ImportTemplateRows(ctx, sheet, check.layout, options, QString(), listener);
            Outcome o{r.result == ImportOutcome::Done, QString(),
                      r.result == ImportOutcome::MonthRefused ? QString::fromUtf8(MonthRefusedText) : r.error,
                      QStringLiteral("assets=%1").arg(r.assets)};
            // Three things must hold for a database failure: the import failed, it blames no row,
            // and the connection recorded a fault. Any other bad end is journalled as a refusal.
            o.databaseFault = r.result == ImportOutcome::Failed && r.faultRow == 0 && conn_->lastFault() != DbFault::None;
            return o;
        }, QString(), extra.join(QLatin1Char(';')));
        // Makes the new assets available to the next draws of this station.
        readRegister();
    }

    // --- the month (workstation 0) ------------------------------------------------------------------
    void postMonth()
    {
        ++opNumber_;
        std::optional<QString> period;
        for (int attempt = 0; attempt < 3 && !finished(); ++attempt) {
            QString error;
            period = GetNextDepreciationMonth(*conn_, &error);
            if (!period) {
                readFailed(QStringLiteral("month"), error);
                return;
            }
            const MonthStatus status = CheckDepreciationMonth(*conn_, *period);
            if (status.kind == MonthStatus::Failed) {
                readFailed(QStringLiteral("month"), status.error);
                return;
            }
            // The basis follows the settings loaded at sign-in.
            DepreciationRun run(*conn_, SystemSettings.UseNAV ? DepreciationBasis::NetValue : DepreciationBasis::Months);
            if (!run.calculate(*period, &error)) {
                readFailed(QStringLiteral("month"), error);
                return;
            }
            // What the window's grid shows, kept for the checker.
            const QString file = QStringLiteral("months/%1-%2-%3.tsv").arg(*period).arg(c_.index).arg(stepOp(attempt));
            QFile out(QDir(c_.folder).filePath(file));
            QByteArray text;
            for (int i = 0; i < run.lineCount(); ++i) {
                const DepreciationLine l = run.line(i);
                // One asset a line, with tabs between the id, the month's charge and the total
                // after it. The amounts are plain decimal text, so they can be compared exactly.
                text += l.assetId.toUtf8() + '\t' + l.charge.toPlainString().toUtf8() + '\t'
                        + l.closingTotal().toPlainString().toUtf8() + '\n';
            }
            // The file is complete and closed before the Begin line names it. If it cannot be
            // written the month is not posted, as there would be nothing to check the posting
            // against.
            if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.flush()) {
                std::fprintf(stderr, "workstation %d: cannot write %s\n", c_.index, qPrintable(out.fileName()));
                return;
            }
            out.close();
            // Declared outside the lambda because the loop needs the exact kind afterwards; the
            // Outcome only says whether it worked.
            DepreciationPostResult posted;
            write(QStringLiteral("month"), attempt, QString(), {}, [&] {
                posted = run.post(CurrentUserId, CurrentUserName);
                Outcome o;
                o.ok = posted.kind == DepreciationPostResult::Posted;
                o.error = posted.kind == DepreciationPostResult::AlreadyPosted ? QStringLiteral("already posted")
                          : posted.kind == DepreciationPostResult::NotYetDue    ? QStringLiteral("not yet due")
                          : posted.kind == DepreciationPostResult::NothingToPost ? QStringLiteral("nothing to post")
                                                                                 : posted.error;
                // False for a changed register too, so that attempt is journalled as refused and
                // the next one follows under its own step number.
                o.databaseFault = posted.kind == DepreciationPostResult::Failed;
                return o;
            }, *period, ExtraText({{QStringLiteral("lines"), QString::number(run.lineCount())},
                                   {QStringLiteral("total"), run.totalCharge().toPlainString()},
                                   {QStringLiteral("file"), file}}));
            // The register changed between the calculation and the posting: calculate again.
            if (posted.kind != DepreciationPostResult::Changed)
                return;
        }
    }

    // --- lists and reports read between saves ------------------------------------------------------
    void readList()
    {
        const auto today = serverToday();
        if (!today)
            return;
        BoundStatement s;
        QString what;
        switch (uniform(0, 5)) {
        case 0: {
            LendListTerms t;
            t.from = today->addDays(-30);
            t.to = *today;
            t.today = *today;
            s = LendListStatement(t);
            what = QStringLiteral("list-lend");
            break;
        }
        case 1: {
            ReturnListTerms t;
            t.from = today->addDays(-30);
            t.to = *today;
            s = ReturnListStatement(t);
            what = QStringLiteral("list-return");
            break;
        }
        case 2: {
            TransferListTerms t;
            t.useDates = true;
            t.from = today->addDays(-30);
            t.to = *today;
            s = TransferListStatement(t);
            what = QStringLiteral("list-transfer");
            break;
        }
        case 3: {
            ScrapListTerms t;
            t.from = today->addDays(-30);
            t.to = *today;
            s = BoundStatement(QStringLiteral("SELECT * FROM tAssetQuit x")).append(ScrapListCondition(t));
            what = QStringLiteral("list-scrap");
            break;
        }
        case 4: {
            const StockBillShape& shape = StockBillShapeOf(StockBillKind::GoodsIn);
            s = BoundStatement(QStringLiteral("SELECT * FROM ") + shape.headerView)
                    .append(StockBillSearchCondition(shape, today->addDays(-30), *today));
            what = QStringLiteral("list-stock");
            break;
        }
        default:
            // The whole register can be large, so this read is limited to 500 rows, in the wording
            // of the connected database.
            s = BoundStatement(QStringLiteral("SELECT * FROM v_AssetsStock ORDER BY fAssetId") + conn_->dialect().limit(500));
            what = QStringLiteral("list-register");
        }
        Entry e = entry(EntryKind::Read, what);
        // The clock runs around the query alone; reading the date and building the statement are
        // not part of the measured time.
        e.t0 = NowMicros();
        const Recordset rs = conn_->query(s.text, s.values);
        e.t1 = NowMicros();
        if (!rs.isOpen()) {
            // The entry is turned into a failure instead of calling readFailed(), which would set
            // both times to now and lose how long the query ran before it failed.
            e.kind = EntryKind::Failed;
            e.text = rs.error();
            e.extra = ExtraText({{QStringLiteral("fault"), faultName(conn_->lastFault())}, {QStringLiteral("read"), QStringLiteral("1")}});
            journal_.write(e);
            afterFault(conn_->lastFault());
            return;
        }
        e.extra = ExtraText({{QStringLiteral("rows"), QString::number(rs.recordCount())}});
        journal_.write(e);
    }

    StationConfig c_;
    std::mt19937_64 rng_;
    JournalWriter journal_;
    // Empty until connect() succeeds. write() and readFailed() ask it for the last fault, so
    // neither may be called earlier.
    ConnectionPtr conn_;
    // Starts at 0 in each life of the station; the incarnation in front of it keeps the numbers
    // unique.
    qint64 opNumber_ = 0;
    // Unlike opNumber_, it carries on from earlier lives when the run is limited by a number of
    // operations.
    qint64 done_ = 0;
    // Wall-clock microseconds of the next month posting; 0 means this station posts none.
    qint64 nextMonthAt_ = 0;
    // Drawn anew before a save that has rows to die at, and compared by atRow().
    qint64 dieRow_ = 0;
    std::vector<QString> register_;
    struct Listed {
        QStringList ids;
        int uses = 0;
    };
    // Keyed by the SQL condition, so the lent assets and those under repair age independently.
    QHash<QString, Listed> listed_;
    std::vector<Named> departments_, sites_, keepers_, auditors_, quitModes_, items_, styles_;
};

} // namespace

// The handlers are in place before the station exists. Until then a SIGUSR1 would end the process
// by its default action, instead of waiting for the middle of a save.
int RunStation(const StationConfig& config)
{
    // The braces clear the structure, so sa_flags is 0 and SA_RESTART is not set: a blocking
    // system call hit by one of these signals may return early with EINTR.
    struct sigaction stop {};
    stop.sa_handler = onStop;
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);
    struct sigaction die {};
    die.sa_handler = onDieInside;
    sigaction(SIGUSR1, &die, nullptr);
    Station station(config);
    return station.run();
}

} // namespace temvora::workload
