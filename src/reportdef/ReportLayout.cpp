// Applying and saving the operator's report layout.
#include "reportdef/ReportLayout.h"


namespace temvora {

// Applies an operator's column choices to a definition in memory and writes the definition to the
// database. ApplyColumnLists() changes only the column objects; nothing is stored until Save()
// runs, which writes the master row and then each column in one transaction.
void ReportLayout::ApplyColumnLists(cls_Sys_RptSetDet& columns, const QStringList& hidden, const QStringList& shown)
{
    for (const QString& name : hidden)
        if (const RptSetDetPtr c = columns.Item(name))
            c->dRsd_IsVisible = false;
    // Runs after the hiding loop, so a name in both lists ends up shown. A skipped name still uses
    // its place: A, dfid, B gives A number 2 and B number 4.
    for (int r = 1; r <= shown.size(); ++r)
        if (const RptSetDetPtr c = columns.Item(shown[r - 1])) {
            c->dRsd_IsVisible = true;
            if (c->dRsd_ClassName.compare(QLatin1String("dfid"), Qt::CaseInsensitive) != 0)
                c->dRsd_Sn = qint16(r + 1);
        }
}

bool ReportLayout::Save(cls_Sys_RptSetPro& definition, QString* error)
{
    const cls_Sys_RptSet set(definition.connectionPtr());
    const cls_Sys_RptSetDet& columns = definition.columns();
    Connection* conn = set.connection();
    if (!conn) {
        if (error)
            *error = QStringLiteral("The database connection is not open.");
        return false;
    }
    Transaction tx(*conn, Transaction::Immediate);
    if (!tx.isActive()) {
        if (error)
            *error = conn->lastError();
        return false;
    }
    if (!set.SaveMe(definition, error))
        return false;
    for (const RptSetDetPtr& c : columns)
        if (!columns.SaveMe(*c, error))
            return false;
    if (!tx.commit()) {
        if (error)
            *error = conn->lastError();
        return false;
    }
    return true;
}

} // namespace temvora
