// Medical-device licence numbers of the demonstration register's manufacturers,
// so the acceptance report prints realistic certificate rows. Runs inside the
// sample data's transaction, after the firms are written.
#include "dbsetup/DbSetup.h"

namespace temvora::dbsetup {

bool AddSampleAssetDocs(Connection& conn, QString* error)
{
    const Recordset makers = conn.query(QStringLiteral(
        "SELECT fManufId FROM tManufacturer WHERE fManufType IS NULL OR fManufType <> ? ORDER BY fManufId"),
        {QStringLiteral("代理商")});
    if (!makers.isOpen()) {
        if (error)
            *error = makers.error();
        return false;
    }
    for (int r = 0; r < makers.recordCount(); ++r) {
        const QString year = QString::number(2018 + r % 6);
        const QString serial = QStringLiteral("%1").arg(2210000 + r * 137, 7, 10, QLatin1Char('0'));
        if (!conn.exec(QStringLiteral("UPDATE tManufacturer SET fMedicalDevlicence = ?, fMedicalManufLicence = ? "
                                      "WHERE fManufId = ?"),
                       {QStringLiteral("国械注准%1%2").arg(year, serial),
                        QStringLiteral("京食药监械生产许%1%2号").arg(year, serial.right(4)), makers.valueAt(r, 0)})) {
            if (error)
                *error = conn.lastError();
            return false;
        }
    }
    return true;
}

} // namespace temvora::dbsetup
