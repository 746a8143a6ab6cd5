// Search conditions: the display text of every kind of field and operator (the
// fragments the builders show and save), the joining of rows in both builders,
// and the executed form on both engines, which must find the rows the text
// describes whatever the typed value holds.
#include "TestDb.h"

#include "search/Condition.h"

using namespace temvora;

namespace {

// displayMode decides how the value is treated: 0 is plain text, 1 a list, 2 a date and 3 a node
// picked from a tree. The field type matters as well, as numberField shows.
ConditionField textField(const char* name, int mode = 0)
{
    ConditionField f;
    f.displayName = QString::fromLatin1(name);
    f.fieldName = QString::fromLatin1(name);
    f.fieldType = QStringLiteral("string");
    f.displayMode = mode;
    return f;
}

// Keeps display mode 0; the type "double" alone makes the value a number, written without quotes.
ConditionField numberField(const char* name)
{
    ConditionField f = textField(name);
    f.fieldType = QStringLiteral("double");
    return f;
}

// valueType selects what is compared: 0 the entry's text, 1 its text read as a number, 2 its
// index, 3 its index plus one as quoted text.
ConditionField listField(const char* name, int valueType)
{
    ConditionField f = textField(name, 1);
    f.comboValueType = valueType;
    return f;
}

// listIndex counts from 0, and -1 means that no entry was picked. It matters only to list fields
// that compare by index.
ConditionRow row(ConditionField f, ConditionOperator op, const QString& value, int listIndex = -1)
{
    ConditionRow r;
    r.field = std::move(f);
    r.op = op;
    r.value = value;
    r.listIndex = listIndex;
    return r;
}

using Op = ConditionOperator;

} // namespace

TEST(ConditionText, FragmentsOfEveryKindOfField)
{
    struct Case {
        ConditionRow row;
        bool hashDates;
        const char* expected;
    };
    // With valueId and treePath filled, the field counts as a picked node: the text compares the
    // path column with the node's path as a prefix, and the name 财务部 does not appear in it.
    ConditionRow dept = row(textField("fDepartName", 3), Op::Like, QStringLiteral("财务部"));
    dept.valueId = QStringLiteral("D02");
    dept.treePath = QStringLiteral("A.D01.D02");
    // The field name is written in capitals to show that tree fields are recognized in any letter
    // case; the text still names fStyleIDPath.
    ConditionRow style = row(textField("FSTYLENAME", 3), Op::NotLike, QStringLiteral("电脑"));
    style.valueId = QStringLiteral("S07");
    style.treePath = QStringLiteral("A.S01.S07");
    // Numbers are read from the start of the value as far as they go: "12abc" gives 12, "abc"
    // gives 0, and " -1.50e1x" gives -15 because the blank is skipped and the exponent counts.
    // Index 0 becomes 0 with value type 2 and '1' with value type 3; an unknown value type such as
    // 7 leaves the operand out. hashDates puts # around a compared date, but a pattern keeps its
    // quotes. The double spaces are part of the expected text.
    const Case cases[] = {
        {row(textField("fModSpec"), Op::Like, QStringLiteral("O'Brien")), false, "fModSpec  like  '%O''Brien%'"},
        {row(textField("fModSpec"), Op::NotLike, QStringLiteral("50%")), false, "fModSpec  not like  '%50%%'"},
        {row(textField("fBarCode"), Op::Equal, QStringLiteral("it's")), false, "fBarCode  =  'it''s'"},
        {row(textField("fModSpec"), Op::GreaterEqual, QStringLiteral("打印机")), false, "fModSpec  >=  '打印机'"},
        {row(numberField("fMoney"), Op::Greater, QStringLiteral("12abc")), false, "fMoney  >  12"},
        {row(numberField("fMoney"), Op::Equal, QStringLiteral("abc")), false, "fMoney  =  0"},
        {row(numberField("fMoney"), Op::Less, QStringLiteral(" -1.50e1x")), false, "fMoney  <  -15"},
        {row(listField("fUseStatus", 0), Op::Equal, QStringLiteral("正常")), false, "fUseStatus  =  '正常'"},
        {row(listField("fUseStatus", 1), Op::Equal, QStringLiteral("2.5")), false, "fUseStatus  =  2.5"},
        {row(listField("fUseStatus", 2), Op::Equal, QStringLiteral("正常"), 0), false, "fUseStatus  =  0"},
        {row(listField("fUseStatus", 3), Op::Equal, QStringLiteral("正常"), 0), false, "fUseStatus  = '1'"},
        {row(listField("fUseStatus", 7), Op::Equal, QStringLiteral("x"), 0), false, "fUseStatus  ="},
        {row(textField("fOrderDate", 2), Op::Equal, QStringLiteral("2024-01-05")), false, "fOrderDate  =  '2024-01-05'"},
        {row(textField("fOrderDate", 2), Op::Less, QStringLiteral("2024-01-05")), true, "fOrderDate  <  #2024-01-05#"},
        {row(textField("fOrderDate", 2), Op::NotLike, QStringLiteral("2024-01")), true, "fOrderDate  not like  '%2024-01%'"},
        {dept, false, "fDepartIdPath like 'A.D01.D02%'"},
        {style, false, "fStyleIDPath like 'A.S01.S07%'"},
        // A name typed without a picked node compares as text.
        {row(textField("fDepartName", 3), Op::Like, QStringLiteral("财务")), false, "fDepartName  like  '%财务%'"},
    };
    for (const Case& c : cases) {
        // Fresh options for each case, so hashDates does not carry over to the next one.
        ConditionRenderOptions options;
        options.hashDates = c.hashDates;
        EXPECT_EQ(ConditionRenderer::fragmentText(c.row, options), QString::fromUtf8(c.expected));
    }
}

TEST(ConditionText, JoiningTheRowsOfBothBuilders)
{
    ConditionRow a = row(textField("a"), Op::Equal, QStringLiteral("1"));
    ConditionRow b = row(textField("b"), Op::Equal, QStringLiteral("2"));

    // Older builder: the relation joins a row to the next; the last one's goes.
    a.relation = ConditionRelation::And;
    // The comparison is exact to the blank: a dropped And leaves one space behind the value, a
    // dropped Or leaves none. Any change to the trimming shows here.
    EXPECT_EQ(ConditionRenderer::joinTags({ConditionRenderer::tagText(a, BuilderKind::Older)}, BuilderKind::Older),
              QStringLiteral(" where a  =  '1' "));
    a.relation = ConditionRelation::Or;
    EXPECT_EQ(ConditionRenderer::joinTags({ConditionRenderer::tagText(a, BuilderKind::Older)}, BuilderKind::Older),
              QStringLiteral(" where a  =  '1'"));
    b.relation = ConditionRelation::And;
    // The Or of the first row joins the two; the And of the second has no row after it and goes,
    // again leaving its space.
    EXPECT_EQ(ConditionRenderer::joinTags({ConditionRenderer::tagText(a, BuilderKind::Older),
                                           ConditionRenderer::tagText(b, BuilderKind::Older)},
                                          BuilderKind::Older),
              QStringLiteral(" where a  =  '1' Or b  =  '2' "));

    // Newer builder: relation in front, parentheses around the fragment.
    a.relation = ConditionRelation::None;
    // The opening parenthesis belongs to one row and the closing one to another, so a group can
    // span rows. In this builder a row's relation links it to the row before it.
    a.openParen = true;
    b.relation = ConditionRelation::Or;
    b.closeParen = true;
    EXPECT_EQ(ConditionRenderer::joinTags({ConditionRenderer::tagText(a, BuilderKind::Newer),
                                           ConditionRenderer::tagText(b, BuilderKind::Newer)},
                                          BuilderKind::Newer),
              QStringLiteral(" where (a  =  '1' Or b  =  '2')"));
    // Without rows not even the keyword is written, so the result can be appended to a query as it
    // is.
    EXPECT_EQ(ConditionRenderer::joinTags({}, BuilderKind::Newer), QString());

    // The executed form: bound values, relations as words, the first relation of
    // the newer builder dropped, parentheses balanced.
    const Dialect sqlite(Engine::Sqlite);
    // Row b stands alone here: its Or has nothing in front to join and goes, and its closing
    // parenthesis has no partner and goes too. The parentheses that remain are the ones put around
    // every fragment.
    BoundStatement s = ConditionRenderer::joinedSql({b}, BuilderKind::Newer, sqlite);
    EXPECT_EQ(s.text, QStringLiteral(" where (b = ?)"));
    EXPECT_EQ(s.values, QVariantList{QStringLiteral("2")});
    // The outer pair comes from the rows and the inner pairs from the fragments.
    s = ConditionRenderer::joinedSql({a, b}, BuilderKind::Newer, sqlite);
    EXPECT_EQ(s.text, QStringLiteral(" where ((a = ?) OR (b = ?))"));
    // Now a opens a group that no row closes. The missing parenthesis is added at the end, which
    // gives the same text as before.
    b.closeParen = false;
    s = ConditionRenderer::joinedSql({a, b}, BuilderKind::Newer, sqlite);
    EXPECT_EQ(s.text, QStringLiteral(" where ((a = ?) OR (b = ?))"));
    // The reverse case: b closes a group that was never opened, so its parenthesis is left out.
    a.openParen = false;
    b.closeParen = true;
    s = ConditionRenderer::joinedSql({a, b}, BuilderKind::Newer, sqlite);
    EXPECT_EQ(s.text, QStringLiteral(" where (a = ?) OR (b = ?)"));

    ConditionRenderOptions having;
    // The keyword replaces "where", and mapColumn rewrites the column name for the SQL, here a to
    // v.a, for queries that use an alias.
    having.keyword = QStringLiteral("having");
    having.mapColumn = [](const QString& c) { return QStringLiteral("v.") + c; };
    s = ConditionRenderer::joinedSql({a}, BuilderKind::Older, sqlite, having);
    EXPECT_EQ(s.text, QStringLiteral(" having (v.a = ?)"));

    // A field name that is not a plain column never reaches the SQL.
    ConditionRow evil = row(textField("fModSpec"), Op::Equal, QStringLiteral("x"));
    evil.field.fieldName = QStringLiteral("1=1 or fModSpec");
    // The refused row gives no fragment at all. As the only row it leaves the joined statement
    // empty, not a bare "where" that the database would reject.
    EXPECT_FALSE(ConditionRenderer::fragmentSql(evil, sqlite).has_value());
    EXPECT_TRUE(ConditionRenderer::joinedSql({evil}, BuilderKind::Newer, sqlite).isEmpty());
}

// --- executed on both engines --------------------------------------------------------------

class ConditionDbTest : public test::DbTest {
protected:
    // Sets up two trees and four assets, each attached to a different department, so that a
    // subtree condition can be read off the asset ids it finds.
    void SetUp() override
    {
        test::DbTest::SetUp();
        // A skip in the base SetUp returns only from there, so it is checked again before the
        // first insert.
        if (IsSkipped())
            return;
        // Departments: D01 > D02 > D03, and D010 beside D01 (a longer id).
        for (const auto& [id, name, path] :
             {std::tuple{"D01", "总部", "A."}, {"D02", "财务部", "A.D01."}, {"D03", "会计科", "A.D01.D02."},
              {"D010", "分部", "A."}})
            ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tDepartment (fDepartID, fDepartName, fParentID, "
                                                 "fParentIDPath) VALUES (?, ?, 'A', ?)"),
                                  {QString::fromUtf8(id), QString::fromUtf8(name), QString::fromUtf8(path)}));
        // The two trees store their paths differently. A department's path ends at its parent with
        // a dot (D02 has A.D01.), while a style's path includes its own id (S02 has A.S01.S02). A
        // subtree search must find the node itself in both forms. S011 stands beside S01 as D010
        // does beside D01.
        for (const auto& [id, name, path] : {std::tuple{"S01", "设备", "A.S01"}, {"S02", "电脑", "A.S01.S02"},
                                             {"S011", "家具", "A.S011"}})
            ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tStyle (fStyleID, fStyleName, fParentID, fParentIDPath) "
                                                 "VALUES (?, ?, 'A', ?)"),
                                  {QString::fromUtf8(id), QString::fromUtf8(name), QString::fromUtf8(path)}));
        struct Asset {
            const char* id;
            const char* modSpec;
            double money;
            const char* date;
            const char* depart;
            const char* style;
            const char* use;
        };
        // A4's text begins with 5000, so it would be found by 50% if the percent sign acted as a
        // wildcard. A2 costs 12.5, just above the 12 read from "12abc". A4 has no style, which
        // tests the negated style search against a null.
        const Asset assets[] = {
            {"A1", "O'Brien 打印机", 100, "2024-01-05", "D01", "S01", "1"},
            {"A2", "50% 折扣", 12.5, "2024-01-31", "D02", "S02", "2"},
            {"A3", "PRINTER", 0, "2024-02-01", "D03", "S011", "3"},
            {"A4", "5000 扫描仪", 7, "2023-12-31", "D010", nullptr, "1"},
        };
        // The date goes through dateParam so that it is stored in the form the engine under test
        // expects. A missing style is bound as a typed null, not as an empty text.
        for (const Asset& a : assets)
            ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tAssetsStock (fAssetId, fModSpec, fMoney, fOrderDate, "
                                                 "fDepartId, fStyleId, fUseStatus) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                                  {QString::fromLatin1(a.id), QString::fromUtf8(a.modSpec), a.money,
                                   db().dialect().dateParam(QDate::fromString(QString::fromLatin1(a.date),
                                                                              QStringLiteral("yyyy-MM-dd"))),
                                   QString::fromLatin1(a.depart),
                                   a.style ? QVariant(QString::fromLatin1(a.style)) : QVariant(QMetaType::fromType<QString>()),
                                   QString::fromLatin1(a.use)}))
                << db().lastError().toStdString();
    }

    // Returns the ids of the assets that the rows find. The joined text brings its own leading
    // space and keyword, or is empty, so it follows the view name directly; its values must be
    // bound in the same call. Sorting by id makes the result comparable as a list.
    QStringList run(const std::vector<ConditionRow>& rows, BuilderKind kind = BuilderKind::Newer)
    {
        const BoundStatement where = ConditionRenderer::joinedSql(rows, kind, db().dialect());
        Recordset rs = db().query(QStringLiteral("SELECT fAssetId FROM v_AssetsStock") + where.text
                                      + QStringLiteral(" ORDER BY fAssetId"),
                                  where.values);
        // A failure prints the SQL next to the database error, since the text is put together at
        // run time and cannot be read from the test.
        EXPECT_TRUE(rs.isOpen()) << rs.error().toStdString() << " in " << where.text.toStdString();
        QStringList ids;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            ids << rs.text(0);
        return ids;
    }
    // The value 名称 is not the name of any stored node. Whatever a tree row finds must therefore
    // come from the id and the path, not from a comparison of names.
    ConditionRow tree(const char* field, Op op, const char* id, const char* path)
    {
        ConditionRow r = row(textField(field, 3), op, QStringLiteral("名称"));
        r.valueId = QString::fromLatin1(id);
        r.treePath = QString::fromLatin1(path);
        return r;
    }
};

TEST_P(ConditionDbTest, EveryKindOfFieldFindsTheRowsItsTextDescribes)
{
    if (IsSkipped())
        return;
    struct Case {
        ConditionRow row;
        const char* ids;
    };
    // Typed text is compared literally: "_" finds nothing, though as a wildcard it would match
    // every row, and the value with quotes is one plain string. For value type 3, index 1 stands
    // for '2', so the caption 维修中 plays no part. A negated tree search keeps assets without a
    // node, which is why A4 appears for S01. A node with an empty path finds nothing; a prefix
    // match on an empty path would find everything.
    const Case cases[] = {
        {row(textField("fModSpec"), Op::Like, QStringLiteral("o'brien")), "A1"},
        {row(textField("fModSpec"), Op::Like, QStringLiteral("printer")), "A3"},   // letter case ignored
        {row(textField("fModSpec"), Op::Like, QStringLiteral("50%")), "A2"},       // the percent sign is literal
        {row(textField("fModSpec"), Op::Like, QStringLiteral("_")), ""},
        {row(textField("fModSpec"), Op::NotLike, QStringLiteral("打印")), "A2,A3,A4"},
        {row(textField("fModSpec"), Op::Equal, QStringLiteral("' or '1'='1")), ""},
        {row(textField("fAssetId"), Op::GreaterEqual, QStringLiteral("A3")), "A3,A4"},
        {row(numberField("fMoney"), Op::Greater, QStringLiteral("12abc")), "A1,A2"},
        {row(numberField("fMoney"), Op::Equal, QStringLiteral("abc")), "A3"},
        {row(listField("fUseStatus", 0), Op::Equal, QStringLiteral("1")), "A1,A4"},
        {row(listField("fUseStatus", 3), Op::Equal, QStringLiteral("维修中"), 1), "A2"},
        {row(listField("fUseStatus", 3), Op::NotLike, QStringLiteral("维修中"), 1), "A1,A3,A4"},
        {row(textField("fOrderDate", 2), Op::Equal, QStringLiteral("2024-01-31")), "A2"},
        {row(textField("fOrderDate", 2), Op::GreaterEqual, QStringLiteral("2024-01-31")), "A2,A3"},
        {row(textField("fOrderDate", 2), Op::Like, QStringLiteral("2024-01")), "A1,A2"},
        // Subtrees: the node, everything below it, and not a sibling whose id
        // begins with the node's id.
        {tree("fDepartName", Op::Like, "D01", "A.D01"), "A1,A2,A3"},
        {tree("fDepartName", Op::Like, "D02", "A.D01.D02"), "A2,A3"},
        {tree("fDepartName", Op::NotLike, "D02", "A.D01.D02"), "A1,A4"},
        {tree("fStyleName", Op::Like, "S01", "A.S01"), "A1,A2"},
        {tree("fStyleName", Op::NotLike, "S01", "A.S01"), "A3,A4"},
        {tree("fDepartName", Op::Like, "D99", ""), ""},
    };
    // Each row is run alone, and a mismatch prints the shown text of its condition to identify the
    // case.
    for (const Case& c : cases)
        EXPECT_EQ(run({c.row}).join(QLatin1Char(',')), QString::fromLatin1(c.ids))
            << ConditionRenderer::fragmentText(c.row).toStdString();
}

TEST_P(ConditionDbTest, RelationsAndParenthesesJoinAsShown)
{
    if (IsSkipped())
        return;
    // Taken alone, cheap finds A2, A3 and A4, normal finds A1 and A4, and printer finds A1.
    ConditionRow cheap = row(numberField("fMoney"), Op::Less, QStringLiteral("20"));
    ConditionRow normal = row(listField("fUseStatus", 0), Op::Equal, QStringLiteral("1"));
    ConditionRow printer = row(textField("fModSpec"), Op::Like, QStringLiteral("打印"));
    // cheap and (normal or printer)
    normal.relation = ConditionRelation::And;
    // The group matters: normal or printer gives A1 and A4, and cheap then leaves only A4. Without
    // the parentheses AND would bind first and A1 would be found as well.
    normal.openParen = true;
    printer.relation = ConditionRelation::Or;
    printer.closeParen = true;
    EXPECT_EQ(run({cheap, normal, printer}).join(QLatin1Char(',')), QStringLiteral("A4"));
    // The first row removed: its successor's relation is dropped.
    EXPECT_EQ(run({normal, printer}).join(QLatin1Char(',')), QStringLiteral("A1,A4"));
    // Older builder: each row's relation joins it to the next.
    cheap.relation = ConditionRelation::Or;
    // The parentheses of the earlier group are cleared first, since normal is used again.
    normal.openParen = printer.closeParen = false;
    // This And has no following row and is dropped. Cheap's Or joins the two rows, which gives all
    // four assets; reading the relations the newer way would join them with And and find only A4.
    normal.relation = ConditionRelation::And;
    EXPECT_EQ(run({cheap, normal}, BuilderKind::Older).join(QLatin1Char(',')), QStringLiteral("A1,A2,A3,A4"));
}

// Covers only the tests that need a database. The ConditionText tests are plain TESTs that check
// strings and run once.
TEMVORA_INSTANTIATE_DB_TEST(ConditionDbTest);
