// The comparison of rows and scans, and the proposal (see the header).
#include "terminal/StockCheckCompare.h"

#include <QSet>

namespace temvora {

QString StockStatusWord(const QString& code)
{
    if (code == StockCode::Normal)
        return QStringLiteral("正常");
    if (code == StockCode::Missing)
        return QStringLiteral("缺失");
    if (code == StockCode::Surplus)
        return QStringLiteral("more");
    return QString();
}

QString StockDisposeWord(const QString& code)
{
    if (code == StockCode::DisposeTransfer)
        return QStringLiteral("转移");
    if (code == StockCode::DisposeScrap)
        return QStringLiteral("报废");
    return QString();
}

QString StockResultWord(const QString& code)
{
    if (code == StockCode::ResultNormal)
        return QStringLiteral("正常");
    if (code == StockCode::ResultTransferred)
        return QStringLiteral("已转移");
    if (code == StockCode::ResultScrapped)
        return QStringLiteral("已报废");
    return QString();
}

StockCheckComparison CompareStockCheck(std::vector<StockCheckRow>& rows, const std::vector<StockScan>& scans,
                                       const StockSiteIndex& sites)
{
    StockCheckComparison out;
    QHash<QString, qsizetype> firstScan;
    firstScan.reserve(qsizetype(scans.size()));
    // QHash::insert replaces: walking backwards leaves the first scan in file order.
    for (size_t i = scans.size(); i-- > 0;)
        firstScan.insert(scans[i].barcode, qsizetype(i));

    QSet<QString> inCheck;
    inCheck.reserve(qsizetype(rows.size()));
    for (StockCheckRow& row : rows) {
        const QString barcode = row.barcode.trimmed();
        if (barcode.isEmpty())
            continue;
        inCheck.insert(barcode);
        if (row.status == StockCode::Surplus)
            continue;
        const auto hit = firstScan.constFind(barcode);
        if (hit != firstScan.constEnd()) {
            const StockScan& scan = scans[size_t(*hit)];
            row.status = StockCode::Normal;
            row.storeSiteNoActual = scan.siteNo;
            row.checkMemo = scan.memo;
            if (row.storeSiteNoTheory == row.storeSiteNoActual) {
                row.storeSiteNameActual = row.storeSiteNameTheory;
                row.storeSiteNoActual = row.storeSiteNoTheory;
                row.storeIdActual = row.storeIdTheory;
            } else {
                const auto site = sites.constFind(scan.siteNo);
                if (site != sites.constEnd()) {
                    row.storeIdActual = site->id;
                    row.storeSiteNameActual = site->name;
                }
            }
            ++out.found;
        } else if (row.storeSiteNoActual.isEmpty()) {
            row.status = StockCode::Missing;
            row.storeSiteNoActual.clear();
            row.storeSiteNameActual.clear();
            ++out.missing;
        }
    }

    QSet<QString> listed;
    for (const StockScan& scan : scans) {
        if (inCheck.contains(scan.barcode) || listed.contains(scan.barcode))
            continue;
        listed.insert(scan.barcode);
        out.unmatched.push_back(scan);
    }
    return out;
}

StockCheckRow MakeSurplusRow(const QString& checkId, const StockScan& scan, const StockAssetInfo& asset,
                             const StockSiteIndex& sites)
{
    StockCheckRow row;
    row.checkId = checkId;
    row.assetId = asset.assetId;
    row.barcode = asset.barcode;
    row.modSpec = asset.modSpec;
    row.checkMemo = scan.memo;
    row.status = StockCode::Surplus;
    row.storeSiteNoActual = scan.siteNo;
    const auto site = sites.constFind(scan.siteNo);
    if (site != sites.constEnd()) {
        row.storeIdTheory = row.storeIdActual = site->id;
        row.storeSiteNoTheory = site->no;
        row.storeSiteNameTheory = row.storeSiteNameActual = site->name;
    }
    return row;
}

void ProposeStockCheckDisposal(std::vector<StockCheckRow>& rows)
{
    for (StockCheckRow& row : rows) {
        if (row.status == StockCode::Missing)
            row.checkDispose = StockCode::DisposeScrap;
        else if (row.status == StockCode::Surplus)
            continue;
        else if (row.storeIdActual != row.storeIdTheory)
            row.checkDispose = StockCode::DisposeTransfer;
        else
            row.checkDispose = StockCode::DisposeNone;
    }
}

} // namespace temvora
