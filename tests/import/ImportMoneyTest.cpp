// Amounts through every import on both engines: read from the cell's text into
// money and stored to the cent, or refused with the row and the column named;
// and a fault the database raises at one row (a trigger refusing it) names that
// row and its asset number, while a fault of the database itself names none.
#include "TemplateSheets.h"
#include "TestDb.h"
#include "core/Globals.h"
#include "core/Recordset.h"
#include "import/ImportLookups.h"
#include "import/ImportValues.h"
#include "import/LedgerImports.h"
#include "import/StandardTemplate.h"

#include <QTemporaryDir>
#include <functional>

using namespace temvora;
using temvora::test::MakeSheet;
using temvora::test::TemplateHeaders;
using temvora::test::TemplateRow;

namespace {

// One import as the tests drive it: a sheet of lines, each line's amount and
// name given; the check's notes and the import's outcome.
struct ImportKind {
    // Shown in the trace, so that a failure inside a loop over the imports tells which one it was.
    const char* name;
    // A two-storey heading is written with a bar between its parts, as in 原值原币|原值原币. This text
    // must match the key used in the line's own map, since the tests put their amounts in through
    // it.
    const char* amountHeader; // the column the amount goes into
    std::function<SheetData(const std::vector<TemplateRow>&)> sheet;
    // Gives a valid line whose key depends on n, so lines with different n can stand in one sheet
    // without clashing.
    std::function<TemplateRow(int n)> line;
    // Check and import are separate calls, and neither looks at the other's result. A test can
    // therefore run the import on a sheet the check has refused and see that it refuses it by
    // itself.
    std::function<std::vector<PassNote>(Connection&, const SheetData&)> check;
    std::function<ImportOutcome(Connection&, const SheetData&)> import;
    const char* keyHeader; // the column the fault text names the line by
};

// The check as the window runs it on the database it is signed in to.
std::vector<PassNote> ledgerCheck(const Connection& conn, LedgerSource s, const SheetData& sheet)
{
    // The listener keeps a reference to this vector and adds each note as the check reports it;
    // both live until the check has returned.
    std::vector<PassNote> notes;
    PassListener l;
    l.note = [&](const PassNote& n) { notes.push_back(n); };
    LedgerOptions options;
    options.today = QDate::currentDate();
    // Tells the check that amounts will be stored as binary doubles. It then refuses an amount
    // whose cents a double can't hold, which on the other engine is accepted.
    options.amountsAsDoubles = conn.isSqlite();
    CheckLedgerSheet(s, sheet, options, l);
    return notes;
}

// Runs the import directly, with no window and no check before it. The user and the empty options
// are fixed, so the outcome depends on the sheet and the database alone.
ImportOutcome ledgerImport(Connection& conn, LedgerSource s, const SheetData& sheet)
{
    ImportContext ctx{conn, QStringLiteral("u1"), QStringLiteral("张三"), QString()};
    return ImportLedgerRows(ctx, s, sheet, {}, {});
}

// The ledger imports share one check and one import and differ in source, headings and lines. The
// lambdas hold the source by value, because they are called long after this function has returned.
ImportKind ledgerKind(const char* name, LedgerSource s, const char* amountHeader, const char* keyHeader,
                      std::function<TemplateRow(int)> line)
{
    return {name,
            amountHeader,
            [s](const std::vector<TemplateRow>& rows) { return MakeSheet(LedgerHeaders(s), rows); },
            std::move(line),
            [s](Connection& conn, const SheetData& sheet) { return ledgerCheck(conn, s, sheet); },
            [s](Connection& conn, const SheetData& sheet) { return ledgerImport(conn, s, sheet); },
            keyHeader};
}

// Nine imports in all: three template versions, the national standard and five ledger layouts. The
// tests below loop over this list, so a new import added here is covered by each of them, provided
// its line passes the check as it stands.
std::vector<ImportKind> everyImport()
{
    std::vector<ImportKind> kinds;
    for (const char* version : {"template 1.0", "template 1.1", "template 1.2"}) {
        // The text after the blank is the version that selects the headings: "template 1.1" gives
        // "1.1". The lambda for the sheet keeps its own copy.
        const QString v = QString::fromLatin1(version).section(QLatin1Char(' '), 1);
        kinds.push_back({version,
                         "资产原值",
                         [v](const std::vector<TemplateRow>& rows) { return MakeSheet(TemplateHeaders(v), rows); },
                         [](int n) { return test::GoodRow(n); },
                         [](Connection& conn, const SheetData& sheet) {
                             std::vector<PassNote> notes;
                             PassListener l;
                             l.note = [&](const PassNote& n) { notes.push_back(n); };
                             TemplateOptions options;
                             options.amountsAsDoubles = conn.isSqlite();
                             CheckTemplateSheet(sheet, options, QString(), l);
                             return notes;
                         },
                         [](Connection& conn, const SheetData& sheet) {
                             ImportContext ctx{conn, QStringLiteral("u1"), QStringLiteral("张三"), QString()};
                             // The layout is read from the same sheet that is imported, so the
                             // columns are those of the version under test.
                             return ImportTemplateRows(ctx, sheet, ReadTemplateLayout(sheet), {}, QString(), {});
                         },
                         "资产编号"});
    }
    kinds.push_back({"national standard",
                     "资产原值",
                     [](const std::vector<TemplateRow>& rows) { return MakeSheet(StandardHeaderTexts().mid(0, 20), rows); },
                     [](int n) {
                         // The number is the category 1101 followed by n in six digits: 1101000001
                         // for n = 1.
                         return TemplateRow{{"资产类别编号", "1101"}, {"资产类别名称", "电脑"},
                                            {"资产原编码", QStringLiteral("1101%1").arg(n, 6, 10, QLatin1Char('0'))},
                                            {"资产名称", QStringLiteral("设备%1").arg(n)}, {"资产原值", "1000"},
                                            {"资产数量", "1"}, {"年 限", "2"}, {"净残值率(%)", "3"}, {"月折旧额", "10"},
                                            {"入账日期", "2023.05.10"}, {"部门名称", "办公室"}, {"单位名称", "一号楼"},
                                            {"产权单位", "本单位"}, {"资产用途", "办公"}, {"资产来源", "购入"},
                                            {"折旧方法", "平均年限法"}, {"使用人", "王五"}};
                     },
                     [](Connection& conn, const SheetData& sheet) {
                         std::vector<PassNote> notes;
                         PassListener l;
                         l.note = [&](const PassNote& n) { notes.push_back(n); };
                         CheckStandardSheet(conn, sheet, true, l);
                         return notes;
                     },
                     [](Connection& conn, const SheetData& sheet) -> ImportOutcome {
                         ImportContext ctx{conn, QStringLiteral("u1"), QStringLiteral("张三"), QString()};
                         return ImportStandardRows(ctx, sheet, true, {});
                     },
                     "资产原编码"});
    kinds.push_back(ledgerKind("Kingdee, old layout", LedgerSource::KingdeeOld, "原值原币|原值原币", "编码", [](int n) {
        const QString i = QString::number(n);
        return TemplateRow{{"流水号", "L" + i}, {"入账日期或|变动日期", "2008-01-31"}, {"编码", "K" + i},
                           {"名称", "车床" + i}, {"类别", "机床"}, {"部门", "一车间"}, {"单位", "台"}, {"数量", "1"},
                           {"原值原币|原值原币", "10000"}, {"预计净残值", "500"},
                           {"预计使用期间数|或预计工作总量", "60"}, {"存放地点", "一号库"}, {"变动方式", "购入"}};
    }));
    kinds.push_back(ledgerKind("Kingdee, new layout", LedgerSource::KingdeeNew, "原值", "资产编码", [](int n) {
        const QString i = QString::number(n);
        return TemplateRow{{"资产编码", "N" + i}, {"资产名称", "电脑" + i}, {"类别", "计算机"}, {"入账日期", "2008-01-15"},
                           {"使用部门", "财务部"}, {"存放地点", "一号楼"}, {"数量", "1"}, {"原值", "1000"},
                           {"预计净残值", "50"}, {"本月折旧额", "15.83"}, {"使用年限", "3"}, {"单位", "台"}};
    }));
    kinds.push_back(ledgerKind("UFIDA cards", LedgerSource::UfidaCards, "原值", "卡片编号", [](int n) {
        const QString i = QString::number(n);
        // Three months depreciated by last month.
        const QString start = QDate::currentDate().addMonths(-4).toString(QStringLiteral("yyyy.MM.dd"));
        return TemplateRow{{"卡片编号", "C" + i}, {"开始使用日期", start}, {"使用年限", "10年"}, {"原值", "10000"},
                           {"累计折旧", "100"}, {"已计提月份", "3"}, {"固定资产名称", "空调" + i}, {"净残值", "500"},
                           {"部门名称", "行政部"}, {"存放地点", "二号楼"}, {"类别", "计算机"}};
    }));
    // The part before the dash, 0101, is the category that the fixture's SetUp creates; the part
    // after it makes the number unique.
    kinds.push_back(ledgerKind("ledger, layout 1", LedgerSource::LedgerLayout1, "单价", "编号", [](int n) {
        const QString i = QString::number(n);
        return TemplateRow{{"编号", "0101-" + i}, {"名称", "枪柜" + i}, {"摘要", "备注" + i}, {"规格型号", "G" + i},
                           {"单价", "800"}, {"现有数量", "1"}, {"管理部门", "后勤处"}};
    }));
    kinds.push_back(ledgerKind("ledger, layout 2", LedgerSource::LedgerLayout2, "现有价值", "资产编号", [](int n) {
        const QString i = QString::number(n);
        return TemplateRow{{"资产编号", "0101-" + i}, {"资产名称", "帐篷" + i}, {"规格型号", "T" + i},
                           {"登记日期", "2008.05.01"}, {"管理部门", "后勤处"}, {"保管人", "李四"}, {"获取方式", "调拨"},
                           {"使用状况", "在用"}, {"现有数量", "1"}, {"现有价值", "2400"}};
    }));
    return kinds;
}

// The column each import writes an asset's name into.
QString nameHeader(const ImportKind& k, const TemplateRow& row)
{
    // The row's keys are compared whole, so 固定资产名称 isn't mistaken for 资产名称 although it ends with
    // it. Each kind of line has just one of the three headings.
    for (const char* h : {"资产名称", "名称", "固定资产名称"})
        if (row.contains(QString::fromUtf8(h)))
            return QString::fromUtf8(h);
    // Records a failure and carries on. The function must return a text, so ASSERT can't be used
    // here.
    ADD_FAILURE() << k.name << ": no name column";
    return QString();
}

// Fixture for the imports called without a window. It adds the categories that some layouts look
// up, and reads back amounts and asset counts from the register.
class ImportMoneyTest : public test::DbTest {
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        // A skip in the base SetUp returns only from that function. Without this test the lines
        // below would go on to use a database that may not have been opened.
        if (IsSkipped())
            return;
        ImportLookups family(db());
        // The categories the card list and the ledgers look up.
        ASSERT_TRUE(family.CreateStyleNo(QStringLiteral("05"), QStringLiteral("计算机")));
        ASSERT_TRUE(family.CreateStyleNo(QStringLiteral("0101"), QStringLiteral("营具")));
    }
    // The money column of every asset, exactly as stored.
    QStringList stored(const char* column)
    {
        const QString c = QLatin1String(column);
        // Casting to text on PostgreSQL brings back the digits exactly as stored; reading them as
        // doubles would round an 18-digit amount and hide the very thing under test. SQLite's
        // value is turned into Money, which gives it the same written form.
        const Recordset rs = db().query(QStringLiteral("SELECT %1 FROM tAssetsStock ORDER BY fAssetId")
                                            .arg(isSqlite() ? c : QStringLiteral("CAST(%1 AS TEXT)").arg(c)));
        QStringList out;
        for (int r = 0; r < rs.recordCount(); ++r)
            out << (isSqlite() ? Money::fromValue(rs.valueAt(r, 0)).toString() : rs.textAt(r, 0));
        return out;
    }
    int assets() { return db().scalar(QStringLiteral("SELECT count(*) FROM tAssetsStock")).toInt(); }
    // An ASSERT in a helper leaves only the helper, so a failed DELETE is recorded but doesn't
    // stop the calling test.
    void clearAssets() { ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM tAssetsStock"))); }
};

} // namespace

// Parsing needs no database, so this is a plain TEST and runs once, not once per engine.
TEST(ImportAmounts, CellTextsReadStraightIntoMoney)
{
    // The limit applies after rounding: 9999999999999999.995 rounds up to a 17-digit amount and is
    // refused. 2.675 must give 268 cents and 1.005 must give 101, though the nearest doubles lie
    // just below these values and would round to 267 and 100. An empty cell is zero, but a number
    // followed by a unit is not a number here.
    const struct {
        const char* text;
        // With nullopt only the fault is compared, and the value of a refused amount isn't looked
        // at.
        std::optional<qint64> cents; // nullopt: refused
        ImportAmount::Fault fault;
    } cases[] = {
        {"12345678901234.56", 1234567890123456, ImportAmount::None},
        {"9999999999999999.99", 999999999999999999, ImportAmount::None},
        {"-9999999999999999.99", -999999999999999999, ImportAmount::None},
        {"0009999999999999999.99", 999999999999999999, ImportAmount::None},
        {"10000000000000000", std::nullopt, ImportAmount::TooLarge},
        {"9999999999999999.995", std::nullopt, ImportAmount::TooLarge},
        {"1e16", std::nullopt, ImportAmount::TooLarge},
        {"2.675", 268, ImportAmount::None},
        {"1.005", 101, ImportAmount::None},
        {" 158.33 ", 15833, ImportAmount::None},
        {"1.5e3", 150000, ImportAmount::None},
        {"", 0, ImportAmount::None},
        {"5元", std::nullopt, ImportAmount::NotNumber},
    };
    for (const auto& c : cases) {
        const ImportAmount a = ParseImportAmount(QString::fromUtf8(c.text));
        EXPECT_EQ(a.fault, c.fault) << c.text;
        if (c.cents)
            EXPECT_EQ(a.value.cents(), *c.cents) << c.text;
    }
    // Reading the leading amount is more lenient than the parse above: the blank between 5 and
    // 200.10 is passed over and the unit at the end is ignored, giving 5200.10 or 520010 cents.
    EXPECT_EQ(LeadingImportAmount(QStringLiteral("5 200.10元")).value.cents(), 520010);
    // The amount a text begins with is the number LeadingImportNumber reads there,
    // whatever blank stands before it (a full-width space from a Chinese sheet too).
    for (const char* text : {"\u30005200元", "\u00a012.5", "5.", ".5元", "-1.5e2x"}) {
        const QString t = QString::fromUtf8(text);
        bool found = false;
        // Both readers have to agree to the cent: ".5元" is 50 cents in each, and "-1.5e2x" is
        // -15000.
        EXPECT_EQ(LeadingImportAmount(t).value.cents(), Money::fromDouble(LeadingImportNumber(t, &found)).cents()) << text;
        EXPECT_TRUE(found) << text; // and the check takes the cell as the import reads it
    }
    EXPECT_EQ(LeadingImportAmount(QStringLiteral("12345678901234567元")).fault, ImportAmount::TooLarge);
    // Twice this amount is 1999999999999999998 cents, which still fits a 64-bit integer, so the
    // refusal has to come from the limit on amounts and not from an overflow.
    EXPECT_EQ(ImportAmountTimes(Money::fromCents(999999999999999999), 2).fault, ImportAmount::TooLarge);
    EXPECT_EQ(ImportAmountTimes(Money::fromCents(123), 3).value.cents(), 369);
}

// Each import gets amounts of 16 and 18 digits and then one of 17 digits before the point. An
// engine either stores the amount to the cent, or check and import both refuse it, name the cell
// and leave the register empty.
TEST_P(ImportMoneyTest, AmountsOfEveryImportAreStoredToTheCentOrRefusedWithTheCellNamed)
{
    for (const ImportKind& k : everyImport()) {
        SCOPED_TRACE(k.name);
        const QString header = QString::fromUtf8(k.amountHeader);
        // Stored exactly: 16 digits on both engines; 18 where the engine keeps them.
        // 99999999999999.99 has sixteen, yet shares its double with ...98.
        const bool keepsEighteen = !isSqlite();
        for (const char* amount : {"12345678901234.56", "99999999999999.99", "9999999999999999.99"}) {
            SCOPED_TRACE(amount);
            TemplateRow row = k.line(1);
            row[header] = QLatin1String(amount);
            // The line under test goes second, behind a good one. Its place in the sheet and its
            // own number therefore differ, and a message naming the row can't be right by
            // accident.
            const SheetData sheet = k.sheet({k.line(2), row});
            const std::vector<PassNote> notes = k.check(db(), sheet);
            const ImportOutcome out = k.import(db(), sheet);
            // Near 12345678901234.56 doubles lie about 0.002 apart, so each cent has its own. Near
            // 99999999999999.99 the distance is about 0.016, wider than a cent, and two
            // neighbouring amounts can fall on one double. That's why only the first amount is
            // accepted on both engines.
            if (QLatin1String(amount) == QLatin1String("12345678901234.56") || keepsEighteen) {
                EXPECT_TRUE(notes.empty());
                ASSERT_EQ(out.result, ImportOutcome::Done) << out.error.toStdString();
                EXPECT_TRUE(stored("fMoney").contains(QLatin1String(amount))) << stored("fMoney").join(' ').toStdString();
            } else {
                // The file database keeps money as binary doubles: refused, naming
                // the row and the column, by the check and again by the import,
                // before anything is written.
                ASSERT_EQ(notes.size(), 1u);
                EXPECT_EQ(notes[0].dataRow, 2);
                // Only the part of the heading before the bar is looked for, so this holds for
                // one-storey and two-storey headings alike.
                EXPECT_TRUE(notes[0].message.contains(header.section(QLatin1Char('|'), 0, 0)))
                    << notes[0].message.toStdString();
                EXPECT_TRUE(notes[0].message.contains(QStringLiteral("超出本数据库能准确保存的位数")))
                    << notes[0].message.toStdString();
                EXPECT_EQ(out.result, ImportOutcome::Failed);
                EXPECT_TRUE(out.error.contains(header.section(QLatin1Char('|'), 0, 0))) << out.error.toStdString();
                // faultRow counts data rows from 1, while the text gives the sheet's row, one more
                // because of the headings: 2 here and 第3行 in the message.
                EXPECT_EQ(out.faultRow, 2) << out.error.toStdString();
                EXPECT_TRUE(out.error.contains(QStringLiteral("Excel第3行"))) << out.error.toStdString();
                // The good line stood first in the sheet, and it must not be in the register
                // either.
                EXPECT_EQ(assets(), 0);
            }
            // The next amount is imported with the same two asset numbers, which would otherwise
            // be found in the register already.
            clearAssets();
        }
        // Beyond the columns: a fault the check lists at the row, naming the column.
        TemplateRow row = k.line(1);
        // The smallest amount beyond the limit, a one with sixteen zeros. Unlike the cases above
        // it is refused on both engines.
        row[header] = QStringLiteral("10000000000000000");
        const std::vector<PassNote> notes = k.check(db(), k.sheet({k.line(2), row}));
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0].dataRow, 2);
        EXPECT_TRUE(notes[0].message.contains(QStringLiteral("超出范围"))) << notes[0].message.toStdString();
        EXPECT_EQ(k.import(db(), k.sheet({k.line(2), row})).result, ImportOutcome::Failed);
        EXPECT_EQ(assets(), 0);
    }
}

// Every layout's check lists a faulty cell in the run's language, naming the
// column by the sheet's own (Chinese) heading in both.
TEST_P(ImportMoneyTest, EveryLayoutsCheckLinesSpeakTheRunsLanguage)
{
    for (const ImportKind& k : everyImport()) {
        SCOPED_TRACE(k.name);
        // Here the message is compared whole, so a two-storey heading is expected in full, with
        // its bar, between the quotes.
        const QString header = QLatin1Char('\'') + QString::fromUtf8(k.amountHeader) + QLatin1Char('\'');
        TemplateRow row = k.line(2);
        row[QString::fromUtf8(k.amountHeader)] = QStringLiteral("x12");
        const SheetData sheet = k.sheet({k.line(1), row});
        for (const bool english : {false, true}) {
            // English is set only around the check. The ASSERT below may leave the test, and by
            // then the language is back.
            IsEnglish = english;
            const std::vector<PassNote> notes = k.check(db(), sheet);
            IsEnglish = false;
            ASSERT_EQ(notes.size(), 1u);
            EXPECT_EQ(notes[0].dataRow, 2);
            EXPECT_EQ(notes[0].message, header + (english ? QStringLiteral(" is not a number") : QStringLiteral(" 不是数字")));
        }
    }
}

TEST_P(ImportMoneyTest, ARowTheDatabaseRefusesIsNamedWithItsAssetNumber)
{
    // A rule of the database refuses one asset by its name, on either engine.
    if (isSqlite()) {
        // The asset's name reaches fModSpec in all the imports, so one rule on that column serves
        // the whole list. The percent signs let it match when other text is stored beside the
        // name.
        ASSERT_TRUE(db().execRaw(QStringLiteral(
            "CREATE TRIGGER refuse_marked BEFORE INSERT ON tAssetsStock WHEN NEW.fModSpec LIKE '%REFUSED%' "
            "BEGIN SELECT RAISE(ABORT, 'asset refused by rule'); END")));
    } else {
        // On PostgreSQL a trigger calls a function, so the function has to exist before the
        // trigger that names it.
        ASSERT_TRUE(db().execRaw(QStringLiteral(
            "CREATE FUNCTION refuse_marked() RETURNS trigger AS $$ BEGIN IF NEW.fModSpec LIKE '%REFUSED%' THEN "
            "RAISE EXCEPTION 'asset refused by rule'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")));
        ASSERT_TRUE(db().execRaw(QStringLiteral("CREATE TRIGGER refuse_marked BEFORE INSERT ON tAssetsStock FOR EACH ROW "
                                                "EXECUTE FUNCTION refuse_marked()")));
    }
    // The sentence of the fault's kind: SQLite calls a trigger's refusal a broken
    // rule; PostgreSQL's RAISE is of a class of its own, still told in the run's words.
    const DbFault kind = isSqlite() ? DbFault::Constraint : DbFault::Refused;
    for (const ImportKind& k : everyImport()) {
        SCOPED_TRACE(k.name);
        std::vector<TemplateRow> rows;
        for (int n = 1; n <= 4; ++n)
            rows.push_back(k.line(n));
        // Index 2 is data row 3 and Excel row 4. Two good rows before it must be undone, and the
        // one after it must never be stored.
        rows[2][nameHeader(k, rows[2])] = QStringLiteral("REFUSED");
        const QString key = rows[2][QString::fromUtf8(k.keyHeader)];
        const SheetData sheet = k.sheet(rows);
        // For the check REFUSED is a name like any other, so the fault can arise only when the
        // database is asked to insert the row.
        ASSERT_TRUE(k.check(db(), sheet).empty());
        // The same sheet is imported once per language. The second run can reach the same fault
        // only because the first left nothing behind; otherwise it would meet its own asset
        // numbers.
        for (const bool english : {false, true}) {
            IsEnglish = english;
            const ImportOutcome out = k.import(db(), sheet);
            IsEnglish = false;
            EXPECT_EQ(out.result, ImportOutcome::Failed);
            EXPECT_EQ(out.faultRow, 3);
            // The line is named by its key under the layout's own heading for it.
            const QString header = QString::fromUtf8(k.keyHeader);
            const QString named = english ? QStringLiteral("Excel row 4 ('%1' %2): ").arg(header, key)
                                          : QStringLiteral("Excel第4行（%1 %2）：").arg(header, key);
            EXPECT_TRUE(out.error.startsWith(named)) << out.error.toStdString();
            EXPECT_TRUE(out.error.contains(QStringLiteral("asset refused by rule"))) << out.error.toStdString();
            // DbFaultText words its sentence in the language set at the moment of the call.
            // English has to be on again here, or the expected text would be Chinese while the
            // outcome's is English.
            IsEnglish = english;
            EXPECT_TRUE(out.error.contains(DbFaultText(kind))) << out.error.toStdString();
            IsEnglish = false;
            EXPECT_EQ(assets(), 0);
        }
    }
}

// The contrast to the test above: when the database takes no writes at all, no line of the sheet
// is to blame, so row 0 is reported and the text stays free of any row.
TEST_P(ImportMoneyTest, AFaultOfTheDatabaseItselfNamesNoRow)
{
    ASSERT_TRUE(test::RefuseWrites(db()));
    for (const ImportKind& k : everyImport()) {
        SCOPED_TRACE(k.name);
        const ImportOutcome out = k.import(db(), k.sheet({k.line(1), k.line(2)}));
        EXPECT_EQ(out.result, ImportOutcome::Failed);
        EXPECT_EQ(out.faultRow, 0);
        // The row prefix has the word Excel in both languages, so its absence shows that no row
        // was named.
        EXPECT_FALSE(out.error.contains(QStringLiteral("Excel"))) << out.error.toStdString();
        EXPECT_TRUE(out.error.contains(DbFaultText(DbFault::ReadOnly))) << out.error.toStdString();
    }
}

// Runs the ImportMoneyTest cases for each engine the macro lists; the plain ImportAmounts test
// doesn't depend on it.
TEMVORA_INSTANTIATE_DB_TEST(ImportMoneyTest);
