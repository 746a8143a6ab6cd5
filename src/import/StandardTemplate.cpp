// The national-standard template: header table, check pass, category rule and the
// one-transaction import with block number draws and a many-row writer.
#include "import/StandardTemplate.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/RowWriter.h"
#include "core/SerialNumbers.h"
#include "import/ImportLookups.h"
#include "import/ImportSteps.h"
#include "import/ImportValues.h"
#include "platform/Workbook.h"
#include "register/DepreciationMonths.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <map>

namespace temvora {

namespace {

// Checks a worksheet of the national-standard layout and writes its lines to tAssetsStock as
// assets. Columns are found by header text, and the same row tests serve the check and the import,
// so both judge a line alike under the same split setting. The import tests the sheet before it
// opens its transaction, then settles categories and base data, draws barcodes and ids in blocks,
// writes the assets and raises the category counters. Each step fills state that the next one
// reads, so their order is fixed. The listener hears of the lines' results only after the commit.
enum StandardField {
    StCode, StStyleName, StOldCode, StName, StSpecMod, StMoney, StQuantity, StYears, StRate, StRemainPrice,
    StMonthly, StDate, StDepartment, StSite, StRight, StKeeper, StUser, StUse, StSource, StMethod, StService,
    StandardFieldCount
};

// The sheet's columns by field, found by exact header text.
struct StandardColumns {
    // Sheet column by StandardField, counted from 1; 0 means the header is not on the sheet, and
    // text() then reads the field as empty.
    std::array<int, StandardFieldCount> at{};
    QString text(const SheetData& sheet, int row, int field) const
    {
        return at[size_t(field)] > 0 ? sheet.text(row, at[size_t(field)]) : QString();
    }
};

// The loop index serves both as field number and as position in StandardHeaderTexts(), so the enum
// and that list must keep the same order. A header that is not found leaves 0, which the check
// reports as a missing column.
StandardColumns standardColumns(const SheetData& sheet)
{
    StandardColumns c;
    for (int f = 0; f < StandardFieldCount; ++f)
        c.at[size_t(f)] = sheet.headerColumn(StandardHeaderTexts()[f]);
    return c;
}

// The presence tests of a line, in the order the first failing one is reported.
struct PresenceTest {
    int field;
    const char* message;
};
// 资产类别编号 is not tested here, because a row without it is not a line at all. The fields that are in
// neither place, such as 规格型号, 净残值 or 责任人, may be blank.
const PresenceTest StandardPresence[] = {
    {StOldCode, "'资产原编码'为空"},      {StName, "'资产名称'为空"},        {StRight, "'产权单位' 为空"},
    {StStyleName, "'资产类别名称' 为空"}, {StDate, "'入账日期' 为空"},       {StMoney, "'资产原值' 为空"},
    {StQuantity, "'资产数量' 为空"},      {StYears, "'年 限' 为空"},         {StRate, "'净残值率(%)' 为空"},
    {StMonthly, "'月折旧额' 为空"},       {StDepartment, "'部门名称' 为空"},
};

// The amounts of a line as each of its assets stores them: the cell's amount,
// times the quantity where the line stays one asset of many units.
struct StandardAmounts {
    Money money;
    Money monthly;
    std::optional<Money> remainPrice; // none for an empty cell
    QString fault;                    // the first cell that is no amount or one beyond the columns
};

// A cell holds the amount of one unit. With 100.00 and a quantity of 3, a split line gives three
// assets of 100.00 each, and an unsplit line gives one asset of 300.00. Only the first fault is
// kept, and the other amounts are still read.
StandardAmounts standardAmounts(const StandardColumns& c, const SheetData& sheet, int row, bool split)
{
    StandardAmounts out;
    // A quantity that does not parse counts as 0 here, so callers test the quantity before they
    // rely on these amounts.
    const qint64 factor = split ? 1 : ParseImportWholeNumber(c.text(sheet, row, StQuantity)).value_or(0);
    auto read = [&](int field, Money* into) {
        ImportAmount a = ParseImportAmount(c.text(sheet, row, field));
        // The product is tested as well as the cell, since an amount that fits by itself can go
        // beyond the column once it is multiplied.
        if (a.ok())
            a = ImportAmountTimes(a.value, factor);
        if (a.ok())
            *into = a.value;
        else if (out.fault.isEmpty())
            out.fault = ImportAmountFaultText(QLatin1Char('\'') + StandardHeaderTexts()[field] + QLatin1Char('\''), a.fault);
    };
    read(StMoney, &out.money);
    read(StMonthly, &out.monthly);
    // An empty cell leaves remainPrice without a value, which lineValues() stores as NULL and so
    // keeps apart from a typed 0.
    if (!c.text(sheet, row, StRemainPrice).isEmpty()) {
        Money remain;
        read(StRemainPrice, &remain);
        out.remainPrice = remain;
    }
    return out;
}

// The first amount of a line this database cannot keep exactly, "" when none.
QString standardInexactAmount(const Connection& conn, const StandardColumns& c, const SheetData& sheet, int row,
                              bool split)
{
    if (conn.isPostgres())
        return QString(); // the server keeps every amount the columns hold
    // The multiplied amounts are tested, not the cells, because the products are what the row
    // stores. Both callers ask only after standardRowFault() has found nothing, so every amount
    // here has been read without a fault.
    const StandardAmounts a = standardAmounts(c, sheet, row, split);
    const std::pair<int, Money> amounts[] = {
        {StMoney, a.money}, {StMonthly, a.monthly}, {StRemainPrice, a.remainPrice.value_or(Money())}};
    for (const auto& [field, amount] : amounts)
        if (!StoresExactly(conn, amount))
            return ImportAmountInexactText(QLatin1Char('\'') + StandardHeaderTexts()[field] + QLatin1Char('\''));
    return QString();
}

// What the import converts, tested so a passed sheet converts without surprises.
QString standardValueProblem(const StandardColumns& c, const SheetData& sheet, int row, bool split)
{
    // The tests run in a fixed order and the first failing one is reported. lineValues()
    // dereferences the parsed date and the service days without a test of its own, so loosening a
    // rule here would break it there.
    auto text = [&](int f) { return c.text(sheet, row, f); };
    if (!ParseImportDate(text(StDate)))
        return ImportNotDateText(QStringLiteral("'入账日期'"));
    for (int f : {StMoney, StYears, StRate, StMonthly})
        if (!IsImportNumber(text(f)))
            return ImportNotNumberText(QLatin1Char('\'') + StandardHeaderTexts()[f] + QLatin1Char('\''));
    // 净残值 is optional, so only a cell with something in it has to be a number.
    if (!text(StRemainPrice).isEmpty() && !IsImportNumber(text(StRemainPrice)))
        return ImportNotNumberText(QStringLiteral("'净残值'"));
    const std::optional<qint64> quantity = ParseImportWholeNumber(text(StQuantity));
    // A quantity of 0 passes here for an unsplit line; a split line needs at least 1, as it makes
    // one asset per unit.
    if (!quantity || *quantity < 0)
        return Tr2("'资产数量' 必须是整数", "'资产数量' must be a whole number");
    if (split && *quantity < 1)
        return Tr2("'资产数量' 必须大于0", "'资产数量' must be greater than 0");
    // This comes after the quantity test because the amounts are multiplied by the quantity; the
    // other way round, a bad quantity would be worked as 0 and hide an amount that is too large.
    if (const QString fault = standardAmounts(c, sheet, row, split).fault; !fault.isEmpty())
        return fault;
    if (ParseImportNumber(text(StYears)) < 0)
        return Tr2("'年 限' 不能小于0", "'年 限' cannot be below 0");
    if (!ImportLifeYears(ParseImportAmount(text(StYears))))
        return ImportLifeFaultText(QStringLiteral("'年 限'"));
    if (!text(StService).isEmpty()) {
        const std::optional<qint64> days = ParseImportWholeNumber(text(StService));
        if (!days || *days < 0)
            return Tr2("'保修天数' 必须是不小于0的整数", "'保修天数' must be a whole number not below 0");
    }
    return QString();
}

// The presence and value tests of a line: "" when the import can write it. The
// check reports it, and the import tests it again under the split it runs with.
QString standardRowFault(const StandardColumns& c, const SheetData& sheet, int row, bool split)
{
    // Presence goes first, so a blank cell is reported as empty and not as a bad date or number.
    for (const PresenceTest& t : StandardPresence)
        if (c.text(sheet, row, t.field).isEmpty())
            return ImportEmptyCellText(t.message);
    return standardValueProblem(c, sheet, row, split);
}

QString standardHeldText(const QString& code)
{
    return Tr2("资产编号: %1 已经存在数据库中!", "'资产编号' %1 is in the database already!").arg(code);
}

// The register's former numbers (fSerial, exact) among those the sheet names.
bool loadHeldSerials(Connection& conn, const QStringList& codes, QSet<QString>* held, QString* error)
{
    // The set folds repeated numbers into one, and the empty text is taken out so that lines
    // without a former number never match an asset.
    QSet<QString> wanted(codes.cbegin(), codes.cend());
    wanted.remove(QString());
    // Through the index on lower(fSerial); the exact match is kept here.
    return SelectForValues(conn, QStringLiteral("SELECT fSerial FROM tAssetsStock WHERE lower(fSerial) IN (%1)"),
                           QStringList(wanted.cbegin(), wanted.cend()), QStringLiteral("lower(?)"),
                           [&](QSqlQuery& q) {
                               // The query ignores case, so a sheet that names ab1 can get AB1
                               // back; that one is not in the wanted set and does not count as
                               // held.
                               const QString serial = q.value(0).toString();
                               if (wanted.contains(serial))
                                   held->insert(serial);
                           },
                           error);
}

} // namespace

// The texts stand in the order of StandardField and are looked up by that index. A new column
// needs its enum member and its text at the same position.
const QStringList& StandardHeaderTexts()
{
    static const QStringList texts = {
        QStringLiteral("资产类别编号"), QStringLiteral("资产类别名称"), QStringLiteral("资产原编码"),
        QStringLiteral("资产名称"),     QStringLiteral("规格型号"),     QStringLiteral("资产原值"),
        QStringLiteral("资产数量"),     QStringLiteral("年 限"),        QStringLiteral("净残值率(%)"),
        QStringLiteral("净残值"),       QStringLiteral("月折旧额"),     QStringLiteral("入账日期"),
        QStringLiteral("部门名称"),     QStringLiteral("单位名称"),     QStringLiteral("产权单位"),
        QStringLiteral("责任人"),       QStringLiteral("使用人"),       QStringLiteral("资产用途"),
        QStringLiteral("资产来源"),     QStringLiteral("折旧方法"),     QStringLiteral("保修天数"),
    };
    return texts;
}

// Has three results: nullopt with *error when the query fails, an empty text with *refusal when
// the category cannot be used, and otherwise the category's id. Callers must test for nullopt
// before they look at the text.
std::optional<QString> FindStandardStyle(Connection& conn, const QString& name, QString* refusal, QString* error)
{
    QString id;
    QVariant tip;
    bool found = false;
    // Where several categories share the name, the order by fStyleID with a limit of one row takes
    // the first id.
    const bool ok = conn.select(QStringLiteral("SELECT fStyleID, fStyleTip FROM tStyle WHERE fStyleName = ? ORDER BY fStyleID") +
                                    conn.dialect().limit(1),
                                {name}, [&](QSqlQuery& q) {
                                    if (q.next()) {
                                        found = true;
                                        id = q.value(0).toString();
                                        tip = q.value(1);
                                    }
                                    return true;
                                });
    if (!ok) {
        *error = conn.lastError();
        return std::nullopt;
    }
    if (!found) {
        *refusal = Tr2("资产类别: %1 在国家标准分类中无法找到!", "The category %1 is not in the national standard classification!")
                       .arg(name);
        return QString();
    }
    // Only a tip of 1 marks a category that may hold assets; a NULL tip converts to 0 and is
    // refused like any other value.
    if (tip.toInt() != 1) {
        *refusal = Tr2("资产类别: %1 不是国家标准分类的最末层分类!",
                       "The category %1 is not of the national standard's lowest level!")
                       .arg(name);
        return QString();
    }
    return id;
}

// Reads the lines first, fetches the held numbers for all of them together, and then tests line by
// line, going on after a failure so that one pass reports every faulty line. It writes nothing to
// the database.
StandardCheck CheckStandardSheet(Connection& conn, const SheetData& sheet, bool split, const PassListener& listener)
{
    StandardCheck check;
    const StandardColumns c = standardColumns(sheet);
    QStringList missing;
    // 保修天数 is the one column a sheet may lack; its text then reads as empty and the import stores
    // 0 days.
    for (int f = 0; f < StandardFieldCount; ++f)
        if (f != StService && c.at[size_t(f)] == 0)
            missing << StandardHeaderTexts()[f];
    if (!missing.isEmpty()) {
        check.formatError = Tr2("缺少列：%1", "Columns missing: %1").arg(missing.join(Tr2("、", ", ")));
        return check;
    }
    // Row 1 holds the headers. A row with no 资产类别编号 is passed over without a message, and
    // check.lines and check.keys stay parallel for the loop below.
    for (int row = 2; row <= sheet.rowCount(); ++row)
        if (!c.text(sheet, row, StCode).isEmpty()) {
            check.lines << row;
            check.keys << c.text(sheet, row, StOldCode);
        }
    if (check.lines.isEmpty()) {
        check.noData = true;
        return check;
    }
    QSet<QString> held;
    QString error;
    if (!loadHeldSerials(conn, check.keys, &held, &error)) {
        // formatError also carries a database failure, since without the held numbers no line can
        // be judged.
        check.formatError = error;
        return check;
    }
    QHash<QString, int> firstRow; // 资产原编码 -> sheet row of its first line
    for (qsizetype n = 0; n < check.lines.size(); ++n) {
        // Called at the start of a turn with the number of lines already finished; the call after
        // the loop reports the last one, and a false there stops the check too.
        if (n > 0 && listener.rowDone && !listener.rowDone(int(n))) {
            check.stopped = true;
            return check;
        }
        const int row = check.lines[n];
        const QString code = check.keys[n];
        QString message = standardRowFault(c, sheet, row, split);
        // Each further test runs only while the message is empty, so a line gets one message. A
        // repeat within the sheet is reported ahead of a number the register holds.
        if (message.isEmpty())
            message = standardInexactAmount(conn, c, sheet, row, split);
        if (message.isEmpty() && firstRow.contains(code))
            message = Tr2("'资产原编码' 与Excel第%1行重复", "'资产原编码' repeats Excel row %1").arg(firstRow.value(code));
        if (message.isEmpty() && held.contains(code))
            message = standardHeldText(code);
        // The number is noted even when its line failed, so a later repeat still names the first
        // row. With the same number in rows 5, 8 and 9, rows 8 and 9 both point to row 5.
        if (!code.isEmpty() && !firstRow.contains(code))
            firstRow.insert(code, row);
        if (!message.isEmpty()) {
            ++check.failedRows;
            // Notes count data rows, so sheet row 2 is reported as 1.
            if (listener.note)
                listener.note({row - 1, code, message, PassNote::Failure});
        }
    }
    if (listener.rowDone && !listener.rowDone(int(check.lines.size()))) {
        check.stopped = true;
        return check;
    }
    check.passed = check.failedRows == 0;
    return check;
}

namespace {

// A line the first pass accepted: its category, how many assets it makes and
// its base data (keeper, site, department, right, user, use, purchase).
struct StandardLine {
    // The sheet row, with the header as row 1; writeLines() reads the line's cells again through
    // it.
    int row = 0;
    QString styleId;
    // The number of assets to write: the quantity of a split line, otherwise 1.
    qint64 shareCount = 1;
    // Ids read by position in lineValues(), 0 for the keeper up to 6 for the purchase mode.
    QVariantList base;
};

// One run of the national-standard import, a step per member: the refusals and
// base data of every line first, then the numbers drawn in blocks, then the
// assets written many to a statement.
class StandardImport : ImportRun<StandardOutcome> {
public:
    // The context, sheet and listener are held by reference and must outlive the run. The columns
    // are looked up once, here.
    StandardImport(ImportContext& ctx, const SheetData& sheet, bool split, const PassListener& listener)
        : ctx_(ctx), conn_(ctx.conn), sheet_(sheet), split_(split), listener_(listener), c_(standardColumns(sheet)),
          family_(ctx.conn, ctx.assetStyle), standard_(ctx.assetStyle == QLatin1String("STANDARD"))
    {
    }

    // Makes one run only: the lines, counts and positions gathered in the members are never reset.
    StandardOutcome run()
    {
        // Tested ahead of the transaction, so a sheet with a faulty line is turned away before any
        // write begins.
        if (!verifySheet())
            return out_;
        Transaction tx(conn_, Transaction::Immediate);
        if (!begin(conn_, tx, true))
            return out_;
        // The steps depend on each other from left to right: the held numbers decide which lines
        // are accepted, the accepted lines give the counts to draw, and the drawn numbers are
        // handed out while writing. The first step that returns false ends the run.
        if (!readLines() || !acceptLines() || !drawNumbers() || !writeLines())
            return out_;
        // Each category's counter goes above the highest former number written in it.
        for (auto h = highestOfStyle_.cbegin(); h != highestOfStyle_.cend(); ++h)
            if (!family_.RaiseStyleBarcodeMaxIdAfterHead(h.key(), NumberText(*h)))
                return dbFailed(family_.lastError());
        if (!tx.commit())
            return dbFailed(conn_.lastError());
        // Rows without a 资产类别编号 are counted apart while reading and join the skipped total only
        // when the run has committed.
        out_.skippedRows += out_.emptyCodeRows;
        out_.result = ImportOutcome::Done;
        // The notes reach the listener in sheet order once the import has committed.
        std::stable_sort(out_.rows.begin(), out_.rows.end(),
                         [](const PassNote& a, const PassNote& b) { return a.dataRow < b.dataRow; });
        if (listener_.note)
            for (const PassNote& n : out_.rows)
                listener_.note(n);
        return out_;
    }

private:
    QString text(int row, int field) const { return c_.text(sheet_, row, field); }
    // Collects the note instead of sending it, because the first pass writes warnings for skipped
    // lines before the second pass writes the results of the others.
    void note(int row, const QString& key, const QString& message, PassNote::Kind kind)
    {
        out_.rows.push_back({row - 1, key, message, kind});
    }

    // Returns false so that a step can return it directly and end the chain in run().
    bool stopped()
    {
        rolledBack(ImportOutcome::Stopped);
        return false;
    }

    // Every line must pass the check's tests under the split this import runs
    // with: a line the import cannot write is never counted as imported.
    bool verifySheet()
    {
        // Unlike the check, this ends at the first faulty line. Repeated and held numbers are not
        // tested here; acceptLines() skips those lines with a warning instead of stopping the run.
        for (int row = 2; row <= sheet_.rowCount(); ++row) {
            if (text(row, StCode).isEmpty())
                continue;
            QString fault = standardRowFault(c_, sheet_, row, split_);
            if (fault.isEmpty())
                fault = standardInexactAmount(conn_, c_, sheet_, row, split_);
            if (!fault.isEmpty())
                return rowStoppedAt(row, fault);
        }
        return true;
    }

    // The lines the check read (every row with a 资产类别编号) and the register's
    // numbers among theirs.
    bool readLines()
    {
        // Fills lines_ and codes_ side by side, so the same index gives a line's sheet row and its
        // former number.
        for (int row = 2; row <= sheet_.rowCount(); ++row) {
            if (text(row, StCode).isEmpty()) {
                ++out_.emptyCodeRows;
                continue;
            }
            lines_ << row;
            codes_ << text(row, StOldCode);
        }
        QString error;
        return loadHeldSerials(conn_, codes_, &held_, &error) || dbStopped(error);
    }

    // The category of a line under the national scheme: its id, or "" with
    // *refusal. False on a database failure.
    bool standardStyleOf(const QString& styleName, QString* styleId, QString* refusal)
    {
        // Each category name is looked up once per run, and a refusal is remembered like an id, so
        // a hundred lines of one unknown category cost one query.
        auto hit = standardStyles_.constFind(styleName);
        if (hit == standardStyles_.cend()) {
            QString error;
            const std::optional<QString> id = FindStandardStyle(conn_, styleName, refusal, &error);
            if (!id)
                return dbStopped(error);
            // The mark U+001F in front tells a stored refusal from an id, as both share one text
            // value; the mark is cut off again before the message is used.
            hit = standardStyles_.insert(styleName, id->isEmpty() ? QChar(0x1F) + *refusal : *id);
        }
        if (hit->startsWith(QChar(0x1F)))
            *refusal = hit->mid(1);
        else
            *styleId = *hit;
        return true;
    }

    // First pass: refusals, categories and base data; nothing is drawn yet.
    bool acceptLines()
    {
        // Both grounds for refusal are tested before anything is created, so a skipped line leaves
        // no new category, keeper or department behind.
        accepted_.reserve(size_t(lines_.size()));
        for (qsizetype n = 0; n < lines_.size(); ++n) {
            const int row = lines_[n];
            const QString& code = codes_[n];
            const QString styleName = text(row, StStyleName);
            QString refusal;
            QString styleId;
            // The national scheme only accepts categories that exist already; under another scheme
            // the category may be created further down, after the test for held numbers.
            if (standard_ && !standardStyleOf(styleName, &styleId, &refusal))
                return false;
            if (refusal.isEmpty() && held_.contains(code))
                refusal = standardHeldText(code);
            if (!refusal.isEmpty()) {
                ++out_.skippedRows;
                note(row, code, refusal, PassNote::Warning);
                // A skipped line reports its progress here, an accepted one in writeLines(). A
                // stop asked for at the last line is ignored, as no line is left to leave out.
                if (listener_.rowDone && !listener_.rowDone(int(n + 1)) && n + 1 < lines_.size())
                    return stopped();
                continue;
            }
            if (!standard_) {
                const std::optional<QString> id = family_.CreateStyleNoNewIdNumber(text(row, StCode), styleName);
                if (!id)
                    return dbStopped(family_.lastError());
                // An empty id means that the category could not be made; this stops the import at
                // the row and does not merely skip the line.
                if (id->isEmpty())
                    return rowStoppedAt(row, Tr2("资产类别无法建立：%1", "The category cannot be made: %1").arg(styleName));
                styleId = *id;
            }
            // With splitting on, a quantity of 3 gives a shareCount of 3; with it off, the line
            // stays one asset and the quantity goes into fNumber.
            StandardLine line{row, styleId, split_ ? ParseImportWholeNumber(text(row, StQuantity)).value_or(0) : 1, {}};
            if (!lookUpBaseData(&line))
                return dbStopped(family_.lastError());
            // An accepted number counts as held from now on, so a second line with the same number
            // is skipped just like one already in the register.
            held_.insert(code);
            // Adds up what drawNumbers() must fetch: split lines of 3 and 2 units in one category
            // ask for 5 barcodes in a single draw.
            countOfStyle_[styleId] += line.shareCount;
            accepted_.push_back(std::move(line));
        }
        return true;
    }

    bool lookUpBaseData(StandardLine* line)
    {
        auto t = [&](int field) { return text(line->row, field); };
        const QString keeper = t(StKeeper);
        // The order here fixes the positions in line->base, which lineValues() reads by index. A
        // keeper of blanks only gets an empty id without a lookup. All seven lookups run before
        // the first result is tested.
        const std::optional<QString> ids[7] = {
            keeper.trimmed().isEmpty() ? std::optional<QString>(QString()) : family_.FindOrCreateKeeper(keeper),
            family_.FindOrCreateStoreSite(t(StSite)),
            family_.FindOrCreateDepartment(t(StDepartment)),
            family_.FindOrCreatePropertyRight(t(StRight)),
            family_.FindOrCreateKeeper(t(StUser)),
            family_.FindOrCreateUseOfAsset(t(StUse)),
            family_.GetPurchaseModeId(t(StSource)),
        };
        for (const std::optional<QString>& id : ids) {
            if (!id)
                return false;
            line->base << *id;
        }
        return true;
    }

    // The numbers, each counter drawn once: barcodes by category id, then the ids.
    bool drawNumbers()
    {
        QString error;
        qint64 total = 0;
        // The map is walked in order of category id, so runs that need the same counters take them
        // in the same order.
        for (const auto& [styleId, count] : countOfStyle_) {
            total += count;
            if (count == 0)
                continue;
            QStringList drawn = DrawBarcodes(conn_, styleId, ctx_.assetStyle, int(count), &error);
            // A short draw fails the run, because writeLines() takes barcodes by index and relies
            // on there being one for each asset.
            if (drawn.size() != count)
                return dbStopped(error.isEmpty() ? Tr2("无法取得资产条码", "No barcode could be drawn") : error);
            barcodes_.insert(styleId, drawn);
        }
        assetIds_ = total > 0 ? DrawSerialNos(conn_, QStringLiteral("tAssetsStock"), int(total), &error) : QStringList();
        // When every line was skipped the total is 0, the empty list matches it, and the run goes
        // on to commit without assets.
        return assetIds_.size() == total || dbStopped(error.isEmpty() ? Tr2("无法取得资产编号", "No asset number could be drawn") : error);
    }

    // Second pass: the assets of every accepted line.
    bool writeLines()
    {
        // Follows accepted_ in order and hands out the drawn numbers as it goes, so it needs
        // exactly the counts that acceptLines() added up.
        ImportedAssetWriter writer(ctx_);
        int position = 0;
        for (const StandardLine& line : accepted_) {
            const QString code = text(line.row, StOldCode);
            // Worked out once per line; the shares of a split line differ only in the first two
            // values, which the loop overwrites.
            QVariantList values = lineValues(line);
            for (qint64 k = 0; k < line.shareCount; ++k) {
                // Ids run on across all lines, while barcodes are counted per category. After a
                // line of 3 in one category, its next line starts at barcode index 3, and a line
                // of another category starts at 0.
                values[0] = assetIds_[nextId_++];
                values[1] = barcodes_[line.styleId][usedOfStyle_[line.styleId]++];
                if (!writer.add(standardColumnList(), values, {line.row, code, StandardHeaderTexts()[StOldCode]}))
                    return writeStopped(writer.fault());
                ++out_.assets;
            }
            if (line.shareCount > 0) {
                // Keeps the largest leading number of the former numbers by category; run() raises
                // each category's counter from it after the last line, so later draws start above
                // the imported numbers.
                const double lead = LeadingImportNumber(code);
                auto h = highestOfStyle_.find(line.styleId);
                if (h == highestOfStyle_.end())
                    highestOfStyle_.insert(line.styleId, lead);
                else if (lead > *h)
                    *h = lead;
            }
            ++out_.importedRows;
            note(line.row, code,
                 line.shareCount > 0 ? Tr2("完成", "Done") : Tr2("数量为0，没有导入资产", "A quantity of 0: no asset imported"),
                 line.shareCount > 0 ? PassNote::Done : PassNote::Warning);
            ++position;
            // Progress counts accepted lines only. A stop rolls back what was written so far, but
            // after the last line it has no effect and the import completes.
            if (listener_.rowDone && !listener_.rowDone(position) && position < int(accepted_.size()))
                return stopped();
        }
        // Rows may still be waiting in the writer, so the step succeeds only if finish() does.
        return writer.finish() || writeStopped(writer.fault());
    }

    static const QStringList& standardColumnList()
    {
        // lineValues() returns its values by position in this list, so a column added, removed or
        // moved here needs the same change there.
        static const QStringList columns = {
            "fAssetId", "fBarCode", "foldAssetId", "fStyleId", "fSerial", "fBriefDscp", "fMoney", "fMonthDepreciation",
            "fNumber", "fKeeperId", "fStoreSiteId", "fDepartId", "fPropertyRightID", "fActiveUserId", "fUseOfAssetId",
            "fOrderDate", "fAccountDate", "fPurchaseId", "fPurchaseNo", "fModSpec", "fInvoice", "fRemainPrice",
            "fAddBatchNo", "fOverState", "fFixYears", "fMonths", "fRemain", "fTotalDepreciation", "fAccountNo",
            "fAccount", "fParentAssetID", "fAssetType", "fService", "fCycDays", "fUseStatus", "fDepreciationSn",
            "fStartDepreciationTime", "fNextDepreciationTime", "fEndDepreciationTime", "fDepreciationType", "fUserId",
            "fUserName", "fDate", "fDepreciationEnd", "fRemark", "fSpecMod"};
        return columns;
    }

    // The values of each asset of the line, in standardColumnList()'s order; the
    // asset id and barcode, first, are each asset's own.
    QVariantList lineValues(const StandardLine& line) const
    {
        auto t = [&](int field) { return text(line.row, field); };
        const QString code = t(StOldCode);
        const qint64 quantity = ParseImportWholeNumber(t(StQuantity)).value_or(0);
        const StandardAmounts a = standardAmounts(c_, sheet_, line.row, split_);
        // The life is kept in whole years and the months follow from it: 5 years give 60 months,
        // and a date in January 2024 then ends in January 2029.
        const int years = ImportLifeYears(ParseImportAmount(t(StYears))).value_or(0);
        const qint64 months = qint64(years) * 12;
        // Dereferenced without a test, as are the service days below, because verifySheet() has
        // already turned away any line where they do not parse.
        const QDate date = *ParseImportDate(t(StDate));
        const QVariant service = t(StService).isEmpty() ? QVariant(0) : QVariant(*ParseImportWholeNumber(t(StService)));
        const Dialect& d = conn_.dialect();
        const QVariant dateValue = d.dateParam(date);
        const QVariant remainPrice = a.remainPrice ? a.remainPrice->toValue()
                                                   : QVariant(QMetaType::fromType<double>());
        // The former number goes into both foldAssetId and fSerial, and fSerial is what later
        // imports search for held numbers. 资产名称 is cut to 50 characters. fAccount turns on the
        // stored amount of 2000.00: a cell of 100.00 with a quantity of 20 gives "1" unsplit, but
        // "0" for each asset when split.
        return {QVariant(), QVariant(), code, line.styleId, code, QString(), a.money.toValue(),
                a.monthly.toValue(), split_ ? qint64(1) : quantity, line.base[0], line.base[1],
                line.base[2], line.base[3], line.base[4], line.base[5], dateValue, dateValue, line.base[6], QString(),
                t(StName).left(50), QString(), remainPrice, QString(), 0, years, months,
                RateOfPercent(ParseImportNumber(t(StRate))), 0, QString(),
                a.money >= Money::fromCents(200000) ? QStringLiteral("1") : QStringLiteral("0"), QString(),
                QStringLiteral("1"), service, 0, QStringLiteral("1"), 0, NextMonthText(date),
                NewAssetNextDepreciationMonth(date, clock_.now.date(), clock_.lastPosted),
                MonthText(date.addMonths(int(months))), QStringLiteral("1"), ctx_.userId, ctx_.userName, dateValue,
                QStringLiteral("0"), QStringLiteral("折旧方法:") + t(StMethod), t(StSpecMod)};
    }

    ImportContext& ctx_;
    Connection& conn_;
    const SheetData& sheet_;
    const bool split_;
    const PassListener& listener_;
    const StandardColumns c_;
    ImportLookups family_;
    // Decides in acceptLines() whether a category must already exist in the national
    // classification or may be created.
    const bool standard_;
    QVector<int> lines_;
    QStringList codes_;
    // Former numbers that may not be used again: those found in the register, and those of the
    // lines accepted so far.
    QSet<QString> held_;
    QHash<QString, QString> standardStyles_; // name -> id or "\x1F" + refusal
    std::vector<StandardLine> accepted_;
    std::map<QString, qint64> countOfStyle_; // by category id: the draw order
    QHash<QString, QStringList> barcodes_;
    QStringList assetIds_;
    // How many of each category's drawn barcodes have been handed out, which is also the index of
    // the next one.
    QHash<QString, qsizetype> usedOfStyle_;
    qsizetype nextId_ = 0;
    QHash<QString, double> highestOfStyle_; // leading number of the highest 资产原编码 written
};

} // namespace

// Builds a fresh object for each call, so nothing gathered in one import reaches the next.
StandardOutcome ImportStandardRows(ImportContext& ctx, const SheetData& sheet, bool split, const PassListener& listener)
{
    return StandardImport(ctx, sheet, split, listener).run();
}

} // namespace temvora
