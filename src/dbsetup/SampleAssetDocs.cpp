// Medical-device licence numbers of the demonstration register's manufacturers,
// so the acceptance report prints realistic certificate rows, and an analyser
// delivered this month with its twelve accessories, so the device card, the
// acceptance report and its department's appropriation sheet show a full
// hand-over. Runs inside the sample data's transaction, after the register and
// its posted months are written.
#include "dbsetup/DbSetup.h"
#include "core/StraightLine.h"

#include "core/SerialNumbers.h"
#include "core/TableRow.h"

#include <QDate>
#include <cmath>

namespace temvora::dbsetup {

namespace {

// One of each: a quantity above 1 would have the register export's value read
// back by the template import as a unit price.
struct Accessory {
    const char16_t* name;
    const char* model;
    const char* type; // "2" attached device, "3" component
    double money;
};

// The analyser's delivery: the main unit and what came in its crates.
const Accessory kAnalyserParts[] = {
    {u"样品盘", "SP-120", "3", 3800},     {u"试剂盘", "RD-90", "3", 4200},
    {u"反应杯组件", "RC-360", "3", 2650}, {u"卤素光源灯", "HL-12V20W", "3", 980},
    {u"加样针", "PN-08", "3", 1250},      {u"搅拌棒", "ST-08", "3", 760},
    {u"条码阅读器", "BR-2D", "2", 1680},  {u"操作工作站", "HK-D7300", "2", 8900},
    {u"液晶显示器", "HK-M24", "2", 1450}, {u"激光打印机", "LP-2210", "2", 2380},
    {u"纯水机", "WP-60L", "2", 12600},    {u"在线式不间断电源", "UPS-6KVA", "2", 9800},
};

QVariant noText()
{
    return QVariant(QMetaType::fromType<QString>());
}

// A row booked on day: nothing depreciated yet, the first charge next month.
void bookedToday(TableRow& row, double money, const QDate& day, Connection& conn)
{
    const double rate = row.get(QStringLiteral("fRemain")).toDouble();
    const int months = int(std::lround(row.get(QStringLiteral("fFixYears")).toDouble() * 12));
    const Money value = Money::fromDouble(money);
    const QVariant date = conn.dialect().dateParam(day);
    const QString start = day.addMonths(1).toString(QStringLiteral("yyyy-MM"));
    row.set(QStringLiteral("fMoney"), money);
    row.set(QStringLiteral("fNumber"), 1);
    row.set(QStringLiteral("fRemainPrice"), ResidualValue(value, rate).toDouble());
    row.set(QStringLiteral("fMonthDepreciation"), MonthlyDepreciation(value, rate, months).toDouble());
    row.set(QStringLiteral("fTotalDepreciation"), 0.0);
    row.set(QStringLiteral("fNAV"), DepreciableValue(value, rate).toDouble());
    row.set(QStringLiteral("fMonths"), months);
    row.set(QStringLiteral("fRemainMonth"), months);
    row.set(QStringLiteral("fDepreciationSn"), 0);
    row.set(QStringLiteral("fDepreciationEnd"), QStringLiteral("0"));
    row.set(QStringLiteral("fOverState"), 0);
    row.set(QStringLiteral("fStartDepreciationTime"), start);
    row.set(QStringLiteral("fNextDepreciationTime"), start);
    row.set(QStringLiteral("fEndDepreciationTime"), day.addMonths(months).toString(QStringLiteral("yyyy-MM")));
    row.set(QStringLiteral("fEndDepreciationDate"), noText());
    for (const char* column : {"fAccountDate", "fOrderDate", "fDate"})
        row.set(QLatin1String(column), date);
    row.set(QStringLiteral("fUseStatus"), QStringLiteral("1"));
    row.set(QStringLiteral("fStatusFlag"), QStringLiteral("1"));
    row.set(QStringLiteral("fQuitId"), noText());
    row.set(QStringLiteral("fQuitDate"), noText());
    row.set(QStringLiteral("fService"), 730);
    row.set(QStringLiteral("fRemark"), QString());
}

bool addAnalyserDelivery(Connection& conn, const QDate& today, const QString& maker, QString* error)
{
    // The model row: a main asset of the test instruments, so the analyser takes
    // that category's life, department and site.
    const Recordset model = conn.query(QStringLiteral(
        "SELECT a.fAssetId FROM tAssetsStock a JOIN tStyle s ON s.fStyleID = a.fStyleId WHERE s.fStyleNo = ? "
        "AND a.fAssetType = '1' ORDER BY a.fAssetId"),
        {QStringLiteral("0402")});
    if (!model.isOpen()) {
        *error = model.error();
        return false;
    }
    if (model.recordCount() == 0)
        return true;
    std::vector<TableRow> rows;
    if (!ReadTableRows(conn, QStringLiteral("tAssetsStock"), QStringLiteral("fAssetId"), {model.textAt(0, 0)}, &rows,
                       error))
        return false;
    const TableRow like = rows.front();
    const QString order = QStringLiteral("CG%1088").arg(today.toString(QStringLiteral("yyyyMM")));
    // A copy of the model row with its own id and barcode, booked today.
    auto booked = [&](const QString& name, const QString& model, double money, TableRow* row) {
        *row = like;
        const QString id = GetNextSerialNo(conn, QStringLiteral("tAssetsStock"), true, error);
        const QString barcode =
            id.isEmpty() ? QString() : GetNextBarcode(conn, like.text(QStringLiteral("fStyleId")), QString(), error);
        row->set(QStringLiteral("fAssetId"), id);
        row->set(QStringLiteral("fBarCode"), barcode);
        bookedToday(*row, money, today, conn);
        row->set(QStringLiteral("fModSpec"), name);
        row->set(QStringLiteral("fSpecMod"), model);
        row->set(QStringLiteral("fBriefDscp"), name + QLatin1Char(' ') + model);
        row->set(QStringLiteral("fManufId"), maker);
        row->set(QStringLiteral("fPurchaseNo"), order);
        row->set(QStringLiteral("fAccount"), money >= 2000 ? QStringLiteral("1") : QStringLiteral("0"));
        return !barcode.isEmpty();
    };

    TableRow main;
    if (!booked(QStringLiteral("全自动生化分析仪"), QStringLiteral("HK-BA800"), 386000, &main))
        return false;
    main.set(QStringLiteral("fSerial"), QStringLiteral("BA800-%1-0137").arg(today.year()));
    main.set(QStringLiteral("foldAssetId"), QStringLiteral("BA8-0137"));
    if (!InsertTableRow(conn, QStringLiteral("tAssetsStock"), main, error))
        return false;
    int n = 0;
    for (const Accessory& a : kAnalyserParts) {
        TableRow part;
        if (!booked(QString::fromUtf16(a.name), QString::fromLatin1(a.model), a.money, &part))
            return false;
        part.set(QStringLiteral("fSerial"), QString());
        part.set(QStringLiteral("foldAssetId"), QStringLiteral("BA8-0137-%1").arg(++n, 2, 10, QLatin1Char('0')));
        part.set(QStringLiteral("fAssetType"), QLatin1String(a.type));
        part.set(QStringLiteral("fParentAssetID"), main.get(QStringLiteral("fAssetId")));
        for (const char* ext : {"fExtend01", "fExtend02", "fExtend03", "fExtend04"})
            part.set(QLatin1String(ext), noText());
        if (!InsertTableRow(conn, QStringLiteral("tAssetsStock"), part, error))
            return false;
    }
    return true;
}

} // namespace

bool AddSampleAssetDocs(Connection& conn, const QDate& today, QString* error)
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
    // The instrument maker, whose licences the acceptance report prints.
    const QVariant instruments = conn.scalar(QStringLiteral("SELECT MIN(fManufId) FROM tManufacturer WHERE fManufName = ?"),
                                             {QStringLiteral("恒测仪器有限公司")});
    const QString maker = instruments.isNull() || !instruments.isValid() ? makers.textAt(0, 0) : instruments.toString();
    QString e;
    const bool ok = makers.recordCount() == 0 || addAnalyserDelivery(conn, today, maker, &e);
    if (!ok && error)
        *error = e;
    return ok;
}

} // namespace temvora::dbsetup
