// The label designer driven by the mouse on the offscreen platform: toolbox
// drags, moves snapping to whole millimetres, deleting beside the label, the
// lock, double-clicks into the object dialogs and the dialogs' checks.
#include "labels/LabelDefine.h"
#include "labels/LabelDialogs.h"
#include "labels/LabelTemplateStore.h"

#include "DesignerMouse.h"
#include "MessageRecorder.h"
#include "WhenShown.h"
#include "core/AppPaths.h"
#include "core/Globals.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace temvora;
using namespace temvora::labels;
using temvora::test::Drag;
using temvora::test::MessageRecorder;
using temvora::test::whenShown;

namespace {

// Runs the designer widget through real mouse events, then checks three things against each other:
// the drawn rectangles in twips, the XML records in millimetres, and what the setting dialogs
// write back. Each test starts from the fixture's empty label in design mode. Coordinates are
// written in twips and turned into pixels just before a drag or double-click. At 1440 twips per
// inch a millimetre is about 56.7 twips, so 16 mm is drawn at 907. Dialog tests also read the
// recorded message boxes to see which check refused the input.
constexpr int kPx = LabelDefine::kTwipsPerPixel;

// A pixel of the control from twips (which the tests choose as multiples of 15).
QPoint Px(int x, int y)
{
    // Integer division drops the remainder, so a point that is not a multiple of 15 moves up to 14
    // twips towards zero. Points built from drawn rectangles are of that kind: 556 becomes pixel
    // 37, which is 555 twips.
    return QPoint(x / kPx, y / kPx);
}

QString Child(const QDomElement& e, const char* name)
{
    return LabelTemplate::child(e, QString::fromLatin1(name));
}

// The recorder is declared before the designer, so it is constructed first and destroyed last, and
// is in place for the designer's whole life.
class LabelDesignerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Design mode comes first because it moves the canvas to make room for the toolbox; the
        // size hint is taken once the mode and the document are set.
        designer.setSettingMode(true);
        designer.AddNewXML();
        designer.resize(designer.sizeHint());
        designer.show();
    }
    // A point of the canvas, in the control's pixels.
    QPoint canvasPx(int x, int y) const
    {
        // The canvas corner is read anew on each call, so points stay right after a change of
        // mode. With the corner at 1200, 240 the point 1005, 600 becomes 2205, 840, which is pixel
        // 147, 56.
        const QRect c = designer.canvasRect();
        return Px(c.left() + x, c.top() + y);
    }
    // A QDomElement is a handle to the node in the document, so a record kept by a test shows
    // later changes and can be used to make them.
    QDomElement record(ObjectKind kind, int i) const { return designer.document().record(kind, i); }

    MessageRecorder boxes;
    LabelDefine designer;
};

} // namespace

TEST_F(LabelDesignerTest, DesignModePlacesTheCanvasAndTheToolbox)
{
    // The new label measures 100 by 60 mm: 5670 and 3402 twips.
    EXPECT_EQ(designer.canvasRect(), QRect(1200, 240, 5670, 3402));
    EXPECT_TRUE(designer.pageButton()->isVisible());
    EXPECT_TRUE(designer.dragMode());
    for (ObjectKind kind : {ObjectKind::Text, ObjectKind::Barcode, ObjectKind::QRCode, ObjectKind::Picture})
        EXPECT_EQ(designer.objectCount(kind), 0);
    designer.setSettingMode(false);
    // Leaving design mode moves the canvas to where the toolbox began, so the drag below gives its
    // drop point as plain control coordinates: 2205, 840 is what canvasPx(1005, 600) yields in
    // design mode.
    EXPECT_EQ(designer.canvasRect().topLeft(), QPoint(240, 240));
    EXPECT_FALSE(designer.pageButton()->isVisible());
    EXPECT_FALSE(designer.dragMode());
    // Outside design mode the toolbox is gone: a press where it stood drags nothing.
    Drag(&designer, Px(240 + 105, 600 + 45), Px(2205, 840));
    EXPECT_EQ(designer.document().count(ObjectKind::Barcode), 0);
}

TEST_F(LabelDesignerTest, ToolboxDragsCreateObjectsAtTheWholeMillimetre)
{
    // The barcode held 105, 45 twips inside the toolbox item, dropped at 1005, 600
    // on the canvas: its corner falls on 900, 555, stored as 16 and 10 mm and
    // drawn at 907, 567.
    Drag(&designer, Px(240 + 105, 600 + 45), canvasPx(1005, 600));
    ASSERT_EQ(designer.document().count(ObjectKind::Barcode), 1);
    const QDomElement b = record(ObjectKind::Barcode, 0);
    EXPECT_EQ(Child(b, "Left"), QStringLiteral("16"));
    EXPECT_EQ(Child(b, "Top"), QStringLiteral("10"));
    EXPECT_EQ(Child(b, "Width"), QStringLiteral("12"));
    EXPECT_EQ(Child(b, "Height"), QStringLiteral("9"));
    EXPECT_EQ(designer.objectRect(ObjectKind::Barcode, 0)->topLeft(), QPoint(907, 567));

    // The text item is held 60, 60 inside its corner, so a drop at 600, 300 puts the corner at
    // 540, 240. That is 9.5 and 4.2 mm, rounded to 10 and 4.
    Drag(&designer, Px(240 + 60, 240 + 60), canvasPx(600, 300));
    ASSERT_EQ(designer.document().count(ObjectKind::Text), 1);
    const QDomElement t = record(ObjectKind::Text, 0);
    EXPECT_EQ(Child(t, "Content"), QStringLiteral("New Text"));
    EXPECT_EQ(Child(t, "Size"), QStringLiteral("2"));
    EXPECT_EQ(Child(t, "Left"), QStringLiteral("10")); // 540 twips
    EXPECT_EQ(Child(t, "Top"), QStringLiteral("4"));   // 240 twips
    // The freshly dropped text is still drawn at 10 points although its record already says Size
    // 2; the record's size takes effect with the Refresh further down.
    EXPECT_EQ(designer.objectPoints(ObjectKind::Text, 0), 10);

    // The QR item drags also with dragging switched off; the others do not.
    designer.SetDragMode(false);
    // This press is on the barcode item and the next on the QR item 360 twips below it. The
    // barcode count therefore stays at the one made earlier, while the QR code lands with its
    // corner at 3030 - 30 = 3000 twips.
    Drag(&designer, Px(240 + 30, 600 + 30), canvasPx(2400, 600));
    Drag(&designer, Px(240 + 30, 960 + 30), canvasPx(3030, 1230));
    EXPECT_EQ(designer.document().count(ObjectKind::Barcode), 1);
    ASSERT_EQ(designer.document().count(ObjectKind::QRCode), 1);
    EXPECT_EQ(Child(record(ObjectKind::QRCode, 0), "Height"), QStringLiteral("12"));
    EXPECT_EQ(Child(record(ObjectKind::QRCode, 0), "Left"), QStringLiteral("53")); // 3000 twips

    // After the next draw from the document the text shows Size 2: 8 points.
    designer.Refresh();
    EXPECT_EQ(designer.objectPoints(ObjectKind::Text, 0), 8);
    // A barcode's drawn width follows its data: 12 mm empty, 22 mm for 10 characters.
    EXPECT_EQ(designer.objectRect(ObjectKind::Barcode, 0)->width(), 680);
    // Changing the record alone does not redraw the object, so Refresh has to run before the width
    // is read. Ten characters add 10 mm to the empty 12 mm, and 22 mm is 1247 twips.
    LabelTemplate::setChild(record(ObjectKind::Barcode, 0), QStringLiteral("Content"), QStringLiteral("0123456789"));
    designer.Refresh();
    EXPECT_EQ(designer.objectRect(ObjectKind::Barcode, 0)->width(), 1247);
}

TEST_F(LabelDesignerTest, MovingSnapsAndDroppingBesideTheLabelDeletes)
{
    // The text's Left of 2.5 is the halfway case for rounding, and the three objects lie apart so
    // that each can be grabbed on its own.
    ASSERT_TRUE(designer.LoadData(QStringLiteral(
        "<TavixLabelDefine><Label><Name/><Width>60</Width><Height>40</Height><Gap>2</Gap>"
        "<StartPrintFrom>Bottom</StartPrintFrom></Label><TextList><Text><Visible>True</Visible>"
        "<Content>名称</Content><Size>4</Size><Top>5</Top><Left>2.5</Left><DataField>-1</DataField></Text></TextList>"
        "<BarcodeList/><QRCodeList><QRCode><Visible>True</Visible><Content>Q</Content><Type>QRCode</Type>"
        "<Top>20</Top><Left>40</Left><Height>12</Height><Dimension>0.25</Dimension><DataField>-1</DataField>"
        "</QRCode></QRCodeList><PictureList><Picture><PicturePath/><Top>2</Top><Left>30</Left><Width>8</Width>"
        "<Height>8</Height></Picture></PictureList></TavixLabelDefine>")));
    designer.resize(designer.sizeHint());
    // Left 2.5 is drawn at 2 mm (113 twips) and written back as 2.
    EXPECT_EQ(designer.objectRect(ObjectKind::Text, 0)->left(), 113);
    // Loading has already changed the record, not just the drawing: the fraction is gone from the
    // document before any drag.
    EXPECT_EQ(Child(record(ObjectKind::Text, 0), "Left"), QStringLiteral("2"));

    // Held at its corner plus 30, 30 and dropped 30 twips left of the canvas plus
    // 30: the corner falls outside the label, stored as -1 mm.
    const QRect t = *designer.objectRect(ObjectKind::Text, 0);
    // The grip is 37 twips inside the left edge, so dropping at 15 puts the corner at -22, about
    // -0.4 mm, which rounds to 0.
    Drag(&designer, canvasPx(t.left() + 37, t.top() + 33), canvasPx(15, 600));
    EXPECT_EQ(Child(record(ObjectKind::Text, 0), "Left"), QStringLiteral("0"));
    // Now the text starts at 0 and is held at 45, so dropping at 0 puts the corner at -45, about
    // -0.8 mm. That rounds to -1 and is drawn at -57: a corner slightly off the label is kept, as
    // long as the drop itself is on the canvas.
    Drag(&designer, canvasPx(45, 600), canvasPx(0, 1200));
    EXPECT_EQ(Child(record(ObjectKind::Text, 0), "Left"), QStringLiteral("-1"));
    EXPECT_EQ(designer.objectRect(ObjectKind::Text, 0)->left(), -57);

    // Dropped on the surface beside the canvas: the text and the QR code are
    // hidden, the picture stays where it was.
    const QPoint beside = Px(150, 2700);
    const QRect q = *designer.objectRect(ObjectKind::QRCode, 0);
    // These rectangles are copies taken before the drags, so p can be compared with the picture's
    // position afterwards.
    const QRect p = *designer.objectRect(ObjectKind::Picture, 0);
    Drag(&designer, canvasPx(p.left() + 60, p.top() + 60), beside);
    Drag(&designer, canvasPx(q.left() + 60, q.top() + 60), beside);
    const QRect t2 = *designer.objectRect(ObjectKind::Text, 0);
    // The text begins 57 twips left of the canvas; adding 90 brings the press back onto its
    // visible part.
    Drag(&designer, canvasPx(t2.left() + 90, t2.top() + 60), beside);
    EXPECT_FALSE(designer.objectVisible(ObjectKind::Text, 0));
    EXPECT_FALSE(designer.objectVisible(ObjectKind::QRCode, 0));
    EXPECT_TRUE(designer.objectVisible(ObjectKind::Picture, 0));
    EXPECT_EQ(*designer.objectRect(ObjectKind::Picture, 0), p);
    // Hidden objects are still written, marked with Visible False, and it is the next load that
    // drops them. The picture has no such mark and survives the round trip.
    const QString xml = designer.GetXml();
    EXPECT_TRUE(xml.contains(QStringLiteral("<Text><Visible>False</Visible>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<QRCode><Visible>False</Visible>")));
    ASSERT_TRUE(designer.LoadData(xml));
    EXPECT_EQ(designer.document().count(ObjectKind::Text), 0);
    EXPECT_EQ(designer.document().count(ObjectKind::QRCode), 0);
    EXPECT_EQ(designer.document().count(ObjectKind::Picture), 1);

    // With dragging off nothing moves.
    designer.SetDragMode(false);
    const QRect before = *designer.objectRect(ObjectKind::Picture, 0);
    Drag(&designer, canvasPx(before.left() + 60, before.top() + 60), canvasPx(3000, 2400));
    EXPECT_EQ(*designer.objectRect(ObjectKind::Picture, 0), before);
}

// DataField is an index into the values. Index 20 is the last filled one and index 21 the empty
// spare, and the two kinds treat the empty value differently: the text keeps its own content "b",
// while the QR code shows nothing.
TEST_F(LabelDesignerTest, BindingShowsTheRecordsValuesAndTheSpareSlot)
{
    ASSERT_TRUE(designer.LoadData(QStringLiteral(
        "<TavixLabelDefine><Label><Width>60</Width><Height>40</Height></Label><TextList>"
        "<Text><Visible>True</Visible><Content>a</Content><Size>2</Size><Top>1</Top><Left>1</Left>"
        "<DataField>20</DataField></Text><Text><Visible>True</Visible><Content>b</Content><Size>2</Size>"
        "<Top>5</Top><Left>1</Left><DataField>21</DataField></Text></TextList><BarcodeList/><QRCodeList>"
        "<QRCode><Visible>True</Visible><Content>c</Content><Type>QRCode</Type><Top>10</Top><Left>1</Left>"
        "<Height>10</Height><Dimension>0.25</Dimension><DataField>21</DataField></QRCode></QRCodeList>"
        "<PictureList/></TavixLabelDefine>")));
    QStringList values;
    for (int i = 0; i < 21; ++i)
        values << QStringLiteral("value %1").arg(i);
    values << QString();
    designer.SetDataSource(values);
    EXPECT_EQ(designer.objectText(ObjectKind::Text, 0), QStringLiteral("value 20"));
    EXPECT_EQ(designer.objectText(ObjectKind::Text, 1), QStringLiteral("b"));
    EXPECT_EQ(designer.objectText(ObjectKind::QRCode, 0), QString());
    // Binding reaches the document too: the saved XML holds the value in place of the original
    // content "a".
    EXPECT_TRUE(designer.GetXml().contains(QStringLiteral("<Content>value 20</Content>")));
    // Values stay across loads: a new document is bound at once.
    ASSERT_TRUE(designer.LoadData(designer.GetXml().replace(QStringLiteral("value 20"), QStringLiteral("x"))));
    EXPECT_EQ(designer.objectText(ObjectKind::Text, 0), QStringLiteral("value 20"));
    EXPECT_FALSE(designer.PrintLabel()); // no label output installed: nothing printed
    EXPECT_EQ(designer.PrintPort(), QStringLiteral("LPT1:"));
}

TEST_F(LabelDesignerTest, DoubleClickOpensTheDialogsOnlyWhileLocked)
{
    designer.SetBindingFields(AssetLabelFieldCaptions());
    Drag(&designer, Px(240 + 105, 600 + 45), canvasPx(1005, 600));
    QDomElement b = record(ObjectKind::Barcode, 0);
    // Without its Dimension the record makes the designer supply one when the dialog opens. The
    // new child is appended, which is why it is expected last further down.
    b.removeChild(b.firstChildElement(QStringLiteral("Dimension")));
    // The barcode's corner is at 907, 567 and it is 680 twips wide and 9 mm (510 twips) high, so
    // 1200, 900 lies well inside.
    const QPoint onBarcode = canvasPx(1200, 900);

    // Unlocked, the object takes the mouse for dragging: no dialog.
    bool opened = false;
    // A modal dialog would hold the test inside the double-click. The timer would then fire in the
    // dialog's own event loop, note it and close it, so the test fails instead of hanging.
    QTimer::singleShot(30, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened = true;
            dialog->reject();
        }
    });
    QTest::mouseDClick(&designer, Qt::LeftButton, {}, onBarcode);
    // Waiting longer than the timer's 30 ms lets it run when no dialog opened, and before the flag
    // it refers to goes out of scope.
    QTest::qWait(60);
    EXPECT_FALSE(opened);

    designer.SetDragMode(false);
    int entries = 0;
    // The handler is set up before the double-click, because the dialog is filled in and closed
    // within that call and the results are checked straight after it.
    whenShown<frmBarcodeSetting>([&](frmBarcodeSetting* d) {
        auto* data = d->findChild<QComboBox*>(QStringLiteral("cboData"));
        entries = data->count();
        // The Dimension the designer added before opening is selected.
        EXPECT_EQ(d->findChild<QComboBox*>(QStringLiteral("cmbDimension"))->currentText(), QStringLiteral("0.25"));
        // Entry 0 is the fixed one, so the stored DataField is the list index less one: 8 gives 7.
        data->setCurrentIndex(8); // field 7, "使用部门"
        d->findChild<QLineEdit*>(QStringLiteral("txtContent"))->setText(QStringLiteral("  A0001  "));
        d->findChild<QComboBox*>(QStringLiteral("cboWideBarWidth"))->setCurrentText(QStringLiteral("6"));
        d->findChild<QLineEdit*>(QStringLiteral("txtHeight"))->setText(QStringLiteral("12"));
        d->findChild<QCheckBox*>(QStringLiteral("chkHumanReadable"))->setChecked(true);
        d->findChild<QPushButton*>(QStringLiteral("imgOK"))->click();
    });
    QTest::mouseDClick(&designer, Qt::LeftButton, {}, onBarcode);
    EXPECT_EQ(entries, 22); // the fixed entry and 21 captions, never the spare slot
    // The blanks around the typed content are trimmed before it is stored.
    EXPECT_EQ(Child(b, "Content"), QStringLiteral("A0001"));
    EXPECT_EQ(Child(b, "DataField"), QStringLiteral("7"));
    EXPECT_EQ(Child(b, "WideBarWidth"), QStringLiteral("6"));
    // No width was typed: Width was 12 when the barcode was dropped and now follows the chosen
    // wide bar width. The drawn width goes by the number of characters instead.
    EXPECT_EQ(Child(b, "Width"), QStringLiteral("6"));
    EXPECT_EQ(Child(b, "HumanReadable"), QStringLiteral("True"));
    EXPECT_EQ(Child(b, "Dimension"), QStringLiteral("0.25"));
    EXPECT_EQ(b.lastChildElement().tagName(), QStringLiteral("Dimension"));
    // The redraw after OK: 17 mm wide for 5 characters, 12 mm high.
    EXPECT_EQ(designer.objectRect(ObjectKind::Barcode, 0)->size(), QSize(964, 680));

    // The canvas background opens the page dialog; its new size resizes the canvas.
    whenShown<frmLabelSetting>([](frmLabelSetting* d) {
        d->findChild<QLineEdit*>(QStringLiteral("txtWidth"))->setText(QStringLiteral("60"));
        d->findChild<QLineEdit*>(QStringLiteral("txtHeight"))->setText(QStringLiteral("40"));
        d->findChild<QComboBox*>(QStringLiteral("cboStartPrintFrom"))->setCurrentIndex(0);
        d->findChild<QPushButton*>(QStringLiteral("imgOk"))->click();
    });
    // This point is inside the 5670 by 3402 canvas but clear of the barcode, which now ends at 907
    // + 964 = 1871 twips, so it counts as background.
    QTest::mouseDClick(&designer, Qt::LeftButton, {}, canvasPx(4500, 3000));
    EXPECT_EQ(designer.canvasRect().size(), QSize(3402, 2268));
    EXPECT_EQ(Child(designer.document().label(), "StartPrintFrom"), QStringLiteral("Top"));
}

TEST_F(LabelDesignerTest, DialogChecksRunInOrderAndWriteNothingOnFailure)
{
    designer.AddNewXML();
    QDomElement text = designer.document().append(ObjectKind::Text);
    // Top gets a value that passes, so in the cases below Left alone can cause the refusal.
    LabelTemplate::setChild(text, QStringLiteral("Left"), QStringLiteral("3"));
    LabelTemplate::setChild(text, QStringLiteral("Top"), QStringLiteral("4"));
    const QString before = designer.GetXml();

    struct Case { const char* left; const char* message; };
    const Case cases[] = {
        {"", "请输入左距！"},
        {"-1", "请输入合法的左距，必须是数值，必须大于0。"},
        {"abc", "请输入合法的左距，必须是数值，必须大于0。"},
    };
    // Each case opens a new dialog on the same node. That works because a refused OK leaves the
    // node as it was, so the expected opening state holds every time.
    for (const Case& c : cases) {
        frmTextSetting d;
        d.Node = text;
        d.SetFields(AssetLabelFieldCaptions(), {});
        d.show();
        // A new text opens on the fixed entry and size 2.
        EXPECT_EQ(d.findChild<QComboBox*>(QStringLiteral("cboData"))->currentIndex(), 0);
        EXPECT_EQ(d.findChild<QComboBox*>(QStringLiteral("cboSize"))->currentText(), QStringLiteral("2"));
        // No record values in the manager: choosing a field keeps the typed text.
        d.findChild<QComboBox*>(QStringLiteral("cboData"))->setCurrentIndex(3);
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("txtContent"))->text(), QStringLiteral("New Text"));
        d.findChild<QLineEdit*>(QStringLiteral("txtLeft"))->setText(QString::fromLatin1(c.left));
        boxes.clear();
        d.findChild<QPushButton*>(QStringLiteral("imgOk"))->click();
        // This must stop the test when no box was recorded, since the next line reads the first
        // one. Exactly one box also shows that checking ends at the first failure.
        ASSERT_EQ(boxes.count(), 1) << c.left;
        EXPECT_EQ(boxes.shown[0].text, QString::fromUtf8(c.message));
        EXPECT_TRUE(d.isVisible());
        // A field was chosen as well before the refused OK, so equal XML proves that no part of
        // the input is written until all checks pass.
        EXPECT_EQ(designer.GetXml(), before);
    }
    {
        // 0 passes; the field's index is written while Content keeps the typed text.
        frmTextSetting d;
        d.Node = text;
        d.SetFields(AssetLabelFieldCaptions(), {});
        d.show();
        d.findChild<QComboBox*>(QStringLiteral("cboData"))->setCurrentIndex(3);
        // The blanks are trimmed before the check and the store, and 0 is the lowest position
        // accepted: -1 was refused above.
        d.findChild<QLineEdit*>(QStringLiteral("txtLeft"))->setText(QStringLiteral(" 0 "));
        boxes.clear();
        d.findChild<QPushButton*>(QStringLiteral("imgOk"))->click();
        EXPECT_EQ(boxes.count(), 0);
        EXPECT_EQ(Child(text, "Left"), QStringLiteral("0"));
        EXPECT_EQ(Child(text, "DataField"), QStringLiteral("2"));
        EXPECT_EQ(Child(text, "Content"), QStringLiteral("New Text"));
    }

    // Barcode in English: the input names of the messages are English.
    IsEnglish = true;
    QDomElement barcode = designer.document().append(ObjectKind::Barcode);
    // Only the exact spelling "True" ticks the box. The lower-case value opens it unticked, stays
    // through the refused attempts and is replaced by "False" on the accepted one.
    LabelTemplate::setChild(barcode, QStringLiteral("HumanReadable"), QStringLiteral("true"));
    {
        frmBarcodeSetting d;
        d.Node = barcode;
        d.show();
        EXPECT_FALSE(d.findChild<QCheckBox*>(QStringLiteral("chkHumanReadable"))->isChecked());
        d.findChild<QLineEdit*>(QStringLiteral("txtHeight"))->clear();
        boxes.clear();
        d.findChild<QPushButton*>(QStringLiteral("imgOK"))->click();
        ASSERT_EQ(boxes.count(), 1);
        // The sentence stays Chinese; only the name of the input inside it changes with the
        // language.
        EXPECT_EQ(boxes.shown[0].text, QStringLiteral("请输入height！"));
        d.findChild<QLineEdit*>(QStringLiteral("txtHeight"))->setText(QStringLiteral("9"));
        d.findChild<QLineEdit*>(QStringLiteral("txtLeft"))->setText(QStringLiteral("1"));
        d.findChild<QLineEdit*>(QStringLiteral("txtTop"))->setText(QStringLiteral("1"));
        // Index -1 leaves the combo box with no selection. Height, left and top now hold valid
        // numbers, so the check on the density is the one that answers.
        d.findChild<QComboBox*>(QStringLiteral("cmbDimension"))->setCurrentIndex(-1);
        boxes.clear();
        d.findChild<QPushButton*>(QStringLiteral("imgOK"))->click();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.shown[0].text, QStringLiteral("请选择密度尺寸！"));
        EXPECT_EQ(Child(barcode, "HumanReadable"), QStringLiteral("true"));
        d.findChild<QComboBox*>(QStringLiteral("cmbDimension"))->setCurrentIndex(3);
        d.findChild<QPushButton*>(QStringLiteral("imgOK"))->click();
        EXPECT_EQ(Child(barcode, "HumanReadable"), QStringLiteral("False"));
        EXPECT_EQ(Child(barcode, "Dimension"), QStringLiteral("0.50"));
    }
    IsEnglish = false;

    // QR: the height must be above 0; negative positions pass; Type is written.
    QDomElement qr = designer.document().append(ObjectKind::QRCode);
    LabelTemplate::setChild(qr, QStringLiteral("Type"), QStringLiteral("x"));
    {
        frmQRCodeSetting d;
        // This dialog takes captions, values and node together through Init, where the text dialog
        // has a Node member and SetFields.
        d.Init(AssetLabelFieldCaptions(), {}, qr);
        d.show();
        d.findChild<QLineEdit*>(QStringLiteral("txtHeight"))->setText(QStringLiteral("0"));
        d.findChild<QLineEdit*>(QStringLiteral("txtPositionX"))->setText(QStringLiteral("-5"));
        d.findChild<QLineEdit*>(QStringLiteral("txtPositionY"))->setText(QStringLiteral("-5"));
        boxes.clear();
        d.findChild<QPushButton*>(QStringLiteral("imgOK"))->click();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.shown[0].text, QStringLiteral("请输入一个大于0的数字。"));
        EXPECT_EQ(d.DialogResult(), 0);
        // Only the height changes between the two attempts, so the -5 positions cannot have been
        // what was refused.
        d.findChild<QLineEdit*>(QStringLiteral("txtHeight"))->setText(QStringLiteral("15"));
        d.findChild<QPushButton*>(QStringLiteral("imgOK"))->click();
        EXPECT_EQ(d.DialogResult(), 1);
        EXPECT_EQ(Child(qr, "Left"), QStringLiteral("-5"));
        EXPECT_EQ(Child(qr, "Height"), QStringLiteral("15"));
        // The dialog writes the type itself: "x" was in the record and nothing was entered for it.
        EXPECT_EQ(Child(qr, "Type"), QStringLiteral("QRCode"));
    }
}

TEST_F(LabelDesignerTest, PictureDialogPreviewsTheFileAndRefusesAMissingOne)
{
    QTemporaryDir home;
    // The folder has to be set before the document is loaded, since the picture path in it is
    // relative.
    SetProgramFolder(home.path());
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    const QString file = home.path() + QStringLiteral("/pic.JPG");
    ASSERT_TRUE(image.save(file, "JPG"));
    // The file is logo.jpg while the document says LOGO.jpg, so the picture must be found
    // regardless of case, also where the file system tells the two apart.
    ASSERT_TRUE(image.save(home.path() + QStringLiteral("/logo.jpg"), "JPG"));
    ASSERT_TRUE(designer.LoadData(QStringLiteral(
        "<TavixLabelDefine><Label><Width>60</Width><Height>40</Height></Label><PictureList><Picture>"
        "<PicturePath>LOGO.jpg</PicturePath><Top>1</Top><Left>1</Left><Width>10</Width><Height>5</Height>"
        "</Picture></PictureList></TavixLabelDefine>")));
    // The designer shows logo.jpg from the program folder and tells the generators its size.
    ASSERT_EQ(designer.pictureMetrics().size(), 1u);
    EXPECT_TRUE(designer.pictureMetrics()[0].shown);
    // The display width comes from the record: 10 mm is 567 twips. The natural width comes from
    // the image: 40 pixels at 15 twips are 600 twips, or 1058 hundredths of a millimetre.
    EXPECT_EQ(designer.pictureMetrics()[0].displayWidthTwips, 567);
    EXPECT_EQ(designer.pictureMetrics()[0].naturalWidthHiMetric, 1058);

    QDomElement picture = designer.document().record(ObjectKind::Picture, 0);
    LabelTemplate::setChild(picture, QStringLiteral("PicturePath"), home.path() + QStringLiteral("/missing.jpg"));
    // The chooser is replaced by a function that returns the prepared file, so no file dialog
    // waits for input. Its filter must name both spellings because the prepared file ends in .JPG.
    frmPictureSetting::SetFileChooser([&](QWidget*, const QString& filter) {
        EXPECT_TRUE(filter.contains(QStringLiteral("*.jpg")) && filter.contains(QStringLiteral("*.JPG")));
        return file;
    });
    {
        frmPictureSetting d;
        d.Node = picture;
        boxes.clear();
        d.show(); // the stored path no longer exists: the message as the dialog opens
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.shown[0].text, QStringLiteral("指定图片文件不存在。请输入合法路径，如：d:\\aaa.jpg"));
        // Clearing the recorder separates the message shown on opening from the one that OK
        // causes; the missing file is checked both times.
        boxes.clear();
        d.findChild<QPushButton*>(QStringLiteral("imgOk"))->click();
        EXPECT_EQ(boxes.count(), 1);
        EXPECT_TRUE(d.isVisible());
        d.findChild<QPushButton*>(QStringLiteral("imgSelect"))->click();
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("txtPicturePath"))->text(), file);
        boxes.clear();
        d.findChild<QPushButton*>(QStringLiteral("imgOk"))->click();
        EXPECT_EQ(boxes.count(), 0);
        EXPECT_EQ(Child(picture, "PicturePath"), file);
    }
    {
        // An empty path is an empty picture, and accepted.
        frmPictureSetting d;
        d.Node = picture;
        d.show();
        d.findChild<QLineEdit*>(QStringLiteral("txtPicturePath"))->clear();
        d.findChild<QPushButton*>(QStringLiteral("imgOk"))->click();
        EXPECT_EQ(Child(picture, "PicturePath"), QString());
    }
    // The chooser refers to this test's local variables and the folder is deleted when the test
    // ends, so both global settings are cleared before later tests could use them.
    frmPictureSetting::SetFileChooser({});
    SetProgramFolder(QString());
}
