// The batch field update's checks and its one-transaction save.
#include "assets/batch/BatchFieldUpdate.h"

#include "security/FormParts.h"
#include "register/DepreciationMonths.h"
#include "core/BoundStatement.h"
#include "core/Globals.h"
#include "core/DateText.h"
#include "core/Messages.h"
#include "core/NumberText.h"
#include "core/StraightLine.h"

#include <cmath>

namespace temvora::assetbatch {

namespace {

// Links a name column of a change to the register column that stores the id. The first two members
// belong to the change, the last three to the table in which the name is looked up.
struct NameLookup {
    const char* nameColumn;
    const char* idColumn;
    const char* table;
    const char* keyColumn;
    const char* tableNameColumn;
};

// The key column of a table need not be spelled like the register's id column: fKeeperId and
// fActiveUserId are both filled from fKeepId of tKeeper. These strings go into the SQL text
// itself, so they must remain fixed identifiers.
constexpr NameLookup kNameLookups[] = {
    {"fKeeperName", "fKeeperId", "tKeeper", "fKeepId", "fKeeperName"},
    {"fActiveUserName", "fActiveUserId", "tKeeper", "fKeepId", "fKeeperName"},
    {"fPurchaseModeName", "fPurchaseId", "tPurchaseMode", "fPurchaseModeID", "fPurchaseModeName"},
    {"fUseOfAssetName", "fUseOfAssetId", "tUseOfAsset", "fUseOfAssetId", "fUseOfAssetName"},
    {"fAssetStatusName", "fAssetStatusId", "tAssetStatus", "fAssetStatusId", "fAssetStatusName"},
    {"fManufName", "fManufId", "tManufacturer", "fManufId", "fManufName"},
    {"fSupplierName", "fSupplierId", "tManufacturer", "fManufId", "fManufName"},
};

// Limits how many ids one IN list binds: 1200 assets go out as 500, 500 and 200. SaveFieldChanges
// binds the new value as well, so its statements carry up to 501 parameters.
constexpr int kChunk = 500;

bool refuseUpdate(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// The three columns are the inputs of the monthly amount that RecalculateMonthlyAmounts reads. A
// further input would have to be added in both places, or stored amounts would go stale.
bool isValueColumn(const QString& column)
{
    for (const char* c : {"fMoney", "fRemain", "fFixYears"})
        if (column.compare(QLatin1String(c), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// The name lookup comes first, so the later checks see the column that will really be written.
// Because change is rewritten step by step, it may be partly altered when a message is returned
// and should then not be used.
QString ResolveFieldChange(Connection& conn, FieldChange& change)
{
    if (change.updateFieldName.compare(QLatin1String("fBarCode"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("条码不可以修改！");
    for (const NameLookup& l : kNameLookups) {
        if (change.updateFieldName.compare(QLatin1String(l.nameColumn), Qt::CaseInsensitive) != 0)
            continue;
        // Identifiers come from the fixed table above, while the operator's text is bound as a
        // parameter.
        const Recordset rs = conn.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                            .arg(QLatin1String(l.keyColumn), QLatin1String(l.table),
                                                 QLatin1String(l.tableNameColumn))
                                            + conn.dialect().limit(1),
                                        {change.updateValue.toString()});
        if (!rs.isOpen())
            return rs.error();
        // A name that names nothing would leave a column the register does not have.
        if (rs.recordCount() == 0)
            return security::Tr2("%1“%2”没有找到，不能修改！", "%1 \"%2\" was not found and cannot be set!")
                .arg(change.dispChineseName, change.updateValue.toString());
        change.updateFieldName = QLatin1String(l.idColumn);
        change.updateValue = rs.textAt(0, 0);
        break;
    }
    if (change.updateFieldName.compare(QLatin1String("fAssetId"), Qt::CaseInsensitive) == 0)
        return security::Tr2("资产ID不可以修改！", "The asset id cannot be changed!");
    // The condition is false for every row, so the query fetches no assets and serves only to
    // learn the column names.
    const Recordset columns = conn.query(QStringLiteral("SELECT * FROM tAssetsStock WHERE 1 = 0"));
    if (!columns.isOpen())
        return columns.error();
    // A column name cannot be bound as a parameter, and SaveFieldChanges puts it into the
    // statement text. A change must therefore have passed this test before it is saved.
    if (!columns.hasField(change.updateFieldName))
        return security::Tr2("“%1”不是资产表的字段，不能修改！", "\"%1\" is not a column of the register and cannot be set!")
            .arg(change.dispChineseName.isEmpty() ? change.updateFieldName : change.dispChineseName);
    // A date column holds a date or nothing, never free text.
    for (const char* dateColumn : {"fOrderDate", "fAccountDate", "fQuitDate", "fDate", "fEndDepreciationDate",
                                   "fProductDate"}) {
        if (change.updateFieldName.compare(QLatin1String(dateColumn), Qt::CaseInsensitive) != 0)
            continue;
        const QString text = change.updateValue.toString().trimmed();
        const QDate date = ParseDateText(text);
        if (!text.isEmpty() && !date.isValid())
            return security::Tr2("“%1”不是有效的日期！", "\"%1\" is not a valid date!").arg(text);
        // Empty text becomes a null value, which clears the date instead of storing an empty
        // string.
        change.updateValue = date.isValid() ? conn.dialect().dateParam(date) : QVariant(QMetaType::fromType<QString>());
    }
    // A life is a whole number of years, as the asset form keeps it (its months
    // are years x 12).
    if (change.updateFieldName.compare(QLatin1String("fFixYears"), Qt::CaseInsensitive) == 0) {
        const QString text = change.updateValue.toString().trimmed();
        // Text that is no number is given 0.5, which cannot equal its own floor and so falls into
        // the same refusal as a fraction. "5" gives 5 and passes this step, "5.5" is compared with
        // 5 and fails.
        const double years = IsNumeric(text) ? text.toDouble() : 0.5;
        const std::optional<qint16> whole = years == std::floor(years) ? ToInt16(years) : std::nullopt;
        if (!whole)
            return security::Tr2("使用年限必须是整数！", "The service years must be a whole number!");
        change.updateValue = int(*whole);
    }
    // The canonical spelling, since the statement names it.
    change.updateFieldName = columns.fieldName(columns.indexOf(change.updateFieldName));
    return QString();
}

// Has no transaction of its own: a failure in a later chunk leaves the earlier updates to be
// rolled back by the caller. An id without a row is skipped silently, since only returned rows are
// worked on.
bool RecalculateMonthlyAmounts(Connection& conn, const QStringList& assetIds, QString* error)
{
    for (qsizetype from = 0; from < assetIds.size(); from += kChunk) {
        const QStringList chunk = assetIds.mid(from, kChunk);
        QVariantList params(chunk.begin(), chunk.end());
        const Recordset rs = conn.query(QStringLiteral("SELECT fAssetId, fMoney, fRemain, fFixYears FROM tAssetsStock "
                                                       "WHERE fAssetId IN (%1)").arg(InListMarks(chunk.size())),
                                        params);
        if (!rs.isOpen())
            return refuseUpdate(error, rs.error());
        for (int r = 0; r < rs.recordCount(); ++r) {
            const int months = LifeMonths(rs.valueAt(r, 3).toDouble());
            // The value as stored, to the cent whatever its size.
            const QVariant monthly =
                MonthlyDepreciation(Money::fromValue(rs.valueAt(r, 1)), rs.valueAt(r, 2).toDouble(), months).toValue();
            // Stores the same month count the amount was worked out with, so the two columns
            // agree.
            if (!conn.exec(QStringLiteral("UPDATE tAssetsStock SET fMonths = ?, fMonthDepreciation = ? WHERE fAssetId = ?"),
                           {months, monthly, rs.valueAt(r, 0)}))
                return refuseUpdate(error, conn.lastError());
        }
    }
    return true;
}

// Takes the changes as ResolveFieldChange left them and does not check columns or values again.
bool SaveFieldChanges(Connection& conn, const QStringList& assetIds, const std::vector<FieldChange>& changes,
                      QString* error)
{
    if (assetIds.isEmpty() || changes.empty())
        return refuseUpdate(error, security::Tr2("无数据可供保存！", "No Data Can be Saved!"));
    JoinedTransaction tx(conn, Transaction::Immediate);
    if (!tx.isActive())
        return refuseUpdate(error, conn.lastError());
    bool valuesChanged = false;
    // Changes in list order, so the later of two changes of one column wins; each
    // is one statement per chunk of assets.
    for (const FieldChange& change : changes) {
        // Once set the flag stays set, so one change of value, rate or years is enough to have the
        // amounts recomputed after the loop.
        valuesChanged = valuesChanged || isValueColumn(change.updateFieldName);
        for (qsizetype from = 0; from < assetIds.size(); from += kChunk) {
            const QStringList chunk = assetIds.mid(from, kChunk);
            // The value goes in before the ids because the placeholder in SET precedes those of
            // the IN list.
            QVariantList params{change.updateValue};
            for (const QString& id : chunk)
                params << id;
            if (!conn.exec(QStringLiteral("UPDATE tAssetsStock SET %1 = ? WHERE fAssetId IN (%2)")
                               .arg(change.updateFieldName, InListMarks(chunk.size())),
                           params))
                return refuseUpdate(error, conn.lastError());
        }
    }
    // Runs once after all changes, because two of them may touch inputs of the same formula: if
    // value and years both change, the amount must come from the final pair. Being inside the
    // transaction, it reads the rows just written.
    if (valuesChanged && !RecalculateMonthlyAmounts(conn, assetIds, error))
        return false;
    if (!tx.commit())
        return refuseUpdate(error, conn.lastError());
    return true;
}

} // namespace temvora::assetbatch
