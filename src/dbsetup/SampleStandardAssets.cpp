// The register of the national-standard demonstration: one or two assets of
// each class of the national classification, so that every card type has a card
// to open, each with the extension values its card shows under the captions of
// its class (found through the class's extension labels, never by slot number),
// photos on several of them, one transfer bill and a few repairs. Values, dates
// and depreciation terms hang together as the program would have stored them;
// barcodes are drawn from the classes' counters under the national-standard rule.
// Runs inside the sample data's transaction, after the organisation is written.
#include "dbsetup/DbSetup.h"
#include "core/StraightLine.h"
#include "dbsetup/SampleCards.h"

#include "core/SerialNumbers.h"

#include <QDateTime>
#include <QHash>
#include <cmath>
#include <vector>

namespace temvora::dbsetup {

namespace {

// One row of the table in standardSamples(). The rows are filled by position, so a new field in
// the middle would shift each value after it. The text pointers refer to string literals, which
// live as long as the program, so copying a row copies no text.
struct StandardSample {
    // Compared with tStyle.fBarCodeHead to find the class. A head without a class in the database
    // makes the loop skip the row.
    const char* head;            // the class's barcode head
    const char16_t* name;        // fModSpec
    const char16_t* model;       // fSpecMod
    double money;
    // Counted back from the first day of the current month, so the age in calendar months does not
    // depend on the day the sample is built.
    int monthsAgo;               // booked that many months before today
    // remain is a fraction, not a percentage: 0.05 keeps 5 per cent of the value as residual.
    double years, remain;        // service years (0: not depreciated), residual rate
    const char16_t* department;  // names of the demonstration organisation
    const char16_t* site;
    int photo;                   // 0 none, 1 landscape, 2 portrait
    // A label must equal the class's fExtendDscp exactly, brackets and units included. A value
    // whose label the class does not have is left out without an error.
    std::vector<std::pair<const char16_t*, const char16_t*>> values; // label -> value
};

// The equipment labels' values, shared by the layouts that use them.
std::vector<std::pair<const char16_t*, const char16_t*>> equipmentValues(const char16_t* brand, const char16_t* voucher,
                                                                         const char16_t* use)
{
    // Just the brand, voucher number and use differ between these assets; the other four values
    // are the same on each.
    return {{u"品牌", brand},          {u"会计凭证号", voucher},      {u"价值类型", u"原值"},
            {u"经费来源", u"自有资金"}, {u"使用方向", use},            {u"出租/出借对方单位", u"无"},
            {u"折旧状态", u"正常计提"}};
}

// Builds the table on the first call and hands out the same one afterwards. The order of the rows
// matters: the transfer and the repairs at the end of AddSampleStandardAssets pick assets by
// position, for example 3 for the air conditioning and 8 for the laptop. A row inserted further up
// would move those bills to other assets, so add new rows at the end or adjust the positions.
const std::vector<StandardSample>& standardSamples()
{
    static const std::vector<StandardSample> s = {
        {"01", u"总部园区土地", u"工业用地", 8600000, 118, 0, 0, u"行政部", u"总部大楼", 1,
         {{u"土地面积(m2)", u"12000"}, {u"权属证明", u"土地使用权证"}, {u"权属证号", u"沪(2016)浦字第001234号"},
          {u"产权形式", u"国有"}, {u"地号", u"PD-0312-07"}, {u"会计凭证号", u"PZ201603-018"},
          {u"座落位置", u"上海市浦东新区科苑路88号"}, {u"价值类型", u"原值"}, {u"经费来源", u"自有资金"},
          {u"自用(m2)", u"9800"}, {u"出借(m2)", u"0"}, {u"出借单位", u"无"}, {u"出租(m2)", u"1200"},
          {u"出租单位", u"华东物流有限公司"}, {u"后勤(m2)", u"600"}, {u"经营(m2)", u"400"}, {u"其他(m2)", u"0"}}},
        {"02", u"总部办公楼", u"框架结构 12层", 23500000, 110, 50, 0.03, u"行政部", u"总部大楼", 1,
         {{u"建筑结构", u"钢筋混凝土框架"}, {u"建筑面积(m2)", u"18600"}, {u"使用面积(m2)", u"14200"},
          {u"会议室(m2)", u"820"}, {u"地下面积(m2)", u"3200"}, {u"车库(m2)", u"2600"}, {u"折旧状态", u"正常计提"},
          {u"食堂(m2)", u"640"}, {u"配电室(m2)", u"180"}, {u"机房(m2)", u"260"}, {u"会计凭证号", u"PZ201611-006"},
          {u"权属证明", u"房屋所有权证"}, {u"权属证号", u"沪房(2016)第0088号"}, {u"产权形式", u"自有"},
          {u"价值类型", u"原值"}, {u"自用(m2)", u"16900"}, {u"后勤(m2)", u"900"}, {u"经费来源", u"自有资金"},
          {u"出借(m2)", u"0"}, {u"出借单位", u"无"}, {u"出租(m2)", u"500"}, {u"出租单位", u"信达电子商贸有限公司"},
          {u"经营(m2)", u"300"}, {u"其他(m2)", u"0"}, {u"座落位置", u"上海市浦东新区科苑路88号"}}},
        {"02", u"成品仓库", u"轻钢结构 单层", 3200000, 70, 30, 0.03, u"后勤科", u"一号仓库", 0,
         {{u"建筑结构", u"轻钢结构"}, {u"建筑面积(m2)", u"4200"}, {u"使用面积(m2)", u"3960"}, {u"折旧状态", u"正常计提"},
          {u"会计凭证号", u"PZ202005-032"}, {u"权属证明", u"房屋所有权证"}, {u"权属证号", u"沪房(2020)第0417号"},
          {u"产权形式", u"自有"}, {u"价值类型", u"原值"}, {u"自用(m2)", u"4200"}, {u"经费来源", u"银行贷款"},
          {u"座落位置", u"上海市浦东新区科苑路88号B区"}}},
        {"2", u"中央空调机组", u"HVAC-300", 386000, 64, 10, 0.05, u"后勤科", u"总部大楼", 0,
         equipmentValues(u"远航", u"PZ202011-044", u"后勤保障")},
        {"3", u"数控加工中心", u"VMC-850", 1250000, 52, 10, 0.05, u"一车间", u"一号车间", 1,
         equipmentValues(u"精工", u"PZ202111-009", u"生产经营")},
        {"4", u"商务轿车", u"远航 YH7200", 268000, 40, 8, 0.05, u"后勤科", u"仓库区", 1,
         {{u"车辆产地", u"国产"}, {u"车牌号", u"沪A·D8K21"}, {u"车架号", u"LYH7200A2N0012345"},
          {u"发动机号", u"EA20T-2012345"}, {u"厂牌型号", u"远航 YH7200"}, {u"排气量(升)", u"2.0"},
          {u"价值类型", u"原值"}, {u"经费来源", u"自有资金"}, {u"编制情况", u"编制内"},
          {u"会计凭证号", u"PZ202211-015"}, {u"使用方向", u"行政办公"}, {u"出租/出借对方单位", u"无"},
          {u"折旧状态", u"正常计提"}}},
        {"4", u"厢式货车", u"远航 YH5041", 156000, 30, 10, 0.05, u"后勤科", u"仓库区", 0,
         {{u"车辆产地", u"国产"}, {u"车牌号", u"沪B·H3F09"}, {u"车架号", u"LYH5041C3P0067890"},
          {u"发动机号", u"D25TCI-6789012"}, {u"厂牌型号", u"远航 YH5041"}, {u"排气量(升)", u"2.5"},
          {u"价值类型", u"原值"}, {u"经费来源", u"银行贷款"}, {u"编制情况", u"编制内"},
          {u"会计凭证号", u"PZ202309-027"}, {u"使用方向", u"生产经营"}, {u"折旧状态", u"正常计提"}}},
        {"5", u"箱式变压器", u"YBM-630kVA", 218000, 76, 15, 0.05, u"生产部", u"生产厂区", 0,
         equipmentValues(u"天工", u"PZ201911-003", u"生产经营")},
        {"6", u"笔记本电脑", u"HK-N14", 8900, 20, 3, 0.05, u"软件开发组", u"202室", 2,
         equipmentValues(u"华科", u"PZ202407-051", u"科研开发")},
        {"6", u"核心交换机", u"SW-6800", 56000, 34, 5, 0.05, u"网络运维组", u"机房", 0,
         equipmentValues(u"华科", u"PZ202303-022", u"行政办公")},
        {"7", u"数字示波器", u"OS-1104", 24800, 26, 6, 0.05, u"质检组", u"一号车间", 2,
         equipmentValues(u"恒测", u"PZ202401-013", u"生产经营")},
        {"8", u"立式钢琴", u"UP-125", 46000, 44, 10, 0.05, u"总经理办公室", u"会议室", 2,
         equipmentValues(u"东方", u"PZ202207-030", u"文体活动")},
        {"9", u"青花缠枝纹瓶", u"清代 高42cm", 180000, 96, 0, 0, u"档案室", u"一层大厅", 2,
         {{u"文物等级", u"三级"}, {u"座落位置", u"总部大楼一层展厅"}, {u"价值类型", u"评估价"},
          {u"会计凭证号", u"PZ201801-002"}, {u"经费来源", u"社会捐赠"}, {u"产权形式", u"单位所有"},
          {u"管理单位", u"行政部档案室"}}},
        {"10", u"实木会议桌", u"2400x1200", 12800, 58, 8, 0.03, u"总经理办公室", u"会议室", 1,
         equipmentValues(u"东方", u"PZ202105-041", u"行政办公")},
    };
    return s;
}

// The depreciation month columns hold text such as "2026-03", without a day.
QString standardMonth(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM")); }

// The first row of a list, or the row whose name matches.
QString standardIdOf(const Recordset& rs, const QString& name)
{
    // Expects the ID in column 0 and the name in column 1, the order in which the department and
    // site queries select them.
    for (int r = 0; r < rs.recordCount(); ++r)
        if (rs.textAt(r, 1) == name)
            return rs.textAt(r, 0);
    // A name that is not in the list falls back to the first row, so a renamed department still
    // gives the asset a valid ID. An empty list gives an empty ID.
    return rs.recordCount() > 0 ? rs.textAt(0, 0) : QString();
}

} // namespace

// Writes the assets one by one, collecting their IDs in table order, then uses those IDs for one
// transfer bill and six repairs. Returns false on a database error. It also returns true when it
// stops early because there are no keepers, no firms or not all of the classes.
bool AddSampleStandardAssets(Connection& conn, const QDate& today, QString* error)
{
    // Keeps the first message: text that DrawBarcodes or GetNextSerialNo already put into error is
    // not replaced by the more general lastError(). This needs the caller to pass in an empty
    // string.
    auto failed = [&](const QString& e) {
        if (error && error->isEmpty())
            *error = e;
        return false;
    };
    // The fixed sort orders matter, because keepers and firms are later chosen by row number.
    // Without them the same database could give an asset different people from one build to the
    // next.
    const Recordset departs = conn.query(QStringLiteral("SELECT fDepartID, fDepartName FROM tDepartment ORDER BY fDepartNo"));
    const Recordset sites = conn.query(QStringLiteral("SELECT fStoreID, fStoreSiteName FROM tStoreSite ORDER BY fStoreSiteNo"));
    const Recordset keepers = conn.query(QStringLiteral("SELECT fKeepID, fKeeperName FROM tKeeper ORDER BY fKeeperNo"));
    const Recordset firms = conn.query(QStringLiteral("SELECT fManufId, fManufName, fManufType FROM tManufacturer ORDER BY fManufNo"));
    // Use, status and property right are the same for all the assets: the lowest ID in each table.
    const QVariant use = conn.scalar(QStringLiteral("SELECT MIN(fUseOfAssetId) FROM tUseOfAsset"));
    const QVariant status = conn.scalar(QStringLiteral("SELECT MIN(fAssetStatusId) FROM tAssetStatus"));
    const QVariant right = conn.scalar(QStringLiteral("SELECT MIN(fPropertyRightID) FROM tPropertyRight"));
    if (!departs.isOpen() || !sites.isOpen() || !keepers.isOpen() || !firms.isOpen() || !use.isValid()
        || !status.isValid() || !right.isValid())
        return failed(conn.lastError());
    if (keepers.recordCount() == 0 || firms.recordCount() == 0)
        return true; // no organisation to give the assets to
    // Sorts the firms into two lists of IDs. A firm marked neither as agent nor as manufacturer
    // passes both tests below and can serve as either.
    QStringList makers, suppliers;
    QHash<QString, QString> firmName;
    for (int r = 0; r < firms.recordCount(); ++r) {
        firmName.insert(firms.textAt(r, 0), firms.textAt(r, 1));
        if (firms.textAt(r, 2) != QStringLiteral("代理商"))
            makers << firms.textAt(r, 0);
        if (firms.textAt(r, 2) != QStringLiteral("生产商"))
            suppliers << firms.textAt(r, 0);
    }
    // With no firm of the wanted kind the first firm steps in. Both lists therefore have at least
    // one entry, which the n % size() choices in the loop rely on to avoid dividing by zero.
    if (makers.isEmpty())
        makers << firms.textAt(0, 0);
    if (suppliers.isEmpty())
        suppliers << firms.textAt(0, 0);

    // Position i belongs to row i of standardSamples() only as long as no class was skipped, which
    // is checked after the loop.
    QStringList ids;
    int n = 0;
    for (const StandardSample& a : standardSamples()) {
        // Several classes may share a barcode head; the one with the lowest ID is taken.
        const Recordset cls = conn.query(QStringLiteral("SELECT fStyleID FROM tStyle WHERE fBarCodeHead = ? ORDER BY fStyleID"),
                                         {QString::fromLatin1(a.head)});
        if (!cls.isOpen())
            return failed(cls.error());
        if (cls.recordCount() == 0)
            continue; // the classification is not loaded
        const QString style = cls.textAt(0, 0);
        // One barcode and one serial number are drawn for each asset. Either one coming back empty
        // ends the run.
        const QStringList barcode = DrawBarcodes(conn, style, QStringLiteral("STANDARD"), 1, error);
        const QString id = GetNextSerialNo(conn, QStringLiteral("tAssetsStock"), true, error);
        if (barcode.isEmpty() || id.isEmpty())
            return failed(conn.lastError());
        // Counts the assets that are written, from 1, so a skipped class leaves no gap in the GB
        // and CG numbers built from it.
        ++n;

        // Depreciation as the monthly run leaves it: every month from the month
        // after the booking up to (not including) the current one.
        const QDate booked = QDate(today.year(), today.month(), 1).addMonths(-a.monthsAgo).addDays(4 + n);
        // Zero for the land and the vase, which have no service years; the tests on months > 0
        // below keep them free of depreciation.
        const int months = int(std::lround(a.years * 12));
        const Money value = Money::fromDouble(a.money);
        const Money monthly = MonthlyDepreciation(value, a.remain, months);
        const QDate start = booked.addMonths(1);
        // Whole calendar months from the start month to the current one, held between 0 and the
        // service life. The laptop was booked 20 months ago and started 19 months ago, so 19 of
        // its 36 months are done and 17 remain.
        const int done = months > 0 ? std::clamp((today.year() - start.year()) * 12 + today.month() - start.month(), 0, months)
                                    : 0;
        const Money depreciable = months > 0 ? DepreciableValue(value, a.remain) : Money();
        // The monthly amount is in whole cents, so repeated addition can overshoot. For the
        // transformer, 207,100 over 180 months is 1,150.555...; rounded up to 1,150.56 it would
        // reach 207,100.80 at the end. The cap stops the total at the depreciable amount.
        const Money total = std::min(depreciable, Money::fromCents(monthly.cents() * done));
        // None of the present rows gets here, since each is younger than its service life. A row
        // with a larger monthsAgo would be stored as fully depreciated.
        const bool ended = months > 0 && done >= months;

        const QString name = QString::fromUtf16(a.name);
        // Multiplying by 7 spreads neighbouring assets over the keepers; the active user below
        // uses another step, so the two are often different people.
        const QString keeper = keepers.textAt((n * 7) % keepers.recordCount(), 0);
        const QString supplier = suppliers.at(n % suppliers.size());
        // These 51 names and the 51 values below are matched by position alone. A column added
        // here needs its value at the same place there.
        QStringList columns = QStringLiteral(
            "fAssetId,fBarCode,fStyleId,fSerial,fBriefDscp,fMoney,fKeeperId,fStoreSiteId,fDepartId,fSupply,"
            "fOrderDate,fPurchaseId,fPurchaseNo,fNumber,fModSpec,fRemainPrice,fFixYears,fMonths,fRemain,"
            "fMonthDepreciation,fTotalDepreciation,fAccountNo,fBudgetYear,fAccountDate,fAccount,fParentAssetID,"
            "fAssetType,fService,fCycDays,fUseStatus,fDepreciationType,fUserId,fUserName,fDate,fRemark,"
            "fDepreciationEnd,fStartDepreciationTime,fNextDepreciationTime,fEndDepreciationTime,fOverState,"
            "fPropertyRightID,fSpecMod,fActiveUserId,fUseOfAssetId,fAssetStatusId,fManufId,fNAV,fRemainMonth,"
            "fSupplierId,fStatusFlag,fDepreciationSn").split(QLatin1Char(','));
        // The month columns agree with done: the next month is the start month plus the months
        // done, the current month for an asset still depreciating, and the end month is the last
        // one charged, months after the booking. fNAV receives what is still to be depreciated,
        // without the residual value.
        QVariantList values{id, barcode.first(), style, QStringLiteral("GB%1").arg(n, 6, 10, QLatin1Char('0')),
                            name + QLatin1Char(' ') + QString::fromUtf16(a.model), a.money, keeper,
                            standardIdOf(sites, QString::fromUtf16(a.site)),
                            standardIdOf(departs, QString::fromUtf16(a.department)), firmName.value(supplier),
                            conn.dialect().dateParam(booked.addDays(-7)), QStringLiteral("0000000001"),
                            QStringLiteral("CG%1%2").arg(booked.toString(QStringLiteral("yyyyMM"))).arg(n, 3, 10, QLatin1Char('0')),
                            1, name, ResidualValue(value, a.remain).toDouble(), a.years, months, a.remain, monthly.toDouble(), total.toDouble(),
                            QStringLiteral("PZ%1").arg(booked.toString(QStringLiteral("yyyyMM"))),
                            QString::number(booked.year()), conn.dialect().dateParam(booked), QStringLiteral("1"),
                            QString(), QStringLiteral("1"),
                            a.years > 0 ? QVariant(365 * (n % 3 + 1)) : QVariant(QMetaType::fromType<int>()),
                            365, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("admin"),
                            QStringLiteral("系统管理员"), conn.dialect().dateParam(booked), QString(),
                            ended ? QStringLiteral("1") : QStringLiteral("0"), standardMonth(start),
                            standardMonth(start.addMonths(done)), standardMonth(booked.addMonths(months)),
                            ended ? 1 : 0, right, QString::fromUtf16(a.model),
                            keepers.textAt((n * 5 + 3) % keepers.recordCount(), 0), use, status,
                            makers.at(n % makers.size()), (depreciable - total).toDouble(), months - done, supplier,
                            QStringLiteral("1"), done};
        // The extension values go into the columns the class names for their labels.
        const Recordset labels = conn.query(
            QStringLiteral("SELECT fExtendDscp, fExtendVal FROM tStyleExtendDscp WHERE fStyleId = ?"), {style});
        // A class without labels is no error: the query opens with no rows and the asset is
        // written without extension values.
        if (!labels.isOpen())
            return failed(labels.error());
        for (const auto& [label, value] : a.values)
            for (int r = 0; r < labels.recordCount(); ++r)
                if (labels.textAt(r, 0) == QString::fromUtf16(label)) {
                    const QString column = labels.textAt(r, 1).trimmed();
                    // Skips the seven letters of "fextend": "fExtend07" gives 7. Text that is not
                    // a number gives 0, which the range test below rejects.
                    const int slot = column.mid(7).toInt();
                    if (!column.startsWith(QLatin1String("fextend"), Qt::CaseInsensitive) || slot < 1 || slot > 30)
                        continue;
                    // A column name cannot be bound as a parameter, so it is rebuilt from the
                    // checked number instead of copying the database text into the SQL. "fextend7"
                    // becomes "fExtend07", the two-digit form the register uses.
                    columns << QStringLiteral("fExtend%1").arg(slot, 2, 10, QLatin1Char('0'));
                    values << QString::fromUtf16(value);
                }
        if (a.photo != 0) {
            const QSize size = a.photo == 2 ? QSize(150, 200) : QSize(200, 150);
            const QByteArray photo = SampleCardPhoto(PhotoSubjectOf(name), name, size, qHash(barcode.first()));
            // Without a picture the column is left out altogether and the asset is still written.
            if (!photo.isEmpty()) {
                columns << QStringLiteral("fPicture");
                values << photo;
            }
        }
        // The number of question marks follows the column list, because extension values and photo
        // differ between assets. A laptop whose seven labels are all found has 51 + 7 + 1 = 59.
        if (!conn.exec(QStringLiteral("INSERT INTO tAssetsStock (%1) VALUES (%2)")
                           .arg(columns.join(QLatin1Char(',')),
                                QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                       values))
            return failed(conn.lastError());
        ids << id;
    }
    // With a class skipped, the positions used below would point at the wrong assets or past the
    // end of ids. The assets already written stay, and the run counts as a success.
    if (ids.size() < int(standardSamples().size()))
        return true; // a classification without some of the classes

    // The laptop and the core switch handed over to the department above their
    // groups; repairs of the air conditioning, the machining centre, the car,
    // the laptop and the piano.
    SampleTransfer bill;
    // Later than the booking of both assets, which are 20 and 34 months old.
    bill.date = today.addMonths(-2);
    bill.departId = standardIdOf(departs, QStringLiteral("信息技术部"));
    bill.siteId = standardIdOf(sites, QStringLiteral("二层办公区"));
    bill.keeperId = keepers.textAt(1, 0);
    bill.activeUserId = keepers.textAt(2 % keepers.recordCount(), 0);
    // Positions 8 and 9 of standardSamples(): the laptop and the core switch.
    bill.assetIds = QStringList{ids.at(8), ids.at(9)};
    if (!WriteSampleTransfer(conn, bill, error))
        return false;
    const QStringList shops = SampleRepairShops();
    // Asset, shop (computers, office equipment, machines), fault.
    const struct {
        // asset is a position in ids, shop a position in the list from SampleRepairShops().
        int asset, shop;
        const char16_t* fault;
    } repairs[] = {{3, 2, u"空调不制冷"}, {3, 2, u"定期保养"},   {4, 2, u"主轴异响"},
                   {5, 2, u"更换刹车片"}, {8, 0, u"屏幕显示异常"}, {11, 1, u"调音及保养"}};
    int k = 0;
    for (const auto& [asset, shop, fault] : repairs) {
        SampleRepair repair;
        repair.assetId = ids.at(asset);
        // The six repairs lie 60 days apart, from 25 to 325 days ago, and are reported between
        // 10:00 and 15:00.
        repair.reported = QDateTime(today.addDays(-25 - 60 * k), QTime(10 + k, 0));
        repair.shop = shops.at(shop);
        repair.fault = QString::fromUtf16(fault);
        // The routine service of the air conditioning, k = 1, has no cost and stores a null. The
        // others cost 150, 390, 510, 630 and 750.
        repair.money = k == 1 ? QVariant(QMetaType::fromType<double>()) : QVariant(150.0 + 120.0 * k);
        ++k;
        if (!WriteSampleRepair(conn, repair, error))
            return false;
    }
    return true;
}

} // namespace temvora::dbsetup
