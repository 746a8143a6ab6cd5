// Columns of report definitions: loading, keyed access and saving of T_RptSetDet rows.
#include "reportdef/RptSetDet.h"

#include "core/Globals.h"
#include "core/NumberText.h"
#include "core/Recordset.h"
#include "core/SerialNumbers.h"
#include "core/TextValues.h"

namespace temvora {

namespace {

// Shared by LoadMe, loadColumns and, through SelectedColumns, the joined select of
// cls_Sys_RptSet::load. ReadRecord fetches by name, so the order is free, but each column it reads
// must be listed here. The Rsd_ prefix keeps the names apart from the Rs_ columns in that join.
const QString kColumns = QStringLiteral(
    "Rsd_No, Rsd_FNo, Rsd_ChineseName, Rsd_EnglishName, Rsd_ExpressionCN, Rsd_ExpressionEN, "
    "Rsd_ClassName, Rsd_TableName, Rsd_FieldName, Rsd_FieldType, Rsd_Sn, Rsd_IsVisible, "
    "Rsd_IsUserSet, Rsd_IsEdit, Rsd_Width, Rsd_IsSelfField, Rsd_NewFormTag, Rsd_NewFormRtnClass, "
    "Rsd_DisplayMode, Rsd_ComboText, Rsd_ComboFillMode, Rsd_ComboValueType");

void setDetError(QString* error, const QString& text)
{
    // Callers may pass no error target, as LoadMe does through ReadRecord.
    if (error)
        *error = text;
}

QString nullError(const QString& column)
{
    return QStringLiteral("Invalid use of Null (%1)").arg(column);
}

// A member loaded directly: Null stops the load. Flags take any nonzero value as
// true; 16-bit members must fit.
template <typename T>
bool direct(const Recordset& rs, const char* column, T& out, QString* error)
{
    const QString name = QString::fromLatin1(column);
    if (rs.isNull(name)) {
        setDetError(error, nullError(name));
        return false;
    }
    // Numbers stored as text are accepted too, since LeadingNumber takes the number at their
    // start. out is written only on success.
    const double v = LeadingNumber(rs.value(name));
    // A flag is tested before any rounding, so 0.4 is true, while the same value in a 16-bit
    // member rounds to 0.
    if constexpr (std::is_same_v<T, bool>) {
        out = v != 0;
    } else {
        const auto small = ToInt16(v);
        if (!small) {
            setDetError(error, QStringLiteral("Overflow (%1)").arg(name));
            return false;
        }
        out = *small;
    }
    return true;
}

// A 16-bit member loaded from the leading number of the stored text (Null gives 0).
bool numberInt16(const Recordset& rs, const char* column, qint16& out, QString* error)
{
    const QString name = QString::fromLatin1(column);
    // Unlike direct, there is no Null test here: LeadingNumber turns Null into 0, so a column
    // without an order number still loads and sorts as 0 in the record.
    const auto v = ToInt16(LeadingNumber(rs.value(name)));
    if (!v) {
        setDetError(error, QStringLiteral("Overflow (%1)").arg(name));
        return false;
    }
    out = *v;
    return true;
}

// Flags are written as exactly 1 or 0, which the loads rely on when they filter with Rsd_IsUserSet
// = 1.
int flagValue(bool b) { return b ? 1 : 0; }

} // namespace

cls_Sys_RptSetDet::cls_Sys_RptSetDet(ConnectionPtr connection) : connection_(std::move(connection)) {}

Connection* cls_Sys_RptSetDet::connection() const
{
    if (connection_)
        return connection_.get();
    // Read at each call, so a collection made without a connection follows MainConnection; it is
    // null while none is open, and the callers test for that.
    return MainConnection.get();
}

bool cls_Sys_RptSetDet::AddFromCls(const RptSetDetPtr& record, QString* error)
{
    if (!record) {
        setDetError(error, QStringLiteral("Object variable not set"));
        return false;
    }
    // Class names are unique regardless of letter case: with "dfMoney" present, "DFMONEY" is
    // refused. Records with an empty class name skip the test, so several can be present; they are
    // reached by position only.
    if (!record->dRsd_ClassName.isEmpty() && Item(record->dRsd_ClassName)) {
        setDetError(error, QStringLiteral("This key is already associated with an element of this collection (%1)")
                            .arg(record->dRsd_ClassName));
        return false;
    }
    // The collection shares the record with the caller. Changing its class name afterwards is not
    // checked against the other records.
    items_.push_back(record);
    return true;
}

RptSetDetPtr cls_Sys_RptSetDet::Item(const QString& className) const
{
    if (className.isEmpty())
        return nullptr;
    // A linear search over the current names, so a renamed record is found under its new name at
    // once. Should two records come to share a name, the first one is returned.
    for (const RptSetDetPtr& r : items_)
        if (!r->dRsd_ClassName.isEmpty() && r->dRsd_ClassName.compare(className, Qt::CaseInsensitive) == 0)
            return r;
    return nullptr;
}

bool cls_Sys_RptSetDet::Remove(const QString& className)
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (!items_[i]->dRsd_ClassName.isEmpty()
            && items_[i]->dRsd_ClassName.compare(className, Qt::CaseInsensitive) == 0) {
            // The records behind the removed one move up by one position, so positions held by a
            // caller are stale afterwards. Returning right away also avoids going on with an index
            // into the changed list.
            items_.erase(items_.begin() + qsizetype(i));
            return true;
        }
    return false;
}

// Fills r member by member and stops at the first bad value, so after false r is only partly
// filled. LoadMe and AppendRows therefore read into a new record and drop it on failure.
bool cls_Sys_RptSetDet::ReadRecord(const Recordset& rs, cls_Sys_RptSetDetPro& r, QString* error)
{
    r.dRsd_No = rs.text(QStringLiteral("Rsd_No"));
    r.dRsd_FNo = rs.text(QStringLiteral("Rsd_FNo"));
    r.dRsd_ChineseName = rs.text(QStringLiteral("Rsd_ChineseName"));
    r.dRsd_EnglishName = rs.text(QStringLiteral("Rsd_EnglishName"));
    r.dRsd_ExpressionCN = rs.text(QStringLiteral("Rsd_ExpressionCN"));
    r.dRsd_ExpressionEN = rs.text(QStringLiteral("Rsd_ExpressionEN"));
    r.dRsd_ClassName = rs.text(QStringLiteral("Rsd_ClassName"));
    r.dRsd_TableName = rs.text(QStringLiteral("Rsd_TableName"));
    r.dRsd_FieldName = rs.text(QStringLiteral("Rsd_FieldName"));
    r.dRsd_FieldType = rs.text(QStringLiteral("Rsd_FieldType"));
    if (!numberInt16(rs, "Rsd_Sn", r.dRsd_Sn, error))
        return false;
    if (!direct(rs, "Rsd_IsVisible", r.dRsd_IsVisible, error)
        || !direct(rs, "Rsd_IsUserSet", r.dRsd_IsUserSet, error)
        || !direct(rs, "Rsd_IsEdit", r.dRsd_IsEdit, error))
        return false;
    // The width is a floating-point member, so it has neither the rounding nor the range test of
    // the 16-bit ones; Null gives 0.
    r.dRsd_Width = LeadingNumber(rs.value(QStringLiteral("Rsd_Width")));
    if (!direct(rs, "Rsd_IsSelfField", r.dRsd_IsSelfField, error))
        return false;
    r.dRsd_NewFormTag = rs.text(QStringLiteral("Rsd_NewFormTag"));
    r.dRsd_NewFormRtnClass = rs.text(QStringLiteral("Rsd_NewFormRtnClass"));
    if (!direct(rs, "Rsd_DisplayMode", r.dRsd_DisplayMode, error))
        return false;
    // Null stops the load here, as it does for the flags. SaveMe writes an empty text in its place
    // through TextParam, so a row it saved passes this test.
    if (rs.isNull(QStringLiteral("Rsd_ComboText"))) {
        setDetError(error, nullError(QStringLiteral("Rsd_ComboText")));
        return false;
    }
    r.dRsd_ComboText = rs.text(QStringLiteral("Rsd_ComboText"));
    return direct(rs, "Rsd_ComboFillMode", r.dRsd_ComboFillMode, error)
        && direct(rs, "Rsd_ComboValueType", r.dRsd_ComboValueType, error);
}

RptSetDetPtr cls_Sys_RptSetDet::LoadMe(const QString& columnKey) const
{
    Connection* conn = connection();
    // Returns nullptr alike for a blank key, a missing connection, a failed query, an unknown key
    // and an unreadable row; a caller cannot tell them apart. The record found is not added to
    // this collection.
    if (columnKey.trimmed().isEmpty() || !conn)
        return nullptr;
    Recordset rs = conn->query(QStringLiteral("SELECT ") + kColumns
                                   + QStringLiteral(" FROM T_RptSetDet WHERE Rsd_No = ?"),
                               {columnKey});
    if (!rs.isOpen() || rs.eof())
        return nullptr;
    auto record = std::make_shared<cls_Sys_RptSetDetPro>();
    if (!ReadRecord(rs, *record, nullptr))
        return nullptr;
    return record;
}

bool cls_Sys_RptSetDet::loadColumns(const QString& definitionKey, bool userSetOnly, QString* error)
{
    // A blank key is that of a definition not yet saved: it has no stored columns, so this
    // succeeds, adds nothing and needs no connection.
    if (definitionKey.trimmed().isEmpty())
        return true;
    Connection* conn = connection();
    if (!conn) {
        setDetError(error, QStringLiteral("The database connection is not open."));
        return false;
    }
    // Rsd_No breaks ties between equal order numbers, so the order is the same on
    // every engine and every run.
    QString sql = QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM T_RptSetDet WHERE Rsd_FNo = ?");
    if (userSetOnly)
        sql += QStringLiteral(" AND Rsd_IsUserSet = 1");
    sql += QStringLiteral(" ORDER BY Rsd_Sn, Rsd_No");
    Recordset rs = conn->query(sql, {definitionKey});
    if (!rs.isOpen()) {
        setDetError(error, rs.error());
        return false;
    }
    // Rows are added to what the collection already holds. Loading the same definition twice
    // without emptying it therefore fails at the first repeated class name.
    return AppendRows(rs, error);
}

QString cls_Sys_RptSetDet::SelectedColumns()
{
    return kColumns;
}

bool cls_Sys_RptSetDet::AppendRows(Recordset& rs, QString* error)
{
    // Starts with moveFirst because cls_Sys_RptSet::load has already read the definition from the
    // first row. The cursor moves, so the recordset cannot be const, and it stands at the end
    // after a full run.
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        if (rs.isNull(QStringLiteral("Rsd_No")))
            continue; // a definition without columns, read joined to them
        auto record = std::make_shared<cls_Sys_RptSetDetPro>();
        // The first unreadable row or repeated class name ends the run, and the rows added before
        // it stay in the collection. On false a caller should discard the collection, as
        // cls_Sys_RptSet::load does with the whole record.
        if (!ReadRecord(rs, *record, error) || !AddFromCls(record, error))
            return false;
    }
    return true;
}

bool cls_Sys_RptSetDet::LoadFromFatherID(const QString& definitionKey, QString* error)
{
    return loadColumns(definitionKey, false, error);
}

bool cls_Sys_RptSetDet::LoadFromFatherID_(const QString& definitionKey, QString* error)
{
    // The filter is applied in the query, so columns not offered to the user are absent from the
    // collection, not just marked. Saving or building from it covers only the columns loaded.
    return loadColumns(definitionKey, true, error);
}

bool cls_Sys_RptSetDet::SaveMe(const cls_Sys_RptSetDetPro& r, QString* error) const
{
    Connection* conn = connection();
    if (!conn) {
        setDetError(error, QStringLiteral("The database connection is not open."));
        return false;
    }
    // These 21 values follow the column lists of the INSERT and the UPDATE, not kColumns: here
    // Rsd_IsSelfField comes before Rsd_Width. Values are bound by position, so a swap would put
    // them into the wrong columns without an error; change all three places together.
    const QVariantList values{TextParam(r.dRsd_FNo),
                              TextParam(r.dRsd_ChineseName),
                              TextParam(r.dRsd_EnglishName),
                              TextParam(r.dRsd_ExpressionCN),
                              TextParam(r.dRsd_ExpressionEN),
                              TextParam(r.dRsd_ClassName),
                              TextParam(r.dRsd_TableName),
                              TextParam(r.dRsd_FieldName),
                              TextParam(r.dRsd_FieldType),
                              int(r.dRsd_Sn),
                              flagValue(r.dRsd_IsVisible),
                              flagValue(r.dRsd_IsUserSet),
                              flagValue(r.dRsd_IsEdit),
                              flagValue(r.dRsd_IsSelfField),
                              r.dRsd_Width,
                              TextParam(r.dRsd_NewFormTag),
                              TextParam(r.dRsd_NewFormRtnClass),
                              int(r.dRsd_DisplayMode),
                              TextParam(r.dRsd_ComboText),
                              int(r.dRsd_ComboFillMode),
                              int(r.dRsd_ComboValueType)};
    // A blank key means a new row. The drawn key is not handed back and r stays unchanged, so
    // saving the same record again inserts a second row; reload the columns to learn their keys.
    if (r.dRsd_No.trimmed().isEmpty()) {
        QString drawError;
        const QString key = GetNextSerialNo(*conn, QStringLiteral("T_RptSetDet"), true, &drawError);
        // An empty key means that no number could be drawn; the reason is in drawError, and
        // nothing is inserted.
        if (key.isEmpty()) {
            setDetError(error, drawError);
            return false;
        }
        QVariantList params{key};
        params += values;
        if (!conn->exec(QStringLiteral(
                            "INSERT INTO T_RptSetDet (Rsd_No, Rsd_FNo, Rsd_ChineseName, Rsd_EnglishName, "
                            "Rsd_ExpressionCN, Rsd_ExpressionEN, Rsd_ClassName, Rsd_TableName, Rsd_FieldName, "
                            "Rsd_FieldType, Rsd_Sn, Rsd_IsVisible, Rsd_IsUserSet, Rsd_IsEdit, Rsd_IsSelfField, "
                            "Rsd_Width, Rsd_NewFormTag, Rsd_NewFormRtnClass, Rsd_DisplayMode, Rsd_ComboText, "
                            "Rsd_ComboFillMode, Rsd_ComboValueType) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        params)) {
            setDetError(error, conn->lastError());
            return false;
        }
        return true;
    }
    QVariantList params = values;
    // The key goes last because its placeholder stands in the WHERE clause, behind the 21
    // assignments.
    params << TextParam(r.dRsd_No);
    int affected = 0;
    if (!conn->exec(QStringLiteral(
                        "UPDATE T_RptSetDet SET Rsd_FNo = ?, Rsd_ChineseName = ?, Rsd_EnglishName = ?, "
                        "Rsd_ExpressionCN = ?, Rsd_ExpressionEN = ?, Rsd_ClassName = ?, Rsd_TableName = ?, "
                        "Rsd_FieldName = ?, Rsd_FieldType = ?, Rsd_Sn = ?, Rsd_IsVisible = ?, Rsd_IsUserSet = ?, "
                        "Rsd_IsEdit = ?, Rsd_IsSelfField = ?, Rsd_Width = ?, Rsd_NewFormTag = ?, "
                        "Rsd_NewFormRtnClass = ?, Rsd_DisplayMode = ?, Rsd_ComboText = ?, Rsd_ComboFillMode = ?, "
                        "Rsd_ComboValueType = ? WHERE Rsd_No = ?"),
                    params, &affected)) {
        setDetError(error, conn->lastError());
        return false;
    }
    // The statement also succeeds when no row has this key, so the row count is needed to notice a
    // column deleted in the meantime. It is not inserted again; the caller gets false and a
    // message in the interface language.
    if (affected == 0) {
        setDetError(error, IsEnglish ? QStringLiteral("The column %1 no longer exists.").arg(r.dRsd_No)
                                  : QStringLiteral("数据列 %1 已不存在。").arg(r.dRsd_No));
        return false;
    }
    return true;
}

} // namespace temvora
