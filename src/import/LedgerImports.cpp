// The accounting-package lists and the asset ledger: their columns as data, one
// check pass and one row import for all five layouts, and the ledger's scrap offer.
#include "import/LedgerImports.h"

#include "core/Database.h"
#include "core/RowWriter.h"
#include "core/SerialNumbers.h"
#include "import/ImportLookups.h"
#include "import/ImportValues.h"
#include "platform/Workbook.h"
#include "register/DepreciationMonths.h"
#include "security/Rights.h"
#include "transactions/scrap/ScrapBill.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <map>

namespace temvora {

namespace {

// What a column means, whatever its header says in a layout.
enum class F {
    Key, Serial, Date, Name, Model, Style, Purchase, Use, Dept, Unit, Qty, Money, Residual, Periods, Site,
    Supply, Monthly, Years, Keeper, Accumulated, MonthsDone, Remark, Price, Status, Count
};
constexpr int FieldCount = int(F::Count);

struct LedgerColumnDef {
    F field;
    const char* header;
};

// The one of five tables that belongs to the layout.
template <class Table>
const Table& OfSource(LedgerSource s, const Table& kd1, const Table& kd2, const Table& ufida, const Table& ledger1,
                      const Table& ledger2)
{
    switch (s) {
    case LedgerSource::KingdeeOld: return kd1;
    case LedgerSource::KingdeeNew: return kd2;
    case LedgerSource::UfidaCards: return ufida;
    case LedgerSource::LedgerLayout1: return ledger1;
    case LedgerSource::LedgerLayout2: break;
    }
    return ledger2;
}

// The columns each layout's import reads, in the order the check looks for them.
const std::vector<LedgerColumnDef>& layoutColumns(LedgerSource s)
{
    static const std::vector<LedgerColumnDef> kd1{
        {F::Serial, "流水号"}, {F::Date, "入账日期或|变动日期"}, {F::Key, "编码"}, {F::Name, "名称"},
        {F::Model, "型号"}, {F::Style, "类别"}, {F::Purchase, "变动方式"}, {F::Use, "使用状态"},
        {F::Dept, "部门"}, {F::Unit, "单位"}, {F::Qty, "数量"}, {F::Money, "原值原币|原值原币"},
        {F::Residual, "预计净残值"}, {F::Periods, "预计使用期间数|或预计工作总量"}, {F::Site, "存放地点"},
        {F::Supply, "供应商"}};
    static const std::vector<LedgerColumnDef> kd2{
        {F::Key, "资产编码"}, {F::Name, "资产名称"}, {F::Style, "类别"}, {F::Date, "入账日期"},
        {F::Dept, "使用部门"}, {F::Site, "存放地点"}, {F::Qty, "数量"}, {F::Model, "型号"}, {F::Unit, "单位"},
        {F::Purchase, "变动方式"}, {F::Supply, "供应商"}, {F::Use, "使用情况"}, {F::Money, "原值"},
        {F::Residual, "预计净残值"}, {F::Monthly, "本月折旧额"}, {F::Years, "使用年限"}, {F::Keeper, "保管人"}};
    static const std::vector<LedgerColumnDef> ufida{
        {F::Key, "卡片编号"}, {F::Date, "开始使用日期"}, {F::Years, "使用年限"}, {F::Money, "原值"},
        {F::Accumulated, "累计折旧"}, {F::MonthsDone, "已计提月份"}, {F::Name, "固定资产名称"},
        {F::Residual, "净残值"}, {F::Dept, "部门名称"}, {F::Site, "存放地点"}, {F::Style, "类别"}};
    static const std::vector<LedgerColumnDef> ledger1{
        {F::Key, "编号"}, {F::Name, "名称"}, {F::Remark, "摘要"}, {F::Model, "规格型号"}, {F::Price, "单价"},
        {F::Qty, "现有数量"}, {F::Dept, "管理部门"}};
    static const std::vector<LedgerColumnDef> ledger2{
        {F::Key, "资产编号"}, {F::Name, "资产名称"}, {F::Model, "规格型号"}, {F::Date, "登记日期"},
        {F::Dept, "管理部门"}, {F::Keeper, "保管人"}, {F::Purchase, "获取方式"}, {F::Status, "使用状况"},
        {F::Qty, "现有数量"}, {F::Money, "现有价值"}};
    return OfSource(s, kd1, kd2, ufida, ledger1, ledger2);
}

// A row test: the field that must not be empty and the message when it is.
struct LedgerEmptyTest {
    F field;
    const char* message;
};
const std::vector<LedgerEmptyTest>& emptyTests(LedgerSource s)
{
    static const std::vector<LedgerEmptyTest> kd1{{F::Date, "'入账日期' 为空"}, {F::Key, "'编码' 为空"},
                                            {F::Key, nullptr},           {F::Name, "'名称'为空"},
                                            {F::Style, "'类别' 为空"},   {F::Dept, "'部门' 为空"},
                                            {F::Qty, "'数量' 为空"},     {F::Site, "'存放地点' 为空"}};
    static const std::vector<LedgerEmptyTest> kd2{{F::Date, "'入账日期' 为空"}, {F::Key, "'资产编码' 为空"},
                                            {F::Key, nullptr},           {F::Name, "'资产名称'为空"},
                                            {F::Style, "'类别' 为空"},   {F::Dept, "'使用部门' 为空"},
                                            {F::Qty, "'数量' 为空"},     {F::Site, "'存放地点' 为空"}};
    static const std::vector<LedgerEmptyTest> ufida{
        {F::Date, "'开始使用日期' 为空"}, {F::Key, "'卡片编号' 为空"},   {F::Key, nullptr},
        {F::Years, "'使用年限'为空"},     {F::Money, "'原值'为空"},      {F::Accumulated, "'累计折旧'为空"},
        {F::MonthsDone, "'已计提月份'为空"}, {F::Name, "'固定资产名称'为空"}, {F::Residual, "'净残值'为空"},
        {F::Dept, "'部门名称' 为空"},     {F::Site, "'存放地点' 为空"},  {F::Style, "'类别' 为空"}};
    static const std::vector<LedgerEmptyTest> ledger1{
        {F::Price, "'单价' 为空"}, {F::Qty, "'现有数量' 为空"}, {F::Dept, "'管理部门' 为空"}};
    static const std::vector<LedgerEmptyTest> ledger2{
        {F::Key, "'资产编号'为空"},   {F::Name, "'资产名称'为空"}, {F::Date, "'登记日期' 为空"},
        {F::Dept, "'管理部门' 为空"}, {F::Qty, "'数量' 为空"},     {F::Money, "'价值' 为空"}};
    return OfSource(s, kd1, kd2, ufida, ledger1, ledger2);
}

// The text after the key that says it stands twice in the sheet.
QString duplicateText(LedgerSource s)
{
    switch (s) {
    case LedgerSource::KingdeeOld: return QStringLiteral("在Excel中已有相同的编码。");
    case LedgerSource::KingdeeNew: return QStringLiteral("在Excel中已有相同的资产编码。");
    default: return QStringLiteral("在Excel中已有相同的卡片编号。");
    }
}

// The result of a line whose key the register holds already (lists that add only).
QString registeredText(LedgerSource s, const QString& key)
{
    switch (s) {
    case LedgerSource::KingdeeOld: return QStringLiteral("编码: %1已经存在数据库中!").arg(key);
    case LedgerSource::KingdeeNew: return QStringLiteral("资产编码: %1已经存在数据库中!").arg(key);
    default: return QStringLiteral("卡片编号: %1已经存在数据库中!").arg(key);
    }
}

bool isLedger(LedgerSource s)
{
    return s == LedgerSource::LedgerLayout1 || s == LedgerSource::LedgerLayout2;
}

// The sheet as this layout reads it: the column of each field and the data rows.
struct LedgerSheet {
    std::array<int, FieldCount> col{};
    std::vector<int> rows; // sheet rows of the data rows, in order
    QStringList missing;   // headers the sheet lacks, in the check's order
    const SheetData* sheet = nullptr;
    QString text(F f, int dataRow) const
    {
        const int c = col[size_t(f)];
        return c > 0 ? sheet->text(rows[size_t(dataRow - 1)], c) : QString();
    }
};

// A fresh map on every scan, so no column of an earlier workbook is ever read.
LedgerSheet scanSheet(LedgerSource s, const SheetData& sheet)
{
    LedgerSheet out;
    out.sheet = &sheet;
    for (const LedgerColumnDef& c : layoutColumns(s)) {
        const int at = sheet.headerColumn(QString::fromUtf8(c.header));
        if (at > 0)
            out.col[size_t(c.field)] = at;
        else
            out.missing << QString::fromUtf8(c.header);
    }
    if (!out.missing.isEmpty())
        return out;
    for (int r = 2; r <= sheet.rowCount(); ++r) {
        auto at = [&](F f) { return sheet.text(r, out.col[size_t(f)]); };
        if (s == LedgerSource::KingdeeOld && at(F::Serial).isEmpty())
            continue;
        if (s == LedgerSource::LedgerLayout1 && (at(F::Key).isEmpty() || at(F::Name).isEmpty()))
            continue;
        out.rows.push_back(r);
    }
    return out;
}

// The "N" of a card's "N年"; nullopt when the text has no number before its 年.
std::optional<double> cardYears(const QString& text)
{
    const qsizetype at = text.indexOf(QChar(0x5E74)); // 年
    if (at <= 0)
        return std::nullopt;
    const QString number = text.left(at);
    if (!IsImportNumber(number))
        return std::nullopt;
    return RoundTwoDecimals(ParseImportNumber(number)); // the register keeps two places
}

int wholeMonths(double years)
{
    return int(std::llround(years * 12));
}

// The card list's months test: the months a card of that start must have been
// depreciated by today (its life still running); nullopt when its life is over.
std::optional<int> expectedCardMonths(const QDate& start, int months, const QDate& today)
{
    if (start.addMonths(months) < today)
        return std::nullopt;
    return (today.year() * 12 + today.month()) - (start.year() * 12 + start.month()) - 1;
}

QString dateLabel(LedgerSource s)
{
    switch (s) {
    case LedgerSource::UfidaCards: return QStringLiteral("开始使用日期");
    case LedgerSource::LedgerLayout2: return QStringLiteral("登记日期");
    default: return QStringLiteral("入账日期");
    }
}

// The value tests of a row whose required cells are filled; "" when it passes.
QString valueFault(LedgerSource s, const LedgerSheet& ls, int n, const LedgerOptions& options)
{
    auto t = [&](F f) { return ls.text(f, n); };
    if (ls.col[size_t(F::Date)] > 0 && !ParseImportDate(t(F::Date)))
        return QStringLiteral("'%1' 不是日期").arg(dateLabel(s));
    for (const LedgerColumnDef& c : layoutColumns(s)) {
        const bool amount = c.field == F::Money || c.field == F::Residual || c.field == F::Price ||
                            c.field == F::Monthly || c.field == F::Accumulated || c.field == F::Years;
        if (amount && s != LedgerSource::UfidaCards && !t(c.field).isEmpty() && !IsImportNumber(t(c.field)))
            return QStringLiteral("'%1' 不是数字").arg(QString::fromUtf8(c.header));
    }
    if (ls.col[size_t(F::Qty)] > 0) {
        const std::optional<qint64> q = ParseImportWholeNumber(t(F::Qty));
        const QString label = s == LedgerSource::KingdeeOld || s == LedgerSource::KingdeeNew
                                  ? QStringLiteral("数量")
                                  : QStringLiteral("现有数量");
        if (!q || *q < 0)
            return QStringLiteral("'%1' 必须是整数").arg(label);
        if (options.split && *q < 1)
            return QStringLiteral("拆分时'%1' 必须是不小于1的整数").arg(label);
    }
    if (s == LedgerSource::KingdeeOld && !t(F::Periods).isEmpty()) {
        const std::optional<qint64> p = ParseImportWholeNumber(t(F::Periods));
        if (!p || *p < 0)
            return QStringLiteral("'预计使用期间数' 必须是整数");
    }
    if (s == LedgerSource::UfidaCards) {
        const std::optional<double> years = cardYears(t(F::Years));
        if (!years || wholeMonths(*years) <= 0)
            return QStringLiteral("'使用年限' 必须是大于0的年数（如 5年）");
        for (F f : {F::Money, F::Residual, F::Accumulated})
            if (!IsImportNumber(t(f)))
                return QStringLiteral("'%1' 不是数字").arg(f == F::Money ? QStringLiteral("原值")
                                                           : f == F::Residual ? QStringLiteral("净残值")
                                                                               : QStringLiteral("累计折旧"));
        if (!ParseImportWholeNumber(t(F::MonthsDone)))
            return QStringLiteral("'已计提月份' 必须是整数");
    }
    return QString();
}

// What keeps line n from being written under these options ("" when nothing
// does): the check reports it, and the import tests it again under the options
// it runs with. seen holds the keys of the lines before.
QString rowFault(LedgerSource s, const LedgerSheet& ls, int n, const LedgerOptions& options, QSet<QString>* seen)
{
    const QString key = ls.text(F::Key, n);
    QString message;
    for (const LedgerEmptyTest& t : emptyTests(s)) {
        if (!t.message) {
            if (seen->contains(key))
                message = key + duplicateText(s);
        } else if (ls.text(t.field, n).isEmpty()) {
            message = QString::fromUtf8(t.message);
        }
        if (!message.isEmpty())
            break;
    }
    seen->insert(key);
    return message.isEmpty() ? valueFault(s, ls, n, options) : message;
}

// The card list's test that a card is last month's: its months depreciated so far
// against the database's today. "" when it holds.
QString cardMonthsFault(const LedgerSheet& ls, int n, const QDate& today)
{
    const QDate start = *ParseImportDate(ls.text(F::Date, n));
    const int months = wholeMonths(*cardYears(ls.text(F::Years, n)));
    const std::optional<int> expected = expectedCardMonths(start, months, today);
    if (expected && *ParseImportWholeNumber(ls.text(F::MonthsDone, n)) != *expected)
        return QStringLiteral("'已计提月份'应为%1。请检查导入数据是否为上月数据").arg(*expected);
    return QString();
}

void sendNote(const PassListener& listener, int row, const QString& key, const QString& message, PassNote::Kind kind)
{
    if (listener.note)
        listener.note({row, key, message, kind});
}

// The key shown in the result grid (the old Kingdee list shows its running number).
QString shownKey(LedgerSource s, const LedgerSheet& ls, int n)
{
    return ls.text(s == LedgerSource::KingdeeOld ? F::Serial : F::Key, n);
}

} // namespace

QString LedgerSheetName(LedgerSource source)
{
    switch (source) {
    case LedgerSource::KingdeeNew: return QStringLiteral("固定资产清单");
    case LedgerSource::KingdeeOld:
    case LedgerSource::UfidaCards: return QStringLiteral("Sheet1");
    default: return QString();
    }
}

QStringList LedgerHeaders(LedgerSource source)
{
    QStringList out;
    for (const LedgerColumnDef& c : layoutColumns(source))
        out << QString::fromUtf8(c.header);
    return out;
}

LedgerSource DetectLedgerLayout(const SheetData& sheet)
{
    return ColumnExists(sheet, QStringLiteral("保管人")) ? LedgerSource::LedgerLayout2 : LedgerSource::LedgerLayout1;
}

std::vector<double> SplitLineAmount(double total, qint64 shareCount)
{
    std::vector<double> out;
    if (shareCount <= 0)
        return out;
    const double each = RoundTwoDecimals(total / double(shareCount));
    out.assign(size_t(shareCount), each);
    out.back() = RoundTwoDecimals(total - each * double(shareCount - 1));
    return out;
}

LedgerCheck CheckLedgerSheet(LedgerSource s, const SheetData& sheet, const LedgerOptions& options,
                             const PassListener& listener)
{
    LedgerCheck out;
    const LedgerSheet ls = scanSheet(s, sheet);
    if (sheet.rowCount() < 2) {
        out.noData = true;
        return out;
    }
    if (!ls.missing.isEmpty()) {
        const QString text = QStringLiteral("'%1'不存在").arg(ls.missing.first());
        if (s == LedgerSource::KingdeeNew || s == LedgerSource::UfidaCards) {
            sendNote(listener, 0, QString(), text, PassNote::Failure);
            out.failedRows = 1;
        } else {
            out.formatError = QStringLiteral("Excel文件缺少列%1").arg(text);
        }
        return out;
    }
    if (ls.rows.empty()) {
        out.noData = true;
        return out;
    }
    const int rows = int(ls.rows.size());
    out.sheetRows = ls.rows;
    for (int n = 1; n <= rows; ++n)
        out.keys << ls.text(F::Key, n);
    QSet<QString> seen;
    for (int n = 1; n <= rows; ++n) {
        if (listener.rowDone && n > 1 && !listener.rowDone(n - 1)) {
            out.stopped = true;
            break;
        }
        QString message = rowFault(s, ls, n, options, &seen);
        if (message.isEmpty() && s == LedgerSource::UfidaCards)
            message = cardMonthsFault(ls, n, options.today);
        if (!message.isEmpty()) {
            ++out.failedRows;
            sendNote(listener, n, shownKey(s, ls, n), message, PassNote::Failure);
        }
    }
    if (!out.stopped && listener.rowDone && !listener.rowDone(rows))
        out.stopped = true;
    out.passed = !out.stopped && out.failedRows == 0;
    return out;
}

namespace {

constexpr qint64 LedgerImportLockKey = 0x54454D56494D50LL; // the template import's: one import at a time

// An asset of the register under a sheet key.
struct HeldAsset {
    QString id;
    QString key;
    bool scrapped = false;
    bool inScope = true;
};

// A new asset read from its line, waiting for its id and barcode.
struct NewAsset {
    QString styleId;
    QVariantList values; // in the order of the source's column list, id and barcode first
};

// The fixed column list of each source's new assets.
QStringList newAssetColumns(LedgerSource s)
{
    QStringList c{"fAssetId", "fBarCode", "fStyleId", "fMoney", "fNumber", "fMonthDepreciation", "fKeeperId",
                  "fStoreSiteId", "fDepartId", "fUseOfAssetId", "fPurchaseId", "fOrderDate", "fAccountDate",
                  "fDate", "foldAssetId", "fModSpec", "fSpecMod", "fRemain", "fFixYears", "fMonths",
                  "fTotalDepreciation", "fDepreciationSn", "fStartDepreciationTime", "fNextDepreciationTime",
                  "fEndDepreciationTime", "fDepreciationEnd", "fAccount", "fSupply", "fRemark", "fAssetStatusId",
                  "fSerial", "fBriefDscp", "fPurchaseNo", "fInvoice", "fRemainPrice", "fAccountNo",
                  "fParentAssetID", "fAssetType", "fService", "fCycDays", "fUseStatus", "fStatusFlag",
                  "fDepreciationType", "fUserId", "fUserName", "fAddBatchNo", "fOverState", "fPropertyRightID",
                  "fActiveUserId"};
    Q_UNUSED(s);
    return c;
}

} // namespace

LedgerOutcome ImportLedgerRows(ImportContext& ctx, LedgerSource s, const SheetData& sheet, const LedgerOptions& options,
                               const PassListener& listener)
{
    LedgerOutcome out;
    Connection& conn = ctx.conn;
    const LedgerSheet ls = scanSheet(s, sheet);
    if (!ls.missing.isEmpty()) {
        out.error = QStringLiteral("'%1'不存在").arg(ls.missing.first());
        return out;
    }
    const int rows = int(ls.rows.size());
    const bool ledger = isLedger(s);
    const QString scope = RestrictConditions(QStringLiteral("tAssetsStock."));

    // The ledger's offer lists only assets that were there before this run began,
    // so another workstation's run going on meanwhile never has its lines listed.
    if (s == LedgerSource::LedgerLayout1 &&
        !conn.select(QStringLiteral("SELECT fAssetId FROM tAssetsStock WHERE fUseStatus <> '3'") + scope, {},
                     [&](QSqlQuery& q) {
                         while (q.next())
                             out.before << q.value(0).toString();
                         return true;
                     })) {
        out.error = conn.lastError();
        return out;
    }

    // A failure caused by the values of line n names its sheet row.
    auto valuesFailed = [&](const QString& message, int n) {
        LedgerOutcome bad;
        const int sheetRow = ls.rows[size_t(n - 1)];
        bad.error = ImportRowFaultText(sheetRow, message);
        bad.faultRow = sheetRow - 1;
        bad.rowFault = message;
        return bad;
    };
    // Every line must pass the check's tests of what the import converts, under
    // the options it runs with: a line it cannot write is never counted as imported.
    {
        QSet<QString> seen;
        for (int n = 1; n <= rows; ++n)
            if (const QString fault = rowFault(s, ls, n, options, &seen); !fault.isEmpty())
                return valuesFailed(fault, n);
    }

    Transaction tx(conn, Transaction::Immediate);
    // Whatever ends the import early undoes all of it, and no line's result holds.
    auto rolledBack = [&](ImportOutcome::Result result) {
        tx.rollback();
        LedgerOutcome undone;
        undone.result = result;
        return undone;
    };
    auto dbFailed = [&](const QString& error) {
        LedgerOutcome bad = rolledBack(ImportOutcome::Failed);
        bad.error = ImportDatabaseFaultText(error);
        return bad;
    };
    auto failed = [&](const QString& message, int n) {
        tx.rollback();
        return valuesFailed(message, n);
    };
    if (!tx.isActive())
        return dbFailed(conn.lastError());
    if (conn.isPostgres() &&
        (!conn.exec(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {LedgerImportLockKey}) ||
         !conn.exec(QStringLiteral("LOCK TABLE tBalanceHistory IN SHARE MODE"))))
        return dbFailed(conn.lastError());
    const ImportClock clock = ReadImportClock(conn, s == LedgerSource::UfidaCards);
    if (clock.result != ImportClock::Ready)
        return clock.result == ImportClock::Failed ? dbFailed(clock.error) : rolledBack(ImportOutcome::MonthRefused);
    QString error;
    const QDate today = clock.now.date();

    const QString thisMonth = MonthText(today);
    const Dialect& d = conn.dialect();
    const QVariant nullDate(QMetaType::fromType<QString>());

    // The register's assets under the sheet's keys, read once, before any line
    // creates base data or draws a number.
    QHash<QString, std::vector<HeldAsset>> held;
    {
        QStringList keys;
        for (int n = 1; n <= rows; ++n)
            keys << ls.text(F::Key, n);
        keys.removeDuplicates();
        const QString sql = QStringLiteral("SELECT fAssetId, foldAssetId, fUseStatus, CASE WHEN 1=1 %1 THEN 1 ELSE 0 "
                                           "END FROM tAssetsStock WHERE lower(foldAssetId) IN (%2) ORDER BY fAssetId")
                                .arg(scope, QStringLiteral("%1"));
        if (!SelectForValues(conn, sql, keys, QStringLiteral("lower(?)"),
                             [&](QSqlQuery& q) {
                                 held[q.value(1).toString().toLower()].push_back(
                                     {q.value(0).toString(), q.value(1).toString(),
                                      q.value(2).toString() == QLatin1String("3"),
                                      q.value(3).toInt() == 1});
                             },
                             &error))
            return dbFailed(error);
    }

    ImportLookups family(conn, ctx.assetStyle);
    const QStringList columns = newAssetColumns(s);
    QHash<QString, int> at;
    for (int i = 0; i < columns.size(); ++i)
        at.insert(columns[i], i);
    std::vector<NewAsset> fresh;
    QHash<QString, std::vector<size_t>> freshByKey; // ledger: this run's new assets under a key
    std::map<QString, int> barcodesByStyle;
    QHash<QString, QString> styleByCode;
    std::vector<std::pair<QString, QVariantList>> refreshes; // asset id, values of the refresh statement
    auto lookup = [&](std::optional<QString> id, QVariant* into) {
        if (!id)
            return false;
        *into = *id;
        return true;
    };
    auto note = [&](int n, const QString& key, const QString& message, PassNote::Kind kind) {
        out.rows.push_back({n, key, message, kind});
        sendNote(listener, n, key, message, kind);
    };
    auto warn = [&](int n, const QString& key, const QString& message) {
        ++out.skippedRows;
        note(n, key, message, PassNote::Warning);
    };

    for (int n = 1; n <= rows; ++n) {
        if (listener.rowDone && n > 1 && !listener.rowDone(n - 1))
            return rolledBack(ImportOutcome::Stopped);
        if (options.faultHook && !options.faultHook(n))
            return failed(QStringLiteral("forced"), n);
        auto t = [&](F f) { return ls.text(f, n); };
        const QString key = t(F::Key);
        const QString shown = shownKey(s, ls, n);
        // lower() found the candidates; the key itself is compared exactly.
        std::vector<HeldAsset> registered;
        if (const auto found = held.constFind(key.toLower()); found != held.cend())
            for (const HeldAsset& h : *found)
                if (h.key == key)
                    registered.push_back(h);

        if (!ledger && !registered.empty()) {
            warn(n, shown, registeredText(s, key));
            continue;
        }

        // --- the category -----------------------------------------------------------------
        QString styleId;
        if (ledger) {
            const QString code = key.left(4);
            auto hit = styleByCode.constFind(code);
            if (hit == styleByCode.cend()) {
                const QVariant id = conn.scalar(QStringLiteral("SELECT fStyleID FROM tStyle WHERE fStyleNo = ? ORDER BY fStyleID") +
                                                    d.limit(1),
                                                {code});
                if (!conn.lastError().isEmpty())
                    return dbFailed(conn.lastError());
                hit = styleByCode.insert(code, id.isValid() ? id.toString() : QString());
            }
            styleId = *hit;
            if (styleId.isEmpty()) {
                warn(n, key, QStringLiteral("资产编号: %1,没找到资产分类:%2!").arg(key, code));
                continue;
            }
        } else if (s == LedgerSource::UfidaCards) {
            const std::optional<QString> id = family.FindStyleByName(t(F::Style));
            if (!id)
                return dbFailed(family.lastError());
            if (id->isEmpty()) {
                warn(n, shown, QStringLiteral("无此资产类别: %1!请先在系统中添加!").arg(t(F::Style)));
                continue;
            }
            styleId = *id;
        } else {
            const std::optional<QString> id = family.CreateStyleNoWithUnit(t(F::Style), t(F::Unit));
            if (!id)
                return dbFailed(family.lastError());
            if (id->isEmpty())
                return failed(QStringLiteral("无法建立资产类别“%1”").arg(t(F::Style)), n);
            styleId = *id;
        }

        // --- quantities and amounts ---------------------------------------------------------
        qint64 quantity = s == LedgerSource::UfidaCards ? 1 : ParseImportWholeNumber(t(F::Qty)).value_or(0);
        QString model = t(F::Model);
        if (s == LedgerSource::KingdeeNew && options.split &&
            (t(F::Unit) == QStringLiteral("平方米") || t(F::Unit) == QLatin1String("M*M"))) {
            if (model.isEmpty())
                model = t(F::Qty) + t(F::Unit);
            quantity = 1;
        }
        const qint64 shareCount = options.split ? quantity : 1;
        double total = 0;
        switch (s) {
        case LedgerSource::LedgerLayout1:
            total = RoundTwoDecimals(ParseImportNumber(t(F::Price)) * double(quantity));
            break;
        case LedgerSource::LedgerLayout2:
            total = RoundTwoDecimals(ParseImportNumber(t(F::Money)));
            break;
        default:
            total = RoundTwoDecimals(NumberOrZero(t(F::Money)));
        }
        const double residual = NumberOrZero(t(F::Residual));
        const double rate = total == 0 ? 0.0 : LeadingImportNumber(t(F::Residual)) / LeadingImportNumber(t(F::Money));
        double years = 0;
        int months = 0;
        double lineMonthly = 0;
        switch (s) {
        case LedgerSource::KingdeeOld:
            months = int(ParseImportWholeNumber(t(F::Periods)).value_or(0));
            years = RoundTwoDecimals(months / 12.0); // the register keeps two places
            lineMonthly = months > 0 ? total * (1 - rate) / months : 0;
            break;
        case LedgerSource::KingdeeNew:
            years = RoundTwoDecimals(NumberOrZero(t(F::Years)));
            months = wholeMonths(years);
            lineMonthly = NumberOrZero(t(F::Monthly));
            break;
        case LedgerSource::UfidaCards:
            years = *cardYears(t(F::Years));
            months = wholeMonths(years);
            lineMonthly = (total - residual) / months;
            break;
        default:
            break;
        }
        if (total == 0 || months == 0)
            lineMonthly = 0;
        const std::optional<QDate> date = ParseImportDate(t(F::Date));

        // --- a ledger line under assets of the register: refresh them ---------------------
        static const std::vector<size_t> none;
        const auto ownFound = ledger ? freshByKey.constFind(key) : freshByKey.cend();
        const std::vector<size_t>& ownNew = ownFound != freshByKey.cend() ? *ownFound : none;
        if (ledger && (!registered.empty() || !ownNew.empty())) {
            bool blocked = false;
            for (const HeldAsset& h : registered) {
                if (!h.inScope) {
                    warn(n, key, QStringLiteral("资产不在本组的数据范围内，未更新"));
                    blocked = true;
                    break;
                }
                if (h.scrapped) {
                    warn(n, key, QStringLiteral("资产已报废，未恢复也未更新"));
                    blocked = true;
                    break;
                }
            }
            if (blocked) {
                for (const HeldAsset& h : registered)
                    out.met.insert(h.id);
                continue;
            }
            const qint64 count = qint64(registered.size() + ownNew.size());
            std::vector<double> shares;
            std::vector<qint64> numbers;
            if (count == 1) {
                shares = {total};
                numbers = {quantity};
            } else if (count == quantity) {
                shares = SplitLineAmount(total, quantity);
                numbers.assign(size_t(count), 1);
            } else {
                warn(n, key, QStringLiteral("该编号有%1个资产，与数量%2不符，未更新").arg(count).arg(quantity));
                for (const HeldAsset& h : registered)
                    out.met.insert(h.id);
                continue;
            }
            QVariant keeper = QString(), site, dept, purchase, status = QString();
            const bool l2 = s == LedgerSource::LedgerLayout2;
            bool ok = lookup(family.FindOrCreateStoreSite(t(F::Dept)), &site) &&
                      lookup(family.FindOrCreateDepartment(t(F::Dept)), &dept);
            if (ok && l2) {
                ok = (t(F::Keeper).trimmed().isEmpty() || lookup(family.FindOrCreateKeeper(t(F::Keeper)), &keeper)) &&
                     lookup(family.GetPurchaseModeId(t(F::Purchase)), &purchase) &&
                     (t(F::Status).trimmed().isEmpty() || lookup(family.FindOrCreateAssetStatus(t(F::Status)), &status));
            }
            if (!ok)
                return dbFailed(family.lastError());
            size_t share = 0;
            for (const HeldAsset& h : registered) {
                QVariantList v{shares[share], numbers[share], keeper, site, dept, t(F::Name).left(50), t(F::Model)};
                if (l2)
                    v << d.dateParam(*date) << d.dateParam(*date) << purchase << status;
                refreshes.emplace_back(h.id, v);
                out.met.insert(h.id);
                ++share;
            }
            for (size_t i : ownNew) {
                NewAsset& a = fresh[i];
                a.values[at["fMoney"]] = shares[share];
                a.values[at["fNumber"]] = numbers[share];
                a.values[at["fAccount"]] = shares[share] >= 2000 ? QStringLiteral("1") : QStringLiteral("0");
                a.values[at["fKeeperId"]] = keeper;
                a.values[at["fStoreSiteId"]] = site;
                a.values[at["fDepartId"]] = dept;
                a.values[at["fModSpec"]] = t(F::Name).left(50);
                a.values[at["fSpecMod"]] = t(F::Model);
                if (l2) {
                    a.values[at["fOrderDate"]] = d.dateParam(*date);
                    a.values[at["fAccountDate"]] = d.dateParam(*date);
                    a.values[at["fPurchaseId"]] = purchase;
                    a.values[at["fAssetStatusId"]] = status;
                }
                ++share;
            }
            ++out.importedRows;
            out.refreshed += int(registered.size());
            note(n, key, QStringLiteral("替换完成"), PassNote::Done);
            continue;
        }

        // --- new assets ----------------------------------------------------------------------
        QVariant keeper = QString(), site, dept, use = QString(), purchase, status = QString();
        bool ok = true;
        switch (s) {
        case LedgerSource::KingdeeOld:
        case LedgerSource::KingdeeNew:
            ok = lookup(family.GetPurchaseModeId(t(F::Purchase)), &purchase) &&
                 lookup(family.FindOrCreateUseOfAsset(t(F::Use)), &use) &&
                 lookup(family.FindOrCreateDepartment(t(F::Dept)), &dept) &&
                 lookup(family.FindOrCreateStoreSite(t(F::Site)), &site) &&
                 (s == LedgerSource::KingdeeOld || t(F::Keeper).trimmed().isEmpty() ||
                  lookup(family.FindOrCreateKeeper(t(F::Keeper)), &keeper));
            break;
        case LedgerSource::UfidaCards:
            ok = lookup(family.GetPurchaseModeId(QStringLiteral("购入")), &purchase) &&
                 lookup(family.FindOrCreateDepartment(t(F::Dept)), &dept) &&
                 lookup(family.FindOrCreateStoreSite(t(F::Site)), &site);
            break;
        case LedgerSource::LedgerLayout1:
            ok = lookup(family.FindOrCreateStoreSite(t(F::Dept)), &site) &&
                 lookup(family.FindOrCreateDepartment(t(F::Dept)), &dept) &&
                 lookup(family.GetPurchaseModeId(QStringLiteral("购入")), &purchase);
            break;
        case LedgerSource::LedgerLayout2:
            ok = (t(F::Keeper).trimmed().isEmpty() || lookup(family.FindOrCreateKeeper(t(F::Keeper)), &keeper)) &&
                 lookup(family.FindOrCreateStoreSite(t(F::Dept)), &site) &&
                 lookup(family.FindOrCreateDepartment(t(F::Dept)), &dept) &&
                 lookup(family.GetPurchaseModeId(t(F::Purchase)), &purchase) &&
                 (t(F::Status).trimmed().isEmpty() || lookup(family.FindOrCreateAssetStatus(t(F::Status)), &status));
            break;
        }
        if (!ok)
            return dbFailed(family.lastError());

        const std::vector<double> money = shareCount > 1 ? SplitLineAmount(total, shareCount) : std::vector<double>(size_t(shareCount), total);
        const std::vector<double> monthly =
            shareCount > 1 ? SplitLineAmount(lineMonthly, shareCount) : std::vector<double>(size_t(shareCount), RoundTwoDecimals(lineMonthly));
        const qint64 number = options.split ? 1 : quantity;
        QVariant accountDate, orderDate, storedDate;
        QString start, next, end;
        QString depreciationEnd = QStringLiteral("0");
        if (ledger && s == LedgerSource::LedgerLayout1) {
            accountDate = orderDate = d.dateParam(today);
            storedDate = nullDate;
            start = end = thisMonth;
            next = NewAssetNextDepreciationMonth(today, today, clock.lastPosted);
        } else if (ledger) {
            accountDate = orderDate = storedDate = d.dateParam(*date);
            start = end = thisMonth;
            next = NewAssetNextDepreciationMonth(*date, today, clock.lastPosted);
        } else {
            accountDate = orderDate = storedDate = d.dateParam(*date);
            start = NextMonthText(*date);
            next = NewAssetNextDepreciationMonth(*date, today, clock.lastPosted);
            end = MonthText(date->addMonths(months));
            if (s == LedgerSource::UfidaCards && date->addMonths(months) < today && end != thisMonth)
                depreciationEnd = QStringLiteral("1");
        }
        for (qint64 k = 0; k < shareCount; ++k) {
            NewAsset a;
            a.styleId = styleId;
            const double m = money[size_t(k)];
            a.values = {QVariant(), QVariant(), styleId, m, number,
                        ledger ? 0.0 : monthly[size_t(k)], keeper, site, dept, use, purchase, orderDate,
                        accountDate, storedDate, key, t(F::Name).left(50), model, ledger ? 0.0 : rate,
                        ledger ? 0.0 : years, ledger ? 0 : months,
                        s == LedgerSource::UfidaCards ? RoundTwoDecimals(NumberOrZero(t(F::Accumulated))) : 0.0,
                        s == LedgerSource::UfidaCards ? ParseImportWholeNumber(t(F::MonthsDone)).value_or(0) : 0,
                        start, next, end, depreciationEnd, m >= 2000 ? QStringLiteral("1") : QStringLiteral("0"),
                        ledger || s == LedgerSource::UfidaCards ? QString() : t(F::Supply),
                        s == LedgerSource::LedgerLayout1 ? t(F::Remark) : QString(), status,
                        s == LedgerSource::KingdeeOld ? t(F::Serial) : QString(), QString(), QString(), QString(), 0,
                        QString(), QString(), QStringLiteral("1"), 0, 0, QStringLiteral("1"), QStringLiteral("1"),
                        QStringLiteral("1"), ctx.userId, ctx.userName, QString(), 0, QString(), QString()};
            if (ledger)
                freshByKey[key].push_back(fresh.size());
            fresh.push_back(std::move(a));
            ++barcodesByStyle[styleId];
        }
        ++out.importedRows;
        note(n, shown, ledger ? QStringLiteral("新增完成") : QStringLiteral("完成"), PassNote::Done);
    }
    if (listener.rowDone && rows > 0 && !listener.rowDone(rows))
        return rolledBack(ImportOutcome::Stopped);

    // --- refreshes, then the numbers in blocks (barcodes by category, then ids) --------
    const QString refresh = s == LedgerSource::LedgerLayout2
                                ? QStringLiteral("UPDATE tAssetsStock SET fMoney = ?, fNumber = ?, fKeeperId = ?, "
                                                 "fStoreSiteId = ?, fDepartId = ?, fModSpec = ?, fSpecMod = ?, "
                                                 "fOrderDate = ?, fAccountDate = ?, fPurchaseId = ?, fAssetStatusId = ? "
                                                 "WHERE fAssetId = ?")
                                : QStringLiteral("UPDATE tAssetsStock SET fMoney = ?, fNumber = ?, fKeeperId = ?, "
                                                 "fStoreSiteId = ?, fDepartId = ?, fModSpec = ?, fSpecMod = ? "
                                                 "WHERE fAssetId = ?");
    for (auto& [id, values] : refreshes) {
        values << id;
        if (!conn.exec(refresh, values))
            return dbFailed(conn.lastError());
    }
    QHash<QString, QStringList> barcodes;
    for (const auto& [styleId, count] : barcodesByStyle) {
        const QStringList drawn = DrawBarcodes(conn, styleId, ctx.assetStyle, count, &error);
        if (drawn.size() != count)
            return dbFailed(error.isEmpty() ? QStringLiteral("无法取得条码") : error);
        barcodes.insert(styleId, drawn);
    }
    const QStringList ids = fresh.empty() ? QStringList()
                                          : DrawSerialNos(conn, QStringLiteral("tAssetsStock"), int(fresh.size()), &error);
    if (ids.size() != qsizetype(fresh.size()))
        return dbFailed(error.isEmpty() ? QStringLiteral("无法取得资产编号") : error);
    RowWriter writer(conn, QStringLiteral("tAssetsStock"));
    QHash<QString, int> taken;
    for (size_t i = 0; i < fresh.size(); ++i) {
        NewAsset& a = fresh[i];
        a.values[0] = ids[qsizetype(i)];
        a.values[1] = barcodes[a.styleId].at(taken[a.styleId]++);
        if (ledger)
            out.met.insert(ids[qsizetype(i)]);
        if (!writer.add(columns, a.values))
            return dbFailed(writer.lastError());
    }
    if (!writer.flush())
        return dbFailed(writer.lastError());
    out.assets = int(fresh.size());
    if (!tx.commit())
        return dbFailed(conn.lastError());
    out.result = ImportOutcome::Done;
    return out;
}

QStringList FindUnmetLedgerAssets(const LedgerOutcome& run)
{
    QStringList out;
    for (const QString& id : run.before)
        if (!run.met.contains(id))
            out << id;
    return out;
}

std::optional<std::vector<UnmetAsset>> ReadUnmetLedgerAssets(Connection& conn, const QStringList& assetIds, QString* error)
{
    std::vector<UnmetAsset> out;
    out.reserve(size_t(assetIds.size()));
    if (!SelectForValues(conn,
                         QStringLiteral("SELECT a.fAssetId, a.fBarCode, a.fModSpec, d.fDepartName FROM tAssetsStock a "
                                        "LEFT JOIN tDepartment d ON d.fDepartID = a.fDepartId WHERE a.fAssetId IN (%1) "
                                        "ORDER BY a.fBarCode"),
                         assetIds, QStringLiteral("?"),
                         [&](QSqlQuery& q) {
                             out.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                            q.value(3).toString()});
                         },
                         error))
        return std::nullopt;
    std::stable_sort(out.begin(), out.end(), [](const UnmetAsset& x, const UnmetAsset& y) { return x.barcode < y.barcode; });
    return out;
}

ScrapSaveResult ScrapUnmetLedgerAssets(Connection& conn, const std::vector<UnmetAsset>& assets, const QString& userId,
                                       const QString& userName)
{
    ScrapSaveResult out;
    ImportLookups family(conn);
    const std::optional<QString> quitId = family.GetDefaultQuitModeId();
    const std::optional<QDateTime> now = GetServerNow(conn);
    if (!quitId || !now) {
        out.error = quitId ? QStringLiteral("无法读取服务器时间。") : family.lastError();
        return out;
    }
    // Only those still in use: another bill may have scrapped some since the list.
    QStringList ids;
    for (const UnmetAsset& a : assets)
        ids << a.assetId;
    QSet<QString> normal;
    QString error;
    if (!SelectForValues(conn, QStringLiteral("SELECT fAssetId FROM tAssetsStock WHERE fUseStatus <> '3' AND fAssetId IN (%1)"),
                         ids, QStringLiteral("?"), [&](QSqlQuery& q) { normal.insert(q.value(0).toString()); }, &error)) {
        out.error = error;
        return out;
    }
    std::vector<ScrapBillRow> rows;
    for (const UnmetAsset& a : assets)
        if (normal.contains(a.assetId))
            rows.push_back({QString(), a.assetId, a.barcode, QString(), true, QString(), false});
    if (rows.empty()) {
        out.ok = true;
        return out;
    }
    ScrapBillHeader header;
    header.quitId = *quitId;
    header.date = now->date().toString(QStringLiteral("yyyy-MM-dd"));
    header.userId = userId;
    header.userName = userName;
    ScrapSaveOptions options;
    options.now = *now;
    return SaveScrapBill(conn, header, rows, options);
}

} // namespace temvora
