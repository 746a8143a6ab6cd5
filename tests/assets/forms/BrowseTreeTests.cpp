// The asset tree browse on the demonstration database, on both engines: opened as
// the main menu opens it, it lists the main assets in normal use of the whole
// department tree within the restricted group's scope; a node lists its subtree
// and none of its siblings; the filters act at the next click; the labels of
// ticked rows stay inside the list; the print header names the node.
#include "BrowseSupport.h"
#include "WhenShown.h"

#include "assets/forms/AssetBrowseRegistration.h"
#include "assets/forms/frm_Bus_AssetsBrowse.h"
#include "basedata/CodeTreeFilter.h"
#include "basedata/CodeTreeView.h"
#include "core/Gbk.h"
#include "grid/SpreadGrid.h"
#include "labels/LabelPrintWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidgetItem>

using namespace temvora;

namespace {

class BrowseTreeTest : public test::DemoBrowseTest {
protected:
    int dataRows(const SpreadGrid& grid) { return grid.maxRows() >= 2 ? grid.maxRows() - 1 : grid.maxRows(); }
    // The node of the tree with that caption.
    QTreeWidgetItem* node(frm_Bus_AssetsBrowse& form, const QString& caption)
    {
        const auto found = form.treeFilter->tree()->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    void click(frm_Bus_AssetsBrowse& form, QTreeWidgetItem* item)
    {
        CodeTreeView* tree = form.treeFilter->tree();
        tree->scrollToItem(item);
        tree->setCurrentItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    }
};

} // namespace

TEST_P(BrowseTreeTest, OpeningListsTheScopedDepartmentTreeAndNodesTheirSubtrees)
{
    if (!ready())
        return;
    actAsDemo();
    if (!ready())
        return;
    RegisterAssetBrowseForms();
    test::MessageRecorder boxes;
    std::unique_ptr<QWidget> made(FormRegistry::instance().create(QStringLiteral("frm_Bus_AssetsBrowse")));
    auto* form = qobject_cast<frm_Bus_AssetsBrowse*>(made.get());
    ASSERT_TRUE(form);
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->show();
    EXPECT_EQ(form->fpSpread1->maxRows(), 0);
    // As the main menu does: Opt1 is checked by the program.
    form->findChild<QAbstractButton*>(QStringLiteral("Opt1"))->setChecked(true);
    QTest::qWait(50);
    ASSERT_EQ(form->treeFilter->dimension(), 1);

    const QStringList hidden = hiddenDepartments();
    QString marks;
    QVariantList values;
    for (const QString& id : hidden) {
        marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(",?");
        values << id;
    }
    const int expected = count(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock WHERE fAssetType = '1' AND "
                                              "fUseStatus = '1' AND fDepartId IS NOT NULL AND fDepartId NOT IN (")
                                   + marks + QLatin1Char(')'),
                               values);
    EXPECT_EQ(dataRows(*form->fpSpread1), expected);
    EXPECT_EQ(hiddenRows(form->GridSql), 0);
    EXPECT_EQ(hiddenRows(form->GetLabelAssetsSql()), 0);
    EXPECT_EQ(form->printHeaderMiddle(), PadToGbkWidth(QStringLiteral("部门：所有部门"), 110));
    EXPECT_EQ(GbkLength(form->printHeaderMiddle()), 110);

    // A hidden department's node lists nothing for this group.
    QTreeWidgetItem* finance = node(*form, QStringLiteral("财务部"));
    ASSERT_TRUE(finance);
    click(*form, finance);
    EXPECT_EQ(form->fpSpread1->maxRows(), 0);
    EXPECT_EQ(form->printHeaderMiddle().trimmed(), QStringLiteral("部门：财务部"));

    // Without the scope a parent lists itself and its children, never a sibling.
    DepartRestrictSql.clear();
    form->cmbfAssetType->setCurrentIndex(0);
    form->cmbfUseStatus->setCurrentIndex(0);
    EXPECT_EQ(form->fpSpread1->maxRows(), 0); // a filter alone does not query
    click(*form, finance);
    const QString financeId = db().scalar(QStringLiteral("SELECT fDepartId FROM tDepartment WHERE fDepartName = ?"),
                                          {QStringLiteral("财务部")}).toString();
    const int below = count(QStringLiteral("SELECT COUNT(*) FROM v_AssetsStock WHERE fDepartIdPath = ? OR "
                                           "fDepartIdPath LIKE ?"),
                            {QStringLiteral("A.") + financeId, QStringLiteral("A.") + financeId + QStringLiteral(".%")});
    ASSERT_GT(below, 1);
    EXPECT_EQ(dataRows(*form->fpSpread1), below);
    for (int r = 1; r < form->fpSpread1->maxRows(); ++r) {
        const QString id = form->assetIdOfRow(r);
        const QString path = db().scalar(QStringLiteral("SELECT fDepartIdPath FROM v_AssetsStock WHERE fAssetId = ?"),
                                         {id}).toString();
        EXPECT_TRUE(path.startsWith(QStringLiteral("A.") + financeId)) << path.toStdString();
    }

    // Labels of two ticked rows: those two, in barcode order, still inside the list.
    form->chkMultiSelectMode->setChecked(true);
    form->fpSpread1->setText(2, 2, QStringLiteral("1"));
    form->fpSpread1->setText(2, 1, QStringLiteral("1"));
    const BoundStatement labels = form->GetLabelAssetsSql();
    Recordset rs = db().query(labels.text, labels.values);
    ASSERT_EQ(rs.recordCount(), 2) << labels.text.toStdString();
    rs.moveFirst();
    const QString firstBarcode = rs.text(QStringLiteral("fBarCode"));
    rs.moveNext();
    EXPECT_LT(firstBarcode, rs.text(QStringLiteral("fBarCode")));
    // The window receives exactly those.
    int labelRows = -1;
    test::whenShown<labels::frmPrint>([&](labels::frmPrint* w) {
        labelRows = w->fpsBarcode->maxRows();
        w->reject();
    });
    form->PrintLabels();
    EXPECT_EQ(labelRows, 2);
}

TEST_P(BrowseTreeTest, CategoryRootListsAssetsWithACategoryAndTypeFourNeedsAttachments)
{
    if (!ready())
        return;
    CurrentUserId = QStringLiteral("admin");
    test::MessageRecorder boxes;
    frm_Bus_AssetsBrowse form;
    form.show();
    form.cmbfUseStatus->setCurrentIndex(0);
    form.cmbfAssetType->setCurrentIndex(0);
    QTest::mouseClick(form.treeFilter->option(3), Qt::LeftButton);
    QTest::qWait(20);
    EXPECT_EQ(form.treeFilter->dimension(), 3);
    EXPECT_EQ(dataRows(*form.fpSpread1),
              count(QStringLiteral("SELECT COUNT(*) FROM v_AssetsStock WHERE fStyleIdPath IS NOT NULL")));

    form.cmbfAssetType->setCurrentIndex(4);
    QTest::mouseClick(form.treeFilter->option(3), Qt::LeftButton);
    QTest::qWait(20);
    EXPECT_TRUE(form.GridSql.text.contains(QStringLiteral("INNER JOIN")));
    const int withAttachments = count(QStringLiteral(
        "SELECT COUNT(*) FROM v_AssetsStock v WHERE fAssetType = '1' AND fStyleIdPath IS NOT NULL AND EXISTS "
        "(SELECT 1 FROM tAssetsStock a WHERE a.fParentAssetID = v.fAssetId)"));
    EXPECT_EQ(dataRows(*form.fpSpread1), withAttachments);
}

TEMVORA_INSTANTIATE_DB_TEST(BrowseTreeTest);
