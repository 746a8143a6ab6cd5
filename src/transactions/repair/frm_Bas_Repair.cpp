// The new-repair picker's window.
#include "transactions/repair/frm_Bas_Repair.h"

#include "basedata/TreeSelectButtons.h"
#include "core/BoundStatement.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "grid/SpreadGrid.h"
#include "security/FormParts.h"
#include "terminal/StockCheckListWidgets.h"
#include "transactions/common/BillAssets.h"
#include "transactions/common/BillGrid.h"
#include "transactions/repair/RepairPanel.h"
#include "transactions/repair/frm_Bas_RepairEdit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace temvora {

using security::Tr2;

namespace {

// Built on the first call and kept until the program ends, so the reference given to the frame's
// constructor stays valid for every window of this kind. The keys "add" and "load" are the ones
// onButton compares with.
const BillListKind& repairPickerKind()
{
    static const BillListKind k{"frm_Bas_Repair", "新增资产维修", "", "mnuRepair", "fpSpread1", "查询条件",
                                "Query Condition", "资产信息", "Assets Information",
                                {{"add", "新增", "Add", 0, QStyle::SP_FileDialogNewFolder},
                                 {"load", "采集器", "", 0, QStyle::SP_DriveHDIcon},
                                 {"exit", "退出", "Exit", 0, QStyle::SP_DialogCloseButton}},
                                {{Qt::Key_Insert, Qt::ControlModifier, "add"}, {Qt::Key_End, Qt::ControlModifier, "exit"}},
                                "add", nullptr, nullptr, true};
    return k;
}

// The order matters beyond the query: NewRepair takes the asset id from column 1, and the
// constructor formats column 6, which is fMoney in this list.
const char* const RepairPickerFields =
    "fAssetId, fBarCode, fModSpec, fStyleId, fStyleName, fMoney, fDepartId, fDepartName, fStoreSiteId, "
    "fStoreSiteName, fOrderDate, fAccountDate, fSerial, fKeeperId, fKeeperName, fService";

} // namespace

// The frame's constructor has already made the grid, Frame1 and Label1 that are used here. This
// part adds the condition fields, swaps the banner and wires the actions; finishLoad comes last,
// when all of them exist.
frm_Bas_Repair::frm_Bas_Repair(QWidget* parent) : BillListFrame(repairPickerKind(), parent)
{
    // Another name for the frame's own grid, not a second one.
    fpSpread1 = &grid();
    QGridLayout* g = conditionGrid();
    uclDepartmentSelect1 = new uclDepartmentSelect(Frame1);
    uclDepartmentSelect1->setObjectName(QStringLiteral("uclDepartmentSelect1"));
    uclStorageSite1 = new uclStorageSite(Frame1);
    uclStorageSite1->setObjectName(QStringLiteral("uclStorageSite1"));
    txtSequece = new QLineEdit(Frame1);
    txtSequece->setObjectName(QStringLiteral("txtSequece"));
    txtBarcode = new QLineEdit(Frame1);
    txtBarcode->setObjectName(QStringLiteral("txtBarcode"));
    const RepairCategoryBoxes category = MakeRepairCategoryBoxes(Frame1);
    txtfStyleName = category.name;
    txtfStyleID = category.id;
    imgSearchClass = MakeImageToolButton("imgSearchClass", QStyle::SP_DirOpenIcon, Tr2("资产类别", "Item Description"), Frame1);
    imgQuery = MakeImageToolButton("imgQuery", QStyle::SP_FileDialogContentsView, Tr2("查询", "Query"), Frame1);
    const auto label = [&](const char* zh, const char* en) { return new QLabel(Tr2(zh, en), Frame1); };
    g->addWidget(label("使用部门", "Department"), 0, 0);
    g->addWidget(uclDepartmentSelect1, 0, 1);
    g->addWidget(label("存放地址", "Location"), 0, 2);
    g->addWidget(uclStorageSite1, 0, 3);
    g->addWidget(label("序列号", "Serial No."), 0, 4);
    g->addWidget(txtSequece, 0, 5);
    g->addWidget(label("资产条码", "Barcode"), 1, 0);
    g->addWidget(txtBarcode, 1, 1);
    g->addWidget(label("资产类别", "Item Description"), 1, 2);
    auto* style = new QHBoxLayout;
    style->addWidget(txtfStyleName, 1);
    style->addWidget(imgSearchClass);
    g->addLayout(style, 1, 3);
    g->addWidget(imgQuery, 0, 6, 2, 1);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(5, 1);

    labRepair = new QLabel(Tr2("新增资产维修", "Maintenance"), this);
    labRepair->setObjectName(QStringLiteral("labRepair"));
    labLend = new QLabel(Tr2("借用", "Check Out"), this);
    labLend->setObjectName(QStringLiteral("labLend"));
    labLend->hide();
    Label1->hide(); // the banner of this window is labRepair
    QFont big = Label1->font();
    labRepair->setFont(big);
    // The labels go right behind the hidden Label1, so the visible banner takes its place in the
    // window: with Label1 at 1, labRepair lands at 2 and labLend at 3.
    if (auto* box = qobject_cast<QBoxLayout*>(layout())) {
        const int at = box->indexOf(Label1);
        box->insertWidget(at + 1, labRepair);
        box->insertWidget(at + 2, labLend);
    }

    ConnectRepairCategoryPick(imgSearchClass, category, this);
    connect(imgQuery, &QToolButton::clicked, this, [this] { RunQuery(); });
    // SetNewMode belongs in this setup step because the editor loads its asset when it is first
    // shown, and by then it must know the id. A test can replace the whole function to see which
    // asset was chosen without opening a window.
    openEditor = [this](const QString& assetId) {
        OpenBillWindow(QStringLiteral("frm_Bas_RepairEdit"), parentWidget(), [&](QWidget* form) {
            if (auto* editor = qobject_cast<frm_Bas_RepairEdit*>(form))
                editor->SetNewMode(assetId, CurrentUserName);
        });
    };

    LayOutBillColumns(*fpSpread1, RepairAssetColumns());
    fpSpread1->setTypeNumber(6, -1, 2, true);
    // One blank row stands here until the first query; NewRepair reads its empty id as no asset.
    fpSpread1->setMaxRows(1);
    fpSpread1->setLocked(-1, -1, true);
    finishLoad();
}

// Builds the statement and its values side by side: each filled field adds one condition and one
// value, so placeholders and values stay in the same order. Only the fixed column names go into
// the text; what was typed is bound. With just the barcode "A01 " entered, the result ends in "And
// fBarCode = ?" with the single value "A01". The comparison is for equality, so part of a barcode
// finds nothing.
QString frm_Bas_Repair::querySql(QVariantList* values) const
{
    QString sql = QStringLiteral("SELECT %1 FROM v_AssetsStock WHERE %2")
                      .arg(QLatin1String(RepairPickerFields), BillPickCondition());
    const auto term = [&](const char* column, const QString& value) {
        // A blank field, or one holding only spaces, sets no condition; with all of them blank the
        // query lists everything the base condition allows.
        if (value.trimmed().isEmpty())
            return;
        sql += QStringLiteral(" And %1 = ?").arg(QLatin1String(column));
        values->append(value.trimmed());
    };
    term("fStoreSiteName", uclStorageSite1->TextName());
    term("fBarCode", txtBarcode->text());
    term("fDepartName", uclDepartmentSelect1->TextName());
    term("fStyleName", txtfStyleName->text());
    term("fSerial", txtSequece->text());
    return sql;
}

// Without a connection it returns false silently and leaves the grid as it was. Otherwise the old
// rows are removed before the fill, so a result is never mixed with the one before.
bool frm_Bas_Repair::RunQuery()
{
    if (!MainConnection)
        return false;
    QVariantList values;
    const QString sql = querySql(&values);
    fpSpread1->setMaxRows(0);
    QString error;
    const bool ok = fpSpread1->sheet().fill(*MainConnection, BoundStatement(sql, values), {}, &error);
    fpSpread1->setLocked(-1, -1, true);
    if (!ok) {
        // Drops whatever a failed fill may have left, so that NewRepair cannot start from an
        // incomplete list.
        fpSpread1->setMaxRows(0);
        ShowError(error, QString(), this);
    }
    return ok;
}

void frm_Bas_Repair::NewRepair()
{
    const int row = activeRowOrFirst();
    const QString assetId = row > 0 ? fpSpread1->getText(1, row).trimmed() : QString();
    // A cell holding the column's caption in place of an id is treated like an empty one.
    if (assetId.isEmpty() || assetId == QStringLiteral("资产编号")) {
        ShowMessage(Tr2("无资产", "No Assets"));
        return;
    }
    // The openers must have set strSql to "A"; with another value a chosen asset leads to nothing,
    // not even a message.
    if (strSql == QLatin1String("A"))
        openEditor(assetId);
}

void frm_Bas_Repair::onButton(const QString& key)
{
    const QString k = key.toLower();
    if (k == QLatin1String("add")) {
        NewRepair();
    } else if (k == QLatin1String("load")) {
        // The scan window gets this window's parent and not this window, which closes in the next
        // step.
        OpenBillWindow(QStringLiteral("frm_Bas_RepairLoad"), parentWidget(), [](QWidget*) {});
        close();
    }
}

} // namespace temvora
