// The one statement that scraps an asset (see the header).
#include "register/AssetScrapping.h"

namespace temvora {

ScrapClaim ScrapAsset(Connection& conn, const QString& assetId, const QString& quitId, const QDateTime& now)
{
    int affected = 0;
    // The WHERE clause is what claims the asset: once fUseStatus is '3', a second call matches no
    // row and gets AlreadyOut. COALESCE keeps a NULL status scrappable, because NULL <> '3' is not
    // true in SQL.
    if (!conn.exec(QStringLiteral("UPDATE tAssetsStock SET fQuitId = ?, fUseStatus = '3', fQuitDate = ?, "
                                  "fOverState = CASE WHEN fOverState = 0 THEN 2 ELSE fOverState END "
                                  "WHERE fAssetId = ? AND COALESCE(fUseStatus, '') <> '3'"),
                   {quitId, conn.dialect().dateTimeParam(now), assetId}, &affected))
        return ScrapClaim::Failed;
    return affected == 1 ? ScrapClaim::Scrapped : ScrapClaim::AlreadyOut;
}

} // namespace temvora
