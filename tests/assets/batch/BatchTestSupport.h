// What the batch operations' tests share: plain main assets of the demonstration
// register to work on.
#pragma once

#include "core/Connection.h"

#include <QStringList>

namespace temvora::test {

// Main assets with nothing attached, not scrapped, by id.
inline QStringList PlainAssets(Connection& conn, int n)
{
    const Recordset rs = conn.query(QStringLiteral(
        "SELECT fAssetId FROM tAssetsStock a WHERE fAssetType = '1' AND fUseStatus <> '3' AND NOT EXISTS "
        "(SELECT 1 FROM tAssetsStock b WHERE b.fParentAssetID = a.fAssetId) ORDER BY fAssetId"));
    QStringList ids;
    for (int r = 0; r < rs.recordCount() && ids.size() < n; ++r)
        ids << rs.textAt(r, 0);
    return ids;
}

// One column of one asset, as text.
inline QString AssetValue(Connection& conn, const QString& id, const char* column)
{
    return conn.scalar(QStringLiteral("SELECT %1 FROM tAssetsStock WHERE fAssetId = ?").arg(QLatin1String(column)), {id})
        .toString();
}

} // namespace temvora::test
