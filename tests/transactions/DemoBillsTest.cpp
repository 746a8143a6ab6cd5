// The bill forms in the demonstration database, signed in as its restricted
// operator: the lists hide what the group may not do and their keys follow the
// buttons, every way into a bill (pickers, typed barcodes, scans) holds to the
// group's data scope, the sample bills are there, and every form lays out in both languages (pictures go to
// $TEMVORA_SNAPSHOT_DIR when it is set).
#include "MessageRecorder.h"
#include "TestDb.h"

#include "core/Gbk.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/ResText.h"
#include "grid/SpreadGrid.h"
#include "security/Rights.h"
#include "formkit/FormRegistry.h"
#include "transactions/TransactionsRegistration.h"
#include "transactions/scrap/frm_Bus_AssetQuit.h"
#include "transactions/scrap/frm_Bus_AssetQuitView.h"
#include "transactions/transfer/frm_Bas_Remove.h"
#include "transactions/transfer/frm_Bas_RemoveView.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace temvora;

namespace {

// Runs the scrapping and transfer windows against the demonstration data under a chosen sign-in.
// The sign-in, the department restriction and the language are globals: a test sets them before it
// builds its forms, and TearDown resets the user, the restriction and IsEnglish. The first two
// tests call actAsDemo(), and the second reuses the resulting clause to find one asset inside the
// scope and one outside it. The other two sign in as admin and look at how the windows open and
// how they are laid out.
class DemoBillsTest : public test::DbTest {
protected:
    dbsetup::DatabaseKind kind() const override { return dbsetup::DatabaseKind::Demo; }
    // Turns the ReDepart text stored for the Operators group into the SQL condition kept in
    // DepartRestrictSql. If that reports an error, ASSERT leaves only this function, and the user
    // variables below stay unset. It needs an open database, so tests call it after their
    // IsSkipped() check.
    void actAsDemo()
    {
        const QString stored =
            db().scalar(QStringLiteral("SELECT ReDepart FROM usr_gp WHERE usr_gp_id = 'Operators'")).toString();
        QString error;
        DepartRestrictSql = BuildRestrictClause(db(), stored, RestrictKind::Department, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        CurrentUserId = QStringLiteral("demo");
        CurrentUserName = QStringLiteral("演示用户");
    }
    // IsEnglish is reset here because the layout test ends its last pass with it set to true.
    void TearDown() override
    {
        IsEnglish = false;
        DepartRestrictSql.clear();
        CurrentUserId.clear();
        CurrentUserName.clear();
        test::DbTest::TearDown();
    }
};

} // namespace

TEST_P(DemoBillsTest, RestrictedOperatorSeesOnlyWhatTheGroupAllows)
{
    if (IsSkipped())
        return;
    actAsDemo();
    test::MessageRecorder boxes;
    // The sample bills: eight scrapped assets on the closed bills that scrapped
    // them, an open bill, three transfers of the last weeks and ten of the asset
    // cards' year of history.
    EXPECT_GT(db().scalar(QStringLiteral("SELECT COUNT(*) FROM tAssetQuit WHERE fIsOver = 1")).toInt(), 0);
    // Counts detail rows, not bills: a row needs fIsExit = 1 and a closed bill as its header, so
    // the open bill adds nothing to the eight.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM tAssetQuitDet d JOIN tAssetQuit q ON q.fID = d.fFID "
                                         "WHERE q.fIsOver = 1 AND d.fIsExit = 1")).toInt(), 8);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM tAssetMove")).toInt(), 13);

    frm_Bus_AssetQuitView list;
    list.show();
    EXPECT_FALSE(list.toolbarAction(QStringLiteral("delete"))->isVisible());
    EXPECT_TRUE(list.toolbarAction(QStringLiteral("add"))->isVisible());
    list.Search();
    // Kept for comparison after the key press. The ASSERT below matters because on an empty list
    // an unchanged count would prove nothing.
    const int bills = list.fpSpread1->maxRows();
    ASSERT_GT(bills, 0);
    list.fpSpread1->setActiveCell(1, 1);
    // With a Yes waiting, a delete that did ask would go ahead and the row count would drop.
    // Together with the box count of 0, this shows that the key neither deleted nor asked.
    boxes.answers.push_back(MsgResult::Yes);
    QTest::keyClick(&list, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(list.fpSpread1->maxRows(), bills);
    EXPECT_EQ(boxes.count(), 0);

    frm_Bas_RemoveView moves;
    EXPECT_FALSE(moves.toolbarAction(QStringLiteral("delete"))->isVisible());

}

TEST_P(DemoBillsTest, EveryRouteIntoABillHoldsToTheDataScope)
{
    if (IsSkipped())
        return;
    actAsDemo();
    test::MessageRecorder boxes;
    // Takes the lowest fAssetId that meets the condition and is not in status '3', as a pair of id
    // and barcode. With no match it returns two empty strings, which the ASSERTs below catch.
    const auto pick = [&](const QString& where) {
        const Recordset rs = db().query(QStringLiteral("SELECT fAssetId, fBarCode FROM v_AssetsStock WHERE fUseStatus <> '3' AND ")
                                        + where + QStringLiteral(" ORDER BY fAssetId"));
        return rs.recordCount() > 0 ? std::pair{rs.textAt(0, 0), rs.textAt(0, 1)} : std::pair{QString(), QString()};
    };
    const QString scope = RestrictClauseFor(DepartRestrictSql, QString());
    const auto [inId, inCode] = pick(scope);
    // Negates the same clause, so the two assets lie on opposite sides of one condition. An asset
    // for which the clause evaluates to NULL fits neither query.
    const auto [outId, outCode] = pick(QStringLiteral("NOT (") + scope + QLatin1Char(')'));
    ASSERT_FALSE(inId.isEmpty());
    ASSERT_FALSE(outId.isEmpty());
    QTemporaryDir folder;
    // The chooser refers to the local folder and must be removed before the test ends. The ASSERTs
    // stand above this line for that reason: an early return after it would leave the hook
    // pointing at a destroyed folder.
    SetFolderChooser([&](QWidget*, const QString&, const QString&) { return folder.path(); });
    // Opening with WriteOnly empties an existing file, so the scan of the second asset does not
    // still contain the first one's code. The text is written in GBK, and empty text counts as a
    // failure because nothing is written.
    const auto writeFile = [&](const char* name, const QString& text) {
        QFile f(QDir(folder.path()).filePath(QLatin1String(name)));
        return f.open(QIODevice::WriteOnly) && f.write(GbkEncode(text)) > 0 && f.flush();
    };

    struct Route {
        const char* name;
        std::function<int(const QString& id, const QString& code)> rowsAfter; // the bill's rows after taking one asset
    };
    // Each entry builds its own form, so the row count it returns comes from that single asset. An
    // entry uses either the id or the barcode and leaves the other parameter unnamed.
    const Route routes[] = {
        {"scrapping picker", [](const QString& id, const QString&) {
             frm_Bus_AssetQuit form;
             form.AddAssetIds({id});
             return form.fpsDetail->maxRows();
         }},
        {"scrapping barcode", [](const QString&, const QString& code) {
             frm_Bus_AssetQuit form;
             form.AddQuitRowByBarcode(code, false);
             return form.fpsDetail->maxRows();
         }},
        {"scrapping scan", [&](const QString&, const QString& code) {
             frm_Bus_AssetQuit form;
             EXPECT_TRUE(writeFile("Scrap.txt", code + QStringLiteral("\r\n")));
             form.LoadQuitScanFile(QStringLiteral("Scrap.txt"), folder.path());
             return form.fpsDetail->maxRows();
         }},
        {"transfer picker", [](const QString& id, const QString&) {
             frm_Bas_Remove form;
             form.AddAssetIds({id});
             return form.fpSpread1->maxRows();
         }},
        {"transfer scan", [&](const QString&, const QString& code) {
             frm_Bas_Remove form;
             // This scan needs two files, one with the department name and one with the barcodes,
             // and both must be in the folder before LoadMoveScanFiles() reads them.
             EXPECT_TRUE(writeFile("MoveDepart.txt", QStringLiteral("行政部\r\n")));
             EXPECT_TRUE(writeFile("MoveList.txt", code + QStringLiteral("\r\n")));
             form.LoadMoveScanFiles(folder.path());
             return form.fpSpread1->maxRows();
         }},
    };
    for (const Route& r : routes) {
        // The asset inside the scope shows that the route works at all. Without it, the 0 expected
        // next could simply come from a route that never adds a row.
        EXPECT_EQ(r.rowsAfter(inId, inCode), 1) << r.name;
        EXPECT_EQ(r.rowsAfter(outId, outCode), 0) << r.name;
    }
    SetFolderChooser(nullptr);
}

TEST_P(DemoBillsTest, ListsOpenTheirEditorsThroughTheRegistry)
{
    if (IsSkipped())
        return;
    CurrentUserId = QStringLiteral("admin");
    test::MessageRecorder boxes;
    // Has to come before the presses below, since the lists find their editors through the
    // registry.
    RegisterTransactions();
    for (const char* name : {"frm_Bus_AssetQuitView", "frm_Bus_AssetQuit", "frm_Bas_RemoveView", "frm_Bas_Remove"})
        EXPECT_TRUE(FormRegistry::instance().contains(QLatin1String(name))) << name;

    frm_Bus_AssetQuitView quits;
    quits.Search();
    ASSERT_GT(quits.fpSpread1->maxRows(), 0);
    quits.fpSpread1->setActiveCell(1, 1);
    quits.press(QStringLiteral("update"));
    // The editor is looked up among the list's children, so it must be parented to the list to be
    // found.
    QPointer<frm_Bus_AssetQuit> quit = quits.findChild<frm_Bus_AssetQuit*>();
    ASSERT_TRUE(quit);
    // Keeps checking while events run, because the detail rows may arrive after press() has
    // returned.
    QTRY_COMPARE(quit->fpsDetail->maxRows() > 0, true);
    EXPECT_EQ(quit->txtfID->text(), quits.fpSpread1->getText(1, 1));
    // isVisibleTo() asks whether the box would show once the editor does, so the result does not
    // depend on the editor being on screen.
    EXPECT_TRUE(quit->chkShow->isVisibleTo(quit));
    quit->close();

    frm_Bas_RemoveView moves;
    moves.ShowMoveBills();
    ASSERT_GT(moves.fpSpread->maxRows(), 0);
    moves.fpSpread->setActiveCell(1, 1);
    moves.press(QStringLiteral("view"));
    QPointer<frm_Bas_Remove> move = moves.findChild<frm_Bas_Remove*>();
    ASSERT_TRUE(move);
    EXPECT_TRUE(move->isView());
    // Fixed by the sample data: the bill in the list's first row has three detail rows. A change
    // to that data or to the list's order would alter this number.
    EXPECT_EQ(move->fpSpread1->maxRows(), 3);
    EXPECT_FALSE(move->toolbarAction(QStringLiteral("save"))->isVisible());
    move->close();
}

TEST_P(DemoBillsTest, FormsLayOutInBothLanguages)
{
    if (IsSkipped() || !isSqlite())
        return;
    CurrentUserId = QStringLiteral("admin");
    test::MessageRecorder boxes;
    const QString folder = qEnvironmentVariable("TEMVORA_SNAPSHOT_DIR");
    // TearDown does not restore the run language, so it is kept here and put back on the last
    // line. The loop contains only EXPECTs, so a failed check still reaches that line.
    const UiLanguage before = RunLanguage();
    for (bool english : {false, true}) {
        // Both language settings change before the forms are built, so a pass never reuses a form
        // made under the other language.
        IsEnglish = english;
        SetRunLanguage(english ? UiLanguage::English : UiLanguage::Chinese);
        const QString bill = db().scalar(QStringLiteral("SELECT MIN(fID) FROM tAssetQuit")).toString();
        // Owns the forms of one pass and destroys them at its end, before the language changes.
        std::vector<std::unique_ptr<QWidget>> forms;
        auto* quit = new frm_Bus_AssetQuit;
        quit->inPPID = bill;
        quit->chkFlag = -1;
        quit->startLoad();
        forms.emplace_back(quit);
        auto* quitList = new frm_Bus_AssetQuitView;
        quitList->Search();
        forms.emplace_back(quitList);
        auto* move = new frm_Bas_Remove;
        forms.emplace_back(move);
        auto* moveList = new frm_Bas_RemoveView;
        moveList->ShowMoveBills();
        forms.emplace_back(moveList);
        forms.emplace_back(new frm_Bus_AQTypeSelect);
        for (auto& form : forms) {
            // Dialogs keep their own size, while the other windows are brought to a common 1100 by
            // 700.
            if (!qobject_cast<QDialog*>(form.get()))
                form->resize(1100, 700);
            form->show();
            // Runs the event loop for 80 ms so that pending layout and painting can happen before
            // the picture is taken.
            QTest::qWait(80);
            const QImage picture = form->grab().toImage();
            EXPECT_FALSE(picture.isNull());
            EXPECT_GE(form->minimumSizeHint().width(), 0);
            // A longer caption can push the minimum width past the 1100 pixels given above, and
            // the window could then not shrink to that size.
            EXPECT_LE(form->minimumSizeHint().width(), 1100) << form->objectName().toStdString();
            if (!folder.isEmpty())
                picture.save(QDir(folder).filePath(form->objectName() + (english ? "_en.png" : "_zh.png")));
        }
    }
    SetRunLanguage(before);
}

TEMVORA_INSTANTIATE_DB_TEST(DemoBillsTest);
