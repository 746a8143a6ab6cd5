// Deleting assets from the lists: an asset goes together with its attached assets
// and components, each of them copied into the archive tAssetsStockDel first and
// stamped with who deleted it and when. Every deletion of one asset is one
// transaction on MainConnection (history, archive rows, register rows), so a
// failure leaves the asset, its attachments and its history as they were.
//
// The archive keeps every deletion: an id deleted again (after a restore) gets a
// new archive row, and older rows of the id are never touched.
#pragma once

#include <QString>
#include <QStringList>

namespace temvora {

// The id followed by the ids of the assets that name it as their main asset;
// just the id when the read fails (*error set).
QStringList AssetFamilyIds(const QString& assetId, QString* error = nullptr);

// Whether any id of the family occurs in the history tables (IsIdReferenced,
// kind 2). A failed read counts as in use.
bool FamilyHasHistory(const QStringList& familyIds);

// Who deletes, for the archive stamp.
struct DeletionStamp {
    QString userId;
    QString userName;
    QString date;   // "yyyy-MM-dd"
    static DeletionStamp now(); // CurrentUserId, CurrentUserName, today's date
};

// In one transaction: with deleteHistory the history rows of every id of the
// family (DeleteAssetHistory), then one new archive row per family row, then the
// register rows. False with *error, and nothing changed, when any step fails.
bool ArchiveAndDeleteAsset(const QString& assetId, bool deleteHistory, const DeletionStamp& stamp,
                           QString* error);

// The columns the archive copies: those of tAssetsStock that the archive has too,
// as the database reports them; empty with *error when they cannot be read.
QStringList ArchivedColumns(QString* error = nullptr);

} // namespace temvora
