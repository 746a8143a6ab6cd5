#include "register/ReferenceChecks.h"

#include "core/Database.h"
#include "core/DuplicateTest.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "register/AssetTexts.h"

#include <array>
#include <initializer_list>
#include <utility>

namespace temvora {

namespace {

struct Column {
    const char* table;
    const char* column;
};

// Where an id of each kind can stand. Besides the register and the bills, a
// category names a default department, site and keeper; keepers also stand as
// the users of assets and of transfers; firms stand as suppliers of consumables
// goods-in bills; returned assets are history as much as lent ones.
const std::initializer_list<Column>& columnsOf(int kind)
{
    static const std::initializer_list<Column> none{};
    static const std::initializer_list<Column> table[] = {
        /* 1 department */
        {{"tStyle", "fDepartId"}, {"tAssetsStock", "fDepartId"}, {"tMoveList", "fDepartId"},
         {"tMoveList", "fOldDepartId"}},
        /* 2 asset */
        {{"tAssetQuitDet", "fAssetId"}, {"tMoveList", "fAssetId"}, {"tLendList", "fAssetId"},
         {"tLendReport", "fAssetId"}, {"tReturnReport", "fAssetId"}, {"tBalance", "fAssetId"},
         {"tStockCheckDet", "fAssetId"}, {"tRepair", "fAssetId"}},
        /* 3 asset category */
        {{"tAssetsStock", "fStyleId"}, {"tStyleExtendDscp", "fStyleId"}},
        /* 4 storage site */
        {{"tAssetsStock", "fStoreSiteId"}, {"tMoveList", "fSiteId"}, {"tMoveList", "fOldSiteId"},
         {"tStyle", "fSiteId"}},
        /* 5 keeper */
        {{"tStyle", "fKeeperId"}, {"tAssetsStock", "fKeeperId"}, {"tMoveList", "fKeeperId"},
         {"tMoveList", "fOldKeeperId"}, {"tAssetsStock", "fActiveUserId"}, {"tMoveList", "fActiveUserId"},
         {"tMoveList", "fOldActiveUserId"}},
        /* 6 purchase mode */
        {{"tAssetsStock", "fPurchaseId"}},
        /* 7 disposal mode */
        {{"tAssetsStock", "fQuitId"}, {"tAssetQuit", "fQuitId"}},
        /* 8 property-right unit */
        {{"tAssetsStock", "fPropertyRightID"}},
        /* 9 user of an asset */
        {{"tAssetsStock", "fActiveUserId"}},
        /* 10 asset use */
        {{"tAssetsStock", "fUseOfAssetId"}},
        /* 11 asset status */
        {{"tAssetsStock", "fAssetStatusId"}},
        /* 12 manufacturer */
        {{"tAssetsStock", "fManufId"}, {"tExpendableRuku", "fSupplierId"}, {"tExpendableRukuOrder", "fSupplierId"}},
        /* 13 supplier */
        {{"tAssetsStock", "fSupplierId"}, {"tExpendableRuku", "fSupplierId"},
         {"tExpendableRukuOrder", "fSupplierId"}},
        /* 14 consumable item, general model */
        {{"tExpendableRukuDet", "fENo"}, {"tExpendableChukuDet", "fENo"}, {"tExpendableBaofeiDet", "fENo"},
         {"tExpendablePandianDet", "fENo"}},
        /* 15 consumable category (items of either model) */
        {{"tExpendable", "fEStyleID"}, {"tExpendableOrder", "fEStyleID"}},
        /* 16 consumable item, batch model */
        {{"tExpendableStockOrder", "fENo"}},
        /* 17 stock batch */
        {{"tExpendableRukuDetOrder", "fESID"}, {"tExpendableChukuDetOrder", "fESID"},
         {"tExpendableBaofeiDetOrder", "fESID"}, {"tExpendablePandianDetOrder", "fESID"}},
        /* 18 stock batch named after its goods-in */
        {{"tExpendableChukuDetOrder", "fESID"}, {"tExpendableBaofeiDetOrder", "fESID"},
         {"tExpendablePandianDetOrder", "fESID"}},
    };
    if (kind < 1 || kind > int(std::size(table)))
        return none;
    return table[kind - 1];
}

// The history tables of an asset, in the order they are cleared.
constexpr std::array<const char*, 8> kHistoryTables = {"tAssetQuitDet", "tMoveList", "tLendList",      "tLendReport",
                                                       "tReturnReport", "tBalance",  "tStockCheckDet", "tRepair"};


} // namespace

bool IsIdReferenced(const QString& id, int kind)
{
    const auto& columns = columnsOf(kind);
    if (columns.size() == 0)
        return false;
    if (!MainConnection || !MainConnection->isOpen()) {
        ShowError(DatabaseNotOpenText());
        return true;
    }
    for (const Column& c : columns) {
        const std::optional<bool> found =
            RecordExists(QLatin1String(c.table), QLatin1String(c.column), QVariant(id));
        if (!found) {
            ShowError(MainConnection->lastError());
            return true;
        }
        if (*found)
            return true;
    }
    return false;
}

bool DeleteAssetHistory(const QString& assetId, int mode, QString* error)
{
    if (mode != 2)
        return false;
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        else
            ShowError(text);
        return false;
    };
    if (!MainConnection || !MainConnection->isOpen())
        return fail(DatabaseNotOpenText());
    Connection& conn = *MainConnection;
    JoinedTransaction tx(conn);
    if (!tx.isActive())
        return fail(conn.lastError());
    for (const char* table : kHistoryTables) {
        if (qstrcmp(table, "tLendList") == 0) {
            // A bill header that names the asset or lends it goes when the
            // asset's rows are all the bill has; a bill that still lends other
            // assets keeps its header.
            const QString sql = QStringLiteral(
                "DELETE FROM tLendList WHERE (fAssetId = ? OR fLendID IN (SELECT fLendList FROM tLendReport "
                "WHERE fAssetId = ?)) AND NOT EXISTS (SELECT 1 FROM tLendReport r WHERE r.fLendList = "
                "tLendList.fLendID AND (r.fAssetId <> ? OR r.fAssetId IS NULL))");
            if (!conn.exec(sql, {assetId, assetId, assetId}))
                return fail(conn.lastError());
            continue;
        }
        if (qstrcmp(table, "tReturnReport") == 0) {
            // Likewise a return bill whose rows are all of this asset loses its header with them.
            const QString sql = QStringLiteral(
                "DELETE FROM tReturnList WHERE (fAssetId = ? OR fReturnID IN (SELECT fReturnID FROM tReturnReport "
                "WHERE fAssetId = ?)) AND NOT EXISTS (SELECT 1 FROM tReturnReport r WHERE r.fReturnID = "
                "tReturnList.fReturnID AND (r.fAssetId <> ? OR r.fAssetId IS NULL))");
            if (!conn.exec(sql, {assetId, assetId, assetId}))
                return fail(conn.lastError());
        }
        // The table names are this file's constants; the asset id is bound.
        if (!conn.exec(QStringLiteral("DELETE FROM %1 WHERE fAssetId = ?").arg(QLatin1String(table)), {assetId}))
            return fail(conn.lastError());
    }
    if (!tx.commit())
        return fail(conn.lastError());
    return true;
}

} // namespace temvora
