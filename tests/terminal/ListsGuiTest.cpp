// The department, site and user lists for the terminal, on both engines: listed
// through the condition builder, written as fixed-width GBK lines that Python's
// codec reads back, refused when empty, and sent through the simulator.
#include "GbkChecker.h"
#include "MessageRecorder.h"
#include "SimRun.h"
#include "TestDb.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "grid/SpreadGrid.h"
#include "grid/mod_SpreadGrid.h"
#include "kestrup/Kestrup.h"
#include "terminal/Ht470.h"
#include "terminal/NlsRapi.h"
#include "terminal/TerminalLists.h"
#include "terminal/TerminalSettings.h"
#include "terminal/StockCheckFiles.h"
#include "terminal/TerminalTransfer.h"
#include "linkctl/Pravlink.h"
#include "core/ResText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QPushButton>
#include <algorithm>
#include <gtest/gtest.h>

using namespace temvora;

namespace {

// Seeds four departments whose numbers and names sit at or over the edges of the 20-byte and
// 50-byte columns. D02 goes in before D01, so a list in insertion order would not pass for one in
// number order.
class TerminalListsTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it is
        // checked again here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(QDir(home()).mkpath(QStringLiteral("HT470Cache")));
        const struct { const char* id; const char* no; QString name; } departs[] = {
            {"1", "D02", QStringLiteral("信息部")},
            {"2", "D01", QStringLiteral("喆") + QString(25, QChar(u'镕'))},   // 52 bytes: cut to 50
            {"3", "D03", QStringLiteral("A") + QString(25, QChar(u'堃'))},     // 51 bytes: 49 and a blank
            {"4", "D0400000000000000000X", QStringLiteral("后勤")},             // a 21-byte number
        };
        for (const auto& d : departs)
            ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tDepartment (fDepartID, fDepartNo, fDepartName, "
                                                 "fParentID, fParentIDPath) VALUES (?, ?, ?, 'A', 'A.')"),
                                  {QString::fromLatin1(d.id), QString::fromLatin1(d.no), d.name}));
    }
};

// Collects one column from top to bottom. Grid rows count from 1, and GetSpreadCell takes the
// column before the row.
QStringList column(SpreadGrid& grid, int col)
{
    QStringList out;
    for (int row = 1; row <= grid.maxRows(); ++row)
        out << GetSpreadCell(grid, col, row).toString();
    return out;
}

} // namespace

// Tries an export of the empty list, then searches, exports to a chosen folder and has Python
// measure the file. Each line is 70 bytes: 20 for the number and 50 for the name.
TEST_P(TerminalListsTest, DepartmentListIsSeventyGbkBytesALineInNumberOrder)
{
    if (IsSkipped())
        return;
    test::MessageRecorder boxes;
    frm_Comm_LoadOutDepart form;
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("导出部门"));
    EXPECT_EQ(form.fpSpread1->maxRows(), 0);

    // Exporting before listing would replace the terminal's list with nothing.
    form.strTerminal = QStringLiteral("WinCE");
    QTest::mouseClick(form.imgLoadOut, Qt::LeftButton);
    EXPECT_TRUE(boxes.contains(QStringLiteral("列表中没有数据，请先查询。")));
    EXPECT_FALSE(QFile::exists(Ht470CachePath(QStringLiteral("Department.txt"))));

    QTest::mouseClick(form.imgSearch, Qt::LeftButton);
    ASSERT_EQ(form.fpSpread1->maxRows(), 4);
    // Column 2 holds the department number; D01 was inserted second and must still come first.
    EXPECT_EQ(column(*form.fpSpread1, 2).first(), QStringLiteral("D01"));

    QTemporaryDir chosen;
    // The replacement answers with the temporary folder instead of asking. It holds chosen by
    // reference, so the previous chooser is put back straight after the click, before chosen goes
    // out of scope.
    const FolderChooser previous = SetFolderChooser([&](QWidget*, const QString&, const QString&) { return chosen.path(); });
    boxes.clear();
    QTest::mouseClick(form.imgLoadOut, Qt::LeftButton);
    SetFolderChooser(previous);
    EXPECT_TRUE(boxes.contains(QStringLiteral("导出完毕！")));
    // With the model set to WinCE the file goes to the chosen folder, and the cache folder must
    // stay without one.
    EXPECT_FALSE(QFile::exists(Ht470CachePath(QStringLiteral("Department.txt"))));

    const QString path = chosen.filePath(QStringLiteral("Department.txt"));
    // The exported file must be readable by neither the group nor others.
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    const test::GbkFile file = test::ReadGbkFile(path);
    ASSERT_TRUE(file.readable) << file.error.toStdString();
    EXPECT_TRUE(file.endsWithCrLf);
    ASSERT_EQ(file.lines.size(), 4u);
    for (const test::GbkLine& line : file.lines) {
        EXPECT_TRUE(line.ok);
        EXPECT_EQ(line.bytes, 70);
    }
    // The name is 2 + 25 * 2 = 52 bytes, so the last character goes and 2 + 24 * 2 = 50 remain,
    // with no blank added.
    EXPECT_EQ(file.lines[0].text, QStringLiteral("D01").leftJustified(20) + QStringLiteral("喆") + QString(24, QChar(u'镕')));
    EXPECT_EQ(file.lines[1].text.mid(0, 20), QStringLiteral("D02").leftJustified(20));
    // After the "A" 49 bytes remain, room for 24 double-byte characters; the 25th would be split,
    // so a blank fills byte 50. Cutting the text at character 20 is cutting at byte 20 here, as
    // the number is all single-byte.
    EXPECT_EQ(file.lines[2].text.mid(20), QStringLiteral("A") + QString(24, QChar(u'堃')) + QStringLiteral(" "));
    // The 21st byte of the number, the X, is dropped, so the name column still starts at byte 21.
    EXPECT_EQ(file.lines[3].text.left(20), QStringLiteral("D0400000000000000000"));
}

// Lists the users, sends them through the form's own button and reads what arrived in the
// simulator's folder. A line is 18 bytes: 10 for the id and 8 for the name.
TEST_P(TerminalListsTest, UserListReachesTheTerminalOverTheSerialLink)
{
    if (IsSkipped())
        return;
    test::MessageRecorder boxes;
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO userid (userid, usr_gp_id, name) VALUES (?, '01', ?)"),
                          {QStringLiteral("0007"), QStringLiteral("王喆")}));
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO userid (userid, usr_gp_id, name) VALUES (?, '01', ?)"),
                          {QStringLiteral("ABCDEFGHIJKL"), QStringLiteral("欧阳喆镕堃")}));

    QTemporaryDir terminal;
    const auto sim = test::StartTerminalSim(terminal.path());
    ASSERT_TRUE(sim);
    // The variable gives the device behind COM5, so its number has to agree with TerminalPort
    // below.
    qputenv("TEMVORA_COM5", QByteArray::fromStdString(sim->DevicePath()));
    TerminalLink = QStringLiteral("USB"); // the user list takes the serial link whatever is set
    TerminalPort = 5;
    TerminalBaudRate = 115200;

    frm_Comm_User form;
    form.show();
    QTest::mouseClick(form.imgSearch, Qt::LeftButton);
    QTest::mouseClick(form.imgLoadOut, Qt::LeftButton);
    // The simulator runs on its own thread; it is stopped before its folder is read.
    sim->Stop();
    // Cleared so that a later test does not open the pseudo-terminal of a simulator that is gone.
    qunsetenv("TEMVORA_COM5");

    EXPECT_TRUE(boxes.contains(QStringLiteral("用户表导出完毕!"))) << boxes.texts().join(QLatin1Char('|')).toStdString();
    const test::GbkFile file = test::ReadGbkFile(terminal.filePath(QStringLiteral("User.txt")));
    ASSERT_TRUE(file.readable) << file.error.toStdString();
    std::vector<QString> texts;
    for (const test::GbkLine& line : file.lines) {
        EXPECT_TRUE(line.ok);
        EXPECT_EQ(line.bytes, 18);
        texts.push_back(line.text);
    }
    // The shipped administrator may be listed too; ours are found by their ids.
    EXPECT_NE(std::find(texts.begin(), texts.end(), QStringLiteral("0007      王喆    ")), texts.end());
    // Both fields are cut: twelve letters to ten, and five double-byte characters (10 bytes) to
    // four (8 bytes).
    EXPECT_NE(std::find(texts.begin(), texts.end(), QStringLiteral("ABCDEFGHIJ欧阳喆镕")), texts.end());
}

// Names holding line breaks and tabs (typed, pasted or imported) reach every file
// the terminal reads as blanks: each file sent through the simulator over the
// serial link has one line a record, each line exactly its width.
TEST_P(TerminalListsTest, LineBreaksAndTabsInNamesLeaveOneRecordALineOnTheTerminal)
{
    if (IsSkipped())
        return;
    test::MessageRecorder boxes;
    // Each control character is to become one blank of its own: CR LF gives two, the tab one and
    // the final LF one, so the byte positions after them do not move.
    const QString name = QStringLiteral("笔记本\r\n电脑\t14寸\n");
    struct Insert {
        const char* sql;
        QVariantList values;
    };
    // The rows with id 9 are what asset 0000000005 points to, so its line carries the blanked
    // keeper, site and department too. Asset 0000000006 leaves those fields Null. Both belong to
    // check C1, which makes two lines in Assets.txt.
    const Insert inserts[] = {
        {"INSERT INTO tDepartment (fDepartID, fDepartNo, fDepartName, fParentID, fParentIDPath) VALUES ('9', ?, ?, 'A', 'A.')",
         {QStringLiteral("D\t09"), QStringLiteral("财务\r\n部")}},
        {"INSERT INTO tStoreSite (fStoreID, fStoreSiteNo, fStoreSiteName, fParentID, fParentIDPath) VALUES ('9', ?, ?, 'A', 'A.')",
         {QStringLiteral("S09"), QStringLiteral("一号\n仓库\r")}},
        {"INSERT INTO tKeeper (fKeepID, fKeeperNo, fKeeperName) VALUES ('9', 'K9', ?)", {QStringLiteral("张\t三")}},
        {"INSERT INTO userid (userid, usr_gp_id, name) VALUES (?, '01', ?)", {QStringLiteral("U\n9"), QStringLiteral("王\r\n喆")}},
        {"INSERT INTO tAssetsStock (fAssetId, fBarCode, fModSpec, fSerial, fKeeperId, fStoreSiteId, fDepartId) "
         "VALUES ('0000000005', 'BJ00000005', ?, ?, '9', '9', '9')",
         {name, QStringLiteral("SN\r\n5")}},
        {"INSERT INTO tAssetsStock (fAssetId, fBarCode, fModSpec) VALUES ('0000000006', 'BJ00000006', ?)", {name}},
        {"INSERT INTO tStockCheckDet (fSubCheckID, fCheckID, fAssetID) VALUES ('D1', 'C1', '0000000005')", {}},
        {"INSERT INTO tStockCheckDet (fSubCheckID, fCheckID, fAssetID) VALUES ('D2', 'C1', '0000000006')", {}},
    };
    // The statement and the database's own error are printed on failure, since one loop runs all
    // the inserts.
    for (const Insert& i : inserts)
        ASSERT_TRUE(db().exec(QString::fromUtf8(i.sql), i.values)) << i.sql << " " << db().lastError().toStdString();

    // Every file staged as the forms stage it, then sent in one transfer.
    QString error;
    int count = 0;
    ASSERT_TRUE(WriteStockCheckAssets(db(), QStringLiteral("C1"), Ht470CacheFolder(), &count, &error)) << error.toStdString();
    ASSERT_TRUE(WriteStockCheckFile(Ht470CachePath(QStringLiteral("CheckBase.txt")),
                                    StockCheckBaseBytes(QStringLiteral("年终\r\n盘点"), QStringLiteral("2026-12-17"), name),
                                    &error));
    frm_Comm_LoadOutSite sites;
    frm_Comm_LoadOutDepart departs;
    frm_Comm_User users;
    // The three forms are driven through their common base. Search comes first because the export
    // works on the listed rows and an empty list is refused.
    for (TerminalListForm* form : std::initializer_list<TerminalListForm*>{&sites, &departs, &users}) {
        form->Search();
        ASSERT_TRUE(form->WriteTerminalListFile(QString())) << form->objectName().toStdString();
    }
    QTemporaryDir terminal;
    const auto sim = test::StartTerminalSim(terminal.path());
    ASSERT_TRUE(sim);
    // Port 5 again, this time with the link set to COM, as the transfer is built here directly and
    // not by the user form.
    qputenv("TEMVORA_COM5", QByteArray::fromStdString(sim->DevicePath()));
    TerminalLink = QStringLiteral("COM");
    TerminalPort = 5;
    TerminalBaudRate = 115200;
    // The link control keeps state that its instances share, such as the last send progress, so it
    // is reset before a new one is made.
    Pravlink::ResetState();
    QWidget owner;
    Pravlink link(&owner);
    TerminalTransfer transfer(&owner, &link, QStringLiteral("HT470"));
    // The result is kept and asserted only after the simulator is stopped and the variable
    // cleared; a fatal assertion here would return before both.
    const bool sent = transfer.Send({QStringLiteral("Assets.txt"), QStringLiteral("CheckBase.txt"),
                                     QStringLiteral("Location.txt"), QStringLiteral("Department.txt"),
                                     QStringLiteral("User.txt")});
    sim->Stop();
    qunsetenv("TEMVORA_COM5");
    ASSERT_TRUE(sent) << boxes.texts().join(QLatin1Char('|')).toStdString();

    // The site, department and user tables may hold rows besides those inserted here, so the
    // expected number of lines is counted and not written down.
    auto rows = [&](const char* table) { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toInt(); };
    // The widths add up from the fields: 70 is 20 + 50, and 18 is 10 + 8. For the user, "U 9" is
    // padded to 10 bytes, then the name takes 2 + 2 + 2 bytes and its padding 2.
    const struct {
        const char* file;
        int records; // lines, the base file's empty last line among them
        int width;
        const char* holds; // a blanked field the file carries
    } files[] = {
        {"Assets.txt", 2, 172, "笔记本  电脑 14寸 "},
        {"CheckBase.txt", 2, 85, "年终  盘点"},
        {"Location.txt", rows("tStoreSite"), 70, "一号 仓库 "},
        {"Department.txt", rows("tDepartment"), 70, "财务  部"},
        {"User.txt", rows("userid"), 18, "U 9       王  喆"},
    };
    EXPECT_EQ(count, 2);
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        QFile raw(terminal.filePath(QString::fromUtf8(f.file)));
        ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        // The raw bytes are counted as well because the Python reader splits only at the CR LF
        // pair: a lone CR or LF left in a field would not show in its line count. One of each per
        // record leaves no room for a stray one.
        EXPECT_EQ(bytes.count('\n'), f.records);
        EXPECT_EQ(bytes.count('\r'), f.records);
        const test::GbkFile file = test::ReadGbkFile(raw.fileName());
        ASSERT_TRUE(file.readable) << file.error.toStdString();
        ASSERT_EQ(int(file.lines.size()), f.records);
        // The other rows of a table need not carry the blanked field; one line that does is
        // enough.
        bool holds = false;
        for (size_t i = 0; i < file.lines.size(); ++i) {
            EXPECT_TRUE(file.lines[i].ok);
            // CheckBase.txt is one 85-byte line followed by an empty one, so its second line is
            // expected at 0 bytes.
            const bool emptyLast = QByteArray(f.file) == "CheckBase.txt" && i == 1;
            EXPECT_EQ(file.lines[i].bytes, emptyLast ? 0 : f.width) << file.lines[i].text.toStdString();
            holds = holds || file.lines[i].text.contains(QString::fromUtf8(f.holds));
        }
        EXPECT_TRUE(holds) << f.holds;
    }
}

// The list forms and the settings dialogs in both languages into TEMVORA_RENDER_DIR,
// for a person to look at; without that variable there is nothing to do.
TEST_P(TerminalListsTest, RendersInBothLanguages)
{
    const QString dir = qEnvironmentVariable("TEMVORA_RENDER_DIR");
    // The image names carry the form and the language but not the engine, so a run on a second
    // engine would write over the same files; only the SQLite run draws them.
    if (IsSkipped() || dir.isEmpty() || !isSqlite())
        GTEST_SKIP() << "TEMVORA_RENDER_DIR not set";
    // The language is global state that later tests read, so it is remembered here and put back
    // after the loop.
    const bool wasEnglish = IsEnglish;
    // Shows the widget before grabbing it, and fails the test if the image cannot be saved in the
    // folder.
    auto save = [&](QWidget& w, const QString& name) {
        w.show();
        EXPECT_TRUE(w.grab().save(QDir(dir).filePath(name)));
    };
    for (const bool english : {false, true}) {
        // Both the flag and the run language are set before any form of this round is constructed.
        IsEnglish = english;
        SetRunLanguage(english ? UiLanguage::English : UiLanguage::Chinese);
        const QString lang = english ? QStringLiteral("en") : QStringLiteral("zh");
        frm_Comm_LoadOutDepart departs;
        // Only the department form is searched, so its image shows a filled list while the site
        // and user forms are drawn as they open.
        departs.imgSearch->click();
        save(departs, QStringLiteral("terminal-departs-%1.png").arg(lang));
        frm_Comm_LoadOutSite sites;
        save(sites, QStringLiteral("terminal-sites-%1.png").arg(lang));
        frm_Comm_User users;
        save(users, QStringLiteral("terminal-users-%1.png").arg(lang));
        frmTerminalSet settings;
        save(settings, QStringLiteral("terminal-set-%1.png").arg(lang));
        frmHT470Set ht470;
        save(ht470, QStringLiteral("terminal-ht470-%1.png").arg(lang));
    }
    IsEnglish = wasEnglish;
    SetRunLanguage(wasEnglish ? UiLanguage::English : UiLanguage::Chinese);
}

TEMVORA_INSTANTIATE_DB_TEST(TerminalListsTest);
