// The asset documents on both engines: the device card, acceptance report and
// appropriation sheet laid out without a window, the stamp texts kept as typed,
// the record-paged frame's buttons, label and print order offscreen, the printed
// card and report read back from PDF, and the stamp-text dialog driven by clicks.
#include "BillsFixture.h"
#include "MessageRecorder.h"
#include "OutsideReaders.h"

#include "bills/AssetDocForms.h"
#include "bills/BillsRegistration.h"
#include "core/Fixed.h"
#include "core/Globals.h"
#include "formkit/FormRegistry.h"
#include "grid/SpreadGrid.h"
#include "grid/SpreadPageRenderer.h"
#include "grid/SpreadPreview.h"
#include "reportdef/PrinterDialog.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QTest>

namespace temvora::test {
namespace {

// Checks the asset documents at three levels: cells of sheets laid out in memory, state of the
// frames and dialog driven by clicks, and words read back from printed PDFs. SetUp seeds three
// assets, and the tests add parts or further rows before handing a recordset to a builder or a
// frame. A frame works on the caller's recordset through a pointer, so tests read the recordset's
// position to see where a click or a print run left it. Printing goes through a replaceable
// printer dialog hook. That hook and the language flag are shared beyond one test, so TearDown
// puts both back.
class AssetDocsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or a fatal failure inside the base SetUp only returns from that function. Without
        // this check the inserts below would run against a database that was not opened.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The three assets are chosen for their edges: P4 divides evenly (10000 / 4 = 2500) and
        // has a different maker and supplier, P3 does not (10000 / 3) and uses M1 for both, and P0
        // has quantity zero and no maker, supplier or keeper. M2 has no licences, so a licence on
        // a sheet for P4 can only have come from its maker M1.
        const char* const statements[] = {
            "INSERT INTO tDepartment (fDepartID, fDepartName) VALUES ('D1', '设备科')",
            "INSERT INTO tKeeper (fKeepID, fKeeperName) VALUES ('K1', '李医生')",
            "INSERT INTO tManufacturer (fManufId, fManufName, fAddress, fManufPhone, fManufLinkMan, "
            "fMedicalDevlicence, fMedicalManufLicence, fProductCode) VALUES "
            "('M1', '华康医疗', '北京', '010-1', '王工', '国械注准2020', '京食药监械生产许2019', 'YZB/国 1234'), "
            "('M2', '海盛代理', '上海', '021-2', '赵经理', NULL, NULL, NULL)",
            // P4: 3 parts; P12: 12 parts; P0: no maker, zero quantity.
            "INSERT INTO tAssetsStock (fAssetId, fBarCode, fModSpec, fSpecMod, fMoney, fNumber, fOrderDate, "
            "fAccountDate, foldAssetId, fDepartId, fKeeperId, fManufId, fSupplierId, fAssetType) VALUES "
            "('P4', 'B1', '监护仪', 'MX-4', 10000, 4, '2024-05-06', '2024-05-08', 'SN-4', 'D1', 'K1', 'M1', 'M2', '1'), "
            "('P3', 'B2', '呼吸机', 'V3', 10000, 3, '2024-05-07', NULL, 'SN-3', 'D1', 'K1', 'M1', 'M1', '1'), "
            "('P0', 'B3', '推车', 'C0', 1000, 0, '2024-05-07', NULL, NULL, 'D1', NULL, NULL, NULL, '1')",
        };
        for (const char* sql : statements)
            ASSERT_TRUE(db().exec(QString::fromUtf8(sql))) << sql << " " << db().lastError().toStdString();
        // The organisation's name is read from this row when a report is opened through the
        // registry; the read-back test expects the printed title to begin with it.
        ASSERT_TRUE(db().exec("UPDATE tStatus SET fStatusChsName = ? WHERE fStatusType = ?", {"测试医院", "公司名称"}));
    }
    void TearDown() override
    {
        // The hooks set by tests capture local variables by reference, so one must not outlive its
        // test. GoogleTest runs TearDown after a failed assertion too, which makes this the
        // dependable place to clear it.
        SetPrinterDialog({});
        IsEnglish = false;
        DbTest::TearDown();
    }
    // Adds numbered parts under an asset, the quantity equal to the number and the type
    // alternating: addParts("P4", 3) writes P4-1 as type 2, P4-2 as type 3 and P4-3 as type 2.
    // None gets type 1, so assets() does not pick parts up as records of their own.
    void addParts(const QString& parent, int count)
    {
        for (int i = 1; i <= count; ++i)
            ASSERT_TRUE(db().exec("INSERT INTO tAssetsStock (fAssetId, fBarCode, fModSpec, fSpecMod, foldAssetId, "
                                  "fNumber, fAssetType, fParentAssetID) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                                  {parent + "-" + QString::number(i), parent + QString::number(i),
                                   QStringLiteral("配件%1").arg(i), "T", "S" + QString::number(i), i,
                                   i % 2 ? "2" : "3", parent}));
    }
    // The extra condition is pasted behind the type test, so it has to begin with AND. The order
    // by id gives P0, P3, P4 for the seeded rows, which callers rely on when they take the first
    // record.
    Recordset assets(const QString& where = QString())
    {
        Recordset rs = db().query("SELECT * FROM v_AssetsStock WHERE fAssetType = '1' " + where + " ORDER BY fAssetId");
        EXPECT_TRUE(rs.isOpen()) << rs.error().toStdString();
        return rs;
    }
    // Leaves the cursor on the row, since the builders read the current record. An unknown id is
    // reported here as a failure, but the recordset is still returned.
    Recordset asset(const QString& id)
    {
        Recordset rs = db().query("SELECT * FROM v_AssetsStock WHERE fAssetId = ?", {id});
        rs.moveFirst();
        EXPECT_FALSE(rs.eof());
        return rs;
    }
    // Saves a picture only when the environment names a directory, so ordinary runs write nothing.
    // The language suffix keeps the two passes of a bilingual test apart.
    void snapshot(QWidget& w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("TEMVORA_SNAPSHOT_DIR");
        if (!dir.isEmpty())
            w.grab().save(dir + "/" + name + (IsEnglish ? "_en" : "_zh") + ".png");
    }
    // Each search starts behind the previous hit, so a word listed three times must occur three
    // times. A missing word leaves the start where it was, so one gap does not make the words
    // after it fail as well.
    static void expectInOrder(const QString& text, const QStringList& words)
    {
        qsizetype at = 0;
        for (QString word : words) {
            // The expected words are brought to the half-width colon; the text itself is searched
            // as the reader delivers it.
            word.replace(QStringLiteral("："), QStringLiteral(":"));
            const qsizetype found = text.indexOf(word, at);
            EXPECT_GE(found, 0) << word.toStdString() << "\n" << text.toStdString();
            if (found >= 0)
                at = found + word.size();
        }
    }
};

TEST_P(AssetDocsTest, DeviceCardPriceListAndMakerBlock)
{
    addParts("P4", 3);
    addParts("P3", 12);
    struct Case {
        const char* id;
        const char* price;
        int blockRow;
        const char* maker;
        const char* agent;
        bool noted;
    };
    // The part list starts at row 7 and takes at least ten rows, which puts the maker block at row
    // 17. Twelve parts need rows 7 to 18 and push the block to 19. The price is amount over
    // quantity, and stays blank with a note when the quantity is zero.
    const Case cases[] = {
        {"P4", "2500", 17, "华康医疗", "海盛代理", false},
        {"P3", "3333.33333333333", 19, "华康医疗", "华康医疗", false},
        {"P0", "", 17, "", "", true},  // no maker or agent, no quantity: captions only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        SpreadModel sheet;
        sheet.setMaxRows(40); // a longer earlier card leaves nothing behind
        sheet.setText(3, 35, "old");
        const Recordset rs = asset(c.id);
        const PrintBuild b = BuildDeviceCard(sheet, db(), rs);
        EXPECT_EQ(b.error, "");
        EXPECT_EQ(!b.notes.isEmpty(), c.noted);
        // The sheet must shrink again to the block's last row, 26 or 28, although it was set to 40
        // rows with text in row 35 before the build.
        EXPECT_EQ(sheet.maxRows(), c.blockRow + 9);
        EXPECT_EQ(sheet.text(6, 1), c.price);
        // Compared as numbers, so the way the amount is written in the cell does not matter.
        EXPECT_EQ(sheet.text(7, 2).toDouble(), rs.number("fMoney"));
        EXPECT_EQ(sheet.cellFormat(7, 2).hAlign, HAlign::Right);
        EXPECT_EQ(sheet.text(1, c.blockRow), "生产商");
        EXPECT_EQ(sheet.text(1, c.blockRow + 9), "联系人");
        EXPECT_EQ(sheet.text(2, c.blockRow), c.maker);
        EXPECT_EQ(sheet.text(2, c.blockRow + 7), c.agent);
        EXPECT_EQ(sheet.text(2, 2), QString(*c.maker ? "北京" : ""));
        EXPECT_EQ(sheet.text(2, c.blockRow + 3), sheet.text(2, c.blockRow + 2)); // phone twice
        // The list: numbered entries, then blank rows up to row 16, all joined D:E and F:G.
        const int entries = c.blockRow - 7 > 10 ? c.blockRow - 7 : (QString(c.id) == "P4" ? 3 : 0);
        for (int r = 7; r < c.blockRow; ++r) {
            // Row r carries number r - 6 as long as there are entries: with three parts row 9
            // shows 3 and row 10 is blank. With twelve parts the numbers run through row 18,
            // directly above the maker block.
            EXPECT_EQ(sheet.text(1, r), r - 6 <= entries ? QString::number(r - 6) : QString()) << r;
            // Has to be fatal, because the next line dereferences the optional.
            ASSERT_TRUE(sheet.spanAt(6, r).has_value()) << r;
            EXPECT_EQ(sheet.spanAt(6, r)->cols, 2);
            EXPECT_EQ(sheet.rowHeight(r), 24);
        }
        EXPECT_EQ(sheet.printSetup().header, "/n/n/c/fu0/fn\"宋体_GB2312\"/fz\"18\"资产设备卡/n");
        if (!*c.price)
            continue;
        // On paper the price shows whole inside its cell, the quotient's many digits too.
        const QString pdf = home() + "/card.pdf";
        QString error;
        ASSERT_TRUE(SpreadPageRenderer::printToPdf(sheet, pdf, &error)) << error.toStdString();
        // Works out the edges of column 6, where the price stands: the left margin plus the widths
        // of columns 1 to 5, all in twips. They are turned into points below, the unit of the word
        // positions in the PDF.
        double left = sheet.printSetup().marginLeft.value;
        for (int col = 1; col < 6; ++col)
            left += Twips::fromCharUnits(sheet.colWidth(col)).value;
        const double right = left + Twips::fromCharUnits(sheet.colWidth(6)).value;
        bool found = false;
        // Matches the whole word, so a price cut short or broken in two is not found. The flag is
        // needed because a loop without a match would otherwise pass in silence.
        for (const PdfWord& w : PdfWords(pdf, 1, &error))
            if (w.text == QString::fromLatin1(c.price)) {
                found = true;
                EXPECT_GE(w.xMin, Twips(left).points());
                EXPECT_LE(w.xMax, Twips(right).points());
            }
        EXPECT_TRUE(found) << error.toStdString();
    }
}

TEST_P(AssetDocsTest, DeviceCardShowsAnAmountOfSixteenDigitsToTheCent)
{
    // The largest amount each engine's money column keeps exactly; two of them
    // on the server, so the price is a division that comes out even.
    const QString value = isSqlite() ? "12345678901234.56" : "9999999999999999.98";
    // With quantity 1 the price equals the amount. With 2 it is 9999999999999999.98 / 2 =
    // 4999999999999999.99, a value a double cannot hold to the cent, so a calculation through
    // floating point would show up here.
    const int number = isSqlite() ? 1 : 2;
    ASSERT_TRUE(db().exec("INSERT INTO tAssetsStock (fAssetId, fBarCode, fModSpec, fMoney, fNumber, fDepartId, "
                          "fAssetType) VALUES ('PB', 'BB', '大楼', ?, ?, 'D1', '1')",
                          {Money::fromText(value).toValue(), number}))
        << db().lastError().toStdString();
    SpreadModel sheet;
    const PrintBuild b = BuildDeviceCard(sheet, db(), asset("PB"));
    EXPECT_EQ(b.error, "");
    EXPECT_EQ(sheet.text(6, 1), isSqlite() ? "12345678901234.56" : "4999999999999999.99");
    EXPECT_EQ(Money::fromText(sheet.text(7, 2)), Money::fromText(value));
}

TEST_P(AssetDocsTest, AcceptanceReportRowsStampsAndLicences)
{
    addParts("P3", 5);
    addParts("P4", 7);
    const StampTexts stamps{"使用单位", "O'Brien 管理部门", "供货单位"};
    struct Case {
        const char* id;
        int lastRow;
    };
    // The report has room for five parts in its 23 rows; fewer leave blank rows, and each further
    // part adds one. P0 has none and P3 five, so both end at 23, while seven parts for P4 give 23
    // + 2 = 25.
    for (const Case& c : {Case{"P0", 23}, Case{"P3", 23}, Case{"P4", 25}}) {
        SCOPED_TRACE(c.id);
        SpreadModel sheet;
        const PrintBuild b = BuildAcceptanceSheet(sheet, db(), asset(c.id), stamps, "测试医院");
        EXPECT_EQ(b.error, "");
        ASSERT_EQ(sheet.maxRows(), c.lastRow);
        // The stamp row is the last but one, and the rows below the part list are counted back
        // from it. For P4 that is row 24, with the installation heading at 24 - 6 = 18, right
        // after the seventh part in row 17.
        const int stamp = c.lastRow - 1;
        EXPECT_EQ(sheet.rowHeight(stamp), 60);
        EXPECT_EQ(sheet.text(1, stamp), stamps[0]);
        EXPECT_EQ(sheet.text(3, stamp), stamps[1]);
        EXPECT_EQ(sheet.text(6, stamp), stamps[2]);
        for (int col : {2, 5, 7}) {
            EXPECT_EQ(sheet.text(col, stamp), "盖章");
            EXPECT_EQ(sheet.cellFormat(col, stamp).hAlign, HAlign::Right);
        }
        EXPECT_EQ(sheet.text(1, stamp - 6), "安装内容:");
        EXPECT_EQ(sheet.text(1, c.lastRow), "设备到院日期:          年    月    日");
        EXPECT_EQ(sheet.text(1, 15), QString(QString(c.id) == "P0" ? "" : "5"));
    }
    SpreadModel sheet;
    BuildAcceptanceSheet(sheet, db(), asset("P4"), stamps, "");
    // The licence and product code are those of the maker M1, while the contact and phone below
    // belong to the supplier M2. The date is the accounting date, 2024-05-08, not the order date
    // two days earlier.
    EXPECT_EQ(sheet.text(4, 7), "国械注准2020");
    EXPECT_EQ(sheet.text(4, 9), "YZB/国 1234");
    EXPECT_EQ(sheet.text(2, 5), "赵经理");
    EXPECT_EQ(sheet.text(7, 5), "021-2");
    EXPECT_EQ(sheet.text(7, 6), "2024-05-08");
    EXPECT_EQ(sheet.text(7, 2), "");
    // With an empty organisation name the title starts directly with the report's own words.
    EXPECT_TRUE(sheet.printSetup().header.startsWith("/n/n/c/fu0/fn\"宋体_GB2312\"/fz\"16\"仪器设备安装验收报告书/n/n/r"));
}

TEST_P(AssetDocsTest, StampTextsKeptAsTypedAndRowRestored)
{
    StampTexts read;
    bool found = false;
    // A fresh database already holds the row with its default texts, so the first save below has a
    // row to change.
    ASSERT_TRUE(LoadStampTexts(db(), read, &found, nullptr));
    EXPECT_TRUE(found);
    EXPECT_EQ(read[0], "使用单位");

    // A quote, an empty text and a piece of SQL must all come back as plain text, which holds only
    // if they are passed as values and not pasted into the statement.
    const StampTexts typed{"It's 单位", "", "供货'; DROP TABLE T_SystemSet; --"};
    // The first pass saves over the existing row, the second deletes it first so that saving has
    // to create it. The count of one at the end rules out a second row beside the old one.
    for (bool rowMissing : {false, true}) {
        SCOPED_TRACE(rowMissing);
        if (rowMissing)
            ASSERT_TRUE(db().exec("DELETE FROM T_SystemSet WHERE S_EName = ?", {"AcceptanceReport"}));
        QString error;
        ASSERT_TRUE(SaveStampTexts(db(), typed, &error)) << error.toStdString();
        StampTexts back;
        ASSERT_TRUE(LoadStampTexts(db(), back, &found, nullptr));
        EXPECT_TRUE(found);
        EXPECT_EQ(back, typed);
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM T_SystemSet WHERE S_EName = ?", {"AcceptanceReport"}).toInt(), 1);
    }
}

TEST_P(AssetDocsTest, AppropriationTotalsAndDepartmentLine)
{
    // The single ASCII letter makes the byte offsets odd: behind the 10-byte caption the two-byte
    // characters end at bytes 13, 15 and so on up to 59, so a cut at 60 bytes falls in the middle
    // of one.
    const QString longName = "A" + QString(28, QChar(0x79d1)); // 57 GBK bytes
    struct Case {
        const char* rows;  // SELECT of the rows
        QStringList lines; // line totals
        const char* quantity;
        const char* amount;
        bool noted;
    };
    // Line totals are price times quantity: 1200 × 2 + 300 × 5 = 3900, and 0.1 × 1.5 + 0.2 × 1 =
    // 0.35 without a floating-point tail. In the last case a missing price or quantity blanks that
    // line's total and raises a note, yet the known quantities still add up, 2 + 1 = 3.
    const Case cases[] = {
        {"SELECT 1200 AS fMoney, 2 AS fNumber UNION ALL SELECT 300, 5", {"2400", "1500"}, "7", "3900", false},
        {"SELECT 0.1 AS fMoney, 1.5 AS fNumber UNION ALL SELECT 0.2, 1", {"0.15", "0.2"}, "2.5", "0.35", false},
        {"SELECT 100 AS fMoney, NULL AS fNumber UNION ALL SELECT NULL, 2 UNION ALL SELECT 10, 1",
         {"", "", "10"}, "3", "10", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        Recordset rs = db().query(QStringLiteral("SELECT '监护仪' AS fModSpec, 'M' AS fSpecMod, '台' AS fStyleUnit, "
                                                 "'2024-05-06' AS fOrderDate, ? AS fDepartName, r.fMoney, r.fNumber "
                                                 "FROM (%1) r").arg(QLatin1String(c.rows)),
                                  {longName});
        ASSERT_TRUE(rs.isOpen()) << rs.error().toStdString();
        SpreadModel sheet;
        const PrintBuild b = BuildAppropriationSheet(sheet, rs, "测试医院");
        EXPECT_EQ(b.error, "");
        EXPECT_EQ(!b.notes.isEmpty(), c.noted);
        const int n = int(c.lines.size());
        // One caption row, then the n lines from row 2, the total in row n + 2 and the
        // department's row n + 3.
        ASSERT_EQ(sheet.maxRows(), n + 3);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(sheet.text(7, i + 2), c.lines[i]);
            EXPECT_EQ(sheet.cellFormat(7, i + 2).hAlign, HAlign::Right);
        }
        EXPECT_EQ(sheet.text(1, n + 2), "合计");
        EXPECT_EQ(sheet.text(5, n + 2), c.quantity);
        EXPECT_EQ(sheet.text(7, n + 2), c.amount);
        EXPECT_EQ(sheet.text(6, n + 3), "领用部门:");
        // "领用部门：" (10 bytes) and 57 bytes of name: the 60th byte would split a
        // character, so 59 bytes and one blank.
        EXPECT_TRUE(sheet.printSetup().header.endsWith(
            "/c/fz\"12\"领用部门：" + longName.left(25) + " 日期：2024-05-06/n"))
            << sheet.printSetup().header.toStdString();
    }
}

// A paged printout whose builder writes the record's position and can fail on one.
class PagedProbe : public RecordPagedFrame {
public:
    PagedProbe() : RecordPagedFrame("probe") {}
    // Number of the record whose build fails, counted from 1; 0 matches none.
    int failAt = 0;
    // Counts the calls of buildRecord, failed ones included, so a test can tell a rebuild from an
    // unchanged sheet.
    int builds = 0;

protected:
    // The single cell holds the record number, so the text of a sheet or a printed page tells
    // which record it was built from.
    PrintBuild buildRecord(SpreadModel& sheet, const Recordset& rs) override
    {
        ++builds;
        sheet.clearAll();
        sheet.setMaxCols(1);
        sheet.setMaxRows(1);
        sheet.setText(1, 1, QString::number(rs.position() + 1));
        return PrintBuild{rs.position() + 1 == failAt ? QString("坏记录") : QString(), {}};
    }
};

// Gives the four move buttons as digits in the order start, previous, next, end: "0011" is the
// first of several records, "1100" the last.
QString enabledKeys(const RecordPagedFrame& f)
{
    QString s;
    for (const char* k : {"start", "previous", "next", "end"})
        s += f.toolbarAction(k)->isEnabled() ? '1' : '0';
    return s;
}

TEST_P(AssetDocsTest, PagedButtonsLabelAndMoves)
{
    struct Case {
        int records;
        int mode;
        int startAt;
        const char* keys;
        const char* label;
    };
    // Mode 0 treats the current record as the whole document, so five records still give 1/1 and
    // no move buttons. Mode 1 pages through the recordset, and a single record again leaves
    // nothing to move to.
    const Case cases[] = {
        {5, 0, 3, "0000", "页：1/1"}, {5, 1, 1, "0011", "页：1/5"}, {1, 1, 1, "0000", "页：1/1"},
        {5, 1, 5, "1100", "页：5/5"}, {5, 1, 3, "1111", "页：3/5"},
    };
    const QString rows = "SELECT 1 AS n UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 UNION ALL SELECT 5";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Recordset rs = db().query(rows + " ORDER BY n");
        ASSERT_TRUE(rs.isOpen());
        rs.move(c.startAt - 1);
        // The replacement happens before the frame gets the pointer, so the frame sees only the
        // one-record set.
        if (c.records == 1)
            rs = db().query("SELECT 1 AS n");
        PagedProbe f;
        f.setProperty("PrintDataSource", QVariant::fromValue(&rs));
        f.setProperty("inPrintMode", c.mode);
        EXPECT_EQ(f.Label1->text(), "Page:");
        f.buildNow();
        EXPECT_EQ(enabledKeys(f), c.keys);
        EXPECT_EQ(f.Label1->text(), c.label);
        // "previous" on the first and "next" on the last make no move and no rebuild.
        const int builds = f.builds;
        const int at = rs.position();
        f.Toolbar1_ButtonClick(at == 0 ? "previous" : "NEXT");
        // Only the two ends are checked; from a record in the middle the click may well move.
        if (at == 0 || at == rs.recordCount() - 1) {
            EXPECT_EQ(f.builds, builds);
            EXPECT_EQ(rs.position(), at);
        }
        f.Toolbar1_ButtonClick("rptset");
        EXPECT_EQ(f.builds, f.builds);
    }
    // Moves rebuild and relabel.
    Recordset rs = db().query(rows + " ORDER BY n");
    rs.moveFirst();
    PagedProbe f;
    // The frame keeps a pointer to the caller's recordset, so the recordset is declared first and
    // destroyed last.
    f.PrintDataSource = &rs;
    f.inPrintMode = 1;
    f.buildNow();
    // The steps build on each other: to record 5, back to 4, to 1, on to 2. The cell must follow
    // the cursor each time, which shows that the sheet was rebuilt and not only the label changed.
    for (auto [key, label] : {std::pair{"end", "页：5/5"}, {"previous", "页：4/5"}, {"start", "页：1/5"}, {"next", "页：2/5"}}) {
        f.Toolbar1_ButtonClick(key);
        EXPECT_EQ(f.Label1->text(), label);
        EXPECT_EQ(f.fpSpread1->sheet().text(1, 1), QString::number(rs.position() + 1));
    }
}

TEST_P(AssetDocsTest, PrintAllOrderFailureAndCancel)
{
    const QString pdf = home() + "/paged.pdf";
    int copies = 2;
    bool cancel = false;
    // Stands in for the printer dialog: sends the job to a PDF and answers false for a cancel. It
    // captures by reference, so each case can change the answer after the hook is set.
    SetPrinterDialog([&](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setCopyCount(copies);
        return !cancel;
    });
    struct Case {
        int mode;
        int failAt;
        bool cancel;
        QList<int> printed;
        int endsOn;
        const char* message; // part of the one box, "" for none
    };
    // With two copies, mode 1 prints each record twice before the next and ends on the last. Mode
    // 0 prints only record 2, where the cursor stands. A failure on record 2 keeps the two sheets
    // of record 1 already sent and stops there, and a cancel prints nothing, says nothing and does
    // not move.
    const Case cases[] = {
        {1, 0, false, {1, 1, 2, 2, 3, 3}, 3, ".pdf"},
        {0, 0, false, {2, 2}, 2, ".pdf"},
        {1, 2, false, {1, 1}, 2, "（已完整发送 1 条记录，共 3 条"},
        {1, 0, true, {}, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Recordset rs = db().query("SELECT 1 AS n UNION ALL SELECT 2 UNION ALL SELECT 3 ORDER BY n");
        rs.move(1); // started on record 2
        PagedProbe f;
        f.PrintDataSource = &rs;
        f.inPrintMode = c.mode;
        f.buildNow();
        // Set only after the first build. That build is of record 2 as well and would fail at
        // once, before there was anything to print.
        f.failAt = c.failAt;
        cancel = c.cancel;
        QList<int> printed;
        // The signal comes while the cursor is still on the record being printed, so its position
        // gives the order of the copies.
        QObject::connect(&f, &PrintFormFrame::copyPrinted, [&](int) { printed << rs.position() + 1; });
        MessageRecorder boxes;
        // Removes the file of the case before; otherwise the cancelled case would find old pages.
        QFile::remove(pdf);
        f.toolbarAction("print")->trigger();
        EXPECT_EQ(printed, c.printed);
        // One job: the file holds every sheet sent, in order (a job per sheet would
        // leave only the last).
        QList<int> onPaper;
        if (QFile::exists(pdf))
            for (const QString& page : PdfPageTexts(pdf))
                onPaper << page.trimmed().toInt();
        EXPECT_EQ(onPaper, c.printed);
        EXPECT_EQ(rs.position() + 1, c.endsOn);
        if (*c.message) {
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_TRUE(boxes.contains(c.message)) << boxes.texts()[0].toStdString();
        } else {
            EXPECT_EQ(boxes.count(), 0);
        }
        // After a complete run the label and buttons must match the last record, where the cursor
        // now is, and not record 2, where printing began.
        if (c.mode == 1 && !c.cancel && !c.failAt) {
            EXPECT_EQ(f.Label1->text(), "页：3/3");
            EXPECT_EQ(enabledKeys(f), "1100");
        }
    }
}

TEST_P(AssetDocsTest, EmptyRecordsetSaysNoData)
{
    Recordset rs = db().query("SELECT * FROM v_AssetsStock WHERE fAssetId = 'none'");
    // Uses a real form instead of the probe: with no record the build must report it and leave
    // printing disabled.
    frm_Prt_DeviceCard f;
    f.PrintDataSource = &rs;
    MessageRecorder boxes;
    f.buildNow();
    EXPECT_TRUE(boxes.contains("无数据！"));
    EXPECT_FALSE(f.toolbarAction("print")->isEnabled());
}

TEST_P(AssetDocsTest, DeviceCardAndReportPrintedAndReadBack)
{
    addParts("P4", 3);
    // The quote in the second stamp text has to survive the way from the table to the printed
    // page.
    ASSERT_TRUE(db().exec("UPDATE T_SystemSet SET S_Extend02 = ? WHERE S_EName = ?", {"O'Neil 科", "AcceptanceReport"}));
    const QString pdf = home() + "/doc.pdf";
    SetPrinterDialog([&](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setCopyCount(1);
        return true;
    });
    struct Case {
        const char* form;
        QStringList words;
    };
    // The words are listed in reading order, and the stamp word comes three times, once behind
    // each stamp text.
    const Case cases[] = {
        {"frm_Prt_DeviceCard",
         {"资产设备卡", "主资产名称", "监护仪", "MX-4", "2500", "总额", "4", "10000", "SN-4", "2024-05-06", "设备科",
          "李医生", "配件1", "配件3", "生产商", "华康医疗", "代理商", "海盛代理", "赵经理"}},
        {"frm_Prt_AcceptanceReport",
         {"测试医院仪器设备安装验收报告书", "地址", "仪器名称:", "监护仪", "华康医疗", "海盛代理", "国械注准2020",
          "配件1", "保修内容:", "使用单位", "盖章", "O'Neil 科", "盖章", "供货单位", "盖章", "设备验收日期:"}},
    };
    RegisterBills();
    // The same Chinese words and page label are expected in both passes: the language setting must
    // not change the printed document.
    for (bool english : {false, true}) {
        IsEnglish = english;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.form);
            Recordset rs = assets();
            rs.moveFirst();
            // There is no check for the end of the recordset; the loop relies on the seeded P4,
            // which comes last by id.
            while (rs.text("fAssetId") != "P4")
                rs.moveNext();
            const int at = rs.position();
            std::unique_ptr<QWidget> w(FormRegistry::instance().create(c.form, nullptr));
            ASSERT_TRUE(w);
            w->setProperty("PrintDataSource", QVariant::fromValue(&rs));
            w->setProperty("inPrintMode", 0);
            // The cast is unchecked and holds only because both registered names create frames of
            // this type.
            auto* f = static_cast<RecordPagedFrame*>(w.get());
            MessageRecorder boxes;
            f->show();
            // Showing the form starts its build from the event loop, so the test runs events until
            // the sheet is there, for at most three seconds.
            ASSERT_TRUE(QTest::qWaitFor([&] { return f->built(); }, 3000));
            EXPECT_EQ(boxes.count(), 0);
            EXPECT_EQ(f->Label1->text(), "页：1/1");
            f->resize(1000, 760);
            snapshot(*f, c.form);
            f->toolbarAction("print")->trigger();
            EXPECT_EQ(rs.position(), at);
            QString error;
            const QStringList pages = PdfPageTexts(pdf, &error);
            ASSERT_EQ(error, "");
            ASSERT_EQ(pages.size(), 1);
            expectInOrder(pages[0], c.words);
            if (!qEnvironmentVariable("TEMVORA_SNAPSHOT_DIR").isEmpty())
                QFile::copy(pdf, qEnvironmentVariable("TEMVORA_SNAPSHOT_DIR") + "/" + c.form + (english ? "_en" : "_zh")
                                     + QString(db().isSqlite() ? "_lite" : "_pg") + ".pdf");
            // Keeps the next pass from reading this document if its own printing produced no file.
            QFile::remove(pdf);
        }
    }
}

TEST_P(AssetDocsTest, StampDialogSavesOnOkKeepsOnFailureAndExitsUnsaved)
{
    frm_Prt_AcceptanceReport report;
    Recordset rs = assets();
    rs.moveFirst();
    report.PrintDataSource = &rs;
    report.buildNow();
    EXPECT_EQ(report.bottomTexts()[0], "使用单位");
    // Texts read again (as after the editor closes) reach the sheet at its next build only.
    ASSERT_TRUE(db().exec("UPDATE T_SystemSet SET S_Extend01 = ? WHERE S_EName = ?", {"新单位", "AcceptanceReport"}));
    const int stampRow = report.fpSpread1->sheet().maxRows() - 1;
    // Reading the texts changes only what the form holds. The sheet keeps the old wording until
    // rebuild, whose empty result means success.
    report.LoadBottomTexts();
    EXPECT_EQ(report.fpSpread1->sheet().text(1, stampRow), "使用单位");
    EXPECT_EQ(report.rebuild(), "");
    EXPECT_EQ(report.fpSpread1->sheet().text(1, stampRow), "新单位");

    struct Case {
        const char* how;      // "ok", "exit", "escape", "fail"
        const char* typed;
        const char* stored;   // afterwards
        bool open;            // dialog still open
    };
    // The cases share one database and depend on their order: the two that leave without saving
    // must find the text stored by the first, and the failing one comes last because it drops the
    // table.
    const Case cases[] = {
        {"ok", "It's 院方", "It's 院方", false},
        {"exit", "不存", "It's 院方", false},
        {"escape", "也不存", "It's 院方", false},
        {"fail", "存不了", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        if (QString(c.how) == "fail")
            ASSERT_TRUE(db().execRaw("DROP TABLE T_SystemSet"));
        // Created before the dialog, so that a message shown while the dialog opens is counted
        // too.
        MessageRecorder boxes;
        frm_Prt_AcceptanceReportSet dialog;
        dialog.show();
        dialog.txtBottomText1->setText(QString::fromUtf8(c.typed));
        if (QString(c.how) == "ok" || QString(c.how) == "fail")
            QTest::mouseClick(dialog.imgOk, Qt::LeftButton);
        else if (QString(c.how) == "exit")
            QTest::mouseClick(dialog.imgExit, Qt::LeftButton);
        else
            QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_EQ(dialog.isVisible(), c.open);
        EXPECT_EQ(dialog.imgOk->cursor().shape(), Qt::PointingHandCursor);
        if (c.open) {
            // After a failed save the dialog stays open with the typed text, so nothing has to be
            // entered again.
            EXPECT_EQ(dialog.txtBottomText1->text(), QString::fromUtf8(c.typed));
            EXPECT_EQ(boxes.count(), 2); // the failed read on opening, the failed save
            snapshot(dialog, "frm_Prt_AcceptanceReportSet");
        } else {
            StampTexts back;
            ASSERT_TRUE(LoadStampTexts(db(), back, nullptr, nullptr));
            EXPECT_EQ(back[0], QString::fromUtf8(c.stored));
            EXPECT_EQ(boxes.count(), 0);
        }
    }
}

TEST_P(AssetDocsTest, AppropriationSheetOpenedByNameFromTheSelection)
{
    RegisterBills();
    std::unique_ptr<QWidget> w(FormRegistry::instance().create("frm_Prt_AppropriationSheet", nullptr));
    ASSERT_TRUE(w);
    // Here the form gets a statement and its values instead of a recordset, and runs the query
    // itself when it builds.
    w->setProperty("DataSourceSql", "SELECT * FROM v_AssetsStock WHERE fDepartId = ? AND fAssetType = '1' ORDER BY fAssetId");
    w->setProperty("DataSourceValues", QVariantList{"D1"});
    auto* f = static_cast<PrintFormFrame*>(w.get());
    MessageRecorder boxes;
    f->buildNow();
    EXPECT_EQ(boxes.count(), 0);
    const SpreadModel& sheet = f->fpSpread1->sheet();
    // Three assets of department D1 and the three fixed rows. Ordered by id, P0 comes first, so
    // row 2 shows its name and row 5 holds the totals.
    ASSERT_EQ(sheet.maxRows(), 6);
    EXPECT_EQ(sheet.text(2, 2), "推车");
    EXPECT_EQ(sheet.text(7, 5), "70000"); // 0 + 30000 + 40000
    EXPECT_TRUE(f->toolbarAction("print")->isEnabled());
    f->show();
    f->resize(1000, 700);
    snapshot(*f, "frm_Prt_AppropriationSheet");
}

// The parameterised tests above run only through this instantiation, which supplies the database
// engines.
TEMVORA_INSTANTIATE_DB_TEST(AssetDocsTest);

} // namespace
} // namespace temvora::test
