/*
 * Loads, builds, saves and deletes rows of tAssetsStock, and keeps an in-memory list of asset
 * records. Loading and saving are both driven by the table from cls_Bus_AssetsStockPro::Fields():
 * the kind of a field decides how its column is converted on the way in and on the way out.
 * PowerLoadMe adds an asset and its direct children to the list, while LoadMe hands back a single
 * record without listing it. SaveMe writes one record inside a transaction. For several new rows,
 * ReadSaveContext comes first, then NewRowOf builds a full row and CopyRowOf adapts its values for
 * a further asset. Database access goes through the shared MainConnection.
 */
#include "register/AssetCollection.h"

#include "core/Fixed.h"

#include "core/Database.h"
#include "core/DateText.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/NumberText.h"
#include "core/Recordset.h"
#include "core/SerialNumbers.h"
#include "core/TextValues.h"
#include "register/AssetTexts.h"
#include "register/DepreciationMonths.h"
#include "register/PictureCache.h"

#include <cmath>

namespace temvora {

namespace {

// Gives the number that keeps the cache files of one asset's pictures apart. Names of up to eight
// characters count as slot 1; for longer ones just the last character is read, so slots stay
// within one digit.
int pictureSlot(const char* column)
{
    const QString c = QString::fromLatin1(column);
    return c.size() > 8 ? c.right(1).toInt() : 1; // "fPicture" is 1, "fPicture2" is 2
}

// Hands the text to the caller when there is a place for it, and otherwise shows it to the user,
// so a null error pointer means the message appears on screen. The result is false in both cases,
// which lets callers write "return fail(...)".
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    else
        ShowError(text);
    return false;
}

} // namespace

// Positions count from 1: Item(1) is items_[0], and Item(Count()) is the last record. An index
// outside that range gives null, so callers must test the result.
AssetRecordPtr cls_Bus_AssetsStock::Item(int index) const
{
    if (index < 1 || index > Count())
        return nullptr;
    return items_[size_t(index - 1)];
}

// Takes the same 1-based index as Item. Records behind the removed one move down by one, so a loop
// that removes several should run from the highest index to the lowest.
bool cls_Bus_AssetsStock::Remove(int index)
{
    if (index < 1 || index > Count())
        return false;
    items_.erase(items_.begin() + (index - 1));
    return true;
}

void cls_Bus_AssetsStock::RemoveLast()
{
    if (!items_.empty())
        items_.pop_back();
}

// LEFT JOIN keeps an asset in the result even when one of its codes is empty or has no matching
// row; the name is then null. tKeeper and tManufacturer are joined twice under different aliases
// because an asset refers to each in two roles. The text ends without a WHERE so that callers can
// append one, and they depend on the alias x for the asset table.
QString cls_Bus_AssetsStock::JoinedSelect()
{
    return QStringLiteral(
        "SELECT x.*, a.fKeeperName, b.fStoreSiteName, c.fDepartName, d.fQuitName, e.fStyleName, "
        "e.fUnit AS fStyleUnit, f.fPropertyRightName, g.fKeeperName AS fActiveUserName, h.fUseOfAssetName, "
        "i.fPurchaseModeName, j.fAssetStatusName, k.fManufName, l.fManufName AS fSupplierName "
        "FROM tAssetsStock x "
        "LEFT JOIN tKeeper a ON a.fKeepID = x.fKeeperId "
        "LEFT JOIN tStoreSite b ON x.fStoreSiteID = b.fStoreID "
        "LEFT JOIN tDepartment c ON x.fDepartID = c.fDepartId "
        "LEFT JOIN tQuitMode d ON x.fQuitID = d.fQuitID "
        "LEFT JOIN tStyle e ON x.fStyleID = e.fStyleID "
        "LEFT JOIN tPropertyRight f ON x.fPropertyRightId = f.fPropertyRightId "
        "LEFT JOIN tKeeper g ON x.fActiveUserId = g.fKeepID "
        "LEFT JOIN tUseOfAsset h ON x.fUseOfAssetId = h.fUseOfAssetId "
        "LEFT JOIN tPurchaseMode i ON x.fPurchaseId = i.fPurchaseModeID "
        "LEFT JOIN tAssetStatus j ON x.fAssetStatusId = j.fAssetStatusId "
        "LEFT JOIN tManufacturer k ON x.fManufId = k.fManufId "
        "LEFT JOIN tManufacturer l ON x.fSupplierId = l.fManufId");
}

// Copies the current row into the record, field by field. Pass withNames as false for a query
// without the joins, since a listed column that is absent from the result ends the load. On a
// false return the fields set so far stay changed, so the record should be dropped.
bool cls_Bus_AssetsStock::FillRecordFromRecordset(const Recordset& rs, cls_Bus_AssetsStockPro& record,
                                                  bool withNames, QString* error)
{
    const QString assetId = rs.text(QStringLiteral("fAssetId"));
    for (const AssetFieldInfo& f : cls_Bus_AssetsStockPro::Fields()) {
        if (f.kind == AssetFieldKind::None || (f.kind == AssetFieldKind::Joined && !withNames))
            continue;
        const QString column = QLatin1String(f.column);
        const int at = rs.indexOf(column);
        if (at < 0) {
            if (error)
                *error = Tr2("结果中没有列 ", "The result has no column ") + column;
            return false;
        }
        QVariant v;
        switch (f.kind) {
        case AssetFieldKind::Date: {
            const QDate d = rs.date(column);
            // A stored text that can't be read as a date is kept as it stands instead of being
            // lost.
            v = d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : rs.text(at);
            break;
        }
        case AssetFieldKind::Whole:
        case AssetFieldKind::LoadOnly:
        case AssetFieldKind::Decimal:
            v = LeadingNumber(rs.value(at));
            break;
        case AssetFieldKind::Amount:
            v = Money::fromValue(rs.value(at)).toString();
            break;
        case AssetFieldKind::Flag:
            // A null column counts as false, and a number other than 0 as true.
            v = !rs.isNull(at) && LeadingNumber(rs.value(at)) != 0;
            break;
        case AssetFieldKind::Picture: {
            const QString path = WritePictureCacheFile(rs.bytes(column), assetId, pictureSlot(f.column));
            if (path.isEmpty())
                continue; // no picture: the field keeps its value
            // The path is noted before SetValue runs, so the record already owns the file if
            // setting the field fails.
            record.ownedCacheFiles.append(path);
            v = path;
            break;
        }
        default:
            v = rs.text(at);
            break;
        }
        if (!record.SetValue(QLatin1String(f.name), v, error))
            return false;
    }
    return true;
}

// Runs the joined query twice, first for the asset itself and then for the rows that name it as
// their parent. It goes one level deep: children of children are not loaded. Records are appended
// to items_ without clearing it, and those added before a failure stay there. An unknown id
// returns false without a message, while query and conversion errors are shown.
bool cls_Bus_AssetsStock::PowerLoadMe(const QString& assetId)
{
    if (assetId.trimmed().isEmpty())
        return false;
    if (!MainConnection) {
        ShowError(DatabaseNotOpenText());
        return false;
    }
    auto loadRows = [&](const QString& column, bool* found) {
        const Recordset rs = MainConnection->query(JoinedSelect() + QStringLiteral(" WHERE x.%1 = ?").arg(column),
                                                   {assetId});
        if (!rs.isOpen()) {
            ShowError(rs.error());
            return false;
        }
        if (found)
            *found = rs.recordCount() > 0;
        // The recordset from the query is const, so the cursor moves on a copy.
        Recordset row = rs;
        for (row.moveFirst(); !row.eof(); row.moveNext()) {
            AssetRecordPtr record = NewAssetRecord();
            QString error;
            if (!FillRecordFromRecordset(row, *record, true, &error)) {
                ShowError(error);
                return false;
            }
            // The record's sub-list is reset to a single entry that repeats the barcode, serial
            // and id of the asset itself.
            record->dClsSubProperty.Clear();
            auto copy = std::make_shared<cls_Bus_AssetAttachPro>();
            copy->dfBarcode = row.text(QStringLiteral("fBarcode"));
            copy->dfSerial = row.text(QStringLiteral("fSerial"));
            copy->dfAssetId = row.text(QStringLiteral("fAssetID"));
            record->dClsSubProperty.Add(copy);
            items_.push_back(record);
        }
        return true;
    };
    bool found = false;
    if (!loadRows(QStringLiteral("fAssetId"), &found) || !found)
        return false;
    // Having no children is still success: no found flag is passed, so an empty result isn't
    // checked.
    return loadRows(QStringLiteral("fParentAssetID"), nullptr);
}

// Reads the plain table without the joins, so the joined name fields are not filled. A blank id, a
// failed query, an unknown id and a conversion error all give null with no message; callers can't
// tell them apart.
AssetRecordPtr cls_Bus_AssetsStock::LoadMe(const QString& assetId)
{
    if (assetId.trimmed().isEmpty() || !MainConnection)
        return nullptr;
    const Recordset rs = MainConnection->query(QStringLiteral("SELECT * FROM tAssetsStock WHERE fAssetId = ?"),
                                               {assetId});
    if (!rs.isOpen() || rs.recordCount() == 0)
        return nullptr;
    AssetRecordPtr record = NewAssetRecord();
    QString error;
    if (!FillRecordFromRecordset(rs, *record, false, &error))
        return nullptr;
    record->dClsSubProperty.Clear();
    auto copy = std::make_shared<cls_Bus_AssetAttachPro>();
    copy->dfBarcode = rs.text(QStringLiteral("fBarcode"));
    copy->dfSerial = rs.text(QStringLiteral("fSerial"));
    record->dClsSubProperty.Add(copy);
    return record;
}

namespace {

// The columns and values of a record's row: a new row (next month from the last
// balanced month) or the stored row whose account date and next month are given.
void rowValues(cls_Bus_AssetsStockPro& record, bool isNew, const QDate& storedAccountDate, const QString& storedNext,
               const QDate& today, const QString& lastBalanceMonth, const Dialect& dialect, QStringList* columnsOut,
               QVariantList* valuesOut)
{
    QStringList& columns = *columnsOut;
    QVariantList& values = *valuesOut;
    // Columns and values grow together, so the same position in both lists belongs to one column.
    // Later steps look up a column's index and rely on this.
    auto put = [&](const char* column, const QVariant& value) {
        columns << QLatin1String(column);
        values << value;
    };
    QDate accountDate = storedAccountDate;
    for (const AssetFieldInfo& f : cls_Bus_AssetsStockPro::Fields()) {
        const QVariant v = record.Value(QLatin1String(f.name));
        switch (f.kind) {
        case AssetFieldKind::Text:
            // The key is left out here because the callers place it themselves: in front for an
            // INSERT, in the WHERE for an UPDATE.
            if (qstrcmp(f.column, "fAssetId") != 0)
                put(f.column, TextParam(v.toString()));
            break;
        case AssetFieldKind::Date: {
            // A text that is no date leaves the column as it is.
            const QDate d = ParseDateText(v.toString());
            if (!d.isValid())
                break;
            // A valid date in the record replaces the stored account date, so the calendar below
            // follows the value being saved. Otherwise the stored date stays in force.
            if (qstrcmp(f.column, "fAccountDate") == 0)
                accountDate = d;
            put(f.column, dialect.dateParam(d));
            break;
        }
        case AssetFieldKind::Code:
            // Codes are written as whole-number text, rounded to the nearest: 12.6 becomes "13".
            put(f.column, QString::number(qint64(std::nearbyint(LeadingNumber(v.toString())))));
            break;
        case AssetFieldKind::Whole:
            put(f.column, v.toInt());
            break;
        case AssetFieldKind::Decimal:
            put(f.column, v.toDouble());
            break;
        case AssetFieldKind::Amount:
            put(f.column, Money::fromText(v.toString()).toValue());
            break;
        case AssetFieldKind::Flag:
            put(f.column, v.toBool() ? 1 : 0);
            break;
        case AssetFieldKind::Picture: {
            const QString path = v.toString();
            if (path.isEmpty()) {
                // An empty path writes a null of byte array type, which clears the stored picture.
                put(f.column, QVariant(QMetaType::fromType<QByteArray>()));
                break;
            }
            QByteArray bytes;
            LoadFileIntoField(bytes, path, true);
            if (!bytes.isEmpty()) // an unreadable file leaves the stored picture (shown above)
                put(f.column, bytes);
            break;
        }
        case AssetFieldKind::LoadOnly:
        case AssetFieldKind::Joined:
        case AssetFieldKind::None:
            break;
        }
    }

    // The depreciation calendar of the row, from the account date it now has.
    const int months = LifeMonths(record.dfFixYears);
    put("fMonths", months);
    // Without a valid account date the calendar counts from today. For 2024-01-15 and 36 months,
    // the end is the month of 2027-01-15, and the start comes from NextMonthText of the same base
    // date.
    const QDate base = accountDate.isValid() ? accountDate : today;
    const QString start = NextMonthText(base);
    const QString end = MonthText(base.addMonths(months));
    QString next = storedNext;
    // The next month is computed and written for a new row alone. An update leaves that column
    // untouched and uses the stored value just for the comparison below.
    if (isNew) {
        next = NewAssetNextDepreciationMonth(accountDate, today, lastBalanceMonth);
        put("fNextDepreciationTime", next);
    }
    put("fStartDepreciationTime", start);
    put("fEndDepreciationTime", end);
    // Once the next month lies past the end month, the row is marked as fully depreciated. The
    // months are compared as text, so their format must sort in date order. A record whose flag is
    // already "1" is skipped, which keeps its earlier end date from being overwritten at a later
    // save.
    if (!next.isEmpty() && next > end && record.dfDepreciationEnd.trimmed() != QLatin1String("1")) {
        // The flag was already put by the field loop, so its value is replaced in place; a second
        // put would name the column twice. This relies on Fields() listing fDepreciationEnd with a
        // kind that puts a value.
        const int flagAt = columns.indexOf(QStringLiteral("fDepreciationEnd"));
        values[flagAt] = QStringLiteral("1");
        put("fEndDepreciationDate", dialect.dateParam(today));
        put("fOverState", 1);
    }
}

} // namespace

// Fetches the server date and the last balanced month once, for use with NewRowOf. The context is
// filled after both reads succeed, so a failure leaves it unchanged.
bool cls_Bus_AssetsStock::ReadSaveContext(AssetSaveContext* context, QString* error)
{
    if (!MainConnection || !MainConnection->isOpen())
        return fail(error, DatabaseNotOpenText());
    const std::optional<QDateTime> now = GetServerNow();
    if (!now)
        return fail(error, MainConnection->lastError());
    QString lastError;
    const std::optional<QString> last = GetLastBalanceMonth(&lastError);
    if (!last)
        return fail(error, lastError);
    context->today = now->date();
    context->lastBalanceMonth = *last;
    return true;
}

// Builds the complete row of a new asset without writing it, with the id as the first column.
// MainConnection must be set, because its dialect decides how dates are passed.
void cls_Bus_AssetsStock::NewRowOf(cls_Bus_AssetsStockPro& record, const QString& assetId, const AssetSaveContext& context,
                                   QStringList* columns, QVariantList* values)
{
    columns->clear();
    values->clear();
    columns->append(QStringLiteral("fAssetId"));
    values->append(assetId);
    rowValues(record, true, QDate(), QString(), context.today, context.lastBalanceMonth, MainConnection->dialect(), columns,
              values);
}

// Turns the values of a row built by NewRowOf into those of another asset by overwriting the id
// and five further columns. Everything else, including the depreciation calendar, stays as in the
// given row. The values must match the columns by position; a name not found among the columns is
// skipped, and the match is case-sensitive.
void cls_Bus_AssetsStock::CopyRowOf(const cls_Bus_AssetsStockPro& record, const QString& assetId,
                                    const QStringList& columns, QVariantList* values)
{
    const auto set = [&](const QString& column, const QVariant& value) {
        const qsizetype at = columns.indexOf(column);
        if (at >= 0)
            (*values)[at] = value;
    };
    set(QStringLiteral("fAssetId"), assetId);
    set(QStringLiteral("fBarCode"), TextParam(record.dfBarcode));
    set(QStringLiteral("fSerial"), TextParam(record.dfSerial));
    set(QStringLiteral("fParentAssetID"), TextParam(record.dfParentAssetID));
    set(QStringLiteral("fAddBatchNo"), TextParam(record.dfAddBatchNo));
    set(QStringLiteral("fUseStatus"), TextParam(record.dfUseStatus));
}

// Inserts when the record has no id and updates otherwise. Errors go to the error pointer, or to
// the screen when it is null.
bool cls_Bus_AssetsStock::SaveMe(cls_Bus_AssetsStockPro& record, QString* error)
{
    if (!MainConnection || !MainConnection->isOpen())
        return fail(error, DatabaseNotOpenText());
    Connection& conn = *MainConnection;
    const bool isNew = record.dfAssetId.trimmed().isEmpty();

    // The write lock first, so the id draw and the row go in together.
    JoinedTransaction tx(conn, Transaction::Immediate);
    if (!tx.isActive())
        return fail(error, conn.lastError());

    const std::optional<QDateTime> now = GetServerNow();
    if (!now)
        return fail(error, conn.lastError());
    const QDate today = now->date();

    QString assetId = record.dfAssetId;
    QDate storedAccountDate;
    QString storedNext;
    QString lastBalanceMonth;
    if (isNew) {
        QString drawError;
        assetId = GetNextSerialNo(conn, QStringLiteral("tAssetsStock"), true, &drawError);
        if (assetId.isEmpty())
            return fail(error, drawError.isEmpty() ? Tr2("无法取得新资产编号。", "No new asset id could be drawn.")
                                                   : drawError);
        QString lastError;
        const std::optional<QString> last = GetLastBalanceMonth(&lastError);
        if (!last)
            return fail(error, lastError);
        lastBalanceMonth = *last;
    } else {
        // The stored dates are needed because the record may hold no valid account date and the
        // next month isn't taken from it. The read also stops the save early when the id doesn't
        // exist.
        const Recordset rs = conn.query(
            QStringLiteral("SELECT fAccountDate, fNextDepreciationTime FROM tAssetsStock WHERE fAssetId = ?"),
            {assetId});
        if (!rs.isOpen())
            return fail(error, rs.error());
        if (rs.recordCount() == 0)
            return fail(error, Tr2("没有找到资产 ", "No asset has the id ") + assetId);
        storedAccountDate = rs.date(QStringLiteral("fAccountDate"));
        storedNext = rs.text(QStringLiteral("fNextDepreciationTime"));
    }

    QStringList columns;
    QVariantList values;
    rowValues(record, isNew, storedAccountDate, storedNext, today, lastBalanceMonth, conn.dialect(), &columns, &values);

    bool ok = false;
    if (isNew) {
        columns.prepend(QStringLiteral("fAssetId"));
        values.prepend(assetId);
        // The placeholders are made from the column count: three columns give "?,?,?".
        ok = conn.exec(QStringLiteral("INSERT INTO tAssetsStock (%1) VALUES (%2)")
                           .arg(columns.join(QLatin1Char(',')),
                                QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                       values);
    } else {
        int affected = 0;
        // The id goes last because its placeholder is the final one, in the WHERE.
        values.append(assetId);
        // Joining with " = ?, " and adding the last " = ?" turns columns a and b into "a = ?, b =
        // ?". The save counts as done when exactly one row was changed.
        ok = conn.exec(QStringLiteral("UPDATE tAssetsStock SET %1 = ? WHERE fAssetId = ?")
                           .arg(columns.join(QStringLiteral(" = ?, "))),
                       values, &affected)
             && affected == 1;
    }
    if (!ok || !tx.commit())
        return fail(error, conn.lastError());
    // The id is set after the commit, so a new record whose save failed still has none and the
    // next try is an insert again.
    record.dfAssetId = assetId;
    return true;
}

// Succeeds when the statement runs, even if no row had this id. Records already loaded into items_
// are not removed.
bool cls_Bus_AssetsStock::DeleteIt(const QString& assetId, QString* error)
{
    if (!MainConnection)
        return fail(error, DatabaseNotOpenText());
    if (!MainConnection->exec(QStringLiteral("DELETE FROM tAssetsStock WHERE fAssetId = ?"), {assetId}))
        return fail(error, MainConnection->lastError());
    return true;
}

} // namespace temvora
