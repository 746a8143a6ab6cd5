// The list export: the caption rewrite lists, the workbook it writes on both
// engines (read back with openpyxl), and a grid row stored through a record.
#include "FileMode.h"
#include "MessageRecorder.h"
#include "OutsideReaders.h"
#include "TestDb.h"

#include "core/Globals.h"
#include "grid/ExcelExport.h"
#include "grid/RecordBuffer.h"
#include "grid/SaveFileDialog.h"
#include "grid/SpreadGrid.h"
#include "grid/mod_SpreadGrid.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace temvora;
using temvora::test::MessageRecorder;
using temvora::test::ReadWorkbook;

namespace {

// Runs only the name mapping, without a database, and keeps the order of the surviving columns. A
// removed column yields no entry, so comparing whole lists also checks the removals.
QStringList captions(const QStringList& names, const QString& code)
{
    QStringList out;
    for (const ExportColumn& c : MapExportColumns(names, code))
        out << c.caption;
    return out;
}

// Collects the word after each "as" that is followed by a comma or the end of the text, so it
// takes a bare select list without its "from" part: "fid as dfid,fbarcode as dfbarcode" gives dfid
// and dfbarcode. The word boundary keeps the "as" inside fassetid from matching.
QStringList aliasesOf(const QString& selectList)
{
    QStringList out;
    static const QRegularExpression as(QStringLiteral("\\bas\\s+(\\S+?)\\s*(,|$)"));
    for (auto it = as.globalMatch(selectList); it.hasNext();)
        out << it.next().captured(1);
    return out;
}

} // namespace

// Each replacement works on the text left by the ones before it. If dfstatus went before
// dfstatus_, the longer alias would end up as 盈亏情况状态_ instead of 盈亏情况; likewise
// dfmonthdepreciation must be handled before dfmonth. The cases also pin that a removed column
// takes its comma along, that fBarCode in the where clause keeps its spelling, and that a code
// without a list leaves the statement as it was.
TEST(MapExportCaptions, RewritesInListOrderSoLongerFragmentsGoFirst)
{
    struct Case { const char* code; const char* sql; const char* want; };
    const Case cases[] = {
        {"RS05000032", "select a as dfstatus_,b as dfstatus from t", "select a as 盈亏情况,b as 盈亏情况状态 from t"},
        {"RS05000032", "select a as dfcheckdispose_,b as dfcheckdispose", "select a as 盘点处理,b as 盘点处理状态"},
        {"RS07000004", "select m as dfmonths,n as dfmonth,o as dfmonthdepreciation",
         "select m as 总折旧年月,n as 折旧年月,o as 月折旧"},
        {"RS05000010", "select fassetid  as dfassetid,fbarcode as dfbarcode from v",
         "select fbarcode as 条码 from v"},
        {"RS05000029", "select fcheckid as dfcheckid,fname as dfname,fusername as dfusername from c",
         "select fname as 本次盘点说明 from c"},
        {"RS06000004", "select userid as duserid,name as dname,pwd as dpwd from userid",
         "select userid as 编号,name as 用户名 from userid"},
        {"OTHER", "select fbarcode,fmodspec from v where fBarCode<>''", "select fbarcode as 条码,fmodspec as 资产名称 from v where fBarCode<>''"},
        {"NoKey", "select fname as dfname from m", "select fname as dfname from m"},
        {"RS05000057", "select fname as dfbarcode from m", "select fname as dfbarcode from m"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapExportCaptions(QString::fromUtf8(c.sql), QString::fromUtf8(c.code)), QString::fromUtf8(c.want))
            << c.code << ": " << c.sql;
}

// Here the input is the column names of a result, not the statement. A name that the code's list
// does not mention, such as "extra", passes through unchanged, while a listed removal such as
// dfassetid disappears together with its column.
TEST(MapExportColumns, MapsResultCaptionsInAnyLetterCaseAndDropsRemovedColumns)
{
    struct Case { const char* code; QStringList names; QStringList want; };
    const Case cases[] = {
        {"RS05000032", {"dfStatus_", "dfstatus", "DFCHECKRESULT_", "dfcheckresult"},
         {"盈亏情况", "盈亏情况状态", "处理结果", "处理结果状态"}},
        {"RS07000004", {"dfid", "dfmonths", "dfmonth"}, {"总折旧年月", "折旧年月"}},
        {"RS05000010", {"dfassetid", "dfBarCode", "dfparentassetbarcode", "dfbudgetyear", "extra"},
         {"条码", "所属资产", "extra"}},
        {"RS05000029", {"dfcheckid", "dfname", "dfusername"}, {"本次盘点说明"}},
        {"RS06000004", {"duserid", "dname", "dpwd", "dusr_gp_id"}, {"编号", "用户名"}},
        {"OTHER", {"fbarcode", "fparentassetbarcode", "fWarrantyDate", "other"}, {"条码", "所属资产", "过保日期", "other"}},
        {"NoKey", {"dfbarcode", "fname"}, {"dfbarcode", "fname"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(captions(c.names, QString::fromUtf8(c.code)), c.want) << c.code;
}

TEST(MapExportColumns, AgreesWithTheStatementRewriteOnWholeSelectLists)
{
    // The list builders' select lists: "expr as alias" items, the removals included.
    const struct { const char* code; const char* list; } lists[] = {
        {"RS05000010", "fassetid  as dfassetid,fbarcode as dfbarcode,fmodspec as dfmodspec,fserial as dfserial,"
                       "fbudgetyear as dfbudgetyear,fmoney as dfmoney,fusername as dfusername,factiveusername as "
                       "dfactiveusername,fquitname as dfquitname,fquitid  as dfquitid"},
        {"RS05000035", "fid as dfid,fbarcode as dfbarcode,fassetid as dfassetid,fdepartname as dfdepartname,"
                       "fmovedate as dfmovedate,fstyleno as dfstyleno,fstylename as dfstylename"},
        {"RS05000015", "fid as dfid,fassetid as dfassetid,flendid as dflendid,fserial as dfserial,fbarcode as dfbarcode,"
                       "fperson as dfperson,freturnplandate as dfreturnplandate"},
    };
    for (const auto& l : lists) {
        const QString list = QString::fromUtf8(l.list);
        const QStringList rewritten = aliasesOf(MapExportCaptions(list, QString::fromUtf8(l.code)));
        // Two routes must meet: rewriting the statement and then reading its aliases, or reading
        // the aliases and then mapping them. This proves only that they agree; the captions
        // themselves are pinned by the two tests above.
        EXPECT_EQ(captions(aliasesOf(list), QString::fromUtf8(l.code)), rewritten) << l.code;
    }
}

// Gives each database test a small table with two known rows and a directory of its own for the
// workbooks.
class ExcelExportTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or fatal failure in the base set-up returns only from that function, so it has to
        // be asked for here; otherwise the statements below would run without a usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(db().exec(QStringLiteral("CREATE TABLE t_export_list (fbarcode VARCHAR(20), fmodspec VARCHAR(50), "
                                             "fmoney NUMERIC(18,2), fnumber INTEGER, forderdate DATE)")))
            << db().lastError().toStdString();
        // Dates are bound in the form the dialect supplies, so the same rows can be stored on
        // either engine.
        const Dialect& d = db().dialect();
        const QVariantList rows[] = {
            {"B0001", "打印机", 1200.5, 2, d.dateParam(QDate(2024, 3, 5))},
            {"B0002", "桌子", 45, 1, d.dateParam(QDate(2023, 12, 31))},
        };
        for (const QVariantList& r : rows)
            ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO t_export_list VALUES (?, ?, ?, ?, ?)"), r))
                << db().lastError().toStdString();
    }

    // Writes the query's workbook and returns it as read back. The checks are EXPECTs because an
    // ASSERT cannot be used in a function that returns a value; a caller therefore gets an empty
    // object if reading fails. The file name is fixed, so a second call within one test writes
    // over the first workbook.
    QJsonObject exported(const QString& sql, const QString& code)
    {
        const QString path = dir.filePath(QStringLiteral("export.xlsx"));
        QString error;
        EXPECT_EQ(WriteExportWorkbook(db(), sql, code, path, &error), ExportOutcome::Written) << error.toStdString();
        EXPECT_EQ(test::FileMode(path), test::NewFileMode()) << "the workbook is made for others to open";
        const QJsonObject book = ReadWorkbook(path, &error);
        EXPECT_FALSE(book.isEmpty()) << error.toStdString();
        return book;
    }

    // Each test gets a new fixture object, and the directory is deleted with it, so no workbook is
    // left over for the next test.
    QTemporaryDir dir;
};

TEST_P(ExcelExportTest, WritesTheHeaderRowValuesAndPageTexts)
{
    // Both rows pass the filter, and the ordering puts B0001 first, which the cell checks below
    // rely on. The mixed-case names in the where and order clauses must survive the caption
    // mapping.
    const QJsonObject book = exported(
        QStringLiteral("select fbarcode, fmodspec, fmoney, fnumber, forderdate from t_export_list "
                       "where fMoney > 0 order by fBarCode"),
        QStringLiteral("OTHER"));
    EXPECT_EQ(book[QStringLiteral("sheets")].toArray().first().toString(), QStringLiteral("sheet1"));
    const QJsonArray rows = book[QStringLiteral("rows")].toArray();
    // The header and two records. It is fatal because the lines below index into the rows.
    ASSERT_EQ(rows.size(), 3);
    QStringList header;
    for (const QJsonValue& c : rows[0].toArray()) {
        header << c.toObject()[QStringLiteral("v")].toString();
        EXPECT_TRUE(c.toObject()[QStringLiteral("b")].toBool());
        EXPECT_EQ(c.toObject()[QStringLiteral("f")].toString(), QStringLiteral("黑体"));
    }
    EXPECT_EQ(header, (QStringList{"条码", "资产名称", "金额", "数量", "购置日期"}));
    const QJsonArray first = rows[1].toArray();
    EXPECT_EQ(first[0].toObject()[QStringLiteral("v")].toString(), QStringLiteral("B0001"));
    EXPECT_DOUBLE_EQ(first[2].toObject()[QStringLiteral("v")].toDouble(), 1200.5);
    // An integer column must arrive as a number and a date column as a real date, not as text that
    // merely looks like one.
    EXPECT_EQ(first[3].toObject()[QStringLiteral("t")].toString(), QStringLiteral("int"));
    EXPECT_EQ(first[4].toObject()[QStringLiteral("t")].toString(), QStringLiteral("datetime"));
    // Only the beginning is compared, since a datetime carries a time of day after the date.
    EXPECT_TRUE(first[4].toObject()[QStringLiteral("v")].toString().startsWith(QStringLiteral("2024-03-05")));
    for (int r = 1; r < rows.size(); ++r)   // only row 1 is bold
        for (const QJsonValue& c : rows[r].toArray())
            EXPECT_FALSE(c.toObject()[QStringLiteral("b")].toBool());

    const QJsonObject hf = book[QStringLiteral("hf")].toObject();
    auto part = [&](const char* key) { return hf[QString::fromLatin1(key)].toObject(); };
    // The stored header has the line feed before "单位："; openpyxl's reading of the
    // size code takes a following line feed with it, so its text starts at "单位".
    EXPECT_EQ(book[QStringLiteral("raw")].toObject()[QStringLiteral("oddHeader")].toString(),
              QStringLiteral("&R&\"楷体_GB2312,常规\"&10\n单位："));
    EXPECT_EQ(part("oddHeader.right")[QStringLiteral("text")].toString(), QStringLiteral("单位："));
    EXPECT_EQ(part("oddHeader.right")[QStringLiteral("font")].toString(), QStringLiteral("楷体_GB2312,常规"));
    EXPECT_EQ(part("oddHeader.right")[QStringLiteral("size")].toInt(), 10);
    EXPECT_EQ(part("oddFooter.left")[QStringLiteral("text")].toString(), QStringLiteral("制表人："));
    EXPECT_EQ(part("oddFooter.center")[QStringLiteral("text")].toString(), QStringLiteral("制表日期："));
    // &P and &N are stored as codes; the spreadsheet program fills in the page number and the page
    // count when printing, so page 2 of 5 reads 第2页 共5页.
    EXPECT_EQ(part("oddFooter.right")[QStringLiteral("text")].toString(), QStringLiteral("第&P页 共&N页"));
}

TEST_P(ExcelExportTest, MapsAliasesAfterTheQueryWhateverTheEngineFolds)
{
    // An engine may fold an unquoted alias such as dfBarCode to one letter case, so the headings
    // have to be found without regard to case. Four columns are selected and three expected,
    // because this code's list removes dfassetid.
    const QJsonObject book = exported(
        QStringLiteral("select fbarcode  as dfassetid,fbarcode as dfBarCode, fmodspec as dfModSpec, fmoney as dfMoney "
                       "from t_export_list order by fbarcode"),
        QStringLiteral("RS05000010"));
    QStringList header;
    for (const QJsonValue& c : book[QStringLiteral("rows")].toArray()[0].toArray())
        header << c.toObject()[QStringLiteral("v")].toString();
    EXPECT_EQ(header, (QStringList{"条码", "资产名称", "金额"}));

    // A column the list hides, which the rewrite list does not name, is headed by
    // its definition's caption in the run's language, never by its raw id.
    for (const bool english : {false, true}) {
        // The language is a global flag, so it is switched only around the export and set back
        // before anything is checked; left on, it would change the captions in later tests.
        IsEnglish = english;
        const QJsonObject hidden = exported(
            QStringLiteral("select fbarcode as dfbarcode, fmoney as dfmonthdepreciation from t_export_list"),
            QStringLiteral("RS05000010"));
        IsEnglish = false;
        QStringList captions;
        for (const QJsonValue& c : hidden[QStringLiteral("rows")].toArray()[0].toArray())
            captions << c.toObject()[QStringLiteral("v")].toString();
        // The first heading comes from the rewrite list and stays the same in both runs; only the
        // second follows the language.
        EXPECT_EQ(captions, (QStringList{"条码", english ? "Month Depreciation" : "月折旧"}));
    }
}

TEST_P(ExcelExportTest, ExportToExcelLeavesTheCallersTextAndReportsEachOutcome)
{
    QString sql = QStringLiteral("select fbarcode as dfbarcode, fmodspec as dfmodspec from t_export_list");
    // A copy to compare with after the export, which must not hand its rewritten text back to the
    // caller.
    const QString before = sql;
    const QString path = dir.filePath(QStringLiteral("list.xlsx"));
    // Answers the file dialog with a fixed path, so the test never waits for a user. The handler
    // that was in place is kept for the end of the test.
    const auto previous = SaveFileDialog::setHandler([&](const SaveFileRequest&) { return std::optional(path); });
    {
        // The host's panel is told exactly around the writing: after the file
        // was chosen, and done before the result box.
        QStringList steps;
        const auto dialog = SaveFileDialog::setHandler([&](const SaveFileRequest&) {
            steps << QStringLiteral("dialog");
            return std::optional(path);
        });
        // Records the box's text in the same list as the other steps and answers OK at once, which
        // makes the order of dialog, writing and result box comparable.
        const MessageHandler boxesBefore = SetMessageHandler([&](const MessageRequest& r) {
            steps << r.text;
            return MsgResult::Ok;
        });
        // The callback receives true before the writing and false after it. On the first call the
        // file must not exist yet.
        ExportToExcel(sql, QStringLiteral("RS05000010"), [&](bool writing) {
            steps << (writing ? QStringLiteral("shown") : QStringLiteral("hidden"));
            if (writing)
                EXPECT_FALSE(QFile::exists(path)) << "shown before the workbook is written";
        });
        // Both handlers hold references to steps, which ends with this block, so they have to be
        // replaced before it closes.
        SetMessageHandler(boxesBefore);
        SaveFileDialog::setHandler(dialog);
        EXPECT_EQ(steps, (QStringList{"dialog", "shown", "hidden", "数据已成功导出！"}));
        // Removing the file makes the next export create it anew, so the mode checked there is
        // that of a new file.
        QFile::remove(path);
    }
    {
        MessageRecorder boxes;
        ExportToExcel(sql, QStringLiteral("RS05000010"));
        EXPECT_EQ(boxes.texts(), QStringList{"数据已成功导出！"});
        EXPECT_EQ(test::FileMode(path), test::NewFileMode());
        EXPECT_EQ(sql, before);
        ExportToExcel(sql, QStringLiteral("RS05000010"));   // the list, its print and a second export go on
        // The recorder counts over its whole life: one box for each of the two exports.
        EXPECT_EQ(boxes.count(), 2);
    }
    // Without this the checks below that no file exists would find the workbook of the last
    // export.
    QFile::remove(path);
    {
        MessageRecorder boxes;
        // The condition is never true, so the query succeeds with no rows: the user is told so,
        // and no workbook is left behind.
        ExportToExcel(sql + QStringLiteral(" where 1=2"), QStringLiteral("RS05000010"));
        EXPECT_EQ(boxes.texts(), QStringList{"没有记录!"});
        EXPECT_FALSE(QFile::exists(path));
    }
    {
        MessageRecorder boxes;
        ExportToExcel(QStringLiteral("select nothing from no_such_table"), QStringLiteral("NoKey"));
        ASSERT_EQ(boxes.count(), 1);
        // The error text depends on the engine, so the test only asks for exactly one box that
        // does not report success.
        EXPECT_FALSE(boxes.contains(QStringLiteral("数据已成功导出！")));
        EXPECT_FALSE(QFile::exists(path));
    }
    // An empty optional stands for a cancelled dialog, which ends the export without any message.
    SaveFileDialog::setHandler([](const SaveFileRequest&) { return std::optional<QString>(); });
    {
        MessageRecorder boxes;
        ExportToExcel(sql, QStringLiteral("RS05000010"));
        EXPECT_EQ(boxes.count(), 0);
    }
    // The handler is shared by the whole program, so the one found at the start goes back.
    SaveFileDialog::setHandler(previous);
}

// Follows one row from the cells through the record and a bound insert into the table and back.
// Then a cell that does not fit its field must be refused.
TEST_P(ExcelExportTest, AGridRowReachesTheTableThroughItsRecord)
{
    QString error;
    auto rec = RecordBuffer::forTable(db(), QStringLiteral("t_export_list"), &error);
    ASSERT_TRUE(rec.has_value()) << error.toStdString();
    // The table was created with lower-case names, so field lookup ignores letter case.
    EXPECT_TRUE(rec->hasField(QStringLiteral("FBARCODE")));
    EXPECT_FALSE(RecordBuffer::forTable(db(), QStringLiteral("no_such_table")).has_value());

    SpreadGrid g;
    g.setMaxCols(4);
    g.setMaxRows(1);
    // A column id is the field's name with a "d" in front: dfMoney belongs to fMoney, the name
    // shown in the error text at the end. The date field has no column here and is simply left
    // out.
    const QStringList ids = {"dfBarCode", "dfModSpec", "dfMoney", "dfNumber"};
    const QStringList cells = {"B0009", "扫描仪", "88.25", ""};
    for (int c = 1; c <= 4; ++c) {
        // Grid columns count from 1 and the lists from 0, hence c - 1.
        g.setColId(c, ids[c - 1]);
        g.setHeaderFlag(c, 1);
        g.setText(c, 1, cells[c - 1]);
    }
    MessageRecorder boxes;
    ASSERT_TRUE(SetSpreadToRs(g, 1, *rec));
    // The statement and the values come from the same record, so the placeholders and the bound
    // values have to match in number and order.
    ASSERT_TRUE(db().exec(rec->insertStatement(QStringLiteral("t_export_list")), rec->boundValues(db().dialect())))
        << db().lastError().toStdString();
    const Recordset back = db().query(
        QStringLiteral("select fmodspec, fmoney, fnumber from t_export_list where fbarcode = ?"), {"B0009"});
    ASSERT_EQ(back.recordCount(), 1);
    EXPECT_EQ(back.text(0), QStringLiteral("扫描仪"));
    EXPECT_DOUBLE_EQ(back.number(QStringLiteral("fmoney")), 88.25);
    EXPECT_TRUE(back.isNull(2));   // an empty cell stores NULL in a number column

    g.setText(3, 1, QStringLiteral("八十"));
    // Empties the record before it is used again, so that no value of the first row remains in it.
    rec->clear();
    // 八十 is not a number in digits, so the numeric field refuses it: the call returns false, and
    // the box names both the field and the cell's text.
    EXPECT_FALSE(SetSpreadToRs(g, 1, *rec));
    EXPECT_TRUE(boxes.contains(QStringLiteral("FieldName = fMoney,CellText=八十")));
}

// TEST_P only defines test patterns; this line supplies the parameters with which they run.
TEMVORA_INSTANTIATE_DB_TEST(ExcelExportTest);
