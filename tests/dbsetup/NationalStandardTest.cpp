// The national-standard classification: the classes the cards recognise by
// their barcode heads, the labels the card layouts fill, and the server load
// scripts, which must load the same rows through the program's script runner.
#include "MessageRecorder.h"
#include "Columns.h"
#include "TestDb.h"

#include "core/Database.h"
#include "core/Gbk.h"
#include "core/SqlScript.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

using namespace temvora;
using test::column;

namespace {

// Checks the classification rows of the Standard database by SQL: the top classes, the split into
// land and buildings, and the labels of the classes. A second fixture writes the two load scripts
// into a temporary directory, runs the classes before their labels on its own database, and
// compares the result field by field with a standard database built as an SQLite file. The list
// here is the label set, in fid order, that seven of the heads share.
const QStringList kEquipmentLabels = {QStringLiteral("品牌"),     QStringLiteral("会计凭证号"),
                                      QStringLiteral("价值类型"), QStringLiteral("经费来源"),
                                      QStringLiteral("使用方向"), QStringLiteral("出租/出借对方单位"),
                                      QStringLiteral("折旧状态")};

} // namespace

class NationalStandardTest : public test::DbTest {
protected:
    // Without this the fixture would ask for the default kind, whose tStyle the script test below
    // finds empty.
    dbsetup::DatabaseKind kind() const override { return dbsetup::DatabaseKind::Standard; }

    // Finds the class by its exact barcode head, so "1" matches neither "10" nor "01", and returns
    // its labels in fid order. That makes a comparison with a whole list sensitive to order; a
    // head no class has gives an empty list.
    QStringList labelsOfHead(const QString& head)
    {
        return column(db().query(QStringLiteral("SELECT d.fExtendDscp FROM tStyleExtendDscp d JOIN tStyle s ON "
                                                "s.fStyleID = d.fStyleId WHERE s.fBarCodeHead = ? ORDER BY d.fid"),
                                 {head}));
    }
};

TEST_P(NationalStandardTest, TenTopClassesCarryTheHeadsTheCardsRecognise)
{
    const Recordset rs = db().query(QStringLiteral(
        "SELECT fStyleID, fStyleName, fBarCodeHead, fParentIDPath, fStyleTip FROM tStyle WHERE fParentID = 'A'"));
    ASSERT_EQ(rs.recordCount(), 10);
    QMap<QString, QString> nameByHead;
    for (int r = 0; r < rs.recordCount(); ++r) {
        // A head used twice would overwrite the earlier name. As ten rows must yield the ten names
        // expected below, that also proves the heads are unique.
        nameByHead.insert(rs.textAt(r, 2), rs.textAt(r, 1));
        EXPECT_EQ(rs.textAt(r, 3), QStringLiteral("A.") + rs.textAt(r, 0)) << "a category's path ends with its id";
        EXPECT_EQ(rs.textAt(r, 0).size(), 10);
    }
    const struct { const char* head; const char16_t* name; } expected[] = {
        {"1", u"土地、房屋及构筑物"}, {"2", u"通用设备"}, {"3", u"专用设备"}, {"4", u"交通运输设备"},
        {"5", u"电气设备"}, {"6", u"电子产品及通信设备"}, {"7", u"仪器仪表、计量标准器具及量具、衡器"},
        {"8", u"文艺体育设备"}, {"9", u"图书文物及陈列品"}, {"10", u"家具用具及其他类"}};
    for (const auto& e : expected)
        EXPECT_EQ(nameByHead.value(QLatin1String(e.head)), QString::fromUtf16(e.name)) << e.head;
    // The scheme is chosen with the classes, so a server start does not load them again.
    EXPECT_EQ(column(db().query(QStringLiteral("SELECT AssetStyle FROM tStandardStyle"))),
              QStringList{QStringLiteral("STANDARD")});
}

TEST_P(NationalStandardTest, LandAndBuildingsSplitTheFirstClass)
{
    // A land asset's barcode begins "01" (its class's head), a building's does not.
    const Recordset rs = db().query(QStringLiteral(
        "SELECT c.fStyleName, c.fBarCodeHead, c.fParentIDPath, p.fStyleID, c.fStyleID, c.fStyleTip "
        "FROM tStyle c JOIN tStyle p ON p.fStyleID = c.fParentID WHERE p.fBarCodeHead = '1' ORDER BY c.fBarCodeHead"));
    // Ordered by head, the land class is row 0 and the building class row 1. The count is fatal
    // because both rows are indexed next.
    ASSERT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs.textAt(0, 0), QStringLiteral("土地"));
    EXPECT_TRUE(rs.textAt(0, 1).startsWith(QLatin1String("01")));
    EXPECT_FALSE(rs.textAt(1, 1).startsWith(QLatin1String("01")));
    for (int r = 0; r < 2; ++r) {
        // The path runs from the root through the parent's id to the class's own id, with no dot
        // at the end.
        EXPECT_EQ(rs.textAt(r, 2), QStringLiteral("A.%1.%2").arg(rs.textAt(r, 3), rs.textAt(r, 4)));
        EXPECT_EQ(rs.textAt(r, 5), QStringLiteral("1"));
    }
    // Only last-level classes can be picked: the first class has classes below it.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fStyleTip FROM tStyle WHERE fBarCodeHead = '1'")).toInt(), 0);
    // Nine of the ten top classes have nothing below them, and the first has two: 9 + 2 = 11
    // classes that can be picked.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM tStyle WHERE fStyleTip = 1")).toInt(), 11);
}

TEST_P(NationalStandardTest, LabelsEqualTheCaptionsOfEachCardLayout)
{
    for (const char* head : {"2", "3", "5", "6", "7", "8", "10"})
        EXPECT_EQ(labelsOfHead(QLatin1String(head)), kEquipmentLabels) << head;
    // This layout and the ones below have labels of their own. Only some are looked up, so further
    // labels and their order are not fixed here.
    const QStringList vehicle = labelsOfHead(QStringLiteral("4"));
    for (const char16_t* l : {u"车牌号", u"发动机号", u"车架号", u"排气量(升)", u"出租/出借对方单位"})
        EXPECT_TRUE(vehicle.contains(QString::fromUtf16(l)));
    const QStringList relics = labelsOfHead(QStringLiteral("9"));
    EXPECT_TRUE(relics.contains(QStringLiteral("文物等级")));
    EXPECT_FALSE(relics.contains(QStringLiteral("品牌")));
    const QStringList land = labelsOfHead(QStringLiteral("01"));
    for (const char16_t* l : {u"土地面积(m2)", u"地号", u"自用(m2)", u"出借单位"})
        EXPECT_TRUE(land.contains(QString::fromUtf16(l)));
    const QStringList building = labelsOfHead(QStringLiteral("02"));
    for (const char16_t* l : {u"建筑结构", u"建筑面积(m2)", u"机房(m2)", u"座落位置"})
        EXPECT_TRUE(building.contains(QString::fromUtf16(l)));

    // Slots run fextend01.. within each class, at most 30, without repeats.
    const Recordset rs = db().query(QStringLiteral("SELECT fStyleId, fExtendVal, fid FROM tStyleExtendDscp ORDER BY fStyleId, fid"));
    // The query is sorted by class and then fid, so each list holds its slots in fid order and can
    // be checked by position.
    QMap<QString, QStringList> slotsOfClass;
    QSet<QString> ids;
    for (int r = 0; r < rs.recordCount(); ++r) {
        slotsOfClass[rs.textAt(r, 0)] << rs.textAt(r, 1);
        ids.insert(rs.textAt(r, 2));
    }
    // The set drops repeats, so equal sizes mean that no fid occurs twice in the whole table.
    EXPECT_EQ(ids.size(), rs.recordCount());
    for (auto it = slotsOfClass.begin(); it != slotsOfClass.end(); ++it) {
        EXPECT_LE(it.value().size(), 30);
        // The number is padded to two digits: i = 0 expects fextend01, i = 9 expects fextend10. A
        // gap or a repeat shifts the rest, so 01, 02, 04 fails at i = 2.
        for (int i = 0; i < it.value().size(); ++i)
            EXPECT_EQ(it.value()[i], QStringLiteral("fextend%1").arg(i + 1, 2, 10, QLatin1Char('0')));
    }
}

TEMVORA_INSTANTIATE_DB_TEST(NationalStandardTest);

// The server load: the two GBK scripts, run by the program's script runner on a
// formal database, give exactly the rows of the prepared standard database.
class NationalStandardScriptTest : public test::DbTest {};

TEST_P(NationalStandardScriptTest, LoadScriptsGiveTheStandardRows)
{
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(dbsetup::WriteNationalStandardScripts(dir.path(), &error)) << error.toStdString();
    const QString styles = dir.filePath(QStringLiteral("insert_TStyle_Standard.sql"));
    const QString labels = dir.filePath(QStringLiteral("insert_TStyleExtendDscp_Standard.sql"));
    for (const QString& path : {styles, labels}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes.contains("\r\nGO\r\n")) << "GO batches with CR LF line ends";
        // Decoding and encoding again must return the same bytes, which a byte sequence that is
        // not valid GBK would not survive.
        EXPECT_EQ(GbkEncode(GbkDecode(bytes)), bytes) << "GBK text";
        EXPECT_FALSE(GbkDecode(bytes).contains(QLatin1Char('?'))) << "every character is held by GBK";
        // The intersection must be empty: neither the group nor others may read the scripts.
        EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    }
    test::MessageRecorder boxes;
    // Starting from no classes, the rows compared below can come only from the scripts.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM tStyle")).toInt(), 0);
    // Classes go in first, because the label rows name their class by fStyleId.
    ASSERT_TRUE(RunSqlScript(styles));
    ASSERT_TRUE(RunSqlScript(labels));
    EXPECT_EQ(boxes.count(), 0);

    QTemporaryDir other;
    dbsetup::BuildOptions options;
    options.kind = dbsetup::DatabaseKind::Standard;
    const QString file = other.filePath(QStringLiteral("TemvoraStandard.dat"));
    ASSERT_TRUE(dbsetup::BuildSqliteDatabase(file, options, &error)) << error.toStdString();
    ConnectionSettings s;
    s.sqliteFile = file;
    // Declared after the temporary directory, so it is destroyed first and the file is closed
    // before the directory is removed.
    ConnectionPtr prepared = Connection::open(s, &error);
    ASSERT_TRUE(prepared) << error.toStdString();
    // Both queries are sorted by the table's id, so equal contents line up row by row although the
    // two databases may run on different engines.
    for (const char* sql : {"SELECT fStyleID, fStyleName, fBarCodeHead, fBarCodeMaxID, fParentID, fParentIDPath, "
                            "fStyleTip FROM tStyle ORDER BY fStyleID",
                            "SELECT fid, fStyleId, fExtendVal, fExtendDscp FROM tStyleExtendDscp ORDER BY fid"}) {
        const Recordset mine = db().query(QLatin1String(sql));
        const Recordset theirs = prepared->query(QLatin1String(sql));
        // Two empty results would otherwise agree and prove nothing.
        ASSERT_GT(mine.recordCount(), 0);
        ASSERT_EQ(mine.recordCount(), theirs.recordCount()) << sql;
        for (int r = 0; r < mine.recordCount(); ++r)
            for (int c = 0; c < mine.fieldCount(); ++c)
                EXPECT_EQ(mine.textAt(r, c), theirs.textAt(r, c)) << sql << " row " << r << " column " << c;
    }
}

TEMVORA_INSTANTIATE_DB_TEST(NationalStandardScriptTest);
