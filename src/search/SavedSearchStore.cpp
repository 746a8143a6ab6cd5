// Saved searches.
#include "search/SavedSearchStore.h"

#include "core/SerialNumbers.h"

namespace temvora {

namespace {

// T appears only in the return type and cannot be deduced, so callers name it. The error pointer
// may be null; the caller then learns of the failure from nullopt alone.
template <typename T>
std::optional<T> failed(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return std::nullopt;
}

} // namespace

// Three outcomes: nullopt for a failed read, an empty string when no search has the name,
// otherwise its id. Where several share the name, the first in AS_ID order is returned. The name
// is trimmed as save trims it, so both sides agree.
std::optional<QString> SavedSearchStore::findByName(const QString& name, QString* error)
{
    Recordset rs = conn_.query(QStringLiteral("SELECT AS_ID FROM T_AdvancedSearchSave WHERE AS_Name = ? ORDER BY AS_ID"),
                               {name.trimmed()});
    if (!rs.isOpen())
        return failed<QString>(error, rs.error());
    return rs.eof() ? QString() : rs.text(0);
}

std::optional<std::vector<SavedSearchHeader>> SavedSearchStore::list(const QString& reportKey, QString* error)
{
    // The left join keeps searches whose saver no longer has a row in userid; an inner join would
    // hide them. The selected columns must stay in the member order of SavedSearchHeader, which is
    // filled by position.
    Recordset rs = conn_.query(QStringLiteral("SELECT s.AS_ID, s.AS_Name, s.AS_Remark, u.name AS saver, s.AS_Date "
                                              "FROM T_AdvancedSearchSave s LEFT JOIN userid u ON u.userid = s.AS_UserID "
                                              "WHERE s.Rs_No = ? ORDER BY s.AS_Name, s.AS_ID"),
                               {reportKey});
    if (!rs.isOpen())
        return failed<std::vector<SavedSearchHeader>>(error, rs.error());
    std::vector<SavedSearchHeader> out;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        out.push_back({rs.text(0), rs.text(1), rs.text(2), rs.text(3), rs.text(4)});
    return out;
}

std::optional<std::vector<SavedSearchLine>> SavedSearchStore::lines(const QString& searchId, QString* error)
{
    // Rows come back in ASL_ID order. save supplies no ASL_ID, so keeping the order of the
    // conditions relies on the table numbering them as they are inserted. An id without rows gives
    // an empty vector, not nullopt.
    Recordset rs = conn_.query(QStringLiteral("SELECT ASL_Relation, ASL_Parentheses1, ASL_Name, ASL_Opration, "
                                              "ASL_Condition, ASL_Parentheses2, ASL_Tag FROM T_AdvancedSearchSaveList "
                                              "WHERE AS_ID = ? ORDER BY ASL_ID"),
                               {searchId});
    if (!rs.isOpen())
        return failed<std::vector<SavedSearchLine>>(error, rs.error());
    std::vector<SavedSearchLine> out;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        out.push_back({rs.text(0), rs.text(1), rs.text(2), rs.text(3), rs.text(4), rs.text(5), rs.text(6)});
    return out;
}

// Writes the header and its lines in one transaction and returns the id only after the commit.
// Every earlier return leaves the transaction uncommitted, so a failure must not be followed by
// use of the id. An empty overwriteId creates a search; otherwise that search is replaced.
std::optional<QString> SavedSearchStore::save(const SaveRequest& r, QString* error)
{
    Transaction tx(conn_, Transaction::Immediate);
    if (!tx.isActive())
        return failed<QString>(error, conn_.lastError());
    // The database's clock: the server's under PostgreSQL.
    const QVariant date = conn_.scalar(QStringLiteral("SELECT ") + conn_.dialect().now());
    if (!date.isValid())
        return failed<QString>(error, conn_.lastError());
    QString id = r.overwriteId;
    if (id.isEmpty()) {
        QString drawError;
        id = GetNextSerialNo(conn_, QStringLiteral("T_AdvancedSearchSave"), true, &drawError);
        // An empty id is the sign of failure. If the draw left no message, the table name stands
        // in, so the caller does not get an empty error text.
        if (id.isEmpty())
            return failed<QString>(error, drawError.isEmpty() ? QStringLiteral("T_AdvancedSearchSave") : drawError);
        if (!conn_.exec(QStringLiteral("INSERT INTO T_AdvancedSearchSave (AS_ID, AS_Name, AS_Remark, AS_UserID, "
                                       "AS_Date, Rs_No) VALUES (?, ?, ?, ?, ?, ?)"),
                        {id, r.name.trimmed(), r.remark, r.userId, date, r.reportKey}))
            return failed<QString>(error, conn_.lastError());
    } else {
        int updated = 0;
        // The old lines are deleted outright and written anew below, since their number may have
        // changed. The count comes from the UPDATE alone, which shows whether the header still
        // exists.
        if (!conn_.exec(QStringLiteral("DELETE FROM T_AdvancedSearchSaveList WHERE AS_ID = ?"), {id}) ||
            !conn_.exec(QStringLiteral("UPDATE T_AdvancedSearchSave SET AS_Name = ?, AS_Remark = ?, AS_UserID = ?, "
                                       "AS_Date = ?, Rs_No = ? WHERE AS_ID = ?"),
                        {r.name.trimmed(), r.remark, r.userId, date, r.reportKey, id}, &updated))
            return failed<QString>(error, conn_.lastError());
        // Deleted by someone else since the name was looked up: saving the rows
        // under no search would report a save that cannot be loaded.
        if (updated == 0)
            return failed<QString>(error, QStringLiteral("T_AdvancedSearchSave: ") + id);
    }
    // Both branches end here with a valid id. The lines are inserted in the order of the request,
    // which lines() depends on; a request without lines saves just the header.
    for (const SavedSearchLine& l : r.lines)
        if (!conn_.exec(QStringLiteral("INSERT INTO T_AdvancedSearchSaveList (AS_ID, ASL_Relation, ASL_Parentheses1, "
                                       "ASL_Name, ASL_Opration, ASL_Condition, ASL_Parentheses2, ASL_Tag) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                        {id, l.relation, l.parentheses1, l.name, l.operation, l.condition, l.parentheses2, l.tag}))
            return failed<QString>(error, conn_.lastError());
    if (!tx.commit())
        return failed<QString>(error, conn_.lastError());
    return id;
}

} // namespace temvora
