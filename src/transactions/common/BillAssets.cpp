// Taking assets into a bill.
#include "transactions/common/BillAssets.h"

#include "controls/ProgressSession.h"
#include "search/frm_Comm_PowerSearchNew.h"
#include "security/Rights.h"

namespace temvora {

QString BillPickCondition(const QString& fixed)
{
    return fixed + RestrictConditions(QString());
}

std::optional<QStringList> PickBillAssets(QWidget* parent, const QString& condition)
{
    frm_Comm_PowerSearchNew picker(parent);
    picker.inPPrptSetID = QStringLiteral("RS05000010");
    picker.inPPIsMultiSelect = true;
    picker.inPPIsClassRtn = true;
    picker.inPPOtherCondition = condition;
    picker.exec();
    if (!picker.OutPPIDClass)
        return std::nullopt;
    QStringList ids;
    for (const cls_Comm_ResultPro& item : *picker.OutPPIDClass)
        ids << item.IDString;
    return ids;
}

BillAssetRead ReadBillAssets(Connection& conn, const QString& select, const QStringList& ids,
                             const std::function<void(const Recordset&)>& take, ProgressSession* session)
{
    BillAssetRead out;
    for (qsizetype from = 0; from < ids.size(); from += BillIdsPerQuery) {
        const QStringList group = ids.mid(from, BillIdsPerQuery);
        QStringList marks;
        QVariantList values;
        for (const QString& id : group) {
            marks << QStringLiteral("?");
            values << id;
        }
        const Recordset rs =
            conn.query(select + QStringLiteral(" fAssetId IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'), values);
        ++out.queries;
        if (!rs.isOpen()) {
            out.error = rs.error();
            return out;
        }
        take(rs);
        if (session) {
            for (qsizetype i = 0; i < group.size(); ++i)
                if (!session->step()) {
                    out.cancelled = true;
                    return out;
                }
        }
    }
    return out;
}

} // namespace temvora
