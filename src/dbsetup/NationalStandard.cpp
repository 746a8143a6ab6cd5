// The national-standard classification (GB/T 14885-94) as category rows: the ten
// top classes with the barcode heads "1".."10" by which the national-standard
// asset cards recognise them, and the extension-attribute labels that the card
// layouts fill (each label equals the caption beside an empty card cell, so the
// value an operator keeps under it lands on the card).
//
// Only what can be stated reliably is shipped: the top classes and, under the
// first one, its split into land and buildings that the cards make (a land
// asset's barcode begins "01", so the land class carries the head "01"). The
// six-digit codes below the top classes are not reproduced. The shipped classes
// are the last level of this set and can be picked (fStyleTip 1); the first top
// class, which has two classes below it, cannot.
//
// The rows have fixed ids ("GB"/"GE" + eight digits): the width of the drawn ids,
// a shape the counters never draw, and the same in the prepared SQLite file and
// in the server load scripts, so a failed load can remove exactly its own rows.
#include "dbsetup/DbSetup.h"

#include "core/Gbk.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace temvora::dbsetup {

namespace {

// The label sets of the card layouts.
const QStringList& equipmentLabels()
{
    static const QStringList l = {QStringLiteral("品牌"), QStringLiteral("会计凭证号"),
                                  QStringLiteral("价值类型"), QStringLiteral("经费来源"),
                                  QStringLiteral("使用方向"), QStringLiteral("出租/出借对方单位"),
                                  QStringLiteral("折旧状态")};
    return l;
}

const QStringList& landLabels()
{
    static const QStringList l = {
        QStringLiteral("土地面积(m2)"), QStringLiteral("权属证明"), QStringLiteral("权属证号"),
        QStringLiteral("产权形式"), QStringLiteral("地号"), QStringLiteral("会计凭证号"),
        QStringLiteral("座落位置"), QStringLiteral("价值类型"), QStringLiteral("经费来源"),
        QStringLiteral("自用(m2)"), QStringLiteral("出借(m2)"), QStringLiteral("出借单位"),
        QStringLiteral("出租(m2)"), QStringLiteral("出租单位"), QStringLiteral("后勤(m2)"),
        QStringLiteral("经营(m2)"), QStringLiteral("其他(m2)")};
    return l;
}

const QStringList& buildingLabels()
{
    static const QStringList l = {
        QStringLiteral("建筑结构"), QStringLiteral("建筑面积(m2)"), QStringLiteral("使用面积(m2)"),
        QStringLiteral("会议室(m2)"), QStringLiteral("地下面积(m2)"), QStringLiteral("车库(m2)"),
        QStringLiteral("折旧状态"), QStringLiteral("食堂(m2)"), QStringLiteral("配电室(m2)"),
        QStringLiteral("机房(m2)"), QStringLiteral("会计凭证号"), QStringLiteral("权属证明"),
        QStringLiteral("权属证号"), QStringLiteral("产权形式"), QStringLiteral("价值类型"),
        QStringLiteral("自用(m2)"), QStringLiteral("后勤(m2)"), QStringLiteral("经费来源"),
        QStringLiteral("出借(m2)"), QStringLiteral("出借单位"), QStringLiteral("出租(m2)"),
        QStringLiteral("出租单位"), QStringLiteral("经营(m2)"), QStringLiteral("其他(m2)"),
        QStringLiteral("座落位置")};
    return l;
}

const QStringList& vehicleLabels()
{
    static const QStringList l = {
        QStringLiteral("车辆产地"), QStringLiteral("车牌号"), QStringLiteral("车架号"),
        QStringLiteral("发动机号"), QStringLiteral("厂牌型号"), QStringLiteral("排气量(升)"),
        QStringLiteral("价值类型"), QStringLiteral("经费来源"), QStringLiteral("编制情况"),
        QStringLiteral("会计凭证号"), QStringLiteral("使用方向"), QStringLiteral("出租/出借对方单位"),
        QStringLiteral("折旧状态")};
    return l;
}

const QStringList& relicsLabels()
{
    static const QStringList l = {QStringLiteral("文物等级"), QStringLiteral("座落位置"),
                                  QStringLiteral("价值类型"), QStringLiteral("会计凭证号"),
                                  QStringLiteral("经费来源"), QStringLiteral("产权形式"),
                                  QStringLiteral("管理单位")};
    return l;
}

struct StandardClass {
    int number;            // the row's place; gives the id "GB" + eight digits
    int parent;            // 0: a top class
    const char16_t* name;
    const char* head;      // fBarCodeHead
    bool selectable;       // fStyleTip 1
    const QStringList* labels;
};

// The sports card and the furniture card show the same empty captions as the
// equipment card.
const std::vector<StandardClass>& classes()
{
    static const std::vector<StandardClass> c = {
        {1, 0, u"土地、房屋及构筑物", "1", false, nullptr},
        {2, 0, u"通用设备", "2", true, &equipmentLabels()},
        {3, 0, u"专用设备", "3", true, &equipmentLabels()},
        {4, 0, u"交通运输设备", "4", true, &vehicleLabels()},
        {5, 0, u"电气设备", "5", true, &equipmentLabels()},
        {6, 0, u"电子产品及通信设备", "6", true, &equipmentLabels()},
        {7, 0, u"仪器仪表、计量标准器具及量具、衡器", "7", true, &equipmentLabels()},
        {8, 0, u"文艺体育设备", "8", true, &equipmentLabels()},
        {9, 0, u"图书文物及陈列品", "9", true, &relicsLabels()},
        {10, 0, u"家具用具及其他类", "10", true, &equipmentLabels()},
        {11, 1, u"土地", "01", true, &landLabels()},
        {12, 1, u"房屋及构筑物", "02", true, &buildingLabels()},
    };
    return c;
}

QString classId(int number)
{
    return QStringLiteral("GB") + QString::number(number).rightJustified(8, QLatin1Char('0'));
}

QString quoted(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

const QString kGo = QStringLiteral("GO\r\n");

} // namespace

QString NationalStandardStyleScript()
{
    QString out = QStringLiteral(
        "-- National-standard classification GB/T 14885-94: the asset classes (tStyle).\r\n"
        "-- One INSERT per batch; the ids begin \"GB\", which the id counters never draw.\r\n");
    for (const StandardClass& c : classes()) {
        const QString id = classId(c.number);
        const QString path = c.parent == 0
                                 ? QStringLiteral("A.") + id
                                 : QStringLiteral("A.") + classId(c.parent) + QLatin1Char('.') + id;
        out += QStringLiteral("INSERT INTO tStyle (fStyleID, fStyleNo, fStyleName, fBarCodeHead, fBarCodeMaxID, "
                              "fParentID, fParentIDPath, fIsTop, fStyleTip) VALUES (%1, '', %2, %3, 1, %4, %5, 0, %6)\r\n")
                   .arg(quoted(id), quoted(QString::fromUtf16(c.name)), quoted(QString::fromLatin1(c.head)),
                        quoted(c.parent == 0 ? QStringLiteral("A") : classId(c.parent)), quoted(path),
                        c.selectable ? QStringLiteral("1") : QStringLiteral("0"));
        out += kGo;
    }
    return out;
}

QString NationalStandardExtendScript()
{
    QString out = QStringLiteral(
        "-- National-standard classification GB/T 14885-94: the extension-attribute labels\r\n"
        "-- (tStyleExtendDscp), which equal the captions of the national-standard cards.\r\n"
        "-- One INSERT per batch; the ids begin \"GE\", which the id counters never draw.\r\n");
    int n = 0;
    for (const StandardClass& c : classes()) {
        if (!c.labels)
            continue;
        int slot = 0;
        for (const QString& label : *c.labels) {
            ++n;
            ++slot;
            const QString fid = QStringLiteral("GE") + QString::number(n).rightJustified(8, QLatin1Char('0'));
            const QString val = QStringLiteral("fextend") + QString::number(slot).rightJustified(2, QLatin1Char('0'));
            out += QStringLiteral("INSERT INTO tStyleExtendDscp (fid, fStyleId, fExtendVal, fExtendDscp) "
                                  "VALUES (%1, %2, %3, %4)\r\n")
                       .arg(quoted(fid), quoted(classId(c.number)), quoted(val), quoted(label));
            out += kGo;
        }
    }
    return out;
}

bool LoadNationalStandard(Connection& conn, QString* error)
{
    // Both scripts in one transaction: the classes and their labels, or nothing.
    return RunScriptText(conn, NationalStandardStyleScript() + NationalStandardExtendScript(), error);
}

bool WriteNationalStandardScripts(const QString& folder, QString* error)
{
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("Cannot create the folder %1").arg(folder);
        return false;
    }
    const std::pair<const char*, QString> files[] = {
        {"insert_TStyle_Standard.sql", NationalStandardStyleScript()},
        {"insert_TStyleExtendDscp_Standard.sql", NationalStandardExtendScript()},
    };
    for (const auto& [name, text] : files) {
        QSaveFile f(folder + QLatin1Char('/') + QLatin1String(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(GbkEncode(text)) < 0 || !f.commit()) {
            if (error)
                *error = QStringLiteral("Cannot write %1: %2").arg(f.fileName(), f.errorString());
            return false;
        }
        QFile::setPermissions(f.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    return true;
}

} // namespace temvora::dbsetup
