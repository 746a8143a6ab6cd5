// Split, detach and merge: each one transaction over whole rows of tAssetsStock.
#include "assets/batch/AssetOperations.h"

#include "core/BoundStatement.h"
#include "core/Database.h"
#include "core/DateText.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/SerialNumbers.h"
#include "core/StraightLine.h"
#include "core/TableRow.h"
#include "register/DepreciationMonths.h"

#include <QDateTime>
#include <QHash>
#include <optional>

namespace temvora::assetbatch {

namespace {

using AssetRow = TableRow;

// Both callers take rows->front() straight after a true return, so success has to mean that the
// asked id was found.
bool readRows(Connection& conn, const QStringList& ids, std::vector<AssetRow>* rows, QString* error)
{
    return ReadTableRows(conn, QStringLiteral("tAssetsStock"), QStringLiteral("fAssetId"), ids, rows, error);
}

bool insertRow(Connection& conn, const AssetRow& row, QString* error)
{
    return InsertTableRow(conn, QStringLiteral("tAssetsStock"), row, error);
}

// The new value comes from the caller, while residual rate and life come from the row. A split or
// merge changes neither of these two, so a copied row serves, and it makes no difference whether
// its fMoney has been set yet.
QVariant monthlyAmount(Money value, const AssetRow& row)
{
    return MonthlyDepreciation(value, row.get(QStringLiteral("fRemain")).toDouble(),
                               LifeMonths(row.get(QStringLiteral("fFixYears")).toDouble()))
        .toValue();
}

// A typed value of a part: an amount the columns hold, with a sign if need be.
std::optional<Money> typedAmount(const QString& text)
{
    // A sign is let through here and judged by ValidateSplit: a negative part is turned away by
    // name, and a negative source fails later, because parts of zero or more cannot add up to it.
    return Money::parse(text, {.negative = true, .plus = true});
}

// The moment the operation takes: the database's clock.
bool operationClock(Connection& conn, QDateTime* now, QString* error)
{
    const std::optional<QDateTime> clock = GetServerNow(conn);
    if (!clock) {
        *error = QStringLiteral("无法读取数据库的日期！");
        return false;
    }
    *now = *clock;
    return true;
}

// New id and barcode for a copy, drawn inside the caller's transaction.
bool drawKeys(Connection& conn, const QString& styleId, QString* id, QString* barcode, QString* error)
{
    *id = GetNextSerialNo(conn, QStringLiteral("tAssetsStock"), true, error);
    // An empty string is the sign of failure for both draws. The id comes first, so when it fails
    // no barcode is drawn for the given category.
    if (id->isEmpty())
        return false;
    *barcode = GetNextBarcode(conn, styleId, AssetStyleStandard, error);
    return !barcode->isEmpty();
}

// The result is false in every case, so a caller can report and leave in one return statement. A
// null error only drops the text.
bool refuse(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// What an operation that writes new assets begins with: its moment from the
// database's clock (the notes carry its day), then its transaction (the caller's,
// when one is open).
class OperationStart {
public:
    // A constructor has no result, so a failure shows in tx_: it stays empty when the clock could
    // not be read and is inactive when the transaction did not begin. Callers must ask started()
    // before they go on.
    OperationStart(Connection& conn, QString* error) : conn_(conn)
    {
        if (!operationClock(conn, &now_, error))
            return;
        date_ = FormatDate(now_.date());
        tx_.emplace(conn, Transaction::Immediate);
        if (!tx_->isActive())
            refuse(error, conn.lastError());
    }
    bool started() const { return tx_ && tx_->isActive(); }
    const QString& date() const { return date_; }
    const QDateTime& now() const { return now_; }
    // Needs started() to have been true, since tx_ is dereferenced unchecked. When the commit
    // fails, refuse supplies both the message and the false result.
    bool commit(QString* error) { return tx_->commit() || refuse(error, conn_.lastError()); }

private:
    // Held by reference for the error text of commit, so the connection must outlive this object.
    Connection& conn_;
    QDateTime now_;
    QString date_;
    // Optional so that the transaction can be opened in the constructor's body, after the clock
    // has been read.
    std::optional<JoinedTransaction> tx_;
};

} // namespace

QString AppendRemarkNote(const QString& remark, const QString& note)
{
    return remark.isEmpty() ? note : remark + QStringLiteral("\r\n") + note;
}

QString ValidateSplit(const SplitRequest& request)
{
    if (request.sourceId.isEmpty())
        return QStringLiteral("请选择要拆分的资产");
    if (request.parts.size() < 2)
        return QStringLiteral("请在“拆分后资产”列表中增加资产个数");
    Money sum;
    // k counts from 0 and the messages from 1, so a fault in parts[0] is reported as row 1, which
    // is the source asset itself.
    for (size_t k = 0; k < request.parts.size(); ++k) {
        const SplitPart& part = request.parts[k];
        if (part.name.trimmed().isEmpty())
            return QStringLiteral("拆分后资产的第%1行，需要输入资产名称").arg(k + 1);
        const std::optional<Money> value = typedAmount(part.valueText);
        // Only negative values are refused. A part worth 0 passes, and as a weight of 0 it draws
        // no proportional share of depreciation or net value.
        if (!value || *value < Money())
            return QStringLiteral("拆分后资产的第%1行，原值不是有效的金额").arg(k + 1);
        sum += *value;
    }
    // This is the value as listed on the form, not the stored one. SaveSplit repeats the zero test
    // and the sum test against the row it reads.
    const std::optional<Money> source = typedAmount(request.sourceValueText);
    if (!source || *source == Money())
        return QStringLiteral("拆分前资产的原值为0，不能拆分");
    // The sums must match exactly: 100.00 may become 33.33, 33.33 and 33.34, but three parts of
    // 33.33 make 99.99 and are refused.
    if (sum != *source)
        return QStringLiteral("拆分后的资产原值合计，与拆分前不相等");
    return QString();
}

// Runs in a fixed order: check the request, open the transaction, read the source, compare it with
// the request, find the categories, and only then write. The source row is updated first and
// serves as the template for the new rows.
bool SaveSplit(Connection& conn, const SplitRequest& request, OperationResult* result, QString* error)
{
    const QString check = ValidateSplit(request);
    if (!check.isEmpty())
        return refuse(error, check);
    OperationStart operation(conn, error);
    if (!operation.started())
        return false;
    std::vector<AssetRow> rows;
    if (!readRows(conn, {request.sourceId}, &rows, error))
        return false;
    AssetRow source = rows.front();
    // The three totals are taken before source is overwritten further down, because the shares
    // must be worked out from the amounts before the split.
    const Money v0 = Money::fromValue(source.get(QStringLiteral("fMoney")));
    const Money d0 = Money::fromValue(source.get(QStringLiteral("fTotalDepreciation")));
    const Money nav0 = Money::fromValue(source.get(QStringLiteral("fNAV")));
    std::vector<Money> values; // the parts' values, the weights of their shares
    Money sum;
    for (const SplitPart& part : request.parts) {
        // Dereferencing is allowed because ValidateSplit has already parsed each of these texts
        // with the same function.
        values.push_back(*typedAmount(part.valueText));
        sum += values.back();
    }
    // The register may have changed since the asset was listed.
    if (v0 == Money())
        return refuse(error, QStringLiteral("拆分前资产的原值为0，不能拆分"));
    // Besides catching a changed register, this makes the weights add up to v0, the whole they are
    // measured against in sharedBy.
    if (sum != v0)
        return refuse(error, QStringLiteral("拆分后的资产原值合计，与拆分前不相等"));

    // Every category first, so a missing one writes nothing.
    std::vector<QString> styleIds(request.parts.size());
    // Starts at 1 because the source keeps its own category. styleIds[0] stays empty and the
    // styleName of parts[0] is not looked at.
    for (size_t k = 1; k < request.parts.size(); ++k) {
        const Recordset rs = conn.query(QStringLiteral("SELECT fStyleId FROM tStyle WHERE fStyleName = ?")
                                            + conn.dialect().limit(1),
                                        {request.parts[k].styleName});
        if (!rs.isOpen())
            return refuse(error, rs.error());
        if (rs.recordCount() == 0)
            return refuse(error, QStringLiteral("第%1行的资产分类没有找到").arg(k + 1));
        styleIds[k] = rs.textAt(0, 0);
    }

    // Depreciation and net value in proportion to the parts' values, the last
    // part taking what the rounding leaves.
    const std::vector<Money> depreciation = d0.sharedBy(values, v0);
    // Shared out separately from depreciation, so each total is kept by itself. With values 33.33,
    // 33.33 and 33.34 of 100.00, a depreciation of 10.00 gives 3.33, 3.33 and 3.34, and a net
    // value of 90.00 gives 30.00 three times.
    const std::vector<Money> nav = nav0.sharedBy(values, v0);
    source.set(QStringLiteral("fModSpec"), request.parts[0].name);
    source.set(QStringLiteral("fMoney"), values[0].toValue());
    source.set(QStringLiteral("fMonthDepreciation"), monthlyAmount(values[0], source));
    source.set(QStringLiteral("fTotalDepreciation"), depreciation[0].toValue());
    source.set(QStringLiteral("fNAV"), nav[0].toValue());
    // Only the five columns a split alters are named, so the source's id, barcode, category and
    // remark stay as stored.
    if (!conn.exec(QStringLiteral("UPDATE tAssetsStock SET fModSpec = ?, fMoney = ?, fMonthDepreciation = ?, "
                                  "fTotalDepreciation = ?, fNAV = ? WHERE fAssetId = ?"),
                   {source.get(QStringLiteral("fModSpec")), source.get(QStringLiteral("fMoney")),
                    source.get(QStringLiteral("fMonthDepreciation")), source.get(QStringLiteral("fTotalDepreciation")),
                    source.get(QStringLiteral("fNAV")), request.sourceId}))
        return refuse(error, conn.lastError());

    const QString note = QStringLiteral("由条码%1于%2拆分得来").arg(source.text(QStringLiteral("fBarCode")), operation.date());
    // Collected locally and handed out after the commit, so a failed split leaves the caller's
    // result untouched.
    OperationResult made;
    for (size_t k = 1; k < request.parts.size(); ++k) {
        // Copies the source after its update, so the row already holds the figures of part 1. Each
        // column that must differ has to be set below, or the new asset would repeat the source's;
        // the rest, such as rate and years, is inherited on purpose of the copy.
        AssetRow part = source;
        QString id, barcode;
        if (!drawKeys(conn, styleIds[k], &id, &barcode, error))
            return false;
        part.set(QStringLiteral("fAssetId"), id);
        part.set(QStringLiteral("fBarCode"), barcode);
        part.set(QStringLiteral("fModSpec"), request.parts[k].name);
        part.set(QStringLiteral("fStyleId"), styleIds[k]);
        part.set(QStringLiteral("fMoney"), values[k].toValue());
        part.set(QStringLiteral("fMonthDepreciation"), monthlyAmount(values[k], part));
        part.set(QStringLiteral("fTotalDepreciation"), depreciation[k].toValue());
        part.set(QStringLiteral("fNAV"), nav[k].toValue());
        // Built from the source's remark, which this operation does not change, so each new part
        // carries the same old text and the same note.
        part.set(QStringLiteral("fRemark"), AppendRemarkNote(source.text(QStringLiteral("fRemark")), note));
        if (!insertRow(conn, part, error))
            return false;
        made.newIds << id;
        made.newBarcodes << barcode;
    }
    if (!operation.commit(error))
        return false;
    if (result)
        *result = made;
    return true;
}

// Opens its transaction directly instead of through OperationStart, since a detach writes no date
// and needs no clock.
bool SaveDetach(Connection& conn, const QString& mainId, const QStringList& attachedIds, QString* error)
{
    if (attachedIds.isEmpty())
        return refuse(error, QStringLiteral("该资产无附资产或部件"));
    JoinedTransaction tx(conn, Transaction::Immediate);
    if (!tx.isActive())
        return refuse(error, conn.lastError());
    for (const QString& id : attachedIds) {
        int changed = 0;
        // The parent in the WHERE clause makes the update its own check: an asset moved to another
        // parent since it was listed matches no row, and no separate read is needed.
        if (!conn.exec(QStringLiteral("UPDATE tAssetsStock SET fAssetType = '1', fParentAssetID = '' "
                                      "WHERE fAssetId = ? AND fParentAssetID = ?"),
                       {id, mainId}, &changed))
            return refuse(error, conn.lastError());
        // Returning here skips the commit, so assets detached earlier in the loop are not kept
        // either. An id listed twice also ends here when mainId is not empty, because its first
        // update has already cleared the parent.
        if (changed != 1)
            return refuse(error, QStringLiteral("资产 %1 已不再属于该主资产，请重新选择！").arg(id));
    }
    if (!tx.commit())
        return refuse(error, conn.lastError());
    return true;
}

// Reads and sums the sources, inserts the new asset, then scraps the sources. The insert comes
// first because their remarks name the new barcode, and a refusal in the last step still gives up
// the whole merge.
bool SaveMerge(Connection& conn, const QStringList& sourceIds, OperationResult* result, QString* error)
{
    // Counts ids, not distinct assets. An id given twice enters the sums twice, but its second
    // scrapping update finds the status already '3', so the merge is refused before the commit.
    if (sourceIds.size() < 2)
        return refuse(error, QStringLiteral("请选择要合并的资产"));
    OperationStart operation(conn, error);
    if (!operation.started())
        return false;
    // The first source whole (the new asset is its copy); of the others what the
    // sums and the remarks need.
    std::vector<AssetRow> first;
    if (!readRows(conn, {sourceIds.first()}, &first, error))
        return false;
    // What the scrapping loop needs of each source: the id to find it, the barcode for a refusal
    // message and the old remark to extend.
    struct Source {
        QString id, barcode, remark;
    };
    std::vector<Source> sources;
    Money sumV, sumD, sumNav;
    QStringList barcodes;
    {
        const Recordset rs = conn.query(QStringLiteral("SELECT fAssetId, fBarCode, fRemark, fMoney, fTotalDepreciation, fNAV "
                                                       "FROM tAssetsStock WHERE fAssetId IN (%1)")
                                            .arg(InListMarks(sourceIds.size())),
                                        QVariantList(sourceIds.begin(), sourceIds.end()));
        if (!rs.isOpen())
            return refuse(error, rs.error());
        // An IN query promises no row order, so rows are found by id. Walking sourceIds then keeps
        // the barcodes in the caller's order and reveals an id that returned no row.
        QHash<QString, int> rowOf;
        for (int r = 0; r < rs.recordCount(); ++r)
            rowOf.insert(rs.textAt(r, 0), r);
        for (const QString& id : sourceIds) {
            const auto it = rowOf.constFind(id);
            if (it == rowOf.constEnd())
                return refuse(error, QStringLiteral("资产不存在：%1").arg(id));
            const int r = it.value();
            sources.push_back({id, rs.textAt(r, 1), rs.textAt(r, 2)});
            sumV += Money::fromValue(rs.valueAt(r, 3));
            sumD += Money::fromValue(rs.valueAt(r, 4));
            sumNav += Money::fromValue(rs.valueAt(r, 5));
            barcodes << rs.textAt(r, 1);
        }
    }
    AssetRow merged = first.front();
    QString id, barcode;
    // The new asset stays in the first source's category, so its barcode is drawn for that
    // category.
    if (!drawKeys(conn, merged.text(QStringLiteral("fStyleId")), &id, &barcode, error))
        return false;
    merged.set(QStringLiteral("fAssetId"), id);
    merged.set(QStringLiteral("fBarCode"), barcode);
    merged.set(QStringLiteral("fMoney"), sumV.toValue());
    merged.set(QStringLiteral("fTotalDepreciation"), sumD.toValue());
    merged.set(QStringLiteral("fNAV"), sumNav.toValue());
    // Worked out afresh from the summed value with the first source's rate and years. It is not
    // the sum of the sources' monthly amounts, which may rest on other rates or lives.
    merged.set(QStringLiteral("fMonthDepreciation"), monthlyAmount(sumV, merged));
    const QString note = QStringLiteral("由条码%1于%2合并得来").arg(barcodes.join(QLatin1Char(',')), operation.date());
    merged.set(QStringLiteral("fRemark"), AppendRemarkNote(merged.text(QStringLiteral("fRemark")), note));
    if (!insertRow(conn, merged, error))
        return false;
    // The sources leave the books as a scrapping takes an asset out: the quit date
    // and time from the database's clock; their depreciation state stays theirs.
    const QVariant quitDate = conn.dialect().dateTimeParam(operation.now());
    for (const Source& s : sources) {
        int changed = 0;
        // The status test in the WHERE clause turns an asset scrapped in the meantime into zero
        // changed rows, so its earlier quit date and remark are not overwritten.
        if (!conn.exec(QStringLiteral("UPDATE tAssetsStock SET fUseStatus = '3', fQuitDate = ?, "
                                      "fRemark = ? WHERE fAssetId = ? AND fUseStatus <> '3'"),
                       {quitDate, s.remark + QStringLiteral("资产合并后报废，合并后资产条码为") + barcode, s.id}, &changed))
            return refuse(error, conn.lastError());
        if (changed != 1)
            return refuse(error, QStringLiteral("资产 %1 已经报废，不能合并！").arg(s.barcode));
    }
    if (!operation.commit(error))
        return false;
    // Filled only after the commit succeeded; a caller that does not need the new keys may pass
    // null.
    if (result) {
        result->newIds = {id};
        result->newBarcodes = {barcode};
    }
    return true;
}

} // namespace temvora::assetbatch
