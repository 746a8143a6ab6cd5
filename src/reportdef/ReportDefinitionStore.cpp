// Direct reads and writes of the definition tables for the definition editor.
#include "reportdef/ReportDefinitionStore.h"

#include "core/Globals.h"
#include "core/NumberText.h"
#include "core/Recordset.h"
#include "core/SerialNumbers.h"
#include "core/TextValues.h"

namespace temvora {

namespace {
// Reads and writes report definitions in T_RptSet and their column rows in T_RptSetDet, linked by
// Rsd_FNo. The two static column lists fix both the SQL text and the positions in a Definition, so
// load() and save() agree by index. save() and copy() draw new keys from GetNextSerialNo inside
// the same transaction as their writes, and each early return leaves that transaction uncommitted.
// Failures are reported through an optional error pointer, which this helper allows to be null.
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// The columns of the editor's grid that hold numbers, and where they go.
bool isNumberColumn(const QString& column)
{
    // save() tests Rsd_Sn and Rsd_Width before calling this, so there only the Rsd_Is prefix
    // matters: Rsd_IsVisible, Rsd_IsUserSet, Rsd_IsEdit and Rsd_IsSelfField.
    return column == QLatin1String("Rsd_Width") || column.startsWith(QLatin1String("Rsd_Is"))
        || column == QLatin1String("Rsd_Sn");
}

// Copies the current row of rs into table, each column that holds a value, with
// the overrides given by name.
bool insertCopy(Connection& conn, const QString& table, const Recordset& rs,
                const std::vector<std::pair<QString, QVariant>>& overrides, QString* error)
{
    QStringList names;
    QVariantList values;
    // Overrides go in first, and the loop below skips their columns; naming a column twice would
    // make the INSERT invalid.
    for (const auto& [name, value] : overrides) {
        names << name;
        values << value;
    }
    for (int f = 0; f < rs.fieldCount(); ++f) {
        const QString name = rs.fieldName(f);
        bool overridden = false;
        // Names are compared without regard to case because the database may report a column in
        // another case than the override spells it.
        for (const auto& o : overrides)
            overridden = overridden || o.first.compare(name, Qt::CaseInsensitive) == 0;
        // A null column is left out of the statement altogether, so the new row gets the table's
        // default for it, or null where there is none.
        if (overridden || rs.isNull(f))
            continue;
        names << name;
        values << rs.value(f);
    }
    // Table and column names cannot be bound as parameters, so they are placed in the text; the
    // values go through one mark per name, in the same order.
    QStringList marks;
    for (int i = 0; i < names.size(); ++i)
        marks << QStringLiteral("?");
    if (!conn.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                   values)) {
        setError(error, conn.lastError());
        return false;
    }
    return true;
}
} // namespace

const QStringList& ReportDefinitionStore::masterColumns()
{
    // The order is a contract. save() takes entry 0 as the key, its INSERT has eight marks, and
    // its UPDATE spells out entries 1 to 7 in this order; a column added or moved here must be
    // changed there too.
    static const QStringList c{QStringLiteral("Rs_No"),          QStringLiteral("Rs_ClassName"),
                               QStringLiteral("Rs_TableName"),   QStringLiteral("Rs_ChineseName"),
                               QStringLiteral("Rs_EnglishName"), QStringLiteral("Rs_KeyName"),
                               QStringLiteral("Rs_rptSearchSql"), QStringLiteral("Rs_Memo")};
    return c;
}

const QStringList& ReportDefinitionStore::detailColumns()
{
    // save() relies on three places: entry 0 is the row's key, entry 1 the link to the master row,
    // and the last entry the order number. New columns belong between them.
    static const QStringList c{QStringLiteral("Rsd_No"),          QStringLiteral("Rsd_FNo"),
                               QStringLiteral("Rsd_ChineseName"), QStringLiteral("Rsd_EnglishName"),
                               QStringLiteral("Rsd_ExpressionCN"), QStringLiteral("Rsd_ExpressionEN"),
                               QStringLiteral("Rsd_ClassName"),   QStringLiteral("Rsd_TableName"),
                               QStringLiteral("Rsd_FieldName"),   QStringLiteral("Rsd_FieldType"),
                               QStringLiteral("Rsd_Width"),       QStringLiteral("Rsd_IsVisible"),
                               QStringLiteral("Rsd_IsUserSet"),   QStringLiteral("Rsd_IsEdit"),
                               QStringLiteral("Rsd_IsSelfField"), QStringLiteral("Rsd_Sn")};
    return c;
}

ReportDefinitionStore::ReportDefinitionStore(ConnectionPtr connection) : connection_(std::move(connection)) {}

Connection* ReportDefinitionStore::connection() const
{
    // MainConnection is looked up on each call, not at construction, so a store may be made before
    // the connection is opened. The result can be null, and each caller checks it; the pointer
    // does not pass ownership.
    return connection_ ? connection_.get() : MainConnection.get();
}

std::optional<ReportDefinitionStore::Definition> ReportDefinitionStore::load(const QString& key, QString* error) const
{
    Connection* conn = connection();
    if (!conn) {
        setError(error, QStringLiteral("The database connection is not open."));
        return std::nullopt;
    }
    Recordset master = conn->query(QStringLiteral("SELECT ") + masterColumns().join(QStringLiteral(", "))
                                       + QStringLiteral(" FROM T_RptSet WHERE Rs_No = ?"),
                                   {key});
    if (!master.isOpen()) {
        setError(error, master.error());
        return std::nullopt;
    }
    // Nothing is written to error here, which is how a caller tells an unknown key from a failed
    // read.
    if (master.eof())
        return std::nullopt;
    Definition def;
    // Reading by position works because the SELECT was joined from this same list.
    for (int f = 0; f < masterColumns().size(); ++f)
        def.master << master.text(f);
    // Rsd_No breaks ties, so rows that share an Rsd_Sn come back in the same order each time.
    Recordset rows = conn->query(QStringLiteral("SELECT ") + detailColumns().join(QStringLiteral(", "))
                                     + QStringLiteral(" FROM T_RptSetDet WHERE Rsd_FNo = ? ORDER BY Rsd_Sn, Rsd_No"),
                                 {key});
    if (!rows.isOpen()) {
        setError(error, rows.error());
        return std::nullopt;
    }
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        QStringList row;
        for (int f = 0; f < detailColumns().size(); ++f)
            row << rows.text(f);
        def.rows.push_back(row);
    }
    return def;
}

Recordset ReportDefinitionStore::list(QString* error) const
{
    Connection* conn = connection();
    if (!conn) {
        setError(error, QStringLiteral("The database connection is not open."));
        // The failure travels twice, in error and in the returned Recordset, so a caller that
        // passed no error pointer can still test isOpen().
        return Recordset::failed(QStringLiteral("The database connection is not open."));
    }
    Recordset rs = conn->query(QStringLiteral(
        "SELECT Rs_No, Rs_ClassName, Rs_TableName, Rs_ChineseName, Rs_EnglishName, Rs_KeyName FROM T_RptSet"));
    if (!rs.isOpen())
        setError(error, rs.error());
    return rs;
}

bool ReportDefinitionStore::save(Definition& def, QString* error) const
{
    Connection* conn = connection();
    if (!conn) {
        setError(error, QStringLiteral("The database connection is not open."));
        return false;
    }
    // All work is done on copies of the master list and the rows; def is assigned only after the
    // commit, so a failure halfway leaves the caller without keys that were never stored. Short
    // lists are padded so that the index loops stay in range.
    QStringList master = def.master;
    while (master.size() < masterColumns().size())
        master << QString();
    std::vector<QStringList> rows = def.rows;

    Transaction tx(*conn, Transaction::Immediate);
    if (!tx.isActive()) {
        setError(error, conn->lastError());
        return false;
    }
    QString key = master[0].trimmed();
    QVariantList values;
    // Starts at 1 because the key's place depends on the statement: first among the INSERT's
    // values, last in the UPDATE, where it fills the WHERE mark.
    for (int i = 1; i < masterColumns().size(); ++i)
        values << TextParam(master[i]);
    if (key.isEmpty()) {
        QString drawError;
        key = GetNextSerialNo(*conn, QStringLiteral("T_RptSet"), true, &drawError);
        if (key.isEmpty()) {
            setError(error, drawError);
            return false;
        }
        values.prepend(key);
        if (!conn->exec(QStringLiteral("INSERT INTO T_RptSet (") + masterColumns().join(QStringLiteral(", "))
                            + QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                        values)) {
            setError(error, conn->lastError());
            return false;
        }
    } else {
        values << key;
        int affected = 0;
        if (!conn->exec(QStringLiteral("UPDATE T_RptSet SET Rs_ClassName = ?, Rs_TableName = ?, Rs_ChineseName = ?, "
                                       "Rs_EnglishName = ?, Rs_KeyName = ?, Rs_rptSearchSql = ?, Rs_Memo = ? "
                                       "WHERE Rs_No = ?"),
                        values, &affected)) {
            setError(error, conn->lastError());
            return false;
        }
        // An UPDATE that matches no row is no error to the database, so only the count reveals a
        // definition deleted in the meantime.
        if (affected == 0) {
            setError(error, Tr2("报表定义 %1 不存在，未保存任何数据。",
                                "The report definition %1 does not exist; nothing was saved.")
                                .arg(key));
            return false;
        }
    }
    master[0] = key;

    const QStringList& cols = detailColumns();
    for (size_t r = 0; r < rows.size(); ++r) {
        QStringList& row = rows[r];
        while (row.size() < cols.size())
            row << QString();
        QString rowKey = row[0].trimmed();
        // Decided before a key is drawn, since rowKey is no longer empty afterwards.
        const bool insert = rowKey.isEmpty();
        if (insert) {
            QString drawError;
            rowKey = GetNextSerialNo(*conn, QStringLiteral("T_RptSetDet"), true, &drawError);
            if (rowKey.isEmpty()) {
                setError(error, drawError);
                return false;
            }
        }
        row[0] = rowKey;
        // Whatever link the caller's row carried is replaced, so each row in the list ends up
        // under this definition.
        row[1] = key;
        QStringList names;
        QVariantList params;
        // Column 0 is left out because the row key is handled apart, leaving 15 names and 15
        // parameters.
        for (int c = 1; c < cols.size(); ++c) {
            names << cols[c];
            const QString& column = cols[c];
            // The order number comes from the row's place, not from its text: the first row is
            // stored as 1 and the third as 3, so reordering the list is enough to renumber it.
            if (column == QLatin1String("Rsd_Sn"))
                params << int(r + 1);
            else if (column == QLatin1String("Rsd_Width"))
                params << LeadingNumber(row[c]);
            else if (isNumberColumn(column)) // the four flags: any nonzero number is set
                params << (LeadingNumber(row[c]) != 0 ? 1 : 0);
            else
                params << TextParam(row[c]);
        }
        if (insert) {
            QStringList marks;
            // The bound is <= because Rsd_No is written out in the statement and not in names: 15
            // names need 16 marks.
            for (int i = 0; i <= names.size(); ++i)
                marks << QStringLiteral("?");
            params.prepend(rowKey);
            if (!conn->exec(QStringLiteral("INSERT INTO T_RptSetDet (Rsd_No, %1) VALUES (%2)")
                                .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                            params)) {
                setError(error, conn->lastError());
                return false;
            }
        } else {
            params << rowKey;
            int affected = 0;
            // The separator puts " = ?, " after each name but the last, whose " = ?" comes from
            // the template: "Rsd_FNo = ?, Rsd_ChineseName = ?, ... Rsd_Sn = ?". The row key is
            // therefore the final parameter.
            if (!conn->exec(QStringLiteral("UPDATE T_RptSetDet SET %1 = ? WHERE Rsd_No = ?")
                                .arg(names.join(QStringLiteral(" = ?, "))),
                            params, &affected)) {
                setError(error, conn->lastError());
                return false;
            }
            // As with the master row, a count of zero means the row is gone; returning here also
            // gives up the master row and the rows already written.
            if (affected == 0) {
                setError(error, Tr2("数据列 %1 已不存在，未保存任何数据。",
                                    "The column %1 no longer exists; nothing was saved.")
                                    .arg(rowKey));
                return false;
            }
        }
        // Brings the text in line with the number just stored, so def matches the table without a
        // reload.
        row[cols.size() - 1] = QString::number(r + 1);
    }
    if (!tx.commit()) {
        setError(error, conn->lastError());
        return false;
    }
    def.master = master;
    def.rows = rows;
    return true;
}

QString ReportDefinitionStore::copy(const QString& key, QString* error) const
{
    Connection* conn = connection();
    if (!conn) {
        setError(error, QStringLiteral("The database connection is not open."));
        return QString();
    }
    Transaction tx(*conn, Transaction::Immediate);
    if (!tx.isActive()) {
        setError(error, conn->lastError());
        return QString();
    }
    // SELECT * rather than masterColumns(), so that columns the editor does not show, such as
    // Rs_DataScope, are carried into the copy as well.
    Recordset master = conn->query(QStringLiteral("SELECT * FROM T_RptSet WHERE Rs_No = ?"), {key});
    if (!master.isOpen()) {
        setError(error, master.error());
        return QString();
    }
    if (master.eof()) {
        setError(error, Tr2("报表定义 %1 不存在，无法复制。", "The report definition %1 does not exist; nothing was copied.")
                            .arg(key));
        return QString();
    }
    QString drawError;
    const QString newKey = GetNextSerialNo(*conn, QStringLiteral("T_RptSet"), true, &drawError);
    if (newKey.isEmpty()) {
        setError(error, drawError);
        return QString();
    }
    // The memo is an override, so the source's own memo is not copied.
    if (!insertCopy(*conn, QStringLiteral("T_RptSet"), master,
                    {{QStringLiteral("Rs_No"), newKey},
                     {QStringLiteral("Rs_Memo"), QStringLiteral("Copy From ") + master.text(QStringLiteral("Rs_ChineseName"))}},
                    error))
        return QString();
    // Read in the same order as load(), so new row keys are drawn in display order. Rsd_Sn is not
    // overridden and keeps its value, which preserves the column order of the copy.
    Recordset rows = conn->query(QStringLiteral("SELECT * FROM T_RptSetDet WHERE Rsd_FNo = ? ORDER BY Rsd_Sn, Rsd_No"), {key});
    if (!rows.isOpen()) {
        setError(error, rows.error());
        return QString();
    }
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        const QString rowKey = GetNextSerialNo(*conn, QStringLiteral("T_RptSetDet"), true, &drawError);
        if (rowKey.isEmpty()) {
            setError(error, drawError);
            return QString();
        }
        // Only the row's own key and its link change; the link must be newKey, or the rows would
        // be added to the source definition.
        if (!insertCopy(*conn, QStringLiteral("T_RptSetDet"), rows,
                        {{QStringLiteral("Rsd_No"), rowKey}, {QStringLiteral("Rsd_FNo"), newKey}}, error))
            return QString();
    }
    if (!tx.commit()) {
        setError(error, conn->lastError());
        return QString();
    }
    return newKey;
}

bool ReportDefinitionStore::remove(const QString& key, QString* error) const
{
    Connection* conn = connection();
    if (!conn) {
        setError(error, QStringLiteral("The database connection is not open."));
        return false;
    }
    Transaction tx(*conn);
    // The chain stops at the first step that fails, and the commit comes last, so it is reached
    // only after both deletes succeeded. No row count is checked: removing a key that has no rows
    // returns true.
    if (!tx.isActive() || !conn->exec(QStringLiteral("DELETE FROM T_RptSet WHERE Rs_No = ?"), {key})
        || !conn->exec(QStringLiteral("DELETE FROM T_RptSetDet WHERE Rsd_FNo = ?"), {key}) || !tx.commit()) {
        setError(error, conn->lastError());
        return false;
    }
    return true;
}

} // namespace temvora
