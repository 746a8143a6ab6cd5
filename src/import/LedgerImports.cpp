// The accounting-package lists and the asset ledger: their columns as data, one
// check pass and one row import for all five layouts, and the ledger's scrap offer.
#include "import/LedgerImports.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/RowWriter.h"
#include "core/SerialNumbers.h"
#include "core/StraightLine.h"
#include "import/ImportLookups.h"
#include "import/ImportSteps.h"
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

// The layout's header of its key column, by which a fault names the line.
QString keyHeader(LedgerSource s)
{
    for (const LedgerColumnDef& c : layoutColumns(s))
        if (c.field == F::Key)
            return QString::fromUtf8(c.header);
    return QString();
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
    case LedgerSource::KingdeeOld: return Tr2("在Excel中已有相同的编码。", " stands twice in the sheet's '编码' column.");
    case LedgerSource::KingdeeNew: return Tr2("在Excel中已有相同的资产编码。", " stands twice in the sheet's '资产编码' column.");
    default: return Tr2("在Excel中已有相同的卡片编号。", " stands twice in the sheet's '卡片编号' column.");
    }
}

// The result of a line whose key the register holds already (lists that add only).
QString registeredText(LedgerSource s, const QString& key)
{
    switch (s) {
    case LedgerSource::KingdeeOld: return Tr2("编码: %1已经存在数据库中!", "'编码' %1 is in the database already!").arg(key);
    case LedgerSource::KingdeeNew:
        return Tr2("资产编码: %1已经存在数据库中!", "'资产编码' %1 is in the database already!").arg(key);
    default: return Tr2("卡片编号: %1已经存在数据库中!", "'卡片编号' %1 is in the database already!").arg(key);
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

// The "N" of a card's "N年" in whole years (as the register keeps them);
// nullopt when the text has no whole number before its 年.
std::optional<int> cardYears(const QString& text)
{
    const qsizetype at = text.indexOf(QChar(0x5E74)); // 年
    if (at <= 0)
        return std::nullopt;
    const QString number = text.left(at);
    if (!IsImportNumber(number))
        return std::nullopt;
    return ImportLifeYears(ParseImportAmount(number));
}

// The months of a life of whole years.
int wholeMonths(int years)
{
    return years * 12;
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

// What a line stores, read from its cells: quantities, the line's amounts in
// money, the life and the line's monthly amount.
struct LineAmounts {
    qint64 quantity = 0;
    QString model;
    qint64 shareCount = 1; // assets the line makes
    Money total;           // the line's value
    double rate = 0;       // residual rate
    int years = 0;         // whole years, as the register keeps them
    int months = 0;
    Money monthly;     // the line's monthly amount
    Money accumulated; // the card list's accumulated depreciation
    QString fault;     // the first amount beyond the columns
};

// A field's header in the layout, quoted as the check's messages quote it.
QString quotedHeader(LedgerSource s, F field)
{
    for (const LedgerColumnDef& c : layoutColumns(s))
        if (c.field == field)
            return QLatin1Char('\'') + QString::fromUtf8(c.header) + QLatin1Char('\'');
    return QString();
}

LineAmounts lineAmounts(LedgerSource s, const LedgerSheet& ls, int n, const LedgerOptions& options)
{
    auto t = [&](F f) { return ls.text(f, n); };
    LineAmounts a;
    // An amount of the line; a cell beyond the columns is the line's fault.
    auto amount = [&](F f, qint64 times = 1) {
        ImportAmount m = ParseImportAmount(t(f));
        if (m.fault == ImportAmount::NotNumber)
            return Money(); // an empty or unused column counts 0, as the check lets it
        if (m.ok())
            m = ImportAmountTimes(m.value, times);
        if (!m.ok() && a.fault.isEmpty())
            a.fault = ImportAmountFaultText(quotedHeader(s, f), m.fault);
        return m.value;
    };
    a.quantity = s == LedgerSource::UfidaCards ? 1 : ParseImportWholeNumber(t(F::Qty)).value_or(0);
    a.model = t(F::Model);
    if (s == LedgerSource::KingdeeNew && options.split &&
        (t(F::Unit) == QStringLiteral("平方米") || t(F::Unit) == QLatin1String("M*M"))) {
        if (a.model.isEmpty())
            a.model = t(F::Qty) + t(F::Unit);
        a.quantity = 1;
    }
    a.shareCount = options.split ? a.quantity : 1;
    switch (s) {
    case LedgerSource::LedgerLayout1: a.total = amount(F::Price, a.quantity); break;
    case LedgerSource::LedgerLayout2: a.total = amount(F::Money); break;
    default: a.total = amount(F::Money);
    }
    const Money residual = s == LedgerSource::UfidaCards || s == LedgerSource::KingdeeOld || s == LedgerSource::KingdeeNew
                               ? amount(F::Residual)
                               : Money();
    a.rate = a.total == Money() ? 0.0 : LeadingImportNumber(t(F::Residual)) / LeadingImportNumber(t(F::Money));
    switch (s) {
    case LedgerSource::KingdeeOld:
        // Periods are months; the check lets only whole years of them in.
        a.months = int(ParseImportWholeNumber(t(F::Periods)).value_or(0));
        a.years = a.months / 12;
        a.monthly = MonthlyDepreciation(a.total, a.rate, a.months);
        break;
    case LedgerSource::KingdeeNew:
        a.years = ImportLifeYears(ParseImportAmount(t(F::Years))).value_or(0);
        a.months = wholeMonths(a.years);
        a.monthly = amount(F::Monthly);
        break;
    case LedgerSource::UfidaCards:
        a.years = cardYears(t(F::Years)).value_or(0);
        a.months = wholeMonths(a.years);
        a.monthly = a.months > 0 ? (a.total - residual).share(1, a.months) : Money();
        a.accumulated = amount(F::Accumulated);
        break;
    default:
        break;
    }
    if (a.total == Money() || a.months == 0)
        a.monthly = Money();
    // The file database keeps money as binary doubles: the first amount of the
    // line it cannot keep exactly is the line's fault.
    if (options.amountsAsDoubles && a.fault.isEmpty()) {
        const std::pair<F, Money> amounts[] = {{s == LedgerSource::LedgerLayout1 ? F::Price : F::Money, a.total},
                                               {F::Monthly, a.monthly},
                                               {F::Accumulated, a.accumulated}};
        for (const auto& [field, value] : amounts)
            if (!value.keptByDouble()) {
                a.fault = ImportAmountInexactText(quotedHeader(s, field));
                break;
            }
    }
    return a;
}

// The value tests of a row whose required cells are filled; "" when it passes.
QString valueFault(LedgerSource s, const LedgerSheet& ls, int n, const LedgerOptions& options)
{
    auto t = [&](F f) { return ls.text(f, n); };
    if (ls.col[size_t(F::Date)] > 0 && !ParseImportDate(t(F::Date)))
        return ImportNotDateText(QLatin1Char('\'') + dateLabel(s) + QLatin1Char('\''));
    for (const LedgerColumnDef& c : layoutColumns(s)) {
        const bool amount = c.field == F::Money || c.field == F::Residual || c.field == F::Price ||
                            c.field == F::Monthly || c.field == F::Accumulated || c.field == F::Years;
        if (amount && s != LedgerSource::UfidaCards && !t(c.field).isEmpty() && !IsImportNumber(t(c.field)))
            return ImportNotNumberText(QLatin1Char('\'') + QString::fromUtf8(c.header) + QLatin1Char('\''));
    }
    if (ls.col[size_t(F::Qty)] > 0) {
        const std::optional<qint64> q = ParseImportWholeNumber(t(F::Qty));
        const QString label = s == LedgerSource::KingdeeOld || s == LedgerSource::KingdeeNew
                                  ? QStringLiteral("数量")
                                  : QStringLiteral("现有数量");
        if (!q || *q < 0)
            return Tr2("'%1' 必须是整数", "'%1' must be a whole number").arg(label);
        if (options.split && *q < 1)
            return Tr2("拆分时'%1' 必须是不小于1的整数", "To split, '%1' must be a whole number of at least 1").arg(label);
    }
    if (s == LedgerSource::KingdeeOld && !t(F::Periods).isEmpty()) {
        const std::optional<qint64> p = ParseImportWholeNumber(t(F::Periods));
        if (!p || *p < 0)
            return Tr2("'预计使用期间数' 必须是整数", "'预计使用期间数' must be a whole number");
        // A life is whole years: its periods (months) a multiple of 12.
        if (*p % 12 != 0 || *p / 12 > 32767)
            return Tr2("'预计使用期间数' 必须是12的整数倍（整年）", "'预计使用期间数' must be whole years (a multiple of 12)");
    }
    if (s == LedgerSource::KingdeeNew && !t(F::Years).isEmpty() && !ImportLifeYears(ParseImportAmount(t(F::Years))))
        return ImportLifeFaultText(QStringLiteral("'使用年限'"));
    if (s == LedgerSource::UfidaCards) {
        const std::optional<int> years = cardYears(t(F::Years));
        if (!years || wholeMonths(*years) <= 0)
            return Tr2("'使用年限' 必须是大于0的年数（如 5年）", "'使用年限' must be a number of years above 0 (such as '5年')");
        for (F f : {F::Money, F::Residual, F::Accumulated})
            if (!IsImportNumber(t(f)))
                return ImportNotNumberText(f == F::Money      ? QStringLiteral("'原值'")
                                           : f == F::Residual ? QStringLiteral("'净残值'")
                                                              : QStringLiteral("'累计折旧'"));
        if (!ParseImportWholeNumber(t(F::MonthsDone)))
            return Tr2("'已计提月份' 必须是整数", "'已计提月份' must be a whole number");
    }
    return lineAmounts(s, ls, n, options).fault;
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
            message = ImportEmptyCellText(t.message);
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
        return Tr2("'已计提月份'应为%1。请检查导入数据是否为上月数据",
                   "'已计提月份' should be %1. Check that the data are last month's")
            .arg(*expected);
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

std::vector<Money> SplitLineAmount(Money total, qint64 shareCount)
{
    std::vector<Money> out;
    if (shareCount <= 0)
        return out;
    const Money each = total.share(1, shareCount);
    out.assign(size_t(shareCount), each);
    out.back() = total - each.share(shareCount - 1, 1);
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
        const QString text = Tr2("'%1'不存在", "'%1' is missing").arg(ls.missing.first());
        if (s == LedgerSource::KingdeeNew || s == LedgerSource::UfidaCards) {
            sendNote(listener, 0, QString(), text, PassNote::Failure);
            out.failedRows = 1;
        } else {
            out.formatError = Tr2("Excel文件缺少列%1", "The Excel file lacks a column: %1").arg(text);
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
    ImportSource source;
    QVariantList values; // in the order of newAssetColumns(), id and barcode first
};

// The change of an asset of the register a ledger line refreshes.
struct Refresh {
    QString assetId;
    ImportSource source;
    QVariantList values; // of the refresh statement, the asset id last
};

// The base data a line names; empty texts where it names none.
struct LineBase {
    QVariant keeper = QString(), site, dept, use = QString(), purchase, status = QString();
};

// The fixed column list of the new assets.
const QStringList& newAssetColumns()
{
    static const QStringList c{
        "fAssetId", "fBarCode", "fStyleId", "fMoney", "fNumber", "fMonthDepreciation", "fKeeperId", "fStoreSiteId",
        "fDepartId", "fUseOfAssetId", "fPurchaseId", "fOrderDate", "fAccountDate", "fDate", "foldAssetId", "fModSpec",
        "fSpecMod", "fRemain", "fFixYears", "fMonths", "fTotalDepreciation", "fDepreciationSn",
        "fStartDepreciationTime", "fNextDepreciationTime", "fEndDepreciationTime", "fDepreciationEnd", "fAccount",
        "fSupply", "fRemark", "fAssetStatusId", "fSerial", "fBriefDscp", "fPurchaseNo", "fInvoice", "fRemainPrice",
        "fAccountNo", "fParentAssetID", "fAssetType", "fService", "fCycDays", "fUseStatus", "fStatusFlag",
        "fDepreciationType", "fUserId", "fUserName", "fAddBatchNo", "fOverState", "fPropertyRightID", "fActiveUserId"};
    return c;
}

// The position of a column in newAssetColumns().
int newColumn(const char* name)
{
    static const QHash<QString, int> at = [] {
        QHash<QString, int> h;
        for (int i = 0; i < newAssetColumns().size(); ++i)
            h.insert(newAssetColumns()[i], i);
        return h;
    }();
    return at.value(QLatin1String(name), -1);
}

// A found or made id into its value; false when the look-up failed.
bool lookup(std::optional<QString> id, QVariant* into)
{
    if (!id)
        return false;
    *into = *id;
    return true;
}

QString accountFlag(Money m)
{
    return m >= Money::fromCents(200000) ? QStringLiteral("1") : QStringLiteral("0");
}

// One run of an accounting-package or ledger import, a step per member: every
// line read (refused, refreshed or made new assets, base data found or made),
// then the refreshes written, the numbers drawn in blocks and the new assets
// written many to a statement.
class LedgerImport : ImportRun<LedgerOutcome> {
public:
    LedgerImport(ImportContext& ctx, LedgerSource s, const SheetData& sheet, const LedgerOptions& options,
                 const PassListener& listener)
        : ctx_(ctx), conn_(ctx.conn), s_(s), options_(options), listener_(listener), ls_(scanSheet(s, sheet)),
          rows_(int(ls_.rows.size())), ledger_(isLedger(s)), family_(ctx.conn, ctx.assetStyle)
    {
    }

    LedgerOutcome run()
    {
        if (!ls_.missing.isEmpty()) {
            out_.error = Tr2("'%1'不存在", "'%1' is missing").arg(ls_.missing.first());
            return out_;
        }
        if (!readBefore() || !verifySheet())
            return out_;
        Transaction tx(conn_, Transaction::Immediate);
        if (!begin(conn_, tx, s_ == LedgerSource::UfidaCards))
            return out_;
        if (!loadHeld())
            return out_;
        for (int n = 1; n <= rows_; ++n) {
            if (listener_.rowDone && n > 1 && !listener_.rowDone(n - 1))
                return rolledBack(ImportOutcome::Stopped);
            if (options_.faultHook && !options_.faultHook(n))
                return rowFailed(QStringLiteral("forced"), n);
            if (!importLine(n))
                return out_;
        }
        if (listener_.rowDone && rows_ > 0 && !listener_.rowDone(rows_))
            return rolledBack(ImportOutcome::Stopped);
        if (!writeRefreshes() || !writeNewAssets())
            return out_;
        if (!tx.commit())
            return dbFailed(conn_.lastError());
        out_.result = ImportOutcome::Done;
        return out_;
    }

private:
    QString t(F f, int n) const { return ls_.text(f, n); }
    ImportSource sourceOf(int n) const { return {ls_.rows[size_t(n - 1)], t(F::Key, n), keyHeader(s_)}; }

    // --- results and failures: whatever ends the import early undoes all of it ---------
    void note(int n, const QString& key, const QString& message, PassNote::Kind kind)
    {
        out_.rows.push_back({n, key, message, kind});
        sendNote(listener_, n, key, message, kind);
    }
    bool warn(int n, const QString& key, const QString& message)
    {
        ++out_.skippedRows;
        note(n, key, message, PassNote::Warning);
        return true;
    }
    // A failure caused by the values of line n names its sheet row.
    LedgerOutcome rowFailed(const QString& message, int n) { return rowFailedAt(ls_.rows[size_t(n - 1)], message); }
    bool rowStopped(const QString& message, int n) { return rowStoppedAt(ls_.rows[size_t(n - 1)], message); }

    // --- before the transaction ------------------------------------------------------
    // The ledger's offer lists only assets that were there before this run began,
    // so another workstation's run going on meanwhile never has its lines listed.
    bool readBefore()
    {
        if (s_ != LedgerSource::LedgerLayout1)
            return true;
        const QString scope = RestrictConditions(QStringLiteral("tAssetsStock."));
        if (conn_.select(QStringLiteral("SELECT fAssetId FROM tAssetsStock WHERE fUseStatus <> '3'") + scope, {},
                         [&](QSqlQuery& q) {
                             while (q.next())
                                 out_.before << q.value(0).toString();
                             return true;
                         }))
            return true;
        out_.error = conn_.lastError();
        return false;
    }
    // Every line must pass the check's tests of what the import converts, under
    // the options it runs with, and hold amounts this database keeps exactly: a
    // line it cannot write is never counted as imported.
    bool verifySheet()
    {
        QSet<QString> seen;
        for (int n = 1; n <= rows_; ++n) {
            const QString fault = rowFault(s_, ls_, n, options_, &seen);
            if (!fault.isEmpty())
                return rowStopped(fault, n);
        }
        return true;
    }

    // --- inside it --------------------------------------------------------------------
    // The register's assets under the sheet's keys, read once, before any line
    // creates base data or draws a number.
    bool loadHeld()
    {
        QStringList keys;
        for (int n = 1; n <= rows_; ++n)
            keys << t(F::Key, n);
        keys.removeDuplicates();
        const QString sql = QStringLiteral("SELECT fAssetId, foldAssetId, fUseStatus, CASE WHEN 1=1 %1 THEN 1 ELSE 0 "
                                           "END FROM tAssetsStock WHERE lower(foldAssetId) IN (%2) ORDER BY fAssetId")
                                .arg(RestrictConditions(QStringLiteral("tAssetsStock.")), QStringLiteral("%1"));
        QString error;
        return SelectForValues(conn_, sql, keys, QStringLiteral("lower(?)"),
                               [&](QSqlQuery& q) {
                                   held_[q.value(1).toString().toLower()].push_back(
                                       {q.value(0).toString(), q.value(1).toString(),
                                        q.value(2).toString() == QLatin1String("3"), q.value(3).toInt() == 1});
                               },
                               &error) ||
               dbStopped(error);
    }

    // The register's assets under line n's key (lower() found the candidates;
    // the key itself is compared exactly).
    std::vector<HeldAsset> registeredOf(const QString& key) const
    {
        std::vector<HeldAsset> out;
        if (const auto found = held_.constFind(key.toLower()); found != held_.cend())
            for (const HeldAsset& h : *found)
                if (h.key == key)
                    out.push_back(h);
        return out;
    }

    // A line from the sheet to what it writes. False when the run failed.
    bool importLine(int n)
    {
        const QString key = t(F::Key, n);
        const QString shown = shownKey(s_, ls_, n);
        const std::vector<HeldAsset> registered = registeredOf(key);
        if (!ledger_ && !registered.empty())
            return warn(n, shown, registeredText(s_, key));
        QString styleId;
        if (!styleOf(n, &styleId))
            return false;
        if (styleId.isEmpty())
            return true; // refused, with its note
        const LineAmounts a = lineAmounts(s_, ls_, n, options_);
        static const std::vector<size_t> none;
        const auto ownFound = ledger_ ? freshByKey_.constFind(key) : freshByKey_.cend();
        const std::vector<size_t>& ownNew = ownFound != freshByKey_.cend() ? *ownFound : none;
        if (ledger_ && (!registered.empty() || !ownNew.empty()))
            return refreshLine(n, a, registered, ownNew);
        return addNewAssets(n, styleId, a);
    }

    // The category of line n: "" when the line is refused (noted). False on a
    // database failure.
    bool styleOf(int n, QString* styleId)
    {
        const QString key = t(F::Key, n);
        if (ledger_) {
            const QString code = key.left(4);
            auto hit = styleByCode_.constFind(code);
            if (hit == styleByCode_.cend()) {
                const QVariant id = conn_.scalar(
                    QStringLiteral("SELECT fStyleID FROM tStyle WHERE fStyleNo = ? ORDER BY fStyleID") + conn_.dialect().limit(1),
                    {code});
                if (!conn_.lastError().isEmpty())
                    return dbStopped(conn_.lastError());
                hit = styleByCode_.insert(code, id.isValid() ? id.toString() : QString());
            }
            *styleId = *hit;
            return !styleId->isEmpty() ||
                   warn(n, key, Tr2("资产编号: %1,没找到资产分类:%2!", "'资产编号' %1: no category %2 found!").arg(key, code));
        }
        if (s_ == LedgerSource::UfidaCards) {
            const std::optional<QString> id = family_.FindStyleByName(t(F::Style, n));
            if (!id)
                return dbStopped(family_.lastError());
            *styleId = *id;
            return !id->isEmpty() ||
                   warn(n, shownKey(s_, ls_, n),
                        Tr2("无此资产类别: %1!请先在系统中添加!", "No category %1: add it in the system first!").arg(t(F::Style, n)));
        }
        const std::optional<QString> id = family_.CreateStyleNoWithUnit(t(F::Style, n), t(F::Unit, n));
        if (!id)
            return dbStopped(family_.lastError());
        if (id->isEmpty())
            return rowStopped(Tr2("无法建立资产类别“%1”", "The category “%1” cannot be made").arg(t(F::Style, n)), n);
        *styleId = *id;
        return true;
    }

    // The base data of line n, found or made as its layout names it. False
    // with family_.lastError() on a database failure.
    bool lookUpBase(int n, LineBase* b)
    {
        auto f = [&](F field) { return t(field, n); };
        auto keeper = [&] { return f(F::Keeper).trimmed().isEmpty() || lookup(family_.FindOrCreateKeeper(f(F::Keeper)), &b->keeper); };
        auto status = [&] {
            return f(F::Status).trimmed().isEmpty() || lookup(family_.FindOrCreateAssetStatus(f(F::Status)), &b->status);
        };
        switch (s_) {
        case LedgerSource::KingdeeOld:
        case LedgerSource::KingdeeNew:
            return lookup(family_.GetPurchaseModeId(f(F::Purchase)), &b->purchase) &&
                   lookup(family_.FindOrCreateUseOfAsset(f(F::Use)), &b->use) &&
                   lookup(family_.FindOrCreateDepartment(f(F::Dept)), &b->dept) &&
                   lookup(family_.FindOrCreateStoreSite(f(F::Site)), &b->site) &&
                   (s_ == LedgerSource::KingdeeOld || keeper());
        case LedgerSource::UfidaCards:
            return lookup(family_.GetPurchaseModeId(QStringLiteral("购入")), &b->purchase) &&
                   lookup(family_.FindOrCreateDepartment(f(F::Dept)), &b->dept) &&
                   lookup(family_.FindOrCreateStoreSite(f(F::Site)), &b->site);
        case LedgerSource::LedgerLayout1:
            return lookup(family_.FindOrCreateStoreSite(f(F::Dept)), &b->site) &&
                   lookup(family_.FindOrCreateDepartment(f(F::Dept)), &b->dept) &&
                   lookup(family_.GetPurchaseModeId(QStringLiteral("购入")), &b->purchase);
        case LedgerSource::LedgerLayout2:
            return keeper() && lookup(family_.FindOrCreateStoreSite(f(F::Dept)), &b->site) &&
                   lookup(family_.FindOrCreateDepartment(f(F::Dept)), &b->dept) &&
                   lookup(family_.GetPurchaseModeId(f(F::Purchase)), &b->purchase) && status();
        }
        return true;
    }

    // A ledger line under assets of the register (or of this run): refresh them.
    bool refreshLine(int n, const LineAmounts& a, const std::vector<HeldAsset>& registered, const std::vector<size_t>& ownNew)
    {
        const QString key = t(F::Key, n);
        for (const HeldAsset& h : registered) {
            const QString blocked = !h.inScope   ? Tr2("资产不在本组的数据范围内，未更新", "The asset is outside the group's data scope: not updated")
                                    : h.scrapped ? Tr2("资产已报废，未恢复也未更新", "The asset is scrapped: neither restored nor updated")
                                                 : QString();
            if (!blocked.isEmpty()) {
                warn(n, key, blocked);
                for (const HeldAsset& m : registered)
                    out_.met.insert(m.id);
                return true;
            }
        }
        const qint64 count = qint64(registered.size() + ownNew.size());
        std::vector<Money> shares;
        std::vector<qint64> numbers;
        if (count == 1) {
            shares = {a.total};
            numbers = {a.quantity};
        } else if (count == a.quantity) {
            shares = SplitLineAmount(a.total, a.quantity);
            numbers.assign(size_t(count), 1);
        } else {
            warn(n, key,
                 Tr2("该编号有%1个资产，与数量%2不符，未更新", "The number has %1 assets, not the quantity %2: not updated")
                     .arg(count)
                     .arg(a.quantity));
            for (const HeldAsset& h : registered)
                out_.met.insert(h.id);
            return true;
        }
        LineBase b;
        if (!lookUpRefreshBase(n, &b))
            return dbStopped(family_.lastError());
        applyRefresh(n, shares, numbers, registered, ownNew, b);
        ++out_.importedRows;
        out_.refreshed += int(registered.size());
        note(n, key, Tr2("替换完成", "Replaced"), PassNote::Done);
        return true;
    }

    // The base data a ledger line refreshes: as layout 2 names it; layout 1
    // names the department alone (the site by its name).
    bool lookUpRefreshBase(int n, LineBase* b)
    {
        const bool ok = lookup(family_.FindOrCreateStoreSite(t(F::Dept, n)), &b->site) &&
                        lookup(family_.FindOrCreateDepartment(t(F::Dept, n)), &b->dept);
        if (!ok || s_ != LedgerSource::LedgerLayout2)
            return ok;
        return (t(F::Keeper, n).trimmed().isEmpty() || lookup(family_.FindOrCreateKeeper(t(F::Keeper, n)), &b->keeper)) &&
               lookup(family_.GetPurchaseModeId(t(F::Purchase, n)), &b->purchase) &&
               (t(F::Status, n).trimmed().isEmpty() || lookup(family_.FindOrCreateAssetStatus(t(F::Status, n)), &b->status));
    }

    // The line's shares to the assets it refreshes: the register's by a refresh
    // statement each, this run's new ones in their waiting values.
    void applyRefresh(int n, const std::vector<Money>& shares, const std::vector<qint64>& numbers,
                      const std::vector<HeldAsset>& registered, const std::vector<size_t>& ownNew, const LineBase& b)
    {
        const bool l2 = s_ == LedgerSource::LedgerLayout2;
        const Dialect& d = conn_.dialect();
        const std::optional<QDate> date = ParseImportDate(t(F::Date, n));
        size_t share = 0;
        for (const HeldAsset& h : registered) {
            QVariantList v{shares[share].toValue(), numbers[share], b.keeper, b.site, b.dept,
                           t(F::Name, n).left(50), t(F::Model, n)};
            if (l2)
                v << d.dateParam(*date) << d.dateParam(*date) << b.purchase << b.status;
            v << h.id;
            refreshes_.push_back({h.id, sourceOf(n), v});
            out_.met.insert(h.id);
            ++share;
        }
        for (size_t i : ownNew) {
            QVariantList& v = fresh_[i].values;
            v[newColumn("fMoney")] = shares[share].toValue();
            v[newColumn("fNumber")] = numbers[share];
            v[newColumn("fAccount")] = accountFlag(shares[share]);
            v[newColumn("fKeeperId")] = b.keeper;
            v[newColumn("fStoreSiteId")] = b.site;
            v[newColumn("fDepartId")] = b.dept;
            v[newColumn("fModSpec")] = t(F::Name, n).left(50);
            v[newColumn("fSpecMod")] = t(F::Model, n);
            if (l2) {
                v[newColumn("fOrderDate")] = d.dateParam(*date);
                v[newColumn("fAccountDate")] = d.dateParam(*date);
                v[newColumn("fPurchaseId")] = b.purchase;
                v[newColumn("fAssetStatusId")] = b.status;
            }
            ++share;
        }
    }

    // The new assets of line n, waiting for their numbers.
    bool addNewAssets(int n, const QString& styleId, const LineAmounts& a)
    {
        LineBase b;
        if (!lookUpBase(n, &b))
            return dbStopped(family_.lastError());
        const QString key = t(F::Key, n);
        const QDate today = clock_.now.date();
        const QString thisMonth = MonthText(today);
        const Dialect& d = conn_.dialect();
        const std::optional<QDate> date = ParseImportDate(t(F::Date, n));
        QVariant accountDate, orderDate, storedDate;
        QString start, next, end;
        QString depreciationEnd = QStringLiteral("0");
        if (s_ == LedgerSource::LedgerLayout1) {
            accountDate = orderDate = d.dateParam(today);
            storedDate = QVariant(QMetaType::fromType<QString>());
            start = end = thisMonth;
            next = NewAssetNextDepreciationMonth(today, today, clock_.lastPosted);
        } else if (ledger_) {
            accountDate = orderDate = storedDate = d.dateParam(*date);
            start = end = thisMonth;
            next = NewAssetNextDepreciationMonth(*date, today, clock_.lastPosted);
        } else {
            accountDate = orderDate = storedDate = d.dateParam(*date);
            start = NextMonthText(*date);
            next = NewAssetNextDepreciationMonth(*date, today, clock_.lastPosted);
            end = MonthText(date->addMonths(a.months));
            if (s_ == LedgerSource::UfidaCards && date->addMonths(a.months) < today && end != thisMonth)
                depreciationEnd = QStringLiteral("1");
        }
        const std::vector<Money> money = SplitLineAmount(a.total, a.shareCount);
        const std::vector<Money> monthly = SplitLineAmount(a.monthly, a.shareCount);
        const bool cards = s_ == LedgerSource::UfidaCards;
        auto param = [&](Money m) { return m.toValue(); };
        for (qint64 k = 0; k < a.shareCount; ++k) {
            const Money m = money[size_t(k)];
            NewAsset asset{styleId, sourceOf(n), {}};
            asset.values = {QVariant(), QVariant(), styleId, param(m), options_.split ? 1 : a.quantity,
                            param(ledger_ ? Money() : monthly[size_t(k)]), b.keeper, b.site, b.dept, b.use, b.purchase,
                            orderDate, accountDate, storedDate, key, t(F::Name, n).left(50), a.model,
                            ledger_ ? 0.0 : a.rate, ledger_ ? 0 : a.years, ledger_ ? 0 : a.months,
                            param(cards ? a.accumulated : Money()),
                            cards ? ParseImportWholeNumber(t(F::MonthsDone, n)).value_or(0) : 0, start, next, end,
                            depreciationEnd, accountFlag(m), ledger_ || cards ? QString() : t(F::Supply, n),
                            s_ == LedgerSource::LedgerLayout1 ? t(F::Remark, n) : QString(), b.status,
                            s_ == LedgerSource::KingdeeOld ? t(F::Serial, n) : QString(), QString(), QString(), QString(),
                            0, QString(), QString(), QStringLiteral("1"), 0, 0, QStringLiteral("1"), QStringLiteral("1"),
                            QStringLiteral("1"), ctx_.userId, ctx_.userName, QString(), 0, QString(), QString()};
            if (ledger_)
                freshByKey_[key].push_back(fresh_.size());
            fresh_.push_back(std::move(asset));
            ++barcodesByStyle_[styleId];
        }
        ++out_.importedRows;
        note(n, shownKey(s_, ls_, n), ledger_ ? Tr2("新增完成", "Added") : Tr2("完成", "Done"), PassNote::Done);
        return true;
    }

    // --- the writes -------------------------------------------------------------------
    bool writeRefreshes()
    {
        const QString sql = s_ == LedgerSource::LedgerLayout2
                                ? QStringLiteral("UPDATE tAssetsStock SET fMoney = ?, fNumber = ?, fKeeperId = ?, "
                                                 "fStoreSiteId = ?, fDepartId = ?, fModSpec = ?, fSpecMod = ?, "
                                                 "fOrderDate = ?, fAccountDate = ?, fPurchaseId = ?, fAssetStatusId = ? "
                                                 "WHERE fAssetId = ?")
                                : QStringLiteral("UPDATE tAssetsStock SET fMoney = ?, fNumber = ?, fKeeperId = ?, "
                                                 "fStoreSiteId = ?, fDepartId = ?, fModSpec = ?, fSpecMod = ? "
                                                 "WHERE fAssetId = ?");
        for (const Refresh& r : refreshes_)
            if (!conn_.exec(sql, r.values))
                return writeStopped(ImportRowDatabaseFault(conn_, conn_.lastError(), r.source));
        return true;
    }

    // The numbers in blocks (barcodes by category, then ids), then the assets.
    bool writeNewAssets()
    {
        QString error;
        QHash<QString, QStringList> barcodes;
        for (const auto& [styleId, count] : barcodesByStyle_) {
            const QStringList drawn = DrawBarcodes(conn_, styleId, ctx_.assetStyle, count, &error);
            if (drawn.size() != count)
                return dbStopped(error.isEmpty() ? Tr2("无法取得条码", "No barcode could be drawn") : error);
            barcodes.insert(styleId, drawn);
        }
        const QStringList ids = fresh_.empty() ? QStringList()
                                               : DrawSerialNos(conn_, QStringLiteral("tAssetsStock"), int(fresh_.size()), &error);
        if (ids.size() != qsizetype(fresh_.size()))
            return dbStopped(error.isEmpty() ? Tr2("无法取得资产编号", "No asset number could be drawn") : error);
        ImportedAssetWriter writer(ctx_);
        QHash<QString, int> taken;
        for (size_t i = 0; i < fresh_.size(); ++i) {
            NewAsset& a = fresh_[i];
            a.values[0] = ids[qsizetype(i)];
            a.values[1] = barcodes[a.styleId].at(taken[a.styleId]++);
            if (ledger_)
                out_.met.insert(ids[qsizetype(i)]);
            if (!writer.add(newAssetColumns(), a.values, a.source))
                return writeStopped(writer.fault());
        }
        if (!writer.finish())
            return writeStopped(writer.fault());
        out_.assets = int(fresh_.size());
        return true;
    }

    ImportContext& ctx_;
    Connection& conn_;
    const LedgerSource s_;
    const LedgerOptions& options_;
    const PassListener& listener_;
    const LedgerSheet ls_;
    const int rows_;
    const bool ledger_;
    ImportLookups family_;
    QHash<QString, std::vector<HeldAsset>> held_;
    std::vector<NewAsset> fresh_;
    QHash<QString, std::vector<size_t>> freshByKey_; // ledger: this run's new assets under a key
    std::map<QString, int> barcodesByStyle_;
    QHash<QString, QString> styleByCode_;
    std::vector<Refresh> refreshes_;
};

} // namespace

LedgerOutcome ImportLedgerRows(ImportContext& ctx, LedgerSource s, const SheetData& sheet, const LedgerOptions& options,
                               const PassListener& listener)
{
    // Whatever the caller asked, the import refuses what this database cannot keep.
    LedgerOptions run = options;
    run.amountsAsDoubles = ctx.conn.isSqlite();
    return LedgerImport(ctx, s, sheet, run, listener).run();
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
        out.error = quitId ? Tr2("无法读取服务器时间。", "The server's time cannot be read.") : family.lastError();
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
