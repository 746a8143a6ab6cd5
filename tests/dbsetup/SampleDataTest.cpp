// The demonstration database on both engines: a coherent organisation whose ids,
// barcodes, counters, tree paths, asset states and depreciation terms are what
// the program itself would have stored, so the program's next draws never
// collide with it; and the reproducible, quickly built large kind.
#include "Columns.h"
#include "TestDb.h"
#include "core/StraightLine.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <cmath>
#include <sodium.h>

using namespace temvora;
using test::column;
using test::lower;

namespace {

// The amount rounded to cents, halves away from zero, on its decimal text.
double cents(double v)
{
    // A product can fall just under a half in binary: 1.005 * 100 is 100.49999999999999, which
    // would round to 100. The nudge of 1e-7 lifts it over 100.5, giving 101 and so 1.01. Below
    // zero the nudge goes the other way, so -1.005 gives -1.01.
    return std::round(v * 100.0 + (v >= 0 ? 1e-7 : -1e-7)) / 100.0;
}

// A text is the Latin-1 reading of UTF-8 when its characters are all Latin-1, it
// holds some beyond ASCII, and taken back to bytes they decode as valid UTF-8.
// Legitimate Latin-1 characters on their own ("·", "×", "°") do not form valid
// UTF-8 sequences and pass.
bool isMojibake(const QString& text)
{
    bool beyondAscii = false;
    for (QChar ch : text) {
        // One character above 0xFF, such as any Chinese one, settles it: a byte read as Latin-1
        // cannot produce it. It also guarantees that toLatin1() below loses nothing.
        if (ch.unicode() > 0xFF)
            return false;
        beyondAscii = beyondAscii || ch.unicode() > 0x7F;
    }
    // Plain ASCII, and an empty text, read the same in both encodings, so there is nothing to tell
    // apart.
    if (!beyondAscii)
        return false;
    // Stateless makes a sequence cut off at the end of the text an error; otherwise the decoder
    // would hold it back for a next call and report none.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(text.toLatin1());
    // "é" misread is "Ã©", whose bytes C3 A9 decode to "é" without error, so it is reported. "°"
    // alone is the byte B0, which cannot start a UTF-8 sequence, so it passes.
    return !utf8.hasError() && decoded != text;
}

} // namespace

TEST(MojibakeCheck, TellsLatin1ReadingsOfUtf8FromLatin1Text)
{
    // Each UTF-8 byte becomes one Latin-1 character, which is exactly the damage the check looks
    // for.
    const QByteArray utf8 = QStringLiteral("网背 四门").toUtf8();
    EXPECT_TRUE(isMojibake(QString::fromLatin1(utf8)));
    // These pass by different ways out: Chinese text, also when mixed with "·", by the character
    // above 0xFF; "×" and "°" by the decoding error; ASCII and the empty text by having nothing
    // beyond ASCII.
    for (const char16_t* fine : {u"网背", u"1400×700", u"36.5°", u"张·三", u"HK-D5200", u""})
        EXPECT_FALSE(isMojibake(QString::fromUtf16(fine))) << QString::fromUtf16(fine).toStdString();
}

// Runs on the demonstration database. count() puts the table name straight into the SQL, since an
// identifier cannot be bound; pass it fixed table names, not data.
class SampleDataTest : public test::DbTest {
protected:
    dbsetup::DatabaseKind kind() const override { return dbsetup::DatabaseKind::Demo; }
    int count(const QString& table) { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(); }
};

TEST_P(SampleDataTest, TheOrganisationHasItsExpectedSize)
{
    // 300 generated, an analyser with its 12 accessories, then the split's new part and
    // the merged asset.
    EXPECT_EQ(count(QStringLiteral("tAssetsStock")), 315);
    // Lower bounds leave room for more base data. The 315 assets are exact, and the barcode and
    // depreciation tests below expect the same number, so a change to it has to be made there too.
    EXPECT_GE(count(QStringLiteral("tDepartment")), 15);
    EXPECT_GE(count(QStringLiteral("tStoreSite")), 12);
    EXPECT_EQ(count(QStringLiteral("tPropertyRight")), 3);
    EXPECT_GE(count(QStringLiteral("tStyle")), 15);
    EXPECT_GE(count(QStringLiteral("tKeeper")), 30);
    EXPECT_GE(count(QStringLiteral("tUseOfAsset")), 3);
    EXPECT_GE(count(QStringLiteral("tAssetStatus")), 3);
    EXPECT_GE(count(QStringLiteral("tManufacturer")), 10);
    for (const char16_t* type : {u"生产商", u"代理商"})
        EXPECT_GT(db().scalar(QStringLiteral("SELECT COUNT(*) FROM tManufacturer WHERE fManufType = ?"),
                              {QString::fromUtf16(type)}).toInt(), 0);
    // The barcode heads of the demonstration categories, "t-" included.
    const QStringList heads = column(db().query(QStringLiteral("SELECT fBarCodeHead FROM tStyle")));
    for (const char* h : {"DN", "BG", "t-"})
        EXPECT_TRUE(heads.contains(QLatin1String(h))) << h;
    // Departments reach three levels.
    EXPECT_GT(db().scalar(QStringLiteral("SELECT COUNT(*) FROM tDepartment WHERE fParentIDPath LIKE ?"),
                          {QStringLiteral("A.%.%.")}).toInt(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fStatusChsName FROM tStatus WHERE fId = ?"), {QStringLiteral("1")})
                  .toString(),
              QStringLiteral("明远科技有限公司"));
}

TEST_P(SampleDataTest, BarcodesAreUniqueFollowTheRuleAndStayBelowTheCounters)
{
    const Recordset rs = db().query(QStringLiteral(
        "SELECT a.fBarCode, s.fBarCodeHead, s.fBarCodeMaxID FROM tAssetsStock a JOIN tStyle s ON s.fStyleID = a.fStyleId"));
    // The inner join drops an asset whose category is missing and would repeat one that matched
    // two categories, so the exact count rules out either.
    ASSERT_EQ(rs.recordCount(), 315) << "every asset has a category";
    QSet<QString> seen;
    for (int r = 0; r < rs.recordCount(); ++r) {
        const QString code = rs.textAt(r, 0);
        const QString head = rs.textAt(r, 1);
        // Asked before the insert, so only an earlier asset with the same barcode can trigger it.
        EXPECT_FALSE(seen.contains(code)) << code.toStdString();
        seen.insert(code);
        // Fatal, because the counter is cut off by the length of the head and would be meaningless
        // behind another head.
        ASSERT_TRUE(code.startsWith(head)) << code.toStdString();
        // Ten characters; after the head "t-" the counter has six digits.
        const bool shortHead = head.compare(QLatin1String("t-"), Qt::CaseInsensitive) == 0;
        // "DN" is followed by eight digits, making ten characters; "t-" is followed by six, making
        // eight.
        EXPECT_EQ(code.size(), shortHead ? 8 : 10) << code.toStdString();
        bool ok = false;
        // toInt() must accept the whole rest of the barcode, so a letter left after the head fails
        // here.
        const int counter = code.mid(head.size()).toInt(&ok);
        ASSERT_TRUE(ok) << code.toStdString();
        // fBarCodeMaxID holds the next number to give out, not the last one given, so it must be
        // strictly greater: with DN00000007 issued, it has to be 8 or more.
        EXPECT_GT(rs.valueAt(r, 2).toInt(), counter) << "the category's next counter lies above " << code.toStdString();
    }
    // The next barcode of each category is free.
    const Recordset styles = db().query(QStringLiteral("SELECT fBarCodeHead, fBarCodeMaxID FROM tStyle"));
    // Goes over the categories themselves, so those without a single asset are covered as well.
    for (int r = 0; r < styles.recordCount(); ++r) {
        const QString head = styles.textAt(r, 0);
        const int width = head.compare(QLatin1String("t-"), Qt::CaseInsensitive) == 0 ? 6 : 10 - int(head.size());
        // Builds the barcode as the next draw would: head DN with counter 12 gives DN00000012,
        // head t- gives t-000012.
        const QString next = head + QString::number(styles.valueAt(r, 1).toInt()).rightJustified(width, QLatin1Char('0'));
        EXPECT_FALSE(seen.contains(next)) << next.toStdString();
    }
}

TEST_P(SampleDataTest, SerialCountersLieAboveEveryIssuedId)
{
    // key is the name under which T_SysNo keeps the counter, compared without regard to case;
    // table and id say where the ids it issued are found.
    struct Source { const char* key; const char* table; const char* id; };
    const Source sources[] = {
        {"tAssetsStock", "tAssetsStock", "fAssetId"},    {"tDepartment", "tDepartment", "fDepartID"},
        {"tStoreSite", "tStoreSite", "fStoreID"},        {"tPropertyRight", "tPropertyRight", "fPropertyRightID"},
        {"tStyle", "tStyle", "fStyleID"},                {"tStyleExtendDscp", "tStyleExtendDscp", "fid"},
        {"tKeeper", "tKeeper", "fKeepID"},               {"tUseOfAsset", "tUseOfAsset", "fUseOfAssetId"},
        {"tAssetStatus", "tAssetStatus", "fAssetStatusId"}, {"tManufacturer", "tManufacturer", "fManufId"},
        {"tPurchaseMode", "tPurchaseMode", "fPurchaseModeID"}, {"tQuitMode", "tQuitMode", "fQuitID"},
    };
    // Two digits, padded, because an id starts with the year in that form: 2005 gives "05".
    const QString year = QString::number(QDate::currentDate().year() % 100).rightJustified(2, QLatin1Char('0'));
    for (const Source& s : sources) {
        const Recordset counter = db().query(
            QStringLiteral("SELECT SN_NoHead, sn_long, Sn_Year, SN_Index FROM T_SysNo WHERE lower(SN_TableName) = lower(?)"),
            {QLatin1String(s.key)});
        // Exactly one row per key: with none there would be no counter to read, and with two it
        // would be open which one the draws follow.
        ASSERT_EQ(counter.recordCount(), 1) << s.key;
        const QString storedYear = counter.textAt(0, 2);
        const int index = counter.valueAt(0, 3).toInt();
        const QStringList ids = column(db().query(QStringLiteral("SELECT %1 FROM %2").arg(QLatin1String(s.id), QLatin1String(s.table))));
        ASSERT_FALSE(ids.isEmpty()) << s.table;
        for (const QString& id : ids) {
            EXPECT_EQ(id.size(), 10) << s.table << " " << id.toStdString();
            // The counter speaks only for ids of its stored year; the numbering starts again at 1
            // in another year. The test for an empty year is needed because startsWith() is true
            // for an empty text.
            if (id.startsWith(storedYear) && !storedYear.isEmpty()) {
                // Equal is allowed here: SN_Index is the last number given out, unlike
                // fBarCodeMaxID, which is the next one.
                EXPECT_LE(id.mid(2).toInt(), index) << s.table << " " << id.toStdString();
            }
        }
        // The program's next draw this year.
        const QString next = storedYear.isEmpty() || storedYear != year
                                 ? year + QStringLiteral("00000001")
                                 : year + QString::number(index + 1).rightJustified(8, QLatin1Char('0'));
        // With stored year 25 and index 41 in 2025, the next draw is 2500000042. If the stored
        // year is empty or another one, it is the current year with 00000001, which must be free
        // too.
        EXPECT_FALSE(ids.contains(next)) << s.table << " " << next.toStdString();
    }
    // Asset ids have the shape of the draws: this year and eight digits.
    for (const QString& id : column(db().query(QStringLiteral("SELECT fAssetId FROM tAssetsStock"))))
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1\\d{8}$").arg(year)).match(id).hasMatch()) << id.toStdString();
}

TEST_P(SampleDataTest, TreePathsHaveTheCodeTreeShape)
{
    // ownIdInPath separates two shapes of path. A category's path ends with its own id and no dot,
    // as in A.S1.S2; the other trees list only the ancestors and close with a dot, as in A.D1. for
    // a child of D1.
    struct Tree { const char* table; const char* id; bool ownIdInPath; };
    for (const Tree& t : {Tree{"tDepartment", "fDepartID", false}, Tree{"tStoreSite", "fStoreID", false},
                          Tree{"tPropertyRight", "fPropertyRightID", false}, Tree{"tStyle", "fStyleID", true}}) {
        const Recordset rs = db().query(
            QStringLiteral("SELECT %1, fParentID, fParentIDPath FROM %2").arg(QLatin1String(t.id), QLatin1String(t.table)));
        // Both maps are filled before anything is checked, because a child's row may come before
        // its parent's.
        QMap<QString, QString> pathOf;
        QMap<QString, QString> parentOf;
        for (int r = 0; r < rs.recordCount(); ++r) {
            pathOf.insert(rs.textAt(r, 0), rs.textAt(r, 2));
            parentOf.insert(rs.textAt(r, 0), rs.textAt(r, 1));
        }
        for (auto it = pathOf.begin(); it != pathOf.end(); ++it) {
            const QString& id = it.key();
            const QString parent = parentOf.value(id);
            // A path is derived from the stored path of the parent. Checking one link per row is
            // enough: if all rows hold, the paths are right down from the root A. A ring of
            // parents could not pass, as a path is longer than its parent's.
            QString expected;
            if (parent == QLatin1String("A"))
                expected = t.ownIdInPath ? QStringLiteral("A.") + id : QStringLiteral("A.");
            else if (t.ownIdInPath)
                expected = pathOf.value(parent) + QLatin1Char('.') + id;
            else
                expected = pathOf.value(parent) + parent + QLatin1Char('.');
            // An unknown parent gives an empty path from the map, so this tells a missing parent
            // apart from a path that is merely wrong.
            ASSERT_TRUE(parent == QLatin1String("A") || pathOf.contains(parent)) << t.table << " " << id.toStdString();
            EXPECT_EQ(it.value(), expected) << t.table << " " << id.toStdString();
        }
    }
    // Every asset's view paths are filled.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM v_AssetsStock WHERE fStyleIdPath IS NULL OR "
                                         "fDepartIdPath IS NULL OR fStoreIdPath IS NULL")).toInt(), 0);
}

TEST_P(SampleDataTest, AssetStatesAndKindsAreCoherent)
{
    // Attached assets and components name a main asset that exists.
    const Recordset parts = db().query(QStringLiteral(
        "SELECT a.fAssetType, p.fAssetType FROM tAssetsStock a LEFT JOIN tAssetsStock p ON p.fAssetId = a.fParentAssetID "
        "WHERE a.fAssetType <> '1'"));
    // The LEFT JOIN keeps a part whose main asset is missing, so it shows up as a row without a
    // parent type and fails below instead of vanishing from the result.
    ASSERT_GT(parts.recordCount(), 0);
    QSet<QString> kinds;
    for (int r = 0; r < parts.recordCount(); ++r) {
        kinds.insert(parts.textAt(r, 0));
        // The parent must itself be of type 1, so parts hang one level deep and not from other
        // parts.
        EXPECT_EQ(parts.textAt(r, 1), QStringLiteral("1"));
    }
    EXPECT_TRUE(kinds.contains(QStringLiteral("2")));
    // The other direction: a main asset names no parent. A NULL parent is not counted by this
    // comparison and passes like an empty one.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock WHERE fAssetType = '1' AND fParentAssetID <> ''"))
                  .toInt(), 0);
    // Scrapped assets carry a disposal mode and date and are out of service; the
    // sources of the merge are scrapped by it, with no disposal of their own.
    Recordset scrapped = db().query(QStringLiteral(
        "SELECT fQuitId, fQuitDate, fOverState, fAccountDate FROM tAssetsStock WHERE fUseStatus = '3' "
        "AND COALESCE(fRemark, '') NOT LIKE '%资产合并后报废%'"));
    // Without this the loop could run over nothing and the rules for scrapped assets would go
    // unchecked.
    ASSERT_GT(scrapped.recordCount(), 0);
    for (int r = 0; r < scrapped.recordCount(); ++r) {
        EXPECT_FALSE(scrapped.textAt(r, 0).isEmpty());
        // date() reads by field name from the current row, so the cursor has to be moved; textAt()
        // and valueAt() take the row number themselves.
        scrapped.move(r);
        EXPECT_GT(scrapped.date(QStringLiteral("fQuitDate")), scrapped.date(QStringLiteral("fAccountDate")));
        EXPECT_EQ(scrapped.valueAt(r, 2).toInt(), 2);
    }
    EXPECT_GT(db().scalar(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock WHERE fUseStatus = '2'")).toInt(), 0);
    // Lent assets are in normal use.
    EXPECT_GT(db().scalar(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock WHERE fStatusFlag = '2'")).toInt(), 0);
    // Counts the contradictions, lent but not in normal use, and expects none; the line before
    // makes sure that there are lent assets at all.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock WHERE fStatusFlag = '2' AND fUseStatus <> '1'"))
                  .toInt(), 0);
    // Every code names a base-data row.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM v_AssetsStock WHERE fStyleName IS NULL OR fDepartName IS NULL "
                                         "OR fStoreSiteName IS NULL OR fKeeperName IS NULL OR fPurchaseModeName IS NULL "
                                         "OR fSupplierName IS NULL OR fManufName IS NULL")).toInt(), 0);
    // Some warranties end within the next month, for the reminder list.
    const QVariant today = db().dialect().dateParam(QDate::currentDate());
    // Both limits go through the dialect's dateParam, so they are bound in the form the engine
    // compares dates in. The window moves with the current day, so the warranty dates in the data
    // have to move with it as well.
    EXPECT_GT(db().scalar(QStringLiteral("SELECT COUNT(*) FROM v_AssetsStock WHERE fWarrantyDate >= ? AND fWarrantyDate <= ?"),
                          {today, db().dialect().dateParam(QDate::currentDate().addDays(31))}).toInt(), 0);
}

// Every scrapped asset is on the closed scrapping bill that scrapped it, once,
// and carries that bill's disposal mode and day; every ticked row of a closed
// bill is such an asset. The merge's sources leave with no bill of their own.
TEST_P(SampleDataTest, EveryScrappedAssetCarriesTheModeAndDayOfItsOwnBill)
{
    // Gives one row per ticked line of a closed bill, with the asset's own values beside the
    // bill's. The inner query counts such lines for the asset, so an asset ticked on two closed
    // bills appears twice with a count of 2.
    const Recordset rs = db().query(QStringLiteral(
        "SELECT a.fAssetId, a.fQuitId, a.fQuitDate, q.fQuitId, q.fDate, "
        "(SELECT COUNT(*) FROM tAssetQuitDet o JOIN tAssetQuit b ON b.fID = o.fFID WHERE o.fAssetId = a.fAssetId "
        "AND o.fIsExit = 1 AND b.fIsOver = 1) "
        "FROM tAssetsStock a JOIN tAssetQuitDet d ON d.fAssetId = a.fAssetId AND d.fIsExit = 1 "
        "JOIN tAssetQuit q ON q.fID = d.fFID AND q.fIsOver = 1 ORDER BY a.fAssetId"));
    // Leaves out the sources of the merge by the same remark as the test above; the two conditions
    // have to stay alike.
    const int scrapped = db().scalar(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock WHERE fUseStatus = '3' "
                                                    "AND COALESCE(fRemark, '') NOT LIKE '%资产合并后报废%'")).toInt();
    ASSERT_GT(scrapped, 1);
    // A scrapped asset without a closed bill makes the rows too few; one on two bills makes them
    // too many.
    EXPECT_EQ(rs.recordCount(), scrapped);
    // Now from the bills' side: ticked lines whose asset is scrapped against all ticked lines. A
    // line whose asset is missing or in another state is lost from the first count only, so the
    // two would differ.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM tAssetQuitDet d JOIN tAssetQuit q ON q.fID = d.fFID "
                                         "JOIN tAssetsStock a ON a.fAssetId = d.fAssetId WHERE q.fIsOver = 1 "
                                         "AND d.fIsExit = 1 AND a.fUseStatus = '3'")).toInt(),
              db().scalar(QStringLiteral("SELECT COUNT(*) FROM tAssetQuitDet d JOIN tAssetQuit q ON q.fID = d.fFID "
                                         "WHERE q.fIsOver = 1 AND d.fIsExit = 1")).toInt());
    for (int r = 0; r < rs.recordCount(); ++r) {
        SCOPED_TRACE(rs.textAt(r, 0).toStdString());
        EXPECT_EQ(rs.textAt(r, 1), rs.textAt(r, 3));
        // Converting both sides compares the days themselves rather than the form in which either
        // column is stored.
        EXPECT_EQ(Recordset::toDate(rs.valueAt(r, 2)), Recordset::toDate(rs.valueAt(r, 4)));
        EXPECT_EQ(rs.valueAt(r, 5).toInt(), 1);
    }
}

TEST_P(SampleDataTest, OneDeliveryOfThisMonthCarriesTwelveAccessoriesFromALicensedMaker)
{
    // What the device card, the acceptance report and the appropriation sheet show
    // in full: a main asset with many accessories, booked this month, so nothing is
    // depreciated or posted for it yet, made by a maker with both licences.
    const Recordset rs = db().query(QStringLiteral(
        "SELECT p.fAssetId, p.fAccountDate, p.fDepreciationSn, m.fMedicalDevlicence, m.fMedicalManufLicence, "
        "(SELECT COUNT(*) FROM tAssetsStock a WHERE a.fParentAssetID = p.fAssetId AND a.fAssetType <> '1') "
        "FROM tAssetsStock p JOIN tManufacturer m ON m.fManufId = p.fManufId WHERE p.fAssetType = '1' AND "
        "(SELECT COUNT(*) FROM tAssetsStock a WHERE a.fParentAssetID = p.fAssetId) > 2"));
    // The query picks main assets with more than two attached rows, so exactly one may have that
    // many; another asset given three accessories would break this test.
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.valueAt(0, 5).toInt(), 12);
    const QDate booked = rs.valueAt(0, 1).toDate();
    // Compares year and month only, so the delivery may be booked on any day of the current month.
    EXPECT_EQ(booked.toString(QStringLiteral("yyyy-MM")), QDate::currentDate().toString(QStringLiteral("yyyy-MM")));
    EXPECT_FALSE(rs.textAt(0, 3).isEmpty());
    EXPECT_FALSE(rs.textAt(0, 4).isEmpty());
    // The id is bound twice, once for the device itself and once for its accessories, so a posting
    // for any of the thirteen assets is found.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM tBalance b JOIN tAssetsStock a ON a.fAssetId = b.fAssetId "
                                         "WHERE a.fAssetId = ? OR a.fParentAssetID = ?"),
                          {rs.valueAt(0, 0), rs.valueAt(0, 0)}).toInt(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT SUM(fTotalDepreciation) FROM tAssetsStock WHERE fAssetId = ? OR "
                                         "fParentAssetID = ?"),
                          {rs.valueAt(0, 0), rs.valueAt(0, 0)}).toDouble(), 0.0);
}

TEST_P(SampleDataTest, DepreciationTermsFollowTheRegisterRules)
{
    // Every asset is read, the ended lives included; the named accessors below depend on the
    // move(r) at the top of the loop.
    Recordset rs = db().query(QStringLiteral(
        "SELECT fMoney, fFixYears, fMonths, fRemain, fMonthDepreciation, fTotalDepreciation, fNAV, fAccountDate, "
        "fStartDepreciationTime, fEndDepreciationTime, fNextDepreciationTime, fDepreciationEnd, fRemainMonth, "
        "fDepreciationSn, fAssetId FROM tAssetsStock"));
    ASSERT_EQ(rs.recordCount(), 315);
    const QRegularExpression month(QStringLiteral("^\\d{4}-\\d{2}$"));
    for (int r = 0; r < rs.recordCount(); ++r) {
        rs.move(r);
        const std::string id = rs.text(QStringLiteral("fAssetId")).toStdString();
        const double money = rs.number(QStringLiteral("fMoney"));
        const double years = rs.number(QStringLiteral("fFixYears"));
        const double rate = rs.number(QStringLiteral("fRemain"));
        const int months = int(rs.integer(QStringLiteral("fMonths")));
        // A life is whole years and its months years x 12, as the asset form keeps it.
        EXPECT_EQ(years, std::floor(years)) << id;
        EXPECT_EQ(months, int(years) * 12) << id;
        // The monthly amount spreads the price less the residual share over the life: 6000 at a
        // rate of 0.05 over 5 years is 5700 / 60 = 95.00.
        EXPECT_NEAR(rs.number(QStringLiteral("fMonthDepreciation")), cents((1 - rate) * money / (years * 12)), 1e-6) << id;
        EXPECT_NEAR(money * 100, std::round(money * 100), 1e-6) << "whole cents " << id;
        const QDate account = rs.date(QStringLiteral("fAccountDate"));
        ASSERT_TRUE(account.isValid()) << id;
        // Depreciation begins the month after booking. Booked in 2024-05 with 60 months, it runs
        // from 2024-06 to 2029-05, both included. addMonths() shortens the day where a month lacks
        // it, so the 31st does not slip into a later month.
        EXPECT_EQ(rs.text(QStringLiteral("fStartDepreciationTime")), account.addMonths(1).toString(QStringLiteral("yyyy-MM"))) << id;
        EXPECT_EQ(rs.text(QStringLiteral("fEndDepreciationTime")), account.addMonths(months).toString(QStringLiteral("yyyy-MM"))) << id;
        // The fixed yyyy-MM form is needed by the text comparison of months further down.
        EXPECT_TRUE(month.match(rs.text(QStringLiteral("fNextDepreciationTime"))).hasMatch()) << id;
        const int done = int(rs.integer(QStringLiteral("fDepreciationSn")));
        // Months done and months remaining share out the whole life: 12 done of 60 leaves 48.
        EXPECT_EQ(done + rs.integer(QStringLiteral("fRemainMonth")), months) << id;
        // The two add up to the depreciable value, not the price, so fNAV leaves the residual
        // share out. For the 6000 above, 12 months give 1140 and leave 4560, together 5700. The
        // tolerance admits one cent of rounding.
        EXPECT_NEAR(rs.number(QStringLiteral("fTotalDepreciation")) + rs.number(QStringLiteral("fNAV")),
                    cents((1 - rate) * money), 0.011) << id;
        // Months written yyyy-MM sort as text in the order of time. With the last month 2029-05, a
        // next month of 2029-06 means the life has ended.
        const bool ended = rs.text(QStringLiteral("fNextDepreciationTime")) > rs.text(QStringLiteral("fEndDepreciationTime"));
        EXPECT_EQ(rs.text(QStringLiteral("fDepreciationEnd")), ended ? QStringLiteral("1") : QStringLiteral("0")) << id;
        // The last month of an ended life took what the monthly amounts left.
        if (ended && months > 0) {
            // Compared exactly, as Money, with no tolerance. 1000 without residual over 36 months
            // is 27.78 a month; 35 of them make 972.30, so the last month must take 27.70 to land
            // on 1000 and not on 1000.08.
            EXPECT_EQ(Money::fromValue(rs.value(QStringLiteral("fTotalDepreciation"))),
                      DepreciableValue(Money::fromValue(rs.value(QStringLiteral("fMoney"))), rate)) << id;
        }
    }
}

TEST_P(SampleDataTest, NoTextIsMisreadAndMoneyIsInWholeCents)
{
    // The list of tables comes from the engine's own catalogue, so a table added later is examined
    // without being named here.
    const QString tablesSql = isSqlite()
        ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")
        : QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema() "
                         "AND table_type = 'BASE TABLE'");
    const QStringList tables = column(db().query(tablesSql));
    // Guards against a catalogue query that finds next to nothing, which would let the loop pass
    // unused.
    ASSERT_GT(tables.size(), 10);
    int texts = 0;
    for (const QString& table : tables) {
        const Recordset rs = db().query(QStringLiteral("SELECT * FROM %1").arg(table));
        ASSERT_TRUE(rs.isOpen()) << table.toStdString() << ": " << rs.error().toStdString();
        for (int r = 0; r < rs.recordCount(); ++r)
            for (int c = 0; c < rs.fieldCount(); ++c) {
                const QVariant v = rs.valueAt(r, c);
                // Only values that arrive as text can be misread; numbers, dates and NULLs of
                // other types are passed over.
                if (v.typeId() != QMetaType::QString)
                    continue;
                ++texts;
                EXPECT_FALSE(isMojibake(v.toString()))
                    << table.toStdString() << "." << rs.fieldName(c).toStdString() << ": " << v.toString().toStdString();
            }
    }
    // Shows that the loop really met texts; otherwise a change in how values are typed could skip
    // them all unnoticed.
    EXPECT_GT(texts, 1000);
    // Chairs and cabinets carry their Chinese model names as written.
    EXPECT_GT(db().scalar(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock WHERE fSpecMod IN (?, ?, ?, ?)"),
                          {QStringLiteral("网背"), QStringLiteral("皮面"), QStringLiteral("四门"), QStringLiteral("双门")})
                  .toInt(), 0);

    // Every amount reads back as cents, whatever the engine stores (prices of
    // consumables may carry a third decimal and are left out).
    const QRegularExpression centsText(QStringLiteral("^-?\\d+(\\.\\d{1,2})?$"));
    // A query may fix its row count or give -1 when the number of bills is free to change; both
    // kinds must still return at least one row.
    const struct {
        const char* select;
        int rows;  // -1: any number
    } amounts[] = {
        {"SELECT fMoney, fRemainPrice, fMonthDepreciation, fTotalDepreciation, fNAV FROM tAssetsStock", 315},
        {"SELECT fCost FROM tAssetQuitDet", -1},
        {"SELECT fCost FROM tAssetQuitApplyDet", -1},
        {"SELECT fMoney FROM tRepair WHERE fMoney IS NOT NULL", -1},
        {"SELECT fMoney, fMonthDepreciation, fTotalDepreciation FROM tBalance", -1},
    };
    for (const auto& a : amounts) {
        const Recordset money = db().query(QString::fromLatin1(a.select));
        ASSERT_TRUE(money.isOpen()) << a.select;
        EXPECT_GT(money.recordCount(), 0) << a.select;
        if (a.rows >= 0)
            EXPECT_EQ(money.recordCount(), a.rows) << a.select;
        // The text of the value is matched, not a rounded number: 12, 12.5 and 12.50 pass, while
        // 12.345 or 0.30000000000000004 fails. The pattern wants at least one digit, which is why
        // repairs without an amount are left out by their query.
        for (int r = 0; r < money.recordCount(); ++r)
            for (int c = 0; c < money.fieldCount(); ++c)
                EXPECT_TRUE(centsText.match(money.textAt(r, c)).hasMatch())
                    << a.select << ": " << money.fieldName(c).toStdString() << " = " << money.textAt(r, c).toStdString();
    }
}

TEST_P(SampleDataTest, UsersAndGroupsShipWithHashedPasswords)
{
    // A group's rights string has one character per row of this catalogue, so its row count is the
    // length expected of both groups below.
    const int catalogue = count(QStringLiteral("auth_flg_dscp"));
    const Recordset groups = db().query(QStringLiteral("SELECT usr_gp_id, Usr_Gp_Name, auth_flg FROM usr_gp ORDER BY usr_gp_id"));
    ASSERT_EQ(groups.recordCount(), 2);
    EXPECT_EQ(groups.textAt(0, 0), QStringLiteral("Administrators"));
    EXPECT_EQ(groups.textAt(0, 1), QStringLiteral("系统管理员"));
    // The administrators hold a 1 in every place. A row added to the catalogue needs another
    // character in both groups' strings.
    EXPECT_EQ(groups.textAt(0, 2), QString(catalogue, QLatin1Char('1')));
    EXPECT_EQ(groups.textAt(1, 2).size(), catalogue);
    EXPECT_TRUE(groups.textAt(1, 2).contains(QLatin1Char('0'))) << "the operators' group is restricted";
    const Recordset users = db().query(QStringLiteral("SELECT userid, usr_gp_id, name, pwd FROM userid ORDER BY userid"));
    // Fatal, as rows 0 and 1 are read by number; the order by userid puts admin before demo.
    ASSERT_EQ(users.recordCount(), 2);
    EXPECT_EQ(users.textAt(0, 0), QStringLiteral("admin"));
    EXPECT_EQ(users.textAt(0, 1), QStringLiteral("Administrators"));
    EXPECT_EQ(users.textAt(0, 2), QStringLiteral("系统管理员"));
    EXPECT_EQ(users.textAt(1, 0), QStringLiteral("demo"));
    EXPECT_EQ(users.textAt(1, 1), QStringLiteral("Operators"));
    // Each signs in with its documented password (its id), kept only as a salted hash.
    for (int r = 0; r < 2; ++r) {
        const QByteArray stored = users.textAt(r, 3).toLatin1();
        const QByteArray password = users.textAt(r, 0).toLatin1();
        // The password must not appear in readable form anywhere within the stored text.
        EXPECT_FALSE(stored.contains(password));
        // libsodium has to be initialised before use; it returns 1 when that was done already and
        // -1 on failure, so anything from 0 up is good.
        ASSERT_GE(sodium_init(), 0);
        // Returns 0 on a match. The salt and the cost settings are part of the stored text, so
        // hashing the password again and comparing the texts would not work.
        EXPECT_EQ(crypto_pwhash_str_verify(stored.constData(), password.constData(), size_t(password.size())), 0)
            << users.textAt(r, 0).toStdString();
    }
    // One operation-rights row per group and catalogue row that carries them.
    const int operationRows = db().scalar(QStringLiteral("SELECT COUNT(*) FROM auth_flg_dscp WHERE IsOperateAuth = '1'")).toInt();
    // Two groups, so each catalogue row marked for operation rights needs two rows here.
    EXPECT_EQ(count(QStringLiteral("UsrGp_Auth")), 2 * operationRows);
    // Eight places of 0 or 1, no more and no fewer, whichever group and row they belong to.
    for (const QString& rights : column(db().query(QStringLiteral("SELECT OperateAuth_flg FROM UsrGp_Auth"))))
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[01]{8}$")).match(rights).hasMatch());
}

TEMVORA_INSTANTIATE_DB_TEST(SampleDataTest);

// The large kind: the same base data and as many assets as asked.
class LargeDataTest : public test::DbTest {
protected:
    dbsetup::DatabaseKind kind() const override { return dbsetup::DatabaseKind::Large; }
};

TEST_P(LargeDataTest, HasTheAskedNumberOfAssetsWithUniqueBarcodes)
{
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock")).toInt(), 2000); // the fixture's count
    // As many different barcodes as assets means that none occurs twice.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(DISTINCT fBarCode) FROM tAssetsStock")).toInt(), 2000);
    // The counter holds the last number given out, so after 2000 assets it stands at 2000 and the
    // next draw takes 2001.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT SN_Index FROM T_SysNo WHERE lower(SN_TableName) = lower(?)"),
                          {QStringLiteral("tAssetsStock")}).toInt(), 2000);
    // The view's joins must neither drop an asset nor return one twice.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM v_AssetsStock")).toInt(), 2000);
    // Read whole, across the result set's storage blocks, rows stay in order.
    const Recordset rs = db().query(QStringLiteral("SELECT fAssetId, fBarCode FROM v_AssetsStock ORDER BY fAssetId"));
    ASSERT_EQ(rs.recordCount(), 2000);
    // Strictly ascending, so a repeated row fails as well as one out of place. Fatal, to stop at
    // the first break instead of reporting up to 1999 of them.
    for (int r = 1; r < rs.recordCount(); ++r)
        ASSERT_LT(rs.textAt(r - 1, 0), rs.textAt(r, 0)) << r;
    EXPECT_EQ(rs.textAt(1999, 0), db().scalar(QStringLiteral("SELECT MAX(fAssetId) FROM tAssetsStock")).toString());
    // Looks up a row from the middle by its id, to show that its two columns still belong to the
    // same asset.
    EXPECT_EQ(rs.textAt(1024, 1), db().scalar(QStringLiteral("SELECT fBarCode FROM tAssetsStock WHERE fAssetId = ?"),
                                              {rs.textAt(1024, 0)}).toString());
}

// The register's lent assets are lent by bills, as on a register the program kept:
// a workstation returning one finds its lending.
TEST_P(LargeDataTest, EveryLentAssetStandsOnOneOpenLending)
{
    const int lent = db().scalar(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock WHERE fStatusFlag = '2'")).toInt();
    // With no lent assets the two checks below would hold for an empty register.
    EXPECT_GT(lent, 0);
    // Counts lent assets whose open lendings are not exactly one, so both a missing lending and a
    // second one are caught.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock a WHERE a.fStatusFlag = '2' AND 1 <> "
                                         "(SELECT COUNT(*) FROM tLendReport r WHERE r.fAssetId = a.fAssetId AND r.fReturnFlag = 0)"))
                  .toInt(),
              0);
    // The reverse: an open lending of an asset that is not marked as lent would push this total
    // above the number of lent assets.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM tLendReport WHERE fReturnFlag = 0")).toInt(), lent);
}

TEMVORA_INSTANTIATE_DB_TEST(LargeDataTest);

// Reproducibility: the same seed and day give the same database, another seed
// another one.
namespace {
// Hashes all values of v_AssetsStock as text; what the view does not show has no part in the
// digest. If the file cannot be opened the result is empty, and the failure is already recorded,
// so two empty digests cannot make a test pass.
QByteArray digestOf(const QString& file)
{
    ConnectionSettings s;
    s.sqliteFile = file;
    QString error;
    ConnectionPtr conn = Connection::open(s, &error);
    EXPECT_TRUE(conn) << error.toStdString();
    if (!conn)
        return {};
    // Sorted by id, since without an order the engine could return equal data in different
    // sequences and change the digest.
    const Recordset rs = conn->query(QStringLiteral("SELECT * FROM v_AssetsStock ORDER BY fAssetId"));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The separator after each value keeps the borders between fields: "ab", "c" and "a", "bc"
    // would otherwise feed the same bytes to the hash.
    for (int r = 0; r < rs.recordCount(); ++r)
        for (int c = 0; c < rs.fieldCount(); ++c)
            hash.addData((rs.textAt(r, c) + QLatin1Char('\x1f')).toUtf8());
    return hash.result();
}
} // namespace

TEST(SampleDataBuild, IsReproducibleFromSeedAndDay)
{
    QTemporaryDir dir;
    dbsetup::BuildOptions options;
    options.kind = dbsetup::DatabaseKind::Demo;
    // The day is an input of the build like the seed. Fixing it keeps all three builds on the same
    // day, even when the run passes midnight.
    options.today = QDate(2024, 5, 10);
    QString error;
    ASSERT_TRUE(dbsetup::BuildSqliteDatabase(dir.filePath(QStringLiteral("a.dat")), options, &error)) << error.toStdString();
    ASSERT_TRUE(dbsetup::BuildSqliteDatabase(dir.filePath(QStringLiteral("b.dat")), options, &error)) << error.toStdString();
    // The only option that changes before the third build, so a different digest must come from
    // the seed.
    options.seed += 1;
    ASSERT_TRUE(dbsetup::BuildSqliteDatabase(dir.filePath(QStringLiteral("c.dat")), options, &error)) << error.toStdString();
    const QByteArray a = digestOf(dir.filePath(QStringLiteral("a.dat")));
    EXPECT_EQ(a, digestOf(dir.filePath(QStringLiteral("b.dat"))));
    EXPECT_NE(a, digestOf(dir.filePath(QStringLiteral("c.dat"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("a.dat.part")))) << "the working file is moved into place";
}

TEST(SampleDataBuild, AFailedBuildLeavesNoFileBehind)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("x.dat"));
    dbsetup::BuildOptions options;
    options.kind = dbsetup::DatabaseKind::Demo;
    // A progress callback that breaks the build midway: the build must fail.
    options.progress = [&](const QString& step) {
        // Must equal the step name the build reports. If that name changes, nothing is broken, the
        // build succeeds and the expectation of failure below no longer holds.
        if (step == QLatin1String("sample data")) {
            ConnectionSettings s;
            // The build works on the name with .part added, so that is the file to damage; the
            // final name does not exist at this point.
            s.sqliteFile = file + QStringLiteral(".part");
            // A second connection that lives only for this block, so it is closed again before the
            // build goes on.
            ConnectionPtr other = Connection::open(s);
            // A failed ASSERT leaves the callback, not the test; the build then carries on.
            ASSERT_TRUE(other);
            // The views go first and then the table, which leaves the following steps without the
            // place their assets belong in.
            ASSERT_TRUE(other->execRaw(QStringLiteral("DROP VIEW v_AssetsStockBase")));
            ASSERT_TRUE(other->execRaw(QStringLiteral("DROP VIEW v_AssetsStock")));
            ASSERT_TRUE(other->execRaw(QStringLiteral("DROP TABLE tAssetsStock")));
        }
    };
    QString error;
    EXPECT_FALSE(dbsetup::BuildSqliteDatabase(file, options, &error));
    // A failed build has to say why, not just return false.
    EXPECT_FALSE(error.isEmpty());
    // Neither the finished name nor the working file may remain, so a later run cannot mistake a
    // half-built database for a good one.
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".part")));
}
