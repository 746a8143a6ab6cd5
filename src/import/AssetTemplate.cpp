// The asset template workbook: header table, version rule, check pass and row
// import. What the three versions read differs only by the masks of the header
// table; one row routine serves all three.
#include "import/AssetTemplate.h"

#include "core/Database.h"
#include "core/SerialNumbers.h"
#include "import/ImportLookups.h"
#include "import/ImportValues.h"
#include "platform/Workbook.h"
#include "register/DepreciationMonths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>
#include <QUrl>
#include <cmath>
#include <sys/stat.h>

namespace temvora {

namespace {

using C = TemplateColumn;

enum Read : unsigned {
    V10 = 1,
    V11 = 2,
    V12 = 4,
    All = V10 | V11 | V12,
    Later = V11 | V12,
    Optional = 8, // read when present (flags, photo), never required
};

struct HeaderSpec {
    const char* text;
    unsigned read;
};

// The 38 header texts in ColumnMap order, with the versions whose import reads them.
const HeaderSpec Headers[TemplateColumnCount] = {
    {"资产编号", All},      {"资产原编码", All},      {"资产名称", All},        {"供应商", Later},
    {"规格型号", All},      {"资产类别编号", All},    {"资产类别名称", All},    {"入账日期", All},
    {"资产原值", All},      {"累计折旧", Later},      {"资产数量", All},        {"年 限", All},
    {"净残值率(%)", All},   {"净残值", All},          {"月折旧额", All},        {"年折旧额", 0},
    {"使用部门", All},      {"保管人", All},          {"净 值", Later},         {"备注", All},
    {"存放地点", All},      {"购置方式", All},        {"采购编号", Later},      {"资产用途", All},
    {"使用人", All},        {"资产状态", Later},      {"使用部门编号", Optional}, {"存放地点编号", Optional},
    {"购置日期", V12},      {"生产商", V12},          {"运行环境", V12},        {"温度", V12},
    {"相对湿度", V12},      {"硬盘", Optional},       {"CPU", Optional},        {"内存", Optional},
    {"显示器", Optional},   {"照片", Optional},
};

unsigned versionBit(const QString& version)
{
    return version == QLatin1String("1.0") ? V10 : version == QLatin1String("1.1") ? V11 : V12;
}

QString cell(const SheetData& sheet, const TemplateLayout& layout, C column, int dataRow)
{
    const int c = layout.column(column);
    return c > 0 ? sheet.text(dataRow + 1, c) : QString();
}

QString quoted(C column)
{
    return QStringLiteral("'") + TemplateHeaderText(column) + QStringLiteral("'");
}

// A name counts as given when something but blanks remains.
bool given(const QString& name)
{
    return !name.trimmed().isEmpty();
}

bool isRegularFile(const QString& path, qint64* size)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    *size = qint64(st.st_size);
    return true;
}

constexpr qint64 PhotoLimitBytes = 10LL * 1024 * 1024;
constexpr qint64 ImportLockKey = 0x54454D56494D50LL; // one import at a time per database

} // namespace

const std::array<QString, TemplateColumnCount>& TemplateHeaderTexts()
{
    static const std::array<QString, TemplateColumnCount> texts = [] {
        std::array<QString, TemplateColumnCount> t;
        for (int i = 0; i < TemplateColumnCount; ++i)
            t[size_t(i)] = QString::fromUtf8(Headers[i].text);
        return t;
    }();
    return texts;
}

QString TemplateHeaderText(TemplateColumn column)
{
    return TemplateHeaderTexts()[size_t(column)];
}

TemplateLayout ReadTemplateLayout(const SheetData& sheet)
{
    TemplateLayout layout;
    const auto& texts = TemplateHeaderTexts();
    for (int c = 1; c <= sheet.columnCount(); ++c) {
        const QString header = sheet.text(1, c);
        for (int i = 0; i < TemplateColumnCount; ++i)
            if (header == texts[size_t(i)])
                layout.columnMap[size_t(i)] = c; // the rightmost wins
    }
    const bool supplier = layout.column(C::Supplier) > 0;
    layout.version = !supplier ? QStringLiteral("1.0")
                     : layout.column(C::Manufacturer) > 0 ? QStringLiteral("1.2")
                                                          : QStringLiteral("1.1");
    layout.hasDepartmentCode = layout.column(C::DepartmentCode) > 0;
    layout.hasStoreSiteCode = layout.column(C::SiteCode) > 0;
    layout.hasComputerColumns = layout.column(C::Disk) > 0;
    return layout;
}

QStringList MissingTemplateHeaders(const TemplateLayout& layout)
{
    const unsigned bit = versionBit(layout.version);
    QStringList missing;
    for (int i = 0; i < TemplateColumnCount; ++i) {
        bool needed = (Headers[i].read & bit) != 0;
        // The computer attributes are read as a group once "硬盘" is there.
        if (bit == V12 && layout.hasComputerColumns && (C(i) == C::Cpu || C(i) == C::Memory || C(i) == C::Monitor))
            needed = true;
        if (needed && layout.columnMap[size_t(i)] == 0)
            missing << TemplateHeaderTexts()[size_t(i)];
    }
    return missing;
}

QString TemplatePhotoPath(const SheetData& sheet, int row, int column, const QString& workbookFolder, QString* problem)
{
    problem->clear();
    QString path;
    if (sheet.hasHyperlink(row, column)) {
        const QString link = sheet.hyperlink(row, column).trimmed();
        const QUrl url(link);
        if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0) {
            path = url.toLocalFile();
        } else if (url.scheme().isEmpty() || url.scheme().size() == 1) {
            path = link; // a plain path (a one-letter "scheme" is a drive)
        } else {
            *problem = QStringLiteral("照片链接不是文件");
            return QString();
        }
    } else {
        path = sheet.text(row, column);
    }
    if (path.isEmpty())
        return QString();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isRelativePath(path))
        path = QDir(workbookFolder).filePath(path);
    qint64 size = 0;
    if (!QFileInfo::exists(path))
        *problem = QStringLiteral("照片找不到");
    else if (!isRegularFile(path, &size))
        *problem = QStringLiteral("照片不是普通文件");
    else if (size >= PhotoLimitBytes)
        *problem = QStringLiteral("照片超过10 MB");
    return path;
}

// --- the check pass --------------------------------------------------------------------

namespace {

QString missingHeadersText(const QStringList& missing)
{
    return QStringLiteral("工作表缺少导入所需的列：'%1'").arg(missing.join(QStringLiteral("'、'")));
}

// What is wrong with data row r under these options, in the order the check
// reports it; empty when the import can convert and write the row. The check
// lists these, and the import tests them again under the options it runs with.
QStringList templateRowFaults(const SheetData& sheet, const TemplateLayout& layout, const TemplateOptions& options,
                              const QString& workbookFolder, int r)
{
    QStringList faults;
    const bool later = layout.version != QLatin1String("1.0");
    const bool v12 = layout.version == QLatin1String("1.2");
    struct Presence {
        C column;
        const char* message;
    };
    static const Presence presence[] = {
        {C::Name, "'资产名称'为空"},          {C::StyleName, "'资产类别名称' 为空"}, {C::AccountDate, "'入账日期' 为空"},
        {C::Money, "'资产原值' 为空"},        {C::Quantity, "'资产数量' 为空"},      {C::Years, "'年 限' 为空"},
        {C::RemainRate, "'净残值率(%)' 为空"}, {C::Department, "'部门名称' 为空"},
    };
    for (const Presence& p : presence)
        if (cell(sheet, layout, p.column, r).isEmpty())
            faults << QString::fromUtf8(p.message);

    // The values the import converts.
    auto testDate = [&](C column) {
        const QString t = cell(sheet, layout, column, r);
        if (!t.isEmpty() && !ParseImportDate(t))
            faults << quoted(column) + QStringLiteral(" 不是日期");
    };
    testDate(C::AccountDate);
    if (v12)
        testDate(C::OrderDate);
    QList<C> amounts{C::Money, C::MonthDepreciation};
    if (later)
        amounts << C::TotalDepreciation;
    for (C column : amounts) {
        const QString t = cell(sheet, layout, column, r);
        if (!t.isEmpty() && !IsImportNumber(t))
            faults << quoted(column) + QStringLiteral(" 不是数字");
    }
    QList<C> leading{C::Years, C::RemainRate, C::RemainPrice};
    if (later)
        leading << C::Nav;
    for (C column : leading) {
        const QString t = cell(sheet, layout, column, r);
        bool found = false;
        LeadingImportNumber(t, &found);
        if (!t.trimmed().isEmpty() && !found)
            faults << quoted(column) + QStringLiteral(" 不是数字");
    }
    const QString quantity = cell(sheet, layout, C::Quantity, r);
    if (!quantity.isEmpty()) {
        const std::optional<qint64> q = ParseImportWholeNumber(quantity);
        if (!q)
            faults << QStringLiteral("'资产数量' 不是整数");
        else if (*q < 0 || (options.split && *q < 1))
            faults << (options.split ? QStringLiteral("'资产数量' 必须大于0") : QStringLiteral("'资产数量' 不能为负数"));
    }
    if (layout.column(C::Photo) > 0) {
        QString problem;
        TemplatePhotoPath(sheet, r + 1, layout.column(C::Photo), workbookFolder, &problem);
        if (!problem.isEmpty())
            faults << problem;
    }
    return faults;
}

} // namespace

TemplateCheck CheckTemplateSheet(const SheetData& sheet, const TemplateOptions& options, const QString& workbookFolder,
                                 const PassListener& listener)
{
    TemplateCheck out;
    out.layout = ReadTemplateLayout(sheet);
    const TemplateLayout& layout = out.layout;
    const QStringList missing = MissingTemplateHeaders(layout);
    if (!missing.isEmpty()) {
        out.formatError = missingHeadersText(missing);
        return out;
    }
    const int rows = sheet.rowCount() - 1;
    if (rows <= 0) {
        out.noData = true;
        return out;
    }
    bool ok = true;
    for (int r = 1; r <= rows; ++r) {
        const QString key = cell(sheet, layout, C::OldCode, r);
        const QStringList faults = templateRowFaults(sheet, layout, options, workbookFolder, r);
        if (listener.note)
            for (const QString& message : faults)
                listener.note({r, key, message, PassNote::Failure});
        if (!faults.isEmpty()) {
            ok = false;
            ++out.failedRows;
        }
        if (listener.rowDone && !listener.rowDone(r) && r < rows) {
            out.stopped = true;
            break;
        }
    }
    out.passed = ok && !out.stopped;
    return out;
}

// --- the month test ------------------------------------------------------------------------

std::optional<bool> CheckMonthNotDepreciated(Connection& conn, QString* error)
{
    const std::optional<QDateTime> now = GetServerNow(conn);
    if (!now) {
        *error = conn.lastError().isEmpty() ? QStringLiteral("无法读取服务器时间。") : conn.lastError();
        return std::nullopt;
    }
    const std::optional<QString> last = GetLastBalanceMonth(conn, error);
    if (!last)
        return std::nullopt;
    return now->toString(QStringLiteral("yyyy-MM")) > *last;
}

ImportClock ReadImportClock(Connection& conn, bool testMonth)
{
    ImportClock clock;
    if (testMonth) {
        const std::optional<bool> monthOk = CheckMonthNotDepreciated(conn, &clock.error);
        if (!monthOk)
            return clock;
        if (!*monthOk) {
            clock.result = ImportClock::MonthRefused;
            return clock;
        }
    }
    const std::optional<QDateTime> now = GetServerNow(conn);
    const std::optional<QString> lastPosted = GetLastBalanceMonth(conn, &clock.error);
    if (!now || !lastPosted) {
        if (clock.error.isEmpty())
            clock.error = QStringLiteral("无法读取服务器时间。");
        return clock;
    }
    clock.result = ImportClock::Ready;
    clock.now = *now;
    clock.lastPosted = *lastPosted;
    return clock;
}

// --- the row import ------------------------------------------------------------------------

QString ImportRowFaultText(int sheetRow, const QString& message)
{
    return QStringLiteral("Excel第%1行：%2").arg(sheetRow).arg(message);
}

QString ImportDatabaseFaultText(const QString& databaseText)
{
    return databaseText;
}

bool LockForImport(Connection& conn)
{
    if (!conn.isPostgres())
        return true; // BEGIN IMMEDIATE already holds the write lock
    // One import at a time, and a depreciation posting (which locks the month
    // table exclusively) waits until this import has committed.
    return conn.exec(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {ImportLockKey}) &&
           conn.exec(QStringLiteral("LOCK TABLE tBalanceHistory IN SHARE MODE"));
}

bool InsertImportedAsset(Connection& conn, const ImportedAssetRow& row, QString* error)
{
    // Rows of one import share their column list, so the statement text is made
    // once per list (and the connection keeps its prepared statement).
    thread_local QStringList lastColumns;
    thread_local QString lastSql;
    if (lastSql.isEmpty() || row.columns != lastColumns) {
        const QString marks = SqlPlaceholders(row.columns.size());
        lastSql = QStringLiteral("INSERT INTO tAssetsStock (%1) VALUES (%2)").arg(row.columns.join(QLatin1Char(',')), marks);
        lastColumns = row.columns;
    }
    if (conn.exec(lastSql, row.values)) {
        conn.noteRowsAdded(QStringLiteral("tAssetsStock"), 1);
        return true;
    }
    *error = conn.lastError();
    return false;
}

namespace {

// The values of an index column (lower case) that the register already holds,
// among those the sheet names, read in chunks before the rows are imported; the
// import adds each value it stores. An empty value is no identity.
class HeldValues {
public:
    bool load(Connection& conn, const char* column, const QStringList& values, QString* error)
    {
        QSet<QString> wanted;
        for (const QString& v : values)
            if (!v.trimmed().isEmpty())
                wanted.insert(v);
        return SelectForValues(
            conn, QStringLiteral("SELECT %2 FROM tAssetsStock WHERE lower(%2) IN (%1)").replace(QLatin1String("%2"), QLatin1String(column)),
            QStringList(wanted.cbegin(), wanted.cend()), QStringLiteral("lower(?)"),
            [&](QSqlQuery& q) { held_.insert(q.value(0).toString().toLower()); }, error);
    }
    bool holds(const QString& value) const { return !value.trimmed().isEmpty() && held_.contains(value.toLower()); }
    void add(const QString& value)
    {
        if (!value.trimmed().isEmpty())
            held_.insert(value.toLower());
    }

private:
    QSet<QString> held_;
};

// ceil(nav / monthly), worked in cents so 1.1 / 0.1 gives 11.
qint64 remainingMonths(double nav, double monthly)
{
    const qint64 a = std::llround(nav * 100);
    const qint64 b = std::llround(monthly * 100);
    if (b == 0)
        return 0;
    qint64 q = a / b;
    if ((a % b != 0) && ((a > 0) == (b > 0)))
        ++q;
    return q;
}

// The asset keys and barcodes of one import. The first number of a counter is
// drawn the ordinary way (which checks the counter row, starts a new year and
// locks the row until the import's transaction ends); the rest are counted on
// here and the counters written once at the end, so an import of ten thousand
// assets does not update the same two rows ten thousand times each. Nothing
// else can draw from these counters meanwhile: their rows stay locked.
class ImportNumbers {
public:
    ImportNumbers(Connection& conn, const QString& assetStyle) : conn_(conn), assetStyle_(assetStyle) {}

    QString nextAssetId(QString* error)
    {
        if (!assetStarted_) {
            const QString first = GetNextSerialNo(conn_, QStringLiteral("tAssetsStock"), true, error);
            if (first.isEmpty())
                return first;
            const Recordset rs = conn_.query(QStringLiteral("SELECT SN_NoHead, sn_long, Sn_Year, SN_Index FROM T_SysNo "
                                                            "WHERE lower(SN_TableName) = lower('tAssetsStock')"));
            if (!rs.isOpen() || rs.recordCount() == 0) {
                *error = rs.error();
                return QString();
            }
            prefix_ = rs.text(QStringLiteral("SN_NoHead"));
            length_ = int(std::lround(rs.number(QStringLiteral("sn_long"), 0)));
            year_ = rs.text(QStringLiteral("Sn_Year")).trimmed().rightJustified(2, QLatin1Char('0'));
            counter_ = rs.integer(QStringLiteral("SN_Index"), 0);
            assetStarted_ = true;
            return first;
        }
        bool fits = false;
        const QString id = FormatSerialNo(prefix_, length_, year_, ++counter_, &fits);
        if (!fits)
            *error = QStringLiteral("资产编号长度不足以容纳前缀和年份！");
        assetDirty_ = true;
        return fits ? id : QString();
    }

    QString nextBarcode(const QString& styleId, QString* error)
    {
        auto it = styles_.find(styleId);
        if (it == styles_.end()) {
            const QString first = GetNextBarcode(conn_, styleId, assetStyle_, error);
            if (first.isEmpty())
                return first;
            const Recordset rs =
                conn_.query(QStringLiteral("SELECT fBarCodeHead, fBarCodeMaxID FROM tStyle WHERE fStyleID = ?"), {styleId});
            if (!rs.isOpen() || rs.recordCount() == 0) {
                *error = rs.error();
                return QString();
            }
            styles_.insert(styleId, {rs.text(QStringLiteral("fBarCodeHead")), rs.integer(QStringLiteral("fBarCodeMaxID"), 1),
                                     false, {}, 0});
            return first;
        }
        const bool standard = assetStyle_ == QLatin1String("STANDARD");
        for (;;) {
            if (it->counter >= it->checkedTo && !readTaken(*it, standard, error))
                return QString();
            const QString code = FormatBarcode(it->head, it->counter, standard);
            ++it->counter;
            it->dirty = true;
            if (!it->taken.contains(code))
                return code;
        }
    }

    // Writes the counters back; part of the import's transaction.
    bool finish(QString* error)
    {
        if (assetDirty_ && !conn_.exec(QStringLiteral("UPDATE T_SysNo SET SN_Index = ? "
                                                      "WHERE lower(SN_TableName) = lower('tAssetsStock')"),
                                       {counter_})) {
            *error = conn_.lastError();
            return false;
        }
        for (auto it = styles_.cbegin(); it != styles_.cend(); ++it)
            if (it->dirty && !conn_.exec(QStringLiteral("UPDATE tStyle SET fBarCodeMaxID = ? WHERE fStyleID = ?"),
                                         {it->counter, it.key()})) {
                *error = conn_.lastError();
                return false;
            }
        return true;
    }

private:
    struct Style {
        QString head;
        qint64 counter = 1; // the next one to try
        bool dirty = false;
        QSet<QString> taken;  // candidates the register already holds
        qint64 checkedTo = 0; // candidates below this counter have been looked up
    };

    // Looks the next 500 candidate barcodes up in the register, in one statement.
    bool readTaken(Style& style, bool standard, QString* error)
    {
        constexpr int Ahead = 500;
        QStringList codes;
        for (qint64 c = style.counter; c < style.counter + Ahead; ++c)
            codes << FormatBarcode(style.head, c, standard);
        if (!SelectForValues(conn_, QStringLiteral("SELECT fBarCode FROM tAssetsStock WHERE fBarCode IN (%1)"), codes,
                             QStringLiteral("?"), [&](QSqlQuery& q) { style.taken.insert(q.value(0).toString()); },
                             error))
            return false;
        style.checkedTo = style.counter + Ahead;
        return true;
    }
    Connection& conn_;
    QString assetStyle_;
    bool assetStarted_ = false;
    bool assetDirty_ = false;
    QString prefix_;
    int length_ = 10;
    QString year_;
    qint64 counter_ = 0;
    QHash<QString, Style> styles_;
};

} // namespace

ImportOutcome ImportTemplateRows(ImportContext& ctx, const SheetData& sheet, const TemplateLayout& layout,
                                 const TemplateOptions& options, const QString& workbookFolder,
                                 const PassListener& listener)
{
    ImportOutcome out;
    Connection& conn = ctx.conn;
    const int rows = sheet.rowCount() - 1;
    const bool later = layout.version != QLatin1String("1.0");
    const bool v12 = layout.version == QLatin1String("1.2");
    auto note = [&](int row, const QString& key, const QString& message, PassNote::Kind kind) {
        out.rows.push_back({row, key, message, kind});
        if (listener.note)
            listener.note(out.rows.back());
    };
    auto failed = [&](const QString& error) {
        out = ImportOutcome();
        out.result = ImportOutcome::Failed;
        out.error = error;
        return out;
    };
    auto rowFailed = [&](const QString& message, int row) {
        failed(ImportRowFaultText(row + 1, message));
        out.faultRow = row;
        out.rowFault = message;
        return out;
    };

    // The sheet must still be laid out as the check read it, and every row must
    // pass the check's tests under the options this import runs with: a row the
    // import cannot write is never counted as imported.
    const TemplateLayout current = ReadTemplateLayout(sheet);
    if (current.version != layout.version || current.columnMap != layout.columnMap)
        return failed(QStringLiteral("工作表的表头与检查时不同，请重新检查！"));
    if (const QStringList missing = MissingTemplateHeaders(layout); !missing.isEmpty())
        return failed(missingHeadersText(missing));
    for (int r = 1; r <= rows; ++r)
        if (const QStringList faults = templateRowFaults(sheet, layout, options, workbookFolder, r); !faults.isEmpty())
            return rowFailed(faults.first(), r);

    // The category-code question comes before the transaction, so no answer is
    // ever awaited while the database is locked.
    QSet<int> longCodes;
    for (int r = 1; r <= rows; ++r) {
        if (cell(sheet, layout, C::StyleCode, r).size() < 10)
            continue;
        if (listener.askCategoryCode && !listener.askCategoryCode(r)) {
            out.result = ImportOutcome::Cancelled;
            return out;
        }
        longCodes.insert(r);
    }

    Transaction tx(conn, Transaction::Immediate);
    // Whatever ends the import early undoes all of it.
    auto rolledBack = [&](ImportOutcome::Result result) {
        tx.rollback();
        out = ImportOutcome();
        out.result = result;
        return out;
    };
    auto dbFailed = [&](const QString& error) {
        tx.rollback();
        return failed(ImportDatabaseFaultText(error));
    };
    auto valuesFailed = [&](const QString& message, int row) {
        tx.rollback();
        return rowFailed(message, row);
    };
    if (!tx.isActive())
        return dbFailed(conn.lastError());
    if (!LockForImport(conn))
        return dbFailed(conn.lastError());
    const ImportClock clock = ReadImportClock(conn, true);
    if (clock.result != ImportClock::Ready)
        return clock.result == ImportClock::Failed ? dbFailed(clock.error) : rolledBack(ImportOutcome::MonthRefused);
    QString error;

    ImportLookups family(conn, ctx.assetStyle);
    ImportNumbers numbers(conn, ctx.assetStyle);
    QStringList fixedColumns;
    bool recordColumns = true;
    HeldValues heldSerials;
    HeldValues heldOldCodes;
    {
        QStringList serials;
        QStringList oldCodes;
        for (int r = 1; r <= rows; ++r) {
            serials << cell(sheet, layout, C::AssetNo, r);
            oldCodes << cell(sheet, layout, C::OldCode, r);
        }
        if ((options.indexSerial && !heldSerials.load(conn, "fSerial", serials, &error)) ||
            (options.indexOldCode && !heldOldCodes.load(conn, "foldAssetId", oldCodes, &error)))
            return dbFailed(error);
    }
    const C computer[] = {C::Disk, C::Cpu, C::Memory, C::Monitor};

    for (int r = 1; r <= rows; ++r) {
        auto text = [&](C column) { return cell(sheet, layout, column, r); };
        auto skip = [&](const QString& barcode, const QString& message) {
            ++out.skippedRows;
            note(r, barcode, message, PassNote::Warning);
        };
        auto rowDone = [&]() { return !listener.rowDone || listener.rowDone(r); };

        // --- refusals, before anything is created or drawn ---------------------------
        const QString serial = text(C::AssetNo);
        const QString oldCode = text(C::OldCode);
        const QString styleName = text(C::StyleName);
        QString refusal;
        if (longCodes.contains(r))
            refusal = QStringLiteral("资产类别编号长度必须小于10位，未导入");
        else if (options.indexSerial && heldSerials.holds(serial))
            refusal = QStringLiteral("资产编号: %1已经存在数据库中!").arg(serial);
        else if (options.indexOldCode && heldOldCodes.holds(oldCode))
            refusal = QStringLiteral("资产原编码: %1已经存在数据库中!").arg(oldCode);
        if (!refusal.isEmpty()) {
            skip(QString(), refusal);
            if (!rowDone())
                break;
            continue;
        }
        // Extension columns of the row's category (version 1.2).
        QList<QPair<QString, QString>> extend;
        if (v12 && layout.hasComputerColumns) {
            const std::optional<QString> existing = family.FindStyleByName(styleName);
            if (!existing)
                return dbFailed(family.lastError());
            QString lacking;
            for (C column : computer) {
                const QString value = text(column);
                if (value.isEmpty())
                    continue;
                QString slot;
                if (!existing->isEmpty()) {
                    const std::optional<QString> s = family.GetExtendSlotColumn(*existing, TemplateHeaderText(column));
                    if (!s)
                        return dbFailed(family.lastError());
                    slot = *s;
                }
                if (slot.isEmpty()) {
                    lacking = TemplateHeaderText(column);
                    break;
                }
                extend << qMakePair(slot, value);
            }
            if (!lacking.isEmpty()) {
                skip(QString(), styleName + QStringLiteral(" 类型中未能找到扩展属性'%1'，请先添加!").arg(lacking));
                if (!rowDone())
                    break;
                continue;
            }
        }

        // --- the category, its barcode and the base data -----------------------------
        const std::optional<QString> styleId = family.CreateStyleNo(text(C::StyleCode), styleName);
        if (!styleId)
            return dbFailed(family.lastError());
        // The draw skips every barcode the register holds, so the barcode needs no
        // test of its own.
        QString barcode = numbers.nextBarcode(*styleId, &error);
        if (barcode.isEmpty())
            return dbFailed(error);

        auto lookup = [&](std::optional<QString> id, QVariant* into) {
            if (!id)
                return false;
            *into = *id;
            return true;
        };
        QVariant keeper, user, site, department, use, supplier, purchase, status, manufacturer;
        const QString keeperName = text(C::Keeper);
        const QString userName = text(C::User);
        const QString useName = text(C::Use);
        bool ok = (!given(keeperName) || lookup(family.FindOrCreateKeeper(keeperName), &keeper)) &&
                  lookup(family.FindOrCreateStoreSite(text(C::Site), later && layout.hasStoreSiteCode ? text(C::SiteCode) : QString()),
                         &site) &&
                  lookup(family.FindOrCreateDepartment(text(C::Department),
                                                       later && layout.hasDepartmentCode ? text(C::DepartmentCode) : QString()),
                         &department) &&
                  (!given(userName) || lookup(family.FindOrCreateKeeper(userName), &user)) &&
                  ((later && !given(useName)) || lookup(family.FindOrCreateUseOfAsset(useName), &use));
        if (ok && later && given(text(C::Supplier)))
            ok = lookup(v12 ? family.FindOrCreateManufacturer(text(C::Supplier), 2)
                            : family.FindOrCreateSupplier(text(C::Supplier)),
                        &supplier);
        ok = ok && lookup(family.GetPurchaseModeId(text(C::PurchaseMode)), &purchase);
        if (ok && later && given(text(C::Status)))
            ok = lookup(family.FindOrCreateAssetStatus(text(C::Status)), &status);
        if (ok && v12 && given(text(C::Manufacturer)))
            ok = lookup(family.FindOrCreateManufacturer(text(C::Manufacturer), 1), &manufacturer);
        if (!ok)
            return dbFailed(family.lastError());

        // --- the values ----------------------------------------------------------------
        const qint64 quantity = ParseImportWholeNumber(text(C::Quantity)).value_or(0);
        const qint64 copies = options.split ? quantity : 1;
        const double factor = options.split ? 1.0 : double(quantity);
        const QDate accountDate = ParseImportDate(text(C::AccountDate)).value_or(QDate());
        if (!accountDate.isValid())
            return valuesFailed(QStringLiteral("'入账日期' 不是日期"), r);
        const std::optional<QDate> orderDate = v12 ? ParseImportDate(text(C::OrderDate)) : std::optional<QDate>(accountDate);
        const double unitMoney = ParseImportNumber(text(C::Money));
        const double money = RoundTwoDecimals(unitMoney * factor);
        const double monthly = RoundTwoDecimals(ParseImportNumber(text(C::MonthDepreciation)) * factor);
        const double total = later ? RoundTwoDecimals(ParseImportNumber(text(C::TotalDepreciation)) * factor) : 0.0;
        const double remainPrice = RoundTwoDecimals(LeadingImportNumber(text(C::RemainPrice)) * factor);
        const double nav = RoundTwoDecimals(LeadingImportNumber(text(C::Nav)) * factor);
        const double years = RoundTwoDecimals(LeadingImportNumber(text(C::Years)));
        const qint64 months = std::llround(years * 12);
        const double rate = LeadingImportNumber(text(C::RemainRate)) / 100.0;
        const Dialect& d = conn.dialect();

        QByteArray picture;
        if (v12 && layout.column(C::Photo) > 0) {
            QString problem;
            const QString path = TemplatePhotoPath(sheet, r + 1, layout.column(C::Photo), workbookFolder, &problem);
            if (!problem.isEmpty())
                return valuesFailed(problem, r);
            if (!path.isEmpty()) {
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly))
                    return valuesFailed(QStringLiteral("照片无法读取：%1").arg(file.errorString()), r);
                picture = file.read(PhotoLimitBytes);
            }
        }

        ImportedAssetRow asset;
        // The fixed columns are named once per import; each asset adds its values.
        auto put = [&](const char* column, const QVariant& value) {
            if (recordColumns)
                fixedColumns << QLatin1String(column);
            asset.values << value;
        };
        const QVariant nullText(QMetaType::fromType<QString>());
        auto idOrNull = [&](const QVariant& v) { return v.isValid() ? v : QVariant(QString()); };
        for (qint64 k = 1; k <= copies; ++k) {
            if (k > 1) {
                barcode = numbers.nextBarcode(*styleId, &error);
                if (barcode.isEmpty())
                    return dbFailed(error);
            }
            const QString assetId = numbers.nextAssetId(&error);
            if (assetId.isEmpty())
                return dbFailed(error);
            asset = ImportedAssetRow();
            asset.values.reserve(fixedColumns.size() + 8);
            put("fAssetId", assetId);
            put("fBarCode", barcode);
            put("fStyleId", *styleId);
            put("fSerial", serial);
            put("fBriefDscp", QString());
            put("fMoney", money);
            put("fMonthDepreciation", monthly);
            put("fNumber", options.split ? 1 : quantity);
            put("fKeeperId", idOrNull(keeper));
            put("fStoreSiteId", site);
            put("fDepartId", department);
            put("fActiveUserId", idOrNull(user));
            put("fUseOfAssetId", idOrNull(use));
            if (later)
                put("fSupplierId", idOrNull(supplier));
            put("fOrderDate", orderDate ? d.dateParam(*orderDate) : nullText);
            put("fAccountDate", d.dateParam(accountDate));
            put("fPurchaseId", purchase);
            put("fPurchaseNo", later ? text(C::PurchaseNo) : QString());
            put("fModSpec", text(C::Name).left(50));
            put("fInvoice", QString());
            put("fRemainPrice", remainPrice);
            put("fAddBatchNo", QString());
            put("fOverState", 0);
            put("fFixYears", years);
            put("fMonths", months);
            put("fRemain", rate);
            put("fTotalDepreciation", total);
            put("fAccountNo", QString());
            put("fAccount", money >= 2000 ? QStringLiteral("1") : QStringLiteral("0"));
            put("fParentAssetID", QString());
            put("fAssetType", QStringLiteral("1"));
            put("fService", 0);
            put("fCycDays", 0);
            put("fUseStatus", QStringLiteral("1"));
            put("fDepreciationSn", 0);
            put("fStartDepreciationTime", NextMonthText(accountDate));
            put("fNextDepreciationTime", NewAssetNextDepreciationMonth(accountDate, clock.now.date(), clock.lastPosted));
            put("fEndDepreciationTime", MonthText(accountDate.addMonths(int(months))));
            put("fDepreciationType", QStringLiteral("1"));
            put("fUserId", ctx.userId);
            put("fUserName", ctx.userName);
            put("fDate", d.dateParam(accountDate));
            put("fDepreciationEnd", QStringLiteral("0"));
            put("fRemark", text(C::Remark));
            put("foldAssetId", oldCode);
            put("fSpecMod", text(C::SpecMod));
            if (later) {
                put("fAssetStatusId", idOrNull(status));
                put("fNAV", nav);
                put("fRemainMonth", remainingMonths(nav, monthly));
            }
            if (v12) {
                put("fManufId", idOrNull(manufacturer));
                put("fRuntimeEnvironment", text(C::Runtime));
                put("fTemperature", text(C::Temperature));
                put("fRelativeTemperature", text(C::Humidity));
            }
            recordColumns = false;
            asset.columns = fixedColumns;
            if (v12) {
                for (const auto& e : std::as_const(extend)) {
                    qsizetype at = -1;
                    for (qsizetype i = 0; i < asset.columns.size() && at < 0; ++i)
                        if (asset.columns[i].compare(e.first, Qt::CaseInsensitive) == 0)
                            at = i;
                    if (at >= 0)
                        asset.values[at] = e.second;
                    else {
                        asset.columns << e.first;
                        asset.values << e.second;
                    }
                }
                if (!picture.isEmpty()) {
                    asset.columns << QStringLiteral("fPicture");
                    asset.values << picture;
                }
            }
            if (!ctx.insert(conn, asset, &error))
                return dbFailed(error);
            ++out.assets;
        }
        ++out.importedRows;
        heldSerials.add(serial);
        heldOldCodes.add(oldCode);
        note(r, barcode, QStringLiteral("完成"), PassNote::Done);
        if (!rowDone() && r < rows)
            return rolledBack(ImportOutcome::Stopped);
    }
    if (out.importedRows + out.skippedRows < rows) // stopped on a skipped row
        return rolledBack(ImportOutcome::Stopped);
    if (!numbers.finish(&error))
        return dbFailed(error);
    if (!tx.commit())
        return dbFailed(conn.lastError());
    out.result = ImportOutcome::Done;
    return out;
}

} // namespace temvora
