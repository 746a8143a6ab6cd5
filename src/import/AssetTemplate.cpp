// The asset template workbook: header table, version rule, check pass and row
// import. What the three versions read differs only by the masks of the header
// table; one row routine serves all three.
#include "import/AssetTemplate.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/SerialNumbers.h"
#include "import/ImportLookups.h"
#include "import/ImportSteps.h"
#include "import/ImportValues.h"
#include "platform/Workbook.h"
#include "register/DepreciationMonths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>
#include <QUrl>
#include <algorithm>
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
            *problem = Tr2("照片链接不是文件", "The photo link names no file");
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
        *problem = Tr2("照片找不到", "The photo cannot be found");
    else if (!isRegularFile(path, &size))
        *problem = Tr2("照片不是普通文件", "The photo is not a regular file");
    else if (size >= PhotoLimitBytes)
        *problem = Tr2("照片超过10 MB", "The photo is larger than 10 MB");
    return path;
}

// --- the check pass --------------------------------------------------------------------

namespace {

QString missingHeadersText(const QStringList& missing)
{
    return Tr2("工作表缺少导入所需的列：'%1'", "The sheet lacks columns the import needs: '%1'")
        .arg(missing.join(Tr2("'、'", "', '")));
}

// The amounts of data row r as the import stores them, each per asset: the
// cell's amount, times the quantity where the row stays one asset of many units.
struct TemplateAmounts {
    Money money;
    Money monthly;
    Money total;
    Money remainPrice;
    Money nav;
    QStringList faults; // a cell that is no amount, or one beyond the columns
};

TemplateAmounts templateAmounts(const SheetData& sheet, const TemplateLayout& layout, const TemplateOptions& options,
                                int r)
{
    TemplateAmounts out;
    const bool later = layout.version != QLatin1String("1.0");
    const qint64 factor = options.split ? 1 : ParseImportWholeNumber(cell(sheet, layout, C::Quantity, r)).value_or(0);
    auto read = [&](C column, bool leading, Money* into) {
        const QString t = cell(sheet, layout, column, r);
        ImportAmount a = leading ? LeadingImportAmount(t) : ParseImportAmount(t);
        if (a.ok())
            a = ImportAmountTimes(a.value, factor);
        if (a.ok())
            *into = a.value;
        else
            out.faults << ImportAmountFaultText(quoted(column), a.fault);
        if (a.ok() && options.amountsAsDoubles && !a.value.keptByDouble())
            out.faults << ImportAmountInexactText(quoted(column));
    };
    read(C::Money, false, &out.money);
    read(C::MonthDepreciation, false, &out.monthly);
    if (later)
        read(C::TotalDepreciation, false, &out.total);
    read(C::RemainPrice, true, &out.remainPrice);
    if (later)
        read(C::Nav, true, &out.nav);
    return out;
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
            faults << ImportEmptyCellText(p.message);

    // The values the import converts.
    auto testDate = [&](C column) {
        const QString t = cell(sheet, layout, column, r);
        if (!t.isEmpty() && !ParseImportDate(t))
            faults << ImportNotDateText(quoted(column));
    };
    testDate(C::AccountDate);
    if (v12)
        testDate(C::OrderDate);
    faults << templateAmounts(sheet, layout, options, r).faults;
    QList<C> leading{C::Years, C::RemainRate, C::RemainPrice};
    if (later)
        leading << C::Nav;
    for (C column : leading) {
        const QString t = cell(sheet, layout, column, r);
        bool found = false;
        LeadingImportNumber(t, &found);
        if (!t.trimmed().isEmpty() && !found)
            faults << ImportNotNumberText(quoted(column));
        else if (column == C::Years && found && !ImportLifeYears(LeadingImportAmount(t)))
            faults << ImportLifeFaultText(quoted(column));
    }
    const QString quantity = cell(sheet, layout, C::Quantity, r);
    if (!quantity.isEmpty()) {
        const std::optional<qint64> q = ParseImportWholeNumber(quantity);
        if (!q)
            faults << Tr2("'资产数量' 不是整数", "'资产数量' is not a whole number");
        else if (*q < 0 || (options.split && *q < 1))
            faults << (options.split ? Tr2("'资产数量' 必须大于0", "'资产数量' must be greater than 0")
                                     : Tr2("'资产数量' 不能为负数", "'资产数量' cannot be negative"));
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
        *error = conn.lastError().isEmpty() ? Tr2("无法读取服务器时间。", "The server's time cannot be read.") : conn.lastError();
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
            clock.error = Tr2("无法读取服务器时间。", "The server's time cannot be read.");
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
    return Tr2("Excel第%1行：%2", "Excel row %1: %2").arg(QString::number(sheetRow), message);
}

QString ImportRowFaultText(int sheetRow, const QString& keyHeader, const QString& key, const QString& message)
{
    if (key.trimmed().isEmpty())
        return ImportRowFaultText(sheetRow, message);
    return Tr2("Excel第%1行（%2 %3）：%4", "Excel row %1 ('%2' %3): %4")
        .arg(QString::number(sheetRow), keyHeader, key, message);
}

QString ImportKeyedFaultText(const QString& keyHeader, const QString& key, const QString& message)
{
    if (key.trimmed().isEmpty())
        return message;
    return Tr2("%1 %2：%3", "'%1' %2: %3").arg(keyHeader, key, message);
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

// ceil(nav / monthly) in cents, so 1.1 / 0.1 gives 11, and never more than the
// months left of the asset's life (a net value above what is left to charge does
// not lengthen the life).
qint64 remainingMonths(Money nav, Money monthly, qint64 lifeLeft)
{
    const qint64 a = nav.cents();
    const qint64 b = monthly.cents();
    if (b == 0)
        return 0;
    qint64 q = a / b;
    if ((a % b != 0) && ((a > 0) == (b > 0)))
        ++q;
    return std::clamp<qint64>(q, 0, std::max<qint64>(lifeLeft, 0));
}

// The months of a life from the next depreciation month to its last month, both
// counted ("yyyy-mm" texts); the whole life at most.
qint64 monthsLeftOfLife(const QString& nextMonth, const QDate& lastMonth, qint64 lifeMonths)
{
    const QDate next = ReadMonthDate(nextMonth);
    if (!next.isValid() || !lastMonth.isValid())
        return lifeMonths;
    const qint64 left = qint64(lastMonth.year() * 12 + lastMonth.month()) - (next.year() * 12 + next.month()) + 1;
    return std::clamp<qint64>(left, 0, std::max<qint64>(lifeMonths, 0));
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
            *error = Tr2("资产编号长度不足以容纳前缀和年份！", "The asset number is too short for its prefix and the year!");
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

    // Looks the next 500 candidate barcodes up in the register, in one statement,
    // by the barcode's index: the import grows the table it looks in, and its
    // figures may not follow (another session holding the table's analysis), so
    // a plan made from them would read every row the import has added so far.
    bool readTaken(Style& style, bool standard, QString* error)
    {
        constexpr int Ahead = 500;
        QStringList codes;
        for (qint64 c = style.counter; c < style.counter + Ahead; ++c)
            codes << FormatBarcode(style.head, c, standard);
        const bool read = conn_.withIndexScans([&] {
            return SelectForValues(conn_, QStringLiteral("SELECT fBarCode FROM tAssetsStock WHERE fBarCode IN (%1)"),
                                   codes, QStringLiteral("?"),
                                   [&](QSqlQuery& q) { style.taken.insert(q.value(0).toString()); }, error);
        });
        if (!read) {
            if (error->isEmpty())
                *error = conn_.lastError();
            return false;
        }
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


namespace {

// The ids of the base data one row names (keeper, user, site, ...); an empty
// value where the row names none.
struct TemplateBaseIds {
    QVariant keeper, user, site, department, use, supplier, purchase, status, manufacturer;
};

// What one row stores, read from its cells.
struct TemplateRowValues {
    qint64 quantity = 0;
    qint64 copies = 0;
    QDate accountDate;
    std::optional<QDate> orderDate;
    TemplateAmounts amounts;
    int years = 0; // whole years, as the register keeps them
    qint64 months = 0;
    double rate = 0;
    QString nextMonth;
    qint64 remainMonth = 0;
    QByteArray picture;
    QList<QPair<QString, QString>> extend; // extension column, value
};

// One run of the template import: each step a row takes from the sheet to its
// insert is a member, and the run's state (the transaction, the base data seen,
// the numbers drawn, the result lines) is the object's.
class TemplateImport : ImportRun<ImportOutcome> {
public:
    TemplateImport(ImportContext& ctx, const SheetData& sheet, const TemplateLayout& layout,
                   const TemplateOptions& options, const QString& workbookFolder, const PassListener& listener)
        : ctx_(ctx), conn_(ctx.conn), sheet_(sheet), layout_(layout), options_(options), folder_(workbookFolder),
          listener_(listener), rows_(sheet.rowCount() - 1), later_(layout.version != QLatin1String("1.0")),
          v12_(layout.version == QLatin1String("1.2")), family_(ctx.conn, ctx.assetStyle),
          numbers_(ctx.conn, ctx.assetStyle), writer_(ctx)
    {
    }

    ImportOutcome run()
    {
        if (!verifySheet() || !askCategoryCodes())
            return out_;
        Transaction tx(conn_, Transaction::Immediate);
        if (!begin(conn_, tx, true))
            return out_;
        if (!loadHeld())
            return out_;
        for (int r = 1; r <= rows_; ++r) {
            const Step step = importRow(r);
            if (step == Step::Failed)
                return out_;
            const bool goOn = !listener_.rowDone || listener_.rowDone(r);
            if (!goOn && (step == Step::Skipped || r < rows_))
                break;
        }
        if (out_.importedRows + out_.skippedRows < rows_) // stopped
            return rolledBack(ImportOutcome::Stopped);
        if (!writer_.finish())
            return failedWith(writer_.fault());
        QString error;
        if (!numbers_.finish(&error))
            return dbFailed(error);
        if (!tx.commit())
            return dbFailed(conn_.lastError());
        out_.result = ImportOutcome::Done;
        return out_;
    }

private:
    enum class Step { Imported, Skipped, Failed };

    QString text(C column, int r) const { return cell(sheet_, layout_, column, r); }

    // --- results and failures ----------------------------------------------------------
    void note(int r, const QString& key, const QString& message, PassNote::Kind kind)
    {
        out_.rows.push_back({r, key, message, kind});
        if (listener_.note)
            listener_.note(out_.rows.back());
    }
    Step skip(int r, const QString& message)
    {
        ++out_.skippedRows;
        note(r, QString(), message, PassNote::Warning);
        return Step::Skipped;
    }
    Step dbFailedAt(const QString& error)
    {
        dbFailed(error);
        return Step::Failed;
    }
    // Data row r stands on sheet row r + 1.
    bool rowStopped(const QString& message, int r) { return rowStoppedAt(r + 1, message); }

    // --- before the transaction ------------------------------------------------------
    // The sheet must still be laid out as the check read it, and every row must
    // pass the check's tests under the options this import runs with (and hold
    // amounts this database keeps exactly): a row the import cannot write is
    // never counted as imported.
    bool verifySheet()
    {
        const TemplateLayout current = ReadTemplateLayout(sheet_);
        if (current.version != layout_.version || current.columnMap != layout_.columnMap)
            return stopped(Tr2("工作表的表头与检查时不同，请重新检查！",
                               "The sheet's headings differ from those it was checked with: check it again!"));
        if (const QStringList missing = MissingTemplateHeaders(layout_); !missing.isEmpty())
            return stopped(missingHeadersText(missing));
        for (int r = 1; r <= rows_; ++r) {
            if (const QStringList faults = templateRowFaults(sheet_, layout_, options_, folder_, r); !faults.isEmpty())
                return rowStopped(faults.first(), r);
        }
        return true;
    }
    // The category-code question comes before the transaction, so no answer is
    // ever awaited while the database is locked.
    bool askCategoryCodes()
    {
        for (int r = 1; r <= rows_; ++r) {
            if (text(C::StyleCode, r).size() < 10)
                continue;
            if (listener_.askCategoryCode && !listener_.askCategoryCode(r)) {
                out_.result = ImportOutcome::Cancelled;
                return false;
            }
            longCodes_.insert(r);
        }
        return true;
    }

    // --- inside it --------------------------------------------------------------------
    bool loadHeld()
    {
        QStringList serials;
        QStringList oldCodes;
        for (int r = 1; r <= rows_; ++r) {
            serials << text(C::AssetNo, r);
            oldCodes << text(C::OldCode, r);
        }
        QString error;
        if ((options_.indexSerial && !heldSerials_.load(conn_, "fSerial", serials, &error)) ||
            (options_.indexOldCode && !heldOldCodes_.load(conn_, "foldAssetId", oldCodes, &error)))
            return dbStopped(error);
        return true;
    }

    // A row from the sheet to its inserts.
    Step importRow(int r)
    {
        if (const QString refused = refusal(r); !refused.isEmpty())
            return skip(r, refused);
        TemplateRowValues v;
        QString lacking;
        if (!extendColumns(r, &v.extend, &lacking))
            return Step::Failed;
        if (!lacking.isEmpty())
            return skip(r, Tr2("%1 类型中未能找到扩展属性'%2'，请先添加!",
                               "The category %1 has no extended attribute '%2': add it first!")
                               .arg(text(C::StyleName, r), lacking));
        const std::optional<QString> styleId = family_.CreateStyleNo(text(C::StyleCode, r), text(C::StyleName, r));
        if (!styleId)
            return dbFailedAt(family_.lastError());
        TemplateBaseIds ids;
        if (!lookUpBaseData(r, &ids))
            return dbFailedAt(family_.lastError());
        if (!readValues(r, &v))
            return Step::Failed;
        QString barcode;
        for (qint64 k = 1; k <= v.copies; ++k) {
            // The draw skips every barcode the register holds, so the barcode
            // needs no test of its own.
            QString error;
            barcode = numbers_.nextBarcode(*styleId, &error);
            const QString assetId = barcode.isEmpty() ? QString() : numbers_.nextAssetId(&error);
            if (assetId.isEmpty())
                return dbFailedAt(error);
            if (!writer_.add(assetRow(r, v, ids, *styleId, assetId, barcode),
                             {r + 1, text(C::AssetNo, r), TemplateHeaderText(C::AssetNo)})) {
                writeStopped(writer_.fault());
                return Step::Failed;
            }
            ++out_.assets;
        }
        ++out_.importedRows;
        heldSerials_.add(text(C::AssetNo, r));
        heldOldCodes_.add(text(C::OldCode, r));
        note(r, barcode, Tr2("完成", "Done"), PassNote::Done);
        return Step::Imported;
    }

    // Refusals, before anything is created or drawn.
    QString refusal(int r) const
    {
        const QString serial = text(C::AssetNo, r);
        const QString oldCode = text(C::OldCode, r);
        if (longCodes_.contains(r))
            return Tr2("资产类别编号长度必须小于10位，未导入", "The category code must be shorter than 10 characters; not imported");
        if (options_.indexSerial && heldSerials_.holds(serial))
            return Tr2("资产编号: %1已经存在数据库中!", "'资产编号' %1 is in the database already!").arg(serial);
        if (options_.indexOldCode && heldOldCodes_.holds(oldCode))
            return Tr2("资产原编码: %1已经存在数据库中!", "'资产原编码' %1 is in the database already!").arg(oldCode);
        return QString();
    }

    // The extension columns of the row's category (version 1.2); *lacking names
    // an attribute the category has no column for. False on a database failure.
    bool extendColumns(int r, QList<QPair<QString, QString>>* extend, QString* lacking)
    {
        if (!v12_ || !layout_.hasComputerColumns)
            return true;
        const std::optional<QString> existing = family_.FindStyleByName(text(C::StyleName, r));
        if (!existing)
            return dbStopped(family_.lastError());
        for (C column : {C::Disk, C::Cpu, C::Memory, C::Monitor}) {
            const QString value = text(column, r);
            if (value.isEmpty())
                continue;
            QString slot;
            if (!existing->isEmpty()) {
                const std::optional<QString> s = family_.GetExtendSlotColumn(*existing, TemplateHeaderText(column));
                if (!s)
                    return dbStopped(family_.lastError());
                slot = *s;
            }
            if (slot.isEmpty()) {
                *lacking = TemplateHeaderText(column);
                return true;
            }
            *extend << qMakePair(slot, value);
        }
        return true;
    }

    // The base data the row names, found or created. False with
    // family_.lastError() on a database failure.
    bool lookUpBaseData(int r, TemplateBaseIds* ids)
    {
        auto lookup = [](std::optional<QString> id, QVariant* into) {
            if (!id)
                return false;
            *into = *id;
            return true;
        };
        auto t = [&](C column) { return text(column, r); };
        bool ok = (!given(t(C::Keeper)) || lookup(family_.FindOrCreateKeeper(t(C::Keeper)), &ids->keeper)) &&
                  lookup(family_.FindOrCreateStoreSite(t(C::Site), later_ && layout_.hasStoreSiteCode ? t(C::SiteCode) : QString()),
                         &ids->site) &&
                  lookup(family_.FindOrCreateDepartment(t(C::Department),
                                                        later_ && layout_.hasDepartmentCode ? t(C::DepartmentCode) : QString()),
                         &ids->department) &&
                  (!given(t(C::User)) || lookup(family_.FindOrCreateKeeper(t(C::User)), &ids->user)) &&
                  ((later_ && !given(t(C::Use))) || lookup(family_.FindOrCreateUseOfAsset(t(C::Use)), &ids->use));
        if (ok && later_ && given(t(C::Supplier)))
            ok = lookup(v12_ ? family_.FindOrCreateManufacturer(t(C::Supplier), 2) : family_.FindOrCreateSupplier(t(C::Supplier)),
                        &ids->supplier);
        ok = ok && lookup(family_.GetPurchaseModeId(t(C::PurchaseMode)), &ids->purchase);
        if (ok && later_ && given(t(C::Status)))
            ok = lookup(family_.FindOrCreateAssetStatus(t(C::Status)), &ids->status);
        if (ok && v12_ && given(t(C::Manufacturer)))
            ok = lookup(family_.FindOrCreateManufacturer(t(C::Manufacturer), 1), &ids->manufacturer);
        return ok;
    }

    // The values the row stores, and its photo. False (the run failed) when
    // the row's values cannot be stored.
    bool readValues(int r, TemplateRowValues* v)
    {
        v->quantity = ParseImportWholeNumber(text(C::Quantity, r)).value_or(0);
        v->copies = options_.split ? v->quantity : 1;
        v->accountDate = ParseImportDate(text(C::AccountDate, r)).value_or(QDate());
        if (!v->accountDate.isValid())
            return rowStopped(ImportNotDateText(QStringLiteral("'入账日期'")), r);
        v->orderDate = v12_ ? ParseImportDate(text(C::OrderDate, r)) : std::optional<QDate>(v->accountDate);
        v->amounts = templateAmounts(sheet_, layout_, options_, r);
        v->years = ImportLifeYears(LeadingImportAmount(text(C::Years, r))).value_or(0);
        v->months = qint64(v->years) * 12;
        v->rate = RateOfPercent(LeadingImportNumber(text(C::RemainRate, r)));
        v->nextMonth = NewAssetNextDepreciationMonth(v->accountDate, clock_.now.date(), clock_.lastPosted);
        v->remainMonth = remainingMonths(v->amounts.nav, v->amounts.monthly,
                                         monthsLeftOfLife(v->nextMonth, v->accountDate.addMonths(int(v->months)), v->months));
        if (!v12_ || layout_.column(C::Photo) <= 0)
            return true;
        QString problem;
        const QString path = TemplatePhotoPath(sheet_, r + 1, layout_.column(C::Photo), folder_, &problem);
        if (!problem.isEmpty())
            return rowStopped(problem, r);
        if (path.isEmpty())
            return true;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return rowStopped(Tr2("照片无法读取：%1", "The photo cannot be read: %1").arg(file.errorString()), r);
        v->picture = file.read(PhotoLimitBytes);
        return true;
    }

    // One asset of the row as its insert writes it. The fixed columns are named
    // by the first asset; each asset adds its values.
    ImportedAssetRow assetRow(int r, const TemplateRowValues& v, const TemplateBaseIds& ids, const QString& styleId,
                              const QString& assetId, const QString& barcode)
    {
        ImportedAssetRow asset;
        asset.values.reserve(fixedColumns_.size() + 8);
        const bool recordColumns = fixedColumns_.isEmpty();
        auto put = [&](const char* column, const QVariant& value) {
            if (recordColumns)
                fixedColumns_ << QLatin1String(column);
            asset.values << value;
        };
        const Dialect& d = conn_.dialect();
        const QVariant nullText(QMetaType::fromType<QString>());
        auto idOrNull = [](const QVariant& id) { return id.isValid() ? id : QVariant(QString()); };
        auto money = [&](Money m) { return m.toValue(); };
        const TemplateAmounts& a = v.amounts;
        put("fAssetId", assetId);
        put("fBarCode", barcode);
        put("fStyleId", styleId);
        put("fSerial", text(C::AssetNo, r));
        put("fBriefDscp", QString());
        put("fMoney", money(a.money));
        put("fMonthDepreciation", money(a.monthly));
        put("fNumber", options_.split ? 1 : v.quantity);
        put("fKeeperId", idOrNull(ids.keeper));
        put("fStoreSiteId", ids.site);
        put("fDepartId", ids.department);
        put("fActiveUserId", idOrNull(ids.user));
        put("fUseOfAssetId", idOrNull(ids.use));
        if (later_)
            put("fSupplierId", idOrNull(ids.supplier));
        put("fOrderDate", v.orderDate ? d.dateParam(*v.orderDate) : nullText);
        put("fAccountDate", d.dateParam(v.accountDate));
        put("fPurchaseId", ids.purchase);
        put("fPurchaseNo", later_ ? text(C::PurchaseNo, r) : QString());
        put("fModSpec", text(C::Name, r).left(50));
        put("fInvoice", QString());
        put("fRemainPrice", money(a.remainPrice));
        put("fAddBatchNo", QString());
        put("fOverState", 0);
        put("fFixYears", v.years);
        put("fMonths", v.months);
        put("fRemain", v.rate);
        put("fTotalDepreciation", money(later_ ? a.total : Money()));
        put("fAccountNo", QString());
        put("fAccount", a.money >= Money::fromCents(200000) ? QStringLiteral("1") : QStringLiteral("0"));
        put("fParentAssetID", QString());
        put("fAssetType", QStringLiteral("1"));
        put("fService", 0);
        put("fCycDays", 0);
        put("fUseStatus", QStringLiteral("1"));
        put("fDepreciationSn", 0);
        put("fStartDepreciationTime", NextMonthText(v.accountDate));
        put("fNextDepreciationTime", v.nextMonth);
        put("fEndDepreciationTime", MonthText(v.accountDate.addMonths(int(v.months))));
        put("fDepreciationType", QStringLiteral("1"));
        put("fUserId", ctx_.userId);
        put("fUserName", ctx_.userName);
        put("fDate", d.dateParam(v.accountDate));
        put("fDepreciationEnd", QStringLiteral("0"));
        put("fRemark", text(C::Remark, r));
        put("foldAssetId", text(C::OldCode, r));
        put("fSpecMod", text(C::SpecMod, r));
        if (later_) {
            put("fAssetStatusId", idOrNull(ids.status));
            put("fNAV", money(a.nav));
            put("fRemainMonth", v.remainMonth);
        }
        if (v12_) {
            put("fManufId", idOrNull(ids.manufacturer));
            put("fRuntimeEnvironment", text(C::Runtime, r));
            put("fTemperature", text(C::Temperature, r));
            put("fRelativeTemperature", text(C::Humidity, r));
        }
        asset.columns = fixedColumns_;
        if (v12_)
            addExtensions(v, &asset);
        return asset;
    }

    // The row's extension columns (a column the fixed list names takes the
    // value) and its photo.
    static void addExtensions(const TemplateRowValues& v, ImportedAssetRow* asset)
    {
        for (const auto& e : v.extend) {
            qsizetype at = -1;
            for (qsizetype i = 0; i < asset->columns.size() && at < 0; ++i)
                if (asset->columns[i].compare(e.first, Qt::CaseInsensitive) == 0)
                    at = i;
            if (at >= 0) {
                asset->values[at] = e.second;
            } else {
                asset->columns << e.first;
                asset->values << e.second;
            }
        }
        if (!v.picture.isEmpty()) {
            asset->columns << QStringLiteral("fPicture");
            asset->values << v.picture;
        }
    }

    ImportContext& ctx_;
    Connection& conn_;
    const SheetData& sheet_;
    const TemplateLayout& layout_;
    const TemplateOptions& options_;
    const QString& folder_;
    const PassListener& listener_;
    const int rows_;
    const bool later_;
    const bool v12_;
    QSet<int> longCodes_;
    ImportLookups family_;
    ImportNumbers numbers_;
    ImportedAssetWriter writer_;
    HeldValues heldSerials_;
    HeldValues heldOldCodes_;
    QStringList fixedColumns_;
};

} // namespace

ImportOutcome ImportTemplateRows(ImportContext& ctx, const SheetData& sheet, const TemplateLayout& layout,
                                 const TemplateOptions& options, const QString& workbookFolder,
                                 const PassListener& listener)
{
    // Whatever the caller asked, the import refuses what this database cannot keep.
    TemplateOptions run = options;
    run.amountsAsDoubles = ctx.conn.isSqlite();
    return TemplateImport(ctx, sheet, layout, run, workbookFolder, listener).run();
}

} // namespace temvora
