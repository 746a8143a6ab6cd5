// The fixed asset query panels on both engines: the text they return (as the
// hosts have always shown it) and the statement they run, which finds the same
// assets; untouched panels; apostrophes; the extension slot only from the known
// columns; the will-quit month range.
#include "MessageRecorder.h"
#include "TestDb.h"

#include "controls/uclButtonTextBox.h"
#include "core/Globals.h"
#include "search/AssetQuery.h"
#include "search/TAVIXuclAssetSearch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

using namespace temvora;

// Three assets are stored so that each condition separates them differently, and ids() runs a
// built condition and names the assets it finds. The tests can thus compare the shown text and the
// effect of the statement separately.
class AssetQueryTest : public test::DbTest {
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        // A skip in the base SetUp only leaves that function, so it has to be checked here before
        // the database is used.
        if (IsSkipped())
            return;
        // Style S1 gets two labels. The first leads to the column fextend05; the second holds text
        // that is not a column name and must never become part of a condition.
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tStyleExtendDscp (fid, fStyleId, fExtendDscp, fExtendVal) VALUES "
                                             "('E1', 'S1', '颜色', 'fextend05'), ('E2', 'S1', '坏的', 'fModSpec = fModSpec or 1=1 --')")));
        struct A {
            const char* id;
            const char* mod;
            const char* type;
            const char* use;
            const char* date;
            const char* end;
            const char* ext5;
        };
        // A1 and A2 sit on the edges of the ranges tested below. A3 was ordered one day after the
        // January range, and its status 3 marks it as scrapped although its end month lies between
        // those of the other two.
        for (const A& a : {A{"A1", "O'Neil 电脑", "1", "1", "2024-01-05", "2024-03", "红"},
                           A{"A2", "电脑", "2", "1", "2024-01-31", "2024-05", ""},
                           A{"A3", "打印机", "1", "3", "2024-02-01", "2024-04", "红"}})
            ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tAssetsStock (fAssetId, fModSpec, fAssetType, fUseStatus, "
                                                 "fOrderDate, fEndDepreciationTime, fStyleId, fExtend05) "
                                                 "VALUES (?, ?, ?, ?, ?, ?, 'S1', ?)"),
                                  {QString::fromLatin1(a.id), QString::fromUtf8(a.mod), QString::fromLatin1(a.type),
                                   QString::fromLatin1(a.use),
                                   db().dialect().dateParam(QDate::fromString(QString::fromLatin1(a.date), Qt::ISODate)),
                                   QString::fromLatin1(a.end), QString::fromUtf8(a.ext5)}))
                << db().lastError().toStdString();
    }
    // Runs the executed form with its bound values, not the shown text. The alias v lets columns
    // resolve with or without the prefix "v.". An empty statement gets no WHERE and finds all
    // assets.
    QString ids(const AssetQueryCondition& c)
    {
        const QString where = c.statement.isEmpty() ? QString() : QStringLiteral(" WHERE ") + c.statement.text;
        Recordset rs = db().query(QStringLiteral("SELECT v.fAssetId FROM v_AssetsStock v") + where
                                      + QStringLiteral(" ORDER BY v.fAssetId"),
                                  c.statement.values);
        EXPECT_TRUE(rs.isOpen()) << rs.error().toStdString();
        QStringList out;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            out << rs.text(0);
        return out.join(QLatin1Char(','));
    }
};

TEST_P(AssetQueryTest, TermsAsShownAndAsRun)
{
    if (IsSkipped())
        return;
    AssetQueryInputs in;
    AssetQueryCondition c = AssetQueryBuilder::build(in, AssetQueryKind::Assets, &db());
    EXPECT_EQ(c.text, QString());
    EXPECT_EQ(ids(c), QStringLiteral("A1,A2,A3"));

    // The small letters must still find "O'Neil 电脑", so the search ignores letter case. The shown
    // text doubles the apostrophe.
    in.modSpec = QStringLiteral("o'neil");
    in.assetTypeIndex = 1;
    in.useStatusIndex = 1;
    // The prefix "v." goes into the statement only; the shown text keeps tAssetsStock in front of
    // its columns.
    c = AssetQueryBuilder::build(in, AssetQueryKind::Assets, &db(), QStringLiteral("v."));
    EXPECT_EQ(c.text, QStringLiteral("tAssetsStock.fModSpec Like '%o''neil%' and tAssetsStock.fAssetType = '1' "
                                     "and tAssetsStock.fUseStatus = '1'"));
    EXPECT_EQ(ids(c), QStringLiteral("A1"));

    // Main assets with attachments: code 1 and the special flag.
    in = {};
    // Index 4 gives the same code '1' as index 1, so the condition alone cannot tell the two
    // choices apart. The caller has to look at assetTypeIsSpecial as well.
    in.assetTypeIndex = 4;
    c = AssetQueryBuilder::build(in, AssetQueryKind::Assets, &db());
    EXPECT_TRUE(c.assetTypeIsSpecial);
    EXPECT_EQ(c.text, QStringLiteral("tAssetsStock.fAssetType = '1'"));

    // The date range includes its end day.
    in = {};
    in.dateOn = true;
    in.date1 = QDate(2024, 1, 5);
    // The shown upper bound is the day after, with a less-than sign: 2024-01-31 becomes
    // <'2024-02-01'. A2, ordered on the 31st, is found and A3, ordered on 1 February, is not.
    in.date2 = QDate(2024, 1, 31);
    c = AssetQueryBuilder::build(in, AssetQueryKind::Assets, &db());
    EXPECT_EQ(c.text, QStringLiteral("tAssetsStock.fOrderDate >='2024-01-05' and tAssetsStock.fOrderDate <'2024-02-01'"));
    EXPECT_EQ(ids(c), QStringLiteral("A1,A2"));

    // Extension slots: a known column is compared, anything else adds nothing.
    in = {};
    // The label is looked up among those of the chosen style: 颜色 under S1 leads to fextend05,
    // where A1 and A3 hold 红.
    in.styleId = QStringLiteral("S1");
    in.extendLabel = QStringLiteral("颜色");
    in.extendValue = QStringLiteral("红");
    c = AssetQueryBuilder::build(in, AssetQueryKind::Assets, &db());
    EXPECT_EQ(c.text, QStringLiteral("tAssetsStock.fStyleId = 'S1' and tAssetsStock.fextend05 = '红'"));
    EXPECT_EQ(ids(c), QStringLiteral("A1,A3"));
    // The value is still filled in, but this label leads to no known column. Only the extension
    // term drops out; the style term stays.
    in.extendLabel = QStringLiteral("坏的");
    c = AssetQueryBuilder::build(in, AssetQueryKind::Assets, &db());
    EXPECT_EQ(c.text, QStringLiteral("tAssetsStock.fStyleId = 'S1'"));
    // The known columns end at 30, and their letter case does not matter.
    EXPECT_FALSE(AssetQueryBuilder::isExtendColumn(QStringLiteral("fExtend31")));
    EXPECT_TRUE(AssetQueryBuilder::isExtendColumn(QStringLiteral("FEXTEND30")));

    // Will-quit: the month range, both ends included, scrapped assets left out.
    in = {};
    // Only year and month of these dates count. A1 (2024-03) and A2 (2024-05) lie on the two ends,
    // while A3 (2024-04) is inside but left out by its status. The range applies although dateOn
    // is not set.
    in.date1 = QDate(2024, 3, 1);
    in.date2 = QDate(2024, 5, 1);
    c = AssetQueryBuilder::build(in, AssetQueryKind::WillQuit, &db());
    EXPECT_EQ(c.text, QStringLiteral("tAssetsStock.fEndDepreciationTime >='2024-03' and tAssetsStock.fEndDepreciationTime "
                                     "<='2024-05' and tAssetsStock.fUseStatus<>'3'"));
    EXPECT_EQ(ids(c), QStringLiteral("A1,A2"));
}

TEST_P(AssetQueryTest, PanelsUntouchedAndWithInputs)
{
    if (IsSkipped())
        return;
    // Records message boxes for the whole test; the count at the end shows that neither panel put
    // one up.
    test::MessageRecorder boxes;
    TAVIXuclAssetSearch assets;
    // Initializing preselects the first type and the first status, so even an untouched panel
    // returns two terms. Index 0 in either box adds no term.
    assets.outFFInitMe();
    EXPECT_FALSE(assets.chkDateValue());
    EXPECT_EQ(assets.outFFRtnSqlSearchString(),
              QStringLiteral("tAssetsStock.fAssetType = '1' and tAssetsStock.fUseStatus = '1'"));
    assets.cmbfAssetType->setCurrentIndex(0);
    assets.cmbfUseStatus->setCurrentIndex(0);
    EXPECT_EQ(assets.outFFRtnSqlSearchString(), QString());
    // A department id of blanks only counts as no department.
    assets.uclDepartmentSelect1->setTextID(QStringLiteral("   "));
    EXPECT_EQ(assets.outFFRtnSqlSearchString(), QString());
    // The flag is brought up to date while the search string is built, so the string is asked for
    // first and its value ignored. The later choice of index 2 shows that the flag is also taken
    // back.
    assets.cmbfAssetType->setCurrentIndex(4);
    assets.outFFRtnSqlSearchString();
    EXPECT_TRUE(assets.AssetTypeIsSpecial);
    assets.cmbfAssetType->setCurrentIndex(2);
    assets.outFFRtnSqlSearchString();
    EXPECT_FALSE(assets.AssetTypeIsSpecial);

    TAVIXuclWillQuitSearch willQuit;
    willQuit.outFFInitMe();
    // Both ends of the range start at the current month. The single arg call fills both places,
    // since it replaces every occurrence of %1.
    const QString month = QDate::currentDate().toString(QStringLiteral("yyyy-MM"));
    EXPECT_EQ(willQuit.outFFRtnSqlSearchString(),
              QStringLiteral("tAssetsStock.fEndDepreciationTime >='%1' and tAssetsStock.fEndDepreciationTime <='%1' "
                             "and tAssetsStock.fUseStatus<>'3'")
                  .arg(month));
    // The date box is disabled, so the user cannot switch the range of this panel off.
    EXPECT_FALSE(willQuit.chkDate->isEnabled());
    EXPECT_EQ(boxes.count(), 0);
}

TEST(AssetQueryPanels, CaptionsFollowTheRunOrStayAsDesigned)
{
    // The panels are never shown, so isVisible would be false for every label. isHidden is true
    // only for labels hidden explicitly, which is the difference wanted here.
    auto labels = [](const QWidget& panel) {
        QStringList shown, hidden;
        for (const QLabel* l : panel.findChildren<QLabel*>())
            (l->isHidden() ? hidden : shown) << l->text();
        return std::pair{shown, hidden};
    };
    // The panels take the language while they are constructed. The global flag goes back right
    // afterwards so that later tests do not run in English; the captions already set stay as they
    // are.
    IsEnglish = true;
    const TAVIXuclAssetSearch assets;
    const TAVIXuclWillQuitSearch willQuit;
    IsEnglish = false;
    // In this panel only the visible captions are translated. The hidden ones are expected in
    // Chinese below, although the panel was built in the English run.
    const auto [assetShown, assetHidden] = labels(assets);
    EXPECT_TRUE(assetShown.contains(QStringLiteral("Depositary")));
    EXPECT_TRUE(assetShown.contains(QStringLiteral("Category")));
    // The will-quit panel keeps its Chinese design captions in the English run.
    const auto [quitShown, quitHidden] = labels(willQuit);
    for (const char* text : {"分类名称", "保 管 员", "使用部门", "定单号", "到期日期"})
        EXPECT_TRUE(quitShown.contains(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(quitShown.contains(QStringLiteral("Depositary")));
    // Both carry the inputs below the visible area, with their captions, unseen.
    for (const QStringList* hidden : {&assetHidden, &quitHidden})
        for (const char* text : {"目前状态", "入帐编号", "供 应 商", "发    票", "资产编号", "资产原值", "购入方式"})
            EXPECT_TRUE(hidden->contains(QString::fromUtf8(text))) << text;
}

// Only the database fixture is instantiated; the caption test is a plain TEST and runs once,
// without a database.
TEMVORA_INSTANTIATE_DB_TEST(AssetQueryTest);
