// Sample data of the demonstration databases: a small organisation with its
// department, site, property-right and category trees, keepers, code lists,
// firms, users and a register of assets whose values, dates and depreciation
// terms hang together as the program itself would have stored them. The large
// kind has the same base data and as many generated assets as asked, written in
// multi-row inserts so that a hundred thousand assets build in seconds.
//
// Everything is derived from the seed and the anchor day, so a build is
// reproducible. Ids have the shape of the "T_SysNo" draws (year + counter) and
// the counters are left at the last id issued, so the program's next draw never
// collides with a sample row; each category's barcode counter is left one above
// its last issued barcode.
#include "dbsetup/DbSetup.h"

#include "core/StraightLine.h"

#include <QHash>
#include <QMap>
#include <QStringList>
#include <QVariantList>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <sodium.h>

namespace temvora::dbsetup {

namespace {

// --- small tools -------------------------------------------------------------

class Random {
public:
    explicit Random(unsigned seed) : gen_(seed) {}
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen_); }
    double real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(gen_); }
    bool chance(double p) { return real(0.0, 1.0) < p; }
    template <class T>
    const T& pick(const std::vector<T>& v) { return v[size_t(between(0, int(v.size()) - 1))]; }
    QString digits(int n)
    {
        QString s;
        for (int i = 0; i < n; ++i)
            s += QChar(u'0' + between(0, 9));
        return s;
    }
    QString code(int n)
    {
        static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ0123456789";
        QString s;
        for (int i = 0; i < n; ++i)
            s += QLatin1Char(alphabet[between(0, int(sizeof(alphabet)) - 2)]);
        return s;
    }

private:
    std::mt19937 gen_;
};

// A drawn amount rounded to cents, halves away from zero, on its decimal text (so
// that 1.005 becomes 1.01, as the amount reads).
double round2(double v)
{
    return Money::fromText(QString::number(v, 'f', 9)).toDouble();
}

QString monthText(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM"));
}

// Months from the month of a to the month of b (b later: positive).
int monthsBetween(const QDate& a, const QDate& b)
{
    return (b.year() - a.year()) * 12 + (b.month() - a.month());
}

QVariant nullText()
{
    return QVariant(QMetaType::fromType<QString>());
}

QVariant textOrNull(const QString& s)
{
    return s.isNull() ? nullText() : QVariant(s);
}

// Multi-row INSERT of one table: rows are gathered and written in statements of
// up to rowsPerStatement rows, every value bound.
class Inserter {
public:
    Inserter(Connection& conn, const QString& table, const QStringList& columns)
        : conn_(conn), table_(table), columns_(columns)
    {
        // The SQLite driver passes the placeholders as names, which SQLite looks up
        // linearly, so a statement costs the square of its parameters there: one
        // row per statement is fastest. PostgreSQL pays a round trip per
        // statement instead, so it takes many rows, well below its limit.
        const int budget = conn.isSqlite() ? 1 : 3000;
        rowsPerStatement_ = std::max(1, budget / int(columns.size()));
    }

    bool add(const QVariantList& row)
    {
        if (row.size() != columns_.size()) {
            error_ = QStringLiteral("%1: %2 values for %3 columns").arg(table_).arg(row.size()).arg(columns_.size());
            return false;
        }
        pending_ += row;
        ++pendingRows_;
        return pendingRows_ < rowsPerStatement_ || flush();
    }

    bool flush()
    {
        if (pendingRows_ == 0)
            return true;
        if (pendingRows_ != preparedRows_) {
            const QString one = QLatin1Char('(') + QStringList(columns_.size(), QStringLiteral("?")).join(QLatin1Char(','))
                                + QLatin1Char(')');
            sql_ = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table_, columns_.join(QLatin1Char(',')))
                   + QStringList(pendingRows_, one).join(QLatin1Char(','));
            preparedRows_ = pendingRows_;
        }
        const bool ok = conn_.exec(sql_, pending_);
        if (!ok)
            error_ = table_ + QStringLiteral(": ") + conn_.lastError();
        pending_.clear();
        pendingRows_ = 0;
        return ok;
    }

    const QString& error() const { return error_; }

private:
    Connection& conn_;
    QString table_;
    QStringList columns_;
    int rowsPerStatement_ = 1;
    QVariantList pending_;
    int pendingRows_ = 0;
    int preparedRows_ = 0;
    QString sql_;
    QString error_;
};

// Ids in the shape of the serial draws: two-digit year, counter padded to ten
// characters. The counters are written back to T_SysNo at the end.
class Serials {
public:
    explicit Serials(const QDate& today)
        : year_(QString::number(today.year() % 100).rightJustified(2, QLatin1Char('0')))
    {
    }
    QString next(const QString& key)
    {
        const int n = ++last_[key];
        return year_ + QString::number(n).rightJustified(8, QLatin1Char('0'));
    }
    bool store(Connection& conn, QString* error) const
    {
        for (auto it = last_.begin(); it != last_.end(); ++it) {
            int rows = 0;
            if (!conn.exec(QStringLiteral("UPDATE T_SysNo SET Sn_Year = ?, SN_Index = ? "
                                          "WHERE lower(SN_TableName) = lower(?)"),
                           {year_, it.value(), it.key()}, &rows)) {
                *error = conn.lastError();
                return false;
            }
            if (rows != 1) {
                *error = QStringLiteral("T_SysNo has no row for %1").arg(it.key());
                return false;
            }
        }
        return true;
    }

private:
    QString year_;
    QMap<QString, int> last_;
};

// --- the organisation ------------------------------------------------------------

struct TreeNode {
    const char* key;
    const char* parent; // "" at the top
    const char* no;
    const char16_t* name;
    const char16_t* shortName;
};

const TreeNode kDepartments[] = {
    {"D1", "", "01", u"总经理办公室", u"总经办"},
    {"D2", "", "02", u"行政部", u"行政部"},
    {"D21", "D2", "0201", u"后勤科", u"后勤科"},
    {"D22", "D2", "0202", u"档案室", u"档案室"},
    {"D3", "", "03", u"财务部", u"财务部"},
    {"D31", "D3", "0301", u"会计科", u"会计科"},
    {"D32", "D3", "0302", u"出纳科", u"出纳科"},
    {"D4", "", "04", u"信息技术部", u"信息部"},
    {"D41", "D4", "0401", u"网络运维组", u"运维组"},
    {"D411", "D41", "040101", u"桌面支持小组", u"桌面支持"},
    {"D42", "D4", "0402", u"软件开发组", u"开发组"},
    {"D5", "", "05", u"生产部", u"生产部"},
    {"D51", "D5", "0501", u"一车间", u"一车间"},
    {"D511", "D51", "050101", u"质检组", u"质检组"},
    {"D52", "D5", "0502", u"二车间", u"二车间"},
    {"D6", "", "06", u"销售部", u"销售部"},
    {"D61", "D6", "0601", u"华东销售组", u"华东组"},
};

const TreeNode kSites[] = {
    {"S1", "", "A", u"总部大楼", nullptr},
    {"S11", "S1", "A01", u"一层大厅", nullptr},
    {"S12", "S1", "A02", u"二层办公区", nullptr},
    {"S121", "S12", "A0201", u"201室", nullptr},
    {"S122", "S12", "A0202", u"202室", nullptr},
    {"S13", "S1", "A03", u"三层", nullptr},
    {"S131", "S13", "A0301", u"机房", nullptr},
    {"S132", "S13", "A0302", u"会议室", nullptr},
    {"S2", "", "B", u"仓库区", nullptr},
    {"S21", "S2", "B01", u"一号仓库", nullptr},
    {"S22", "S2", "B02", u"二号仓库", nullptr},
    {"S3", "", "C", u"生产厂区", nullptr},
    {"S31", "S3", "C01", u"一号车间", nullptr},
    {"S32", "S3", "C02", u"二号车间", nullptr},
};

const TreeNode kPropertyRights[] = {
    {"P1", "", "01", u"明远科技有限公司", u"明远科技"},
    {"P11", "P1", "0101", u"明远科技华东分公司", u"华东分公司"},
    {"P2", "", "02", u"租入资产", u"租入"},
};

const char16_t kOrganisation[] = u"明远科技有限公司";

struct Category {
    const char* key;
    const char* parent;
    const char* no;
    const char16_t* name;
    const char16_t* unit;
    const char* fixYears;  // text of a number, as the editor stores it
    const char* remain;
    const char* head;
    int weight;            // share of the generated assets (leaves only)
    double minMoney, maxMoney;
    std::vector<const char16_t*> names; // asset names (fModSpec)
    std::vector<const char*> models;    // fSpecMod
    std::vector<const char16_t*> labels; // extension-attribute labels
    const char* department = "";         // defaults of the category
    const char* site = "";
    bool checkDevice = false;
};

const std::vector<Category>& categories()
{
    static const std::vector<Category> c = {
        {"C1", "", "01", u"电子设备", u"台", "5", "0.05", "DZ", 0, 0, 0, {}, {}, {}},
        {"C11", "C1", "0101", u"台式电脑", u"台", "5", "0.05", "DN", 25, 3500, 12000,
         {u"台式电脑", u"办公台式电脑", u"图形工作站"}, {"HK-D5200", "HK-D7300", "HK-W9000"},
         {u"硬盘", u"CPU", u"内存", u"显示器"}},
        {"C12", "C1", "0102", u"笔记本电脑", u"台", "3", "0.05", "BJ", 12, 4500, 15000,
         {u"笔记本电脑", u"轻薄笔记本电脑"}, {"HK-N14", "HK-N16 Pro"}, {u"硬盘", u"CPU", u"内存", u"显示器"}},
        {"C13", "C1", "0103", u"服务器", u"台", "5", "0.05", "FW", 3, 20000, 90000,
         {u"机架式服务器", u"存储服务器"}, {"HK-R720", "HK-S4100"}, {u"CPU", u"内存", u"硬盘"}, "D41", "S131"},
        {"C14", "C1", "0104", u"打印机", u"台", "4", "0.05", "DY", 10, 1200, 8000,
         {u"激光打印机", u"彩色打印机", u"多功能一体机"}, {"LP-2200", "CP-5100", "MF-4800"}, {}},
        {"C15", "C1", "0105", u"网络设备", u"台", "5", "0.05", "WL", 6, 800, 60000,
         {u"核心交换机", u"接入交换机", u"无线路由器", u"防火墙"}, {"SW-6800", "SW-2400", "AP-300", "FW-1200"}, {},
         "D41", "S131"},
        {"C2", "", "02", u"办公家具", u"件", "8", "0.03", "BG", 0, 0, 0, {}, {}, {}},
        {"C21", "C2", "0201", u"办公桌", u"张", "8", "0.03", "BZ", 12, 600, 5000,
         {u"办公桌", u"会议桌", u"经理办公桌"}, {"1400x700", "2400x1200", "1800x900"}, {}},
        {"C22", "C2", "0202", u"办公椅", u"把", "5", "0.03", "BY", 12, 200, 1500, {u"办公椅", u"会议椅"},
         {"网背", "皮面"}, {}},
        {"C23", "C2", "0203", u"文件柜", u"个", "10", "0.03", "WJ", 7, 500, 4000, {u"文件柜", u"保险柜"},
         {"四门", "双门"}, {}},
        {"C3", "", "03", u"交通工具", u"辆", "8", "0.05", "JT", 0, 0, 0, {}, {}, {}},
        {"C31", "C3", "0301", u"小汽车", u"辆", "8", "0.05", "QC", 2, 120000, 350000, {u"商务轿车", u"多用途汽车"},
         {"2.0T", "1.5T"}, {u"车牌号", u"发动机号"}, "D21", "S2"},
        {"C32", "C3", "0302", u"货车", u"辆", "10", "0.05", "HC", 1, 80000, 200000, {u"轻型货车", u"厢式货车"},
         {"4.2m", "6.8m"}, {u"车牌号", u"发动机号"}, "D21", "S2"},
        {"C4", "", "04", u"生产设备", u"台", "10", "0.05", "SC", 0, 0, 0, {}, {}, {}},
        {"C41", "C4", "0401", u"机床", u"台", "10", "0.05", "JC", 4, 50000, 400000,
         {u"数控车床", u"立式铣床", u"台式钻床"}, {"CK6140", "XK7132", "Z4116"}, {}, "D5", "S31"},
        {"C42", "C4", "0402", u"检测仪器", u"台", "6", "0.05", "t-", 6, 500, 30000,
         {u"数字万用表", u"示波器", u"温湿度记录仪"}, {"DM-3058", "OS-1104", "TH-20"}, {}, "D511", "S31", true},
    };
    return c;
}

const char16_t* const kKeepers[] = {
    u"王伟", u"李娜", u"张敏", u"刘洋", u"陈静", u"杨帆", u"赵磊", u"黄丽", u"周杰", u"吴军", u"徐明",
    u"孙芳", u"马超", u"朱红", u"胡斌", u"郭强", u"何平", u"高峰", u"林涛", u"罗琳", u"郑凯", u"梁爽",
    u"谢婷", u"宋波", u"唐亮", u"许丹", u"韩雪", u"冯刚", u"邓辉", u"曹颖",
    u"王伟", // keepers may share a name
};

const char16_t* const kUses[] = {u"办公", u"生产", u"研发", u"教学培训", u"其他"};
const char16_t* const kStatuses[] = {u"在用", u"闲置", u"待修", u"封存", u"待报废"};

struct Firm {
    const char16_t* name;
    const char16_t* type; // 生产商, 代理商 or "" (both)
    const char16_t* address;
    const char16_t* linkMan;
};

const Firm kFirms[] = {
    {u"华科电脑制造有限公司", u"生产商", u"北京市海淀区科学院南路8号", u"王建国"},
    {u"东方办公家具厂", u"生产商", u"浙江省杭州市余杭区临平大道66号", u"陈晓东"},
    {u"远航汽车制造有限公司", u"生产商", u"湖北省武汉市经济开发区车城大道18号", u"刘志强"},
    {u"精工机床股份有限公司", u"生产商", u"辽宁省沈阳市铁西区开发大路12号", u"赵国栋"},
    {u"恒测仪器有限公司", u"生产商", u"江苏省苏州市工业园区星湖街328号", u"孙丽萍"},
    {u"信达电子商贸有限公司", u"代理商", u"上海市徐汇区漕溪北路88号", u"周敏"},
    {u"佳和办公用品经销部", u"代理商", u"上海市静安区共和新路1200号", u"吴芳"},
    {u"通达机电设备有限公司", u"代理商", u"江苏省南京市鼓楼区中山北路200号", u"郑浩"},
    {u"宏远贸易有限公司", u"代理商", u"广东省广州市天河区体育西路101号", u"梁静"},
    {u"天工设备工程有限公司", u"", u"天津市滨海新区第三大街5号", u"何伟"},
};

// Purchase and disposal modes ship with every database (sql/data/11_basedata.sql).
const char* const kPurchaseModes[] = {"0000000001", "0000000002", "0000000003", "0000000004", "0000000005"};
const char* const kScrapModes[] = {"0000000001", "0000000003", "0000000004", "0000000005"};
const char kLostMode[] = "0000000002";

// --- the generator -----------------------------------------------------------------

class SampleBuilder {
public:
    SampleBuilder(Connection& conn, const BuildOptions& options)
        : conn_(conn), options_(options), rng_(options.seed),
          today_(options.today.isValid() ? options.today : QDate::currentDate()), serials_(today_)
    {
    }

    bool run(QString* error);

private:
    struct Node {
        QString id;
        QString path; // as stored in fParentIDPath
    };

    bool fail(const QString& e)
    {
        error_ = e;
        return false;
    }
    bool exec(const QString& sql, const QVariantList& params)
    {
        return conn_.exec(sql, params) || fail(conn_.lastError());
    }
    QVariant date(const QDate& d) const { return d.isValid() ? conn_.dialect().dateParam(d) : nullText(); }
    void say(const QString& s) const
    {
        if (options_.progress)
            options_.progress(s);
    }

    template <size_t N>
    bool writeTree(const TreeNode (&nodes)[N], const QString& key, QHash<QString, Node>& out,
                   const std::function<QVariantList(const TreeNode&, const Node&, const QString& parentId)>& row,
                   const QString& sql);
    bool writeBaseData();
    bool writeCategories();
    bool writeCodeLists();
    bool writeFirms();
    bool writeUsers();
    bool writeAssets();
    bool writeCurrentPrinter();
    QString nextBarcode(const QString& categoryKey);

    Connection& conn_;
    const BuildOptions& options_;
    Random rng_;
    QDate today_;
    Serials serials_;
    QString error_;

    QHash<QString, Node> departments_, sites_, rights_, styles_;
    QStringList departmentIds_, siteIds_, rightIds_, keeperIds_, useIds_, statusIds_;
    QStringList manufacturerIds_, supplierIds_;
    QHash<QString, QString> firmName_; // id -> name
    QHash<QString, int> barcodeCounter_; // category key -> last issued counter
};

template <size_t N>
bool SampleBuilder::writeTree(const TreeNode (&nodes)[N], const QString& key, QHash<QString, Node>& out,
                              const std::function<QVariantList(const TreeNode&, const Node&, const QString&)>& row,
                              const QString& sql)
{
    for (const TreeNode& n : nodes) {
        Node node;
        node.id = serials_.next(key);
        QString parentId = QStringLiteral("A");
        node.path = QStringLiteral("A.");
        if (*n.parent) {
            const Node& p = out[QLatin1String(n.parent)];
            parentId = p.id;
            node.path = p.path + p.id + QLatin1Char('.');
        }
        out.insert(QLatin1String(n.key), node);
        if (!exec(sql, row(n, node, parentId)))
            return false;
    }
    return true;
}

bool SampleBuilder::writeBaseData()
{
    const bool ok =
        writeTree(kDepartments, QStringLiteral("tDepartment"), departments_,
                  [](const TreeNode& n, const Node& node, const QString& parent) {
                      return QVariantList{node.id, QString::fromLatin1(n.no), QString::fromUtf16(n.name),
                                          QString::fromUtf16(n.shortName), parent, node.path, QString()};
                  },
                  QStringLiteral("INSERT INTO tDepartment (fDepartID, fDepartNo, fDepartName, fShortName, fParentID, "
                                 "fParentIDPath, ftmp) VALUES (?,?,?,?,?,?,?)"))
        && writeTree(kSites, QStringLiteral("tStoreSite"), sites_,
                     [](const TreeNode& n, const Node& node, const QString& parent) {
                         return QVariantList{node.id, QString::fromLatin1(n.no), QString::fromUtf16(n.name), QString(),
                                             parent, node.path};
                     },
                     QStringLiteral("INSERT INTO tStoreSite (fStoreID, fStoreSiteNo, fStoreSiteName, fRemark, "
                                    "fParentID, fParentIDPath) VALUES (?,?,?,?,?,?)"))
        && writeTree(kPropertyRights, QStringLiteral("tPropertyRight"), rights_,
                     [](const TreeNode& n, const Node& node, const QString& parent) {
                         return QVariantList{node.id, QString::fromLatin1(n.no), QString::fromUtf16(n.name),
                                             QString::fromUtf16(n.shortName), parent, node.path};
                     },
                     QStringLiteral("INSERT INTO tPropertyRight (fPropertyRightID, fPropertyRightNo, "
                                    "fPropertyRightName, fShortName, fParentID, fParentIDPath) VALUES (?,?,?,?,?,?)"));
    if (!ok)
        return false;
    for (const auto& n : kDepartments)
        departmentIds_ << departments_[QLatin1String(n.key)].id;
    for (const auto& n : kSites)
        siteIds_ << sites_[QLatin1String(n.key)].id;
    for (const auto& n : kPropertyRights)
        rightIds_ << rights_[QLatin1String(n.key)].id;
    // The national-standard demonstration keeps the loaded classification.
    return writeCodeLists() && (options_.kind == DatabaseKind::StandardDemo || writeCategories()) && writeFirms();
}

bool SampleBuilder::writeCodeLists()
{
    int n = 0;
    for (const char16_t* name : kKeepers) {
        const QString id = serials_.next(QStringLiteral("tKeeper"));
        keeperIds_ << id;
        if (!exec(QStringLiteral("INSERT INTO tKeeper (fKeepID, fKeeperNo, fKeeperName) VALUES (?,?,?)"),
                  {id, QStringLiteral("K%1").arg(++n, 3, 10, QLatin1Char('0')), QString::fromUtf16(name)}))
            return false;
    }
    n = 0;
    for (const char16_t* name : kUses) {
        const QString id = serials_.next(QStringLiteral("tUseOfAsset"));
        useIds_ << id;
        if (!exec(QStringLiteral("INSERT INTO tUseOfAsset (fUseOfAssetId, fUseOfAssetNo, fUseOfAssetName) "
                                 "VALUES (?,?,?)"),
                  {id, QStringLiteral("%1").arg(++n, 3, 10, QLatin1Char('0')), QString::fromUtf16(name)}))
            return false;
    }
    n = 0;
    for (const char16_t* name : kStatuses) {
        const QString id = serials_.next(QStringLiteral("tAssetStatus"));
        statusIds_ << id;
        if (!exec(QStringLiteral("INSERT INTO tAssetStatus (fAssetStatusId, fAssetStatusNo, fAssetStatusName) "
                                 "VALUES (?,?,?)"),
                  {id, QStringLiteral("%1").arg(++n, 3, 10, QLatin1Char('0')), QString::fromUtf16(name)}))
            return false;
    }
    return true;
}

bool SampleBuilder::writeCategories()
{
    for (const Category& c : categories()) {
        Node node;
        node.id = serials_.next(QStringLiteral("tStyle"));
        QString parentId = QStringLiteral("A");
        node.path = QStringLiteral("A.") + node.id;
        if (*c.parent) {
            const Node& p = styles_[QLatin1String(c.parent)];
            parentId = p.id;
            node.path = p.path + QLatin1Char('.') + node.id;
        }
        styles_.insert(QLatin1String(c.key), node);
        const QString dept = *c.department ? departments_[QLatin1String(c.department)].id : QString();
        const QString site = *c.site ? sites_[QLatin1String(c.site)].id : QString();
        // fBarCodeMaxID is set once the assets are written.
        if (!exec(QStringLiteral("INSERT INTO tStyle (fStyleID, fStyleNo, fStyleName, fModSpec, fUnit, fFixYears, "
                                 "fRemain, fBarCodeHead, fBarCodeMaxID, fDepartId, fSiteId, fKeeperId, fRemark, "
                                 "fParentID, fParentIDPath, fIsTop) VALUES (?,?,?,?,?,?,?,?,1,?,?,?,?,?,?,0)"),
                  {node.id, QString::fromLatin1(c.no), QString::fromUtf16(c.name), QString(),
                   QString::fromUtf16(c.unit), QString::fromLatin1(c.fixYears), QString::fromLatin1(c.remain),
                   QString::fromLatin1(c.head), textOrNull(dept), textOrNull(site), nullText(), QString(), parentId,
                   node.path}))
            return false;
        int slot = 0;
        for (const char16_t* label : c.labels) {
            ++slot;
            if (!exec(QStringLiteral("INSERT INTO tStyleExtendDscp (fid, fStyleId, fExtendVal, fExtendDscp) "
                                     "VALUES (?,?,?,?)"),
                      {serials_.next(QStringLiteral("tStyleExtendDscp")), node.id,
                       QStringLiteral("fextend%1").arg(slot, 2, 10, QLatin1Char('0')), QString::fromUtf16(label)}))
                return false;
        }
    }
    return true;
}

bool SampleBuilder::writeFirms()
{
    int n = 0;
    for (const Firm& f : kFirms) {
        const QString id = serials_.next(QStringLiteral("tManufacturer"));
        const QString type = QString::fromUtf16(f.type);
        ++n;
        if (type != QStringLiteral("代理商"))
            manufacturerIds_ << id;
        if (type != QStringLiteral("生产商"))
            supplierIds_ << id;
        firmName_.insert(id, QString::fromUtf16(f.name));
        const bool maker = type == QStringLiteral("生产商");
        const QString valid = today_.addYears(rng_.between(1, 4)).toString(QStringLiteral("yyyy-MM-dd"));
        if (!exec(QStringLiteral("INSERT INTO tManufacturer (fManufId, fManufNo, fManufName, fAddress, fManufPhone, "
                                 "fManufLinkMan, fManufEmail, fManufType, fManufLicence, fManufUsefullife, "
                                 "fSupplyfLicence, fSupplyUsefullife, fBusinessLicence, fBusinessUsefullife, "
                                 "fProductCode, fCompanyName) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                  {id, QStringLiteral("GYS%1").arg(n, 3, 10, QLatin1Char('0')), QString::fromUtf16(f.name),
                   QString::fromUtf16(f.address), QStringLiteral("0%1-%2").arg(rng_.between(10, 29)).arg(rng_.digits(8)),
                   QString::fromUtf16(f.linkMan), QStringLiteral("contact%1@example.com").arg(n), type,
                   maker ? QVariant(QStringLiteral("SC%1").arg(rng_.digits(12))) : nullText(),
                   maker ? QVariant(valid) : nullText(),
                   maker ? nullText() : QVariant(QStringLiteral("JY%1").arg(rng_.digits(12))),
                   maker ? nullText() : QVariant(valid), QStringLiteral("91%1").arg(rng_.digits(16)), QVariant(valid),
                   maker ? QVariant(QStringLiteral("Q/HK %1-2020").arg(rng_.digits(3))) : nullText(),
                   QString::fromUtf16(f.name)}))
            return false;
    }
    return true;
}

bool SampleBuilder::writeUsers()
{
    // Two groups: the administrators with every right, and the operators, who
    // work with the register but do not administer the system and do not see the
    // assets of the finance department.
    const Recordset catalogue =
        conn_.query(QStringLiteral("SELECT auth_flg_id, dscpmnu, IsOperateAuth FROM auth_flg_dscp ORDER BY auth_flg_id"));
    if (!catalogue.isOpen())
        return fail(catalogue.error());
    static const QStringList adminOnly = {
        QStringLiteral("mnuSysSetUp"), QStringLiteral("User"),        QStringLiteral("menuBackup"),
        QStringLiteral("menuRecover"), QStringLiteral("mnuImportData"), QStringLiteral("mnuImport"),
        QStringLiteral("mnuImportKD"), QStringLiteral("mnuExport"),   QStringLiteral("mnuAuth"),
        QStringLiteral("menuPrinterSet"), QStringLiteral("mnuTerminalSet")};
    static const QStringList baseData = {
        QStringLiteral("mnuDepart"),        QStringLiteral("mnuAssetType"),  QStringLiteral("mnuOrderType"),
        QStringLiteral("mnuSite"),          QStringLiteral("mnuQuitType"),   QStringLiteral("mnuKeeper"),
        QStringLiteral("mnuPropertyRight"), QStringLiteral("mnuUseOfAsset"), QStringLiteral("mnuAssetStatus"),
        QStringLiteral("mnuManufacturer")};
    QString adminFlags, operatorFlags;
    struct OpRow { qint64 id; QString admin, operatorRights; };
    std::vector<OpRow> opRows;
    for (int r = 0; r < catalogue.recordCount(); ++r) {
        const QString mnu = catalogue.textAt(r, 1).trimmed();
        adminFlags += QLatin1Char('1');
        operatorFlags += adminOnly.contains(mnu) ? QLatin1Char('0') : QLatin1Char('1');
        if (catalogue.textAt(r, 2) == QLatin1String("1"))
            opRows.push_back({catalogue.valueAt(r, 0).toLongLong(), QStringLiteral("11111111"),
                              baseData.contains(mnu) ? QStringLiteral("10001100") : QStringLiteral("11101100")});
    }
    const QVariant day = date(today_);
    const QString finance = QStringLiteral("{财务部}{会计科}{出纳科}");
    const struct { const char* id; const char16_t* name; QString flags; QString reDepart; } groups[] = {
        {"Administrators", u"系统管理员", adminFlags, QString()},
        {"Operators", u"业务操作员", operatorFlags, finance},
    };
    for (const auto& g : groups)
        if (!exec(QStringLiteral("INSERT INTO usr_gp (usr_gp_id, Usr_Gp_Name, Crtn_Dte, Cre_By, auth_flg, ReDepart, "
                                 "ReStyle) VALUES (?,?,?,?,?,?,?)"),
                  {QLatin1String(g.id), QString::fromUtf16(g.name), day, QStringLiteral("admin"), g.flags,
                   g.reDepart, QString()}))
            return false;
    for (const OpRow& r : opRows)
        for (const auto& [group, rights] : {std::pair{"Administrators", r.admin}, std::pair{"Operators", r.operatorRights}})
            if (!exec(QStringLiteral("INSERT INTO UsrGp_Auth (Usr_Gp_Id, Auth_Flg_Id, OperateAuth_flg, Crtn_Dte, "
                                     "Cre_By) VALUES (?,?,?,?,?)"),
                      {QLatin1String(group), r.id, rights, day, QStringLiteral("admin")}))
                return false;
    // The demonstration users sign in with their documented passwords (the same
    // as their ids), stored as the login expects them: salted Argon2id hashes.
    const struct { const char* id; const char* group; const char16_t* name; const char* password; } users[] = {
        {"admin", "Administrators", u"系统管理员", "admin"},
        {"demo", "Operators", u"演示用户", "demo"},
    };
    for (const auto& u : users) {
        char hash[crypto_pwhash_STRBYTES];
        if (sodium_init() < 0 ||
            crypto_pwhash_str(hash, u.password, std::strlen(u.password), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
            return fail(QStringLiteral("cannot hash the demonstration passwords"));
        if (!exec(QStringLiteral("INSERT INTO userid (userid, usr_gp_id, name, pwd, crtn_dte, cre_by, "
                                 "lst_pwd_chg_dte, pwd_chg_req_flg) VALUES (?,?,?,?,?,?,?,?)"),
                  {QLatin1String(u.id), QLatin1String(u.group), QString::fromUtf16(u.name), QString::fromLatin1(hash),
                   day, QStringLiteral("admin"), day, QStringLiteral("0")}))
            return false;
    }
    return exec(QStringLiteral("UPDATE tStatus SET fStatusChsName = ? WHERE fId = ?"),
                {QString::fromUtf16(kOrganisation), QStringLiteral("1")});
}

QString SampleBuilder::nextBarcode(const QString& categoryKey)
{
    // The barcode rule of the demonstration set (no classification scheme, so
    // ten characters): head and counter, the counter padded to the rest of the
    // width, or to six digits after the head "t-".
    const Category* cat = nullptr;
    for (const Category& c : categories())
        if (QLatin1String(c.key) == categoryKey)
            cat = &c;
    const QString head = QString::fromLatin1(cat->head);
    const int counter = ++barcodeCounter_[categoryKey];
    const int width = head.compare(QStringLiteral("t-"), Qt::CaseInsensitive) == 0 ? 6 : std::max(0, 10 - int(head.size()));
    return head + QString::number(counter).rightJustified(width, QLatin1Char('0'));
}

// One asset row in the making: the columns the generator writes, in this order.
const QStringList& assetColumns()
{
    static const QStringList c = QStringLiteral(
        "fAssetId,fBarCode,fStyleId,fSerial,fBriefDscp,fMoney,fKeeperId,fStoreSiteId,fDepartId,fSupply,"
        "fOrderDate,fPurchaseId,fPurchaseNo,fNumber,fModSpec,fInvoice,fRemainPrice,fFixYears,fMonths,fRemain,"
        "fMonthDepreciation,fTotalDepreciation,fAccountNo,fBudgetYear,fAccountDate,fAccount,fParentAssetID,"
        "fAssetType,fService,fCycDays,fUseStatus,fQuitId,fQuitDate,fDepreciationType,fUserId,fUserName,fDate,"
        "fRemark,fDepreciationEnd,fStartDepreciationTime,fNextDepreciationTime,fEndDepreciationTime,"
        "fEndDepreciationDate,fOverState,fAddBatchNo,fDeValue,fExtend01,fExtend02,fExtend03,fExtend04,"
        "fPropertyRightID,foldAssetId,fSpecMod,fActiveUserId,fUseOfAssetId,fAssetStatusId,fManufId,fTradeType,"
        "fNAV,fRemainMonth,fIsCheckDevice,fSupplierId,fStatusFlag,fWarrantyReminderFlag,fResChar1,"
        "fDepreciationSn").split(QLatin1Char(','));
    return c;
}

// What several copies of one add batch share.
// Attached assets ("2") and components ("3") that go with a main asset.
struct Part {
    const char16_t* name;
    const char* model;
    const char* type;
    double minMoney, maxMoney;
};
const Part kMonitor = {u"显示器", "HK-M24", "2", 800, 2500};
const Part kMemory = {u"内存条", "32GB DDR4", "3", 800, 1600};
const Part kDisk = {u"硬盘", "4TB SAS", "3", 1200, 3000};
const Part kDashCam = {u"行车记录仪", "DR-900", "2", 500, 1500};

// What several copies of one add batch share, and the parts of each copy.
struct Batch {
    QDate accountDate;
    int category = 0; // index into categories()
    bool nearWarrantyEnd = false;
    std::vector<std::vector<const Part*>> copies; // per copy: its parts
    int rows() const
    {
        int n = 0;
        for (const auto& c : copies)
            n += 1 + int(c.size());
        return n;
    }
};

std::vector<const Part*> partsOf(const Category& cat, Random& rng)
{
    const QLatin1String key(cat.key);
    if (key == QLatin1String("C11") && rng.chance(0.35))
        return {&kMonitor};
    if (key == QLatin1String("C13") && rng.chance(0.5))
        return {&kMemory, &kDisk};
    if (key == QLatin1String("C31") && rng.chance(0.3))
        return {&kDashCam};
    return {};
}

QStringList extensionValues(const Category& c, Random& rng)
{
    QStringList v;
    for (const char16_t* label : c.labels) {
        const QString l = QString::fromUtf16(label);
        if (l == QStringLiteral("硬盘"))
            v << rng.pick(std::vector<QString>{QStringLiteral("512GB SSD"), QStringLiteral("1TB SSD"),
                                               QStringLiteral("2TB HDD")});
        else if (l == QStringLiteral("CPU"))
            v << rng.pick(std::vector<QString>{QStringLiteral("4核 3.2GHz"), QStringLiteral("8核 3.6GHz"),
                                               QStringLiteral("16核 2.9GHz")});
        else if (l == QStringLiteral("内存"))
            v << rng.pick(std::vector<QString>{QStringLiteral("8GB"), QStringLiteral("16GB"), QStringLiteral("32GB")});
        else if (l == QStringLiteral("显示器"))
            v << rng.pick(std::vector<QString>{QStringLiteral("23.8英寸"), QStringLiteral("27英寸"), QStringLiteral("14英寸")});
        else if (l == QStringLiteral("车牌号"))
            v << QStringLiteral("沪A%1").arg(rng.code(5));
        else if (l == QStringLiteral("发动机号"))
            v << rng.code(10);
        else
            v << QString();
    }
    while (v.size() < 4)
        v << QString();
    return v;
}

bool SampleBuilder::writeAssets()
{
    const int target = options_.kind == DatabaseKind::Large ? std::max(0, options_.assetCount) : 300;
    const auto& cats = categories();
    std::vector<int> weighted;
    for (int i = 0; i < int(cats.size()); ++i)
        for (int w = 0; w < cats[size_t(i)].weight; ++w)
            weighted.push_back(i);

    // The add batches, oldest first, so that ids grow with the booking dates.
    std::vector<Batch> batches;
    int planned = 0;
    const QDate earliest = today_.addYears(-5);
    const int span = int(earliest.daysTo(today_));
    while (planned < target) {
        Batch b;
        b.category = rng_.pick(weighted);
        const int copies = rng_.chance(0.8) ? 1 : rng_.between(2, 4);
        for (int i = 0; i < copies; ++i)
            b.copies.push_back(partsOf(cats[size_t(b.category)], rng_));
        b.nearWarrantyEnd = rng_.chance(0.03);
        b.accountDate = b.nearWarrantyEnd ? today_.addDays(-365 + rng_.between(0, 29))
                                          : earliest.addDays(rng_.between(0, span));
        planned += b.rows();
        batches.push_back(b);
    }
    std::stable_sort(batches.begin(), batches.end(),
                     [](const Batch& a, const Batch& b) { return a.accountDate < b.accountDate; });

    Inserter insert(conn_, QStringLiteral("tAssetsStock"), assetColumns());
    const QString adminName = QStringLiteral("系统管理员");
    int written = 0;
    int batchSeq = 0;

    // Writes one asset; returns its id (empty on failure).
    auto writeOne = [&](const Batch& b, const Category& cat, const QString& styleId, const QString& name,
                        const QString& model, double money, const QString& assetType, const QString& parentId,
                        const QVariantList& shared, const QStringList& ext, const QString& batchNo) -> QString {
        const QString id = serials_.next(QStringLiteral("tAssetsStock"));
        const QString barcode = nextBarcode(QLatin1String(cat.key));
        // A life is whole years, its months years x 12, as the asset form keeps it.
        const int years = QString::fromLatin1(cat.fixYears).toInt();
        const double rate = QString::fromLatin1(cat.remain).toDouble();
        const int months = years * 12;
        const Money value = Money::fromDouble(money);
        const Money monthly = MonthlyDepreciation(value, rate, months);
        const QDate account = b.accountDate;
        QDate order = account.addDays(-rng_.between(0, 15));
        QVariant service = rng_.pick(std::vector<int>{365, 365, 365, 730, 730, 1095});
        if (b.nearWarrantyEnd) {
            order = account;
            service = 365;
        } else if (rng_.chance(0.08)) {
            service = QVariant(QMetaType::fromType<int>()); // no warranty recorded
        }
        if (rng_.chance(0.03))
            order = QDate(); // purchase date not recorded

        // Use state: scrapped ("3") only when older than two years, under repair ("2").
        QString useStatus = QStringLiteral("1");
        QVariant quitId = nullText();
        QDate quitDate;
        int overState = 0;
        if (assetType == QLatin1String("1") && account.daysTo(today_) > 730 && rng_.chance(0.04)) {
            useStatus = QStringLiteral("3");
            quitId = QLatin1String(rng_.chance(0.2) ? kLostMode : kScrapModes[rng_.between(0, 3)]);
            quitDate = account.addDays(rng_.between(400, int(account.daysTo(today_))));
            overState = 2;
        } else if (rng_.chance(0.03)) {
            useStatus = QStringLiteral("2");
        }
        const QString statusFlag = useStatus == QLatin1String("1") && rng_.chance(0.05) ? QStringLiteral("2")
                                                                                        : QStringLiteral("1");

        // Depreciation as the monthly run leaves it: months from the month after
        // the booking up to (not including) the current month, or up to the
        // disposal month, which is still charged.
        const QDate start = account.addMonths(1);
        const QDate end = account.addMonths(months);
        const QDate until = quitDate.isValid() ? std::min(quitDate.addMonths(1), today_) : today_;
        const int done = std::clamp(monthsBetween(start, until), 0, months);
        // The last month of the life takes what the monthly amounts leave of the
        // depreciable value, so an ended life has charged all of it.
        const Money depreciable = DepreciableValue(value, rate);
        const bool ended = months > 0 && done >= months;
        const Money total = ended ? depreciable : std::min(depreciable, Money::fromCents(monthly.cents() * done));
        const QString next = monthText(start.addMonths(done));
        const QDate endMarked = start.addMonths(months);
        if (ended && overState == 0)
            overState = 1;

        QVariantList row;
        row.reserve(assetColumns().size());
        row << id << barcode << styleId << QStringLiteral("SN%1").arg(rng_.code(10))
            << QStringLiteral("%1 %2").arg(name, model) << money;
        row << shared[0] << shared[1] << shared[2] << shared[3]; // keeper, site, department, supply text
        row << date(order) << shared[4] << shared[5] << 1 << name << rng_.digits(8) << ResidualValue(value, rate).toDouble()
            << years << months << rate << monthly.toDouble() << total.toDouble()
            << QStringLiteral("PZ%1-%2").arg(account.toString(QStringLiteral("yyyyMM"))).arg(rng_.between(1, 300), 3, 10, QLatin1Char('0'))
            << QStringLiteral("1") << date(account) << (money >= 2000 ? QStringLiteral("1") : QStringLiteral("0"))
            << parentId << assetType << service << 365 << useStatus << quitId
            << (quitDate.isValid() ? conn_.dialect().dateTimeParam(QDateTime(quitDate, QTime(9 + written % 8, written * 7 % 60)))
                                   : nullText())
            << QStringLiteral("1")
            << QStringLiteral("admin") << adminName << date(account) << QString()
            << (ended ? QStringLiteral("1") : QStringLiteral("0")) << monthText(start) << next << monthText(end)
            << (ended ? date(QDate(endMarked.year(), endMarked.month(), 1)) : nullText()) << overState << batchNo << 0.0;
        for (int i = 0; i < 4; ++i)
            row << textOrNull(ext.value(i));
        row << shared[6] << QString() << model << shared[7] << shared[8] << shared[9] << shared[10]
            << shared[11] << (depreciable - total).toDouble() << (months - done) << (cat.checkDevice ? 1 : 0)
            << shared[12] << statusFlag << 0 << QString() << done;
        if (!insert.add(row)) {
            error_ = insert.error();
            return QString();
        }
        ++written;
        if (options_.kind == DatabaseKind::Large && written % 20000 == 0)
            say(QStringLiteral("%1 assets").arg(written));
        return id;
    };

    static const std::vector<QString> tradeTypes = {QString(), QString(), QStringLiteral("内贸"),
                                                    QStringLiteral("外贸")};
    for (const Batch& b : batches) {
        if (written >= target)
            break;
        const Category& cat = cats[size_t(b.category)];
        const QString styleId = styles_[QLatin1String(cat.key)].id;
        const QString name = QString::fromUtf16(rng_.pick(cat.names));
        const QString model = QString::fromUtf8(rng_.pick(cat.models));
        // Whole tens of yuan; rounded again so that the product is an exact cent amount.
        const double money = round2(round2(rng_.real(cat.minMoney, cat.maxMoney) / 10.0) * 10.0);
        const QString dept = *cat.department && rng_.chance(0.7) ? departments_[QLatin1String(cat.department)].id
                                                                : departmentIds_.at(rng_.between(0, int(departmentIds_.size()) - 1));
        const QString site = *cat.site && rng_.chance(0.7) ? sites_[QLatin1String(cat.site)].id
                                                          : siteIds_.at(rng_.between(0, int(siteIds_.size()) - 1));
        const QString keeper = keeperIds_.at(rng_.between(0, int(keeperIds_.size()) - 1));
        const QString supplier = supplierIds_.at(rng_.between(0, int(supplierIds_.size()) - 1));
        // The columns the copies of a batch share, in the order writeOne reads them.
        const QVariantList shared = {
            keeper, site, dept, firmName_.value(supplier),
            QLatin1String(kPurchaseModes[rng_.chance(0.85) ? 0 : rng_.between(1, 4)]),
            QStringLiteral("CG%1%2").arg(b.accountDate.toString(QStringLiteral("yyyyMM"))).arg(rng_.between(1, 999), 3, 10, QLatin1Char('0')),
            rightIds_.at(rng_.chance(0.9) ? 0 : rng_.between(1, int(rightIds_.size()) - 1)),
            rng_.chance(0.6) ? keeper : keeperIds_.at(rng_.between(0, int(keeperIds_.size()) - 1)),
            useIds_.at(rng_.between(0, int(useIds_.size()) - 1)),
            statusIds_.at(rng_.chance(0.85) ? 0 : rng_.between(1, int(statusIds_.size()) - 1)),
            manufacturerIds_.at(rng_.between(0, int(manufacturerIds_.size()) - 1)),
            rng_.pick(tradeTypes),
            supplier,
        };
        const QString batchNo = QStringLiteral("Add%1%2%3%4%5")
                                    .arg(b.accountDate.toString(QStringLiteral("yyyyMMdd")))
                                    .arg(rng_.between(8, 17), 2, 10, QLatin1Char('0'))
                                    .arg(rng_.between(0, 59), 2, 10, QLatin1Char('0'))
                                    .arg(rng_.between(0, 59), 2, 10, QLatin1Char('0'))
                                    .arg(++batchSeq % 1000, 3, 10, QLatin1Char('0'));
        for (const auto& parts : b.copies) {
            if (written >= target)
                break;
            const QString id = writeOne(b, cat, styleId, name, model, money, QStringLiteral("1"), QString(),
                                        shared, extensionValues(cat, rng_), batchNo);
            if (id.isEmpty())
                return false;
            for (const Part* p : parts) {
                if (written >= target)
                    break;
                // An attached monitor is an electronic device of its own; the other
                // parts stay in their main asset's category.
                const Category& partCat = p == &kMonitor ? cats[0] : cat;
                if (writeOne(b, partCat, styles_[QLatin1String(partCat.key)].id, QString::fromUtf16(p->name),
                             QString::fromUtf8(p->model), round2(rng_.real(p->minMoney, p->maxMoney)),
                             QLatin1String(p->type), id, shared, QStringList(), batchNo)
                        .isEmpty())
                    return false;
            }
        }
    }
    if (!insert.flush())
        return fail(insert.error());

    // Each category's counter is left one above its last barcode.
    for (auto it = barcodeCounter_.begin(); it != barcodeCounter_.end(); ++it)
        if (!exec(QStringLiteral("UPDATE tStyle SET fBarCodeMaxID = ? WHERE fStyleID = ?"),
                  {it.value() + 1, styles_[it.key()].id}))
            return false;
    return true;
}

// A demonstration prints labels from its first try: one label printer is current.
// Its jobs go to the port LPT1:, which the shipped PrinterSelect.ini maps to a
// capture file in the application home, so no device is needed.
bool SampleBuilder::writeCurrentPrinter()
{
    int rows = 0;
    if (!conn_.exec(QStringLiteral("UPDATE tPrinterSet SET fCurrent = 1 WHERE Manufacturer = ? AND PrinterName = ?"),
                    {QStringLiteral("Zebra"), QStringLiteral("Zebra TLP2844")}, &rows))
        return fail(conn_.lastError());
    return rows == 1 || fail(QStringLiteral("the label printer Zebra TLP2844 is not in tPrinterSet"));
}

bool SampleBuilder::run(QString* error)
{
    Transaction tx(conn_, Transaction::Immediate);
    bool ok = tx.isActive() || fail(conn_.lastError());
    ok = ok && writeBaseData() && writeUsers()
         && (options_.kind == DatabaseKind::StandardDemo ? AddSampleStandardAssets(conn_, today_, &error_) : writeAssets());
    ok = ok && (options_.kind == DatabaseKind::Large || writeCurrentPrinter());
    ok = ok && (options_.kind != DatabaseKind::Demo || AddSamplePictures(conn_, &error_));
    ok = ok && AddSamplePostedMonths(conn_, today_, options_.kind == DatabaseKind::Demo, &error_);
    ok = ok && (serials_.store(conn_, &error_));
    ok = ok && (options_.kind != DatabaseKind::Demo || AddSampleCardHistories(conn_, today_, &error_));
    ok = ok && (options_.kind != DatabaseKind::Demo || AddSampleStockChecks(conn_, today_, &error_));
    // The catalogue of consumables on the large register as well: a working day
    // there issues and receives them too.
    ok = ok && ((options_.kind != DatabaseKind::Demo && options_.kind != DatabaseKind::Large)
                || AddSampleConsumables(conn_, &error_));
    ok = ok && (options_.kind != DatabaseKind::Demo || AddSampleBills(conn_, today_, &error_));
    ok = ok && (options_.kind != DatabaseKind::Demo || AddSampleStockBills(conn_, today_, &error_));
    ok = ok && (options_.kind != DatabaseKind::Demo || AddSampleBatchStock(conn_, today_, &error_));
    ok = ok && (options_.kind != DatabaseKind::Demo || AddSampleRepairs(conn_, today_, &error_));
    // The large register's lent assets stand on lending bills too, as on a register
    // the program kept: a workstation that returns one finds its lending.
    ok = ok && ((options_.kind != DatabaseKind::Demo && options_.kind != DatabaseKind::Large)
                || AddSampleLending(conn_, today_, &error_));
    ok = ok && (options_.kind != DatabaseKind::Demo || AddSampleApplications(conn_, today_, &error_));
    ok = ok && (options_.kind != DatabaseKind::Demo || AddSampleAssetDocs(conn_, today_, &error_));
    // After the bills: the merge's sources are scrapped by the merge, not by a bill.
    ok = ok && (options_.kind != DatabaseKind::Demo || AddSampleSplitAndMerge(conn_, today_, &error_));
    ok = ok && (tx.commit() || fail(conn_.lastError()));
    if (!ok && error)
        *error = QStringLiteral("sample data: ") + error_;
    return ok;
}

} // namespace

bool GenerateSampleData(Connection& conn, const BuildOptions& options, QString* error)
{
    return SampleBuilder(conn, options).run(error);
}

} // namespace temvora::dbsetup
