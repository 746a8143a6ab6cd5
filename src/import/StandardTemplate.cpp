// The national-standard template: header table, check pass, category rule and the
// one-transaction import with block number draws and a many-row writer.
#include "import/StandardTemplate.h"

#include "core/Database.h"
#include "core/RowWriter.h"
#include "core/SerialNumbers.h"
#include "import/ImportLookups.h"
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

enum StandardField {
    StCode, StStyleName, StOldCode, StName, StSpecMod, StMoney, StQuantity, StYears, StRate, StRemainPrice,
    StMonthly, StDate, StDepartment, StSite, StRight, StKeeper, StUser, StUse, StSource, StMethod, StService,
    StandardFieldCount
};

// The sheet's columns by field, found by exact header text.
struct StandardColumns {
    std::array<int, StandardFieldCount> at{};
    QString text(const SheetData& sheet, int row, int field) const
    {
        return at[size_t(field)] > 0 ? sheet.text(row, at[size_t(field)]) : QString();
    }
};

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
const PresenceTest StandardPresence[] = {
    {StOldCode, "'资产原编码'为空"},      {StName, "'资产名称'为空"},        {StRight, "'产权单位' 为空"},
    {StStyleName, "'资产类别名称' 为空"}, {StDate, "'入账日期' 为空"},       {StMoney, "'资产原值' 为空"},
    {StQuantity, "'资产数量' 为空"},      {StYears, "'年 限' 为空"},         {StRate, "'净残值率(%)' 为空"},
    {StMonthly, "'月折旧额' 为空"},       {StDepartment, "'部门名称' 为空"},
};

// What the import converts, tested so a passed sheet converts without surprises.
QString standardValueProblem(const StandardColumns& c, const SheetData& sheet, int row, bool split)
{
    auto text = [&](int f) { return c.text(sheet, row, f); };
    if (!ParseImportDate(text(StDate)))
        return QStringLiteral("'入账日期' 不是日期");
    for (int f : {StMoney, StYears, StRate, StMonthly})
        if (!IsImportNumber(text(f)))
            return QStringLiteral("'%1' 不是数字").arg(StandardHeaderTexts()[f]);
    if (!text(StRemainPrice).isEmpty() && !IsImportNumber(text(StRemainPrice)))
        return QStringLiteral("'净残值' 不是数字");
    const std::optional<qint64> quantity = ParseImportWholeNumber(text(StQuantity));
    if (!quantity || *quantity < 0)
        return QStringLiteral("'资产数量' 必须是整数");
    if (split && *quantity < 1)
        return QStringLiteral("'资产数量' 必须大于0");
    if (ParseImportNumber(text(StYears)) < 0)
        return QStringLiteral("'年 限' 不能小于0");
    if (!text(StService).isEmpty()) {
        const std::optional<qint64> days = ParseImportWholeNumber(text(StService));
        if (!days || *days < 0)
            return QStringLiteral("'保修天数' 必须是不小于0的整数");
    }
    return QString();
}

// The presence and value tests of a line: "" when the import can write it. The
// check reports it, and the import tests it again under the split it runs with.
QString standardRowFault(const StandardColumns& c, const SheetData& sheet, int row, bool split)
{
    for (const PresenceTest& t : StandardPresence)
        if (c.text(sheet, row, t.field).isEmpty())
            return QString::fromUtf8(t.message);
    return standardValueProblem(c, sheet, row, split);
}

QString standardHeldText(const QString& code)
{
    return QStringLiteral("资产编号: %1 已经存在数据库中!").arg(code);
}

// The register's former numbers (fSerial, exact) among those the sheet names.
bool loadHeldSerials(Connection& conn, const QStringList& codes, QSet<QString>* held, QString* error)
{
    QSet<QString> wanted(codes.cbegin(), codes.cend());
    wanted.remove(QString());
    // Through the index on lower(fSerial); the exact match is kept here.
    return SelectForValues(conn, QStringLiteral("SELECT fSerial FROM tAssetsStock WHERE lower(fSerial) IN (%1)"),
                           QStringList(wanted.cbegin(), wanted.cend()), QStringLiteral("lower(?)"),
                           [&](QSqlQuery& q) {
                               const QString serial = q.value(0).toString();
                               if (wanted.contains(serial))
                                   held->insert(serial);
                           },
                           error);
}

} // namespace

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

std::optional<QString> FindStandardStyle(Connection& conn, const QString& name, QString* refusal, QString* error)
{
    QString id;
    QVariant tip;
    bool found = false;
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
        *refusal = QStringLiteral("资产类别: %1 在国家标准分类中无法找到!").arg(name);
        return QString();
    }
    if (tip.toInt() != 1) {
        *refusal = QStringLiteral("资产类别: %1 不是国家标准分类的最末层分类!").arg(name);
        return QString();
    }
    return id;
}

StandardCheck CheckStandardSheet(Connection& conn, const SheetData& sheet, bool split, const PassListener& listener)
{
    StandardCheck check;
    const StandardColumns c = standardColumns(sheet);
    QStringList missing;
    for (int f = 0; f < StandardFieldCount; ++f)
        if (f != StService && c.at[size_t(f)] == 0)
            missing << StandardHeaderTexts()[f];
    if (!missing.isEmpty()) {
        check.formatError = QStringLiteral("缺少列：%1").arg(missing.join(QStringLiteral("、")));
        return check;
    }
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
        check.formatError = error;
        return check;
    }
    QHash<QString, int> firstRow; // 资产原编码 -> sheet row of its first line
    for (qsizetype n = 0; n < check.lines.size(); ++n) {
        if (n > 0 && listener.rowDone && !listener.rowDone(int(n))) {
            check.stopped = true;
            return check;
        }
        const int row = check.lines[n];
        const QString code = check.keys[n];
        QString message = standardRowFault(c, sheet, row, split);
        if (message.isEmpty() && firstRow.contains(code))
            message = QStringLiteral("'资产原编码' 与Excel第%1行重复").arg(firstRow.value(code));
        if (message.isEmpty() && held.contains(code))
            message = standardHeldText(code);
        if (!code.isEmpty() && !firstRow.contains(code))
            firstRow.insert(code, row);
        if (!message.isEmpty()) {
            ++check.failedRows;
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

StandardOutcome ImportStandardRows(ImportContext& ctx, const SheetData& sheet, bool split, const PassListener& listener)
{
    StandardOutcome out;
    Connection& conn = ctx.conn;
    const StandardColumns c = standardColumns(sheet);
    // The notes reach the listener in sheet order once the import has committed.
    auto note = [&](int row, const QString& key, const QString& message, PassNote::Kind kind) {
        out.rows.push_back({row - 1, key, message, kind});
    };
    // Every line must pass the check's tests under the split this import runs
    // with: a line the import cannot write is never counted as imported.
    for (int row = 2; row <= sheet.rowCount(); ++row) {
        if (c.text(sheet, row, StCode).isEmpty())
            continue;
        if (const QString fault = standardRowFault(c, sheet, row, split); !fault.isEmpty()) {
            out.error = ImportRowFaultText(row, fault);
            out.faultRow = row - 1;
            out.rowFault = fault;
            return out;
        }
    }
    Transaction tx(conn, Transaction::Immediate);
    // Whatever ends the import early undoes all of it, and no line's result holds.
    auto rolledBack = [&](ImportOutcome::Result result) {
        tx.rollback();
        out = StandardOutcome();
        out.result = result;
        return out;
    };
    auto dbFailed = [&](const QString& error) {
        rolledBack(ImportOutcome::Failed);
        out.error = ImportDatabaseFaultText(error);
        return out;
    };
    // A failure caused by the values of the line on that sheet row.
    auto failed = [&](const QString& message, int row) {
        rolledBack(ImportOutcome::Failed);
        out.error = ImportRowFaultText(row, message);
        out.faultRow = row - 1;
        out.rowFault = message;
        return out;
    };
    auto stopped = [&]() { return rolledBack(ImportOutcome::Stopped); };
    if (!tx.isActive() || !LockForImport(conn))
        return dbFailed(conn.lastError());
    const ImportClock clock = ReadImportClock(conn, true);
    if (clock.result != ImportClock::Ready)
        return clock.result == ImportClock::Failed ? dbFailed(clock.error) : rolledBack(ImportOutcome::MonthRefused);

    // The lines the check read: every row with a 资产类别编号.
    QString error;
    QVector<int> lines;
    QStringList codes;
    for (int row = 2; row <= sheet.rowCount(); ++row) {
        if (c.text(sheet, row, StCode).isEmpty()) {
            ++out.emptyCodeRows;
            continue;
        }
        lines << row;
        codes << c.text(sheet, row, StOldCode);
    }
    QSet<QString> held;
    if (!loadHeldSerials(conn, codes, &held, &error))
        return dbFailed(error);

    // First pass: refusals, categories and base data; nothing is drawn yet.
    struct Line {
        int row = 0;
        QString styleId;
        qint64 shareCount = 1;
        QVariantList base; // keeper, site, department, right, user, use, purchase
    };
    std::vector<Line> accepted;
    accepted.reserve(size_t(lines.size()));
    std::map<QString, qint64> countOfStyle; // by category id: the draw order
    ImportLookups family(conn, ctx.assetStyle);
    const bool standard = ctx.assetStyle == QLatin1String("STANDARD");
    QHash<QString, QString> standardStyles; // name -> id or "\x1F" + refusal
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const int row = lines[n];
        auto text = [&](int f) { return c.text(sheet, row, f); };
        const QString code = codes[n];
        const QString styleName = text(StStyleName);
        QString refusal;
        QString styleId;
        if (standard) {
            auto hit = standardStyles.constFind(styleName);
            if (hit == standardStyles.cend()) {
                const std::optional<QString> id = FindStandardStyle(conn, styleName, &refusal, &error);
                if (!id)
                    return dbFailed(error);
                hit = standardStyles.insert(styleName, id->isEmpty() ? QChar(0x1F) + refusal : *id);
            }
            if (hit->startsWith(QChar(0x1F)))
                refusal = hit->mid(1);
            else
                styleId = *hit;
        }
        if (refusal.isEmpty() && held.contains(code))
            refusal = standardHeldText(code);
        if (!refusal.isEmpty()) {
            ++out.skippedRows;
            note(row, code, refusal, PassNote::Warning);
            if (listener.rowDone && !listener.rowDone(int(n + 1)) && n + 1 < lines.size())
                return stopped();
            continue;
        }
        if (!standard) {
            const std::optional<QString> id = family.CreateStyleNoNewIdNumber(text(StCode), styleName);
            if (!id)
                return dbFailed(family.lastError());
            if (id->isEmpty())
                return failed(QStringLiteral("资产类别无法建立：%1").arg(styleName), row);
            styleId = *id;
        }
        Line line;
        line.row = row;
        line.styleId = styleId;
        line.shareCount = split ? ParseImportWholeNumber(text(StQuantity)).value_or(0) : 1;
        const QString keeper = text(StKeeper);
        std::optional<QString> ids[7] = {
            keeper.trimmed().isEmpty() ? std::optional<QString>(QString()) : family.FindOrCreateKeeper(keeper),
            family.FindOrCreateStoreSite(text(StSite)),
            family.FindOrCreateDepartment(text(StDepartment)),
            family.FindOrCreatePropertyRight(text(StRight)),
            family.FindOrCreateKeeper(text(StUser)),
            family.FindOrCreateUseOfAsset(text(StUse)),
            family.GetPurchaseModeId(text(StSource)),
        };
        for (const std::optional<QString>& id : ids) {
            if (!id)
                return dbFailed(family.lastError());
            line.base << *id;
        }
        held.insert(code);
        countOfStyle[styleId] += line.shareCount;
        accepted.push_back(std::move(line));
    }

    // The numbers, each counter drawn once: barcodes by category id, then the ids.
    QHash<QString, QStringList> barcodes;
    qint64 total = 0;
    for (const auto& [styleId, count] : countOfStyle) {
        total += count;
        if (count == 0)
            continue;
        QStringList drawn = DrawBarcodes(conn, styleId, ctx.assetStyle, int(count), &error);
        if (drawn.size() != count)
            return dbFailed(error.isEmpty() ? QStringLiteral("无法取得资产条码") : error);
        barcodes.insert(styleId, drawn);
    }
    const QStringList assetIds = total > 0 ? DrawSerialNos(conn, QStringLiteral("tAssetsStock"), int(total), &error)
                                           : QStringList();
    if (assetIds.size() != total)
        return dbFailed(error.isEmpty() ? QStringLiteral("无法取得资产编号") : error);

    // Second pass: the rows.
    static const QStringList columns = {
        "fAssetId", "fBarCode", "foldAssetId", "fStyleId", "fSerial", "fBriefDscp", "fMoney", "fMonthDepreciation",
        "fNumber", "fKeeperId", "fStoreSiteId", "fDepartId", "fPropertyRightID", "fActiveUserId", "fUseOfAssetId",
        "fOrderDate", "fAccountDate", "fPurchaseId", "fPurchaseNo", "fModSpec", "fInvoice", "fRemainPrice",
        "fAddBatchNo", "fOverState", "fFixYears", "fMonths", "fRemain", "fTotalDepreciation", "fAccountNo",
        "fAccount", "fParentAssetID", "fAssetType", "fService", "fCycDays", "fUseStatus", "fDepreciationSn",
        "fStartDepreciationTime", "fNextDepreciationTime", "fEndDepreciationTime", "fDepreciationType", "fUserId",
        "fUserName", "fDate", "fDepreciationEnd", "fRemark", "fSpecMod"};
    RowWriter writer(conn, QStringLiteral("tAssetsStock"));
    const Dialect& d = conn.dialect();
    const QVariant nullNumber(QMetaType::fromType<double>());
    QHash<QString, qsizetype> usedOfStyle;
    QHash<QString, double> highestOfStyle; // leading number of the highest 资产原编码 written
    qsizetype nextId = 0;
    int position = 0;
    for (const Line& line : accepted) {
        auto text = [&](int f) { return c.text(sheet, line.row, f); };
        const QString code = text(StOldCode);
        const qint64 quantity = ParseImportWholeNumber(text(StQuantity)).value_or(0);
        const double factor = split ? 1.0 : double(quantity);
        const double money = RoundTwoDecimals(RoundTwoDecimals(ParseImportNumber(text(StMoney))) * factor);
        const double monthly = RoundTwoDecimals(ParseImportNumber(text(StMonthly)) * factor);
        const QVariant remainPrice = text(StRemainPrice).isEmpty()
                                         ? nullNumber
                                         : QVariant(RoundTwoDecimals(ParseImportNumber(text(StRemainPrice)) * factor));
        const double years = RoundTwoDecimals(ParseImportNumber(text(StYears))); // the register keeps two places
        const qint64 months = std::llround(years * 12);
        const QDate date = *ParseImportDate(text(StDate));
        const QVariant service = text(StService).isEmpty() ? QVariant(0)
                                                           : QVariant(*ParseImportWholeNumber(text(StService)));
        const QVariant dateValue = d.dateParam(date);
        const QString next = NewAssetNextDepreciationMonth(date, clock.now.date(), clock.lastPosted);
        for (qint64 k = 0; k < line.shareCount; ++k) {
            const QString barcode = barcodes[line.styleId][usedOfStyle[line.styleId]++];
            const QVariantList values = {
                assetIds[nextId++], barcode, code, line.styleId, code, QString(), money, monthly,
                split ? qint64(1) : quantity, line.base[0], line.base[1], line.base[2], line.base[3], line.base[4],
                line.base[5], dateValue, dateValue, line.base[6], QString(), text(StName).left(50), QString(),
                remainPrice, QString(), 0, years, months, ParseImportNumber(text(StRate)) / 100.0, 0, QString(),
                money >= 2000 ? QStringLiteral("1") : QStringLiteral("0"), QString(), QStringLiteral("1"), service, 0,
                QStringLiteral("1"), 0, NextMonthText(date), next, MonthText(date.addMonths(int(months))),
                QStringLiteral("1"), ctx.userId, ctx.userName, dateValue, QStringLiteral("0"),
                QStringLiteral("折旧方法:") + text(StMethod), text(StSpecMod)};
            if (!writer.add(columns, values))
                return dbFailed(writer.lastError());
            ++out.assets;
        }
        if (line.shareCount > 0) {
            const double lead = LeadingImportNumber(code);
            auto h = highestOfStyle.find(line.styleId);
            if (h == highestOfStyle.end())
                highestOfStyle.insert(line.styleId, lead);
            else if (lead > *h)
                *h = lead;
        }
        ++out.importedRows;
        note(line.row, code, line.shareCount > 0 ? QStringLiteral("完成") : QStringLiteral("数量为0，没有导入资产"),
             line.shareCount > 0 ? PassNote::Done : PassNote::Warning);
        ++position;
        if (listener.rowDone && !listener.rowDone(position) && position < int(accepted.size()))
            return stopped();
    }
    if (!writer.flush())
        return dbFailed(writer.lastError());
    // Each category's counter goes above the highest former number written in it.
    for (auto h = highestOfStyle.cbegin(); h != highestOfStyle.cend(); ++h)
        if (!family.RaiseStyleBarcodeMaxIdAfterHead(h.key(), NumberText(*h)))
            return dbFailed(family.lastError());
    if (!tx.commit())
        return dbFailed(conn.lastError());
    out.skippedRows += out.emptyCodeRows;
    out.result = ImportOutcome::Done;
    std::stable_sort(out.rows.begin(), out.rows.end(),
                     [](const PassNote& a, const PassNote& b) { return a.dataRow < b.dataRow; });
    if (listener.note)
        for (const PassNote& n : out.rows)
            listener.note(n);
    return out;
}

} // namespace temvora
