// Report definitions: loading and saving of T_RptSet rows with their columns.
#include "reportdef/RptSet.h"

#include "core/Globals.h"
#include "core/NumberText.h"
#include "core/Recordset.h"
#include "core/SerialNumbers.h"
#include "core/TextValues.h"

namespace temvora {

// The collection takes over connection_ as it is at the first call, so connection_ must be set
// before that; a later change would not reach it. The returned reference lives only as long as the
// record.
cls_Sys_RptSetDet& cls_Sys_RptSetPro::dCls_Sys_RptSetDet()
{
    if (!columns_)
        columns_ = std::make_unique<cls_Sys_RptSetDet>(connection_);
    return *columns_;
}

const cls_Sys_RptSetDet& cls_Sys_RptSetPro::columns() const
{
    // columns_ is mutable so that a const record can create its collection too; a record without
    // columns thus yields an empty collection, not a null one.
    if (!columns_)
        columns_ = std::make_unique<cls_Sys_RptSetDet>(connection_);
    return *columns_;
}

cls_Sys_RptSet::cls_Sys_RptSet(ConnectionPtr connection) : connection_(std::move(connection)) {}

Connection* cls_Sys_RptSet::connection() const
{
    // MainConnection is looked up at each call, so a list made before the connection opens can use
    // it afterwards. The result may be null, and the caller does not own it.
    return connection_ ? connection_.get() : MainConnection.get();
}

RptSetPtr cls_Sys_RptSet::load(const QString& key, bool userSetOnly, QString* error) const
{
    // Only this test trims; the key is bound exactly as passed, surrounding blanks included.
    if (key.trimmed().isEmpty())
        return nullptr;
    Connection* conn = connection();
    if (!conn) {
        if (error)
            *error = QStringLiteral("The database connection is not open.");
        return nullptr;
    }
    // The definition and its columns in one statement (one round trip to a
    // server): the definition's values repeat on each column's row, and a
    // definition without columns comes as one row whose column values are Null.
    QString sql = QStringLiteral("SELECT Rs_No, Rs_ChineseName, Rs_EnglishName, Rs_ClassName, Rs_TableName, "
                                 "Rs_KeyName, Rs_MaxRec, Rs_PKName, Rs_rptSearchSql, Rs_rptPaperTitle, "
                                 "Rs_rptUseType, Rs_rptPaperSize, Rs_rptPaperWidth, Rs_rptPaperHeight, "
                                 "Rs_rptPrintOrientation, ")
        + cls_Sys_RptSetDet::SelectedColumns()
        + QStringLiteral(" FROM T_RptSet LEFT JOIN T_RptSetDet ON Rsd_FNo = Rs_No");
    // This lands in the ON clause of the left join, because WHERE is appended after it. In the
    // WHERE clause it would drop the definition's only row when no column is offered to the user,
    // and the definition would seem not to exist.
    if (userSetOnly)
        sql += QStringLiteral(" AND Rsd_IsUserSet = 1");
    // Rsd_No breaks ties between equal order numbers, as the columns' own load does.
    sql += QStringLiteral(" WHERE Rs_No = ? ORDER BY Rsd_Sn, Rsd_No");
    Recordset rs = conn->query(sql, {key});
    if (!rs.isOpen()) {
        if (error)
            *error = rs.error();
        return nullptr;
    }
    // The left join gives at least one row for an existing definition, so no row means the key is
    // unknown. *error is left untouched here, which is how a caller tells this from a failed load.
    if (rs.eof())
        return nullptr;

    auto r = std::make_shared<cls_Sys_RptSetPro>();
    // Must come before the first dCls_Sys_RptSetDet() call below, which creates the column
    // collection with this connection.
    r->connection_ = connection_;
    r->dNo = rs.text(QStringLiteral("Rs_No"));
    r->dRs_ChineseName = rs.text(QStringLiteral("Rs_ChineseName"));
    r->dRs_EnglishName = rs.text(QStringLiteral("Rs_EnglishName"));
    r->dRs_ClassName = rs.text(QStringLiteral("Rs_ClassName"));
    r->dRs_TableName = rs.text(QStringLiteral("Rs_TableName"));
    if (rs.isNull(QStringLiteral("Rs_KeyName"))) {
        if (error)
            *error = QStringLiteral("Invalid use of Null (Rs_KeyName)");
        return nullptr;
    }
    r->dRs_KeyName = rs.text(QStringLiteral("Rs_KeyName"));
    // Brings the stored text to a plain number: "050" and "50 rows" both become "50", and a text
    // without a leading number becomes "0".
    r->dRs_MaxRec = PlainNumber(LeadingNumber(rs.text(QStringLiteral("Rs_MaxRec"))));
    r->dRs_PKName = rs.text(QStringLiteral("Rs_PKName"));
    r->dRs_rptSearchSql = rs.text(QStringLiteral("Rs_rptSearchSql"));
    r->dRs_rptPaperTitle = rs.text(QStringLiteral("Rs_rptPaperTitle"));
    r->dRs_rptUseType = rs.text(QStringLiteral("Rs_rptUseType"));
    const struct {
        const char* column;
        qint16* member;
    } sizes[] = {{"Rs_rptPaperSize", &r->dRs_rptPaperSize},
                 {"Rs_rptPaperWidth", &r->dRs_rptPaperWidth},
                 {"Rs_rptPaperHeight", &r->dRs_rptPaperHeight}};
    // A value outside the 16-bit range, such as 40000, fails the whole load instead of being cut
    // to fit. Fractions are rounded by ToInt16.
    for (const auto& s : sizes) {
        const auto v = ToInt16(LeadingNumber(rs.value(QString::fromLatin1(s.column))));
        if (!v) {
            if (error)
                *error = QStringLiteral("Overflow (%1)").arg(QString::fromLatin1(s.column));
            return nullptr;
        }
        *s.member = *v;
    }
    // Any nonzero number counts as 1, so a stored -1 also loads as 1.
    r->dRs_rptPrintOrientation =
        LeadingNumber(rs.value(QStringLiteral("Rs_rptPrintOrientation"))) != 0 ? 1 : 0;

    QString columnsError;
    // AppendRows goes back to the first row and runs the cursor to the end, so the definition's
    // own fields have to be read before this call.
    if (!r->dCls_Sys_RptSetDet().AppendRows(rs, &columnsError)) {
        if (error)
            *error = columnsError;
        return nullptr;
    }
    return r;
}

RptSetPtr cls_Sys_RptSet::LoadMe(const QString& key, QString* error) const
{
    return load(key, false, error);
}

RptSetPtr cls_Sys_RptSet::LoadMe_(const QString& key, QString* error) const
{
    return load(key, true, error);
}

bool cls_Sys_RptSet::SaveMe(const cls_Sys_RptSetPro& r, QString* error) const
{
    Connection* conn = connection();
    if (!conn) {
        if (error)
            *error = QStringLiteral("The database connection is not open.");
        return false;
    }
    // The order is that of the column lists in both statements below: the INSERT puts the key in
    // front of these 14 values, the UPDATE puts it behind them for its WHERE. A new column has to
    // be added at the same place in all three.
    const QVariantList values{TextParam(r.dRs_ChineseName), TextParam(r.dRs_EnglishName),
                              TextParam(r.dRs_ClassName),   TextParam(r.dRs_TableName),
                              TextParam(r.dRs_KeyName),     TextParam(r.dRs_MaxRec),
                              TextParam(r.dRs_PKName),      TextParam(r.dRs_rptSearchSql),
                              TextParam(r.dRs_rptPaperTitle), TextParam(r.dRs_rptUseType),
                              int(r.dRs_rptPaperSize),      int(r.dRs_rptPaperWidth),
                              int(r.dRs_rptPaperHeight),    int(r.dRs_rptPrintOrientation != 0 ? 1 : 0)};
    if (r.dNo.trimmed().isEmpty()) {
        QString drawError;
        // The key is drawn on the same connection that runs the insert. An empty key means the
        // draw failed, and no row is written.
        const QString key = GetNextSerialNo(*conn, QStringLiteral("T_RptSet"), true, &drawError);
        if (key.isEmpty()) {
            if (error)
                *error = drawError;
            return false;
        }
        QVariantList params{key};
        params += values;
        if (!conn->exec(QStringLiteral("INSERT INTO T_RptSet (Rs_No, Rs_ChineseName, Rs_EnglishName, Rs_ClassName, "
                                       "Rs_TableName, Rs_KeyName, Rs_MaxRec, Rs_PKName, Rs_rptSearchSql, "
                                       "Rs_rptPaperTitle, Rs_rptUseType, Rs_rptPaperSize, Rs_rptPaperWidth, "
                                       "Rs_rptPaperHeight, Rs_rptPrintOrientation) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        params)) {
            if (error)
                *error = conn->lastError();
            return false;
        }
        // Set only after the insert succeeded, so a failed insert or an update leaves the former
        // key in place. The record is const and keeps its empty dNo; saving it again would insert
        // another row.
        lastInsertedKey_ = key;
        return true;
    }
    QVariantList params = values;
    params << TextParam(r.dNo);
    int affected = 0;
    if (!conn->exec(QStringLiteral("UPDATE T_RptSet SET Rs_ChineseName = ?, Rs_EnglishName = ?, Rs_ClassName = ?, "
                                   "Rs_TableName = ?, Rs_KeyName = ?, Rs_MaxRec = ?, Rs_PKName = ?, "
                                   "Rs_rptSearchSql = ?, Rs_rptPaperTitle = ?, Rs_rptUseType = ?, "
                                   "Rs_rptPaperSize = ?, Rs_rptPaperWidth = ?, Rs_rptPaperHeight = ?, "
                                   "Rs_rptPrintOrientation = ? WHERE Rs_No = ?"),
                    params, &affected)) {
        if (error)
            *error = conn->lastError();
        return false;
    }
    // An UPDATE that matches no row is no error to the database, so a definition deleted in the
    // meantime shows only in the row count.
    if (affected == 0) {
        if (error)
            *error = IsEnglish ? QStringLiteral("The report definition %1 no longer exists.").arg(r.dNo)
                               : QStringLiteral("报表定义 %1 已不存在。").arg(r.dNo);
        return false;
    }
    return true;
}

} // namespace temvora
