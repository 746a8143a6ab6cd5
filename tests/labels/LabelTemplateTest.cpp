// The label template document: its exact text, the cleaning on load, new
// records, binding, and the number and path rules every reader shares.
#include "labels/LabelPrintSource.h"
#include "labels/LabelTemplate.h"

#include "core/AppPaths.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace temvora;
using namespace temvora::labels;

namespace {

// A template as another tool might have written it: a declaration, indentation,
// hidden records in three spellings, decimal positions, a picture, a box and a
// line, and texts that need escaping.
const char* kPretty = R"(<?xml version="1.0" encoding="UTF-8"?>
<TavixLabelDefine>
  <Label><Name></Name><Width>60</Width><Height>40</Height><Gap>2</Gap><StartPrintFrom>Top</StartPrintFrom></Label>
  <TextList>
    <Text><Visible>False</Visible><Content>a</Content><Size>2</Size><Top>1</Top><Left>1</Left><DataField>-1</DataField></Text>
    <Text><Visible>false</Visible><Content>b</Content><Size>2</Size><Top>1</Top><Left>1</Left><DataField>-1</DataField></Text>
    <Text><Visible>FALSE</Visible><Content>c</Content><Size>2</Size><Top>1</Top><Left>1</Left><DataField>-1</DataField></Text>
    <Text><Visible>True</Visible><Content>A &amp; B &lt;名称&gt; it's</Content><Size>12</Size><Top>3.5</Top><Left>2.5</Left><DataField>2</DataField></Text>
    <Text><Visible>True</Visible><Content>x</Content><Size>2</Size><Top>abc</Top><Left>7.5</Left><DataField>-1</DataField></Text>
  </TextList>
  <BarcodeList>
    <Barcode><Visible>True</Visible><Content>A0001</Content><Type>Code128</Type><Top>12</Top><Left>-0.6</Left><Width>12</Width><Height>9</Height><WideBarWidth>4</WideBarWidth><HumanReadable>True</HumanReadable><DataField>0</DataField></Barcode>
  </BarcodeList>
  <PictureList>
    <Picture><PicturePath>LOGO.JPG</PicturePath><Top>0.5</Top><Left>1.5</Left><Width>10</Width><Height>5</Height></Picture>
  </PictureList>
  <BoxList><Box><StartX>1</StartX><StartY>1</StartY><EndX>59</EndX><EndY>39</EndY><Thickness>0.25</Thickness></Box></BoxList>
  <LineList><Line><StartX>1</StartX><StartY>20</StartY><LengthX>58</LengthX><LengthY>0</LengthY></Line></LineList>
</TavixLabelDefine>
)";

// What that template is after one load: compact, hidden texts gone, positions in
// whole millimetres (ties to even), the text with "Top" abc left alone, no
// QRCodeList created.
const char* kCleaned =
    "<TavixLabelDefine><Label><Name/><Width>60</Width><Height>40</Height><Gap>2</Gap>"
    "<StartPrintFrom>Top</StartPrintFrom></Label><TextList>"
    "<Text><Visible>True</Visible><Content>A &amp; B &lt;名称> it's</Content><Size>12</Size><Top>4</Top>"
    "<Left>2</Left><DataField>2</DataField></Text>"
    "<Text><Visible>True</Visible><Content>x</Content><Size>2</Size><Top>abc</Top><Left>7.5</Left>"
    "<DataField>-1</DataField></Text></TextList>"
    "<BarcodeList><Barcode><Visible>True</Visible><Content>A0001</Content><Type>Code128</Type><Top>12</Top>"
    "<Left>-1</Left><Width>12</Width><Height>9</Height><WideBarWidth>4</WideBarWidth>"
    "<HumanReadable>True</HumanReadable><DataField>0</DataField></Barcode></BarcodeList>"
    "<PictureList><Picture><PicturePath>LOGO.JPG</PicturePath><Top>0</Top><Left>2</Left><Width>10</Width>"
    "<Height>5</Height></Picture></PictureList>"
    "<BoxList><Box><StartX>1</StartX><StartY>1</StartY><EndX>59</EndX><EndY>39</EndY><Thickness>0.25</Thickness>"
    "</Box></BoxList><LineList><Line><StartX>1</StartX><StartY>20</StartY><LengthX>58</LengthX>"
    "<LengthY>0</LengthY></Line></LineList></TavixLabelDefine>";

// One trip through load() and xml(). A failed load is reported but doesn't stop the test; the
// result is then the empty text of an object without a document, so the caller's comparison fails
// as well.
QString Reloaded(const QString& text)
{
    LabelTemplate t;
    EXPECT_TRUE(t.load(text));
    return t.xml();
}

} // namespace

TEST(LabelTemplateTest, BlankTemplateIsTheFixedTextAndSurvivesReload)
{
    LabelTemplate t;
    // Before load() or createBlank() there is no document, and xml() answers with empty text.
    EXPECT_FALSE(t.isLoaded());
    EXPECT_TRUE(t.xml().isEmpty());
    t.createBlank();
    // Compared byte for byte, so the order of the lists and the short form of empty elements are
    // part of the contract. A blank template has no BoxList or LineList.
    const QString expected = QStringLiteral(
        "<TavixLabelDefine><Label><Name/><Width>100</Width><Height>60</Height><Gap>3</Gap>"
        "<StartPrintFrom>Bottom</StartPrintFrom></Label><TextList/><BarcodeList/><QRCodeList/><PictureList/>"
        "</TavixLabelDefine>");
    EXPECT_EQ(t.xml(), expected);
    // Nothing in a blank template is hidden or positioned, so the cleaning on load has nothing to
    // change.
    EXPECT_EQ(Reloaded(t.xml()), expected);
    // The long form of an empty element reads like the short one.
    EXPECT_EQ(Reloaded(QStringLiteral("<TavixLabelDefine><Label><Name></Name></Label><TextList></TextList>"
                                      "</TavixLabelDefine>")),
              QStringLiteral("<TavixLabelDefine><Label><Name/></Label><TextList/></TavixLabelDefine>"));
}

TEST(LabelTemplateTest, LoadDropsHiddenRecordsRoundsPositionsAndKeepsTheRest)
{
    LabelTemplate t;
    ASSERT_TRUE(t.load(QString::fromUtf8(kPretty)));
    // Traced: Top 3.5 becomes 4 and Left 2.5 becomes 2, -0.6 becomes -1, and the picture's 0.5 and
    // 1.5 become 0 and 2. The text with Top abc keeps its Left of 7.5 too, so one unreadable
    // position leaves the pair as it was. Thickness 0.25 stays, and &gt; is written back as a
    // plain > while &lt; and &amp; stay escaped.
    EXPECT_EQ(t.xml(), QString::fromUtf8(kCleaned));
    // Five texts less three hidden ones. The hidden ones are neighbours, so a removal loop that
    // skips the element after a deleted one would leave one behind.
    EXPECT_EQ(t.count(ObjectKind::Text), 2);
    EXPECT_EQ(t.count(ObjectKind::Picture), 1);
    // Asking for a missing list gives a null element and doesn't create the list; append() is what
    // creates it.
    EXPECT_TRUE(t.list(ObjectKind::QRCode).isNull());
    // The cleaned text is a fixed point: byte-exact through any number of loads.
    EXPECT_EQ(Reloaded(t.xml()), t.xml());
    EXPECT_EQ(Reloaded(Reloaded(t.xml())), t.xml());
}

TEST(LabelTemplateTest, TextThatIsNotXmlLeavesNoDocument)
{
    LabelTemplate t;
    // Gives the failing load a document to discard; without this the checks below would hold even
    // if load() kept the old one.
    t.createBlank();
    QString error;
    // Label is never closed, so the end tag of the root doesn't match.
    EXPECT_FALSE(t.load(QStringLiteral("<TavixLabelDefine><Label></TavixLabelDefine>"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(t.isLoaded());
    EXPECT_TRUE(t.xml().isEmpty());
    // Without a document there is no root to hang a record on, so the caller gets a null element
    // and must check for it.
    EXPECT_TRUE(t.append(ObjectKind::Text).isNull());
}

TEST(LabelTemplateTest, NewRecordsCarryTheirDefaultsInOrder)
{
    LabelTemplate t;
    // QRCodeList is left out on purpose, to show what append() does with a missing list.
    ASSERT_TRUE(t.load(QStringLiteral("<TavixLabelDefine><Label/><TextList/><BarcodeList/><PictureList/>"
                                      "</TavixLabelDefine>")));
    t.append(ObjectKind::Text);
    t.append(ObjectKind::Barcode);
    QDomElement qr = t.append(ObjectKind::QRCode);
    // Pictures are not created this way: the result is null and PictureList stays empty in the
    // text below.
    EXPECT_TRUE(t.append(ObjectKind::Picture).isNull());
    // QRCodeList was missing: it is created as the root's last child.
    EXPECT_EQ(t.root().lastChildElement().tagName(), QStringLiteral("QRCodeList"));
    // The returned element is a handle into the document, not a copy, so this overwrites the
    // default 0 and shows up in t.xml().
    LabelTemplate::setChild(qr, QStringLiteral("Left"), QStringLiteral("5"));
    // Texts and barcodes start with empty Top and Left, which the caller has to fill, while a QR
    // code starts at 0. Child order counts as well, since the whole text is compared.
    EXPECT_EQ(t.xml(),
              QStringLiteral(
                  "<TavixLabelDefine><Label/><TextList><Text><Visible>True</Visible><Content>New Text</Content>"
                  "<Size>2</Size><Top/><Left/><DataField>-1</DataField></Text></TextList>"
                  "<BarcodeList><Barcode><Visible>True</Visible><Content/><Type>Code128</Type><Top/><Left/>"
                  "<Width>12</Width><Height>9</Height><WideBarWidth>4</WideBarWidth><Dimension>0.25</Dimension>"
                  "<HumanReadable>False</HumanReadable><DataField>-1</DataField></Barcode></BarcodeList>"
                  "<PictureList/><QRCodeList><QRCode><Visible>True</Visible><Content/><Type>QRCode</Type>"
                  "<Top>0</Top><Left>5</Left><Height>12</Height><Dimension>0.25</Dimension>"
                  "<DataField>-1</DataField></QRCode></QRCodeList></TavixLabelDefine>"));
    // Deleting hides; the record leaves at the next load.
    LabelTemplate::hide(t.record(ObjectKind::Text, 0));
    // hide() writes through the element into the shared tree, so the record is still there, with
    // only its Visible changed.
    EXPECT_TRUE(t.xml().contains(QStringLiteral("<Visible>False</Visible><Content>New Text")));
    LabelTemplate again;
    // Loading into a second object applies the cleaning: the hidden text is gone, the visible
    // barcode stays.
    ASSERT_TRUE(again.load(t.xml()));
    EXPECT_EQ(again.count(ObjectKind::Text), 0);
    EXPECT_EQ(again.count(ObjectKind::Barcode), 1);
    // A barcode without Dimension gets one on demand, once.
    QDomElement b = again.record(ObjectKind::Barcode, 0);
    // Takes out the child that append() had written, to get a barcode without one.
    b.removeChild(b.firstChildElement(QStringLiteral("Dimension")));
    LabelTemplate::ensureChild(b, QStringLiteral("Dimension"), QStringLiteral("0.25"));
    // Unlike setChild(), ensureChild() leaves an existing value alone, so the second call with
    // 0.50 changes nothing.
    LabelTemplate::ensureChild(b, QStringLiteral("Dimension"), QStringLiteral("0.50"));
    EXPECT_EQ(LabelTemplate::child(b, QStringLiteral("Dimension")), QStringLiteral("0.25"));
    // A child added on demand goes to the end, whereas append() places Dimension before
    // HumanReadable. Readers therefore have to look children up by name, not by position.
    EXPECT_EQ(b.lastChildElement().tagName(), QStringLiteral("Dimension"));
}

TEST(LabelTemplateTest, BindingFollowsTheFieldIndexWithTheSpareSlotForQrOnly)
{
    LabelTemplate t;
    t.createBlank();
    // Each text starts with the default content "New Text", which later serves as the sign that
    // binding left it alone.
    auto text = [&](const char* field) {
        QDomElement r = t.append(ObjectKind::Text);
        LabelTemplate::setChild(r, QStringLiteral("DataField"), QString::fromLatin1(field));
        return r;
    };
    QDomElement fixed = text("-1");
    QDomElement last = text("20");
    // Index 21 is the spare slot: a text pointing at it must stay unbound, although the values
    // list has an entry there.
    QDomElement spare = text("21");
    QDomElement half = text("3.5"); // whole number by ties to even: field 4
    QDomElement spareQr = t.append(ObjectKind::QRCode);
    LabelTemplate::setChild(spareQr, QStringLiteral("DataField"), QStringLiteral("21"));
    // Non-empty, so that binding to the empty spare value leaves a visible change.
    LabelTemplate::setChild(spareQr, QStringLiteral("Content"), QStringLiteral("kept?"));
    QDomElement barcode = t.append(ObjectKind::Barcode);
    LabelTemplate::setChild(barcode, QStringLiteral("DataField"), QStringLiteral("0"));

    // Index 20 lies beyond an empty list, so this call must not index into it, nor blank the
    // contents.
    t.bindAll({}); // no values held: nothing is bound
    EXPECT_EQ(LabelTemplate::child(last, QStringLiteral("Content")), QStringLiteral("New Text"));

    QStringList values;
    // Value i is "v" followed by i, so the bound content tells which index was used: field 20
    // gives v20.
    for (int i = 0; i < 21; ++i)
        values << QStringLiteral("v%1").arg(i);
    values << QString(); // the spare slot
    t.bindAll(values);
    // -1 marks fixed text, which binding skips.
    EXPECT_EQ(LabelTemplate::child(fixed, QStringLiteral("Content")), QStringLiteral("New Text"));
    EXPECT_EQ(LabelTemplate::child(last, QStringLiteral("Content")), QStringLiteral("v20"));
    EXPECT_EQ(LabelTemplate::child(spare, QStringLiteral("Content")), QStringLiteral("New Text"));
    EXPECT_EQ(LabelTemplate::child(half, QStringLiteral("Content")), QStringLiteral("v4"));
    // The QR code does follow index 21: its "kept?" is replaced by the empty spare value.
    EXPECT_EQ(LabelTemplate::child(spareQr, QStringLiteral("Content")), QString());
    EXPECT_EQ(LabelTemplate::child(barcode, QStringLiteral("Content")), QStringLiteral("v0"));
    // The bound values are what a later xml() holds.
    EXPECT_TRUE(t.xml().contains(QStringLiteral("<Content>v20</Content>")));
}

TEST(LabelTemplateTest, NumberRulesOfEveryReader)
{
    // Pairs of size code and points. Codes 1 to 12 have their own entries, and 0, 13 and -1 fall
    // back to 8. Code 11 also gives 8, between 20 for code 10 and 22 for code 12, so the table
    // can't be replaced by a formula that rises with the code.
    const int sizes[][2] = {{1, 6}, {2, 8}, {3, 9}, {4, 10}, {5, 11}, {6, 12}, {7, 14},
                            {8, 16}, {9, 18}, {10, 20}, {11, 8}, {12, 22}, {0, 8}, {13, 8}, {-1, 8}};
    for (const auto& s : sizes)
        EXPECT_EQ(TextSizeToPoints(s[0]), s[1]) << s[0];

    struct Mm { double mm; int twips; };
    // Millimetres are first rounded to a whole number, ties to even, and then multiplied by 56.7:
    // 2.5 becomes 2, giving 113.4 and so 113, where 2.5 * 56.7 would give 142. 3.5 becomes 4 and
    // gives 227. With the exact 1440 / 25.4 as the factor, 100 would give 5669 and not 5670.
    for (const Mm& c : {Mm{100, 5670}, Mm{60, 3402}, Mm{2.5, 113}, Mm{3.5, 227}, Mm{12, 680}, Mm{-1, -57}})
        EXPECT_EQ(ConvertMmToTwip(c.mm), c.twips) << c.mm;
    struct Tw { double twips; qint64 mm; };
    // The way back divides by 56.7 and rounds: 680 gives 11.99 and so 12, 500 gives 8.8 and so 9,
    // -30 gives -0.53 and so -1. A whole 12 mm survives the trip to 680 twips and back.
    for (const Tw& c : {Tw{680, 12}, Tw{500, 9}, Tw{700, 12}, Tw{900, 16}, Tw{550, 10}, Tw{-30, -1}})
        EXPECT_EQ(TwipsToWholeMm(c.twips), c.mm) << c.twips;

    EXPECT_EQ(WholeNumber(QStringLiteral("12.5")), 12);
    // Leading blanks and a trailing unit are ignored, and 13.5 goes to the even 14 just as 12.5
    // goes to 12 above.
    EXPECT_EQ(WholeNumber(QStringLiteral(" 13.5mm")), 14);
    EXPECT_EQ(WholeNumber(QStringLiteral("abc")), 0);
    EXPECT_EQ(WholeNumber(QStringLiteral("70000")), 70000); // no 16-bit limit
    EXPECT_TRUE(IsLabelNumber(QStringLiteral(" -2.5 ")));
    // Stricter than WholeNumber: blanks around the number are allowed, but trailing letters or an
    // empty text are not a number.
    EXPECT_FALSE(IsLabelNumber(QStringLiteral("12abc")));
    EXPECT_FALSE(IsLabelNumber(QString()));
}

TEST(LabelTemplateTest, PicturePathsResolveByOneRule)
{
    QTemporaryDir home;
    // The program folder is global state and this one vanishes with the test, so it has to be
    // reset at the end.
    SetProgramFolder(home.path());
    // A bare file name is lower-cased and placed in the program folder. With false as the second
    // argument it comes back as written.
    EXPECT_EQ(ResolvePicturePath(QStringLiteral("LoGo.JPG")), home.path() + QStringLiteral("/logo.jpg"));
    EXPECT_EQ(ResolvePicturePath(QStringLiteral("LoGo.JPG"), false), QStringLiteral("LoGo.JPG"));
    // An absolute path is kept as it is.
    EXPECT_EQ(ResolvePicturePath(QStringLiteral("/srv/pics/logo.jpg")), QStringLiteral("/srv/pics/logo.jpg"));
    // For a path with a drive letter only the file name counts: everything up to the last
    // backslash or colon is dropped and the rest is looked for in the program folder. Its case is
    // kept here, as b.JPG below shows, unlike that of a bare name.
    EXPECT_EQ(ResolvePicturePath(QStringLiteral("d:\\aaa.jpg")), home.path() + QStringLiteral("/aaa.jpg"));
    EXPECT_EQ(ResolvePicturePath(QStringLiteral("C:\\Pics\\Sub\\b.JPG")), home.path() + QStringLiteral("/b.JPG"));
    EXPECT_EQ(ResolvePicturePath(QStringLiteral("e:c.jpg")), home.path() + QStringLiteral("/c.jpg"));
    // Empty stays empty; joining it to the folder would make the folder itself look like a
    // picture.
    EXPECT_EQ(ResolvePicturePath(QString()), QString());

    // The picture object the generators scale from: displayed size in twips and
    // the picture's own size in hundredths of a millimetre.
    QImage image(96, 48, QImage::Format_RGB32);
    image.fill(Qt::black);
    // Saved in lower case, the form to which a bare name resolves.
    ASSERT_TRUE(image.save(home.path() + QStringLiteral("/logo.jpg")));
    LabelTemplate t;
    ASSERT_TRUE(t.load(QStringLiteral("<TavixLabelDefine><PictureList><Picture><PicturePath>logo.jpg</PicturePath>"
                                      "<Top>1</Top><Left>1</Left><Width>10</Width><Height>5</Height></Picture>"
                                      "<Picture><PicturePath>missing.jpg</PicturePath><Top>1</Top><Left>1</Left>"
                                      "<Width>10</Width><Height>5</Height></Picture></PictureList>"
                                      "</TavixLabelDefine>")));
    QString error;
    const PictureMetrics m = MeasurePicture(t.record(ObjectKind::Picture, 0), &error);
    EXPECT_TRUE(m.shown) << error.toStdString();
    // The displayed size comes from the record, not the image: 10 mm * 56.7 is 567, and 5 mm gives
    // 283.5, rounded to 284.
    EXPECT_EQ(m.displayWidthTwips, 567);
    EXPECT_EQ(m.displayHeightTwips, 284);
    // The natural size comes from the pixels at 96 to the inch: 96 pixels are one inch, or 25.40
    // mm, and 48 are half of that.
    EXPECT_EQ(m.naturalWidthHiMetric, 2540);
    EXPECT_EQ(m.naturalHeightHiMetric, 1270);
    const PictureMetrics missing = MeasurePicture(t.record(ObjectKind::Picture, 1), &error);
    EXPECT_FALSE(missing.shown);
    // A picture that can't be read has a natural size of 0, so a caller must look at shown before
    // dividing by it to get a scale.
    EXPECT_EQ(missing.naturalWidthHiMetric, 0);
    EXPECT_FALSE(error.isEmpty());
    // Back to the unset folder, so that tests running later don't resolve paths into a deleted
    // directory.
    SetProgramFolder(QString());
}

TEST(LabelTemplateTest, PrintPortFallsBackToTheParallelPort)
{
    LabelPrinterVariables v;
    // A fresh object has no port of its own, so the default answers.
    EXPECT_EQ(v.PrintPort(), QStringLiteral("LPT1:"));
    v.port = QStringLiteral("/dev/usb/lp0");
    // A port that is set comes back unchanged, without the colon that the default carries.
    EXPECT_EQ(v.PrintPort(), QStringLiteral("/dev/usb/lp0"));
}
