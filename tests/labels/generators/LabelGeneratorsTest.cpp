// The printer language generators: the example streams byte for byte (the bitmap
// bytes come from a fake library), refusals that name the value, hostile texts
// from the register, and the structure of streams made with the real library.
#include "GeneratorTestSupport.h"

#include "bitmapctl/Dotwren.h"
#include "core/Globals.h"
#include "labels/generators/ZplCode128.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace temvora::labels {
namespace {
using namespace testing;

// The seeds match the ones FakeBitmaps uses, 'p' for pictures and 't' for texts, so an expected
// stream rebuilds the exact bytes the fake handed out. The count must be the fake's own size:
// P(1200) is 15 bytes a row times 80 rows, T(128) is 4 times 32.
QByteArray P(int n) { return FakeBitmaps::Pattern(n, 'p'); }
QByteArray T(int n) { return FakeBitmaps::Pattern(n, 't'); }

// Compares the whole stream, so the order of commands, the line ends and the binary data are
// checked together. A failed ASSERT_TRUE returns from this helper alone; the test that called it
// goes on with its next statement.
void ExpectBytes(const LabelJob& job, const QByteArray& expected)
{
    ASSERT_TRUE(job.ok()) << job.message.toStdString();
    EXPECT_EQ(job.bytes, expected) << "got:\n" << job.bytes.toStdString() << "\nwanted:\n" << expected.toStdString();
}

// --- shared routines ------------------------------------------------------------------
TEST(LabelValueToDots, FamiliesRawRoundingAndOverflow)
{
    QDomDocument d;
    d.setContent(QStringLiteral("<O><A>12</A><B>12.5</B><C>13.5</C><D>4096</D><E>x</E></O>"));
    const QDomElement o = d.documentElement();
    struct Case { const char* child; const char* family; bool raw; int expected; };
    // With 8 dots a millimetre, 12 gives 96; the TSC family adds 1 dot and "zpl" or an empty
    // family adds 15. Raw skips the scaling and the offset. The value is rounded to a whole
    // millimetre before it is scaled, with halves going to the even number: 12.5 becomes 12 and
    // gives 96, 13.5 becomes 14 and gives 112.
    const Case cases[] = {{"A", "zebra", false, 96}, {"A", "TSC243E", false, 97}, {"A", "zpl", false, 111},
                          {"A", "", false, 111},     {"A", "zebra", true, 12},     {"B", "zebra", false, 96},
                          {"C", "zebra", false, 112}};
    for (const Case& c : cases) {
        int v = 0;
        QString error;
        ASSERT_TRUE(LabelValueToDots(c.raw, o, c.child, c.family, 8, &v, &error)) << c.child;
        EXPECT_EQ(v, c.expected) << c.child << " " << c.family;
    }
    int v = 0;
    QString error;
    // 4096 * 8 is 32768, one more than a signed 16-bit number holds, and the conversion has to
    // report that instead of wrapping.
    EXPECT_FALSE(LabelValueToDots(false, o, "D", "zebra", 8, &v, &error));
    // A value that is no number must be quoted in the error, while a missing element fails as well
    // instead of counting as zero.
    EXPECT_FALSE(LabelValueToDots(false, o, "E", "zebra", 8, &v, &error));
    EXPECT_TRUE(error.contains("x"));
    EXPECT_FALSE(LabelValueToDots(false, o, "Missing", "zebra", 8, &v, &error));
}

TEST(HasNonAsciiText, ChineseAnywhereMakesABitmap)
{
    EXPECT_FALSE(HasNonAsciiText(""));
    // The quote, backslash, caret and tilde are ASCII, so they stay printer-font text and each
    // generator has to escape them itself.
    EXPECT_FALSE(HasNonAsciiText("Asset 42 ~^\"\\"));
    EXPECT_TRUE(HasNonAsciiText("No.名"));
    EXPECT_TRUE(HasNonAsciiText("名称"));
}

TEST(FindLabelGenerator, ExactModelNamesAndNotTheOsPrinters)
{
    // The model name in the second argument picks the generator, and the first argument may be an
    // arbitrary "x". Two models of the same brand can speak different languages: the TLP2844 gets
    // EPL2 and the Z4M gets ZPL.
    EXPECT_EQ(FindLabelGenerator("Zebra", "Zebra 888-TT"), &GenerateEpl2Zebra);
    EXPECT_EQ(FindLabelGenerator("x", "Zebra TLP2844"), &GenerateEpl2Zebra);
    EXPECT_EQ(FindLabelGenerator("x", "Zebra Z4M"), &GenerateZpl);
    EXPECT_EQ(FindLabelGenerator("x", "EasyCoder PC4"), &GenerateEpl2EasyCoder);
    EXPECT_EQ(FindLabelGenerator("x", "TSC TTP-243E"), &GenerateTspl203);
    EXPECT_EQ(FindLabelGenerator("x", "TSC TTP-342"), &GenerateTspl300);
    EXPECT_EQ(FindLabelGenerator("TEC", "TEC B-452"), &GenerateTpcl);
    // The match takes case and blanks literally: a small z or one trailing blank finds nothing.
    // The generic printer name two lines down, given as the first argument, rules a generator out
    // even though the model beside it is known.
    EXPECT_EQ(FindLabelGenerator("x", "zebra 888-TT"), nullptr);
    EXPECT_EQ(FindLabelGenerator("x", "Zebra 888-TT "), nullptr);
    EXPECT_EQ(FindLabelGenerator("通用打印机", "Zebra 888-TT"), nullptr);
    // Every delivered row offers speeds its generator maps, with at least two
    // entries (the preferences dialog needs two), and its default among them.
    for (const LabelPrinterModel& m : LabelPrinterModels()) {
        // The speeds of a model are one string with '|' between the entries. The loop below runs
        // the model's generator on an empty label once for each entry at the default darkness, so
        // a speed added to the list without a mapping in the generator fails here.
        const QStringList speeds = QString::fromUtf8(m.speeds).split('|');
        EXPECT_GE(speeds.size(), 2) << m.model;
        EXPECT_TRUE(speeds.contains(QString::fromUtf8(m.speedDefault))) << m.model;
        for (const QString& s : speeds) {
            LabelRun r(DocXml(LabelXml(60, 40, 2), {}), s, m.darknessDefault);
            EXPECT_TRUE(r.go(m.generate).ok()) << m.model << " " << s.toStdString() << " " << r.job.message.toStdString();
        }
    }
}

// --- EPL2 ----------------------------------------------------------------------------
TEST(Epl2, EmptyTemplateWritesTheSettingsBeforeTheClear)
{
    LabelRun r(DocXml(LabelXml(100, 60, 3), {}), "50.8", "8");
    // Lengths are in dots at 8 a millimetre: height 60 gives Q480 with the gap 3 as 24, and width
    // 100 gives q800. Speed 50.8 becomes S2. The settings stand before N, which clears the image
    // buffer, so that nothing drawn afterwards is lost to them.
    ExpectBytes(r.go(&GenerateEpl2Zebra), "\r\nJF\r\nON,D\r\nQ480,24\r\nq800\r\nS2\r\nD8\r\nZB\r\nN\r\nP1\r\n");
    EXPECT_TRUE(r.job.keepsScript);
    // Without graphics the kept script is the entire stream. The next test shows the other case,
    // where the script leaves the bitmaps out.
    EXPECT_EQ(r.job.printScript, QString::fromLatin1(r.job.bytes));
}

TEST(Epl2, GraphicsAfterTheClearThenFieldsZebraAndEasyCoder)
{
    // One object of each kind, with a quote in the QR data and both a quote and a backslash in the
    // ASCII text, so a single stream covers the order of the kinds and the escaping. The Chinese
    // text has to turn into a bitmap.
    const QString xml = DocXml(LabelXml(60, 40, 2),
                               TextXml("名称", 3, 20, 1) + TextXml("A\"B\\C", 3, 2, 30),
                               BarcodeXml("A0001", "Code128", 2, 12, 12, QString(), "True"),
                               QrXml("Q\"1", 40, 10, "0.30"), PictureXml("logo.jpg", 2, 2));
    const QByteArray head = "\r\nJF\r\nON,D\r\nQ320,16\r\nq480\r\nS2\r\nD8\r\nZB\r\nN\r\n";
    const QByteArray picture = "GK\"g0\"\r\nGW16,16,15,80," + P(1200) + "I8,1,1\r\n";
    {
        LabelRun r(xml, "50.8", "8");
        r.addPicture("/opt/app/logo.jpg");
        // Left 20 gives 160 for the text bitmap, and its top of 1 gives 8, which the Zebra
        // generator lifts by 5 dots to 3. Bitmaps come first, then barcode, QR code and
        // printer-font text, whatever order the document has. Quotes and backslashes inside data
        // get a backslash in front.
        ExpectBytes(r.go(&GenerateEpl2Zebra),
                    head + picture + "GK\"t0\"\r\nGW160,3,4,32," + T(128) + "I8,1,1\r\n"
                        + "B16,96,0,1,2,4,96,B,\"A0001\"\r\n" + "b320,80,Q,m2,s2,\"Q\\\"1\"\r\n"
                        + "A16,240,0,3,1,1,N,\"A\\\"B\\\\C\"\r\n" + "P1\r\n");
        // The picture is converted before the text, and the printer-font text makes no call at
        // all, so two calls are the full count.
        ASSERT_EQ(r.fake.calls.size(), 2u);
        EXPECT_EQ(r.fake.calls[0].method, "ConvIMG2IMCDOT");
        // addPicture gives rates of 2 x 2 and EPL2 multiplies them by 3.5, which makes 7.
        EXPECT_DOUBLE_EQ(r.fake.calls[0].xRate, 7.0);
        EXPECT_DOUBLE_EQ(r.fake.calls[0].yRate, 7.0);
        EXPECT_FALSE(r.fake.calls[0].darkIsOne);
        EXPECT_EQ(r.fake.calls[1].fontSize, 26); // 9 points * 3 = 27, taken to 26
        // The kept script leaves out the binary graphics, unlike the bytes that go to the printer.
        EXPECT_FALSE(r.job.printScript.contains("GW"));
    }
    {
        LabelRun r(xml, "50", "8");
        r.addPicture("/opt/app/logo.jpg");
        // The EasyCoder stream differs from the Zebra one in two places: the text bitmap stays at
        // its top of 8 dots, and there is no line for the QR code. The speed is written "50" here
        // and still comes out as S2.
        ExpectBytes(r.go(&GenerateEpl2EasyCoder),
                    head + picture + "GK\"t0\"\r\nGW160,8,4,32," + T(128) + "I8,1,1\r\n"
                        + "B16,96,0,1,2,4,96,B,\"A0001\"\r\n" + "A16,240,0,3,1,1,N,\"A\\\"B\\\\C\"\r\n" + "P1\r\n");
    }
    // With a top of 0 the 5-dot lift would give -5; the position stops at 0.
    LabelRun top0(DocXml(LabelXml(60, 40, 2), TextXml("名称", 3, 0, 0)), "50.8", "8");
    ASSERT_TRUE(top0.go(&GenerateEpl2Zebra).ok());
    EXPECT_TRUE(top0.job.bytes.contains("GW0,0,4,32,"));
}

TEST(Epl2, BarcodeTypesAndWidths)
{
    struct Case { const char* type; const char* dim; const char* line; };
    // A missing dimension falls back to a width that depends on the type: 2 dots for Code128 but 1
    // for Code39. Given widths are scaled by 8 and rounded, so 0.38 gives 3 and 0.50 gives 4. The
    // human-readable flag is passed as "true" in small letters, which does not count as "True", so
    // the lines carry N where the example above has B.
    const Case cases[] = {{"Code128", nullptr, "B8,8,0,1,2,4,80,N,\"12\""},
                          {"Code39", nullptr, "B8,8,0,3,1,4,80,N,\"12\""},
                          {"Code93", "0.38", "B8,8,0,9,3,4,80,N,\"12\""},
                          {"EAN13", "0.50", "B8,8,0,E30,4,4,80,N,\"12\""}};
    for (const Case& c : cases) {
        LabelRun r(DocXml(LabelXml(60, 40, 2), {}, BarcodeXml("12", c.type, 1, 1, 10, c.dim ? c.dim : QString(), "true")),
              "50.8", "8");
        ASSERT_TRUE(r.go(&GenerateEpl2Zebra).ok()) << r.job.message.toStdString();
        EXPECT_TRUE(r.job.bytes.contains(QByteArray(c.line) + "\r\n")) << c.type << "\n" << r.job.bytes.toStdString();
    }
}

// --- TSPL ----------------------------------------------------------------------------
QString TsplExample()
{
    // Both TSPL models run this same template, so the differences between the two expected streams
    // come from the resolution alone.
    return DocXml(LabelXml(60, 40, 2), TextXml("名称", 2, 20, 2) + TextXml("No.A0001", 2, 2, 30),
                  BarcodeXml("A0001", "Code128", 2, 12, 12, "0.25", "True"), {}, PictureXml("logo.jpg", 2, 2));
}

// SIZE and GAP are given in millimetres, which is why one block serves both resolutions. CLS ends
// it: the image buffer is cleared after the settings and before the first object, so a setting
// moved behind it would change these bytes.
const QByteArray kTsplSetup = "\r\nSPEED 4\r\nDENSITY 8\r\nSET RIBBON ON\r\nDIRECTION 1\r\nREFERENCE 0,0\r\nOFFSET 0\r\n"
                              "SET STRIPER OFF\r\nSET PEEL OFF\r\nSET CUTTER OFF\r\nSIZE 60 mm,40 mm\r\nGAP 2 mm,0\r\nCLS\r\n";

TEST(Tspl, ExampleAt203DotsSetUpFirstThenOneClear)
{
    LabelRun r(TsplExample(), "4", "8");
    r.addPicture("/opt/app/logo.jpg");
    // Fields lie one dot further in than the plain product: left 20 gives 161 and top 12 gives 97.
    // The picture is the exception and stays at 16,16. Each DOWNLOAD announces its byte count, 300
    // for the picture and 200 for the text, and KILL removes the downloaded files after printing.
    ExpectBytes(r.go(&GenerateTspl203),
                kTsplSetup + "DOWNLOAD \"LOGO_0.PCX\",300," + P(300) + "\r\nPUTPCX 16,16,\"LOGO_0.PCX\"\r\n"
                    + "DOWNLOAD \"CHN_1.PCX\",200," + T(200) + "\r\nPUTPCX 161,17,\"CHN_1.PCX\"\r\n"
                    + "BARCODE 17,97,\"128\",96,1,0,2,4,\"A0001\"\r\nTEXT 17,241,\"2\",0,1,1,\"No.A0001\"\r\n"
                    + "PRINT 1,1\r\nKILL \"*\"\r\n");
    // Unlike EPL2, TSPL keeps no script for later use.
    EXPECT_FALSE(r.job.keepsScript);
    ASSERT_EQ(r.fake.calls.size(), 2u);
    EXPECT_DOUBLE_EQ(r.fake.calls[0].xRate, 7.0);
    EXPECT_EQ(r.fake.calls[1].fontSize, 24);
}

TEST(Tspl, ExampleAt300DotsAndTheNextLabelBackAt203)
{
    LabelRun r(TsplExample(), "4", "8");
    r.addPicture("/opt/app/logo.jpg");
    // At 12 dots a millimetre the same template gives 20 * 12 + 1 = 241 for the text bitmap, 24
    // for the picture and 144 for the barcode height. The narrow bar of 0.25 mm grows from 2 dots
    // to 3, and the ASCII text of Size 2 moves from font "2" to font "3".
    ExpectBytes(r.go(&GenerateTspl300),
                kTsplSetup + "DOWNLOAD \"LOGO_0.PCX\",300," + P(300) + "\r\nPUTPCX 24,24,\"LOGO_0.PCX\"\r\n"
                    + "DOWNLOAD \"CHN_1.PCX\",200," + T(200) + "\r\nPUTPCX 241,25,\"CHN_1.PCX\"\r\n"
                    + "BARCODE 25,145,\"128\",144,1,0,3,4,\"A0001\"\r\nTEXT 25,361,\"3\",0,1,1,\"No.A0001\"\r\n"
                    + "PRINT 1,1\r\nKILL \"*\"\r\n");
    // The factor grows with the resolution: 2 * 5.25 = 10.5, one and a half times the 7 at 203
    // dots. The text height follows in the same way, from 24 to 36.
    EXPECT_DOUBLE_EQ(r.fake.calls[0].xRate, 10.5);
    EXPECT_EQ(r.fake.calls[1].fontSize, 36);
    // The 300-dot generator must leave the shared printer variables as it found them; a resolution
    // left behind here would scale the next label wrongly.
    EXPECT_EQ(r.printer.strDPI, "200");
    // The same variables print the next label of another model at 8 dots/mm.
    ASSERT_TRUE(r.go(&GenerateTspl203).ok());
    EXPECT_TRUE(r.job.bytes.contains("TEXT 17,241,"));
}

TEST(Tspl, EveryPictureUnderItsOwnNameAndCountsEqualTheData)
{
    // The middle picture has an empty path. It is skipped, yet it still takes up its place in the
    // numbering.
    LabelRun r(DocXml(LabelXml(60, 40, 2), {}, {}, {}, PictureXml("a.png", 1, 1) + PictureXml("", 3, 3) + PictureXml("b.png", 5, 5)),
          "4", "8");
    r.addPicture("a.png");
    // Metrics go one to each Picture record, so the empty picture needs its entry too, or the
    // third picture would be paired with the wrong one.
    r.addPicture("");
    r.addPicture("b.png");
    ASSERT_TRUE(r.go(&GenerateTspl203).ok()) << r.job.message.toStdString();
    const auto commands = ReadTspl(r.job.bytes);
    // A second CLS between the pictures would wipe those already placed.
    EXPECT_EQ(CountNamed(commands, "CLS"), 1);
    QStringList placed;
    for (const Command& c : commands) {
        if (c.name == "DOWNLOAD") {
            EXPECT_EQ(c.binary, 300);
        }
        if (c.name == "PUTPCX")
            placed << c.data.value(0);
    }
    // The names carry the record's index, so the skipped record leaves a gap and LOGO_2 follows
    // LOGO_0.
    EXPECT_EQ(placed, QStringList({"LOGO_0.PCX", "LOGO_2.PCX"}));
}

// --- ZPL -----------------------------------------------------------------------------
const QByteArray kZplSetup = "^XA\r\n^SZ2^JMA\r\n^MCY^PMN\r\n^PW495~JSN\r\n^MD15\r\n^PR4,4,4\r\n^JZY\r\n^LH0,0^LRN\r\n^XZ\r\n";

TEST(Zpl, ExampleJobAndAPictureDownload)
{
    const QString texts = TextXml("Hello", 2, 5, 20);
    const QString barcodes = BarcodeXml("AB12", "Code128", 5, 3, 10, "0.25", "True");
    // Left 5 gives 5 * 8 - 14 = 26. The barcode keeps its top of 3 * 8 = 24, while the text is
    // placed by its baseline with ^FT, 20 * 8 + 21 = 181. In the barcode data >: starts subset B
    // and >5 changes to subset C for the pair 12.
    const QByteArray format = "\r\n^XA\r\n^FO26,24^BY2^BCN,80,Y,N^FD>:AB>512^FS\r\n^FT26,181^CI0^A0N,25,34^FDHello^FS\r\n";
    {
        LabelRun r(DocXml(LabelXml(60, 40, 2), texts, barcodes), "101.6", "15");
        // The setup is a closed ^XA to ^XZ format of its own, so a complete job holds two of each.
        // Its ^PW495 is 60 * 8 plus the 15 dots that LabelValueToDots adds for this family.
        ExpectBytes(r.go(&GenerateZpl), kZplSetup + format + "^PQ1,0,1,Y\r\n^XZ\r\n");
        // The kept script begins at the second format and omits the setup.
        EXPECT_EQ(r.job.printScript, QString::fromLatin1(format + "^PQ1,0,1,Y\r\n^XZ\r\n"));
    }
    LabelRun r(DocXml(LabelXml(60, 40, 2), texts, barcodes, {}, PictureXml("logo.jpg", 2, 2)), "101.6", "15");
    r.addPicture("/opt/app/logo.jpg");
    // The download stands between the two formats, and the recall at the end of the second one
    // places it at 2 * 8 - 14 = 2. The 1200 bytes at 15 a row are announced before the data.
    ExpectBytes(r.go(&GenerateZpl), kZplSetup + "~DYR:SSGFX0.GRF,B,G,1200,15," + P(1200) + format
                                        + "^FO2,16^XGR:SSGFX0.GRF,1,1^FS\r\n^PQ1,0,1,Y\r\n^XZ\r\n");
    // ZPL asks the library for bitmaps in which a set bit is dark, the opposite of what EPL2 asks
    // for.
    EXPECT_TRUE(r.fake.calls[0].darkIsOne);
}

TEST(Zpl, NamesOfDownloadsAndNoRecallWithoutOne)
{
    // Chinese texts are the first and the fourth record and the picture with the empty path is the
    // second, so both numberings have a gap to show.
    LabelRun r(DocXml(LabelXml(60, 40, 2), TextXml("名一", 2, 1, 1) + TextXml("A", 11, 2, 1) + TextXml("B", 3, 2, 2) + TextXml("名二", 11, 3, 3),
                 {}, {}, PictureXml("a.png", 1, 1) + PictureXml("", 2, 2) + PictureXml("c.png", 3, 3)),
          "50.8", "8");
    r.addPicture("a.png");
    r.addPicture("");
    r.addPicture("c.png");
    ASSERT_TRUE(r.go(&GenerateZpl).ok()) << r.job.message.toStdString();
    QStringList downloads, recalls;
    for (const Command& c : ReadZpl(r.job.bytes)) {
        if (c.name == "~DY")
            downloads << c.params.section(',', 0, 0);
        if (c.name == "^XG")
            recalls << c.params.section(',', 0, 0);
    }
    // Downloads are named by record index, pictures ahead of texts. The recalls must give the same
    // list: a name recalled without its download would print nothing, and a download without a
    // recall would be sent in vain.
    const QStringList names{"R:SSGFX0.GRF", "R:SSGFX2.GRF", "R:SSCHR0.GRF", "R:SSCHR3.GRF"};
    EXPECT_EQ(downloads, names);
    EXPECT_EQ(recalls, names);
    // Two texts use the printer font, but ^CI0 is written once, with the first of them.
    EXPECT_EQ(r.job.bytes.count("^CI0"), 1);
    EXPECT_TRUE(r.job.bytes.contains("^FT2,29^CI0^A0N,68,94^FDA^FS")); // Left 2 -> 2, Top 1 -> 8 + 21
    // The calls are the two real pictures and then the two Chinese texts, so index 3 is the last
    // text; the picture without a path makes no call.
    EXPECT_EQ(r.fake.calls[3].fontSize, 24);                           // Size 11 as a bitmap
}

TEST(Zpl, Code128SubsetsFollowTheInvocationTable)
{
    const std::pair<const char*, const char*> cases[] = {
        {"12", ">;12"},         {"12345", ">;1234>65"},          {"1234AB", ">;1234>6AB"}, {"1A", ">:1A"},
        {"AB12", ">:AB>512"},   {"AB123", ">:AB1>523"},          {"A1B", ">:A1B"},
        {"AB1234CD", ">:AB>51234>6CD"}, {"12AB34", ">;12>6AB>534"}, {"", ">:"},
        {"A>6B", ">:A>06B"},    {"^XZ~JA>", ">:><XZ>=JA>0"},     {"7>12", ">:7>0>512"}};
    for (const auto& [content, expected] : cases) {
        QString data;
        ASSERT_TRUE(BuildZplCode128Data(content, &data)) << content;
        EXPECT_EQ(data, expected) << content;
        // The decoder is written from the language and not from the generator, so reading the data
        // back catches a wrong entry in the table above as well as a wrong encoding.
        EXPECT_EQ(DecodeZplCode128(data), content);
    }
    QString data;
    // Line ends and characters outside ASCII have no form in this field data, so the builder
    // reports failure instead of dropping them.
    EXPECT_FALSE(BuildZplCode128Data("a\r\nb", &data));
    EXPECT_FALSE(BuildZplCode128Data("名", &data));
}

// --- TEC TPCL ------------------------------------------------------------------------
TEST(Tpcl, ExampleCommandsDarknessAndUnsignedPositions)
{
    // The ASCII text sits between two Chinese ones, and one of those lies at the very top, so the
    // expected bytes show how the kinds are regrouped and what happens to a position that would be
    // negative.
    LabelRun r(DocXml(LabelXml(100, 60, 3), TextXml("名称", 2, 5, 10) + TextXml("ABC", 2, 5, 20) + TextXml("中", 2, 0, 0),
                 BarcodeXml("A001", "Code128", 5, 10, 15, "0.25") + BarcodeXml("A1", "Code39", 5, 30, 15, QString())),
          "50", "+05");
    // Positions are in tenths of a millimetre. The D command gives the pitch 60 + 3 mm as 0630,
    // then width and height. A text bitmap is lifted by 21, so top 10 gives 0079 and top 0 stays
    // at 0000. The sizes 0032,0032 are dots: 4 bytes times 8, and 32 rows. Printer-font texts are
    // numbered apart from the bitmaps, so the second record is PC000.
    ExpectBytes(r.go(&GenerateTpcl),
                "{D0630,1000,0600|}\r\n{AY;+05,0|}\r\n{C|}\r\n"
                "{SG;0050,0079,0032,0032,1," + T(128) + "|}\r\n"
                "{SG;0000,0000,0032,0032,1," + T(128) + "|}\r\n"
                "{XB00;0050,0100,9,3,02,0,0150,+0000000000,000,0,00=A001|}\r\n"
                "{XB01;0050,0300,B,1,01,01,03,03,01,0,0150,+0000000000,0,00=A1|}\r\n"
                "{PC000;0050,0200,05,05,H,00,B=ABC|}\r\n"
                "{XS;I,0001,0002C2100|} \r\n");
    EXPECT_EQ(r.fake.calls[0].fontSize, 32);
    EXPECT_TRUE(r.fake.calls[0].darkIsOne);
    EXPECT_TRUE(r.job.printScript.startsWith("{XB00;"));
    EXPECT_EQ(PadTpclNumber(50), "0050");
    // The sign comes on top of the four digits, so a negative number would be one character too
    // long for a position field. A number that already has more than four digits is not cut.
    EXPECT_EQ(PadTpclNumber(-21), "-0021");
    EXPECT_EQ(PadTpclNumber(12345), "12345");
}

TEST(Tpcl, BoxesAndLinesInTenthsOfAMillimetre)
{
    // The box has a thickness of 0 and the line has none at all; both are drawn with a width of 1.
    const QString extra = "<BoxList><Box><StartX>1</StartX><StartY>2</StartY><EndX>50</EndX><EndY>30</EndY>"
                          "<Thickness>0</Thickness></Box></BoxList><LineList><Line><StartX>5</StartX><StartY>6</StartY>"
                          "<LengthX>40</LengthX><LengthY>0</LengthY></Line></LineList>";
    LabelRun r(DocXml(LabelXml(100, 60, 3), {}, {}, {}, {}, extra), "100", "-03");
    ASSERT_TRUE(r.go(&GenerateTpcl).ok()) << r.job.message.toStdString();
    EXPECT_TRUE(r.job.bytes.contains("{AY;-03,0|}\r\n"));
    // A box is given by its end point, a line by its length: the line starts at 5 mm and is 40 mm
    // long, so its end is 50 + 400 = 0450. The field before the width is 1 for the box and 0 for
    // the line.
    EXPECT_TRUE(r.job.bytes.contains("{LC;0010,0020,0500,0300,1,1|}\r\n{LC;0050,0060,0450,0060,0,1|}\r\n"));
    // The digit behind the C follows the speed: 100 gives 4 here, 50 gave 2 in the example above.
    EXPECT_TRUE(r.job.bytes.endsWith("{XS;I,0001,0002C4100|} \r\n"));
}

// --- refusals ---------------------------------------------------------------------------
TEST(Refusals, ValuesOutsideTheTablesNameTheValueAndSendNothing)
{
    struct Lang { LabelGenerator gen; const char* speed; const char* dens; };
    const Lang langs[] = {{&GenerateEpl2Zebra, "50.8", "8"}, {&GenerateEpl2EasyCoder, "50", "8"},
                          {&GenerateTspl203, "4", "8"},      {&GenerateTspl300, "3", "8"},
                          {&GenerateZpl, "101.6", "15"},     {&GenerateTpcl, "50", "+05"}};
    struct Case { QString xml; const char* speed; QStringList mentions; };
    const QString label = LabelXml(60, 40, 2);
    // A null speed means the language's own valid speed, so that each label has one value at
    // fault. Numbers in the messages count from 1: the bad Size 13 belongs to the second text and
    // must be reported as "文本 2", although the first text is fine.
    const Case cases[] = {
        {DocXml(label, {}), "63.5", {"63.5"}},
        {DocXml(label, {}, BarcodeXml("1", "Code128", 1, 1, 5, "0.3")), nullptr, {"条码 1", "0.3"}},
        {DocXml(label, {}, BarcodeXml("1", "Code11", 1, 1, 5, "0.25")), nullptr, {"条码 1", "Code11"}},
        {DocXml(label, TextXml("ok", 2, 1, 1) + TextXml("A", 13, 1, 1)), nullptr, {"文本 2", "13"}},
        {DocXml(label, TextXml("A", 2, 1, 1), {}, {}, PictureXml("gone.png", 1, 1)), nullptr, {"无法找到/x/gone.png"}},
    };
    for (const Lang& l : langs) {
        for (const Case& c : cases) {
            LabelRun r(c.xml, c.speed ? c.speed : l.speed, l.dens);
            // The missing picture is reported by the path in its metrics, /x/gone.png, and not by
            // the bare name in the template. Cases without a Picture record never ask the fake for
            // one, so the failing status does not touch them.
            r.addPicture("/x/gone.png");
            r.fake.pictureStatus = BitmapStatus::PictureMissing;
            const LabelJob& job = r.go(l.gen);
            ASSERT_FALSE(job.ok()) << c.xml.toStdString();
            // The refusal must leave no bytes, even where an earlier object on the label was
            // already valid; half a label would otherwise reach the printer.
            EXPECT_TRUE(job.bytes.isEmpty());
            for (const QString& m : c.mentions)
                EXPECT_TRUE(job.message.contains(m)) << job.message.toStdString() << " / " << m.toStdString();
        }
    }
}

// The English run gives every refusal in English, the object named by its kind
// and number, so a list of refused labels reads in one language.
TEST(Refusals, TheEnglishRunRefusesInEnglish)
{
    struct Case { QString xml; const char* speed; QStringList mentions; };
    const QString label = LabelXml(60, 40, 2);
    const Case cases[] = {
        {DocXml(label, {}), "63.5", {"print speed", "63.5"}},
        {DocXml(label, {}, BarcodeXml("1", "Code128", 1, 1, 5, "0.3")), nullptr, {"Barcode 1", "0.3"}},
        {DocXml(label, TextXml("ok", 2, 1, 1) + TextXml("A", 13, 1, 1)), nullptr, {"Text 2", "13"}},
        {DocXml(label, TextXml("A", 2, 1, 1), {}, {}, PictureXml("gone.png", 1, 1)), nullptr, {"Cannot find /x/gone.png"}},
    };
    // Finds a single Chinese character left over in a message, for example an object name that was
    // not translated along with the sentence around it.
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    // The language of the messages is a global flag shared by the whole test program, so it is put
    // back after the loop; other tests here look for the Chinese wording.
    IsEnglish = true;
    for (const Case& c : cases) {
        LabelRun r(c.xml, c.speed ? c.speed : "50.8", "8");
        r.addPicture("/x/gone.png");
        r.fake.pictureStatus = BitmapStatus::PictureMissing;
        const LabelJob& job = r.go(&GenerateEpl2Zebra);
        ASSERT_FALSE(job.ok()) << c.xml.toStdString();
        EXPECT_FALSE(job.message.contains(han)) << job.message.toStdString();
        for (const QString& m : c.mentions)
            EXPECT_TRUE(job.message.contains(m)) << job.message.toStdString() << " / " << m.toStdString();
    }
    IsEnglish = false;
}

// --- hostile texts from the register -------------------------------------------------------
TEST(HostileTexts, OneWellFormedLabelAndTheTextComesOutAsText)
{
    // Each text aims at a way out of its field: ZPL commands, quotes together with the TSPL quote
    // escape, a line end followed by the EPL2 print command, TPCL braces, Code 128 invocation
    // codes, and a last backslash that would swallow the closing quote.
    const QStringList hostile{"^XZ^XA~JA", "\"quoted\" \\ and \\[\"]", "line\r\nP1", "名称^XZ~JA\"",
                              "{C|}{XS;I|}", ">6A>5_5E", "back\\"};
    struct Lang { const char* name; LabelGenerator gen; const char* speed; const char* dens; };
    const Lang langs[] = {{"EPL2", &GenerateEpl2Zebra, "50.8", "8"}, {"TSPL", &GenerateTspl203, "4", "8"},
                          {"ZPL", &GenerateZpl, "101.6", "15"},      {"TPCL", &GenerateTpcl, "50", "+05"}};
    for (const Lang& l : langs) {
        for (const QString& text : hostile) {
            for (const bool asBarcode : {false, true}) {
                SCOPED_TRACE(std::string(l.name) + (asBarcode ? " barcode " : " text ") + text.toStdString());
                // The label carries this one object, so the data the reader finds later can be
                // compared with the text as a whole.
                const QString xml = asBarcode ? DocXml(LabelXml(60, 40, 2), {}, BarcodeXml(text, "Code128", 1, 1, 5, "0.25"))
                                              : DocXml(LabelXml(60, 40, 2), TextXml(text, 2, 1, 1));
                LabelRun r(xml, l.speed, l.dens);
                const LabelJob& job = r.go(l.gen);
                const bool chinese = HasNonAsciiText(text);
                // The next lines state independently which combinations a language cannot express.
                // TPCL cannot hold its own delimiters { | } in data.
                const bool tpclMeta = QString(l.name) == "TPCL" && (text.contains('{') || text.contains('|') || text.contains('}'));
                const QString lang = l.name;
                // The comparison uses what the generator sees after the document was parsed, not
                // the literal in the list.
                const QString stored = QString(text).replace("\r\n", "\n"); // as XML keeps a line end
                // A line break is impossible in EPL2 and TPCL, and in ZPL for a barcode. TSPL and
                // ZPL text fields can carry it, and there it has to come back unchanged.
                const bool cannot = text.contains('\n') && (lang == "EPL2" || lang == "TPCL" || (lang == "ZPL" && asBarcode));
                const bool zplChineseCode = QString(l.name) == "ZPL" && asBarcode && chinese;
                const bool tsplBracket = QString(l.name) == "TSPL" && text.contains("\\[");
                if (!job.ok()) {
                    // A refusal needs one of the causes above. A Chinese text has no excuse,
                    // because it is drawn as a bitmap and its characters never enter a command.
                    EXPECT_TRUE((tpclMeta || cannot || zplChineseCode || tsplBracket) && !(chinese && !asBarcode))
                        << "refused without cause: " << job.message.toStdString();
                    EXPECT_TRUE(job.message.contains(asBarcode ? "条码 1" : "文本 1")) << job.message.toStdString();
                    continue;
                }
                // The reverse check: a text that the language cannot express must not slip through
                // in some altered form.
                EXPECT_FALSE(tpclMeta || cannot || zplChineseCode || tsplBracket) << "should have been refused";
                if (chinese && !asBarcode) {
                    // The whole text goes to the library in one call, metacharacters included,
                    // rather than being split into a Chinese and an ASCII part.
                    ASSERT_EQ(r.fake.calls.size(), 1u);
                    EXPECT_EQ(r.fake.calls[0].subject, stored);
                }
                QStringList data;
                if (lang == "EPL2") {
                    const auto c = ReadEpl2(job.bytes);
                    // A second P1 or N would mean that part of the text was read as a command.
                    EXPECT_EQ(CountNamed(c, "P1"), 1);
                    EXPECT_EQ(CountNamed(c, "N"), 1);
                    for (const Command& k : c)
                        if (k.name == "A" || k.name == "B")
                            data << k.data;
                } else if (lang == "TSPL") {
                    const auto c = ReadTspl(job.bytes);
                    EXPECT_EQ(CountNamed(c, "PRINT"), 1);
                    EXPECT_EQ(CountNamed(c, "CLS"), 1);
                    // TSPL also quotes the font name and the barcode type, so the content is the
                    // last quoted item of the command.
                    for (const Command& k : c)
                        if (k.name == "TEXT" || k.name == "BARCODE")
                            data << k.data.last();
                } else if (lang == "ZPL") {
                    const auto c = ReadZpl(job.bytes);
                    EXPECT_EQ(CountNamed(c, "^XA"), 2);
                    EXPECT_EQ(CountNamed(c, "^XZ"), 2);
                    // The setup holds one ~JS, and a text sent as a bitmap adds one ~DY. The sum
                    // therefore rises above that only if the text brought in a tilde command of
                    // its own.
                    EXPECT_EQ(CountNamed(c, "~DY") + CountNamed(c, "~JS"), chinese && !asBarcode ? 2 : 1);
                    for (const Command& k : c)
                        if (k.name == "^FD")
                            data << (asBarcode ? DecodeZplCode128(k.data.value(0)) : k.data.value(0));
                } else {
                    const auto c = ReadTpcl(job.bytes);
                    EXPECT_EQ(CountNamed(c, "XS"), 1);
                    for (const Command& k : c)
                        if (k.name == "XB" || k.name == "PC")
                            data << k.data;
                }
                // A Chinese text must leave no text command behind. As a barcode it stays data in
                // the three languages other than ZPL and has to be read back in full.
                if (chinese && !asBarcode) {
                    EXPECT_TRUE(data.isEmpty());
                } else {
                    EXPECT_EQ(data, QStringList{stored});
                }
            }
        }
    }
}

// --- the real bitmap library -------------------------------------------------------------
QString ShippedTemplate()
{
    // Takes the template out of the SQL script that installs it, so the tests follow the shipped
    // label and not a copy. The source directory comes from the environment; if the file cannot be
    // opened the result is empty, which the callers assert against.
    QFile f(qEnvironmentVariable("TEMVORA_SOURCE_DIR") + "/sql/data/07_labels.sql");
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString sql = QString::fromUtf8(f.readAll());
    const qsizetype from = sql.indexOf("<TavixLabelDefine>");
    // The end tag's length is added so that the cut includes the tag and the result is a complete
    // document.
    const qsizetype to = sql.indexOf("</TavixLabelDefine>") + int(strlen("</TavixLabelDefine>"));
    return sql.mid(from, to - from);
}

TEST(RealBitmaps, ShippedTemplateWithChineseAndAPictureHasConsistentCounts)
{
    const QString shipped = ShippedTemplate();
    ASSERT_FALSE(shipped.isEmpty());
    QTemporaryDir dir;
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    // A short diagonal on white, so the picture has both dark and light dots in many of its rows.
    // The file lies in the temporary directory, which has to live until the last generator has
    // read it.
    for (int x = 0; x < 20; ++x)
        image.setPixel(x, x / 2, qRgb(0, 0, 0));
    const QString png = dir.filePath("p.png");
    ASSERT_TRUE(image.save(png));
    QString xml = shipped;
    // The template ships with an empty picture list, and the replacement depends on that exact
    // spelling. If it changes, no picture is added and the count of seven graphics below fails.
    xml.replace("<PictureList/>", "<PictureList>" + PictureXml(png, 40, 2) + "</PictureList>");
    Dotwren real;
    struct Lang { const char* name; LabelGenerator gen; const char* speed; const char* dens; };
    const Lang langs[] = {{"EPL2", &GenerateEpl2Zebra, "50.8", "8"}, {"TSPL", &GenerateTspl300, "3", "8"},
                          {"ZPL", &GenerateZpl, "101.6", "15"},      {"TPCL", &GenerateTpcl, "100", "+00"}};
    for (const Lang& l : langs) {
        SCOPED_TRACE(l.name);
        LabelRun r(xml, l.speed, l.dens);
        // The values are bound by position, so the empty strings hold the places of fields this
        // test does not fill. Three of the values are Chinese and so become bitmaps besides the
        // template's own Chinese texts.
        r.doc.bindAll({"A0000000042", "", "笔记本电脑", "", "", "", "", "财务部", "", "三楼仓库", ""});
        PictureMetrics m;
        m.path = png;
        m.shown = true;
        // There are 1440 twips to an inch, so 567 x 283 twips show the picture at about 10 x 5 mm.
        // The natural size is derived from its 40 x 20 pixels, because the converter now opens a
        // real file and the fixed numbers of addPicture would not match it.
        m.displayWidthTwips = 567;
        m.displayHeightTwips = 283;
        m.naturalWidthHiMetric = PixelsToHiMetric(40);
        m.naturalHeightHiMetric = PixelsToHiMetric(20);
        r.pictures.push_back(m);
        const LabelJob& job = r.go(l.gen, &real);
        ASSERT_TRUE(job.ok()) << job.message.toStdString();
        const QString lang = l.name;
        int graphics = 0;
        if (lang == "EPL2") {
            const auto c = ReadEpl2(job.bytes);
            for (size_t k = 0; k < c.size(); ++k)
                if (c[k].name == "GW") {
                    ++graphics;
                    EXPECT_GT(c[k].binary, 0);
                    ASSERT_LT(k + 1, c.size());
                    EXPECT_EQ(c[k + 1].name, "I"); // the data ended exactly at its count
                }
            EXPECT_EQ(CountNamed(c, "B"), 1);
            EXPECT_EQ(c.back().name, "P1");
        } else if (lang == "TSPL") {
            const auto c = ReadTspl(job.bytes);
            for (size_t k = 0; k < c.size(); ++k)
                if (c[k].name == "DOWNLOAD") {
                    ++graphics;
                    // The reader skips the announced number of bytes, so finding PUTPCX right
                    // behind the download proves that the count equals the data. The bounds check
                    // comes first because the next line reads the following command.
                    ASSERT_LT(k + 1, c.size());
                    EXPECT_EQ(c[k + 1].name, "PUTPCX");
                }
            const qsizetype at = job.bytes.indexOf("DOWNLOAD ");
            // The data starts behind the second comma of DOWNLOAD, after the name and the count.
            // The first byte of a PCX file is 0x0A.
            EXPECT_EQ(job.bytes[job.bytes.indexOf(',', job.bytes.indexOf(',', at) + 1) + 1], char(0x0A)); // a PCX file
            EXPECT_EQ(c.back().name, "KILL");
        } else if (lang == "ZPL") {
            const auto c = ReadZpl(job.bytes);
            for (const Command& k : c)
                if (k.name == "~DY") {
                    ++graphics;
                    const QStringList f = k.params.split(',');
                    // Field 3 is the total number of bytes and field 4 the bytes in a row, so a
                    // remainder would mean a last row that is cut short.
                    EXPECT_EQ(f[3].toInt() % f[4].toInt(), 0);
                }
            EXPECT_EQ(CountNamed(c, "^XG"), graphics);
            EXPECT_EQ(CountNamed(c, "^XZ"), 2);
        } else {
            const auto c = ReadTpcl(job.bytes);
            graphics = CountNamed(c, "SG");
            EXPECT_EQ(CountNamed(c, "XB"), 1);
            EXPECT_EQ(c.back().name, "XS");
        }
        EXPECT_EQ(graphics, 7); // six Chinese texts and the picture
    }
}

TEST(Grammar, ShippedTemplateWithAsciiDataDecodes)
{
    QString xml = ShippedTemplate();
    ASSERT_FALSE(xml.isEmpty());
    struct Lang { const char* name; LabelGenerator gen; const char* speed; const char* dens; QStringList order; };
    // The complete sequence of command names is compared, so a command that is added, lost or
    // moved shows up. With ASCII data no graphics commands may appear: the six texts are six A,
    // TEXT or PC commands.
    const Lang langs[] = {
        {"EPL2", &GenerateEpl2EasyCoder, "40", "8", {"JF", "O", "Q", "q", "S", "D", "Z", "N", "B", "A", "A", "A", "A", "A", "A", "P1"}},
        {"TSPL", &GenerateTspl203, "3", "8",
         {"SPEED", "DENSITY", "SET", "DIRECTION", "REFERENCE", "OFFSET", "SET", "SET", "SET", "SIZE", "GAP", "CLS", "BARCODE",
          "TEXT", "TEXT", "TEXT", "TEXT", "TEXT", "TEXT", "PRINT", "KILL"}},
        {"TPCL", &GenerateTpcl, "50", "+02", {"D", "AY", "C", "XB", "PC", "PC", "PC", "PC", "PC", "PC", "XS"}}};
    for (const Lang& l : langs) {
        SCOPED_TRACE(l.name);
        LabelRun r(xml, l.speed, l.dens);
        r.doc.bindAll({"A0000000042", "", "Laptop", "", "", "", "", "Finance", "", "Store 3", ""});
        // Binding replaces the variable fields, but the template's fixed texts remain Chinese.
        // They are overwritten after the binding so that no text turns into a bitmap.
        for (const QDomElement& t : r.doc.records(ObjectKind::Text))
            if (HasNonAsciiText(LabelTemplate::child(t, "Content")))
                LabelTemplate::setChild(t, "Content", "Name:");
        ASSERT_TRUE(r.go(l.gen).ok()) << r.job.message.toStdString();
        QStringList names;
        const QString lang = l.name;
        const auto c = lang == "EPL2" ? ReadEpl2(r.job.bytes) : lang == "TSPL" ? ReadTspl(r.job.bytes) : ReadTpcl(r.job.bytes);
        for (const Command& k : c)
            names << k.name;
        EXPECT_EQ(names, l.order);
    }
}

// A text picture wider than the label from its left edge even at the least size is
// refused with a message that says it does not fit, in the run's language, in
// every language, instead of printing cut.
TEST(RealBitmaps, ATextWiderThanTheLabelIsRefusedAsNotFitting)
{
    const QString shipped = ShippedTemplate();
    ASSERT_FALSE(shipped.isEmpty());
    Dotwren real;
    // Sixty full-width characters stay too wide for the label even at the smallest size, unlike
    // the five-character name in the first case, which shows that the same template prints.
    const QString longName = QString(60, QChar(u'宽'));
    const struct {
        QString name;
        bool english;
        const char* said;  // "" when the label prints
    } cases[] = {
        {QStringLiteral("笔记本电脑"), false, ""},
        {longName, false, "放不下，标签未打印"},
        {longName, true, "does not fit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        IsEnglish = c.english;
        const struct {
            const char* name;
            LabelGenerator gen;
            const char* speed;
            const char* dens;
        } langs[] = {{"EPL2", &GenerateEpl2Zebra, "50.8", "8"}, {"EasyCoder", &GenerateEpl2EasyCoder, "50", "8"},
                     {"TSPL 203", &GenerateTspl203, "3", "8"},   {"TSPL 300", &GenerateTspl300, "3", "8"},
                     {"ZPL", &GenerateZpl, "101.6", "15"},       {"TPCL", &GenerateTpcl, "100", "+00"}};
        for (const auto& l : langs) {
            SCOPED_TRACE(l.name);
            LabelRun r(shipped, l.speed, l.dens);
            r.doc.bindAll({"A0000000042", "", c.name, "", "", "", "", "财务部", "", "三楼仓库", ""});
            const LabelJob& job = r.go(l.gen, &real);
            // An empty expected text marks the case that must print; the checks for a refusal
            // below are then skipped.
            if (!*c.said) {
                EXPECT_TRUE(job.ok()) << job.message.toStdString();
                continue;
            }
            EXPECT_FALSE(job.ok());
            EXPECT_TRUE(job.bytes.isEmpty());
            EXPECT_TRUE(job.message.contains(QString::fromUtf8(c.said))) << job.message.toStdString();
        }
        IsEnglish = false;
    }
}

// --- texts that must fit -----------------------------------------------------------------
// The real bitmap library, with every text it draws noted: the text, the font
// height asked for and the width of the picture it gave.
class NotingBitmaps : public Dotwren {
public:
    // The width is counted in whole bytes times 8, so it is the width of the bitmap as sent,
    // padding included, and not of the ink.
    struct Drawn {
        QString text;
        int height = 0;
        int width = 0;
    };
    std::vector<Drawn> drawn;

    BitmapResult ConvTTF2IMCDOT(const QString& text, const QString& face, int size, double widthEx, bool bold,
                                bool italic, int rotation, bool dark) override
    {
        // The base class does the drawing and the result is passed on unchanged, so the generators
        // behave as with the plain library. Both conversions are overridden because TSPL asks for
        // PCX files while the other languages ask for dot rows.
        return noted(text, size, Dotwren::ConvTTF2IMCDOT(text, face, size, widthEx, bold, italic, rotation, dark));
    }
    BitmapResult ConvTTF2IMCPCX(const QString& text, const QString& face, int size, double widthEx, bool bold,
                                bool italic, bool dark) override
    {
        return noted(text, size, Dotwren::ConvTTF2IMCPCX(text, face, size, widthEx, bold, italic, dark));
    }
    // The matches keep the order in which they were drawn; the fitting test relies on that to tell
    // the first attempt from the last.
    std::vector<Drawn> of(const QString& text) const
    {
        std::vector<Drawn> out;
        for (const Drawn& d : drawn)
            if (d.text == text)
                out.push_back(d);
        return out;
    }

private:
    BitmapResult noted(const QString& text, int height, BitmapResult r)
    {
        drawn.push_back({text, height, r.iLenByteW * 8});
        return r;
    }
};

// One row of the fitting tests. On a label 60 mm wide with the text at 14 mm, EPL2 has 480 - 112 =
// 368 dots, TSPL at 300 dots 720 - 169 = 551, and TPCL 46 * 12 = 552. Changing where a generator
// places texts means changing its room here.
struct FitLanguage {
    const char* name;
    LabelGenerator gen;
    const char* speed;
    const char* dens;
    int room;           // dots from the shipped template's value texts (14 mm from the left) to its right edge
    const char* longer; // a printer-font text too wide for that room at Size 4 that fits a smaller size
};
// The rooms as each language places the texts: EPL2 at 8 dots a millimetre, TSPL
// one dot in, ZPL 14 dots back against a print width 15 dots wider, TPCL in
// tenths of a millimetre on a 12-dot head.
const FitLanguage kFitLanguages[] = {
    {"EPL2", &GenerateEpl2Zebra, "50.8", "8", 480 - 112, "asset tag of the printer"},
    {"EasyCoder", &GenerateEpl2EasyCoder, "50", "8", 480 - 112, "asset tag of the printer"},
    {"TSPL 203", &GenerateTspl203, "3", "8", 480 - 113, "asset tag of the printer"},
    {"TSPL 300", &GenerateTspl300, "3", "8", 720 - 169, "asset tag of the printer, store 3F"},
    {"ZPL", &GenerateZpl, "101.6", "15", 495 - 98, "asset tag of the printer"},
    {"TPCL", &GenerateTpcl, "100", "+00", 552, "asset tag of the printer in the store room"},
};

// A department of 15 characters (456 dots at its own size on EPL2, where 368 are
// free) prints on the shipped template in every language: drawn smaller until
// it fits, at the first size that does, while the texts that fit are drawn once
// at their own size, as before.
TEST(TextsThatDoNotFit, ALongDepartmentShrinksToTheLargestSizeThatFitsInEveryLanguage)
{
    const QString shipped = ShippedTemplate();
    ASSERT_FALSE(shipped.isEmpty());
    const QString department = QStringLiteral("信息技术中心第三研发部测试一组");
    ASSERT_EQ(department.size(), 15);
    for (const FitLanguage& l : kFitLanguages) {
        SCOPED_TRACE(l.name);
        NotingBitmaps bitmaps;
        LabelRun r(shipped, l.speed, l.dens);
        r.doc.bindAll({"A0000000042", "", "笔记本电脑", "", "", "", "", department, "", "三楼仓库", ""});
        const LabelJob& job = r.go(l.gen, &bitmaps);
        ASSERT_TRUE(job.ok()) << job.message.toStdString();
        const auto name = bitmaps.of(QStringLiteral("笔记本电脑"));
        ASSERT_EQ(name.size(), 1u); // it fits: drawn once, at its own size
        const auto tries = bitmaps.of(department);
        ASSERT_GE(tries.size(), 2u);
        EXPECT_EQ(tries.front().height, name.front().height); // tried at its own size first
        // Each attempt except the last has to be too wide, and the heights must fall strictly.
        // Together with the last one fitting, this proves that the search stopped at the first
        // size that fits and did not shrink further than needed.
        for (size_t k = 0; k + 1 < tries.size(); ++k) {
            EXPECT_GT(tries[k].width, l.room) << "size " << tries[k].height << " would have fitted";
            EXPECT_GT(tries[k].height, tries[k + 1].height);
        }
        EXPECT_LE(tries.back().width, l.room);
    }
}

// Texts in the printer's own fonts are measured too: one that fits keeps its
// font (and so every byte), a longer one is printed in a smaller resident font
// (as wide as the manuals give the fixed-pitch ones: EPL2 fonts 1 to 4 at 20.3,
// 16.9, 14.5 and 12.7 characters an inch, TSPL fonts "1" to "5" 8, 12, 16, 24 and
// 32 dots a character), and one that does not fit even the least is refused by
// name, its line break shown.
TEST(TextsThatDoNotFit, PrinterFontTextsShrinkAndOnlyTooLongOnesAreRefused)
{
    // The font field of the one text command of a stream.
    auto fontOf = [](const QString& lang, const QByteArray& bytes) -> QString {
        // The section takes the font with the fields that scale it. For EPL2 "16,240,0,3,1,1,N"
        // gives "3,1,1"; for TSPL the quoted font comes first, then the rotation and the two
        // factors. manualWidth reads its numbers from these positions.
        if (lang == "EPL2" || lang == "EasyCoder") {
            for (const Command& c : ReadEpl2(bytes))
                if (c.name == "A")
                    return c.params.section(',', 3, 5);
        } else if (lang.startsWith("TSPL")) {
            for (const Command& c : ReadTspl(bytes))
                if (c.name == "TEXT")
                    return c.params.section(',', 2, 5);
        } else if (lang == "ZPL") {
            for (const Command& c : ReadZpl(bytes))
                if (c.name == "^A0")
                    return c.params;
        } else {
            for (const Command& c : ReadTpcl(bytes))
                if (c.name == "PC")
                    return c.params.section(',', 2, 4);
        }
        return QString();
    };
    // The width the manuals give a fixed-pitch font field, in dots; 0 for the others.
    auto manualWidth = [](const QString& lang, const QString& font, int chars) -> double {
        if (lang == "EPL2" || lang == "EasyCoder") {
            static const double cpi[] = {20.3, 16.9, 14.5, 12.7};
            // 203.2 is 8 dots a millimetre times 25.4. The 24 characters of "asset tag of the
            // printer" take 384 dots in font 4, more than the 368 free, and about 336 in font 3.
            // The second field is the horizontal factor.
            return chars * 203.2 / cpi[font.section(',', 0, 0).toInt() - 1] * font.section(',', 1, 1).toInt();
        }
        if (lang.startsWith("TSPL")) {
            static const int dots[] = {8, 12, 16, 24, 32};
            // The font name is still in its quotes, which are removed before it is read as a
            // number. At 300 dots the 34-character text takes 34 * 24 = 816 dots in font "4" and
            // 544 in font "3", against 551 free.
            return chars * dots[font.section(',', 0, 0).remove('"').toInt() - 1] * font.section(',', 2, 2).toInt();
        }
        return 0;
    };
    const QString fits = QStringLiteral("A0000000042");
    const QString tooLong = QString(100, QLatin1Char('W')) + QStringLiteral("\nX");
    for (const FitLanguage& l : kFitLanguages) {
        SCOPED_TRACE(l.name);
        const QString lang = QString::fromLatin1(l.name);
        const QString longer = QString::fromLatin1(l.longer);
        auto run = [&](const QString& text) {
            // Size 4 at 14 mm from the left on a label 60 mm wide is the place of the shipped
            // template's value texts, so the rooms of the table apply here as well.
            auto r = std::make_unique<LabelRun>(DocXml(LabelXml(60, 40, 2), TextXml(text, 4, 14, 3)), l.speed, l.dens);
            r->go(l.gen);
            return r;
        };
        // A single letter surely fits, so its font field shows what Size 4 means in this language
        // before any shrinking.
        const auto own = run(QStringLiteral("A"));
        ASSERT_TRUE(own->job.ok()) << own->job.message.toStdString();
        const QString ownFont = fontOf(lang, own->job.bytes);
        ASSERT_FALSE(ownFont.isEmpty());

        const auto fitting = run(fits);
        ASSERT_TRUE(fitting->job.ok()) << fitting->job.message.toStdString();
        EXPECT_EQ(fontOf(lang, fitting->job.bytes), ownFont);

        const auto shrunk = run(longer);
        ASSERT_TRUE(shrunk->job.ok()) << shrunk->job.message.toStdString();
        const QString smaller = fontOf(lang, shrunk->job.bytes);
        EXPECT_NE(smaller, ownFont);
        // For ZPL and TPCL the width is 0 and the check stops at the font having changed. For the
        // others the old font must be too wide as well, otherwise the text was shrunk without
        // need.
        if (const double w = manualWidth(lang, smaller, int(longer.size())); w > 0) {
            EXPECT_LE(w, l.room) << smaller.toStdString();
            EXPECT_GT(manualWidth(lang, ownFont, int(longer.size())), l.room);
        }

        const auto refused = run(tooLong);
        EXPECT_FALSE(refused->job.ok());
        EXPECT_TRUE(refused->job.bytes.isEmpty());
        if (lang == "EPL2" || lang == "EasyCoder" || lang == "TPCL") {
            // These cannot carry a line break at all, and say so first.
            EXPECT_TRUE(refused->job.message.contains(QStringLiteral("不能用于此打印机"))) << refused->job.message.toStdString();
        } else {
            EXPECT_TRUE(refused->job.message.contains(QStringLiteral("放不下"))) << refused->job.message.toStdString();
        }
        EXPECT_TRUE(refused->job.message.contains(QStringLiteral("文本 1")));
        // The arrow stands for the line break near the end of the text, so the message must still
        // show the tail behind the hundred letters.
        EXPECT_TRUE(refused->job.message.contains(QStringLiteral("WWW↵X"))) << refused->job.message.toStdString();
    }
}

// A refused text shows its line break as "↵" and keeps its blanks as they are.
TEST(TextsThatDoNotFit, ARefusalShowsALineBreakAsAnArrow)
{
    Dotwren real;
    // The text is Chinese and would be drawn as a bitmap, so its line break is no reason to refuse
    // it on EPL2; the width is. The parser turns the CR LF into a single line feed, hence one
    // arrow.
    const QString name = QStringLiteral("第一行\r\n") + QString(60, QChar(u'宽'));
    for (const bool english : {false, true}) {
        IsEnglish = english;
        LabelRun r(DocXml(LabelXml(60, 40, 2), TextXml(name, 4, 14, 3)), "50.8", "8");
        const LabelJob& job = r.go(&GenerateEpl2Zebra, &real);
        // The message is already built, so the flag can go back before the checks and a failing
        // check leaves the other tests in Chinese.
        IsEnglish = false;
        EXPECT_FALSE(job.ok());
        EXPECT_TRUE(job.message.contains(QStringLiteral("第一行↵宽宽"))) << job.message.toStdString();
        EXPECT_TRUE(job.message.contains(english ? QStringLiteral("does not fit") : QStringLiteral("放不下")));
    }
    // Here the line break itself is the cause, since EPL2 barcode data cannot hold one. The two
    // blanks in the middle must appear as two in the message, so that the user can find the value
    // as it was typed.
    LabelRun blanks(DocXml(LabelXml(60, 40, 2), {}, BarcodeXml("A  B\n", "Code128", 1, 1, 5, "0.25")), "50.8", "8");
    EXPECT_TRUE(blanks.go(&GenerateEpl2Zebra).message.contains(QStringLiteral("“A  B↵”")))
        << blanks.job.message.toStdString();
}

} // namespace
} // namespace temvora::labels
