// Every import writes the same figures on SQLite and on PostgreSQL: what the
// register keeps to two places (amounts) is rounded before it is bound,
// so the rows an import writes read back alike from both engines, column by
// column. Each case runs one import of the same sheet on a fresh database of
// each engine.
#include "TemplateSheets.h"
#include "TestDb.h"
#include "import/AssetTemplate.h"
#include "import/ImportLookups.h"
#include "import/LedgerImports.h"
#include "import/StandardTemplate.h"
#include "import/SupplierTemplate.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <functional>

using namespace temvora;
using temvora::test::MakeSheet;
using temvora::test::TemplateHeaders;
using temvora::test::TemplateRow;

namespace {

// Runs a set of imports twice, on a new SQLite database and a new PostgreSQL one, and compares the
// resulting table as lists of text. The fixture opens the databases through fresh() and keeps them
// in opened_ until TearDown, so a case can hold both connections at once. The test builds one
// sheet row per layout, wraps each import in a function that returns an error text, and sends both
// tables through rowsOf, which irons out the differences in how the drivers present a value. What
// then still differs was written differently.
class EngineParityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // FAIL and GTEST_SKIP both return from SetUp. GoogleTest then leaves the test body out but
        // still calls TearDown, which finds opened_ empty.
        if (!test::PostgresConfigured()) {
            if (test::PostgresRequired())
                FAIL() << "PostgreSQL is required (TEMVORA_TEST_REQUIRE_PG=1) but TEMVORA_TEST_PGHOST is not set";
            GTEST_SKIP() << "no PostgreSQL server configured (TEMVORA_TEST_PGHOST)";
        }
        ASSERT_TRUE(folder_.isValid());
    }
    void TearDown() override
    {
        // The connection is closed before its database is dropped, because PostgreSQL refuses to
        // drop a database that still has sessions.
        for (auto& [fresh, conn] : opened_) {
            conn->close();
            test::DropFreshDatabase(fresh);
        }
        opened_.clear();
    }
    // A fresh database of the engine.
    Connection& fresh(Engine engine)
    {
        test::FreshDatabase db;
        QString error;
        // Each call adds one entry to opened_, so its size gives an unused folder name: the first
        // case gets 0 for SQLite and 1 for PostgreSQL, the second 2 and 3.
        const QString home = folder_.filePath(QString::number(opened_.size()));
        // EXPECT is used here because the ASSERT macros only compile in functions that return
        // void.
        EXPECT_TRUE(test::MakeFreshDatabase(engine, dbsetup::DatabaseKind::Formal, home, &db, &error)) << error.toStdString();
        ConnectionPtr conn = Connection::open(db.settings, &error);
        EXPECT_TRUE(conn) << error.toStdString();
        // The vector holds a pointer to the connection, so the reference returned stays good when
        // a later call makes the vector grow.
        opened_.emplace_back(db, conn);
        return *conn;
    }
    // Every row of the table, each value as "column=value" the way the engines
    // agree on it: numbers by their value, dates by their day, the rest by text.
    static std::vector<QStringList> rowsOf(Connection& conn, const QString& table, const QString& key)
    {
        std::vector<QStringList> rows;
        // Table and key are identifiers, which SQL cannot bind, so they go into the text itself.
        // The rows are later paired by index, so the key has to put them in the same order on both
        // engines.
        EXPECT_TRUE(conn.select(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, key), {}, [&](QSqlQuery& q) {
            while (q.next()) {
                QStringList values;
                const QSqlRecord record = q.record();
                for (int i = 0; i < record.count(); ++i) {
                    const QVariant v = q.value(i);
                    bool number = false;
                    // A number may arrive as a double or as text with trailing zeros. Parsing it
                    // first makes "1000.50" and "1000.5" both show as 1000.5.
                    const double d = v.toString().toDouble(&number);
                    // The order of the tests matters: NULL comes first so that it stays distinct
                    // from an empty text, and bytes come before numbers so that a blob of digits
                    // is shown as hex. SQLite has no date type, so a PostgreSQL date is written in
                    // ISO form to match a stored text such as 2008-01-31. Seventeen digits are
                    // enough to tell any two doubles apart.
                    const QString shown = v.isNull()                        ? QStringLiteral("NULL")
                                          : v.typeId() == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray().toHex())
                                          : v.typeId() == QMetaType::QDate  ? v.toDate().toString(Qt::ISODate)
                                          : number                          ? QString::number(d, 'g', 17)
                                                                            : v.toString();
                    // PostgreSQL folds unquoted names to lower case while SQLite keeps them as
                    // declared, so fAssetId and fassetid must be made equal.
                    values << record.fieldName(i).toLower() + "=" + shown;
                }
                rows.push_back(values);
            }
            return true;
        })) << conn.lastError().toStdString();
        return rows;
    }

    // Removed when the fixture is destroyed, which is after TearDown has closed the connections.
    QTemporaryDir folder_;
    std::vector<std::pair<test::FreshDatabase, ConnectionPtr>> opened_;
};

SheetData ledgerSheet(LedgerSource source, const std::vector<TemplateRow>& rows)
{
    return MakeSheet(LedgerHeaders(source), rows);
}

} // namespace

TEST_F(EngineParityTest, EveryImportWritesTheSameRowOnBothEngines)
{
    // Figures with more places than the register keeps.
    TemplateRow asset = test::GoodRow(1);
    // A 5 in the third place is where roundings part: 1000.005 lies half way between 1000.00 and
    // 1000.01 but has no exact binary form, while 50.125 has one and is a true tie.
    asset["资产原值"] = "1000.005";
    asset["月折旧额"] = "15.835";
    asset["年 限"] = "3";
    asset["净残值"] = "50.125";
    asset["累计折旧"] = "100.005";
    asset["净 值"] = "900.333";
    asset["资产数量"] = "3";

    auto importTemplate = [&](const QString& version) {
        // Captured by copy, because the function runs later in the loop, when the temporary
        // QString made from "1.0" is gone.
        return [=](Connection& conn) {
            // The version reaches the import only through the headings, as the layout is read back
            // from the sheet.
            const SheetData sheet = MakeSheet(TemplateHeaders(version), {asset});
            ImportContext ctx{conn, "u1", "张三", QString()};
            return ImportTemplateRows(ctx, sheet, ReadTemplateLayout(sheet), {true, false, false}, QString(), {}).error;
        };
    };
    auto importLedger = [](LedgerSource source, const TemplateRow& line, bool split = false) {
        return [=](Connection& conn) {
            ImportLookups family(conn);
            // Every ledger case starts with these two styles, since its database is new. The
            // ledger rows below use 0101 in their numbers, and some others name 计算机 as their
            // class.
            if (!family.CreateStyleNo(QStringLiteral("0101"), QStringLiteral("营具")) ||
                !family.CreateStyleNo(QStringLiteral("05"), QStringLiteral("计算机")))
                return family.lastError();
            ImportContext ctx{conn, "u1", "张三", QString()};
            LedgerOptions options;
            options.split = split;
            const LedgerOutcome out = ImportLedgerRows(ctx, source, ledgerSheet(source, {line}), options, {});
            // The added "!" keeps the result from being empty when an import stops without an
            // error text, which would otherwise pass as success.
            return out.result == ImportOutcome::Done ? QString() : out.error + "!";
        };
    };
    const TemplateRow kingdeeOld{{"流水号", "L1"}, {"入账日期或|变动日期", "2008-01-31"}, {"编码", "K1"}, {"名称", "车床"},
                                 {"类别", "机床"}, {"部门", "一车间"}, {"单位", "台"}, {"数量", "1"},
                                 {"原值原币|原值原币", "10000.123"}, {"预计净残值", "500.555"},
                                 {"预计使用期间数|或预计工作总量", "48"}, {"存放地点", "一号库"}, {"变动方式", "购入"}};
    const TemplateRow kingdeeNew{{"资产编码", "N1"}, {"资产名称", "电脑"}, {"类别", "计算机"}, {"入账日期", "2008-01-15"},
                                 {"使用部门", "财务部"}, {"存放地点", "一号楼"}, {"数量", "3"}, {"原值", "1000.005"},
                                 {"预计净残值", "50"}, {"本月折旧额", "15.835"}, {"使用年限", "2"}, {"单位", "台"}};
    const TemplateRow card{{"卡片编号", "C1"}, {"开始使用日期", "2023.01.15"}, {"使用年限", "3年"},
                           {"原值", "10000.005"}, {"累计折旧", "100.005"}, {"已计提月份", "3"}, {"固定资产名称", "空调"},
                           {"净残值", "500.5"}, {"部门名称", "行政部"}, {"存放地点", "二号楼"}, {"类别", "计算机"}};
    const TemplateRow ledger1{{"编号", "0101-1"}, {"名称", "枪柜"}, {"摘要", "备注"}, {"规格型号", "G1"},
                              {"单价", "800.125"}, {"现有数量", "3"}, {"管理部门", "后勤处"}};
    const TemplateRow ledger2{{"资产编号", "0101-2"}, {"资产名称", "帐篷"}, {"规格型号", "T1"}, {"登记日期", "2008.05.01"},
                              {"管理部门", "后勤处"}, {"保管人", "李四"}, {"获取方式", "调拨"}, {"使用状况", "在用"},
                              {"现有数量", "3"}, {"现有价值", "2400.555"}};
    const TemplateRow standard{{"资产类别编号", "1101"}, {"资产类别名称", "电脑"}, {"资产原编码", "1101000001"},
                               {"资产名称", "台式机"}, {"资产原值", "1000.005"}, {"资产数量", "3"}, {"年 限", "3"},
                               {"净残值率(%)", "3"}, {"净残值", "30.005"}, {"月折旧额", "10.555"},
                               {"入账日期", "2023.05.10"}, {"部门名称", "办公室"}, {"产权单位", "本单位"}};
    const TemplateRow firm{{"供应商类型", "生产商"}, {"供应商编号", "F1"}, {"供应商名称", "厂家"},
                           {"生产许可证", "SC1"}, {"生产许可证有效期", "2027.3.1"}};

    struct Case {
        const char* name;
        std::function<QString(Connection&)> import; // "" when it succeeded
        const char* table;
        const char* key;
    };
    const Case cases[] = {
        {"template 1.0", importTemplate("1.0"), "tAssetsStock", "fAssetId"},
        {"template 1.1", importTemplate("1.1"), "tAssetsStock", "fAssetId"},
        {"template 1.2", importTemplate("1.2"), "tAssetsStock", "fAssetId"},
        {"Kingdee old", importLedger(LedgerSource::KingdeeOld, kingdeeOld), "tAssetsStock", "fAssetId"},
        {"Kingdee new", importLedger(LedgerSource::KingdeeNew, kingdeeNew, true), "tAssetsStock", "fAssetId"},
        {"UFIDA cards", importLedger(LedgerSource::UfidaCards, card), "tAssetsStock", "fAssetId"},
        {"ledger 1", importLedger(LedgerSource::LedgerLayout1, ledger1), "tAssetsStock", "fAssetId"},
        {"ledger 2", importLedger(LedgerSource::LedgerLayout2, ledger2, true), "tAssetsStock", "fAssetId"},
        {"national standard",
         [&](Connection& conn) {
             ImportContext ctx{conn, "u1", "张三", QString()};
             return ImportStandardRows(ctx, MakeSheet(StandardHeaderTexts().mid(0, 20), {standard}), false, {}).error;
         },
         "tAssetsStock", "fAssetId"},
        {"supplier",
         [&](Connection& conn) {
             QStringList headers;
             for (const QString& h : SupplierHeaderTexts())
                 headers << h;
             const SheetData sheet = MakeSheet(headers, {firm});
             // The column positions come from checking the very sheet that is imported.
             return ImportSupplierRows(conn, sheet, CheckSupplierSheet(sheet, {}).columns, {}).error;
         },
         "tManufacturer", "fManufId"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connection& sqlite = fresh(Engine::Sqlite);
        Connection& postgres = fresh(Engine::Postgres);
        // A failed import ends the whole test, later cases included, and TearDown still drops what
        // was opened.
        ASSERT_EQ(c.import(sqlite), QString());
        ASSERT_EQ(c.import(postgres), QString());
        const std::vector<QStringList> fromSqlite = rowsOf(sqlite, QLatin1String(c.table), QLatin1String(c.key));
        const std::vector<QStringList> fromPostgres = rowsOf(postgres, QLatin1String(c.table), QLatin1String(c.key));
        // Two empty tables would compare equal and prove nothing.
        ASSERT_FALSE(fromSqlite.empty());
        // The loop below indexes both lists with the same r, so the counts must agree first.
        ASSERT_EQ(fromSqlite.size(), fromPostgres.size());
        for (size_t r = 0; r < fromSqlite.size(); ++r) {
            QStringList differ;
            for (qsizetype i = 0; i < fromSqlite[r].size(); ++i)
                if (fromSqlite[r][i] != fromPostgres[r].value(i))
                    differ << fromSqlite[r][i] + " / " + fromPostgres[r].value(i);
            // Differences are gathered per row and reported without stopping, so one run lists
            // every differing column it compared.
            EXPECT_TRUE(differ.isEmpty()) << "row " << r << ": " << differ.join(QStringLiteral(", ")).toStdString();
        }
    }
}
