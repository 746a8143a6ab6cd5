// Deleting assets with their archive copies.
#include "assets/forms/AssetDeletion.h"

#include "core/Globals.h"
#include "register/ReferenceChecks.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

namespace temvora {

namespace {

// Shared by the functions here that need MainConnection, so that they report a missing connection
// in the same words.
QString noConnection() { return QStringLiteral("The database connection is not open."); }

// The condition 1=0 matches no row, so the names come from the result's own description and an
// empty table still yields all its columns. A failed read gives an empty list, and callers take
// empty as failure.
QStringList columnsOf(Connection& conn, const QString& table, QString* error)
{
    QStringList names;
    const bool ok = conn.select(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE 1=0"), {},
                                [&names](QSqlQuery& q) {
                                    const QSqlRecord r = q.record();
                                    for (int i = 0; i < r.count(); ++i)
                                        names << r.fieldName(i);
                                    return true;
                                });
    if (!ok && error)
        *error = conn.lastError();
    return ok ? names : QStringList();
}

} // namespace

DeletionStamp DeletionStamp::now()
{
    return {CurrentUserId, CurrentUserName, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))};
}

// Goes one level deep: assets attached to an attached asset are not collected. Without a
// connection it returns the id alone and sets no error, so a caller that must tell "no
// attachments" from "not read" has to check the connection and *error, as the list is never empty.
QStringList AssetFamilyIds(const QString& assetId, QString* error)
{
    QStringList ids{assetId};
    if (!MainConnection)
        return ids;
    // The second condition keeps an asset that names itself as its parent from being listed twice.
    Recordset rs = MainConnection->query(
        QStringLiteral("SELECT fAssetId FROM tAssetsStock WHERE fParentAssetID = ? AND fAssetId <> ? ORDER BY fAssetId"),
        {assetId, assetId});
    if (!rs.isOpen()) {
        if (error)
            *error = rs.error();
        return ids;
    }
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        ids << rs.text(0);
    return ids;
}

bool FamilyHasHistory(const QStringList& familyIds)
{
    for (const QString& id : familyIds)
        if (IsIdReferenced(id, RefAsset))
            return true;
    return false;
}

// Intersects the two tables' columns without regard to case and keeps the spelling and order of
// tAssetsStock. For example, with fAssetId, fNote and fDelDate in the register and FASSETID and
// fDelDate in the archive, the result is just fAssetId.
QStringList ArchivedColumns(QString* error)
{
    if (!MainConnection) {
        if (error)
            *error = noConnection();
        return {};
    }
    const QStringList source = columnsOf(*MainConnection, QStringLiteral("tAssetsStock"), error);
    const QStringList archive = columnsOf(*MainConnection, QStringLiteral("tAssetsStockDel"), error);
    if (source.isEmpty() || archive.isEmpty())
        return {};
    QSet<QString> inArchive;
    for (const QString& name : archive)
        inArchive.insert(name.toLower());
    // The names come from the database's own catalogue; only plain names are
    // written into the statement.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    // Columns beginning with fDel are left out because ArchiveAndDeleteAsset appends the stamp
    // columns itself; a name listed twice would make its INSERT invalid.
    QStringList out;
    for (const QString& name : source)
        if (inArchive.contains(name.toLower()) && plain.match(name).hasMatch()
            && !name.startsWith(QStringLiteral("fDel"), Qt::CaseInsensitive))
            out << name;
    return out;
}

// The order of steps matters: the family is read and its history removed first, then the rows are
// copied, and only then deleted, since the archive INSERT selects from the rows that the DELETE
// removes. Each early return leaves the transaction uncommitted.
bool ArchiveAndDeleteAsset(const QString& assetId, bool deleteHistory, const DeletionStamp& stamp, QString* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (!MainConnection)
        return fail(noConnection());
    Connection& conn = *MainConnection;
    QString readError;
    const QStringList columns = ArchivedColumns(&readError);
    if (columns.isEmpty())
        return fail(readError);
    // The attached assets are read inside the writing transaction, so one attached
    // at another workstation meanwhile cannot be deleted with its history left behind.
    Transaction tx(conn, Transaction::Immediate);
    if (!tx.isActive())
        return fail(conn.lastError());
    // The list always holds at least assetId, so a failed read shows only in readError. Going on
    // without this check would delete the attached rows while their history stayed.
    const QStringList family = AssetFamilyIds(assetId, &readError);
    if (!readError.isEmpty())
        return fail(readError);
    if (deleteHistory)
        for (const QString& id : family) {
            // The cause is appended after arg() has filled in the id, so a percent sign in the
            // database's message is not taken for a placeholder.
            QString cause;
            // One message for the operator: what failed, in the language of the
            // screen, with the cause below it.
            if (!DeleteAssetHistory(id, 2, &cause))
                return fail((IsEnglish ? QStringLiteral("The history of asset %1 could not be deleted.")
                                       : QStringLiteral("资产%1的历史记录无法删除。"))
                                .arg(id)
                            + (cause.isEmpty() ? QString() : QLatin1Char('\n') + cause));
        }

    // The same list serves the INSERT and the SELECT, which keeps each value under its own column.
    // The three stamp values are bound first, then the id twice, in the order of the question
    // marks. One SELECT with OR copies a row once even if it matches both conditions.
    const QString list = columns.join(QStringLiteral(", "));
    const QString archive = QStringLiteral("INSERT INTO tAssetsStockDel (") + list
                          + QStringLiteral(", fDelUserId, fDelUserName, fDelDate) SELECT ") + list
                          + QStringLiteral(", ?, ?, ? FROM tAssetsStock WHERE fAssetId = ? OR fParentAssetID = ?");
    if (!conn.exec(archive, {stamp.userId, stamp.userName, stamp.date, assetId, assetId}))
        return fail(conn.lastError());
    if (!conn.exec(QStringLiteral("DELETE FROM tAssetsStock WHERE fAssetId = ?"), {assetId})
        || !conn.exec(QStringLiteral("DELETE FROM tAssetsStock WHERE fParentAssetID = ?"), {assetId}))
        return fail(conn.lastError());
    if (!tx.commit())
        return fail(conn.lastError());
    return true;
}

} // namespace temvora
