// A database with three small code trees, six assets and two stock checks written
// straight into it, for the tests of the stock-check list, manual counting and
// the two reports. The figures the tests expect are counted by hand from the rows
// below.
//
//   categories  S01 电脑 (A.S01) > S03 笔记本 (A.S01.S03); S02 家具 (A.S02)
//   departments D01 行政部 > D03 分部; D02 财务部
//   sites       T01 一号楼 > T02 二层; T03 仓库
//
//   asset  category dept  money number | check C1: book site, found site, status
//   X1     S01      D01   100   1      | T01  T01  "0"
//   X2     S03      D03   200   2      | T02  ""   "1"
//   X3     S03      D02   300   1      | T02  T03  "0"
//   X4     S02      D02   400   1      | T03  ""   NULL
//   X5     S02      D01   500   3      | T01  T01  "2"
//   X6     (none)   D01    50   1      | T03  T03  ""
//   check C2 (closed, 2024-05-10, user u2): X1 at T01, status "0".
//   check C1: title "年度盘点", 2024-02-15, user u1, open.
#pragma once

#include "MessageRecorder.h"
#include "TestDb.h"
#include "core/Globals.h"
#include "core/ResText.h"
#include "core/SystemSettings.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <memory>

namespace temvora::test {

// Gives a test body a known set of stock-check rows and a recorder for message boxes. SetUp lets
// DbTest prepare the database, sets the program-wide user, language and sort values, empties six
// tables and fills them from literal arrays, with addCheck writing the check headers. The body
// then works through db(), reads figures with count(), and queues answers or reads texts through
// boxes. A derived fixture calls this SetUp first, stops if it skipped or failed, and calls this
// TearDown last, because boxes and the database end there.
class StockCheckDbTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so the
        // state has to be asked for here before the database is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        boxes = std::make_unique<MessageRecorder>();
        // These globals outlive a single test, so they are set afresh here; a test that switches
        // IsEnglish or the run language cannot colour the next one.
        CurrentUserId = QStringLiteral("admin");
        CurrentUserName = QStringLiteral("管理员");
        IsEnglish = false;
        SetRunLanguage(UiLanguage::Chinese);
        SystemSettings.DepartmentSort = 0;
        SystemSettings.StoreSiteSort = 0;
        // Table names cannot be bound as parameters, so they are put into the text. The userid
        // table is not in this list: its two users are added at the end to whatever it holds.
        for (const char* table : {"tDepartment", "tStoreSite", "tStyle", "tAssetsStock", "tStockCheck", "tStockCheckDet"})
            ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table))));
        // The path column follows two conventions. A tStyle path ends with the node's own code and
        // no dot (S03: A.S01.S03), while departments and sites store just the ancestors with a
        // closing dot (D03 under D01: A.D01.).
        const struct {
            const char* table;
            const char* idColumn;
            const char* noColumn;
            const char* nameColumn;
            const char* id;
            const char* name;
            const char* parent;
            const char* path;
        } nodes[] = {
            {"tStyle", "fStyleID", "fStyleNo", "fStyleName", "S01", "电脑", "A", "A.S01"},
            {"tStyle", "fStyleID", "fStyleNo", "fStyleName", "S03", "笔记本", "S01", "A.S01.S03"},
            {"tStyle", "fStyleID", "fStyleNo", "fStyleName", "S02", "家具", "A", "A.S02"},
            {"tDepartment", "fDepartID", "fDepartNo", "fDepartName", "D01", "行政部", "A", "A."},
            {"tDepartment", "fDepartID", "fDepartNo", "fDepartName", "D03", "分部", "D01", "A.D01."},
            {"tDepartment", "fDepartID", "fDepartNo", "fDepartName", "D02", "财务部", "A", "A."},
            {"tStoreSite", "fStoreID", "fStoreSiteNo", "fStoreSiteName", "T01", "一号楼", "A", "A."},
            {"tStoreSite", "fStoreID", "fStoreSiteNo", "fStoreSiteName", "T02", "二层", "T01", "A.T01."},
            {"tStoreSite", "fStoreID", "fStoreSiteNo", "fStoreSiteName", "T03", "仓库", "A", "A."},
        };
        // The number column gets "N" plus the id, so site T01 has the number NT01. That keeps
        // number and id distinguishable when a test reads a site box.
        for (const auto& n : nodes)
            ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO %1 (%2, %3, %4, fParentID, fParentIDPath) "
                                                 "VALUES (?, ?, ?, ?, ?)")
                                      .arg(QLatin1String(n.table), QLatin1String(n.idColumn),
                                           QLatin1String(n.noColumn), QLatin1String(n.nameColumn)),
                                  {QString::fromUtf8(n.id), QStringLiteral("N") + QString::fromUtf8(n.id),
                                   QString::fromUtf8(n.name), QString::fromUtf8(n.parent), QString::fromUtf8(n.path)}))
                << db().lastError().toStdString();
        const struct {
            const char* id;
            const char* style;
            const char* depart;
            double money;
            int number;
        } assets[] = {
            {"X1", "S01", "D01", 100, 1}, {"X2", "S03", "D03", 200, 2}, {"X3", "S03", "D02", 300, 1},
            {"X4", "S02", "D02", 400, 1}, {"X5", "S02", "D01", 500, 3}, {"X6", nullptr, "D01", 50, 1},
        };
        // Bar codes are "BC-" plus the asset id, which is what the detail report tests look for. A
        // nullptr style is bound as a null string value, so X6 has no category at all rather than
        // an empty one.
        for (const auto& a : assets)
            ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tAssetsStock (fAssetId, fBarCode, fModSpec, fStyleId, "
                                                 "fDepartId, fMoney, fNumber) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                                  {QString::fromLatin1(a.id), QStringLiteral("BC-") + QString::fromLatin1(a.id),
                                   QStringLiteral("资产") + QString::fromLatin1(a.id),
                                   a.style ? QVariant(QString::fromLatin1(a.style)) : QVariant(QMetaType(QMetaType::QString)),
                                   QString::fromLatin1(a.depart), a.money, a.number}))
                << db().lastError().toStdString();
        addCheck("C1", "年度盘点", "第一次", QDate(2024, 2, 15), "u1", "张三", 0);
        addCheck("C2", "季度盘点", "第二次", QDate(2024, 5, 10), "u2", "李四", 1);
        // An empty found site or status is stored as an empty string, whereas nullptr becomes
        // NULL. R4 and R6 keep these two kinds of "no status" apart: X4 has NULL, X6 has "".
        const struct {
            const char* sub;
            const char* check;
            const char* asset;
            const char* book;
            const char* found;
            const char* status; // nullptr: NULL
        } rows[] = {
            {"R1", "C1", "X1", "T01", "T01", "0"}, {"R2", "C1", "X2", "T02", "", "1"},
            {"R3", "C1", "X3", "T02", "T03", "0"}, {"R4", "C1", "X4", "T03", "", nullptr},
            {"R5", "C1", "X5", "T01", "T01", "2"}, {"R6", "C1", "X6", "T03", "T03", ""},
            {"R7", "C2", "X1", "T01", "T01", "0"},
        };
        for (const auto& r : rows)
            ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tStockCheckDet (fSubCheckID, fCheckID, fAssetID, "
                                                 "fStoreId_theory, fStoreId_Actual, fStatus) VALUES (?, ?, ?, ?, ?, ?)"),
                                  {QString::fromLatin1(r.sub), QString::fromLatin1(r.check), QString::fromLatin1(r.asset),
                                   QString::fromLatin1(r.book), QString::fromLatin1(r.found),
                                   r.status ? QVariant(QString::fromLatin1(r.status)) : QVariant(QMetaType(QMetaType::QString))}))
                << db().lastError().toStdString();
        // Comparing with a QByteArray compares the characters; two plain char pointers would be
        // compared by address.
        for (const char* user : {"u1", "u2"})
            ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO userid (userid, name) VALUES (?, ?)"),
                                  {QString::fromLatin1(user), user == QByteArray("u1") ? QStringLiteral("张三")
                                                                                       : QStringLiteral("李四")}));
    }
    void TearDown() override
    {
        // Released before the database goes down. After a skipped set-up the pointer is still
        // null, and reset() on it does nothing.
        boxes.reset();
        DbTest::TearDown();
    }

    // A failed assertion leaves this helper but not SetUp; the failure is still recorded for the
    // test. The date passes through the dialect so that it is bound in the form the engine in use
    // expects.
    void addCheck(const char* id, const char* title, const char* name, const QDate& date, const char* userId,
                  const char* userName, int isOver)
    {
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tStockCheck (fCheckID, fMainTitle, fName, fDate, fUserID, "
                                             "fUserName, fIsOver) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                              {QString::fromLatin1(id), QString::fromUtf8(title), QString::fromUtf8(name),
                               db().dialect().dateParam(date), QString::fromLatin1(userId),
                               QString::fromUtf8(userName), isOver}))
            << db().lastError().toStdString();
    }
    // Meant for statements that yield one number, such as COUNT(*); a value that does not convert
    // to an integer comes back as 0.
    int count(const QString& sql, const QVariantList& values = {})
    {
        return db().scalar(sql, values).toInt();
    }

    std::unique_ptr<MessageRecorder> boxes;
};

} // namespace temvora::test
