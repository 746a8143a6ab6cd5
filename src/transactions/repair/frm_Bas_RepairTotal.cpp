// The repair cost totals' window.
#include "transactions/repair/frm_Bas_RepairTotal.h"
#include "formkit/CommandIcons.h"

#include "basedata/TreePickResult.h"
#include "basedata/TreeSelectButtons.h"
#include "core/Fixed.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "grid/SpreadGrid.h"
#include "reportdef/frm_Prt_PrintView.h"
#include "security/FormParts.h"
#include "terminal/StockCheckListWidgets.h"
#include "transactions/common/BillGrid.h"
#include "transactions/repair/RepairPanel.h"
#include "transactions/repair/frm_Bas_RepairQuery.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace temvora {

using security::Tr2;

namespace {

// Handed to the base constructor, so it cannot be a member. Of its keys, onButton below acts on
// print and export.
const BillListKind& repairTotalKind()
{
    static const BillListKind k{"frm_Bas_RepairTotal", "维修费统计", "", "mnuRepairTotal", "fpSpread1", "查询条件", "",
                                "维修费统计", "",
                                {{"print", "打印", "", 0, PrinterPicture},
                                 {"export", "导出", "", 0, QStyle::SP_DriveFDIcon},
                                 {"exit", "退出", "", 0, QStyle::SP_DialogCloseButton}},
                                {{Qt::Key_End, Qt::ControlModifier, "exit"}},
                                "", nullptr, nullptr, true};
    return k;
}

// A zero sum becomes an empty text, so the total row shows a blank cell instead of a zero.
QString repairTotalNumber(Money v) { return v == Money() ? QString() : v.toString(); }

} // namespace

// Shared by the window's grid and the print preview's, which keeps their columns alike. The order
// must match the totals statement, and other methods read by number: 1 the barcode, 8 the repair
// count, 9 the cost.
void frm_Bas_RepairTotal::LayOutTotals(SpreadGrid& grid)
{
    LayOutBillColumns(grid, {{"资产条码", "Barcode", 9},
                             {"资产类型", "StyleType", 10},
                             {"资产名称", "Description", 14},
                             {"规格型号", "Spec And Model", 9},
                             {"价格", "Asset's Price", 10},
                             {"使用部门", "Department", 9},
                             {"入帐日期", "Order Date", 9},
                             {"维修次数", "Repair Times", 8},
                             {"维修费用", "Repair Total", 10}});
    grid.setTypeNumber(5, -1, 2, true);
    grid.setTypeNumber(8, -1, 0, false);
    grid.setTypeNumber(9, -1, 2, true);
}

// Builds the condition panel inside the base's Frame1, then connects the buttons and lays out the
// empty grid before finishLoad.
frm_Bas_RepairTotal::frm_Bas_RepairTotal(QWidget* parent) : BillListFrame(repairTotalKind(), parent)
{
    fpSpread1 = &grid();
    QGridLayout* g = conditionGrid();
    uclDepartment = new uclDepartmentSelect(Frame1);
    uclDepartment->setObjectName(QStringLiteral("uclDepartment"));
    txtBarcode = new QLineEdit(Frame1);
    txtBarcode->setObjectName(QStringLiteral("txtBarcode"));
    txtfStyleName = new QLineEdit(Frame1);
    txtfStyleName->setObjectName(QStringLiteral("txtfStyleName"));
    // Read-only, so the category comes from the tree and not from typing.
    txtfStyleName->setReadOnly(true);
    imgSearchClass = MakeImageToolButton("imgSearchClass", QStyle::SP_DirOpenIcon, QStringLiteral("类别"), Frame1);
    txtsupply = new QLineEdit(Frame1);
    txtsupply->setObjectName(QStringLiteral("txtsupply"));
    const RepairDateRange range = MakeRepairDateRange(Frame1, "DTPicker1", "DTPicker2");
    chkDate = range.check;
    DTPicker1 = range.from;
    DTPicker2 = range.to;
    imgQuery = MakeImageToolButton("imgQuery", QStyle::SP_FileDialogContentsView, QStringLiteral("查询"), Frame1);

    g->addWidget(new QLabel(QStringLiteral("使用部门"), Frame1), 0, 0);
    g->addWidget(uclDepartment, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("条码"), Frame1), 0, 2);
    g->addWidget(txtBarcode, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("类别"), Frame1), 0, 4);
    auto* style = new QHBoxLayout;
    style->addWidget(txtfStyleName, 1);
    style->addWidget(imgSearchClass);
    g->addLayout(style, 0, 5);
    g->addWidget(new QLabel(QStringLiteral("维修方"), Frame1), 1, 0);
    g->addWidget(txtsupply, 1, 1);
    PlaceRepairDateRange(g, range, QStringLiteral("报修日期"), imgQuery);

    // The box takes whatever name the pick returns; an empty name clears it.
    connect(imgSearchClass, &QToolButton::clicked, this, [this] {
        txtfStyleName->setText(PickTreeNode(TreeKind::Category, QString(), this).name);
    });
    connect(imgQuery, &QToolButton::clicked, this, [this] { ComputeTotals(); });
    // The clicked column is ignored: a double click anywhere in a row opens that row's records.
    connect(fpSpread1, &SpreadGrid::dblClick, this, [this](int, int row) { OpenRowRecords(row); });
    // Replaceable, so the preview need not block. The view is a local of onButton, so a
    // replacement must be done with it before returning.
    showPreview = [](frm_Prt_PrintView& view) { view.exec(); };

    LayOutTotals(*fpSpread1);
    finishLoad();
}

// The dates are passed whether or not the box is checked; useDates tells if they count.
RepairTotalTerms frm_Bas_RepairTotal::panelTerms() const
{
    RepairTotalTerms t;
    t.styleName = txtfStyleName->text();
    t.departName = uclDepartment->TextName();
    t.barcode = txtBarcode->text();
    t.shop = txtsupply->text();
    t.useDates = chkDate->isChecked();
    t.from = DTPicker1->date();
    t.to = DTPicker2->date();
    return t;
}

// Fills the grid, then adds up the filled rows itself and appends the sums as one more row. An
// empty result is a success and returns true without a total row.
bool frm_Bas_RepairTotal::ComputeTotals()
{
    // Done before the connection is tested, so the headings are in place even when no query can
    // run.
    LayOutTotals(*fpSpread1);
    if (!MainConnection)
        return false;
    const BoundStatement statement = RepairTotalsStatement(MainConnection->dialect(), panelTerms());
    QString error;
    const bool ok = fpSpread1->sheet().fill(*MainConnection, statement, {}, &error);
    if (!ok) {
        // Laid out again so that a failed fill does not leave the grid half set up.
        LayOutTotals(*fpSpread1);
        ShowError(error, QString(), this);
        return false;
    }
    const int rows = fpSpread1->maxRows();
    if (rows == 0)
        return true;
    qint64 count = 0;
    Money cost; // an empty cost sum adds 0
    // The bound was taken before the total row is added, so the sums cannot include it. Counts 2
    // and 3 with costs 100 and blank give 5 and 100. A count that is not a whole number adds 0.
    for (int r = 1; r <= rows; ++r) {
        count += fpSpread1->getText(8, r).toLongLong();
        cost += Money::fromText(fpSpread1->getText(9, r));
    }
    // An ordinary grid row, so it goes along when the grid is printed. It is written before the
    // grid is locked.
    fpSpread1->setMaxRows(rows + 1);
    fpSpread1->setText(1, rows + 1, QStringLiteral("合计"));
    fpSpread1->setText(8, rows + 1, count == 0 ? QString() : QString::number(count));
    fpSpread1->setText(9, rows + 1, repairTotalNumber(cost));
    fpSpread1->setLocked(-1, -1, true);
    return true;
}

// Opens the repair query on one asset's barcode. A row number below 1, an empty grid or a blank
// barcode gives the message and opens nothing.
void frm_Bas_RepairTotal::OpenRowRecords(int row)
{
    const QString noData = Tr2("无数据可供查看！", "No Data can be display!");
    if (fpSpread1->maxRows() < 1 || row < 1) {
        ShowMessage(noData);
        return;
    }
    const QString barcode = fpSpread1->getText(1, row);
    if (barcode.trimmed().isEmpty()) {
        ShowMessage(noData);
        return;
    }
    // The setup has to run before the window is first shown, because that showing reads
    // inQueryMode. The query itself reads the fields 50 ms later, when barcode and dates are in
    // place.
    QWidget* opened = OpenBillWindow(QStringLiteral("frm_Bas_RepairQuery"), parentWidget(), [&](QWidget* form) {
        auto* query = qobject_cast<frm_Bas_RepairQuery*>(form);
        if (!query)
            return;
        query->inQueryMode = 1;
        // One of the three titles may be visible at a time: the query banner replaces the base's
        // title, which is Label7, and the banner for new repairs stays hidden.
        query->labRepairQuery->show();
        query->Label7->hide();
        query->labRepair->hide();
        query->txtBarcode->setText(barcode);
        // Dates and check box are copied as this panel stands at the double click, so an unchecked
        // range is unchecked there too.
        query->DTPRepairDate1->setDate(DTPicker1->date());
        query->DTPRepairDate2->setDate(DTPicker2->date());
        query->chkDate->setChecked(chkDate->isChecked());
    });
    // Optional: unlike showPreview, the constructor gives it no default, so it is tested before
    // the call.
    if (queryOpened)
        queryOpened(opened);
}

void frm_Bas_RepairTotal::onButton(const QString& key)
{
    const QString k = key.toLower();
    if (k == QLatin1String("print")) {
        // Lives on the stack although it has a parent; it is destroyed at the end of this branch,
        // before the parent could delete it.
        frm_Prt_PrintView view(this);
        view.inPPRptTitle = Tr2("维修费统计表", "Repair Total Report");
        // The view gets a pointer to the live grid, not a copy, so the print shows the last totals
        // with their total row.
        view.inPPSpreadGrid = fpSpread1;
        view.inPPGridGetMode = 0;
        // The preview's own grid needs the same columns before it is shown.
        LayOutTotals(*view.fpSpread1);
        showPreview(view);
    } else if (k == QLatin1String("export")) {
        exportGrid();
    }
}

} // namespace temvora
