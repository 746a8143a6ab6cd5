// The picture frame of the asset forms on both engines: a JPG chosen into a slot
// (".jpg" and ".JPG"), carried by the host's binders into the record and by the
// save into its column alone; a cleared slot stored as Null; unreadable files
// refused with the slot kept; viewing at natural size, printing to a PDF file,
// and the two hosts' ways of viewing.
#include "AttachTestDb.h"
#include "WhenShown.h"
#include "assets/forms/AssetPicturesTab.h"
#include "assets/frm_Bus_AssetStockPicView.h"
#include "register/AssetCollection.h"
#include "register/PictureCache.h"
#include "register/TagBinding.h"
#include "reportdef/PrinterDialog.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace temvora;

namespace {

// The chooser is one setting shared by the whole program. SetFileChooser returns the one it
// replaces, and the destructor puts that back even when a failed ASSERT leaves the test early.
// Otherwise a lambda holding references to a finished test's locals would stay installed.
class ChooserScope {
public:
    explicit ChooserScope(AssetPicturesTab::FileChooser f) : previous_(AssetPicturesTab::SetFileChooser(std::move(f))) {}
    ~ChooserScope() { AssetPicturesTab::SetFileChooser(previous_); }

private:
    AssetPicturesTab::FileChooser previous_;
};

class PicturesTabTest : public test::AttachDbTest {
protected:
    // The QFile closes when the function returns, so the bytes are on disk before the caller uses
    // the path. A failed open marks the test as failed but still returns the path.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = QDir(home()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The column name is put into the SQL text because a name cannot be a bound parameter; the id
    // is bound.
    QByteArray column(const QString& id, const char* name)
    {
        Recordset rs = db().query(QStringLiteral("SELECT %1 FROM tAssetsStock WHERE fAssetId = ?").arg(QLatin1String(name)),
                                  {id});
        return rs.bytes(QLatin1String(name));
    }
};

// A form that hosts the frame, as the entry form does.
struct Host {
    QWidget form;
    // Owned by form through Qt's parent link, so it is never deleted here and must not be used
    // after the Host is gone.
    AssetPicturesTab* pictures;
    explicit Host(AssetPicturesTab::Host kind = AssetPicturesTab::Host::EntryForm)
    {
        pictures = new AssetPicturesTab(kind, &form);
        (new QVBoxLayout(&form))->addWidget(pictures);
    }
    // Slots count from 1 and tabs from 0, so choose(3) selects tab index 2. The upload, delete and
    // view buttons act on the current tab, so this comes before each of them.
    void choose(int slot) { pictures->SSTab2()->setCurrentIndex(slot - 1); }
};

TEST_P(PicturesTabTest, ChosenPicturesReachTheirColumnsAndAClearedSlotStoresNull)
{
    const QByteArray red = test::JpegBytes(Qt::red);
    const QByteArray blue = test::JpegBytes(Qt::blue, 64, 48);
    const QString lower = writeFile(QStringLiteral("front.jpg"), red);
    const QString upper = writeFile(QStringLiteral("BACK.JPG"), blue);
    QString filterSeen;
    QString answer;
    // Both variables are captured by reference: changing answer between two clicks steers the next
    // choice without installing a new chooser. They are declared before the scope, so they outlive
    // it.
    ChooserScope chooser([&](QWidget*, const QString& filter, const QString&) -> std::optional<QString> {
        filterSeen = filter;
        return answer;
    });

    // An asset stored with a picture in slot 1 only.
    cls_Bus_AssetsStock assets;
    AssetRecordPtr record = NewAssetRecord();
    record->dfModSpec = QStringLiteral("相机");
    // Slot 1 starts with a stored picture so that the clearing has something to remove. Without
    // it, an empty fPicture at the end would prove nothing.
    record->dfPicture = writeFile(QStringLiteral("old.jpg"), test::JpegBytes(Qt::green));
    ASSERT_TRUE(assets.SaveMe(record));

    Host host;
    ASSERT_TRUE(LoadRecordToControls(&host.form, *record, QStringLiteral("|cls|")));
    host.choose(3);
    answer = lower;
    QTest::mouseClick(host.pictures->imgUpLoad(), Qt::LeftButton);
    EXPECT_TRUE(filterSeen.contains(QStringLiteral("*.jpg")));
    // Where file names are matched by case, "*.jpg" alone would leave out a file such as BACK.JPG.
    EXPECT_TRUE(filterSeen.contains(QStringLiteral("*.JPG")));
    host.choose(2);
    answer = upper;
    QTest::mouseClick(host.pictures->imgUpLoad(), Qt::LeftButton);
    EXPECT_EQ(boxes->count(), 0) << boxes->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(host.pictures->imgfPicture(2)->pixmap().isNull());

    // The slot keeps its own copy: the chosen file may go before the save.
    const QString slot3 = host.pictures->picturePath(3);
    EXPECT_NE(slot3, lower);
    // The mask keeps only the read bits of group and others, so a copy with mode 0600 passes and
    // one with 0644 fails.
    EXPECT_EQ(QFileInfo(slot3).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    // With the source gone, the later match of fPicture3 with red shows that the save read the
    // slot's own copy.
    QFile::remove(lower);

    host.choose(1);
    QTest::mouseClick(host.pictures->imgPicDelete(), Qt::LeftButton);
    EXPECT_TRUE(host.pictures->picturePath(1).isEmpty());
    EXPECT_TRUE(host.pictures->imgfPicture(1)->pixmap().isNull());

    // SaveMe is given only the record, so the slots must be carried into it first; otherwise the
    // choices made in the frame would not reach the database.
    ASSERT_TRUE(SaveControlsToRecord(&host.form, *record, QStringLiteral("|cls|")));
    ASSERT_TRUE(assets.SaveMe(record));
    EXPECT_TRUE(column(record->dfAssetId, "fPicture").isEmpty()) << "a cleared slot stores Null";
    // Comparing whole byte arrays shows that the file is stored unchanged, and the two colours
    // would reveal swapped columns.
    EXPECT_EQ(column(record->dfAssetId, "fPicture2"), blue);
    EXPECT_EQ(column(record->dfAssetId, "fPicture3"), red);
    EXPECT_TRUE(column(record->dfAssetId, "fPicture4").isEmpty());

    // The cache copies go with the frame unless handed to a record.
    const QStringList taken = host.pictures->takeCacheFiles();
    // Slots 2 and 3 hold the two copies; slot 1 was cleared and slot 4 never filled.
    EXPECT_EQ(taken.size(), 2);
    RemoveCacheFiles(taken);
}

TEST_P(PicturesTabTest, UnreadableFilesAreRefusedAndTheSlotKeepsItsPicture)
{
    const QString good = writeFile(QStringLiteral("good.jpg"), test::JpegBytes(Qt::red));
    const QString corrupt = writeFile(QStringLiteral("corrupt.jpg"), QByteArray("not a picture at all, only text"));
    Host host;
    host.choose(1);
    ASSERT_TRUE(host.pictures->loadFile(good));
    const QString kept = host.pictures->picturePath(1);

    struct Case {
        const char* name;
        QString path;
    } cases[] = {
        {"corrupt", corrupt},
        {"missing", QDir(home()).filePath(QStringLiteral("gone.jpg"))},
        {"a folder", home()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared on each pass, so that the one box expected below belongs to this case.
        boxes->clear();
        EXPECT_FALSE(host.pictures->loadFile(c.path));
        // An ASSERT, because the next line reads shown[0], which does not exist when no box came
        // up.
        ASSERT_EQ(boxes->count(), 1);
        EXPECT_TRUE(boxes->shown[0].text.contains(QStringLiteral("不是可读的JPG图片")));
        EXPECT_EQ(host.pictures->picturePath(1), kept);
        EXPECT_FALSE(host.pictures->imgfPicture(1)->pixmap().isNull());
    }

    // A cancelled dialog is silent and changes nothing.
    boxes->clear();
    // An empty optional is how a chooser reports a cancel, unlike a path that is then refused.
    ChooserScope chooser([](QWidget*, const QString&, const QString&) { return std::optional<QString>(); });
    QTest::mouseClick(host.pictures->imgUpLoad(), Qt::LeftButton);
    EXPECT_EQ(boxes->count(), 0);
    EXPECT_EQ(host.pictures->picturePath(1), kept);

    // A global that later tests also see, so it is set back at the end. The frame already built
    // must follow the switch.
    IsEnglish = true;
    boxes->clear();
    EXPECT_FALSE(host.pictures->loadFile(corrupt));
    EXPECT_TRUE(boxes->contains(QStringLiteral("cannot be read as a JPG picture")));
    IsEnglish = false;
}

TEST_P(PicturesTabTest, ViewsAtNaturalSizePrintsAndTheHostsDiffer)
{
    Host host;
    host.form.show();
    // The form has to be on screen first, or formHidden would come out true without the frame
    // hiding anything.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.form));
    host.choose(2);
    ASSERT_TRUE(host.pictures->loadFile(writeFile(QStringLiteral("v.jpg"), test::JpegBytes(Qt::red, 120, 90))));

    const QString pdf = QDir(home()).filePath(QStringLiteral("picture.pdf"));
    // Stands in for the user's dialog: it directs the printer to a PDF file and returns true, as
    // for an accepted dialog.
    const PrinterDialogFunction previous = SetPrinterDialog([&](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    bool formHidden = false;
    QSize shown;
    // Registered before the click, because the viewer opens and closes within that click. What is
    // seen inside is kept in locals and checked once the viewer has closed.
    test::whenShown<frm_Bus_AssetStockPicView>([&](frm_Bus_AssetStockPicView* viewer) {
        formHidden = !host.form.isVisible();
        shown = viewer->imgfPicture()->size();
        QTest::mouseClick(viewer->imgPrint(), Qt::LeftButton);
        QTest::mouseClick(viewer->imgClose(), Qt::LeftButton);
    });
    QTest::mouseClick(host.pictures->imgPicView(), Qt::LeftButton);
    SetPrinterDialog(previous);
    EXPECT_TRUE(formHidden) << "the entry form hides while the viewer is open";
    EXPECT_TRUE(host.form.isVisible());
    EXPECT_EQ(shown, QSize(120, 90)) << "natural size";
    // QFileInfo gives size 0 for a missing file too, so this covers both no file and an empty one.
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    EXPECT_TRUE(boxes->contains(QStringLiteral("图片已打印！")));

    // The entry form opens an empty slot in an empty viewer ...
    bool emptyViewer = false;
    host.choose(4);
    test::whenShown<frm_Bus_AssetStockPicView>([&](frm_Bus_AssetStockPicView* viewer) {
        emptyViewer = viewer->picture().isNull();
        viewer->close();
    });
    QTest::mouseClick(host.pictures->imgPicView(), Qt::LeftButton);
    EXPECT_TRUE(emptyViewer);

    // ... the attached-asset dialog opens nothing for it, and says nothing.
    Host dialogHost(AssetPicturesTab::Host::AttachedDialog);
    dialogHost.choose(4);
    boxes->clear();
    QTest::mouseClick(dialogHost.pictures->imgPicView(), Qt::LeftButton);
    EXPECT_EQ(boxes->count(), 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Qt ends a dialog's exec() when the dialog is hidden, so hiding the entry form for the viewer
// could close it under the user. This test runs the form modally to cover that.
TEST_P(PicturesTabTest, AModalEntryFormHiddenForTheViewerStaysOpen)
{
    QDialog form;
    auto* pictures = new AssetPicturesTab(AssetPicturesTab::Host::EntryForm, &form);
    (new QVBoxLayout(&form))->addWidget(pictures);
    bool viewerSeen = false;
    bool formBackAfterViewer = false;
    // The outer callback runs inside form.exec(), and it registers the inner one before clicking,
    // so that the viewer finds its callback waiting.
    test::whenShown<QDialog>([&](QDialog* shown) {
        ASSERT_EQ(shown, &form);
        test::whenShown<frm_Bus_AssetStockPicView>([&](frm_Bus_AssetStockPicView* viewer) {
            viewerSeen = !form.isVisible();
            viewer->close();
        });
        QTest::mouseClick(pictures->imgPicView(), Qt::LeftButton);
        // Read straight after the click, while the form's modal run should still be going on.
        formBackAfterViewer = form.isVisible();
        // Accepted only later: an ended modal run would return before this.
        QTimer::singleShot(50, &form, [&form] { form.accept(); });
    });
    // Accepted can come only from the delayed accept(); a run ended by hiding would return
    // Rejected.
    EXPECT_EQ(form.exec(), QDialog::Accepted) << "the viewer does not end the form's modal run";
    EXPECT_TRUE(viewerSeen);
    EXPECT_TRUE(formBackAfterViewer);
}

// TEST_P bodies run only for the parameters given by an instantiation, so without this line none
// of the tests above would run.
TEMVORA_INSTANTIATE_DB_TEST(PicturesTabTest);

} // namespace
