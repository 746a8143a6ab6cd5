// The statement builder: select list, line breaks, hidden columns, state texts,
// literals, extra select items and the row limit, without a database.
#include "reportdef/ReportSql.h"

#include <gtest/gtest.h>

using namespace temvora;

namespace {
// The English expression is the Chinese one with "_en" added, so "a" gives "a_en" and the
// statement shows which of the two was used. The edit flag marks a working column, which stays in
// the select list even when it is not shown.
RptSetDetPtr column(const QString& cls, const QString& expr, bool visible = true, bool edit = false)
{
    auto c = std::make_shared<cls_Sys_RptSetDetPro>();
    c->dRsd_ClassName = cls;
    c->dRsd_ExpressionCN = expr;
    c->dRsd_ExpressionEN = expr + QStringLiteral("_en");
    c->dRsd_IsVisible = visible;
    c->dRsd_IsEdit = edit;
    return c;
}

// The source is the text that follows "From" and may carry its own condition. The order of the
// columns given here is their order in the select list.
cls_Sys_RptSetPro definition(const QString& source, std::initializer_list<RptSetDetPtr> cols)
{
    cls_Sys_RptSetPro d;
    d.dRs_rptSearchSql = source;
    for (const auto& c : cols)
        d.dCls_Sys_RptSetDet().AddFromCls(c);
    return d;
}
} // namespace

// dfAssetId is hidden but editable and stays; dfGone is neither shown nor editable and is dropped.
TEST(ReportSqlTest, SelectListNamesShownAndWorkingColumnsAndDropsTheRest)
{
    cls_Sys_RptSetPro d = definition(QStringLiteral("v_AssetsStock"),
                                     {column("dfAssetId", "fAssetId", false, true), column("dfBarCode", "fBarCode"),
                                      column("dfGone", "fGone", false, false), column("dfMoney", "fMoney")});
    EXPECT_EQ(ReportSqlBuilder::BuildReportSql(d, false),
              "select fAssetId as dfAssetId,fBarCode as dfBarCode,fMoney as dfMoney From v_AssetsStock");
    // Building the statement changes the definition as well: the dropped column leaves the
    // collection, so four columns become three. Read the collection after the build, when its
    // numbering matches the select list. Numbers start at 1, so dfBarCode is Item(2).
    const cls_Sys_RptSetDet& cols = d.dCls_Sys_RptSetDet();
    EXPECT_EQ(cols.Count(), 3);
    EXPECT_EQ(cols.Item(QStringLiteral("dfgone")), nullptr);
    EXPECT_EQ(cols.Item(2)->dRsd_ClassName, "dfBarCode");
}

// Only the expression depends on the language. The alias stays the same, so columns are found by
// the same name in both.
TEST(ReportSqlTest, EnglishTakesTheEnglishExpressions)
{
    cls_Sys_RptSetPro d = definition(QStringLiteral("t"), {column("da", "a")});
    EXPECT_EQ(ReportSqlBuilder::BuildReportSql(d, true), "select a_en as da From t");
}

// 23 items give lines of 11, 11 and 1. The break comes before the separating comma, so each later
// line begins with one.
TEST(ReportSqlTest, LineBreakAfterEveryEleventhItem)
{
    cls_Sys_RptSetDet cols;
    for (int i = 1; i <= 23; ++i)
        cols.AddFromCls(column(QStringLiteral("d%1").arg(i), QStringLiteral("c%1").arg(i)));
    const QString list = ReportSqlBuilder::BuildSelectColumns(cols, false);
    const QStringList lines = list.split(QStringLiteral("\r\n"));
    // Stops the test here on a wrong count, because the lines are indexed below.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith("c11 as d11"));
    EXPECT_TRUE(lines[1].startsWith(",c12 as d12"));
    EXPECT_TRUE(lines[1].endsWith("c22 as d22"));
    EXPECT_EQ(lines[2], ",c23 as d23");
}

// The only column is neither shown nor editable, so it is removed and the list is an empty string
// without a stray comma.
TEST(ReportSqlTest, EmptyCollectionGivesAnEmptyList)
{
    cls_Sys_RptSetDet cols;
    cols.AddFromCls(column("dx", "x", false, false));
    EXPECT_EQ(ReportSqlBuilder::BuildSelectColumns(cols, false), "");
    EXPECT_EQ(cols.Count(), 0);
}

// The trailing blank in the expression is the switch: "fUseStatus " is replaced by the state text
// item, while "fUseStatus" stays a plain field. Trimming expressions anywhere before the builder
// would lose the texts.
TEST(ReportSqlTest, StateColumnsEndingInABlankBecomeTexts)
{
    cls_Sys_RptSetPro d = definition(QStringLiteral("v_AssetsStock"),
                                     {column("dfUseStatus", "fUseStatus "), column("dfStatusFlag", "fstatusflag "),
                                      column("dfusestatus2", "fUseStatus")});
    const QString sql = ReportSqlBuilder::BuildStatement(d, QString(), {}, Dialect(Engine::Sqlite));
    EXPECT_TRUE(sql.contains(ReportSqlBuilder::useStatusItem())) << sql.toStdString();
    EXPECT_TRUE(sql.contains(ReportSqlBuilder::statusFlagItem())) << sql.toStdString();
    // Without the trailing blank the stored code is shown as it stands.
    EXPECT_TRUE(sql.contains("fUseStatus as dfusestatus2")) << sql.toStdString();
}

TEST(ReportSqlTest, LiteralsAndTheConditionKeepTheirCase)
{
    cls_Sys_RptSetPro d = definition(QStringLiteral("tStatus where fStatusType = 'ABC'"),
                                     {column("dName", "'Name: ' || fStatusChsName")});
    const QString sql = ReportSqlBuilder::BuildStatement(d, QStringLiteral(" where fId = 'X1'"), {},
                                                         Dialect(Engine::Postgres));
    // The whole statement is compared, so a change of case in 'Name: ', 'ABC' or 'X1' would show.
    // The two blanks before the last "where" are one from the builder and one that the condition
    // brings along.
    EXPECT_EQ(sql, "select 'Name: ' || fStatusChsName as dName From tStatus where fStatusType = 'ABC'  where fId = 'X1'");
}

TEST(ReportSqlTest, ExtraItemsStandBeforeFromAndTheLimitAtTheEnd)
{
    cls_Sys_RptSetPro d = definition(QStringLiteral("v_AssetsStock"), {column("dfBarCode", "fBarCode")});
    ReportSqlOptions o;
    o.top100 = true;
    // The extra items bring their own leading comma, as they are appended directly to the finished
    // list.
    o.extraSelect = QStringLiteral(", fExtend01 as dfExtend01");
    const QString sql = ReportSqlBuilder::BuildStatement(d, QStringLiteral(" where 1=1 order by fBarCode"), o,
                                                         Dialect(Engine::Sqlite));
    // The condition may end in an "order by", and SQL wants LIMIT after it, so the limit has to be
    // added last.
    EXPECT_EQ(sql, "select fBarCode as dfBarCode, fExtend01 as dfExtend01 From v_AssetsStock  where 1=1 order by "
                   "fBarCode LIMIT 100");
}
