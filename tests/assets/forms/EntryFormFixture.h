// The asset entry form on a fresh database of either engine, with the base data
// an entry needs, tree pickers that answer without a window, and helpers that
// type into the form's real widgets.
#pragma once

#include "MessageRecorder.h"
#include "TestDb.h"

#include "assets/forms/AttachedAssetsTab.h"
#include "assets/forms/frm_Bus_AssetsStockNew.h"
#include "controls/ComboPicker.h"
#include "controls/TAVIXuclDataSelect.h"
#include "core/Globals.h"
#include "core/ResText.h"
#include "core/SystemSettings.h"
#include "grid/SpreadGrid.h"
#include "register/TagBinding.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <map>
#include <memory>

namespace temvora::test {

// Builds a seeded database and a run environment around the asset entry form and drives the form
// mostly by clicks and key presses. SetUp inserts the base rows, sets the run's globals and puts
// in a tree picker that answers from treeAnswers. After that, open() shows a window, fillEntry()
// types one complete entry and attach() adds a further record to the form's collection. Message
// boxes take their replies from boxes.answers, so a test queues them before the action that asks.
// The picker looks treeAnswers up at each call, so a test may change an answer between two clicks.
class EntryFormTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or fatal failure inside the base SetUp returns from that call alone, so it has to
        // be tested here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The figures the tests expect follow from these rows. C1 writes off over 5 years with a
        // residual rate of 0.05, C2 over 3 years with 0.1. fBarCodeMaxID is the next number to
        // draw: with 1, the first C1 asset gets NB00000001 and the counter moves to 2. C1 has one
        // extra attribute, C2 has none.
        for (const char* sql : {
                 "INSERT INTO tKeeper (fKeepID, fKeeperNo, fKeeperName) VALUES ('K1', '01', '王芳')",
                 "INSERT INTO tKeeper (fKeepID, fKeeperNo, fKeeperName) VALUES ('K2', '02', '李强')",
                 "INSERT INTO tStoreSite (fStoreID, fStoreSiteNo, fStoreSiteName) VALUES ('S1', '01', '三楼机房')",
                 "INSERT INTO tDepartment (fDepartID, fDepartNo, fDepartName) VALUES ('D1', '01', '信息中心')",
                 "INSERT INTO tPropertyRight (fPropertyRightID, fPropertyRightName) VALUES ('R1', '本部')",
                 "INSERT INTO tStyle (fStyleID, fStyleName, fUnit, fParentIDPath, fRemain, fFixYears, fBarCodeHead, "
                 "fBarCodeMaxID) VALUES ('C1', '笔记本电脑', '台', 'A.C1', '0.05', '5', 'NB', 1)",
                 "INSERT INTO tStyle (fStyleID, fStyleName, fUnit, fParentIDPath, fRemain, fFixYears, fBarCodeHead, "
                 "fBarCodeMaxID) VALUES ('C2', '显示器', '台', 'A.C2', '0.1', '3', 'MO', 1)",
                 "INSERT INTO tStyleExtendDscp (fid, fStyleId, fExtendVal, fExtendDscp) VALUES ('1', 'C1', "
                 "'fExtend03', '内存')",
                 "INSERT INTO tPurchaseMode (fPurchaseModeID, fPurchaseModeName) VALUES ('P1', '采购')",
                 "INSERT INTO tPurchaseMode (fPurchaseModeID, fPurchaseModeName) VALUES ('P2', '租赁')",
             })
            ASSERT_TRUE(db().exec(QString::fromUtf8(sql))) << db().lastError().toStdString() << sql;
        // Table texts and fixed texts in one language, as in a Chinese run.
        IsEnglish = false;
        SetRunLanguage(UiLanguage::Chinese);
        CurrentUserId = QStringLiteral("U7");
        CurrentUserName = QStringLiteral("张三");
        // Has to be on before a form opens: without it the net value field is hidden and the start
        // month warning does not come.
        SystemSettings.UseNAV = true;
        // The picker belongs to the form class and not to one window, so the one in place is kept
        // for TearDown to put back.
        previousPicker_ = frm_Bus_AssetsStockNew::SetTreePicker([this](TreeKind kind, const QString& preset, QWidget*, const QString&) {
            ++picks;
            const auto it = treeAnswers.find(kind);
            // A tree without a prepared answer behaves like one left without a choice: the preset
            // comes back unchanged.
            if (it == treeAnswers.end())
                return TreePickResult {preset, QString(), TreePickEnd::Exited};
            return it->second;
        });
        // One answer for each of the four search buttons that fillEntry() clicks.
        treeAnswers[TreeKind::Category] = {QStringLiteral("C1"), QStringLiteral("笔记本电脑"), TreePickEnd::Selected};
        treeAnswers[TreeKind::StoreSite] = {QStringLiteral("S1"), QStringLiteral("三楼机房"), TreePickEnd::Selected};
        treeAnswers[TreeKind::Department] = {QStringLiteral("D1"), QStringLiteral("信息中心"), TreePickEnd::Selected};
        treeAnswers[TreeKind::PropertyRight] = {QStringLiteral("R1"), QStringLiteral("本部"), TreePickEnd::Selected};
    }
    void TearDown() override
    {
        // The picker set in SetUp captures this fixture, so it must be out of the form class
        // before the fixture is destroyed.
        frm_Bus_AssetsStockNew::SetTreePicker(previousPicker_);
        SystemSettings.UseNAV = false;
        DbTest::TearDown();
    }

    // A new window for the inputs, shown (so it loads).
    std::unique_ptr<frm_Bus_AssetsStockNew> open(int oprClass, const QString& assetId = {}, int copies = 0,
                                                 bool readOnly = false, bool batch = false,
                                                 const std::function<void(frm_Bus_AssetsStockNew&)>& opener = {})
    {
        auto form = std::make_unique<frm_Bus_AssetsStockNew>();
        // Runs before the inputs are set and the window is shown, so a test can check that loading
        // respects what the opener changed.
        if (opener)
            opener(*form);
        // The inputs must be in place before show(), because the form loads then. An oprClass of 1
        // starts a new entry, 2 opens the asset with the given id.
        form->setProperty("inPPFormOprClass", oprClass);
        form->setProperty("inPPAssetID", assetId);
        form->setProperty("inPPAddNum", copies);
        form->setProperty("inPPIsReadOnly", readOnly);
        form->setProperty("inPPBatch", batch);
        form->resize(1280, 800);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }

    template <typename T = QWidget>
    static T* child(QWidget* form, const char* name)
    {
        // A wrong name or widget type is recorded as a failure and gives null. ASSERT_NE is no
        // choice here, as it needs a function that returns nothing.
        T* w = form->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static QString text(QWidget* form, const char* name) { return child<QLineEdit>(form, name)->text(); }
    // Key presses for every character, also those the key map lacks (Chinese).
    static void keys(QWidget* target, const QString& value)
    {
        for (const QChar c : value) {
            // The char overload of keyClick is for ASCII; for other characters the event's text
            // carries the character and the key code stays unknown.
            if (c.unicode() < 128)
                QTest::keyClick(target, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    // Types into a box as the operator would: select all, then the keys.
    static void type(QWidget* form, const char* name, const QString& value)
    {
        auto* box = child<QLineEdit>(form, name);
        box->setFocus();
        // Deleting the selection first means that an empty value clears the box too; typing
        // nothing over a selection would leave the old text.
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        keys(box, value);
    }
    static void typeDate(QWidget* form, const char* name, const QString& value)
    {
        // Typing goes to the line edit inside the date control, so a date that does not exist,
        // such as 2024-13-45, can be entered as well.
        auto* box = child<TAVIXuclDataSelect>(form, name)->findChild<QLineEdit*>();
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        keys(box, value);
    }
    // Chooses the entry with that name in a combo picker's list.
    static void choose(QWidget* form, const char* picker, const QString& name)
    {
        QComboBox* list = child<ComboPicker>(form, picker)->nameList();
        const int i = list->findText(name);
        // A failed assertion leaves this helper alone; the calling test carries on with the
        // failure recorded.
        ASSERT_GE(i, 0) << name.toStdString();
        list->setCurrentIndex(i);
    }
    static void clickButton(QWidget* form, const char* name)
    {
        QTest::mouseClick(child<QToolButton>(form, name), Qt::LeftButton);
    }
    static void toolbar(frm_Bus_AssetsStockNew& form, const char* key)
    {
        QAction* a = form.Toolbar1->findChild<QAction*>(QLatin1String(key));
        ASSERT_NE(a, nullptr) << key;
        a->trigger();
    }

    // Fills the basic frame of an entry through the real widgets.
    void fillEntry(frm_Bus_AssetsStockNew& form)
    {
        // The category comes first because it brings the residual rate, the years and the
        // attribute rows. The money typed later is calculated with them: 12000 at 0.05 over 5
        // years gives 190 a month.
        clickButton(&form, "imgSearchClass");
        type(&form, "txtfModSpec", QStringLiteral("ThinkPad X1"));
        clickButton(&form, "imgSearchStoreSite");
        clickButton(&form, "imgSearchDepartment");
        clickButton(&form, "imgSearchPropertyRight");
        choose(&form, "uksKeeper", QStringLiteral("王芳"));
        choose(&form, "uksActiveUser", QStringLiteral("李强"));
        child<QComboBox>(&form, "cmbfPurchaseModeName")->setCurrentIndex(2);
        type(&form, "txtfMoney", QStringLiteral("12000"));
        type(&form, "txtfInvoice", QStringLiteral("INV-9"));
        type(&form, "txtfSpecMod", QStringLiteral("Gen 11"));
        type(&form, "txtfTemperature", QStringLiteral("25"));
        // Two months back stays clear of the refusal of dates later than the current month.
        typeDate(&form, "dtpfOrderDate", QDate::currentDate().addMonths(-2).toString(QStringLiteral("yyyy-MM-dd")));
        child<QComboBox>(&form, "cmbfTradeType")->setCurrentIndex(1);
        // The remark is a multi-line box, so type(), which looks for a QLineEdit, cannot be used
        // on it.
        keys(child<QWidget>(&form, "txtfRemark"), QStringLiteral("备用机"));
        // Cells are addressed by column, then row. A category without attributes leaves no row to
        // fill.
        if (form.fpSpread1->maxRows() >= 1)
            form.fpSpread1->setText(1, 1, QStringLiteral("16G")); // the category's attribute "内存"
    }

    // Adds an attached asset of category C2 to the entry, as the attached page does.
    AssetRecordPtr attach(frm_Bus_AssetsStockNew& form, const QString& name)
    {
        // Starts from a copy of the main record, then overwrites what sets the attached asset
        // apart; 30000 cents are 300.00. The copy set is sized to the form's copy count before the
        // record joins the collection, so copy k of the main asset has a copy k here. The grid is
        // refilled last, when the collection holds the record. Tests step to the attached page
        // before calling this.
        auto record = NewAssetRecord();
        CopyAssetRecord(*record, *form.collection().Item(1));
        record->dfModSpec = name;
        record->dfStyleId = QStringLiteral("C2");
        record->dfStyleName = QStringLiteral("显示器");
        record->dfMoney = Money::fromCents(30000);
        EXPECT_TRUE(SizeCopySet(*record, form.GetCopyCount(), form.isBatch()));
        form.collection().Add(record);
        form.attachTab->FillAttachGrid();
        return record;
    }
    // Reads the first value as an int, so it serves for counters and months as well as for
    // COUNT(*). A null reads as 0.
    int count(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params).toInt(); }

    MessageRecorder boxes;
    std::map<TreeKind, TreePickResult> treeAnswers;
    int picks = 0;

private:
    frm_Bus_AssetsStockNew::TreePicker previousPicker_;
};

} // namespace temvora::test
