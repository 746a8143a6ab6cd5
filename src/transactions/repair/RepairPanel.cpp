// The repair windows' shared condition-panel pieces.
#include "transactions/repair/RepairPanel.h"

#include "basedata/TreePickResult.h"
#include "transactions/lending/LendingWidgets.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace temvora {

// Builds the controls and the column list that the repair windows have in common. The Make
// functions create their controls as children of the given frame and hand back small structs of
// pointers, so the frame owns the controls and the structs can be copied freely. The connect and
// place functions work on those structs and therefore come after the matching Make call. The
// category boxes are left for the caller to lay out.
RepairCategoryBoxes MakeRepairCategoryBoxes(QWidget* frame)
{
    RepairCategoryBoxes boxes{new QLineEdit(frame), new QLineEdit(frame)};
    boxes.name->setObjectName(QStringLiteral("txtfStyleName"));
    boxes.name->setReadOnly(true);
    boxes.id->setObjectName(QStringLiteral("txtfStyleID"));
    boxes.id->hide();
    return boxes;
}

void ConnectRepairCategoryPick(QToolButton* button, const RepairCategoryBoxes& boxes, QWidget* parent)
{
    // The lambda holds its own copy of the pointers, because the caller's struct may be gone by
    // the time of a click. With parent as context, the connection ends when parent is destroyed.
    QObject::connect(button, &QToolButton::clicked, parent, [boxes, parent] {
        const TreePickResult pick = PickTreeNode(TreeKind::Category, boxes.id->text(), parent);
        boxes.id->setText(pick.id);
        boxes.name->setText(pick.name);
    });
}

RepairDateRange MakeRepairDateRange(QWidget* frame, const char* fromName, const char* toName)
{
    RepairDateRange range{new QCheckBox(QStringLiteral("日期生效"), frame), nullptr, nullptr};
    range.check->setObjectName(QStringLiteral("chkDate"));
    range.from = MakeLendDateBox(fromName, frame);
    range.to = MakeLendDateBox(toName, frame);
    // A new check box is unticked and toggled fires only on a change, so the dates must be
    // disabled here to match the starting state.
    range.from->setEnabled(false);
    range.to->setEnabled(false);
    QObject::connect(range.check, &QCheckBox::toggled, frame, [range](bool on) {
        range.from->setEnabled(on);
        range.to->setEnabled(on);
    });
    return range;
}

void PlaceRepairDateRange(QGridLayout* grid, const RepairDateRange& range, const QString& label, QToolButton* query)
{
    // The labels get the check box's parent as theirs, so the range has to come from
    // MakeRepairDateRange with the panel's frame.
    QWidget* frame = range.check->parentWidget();
    grid->addWidget(range.check, 1, 2);
    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(label, frame));
    dates->addWidget(range.from);
    dates->addWidget(new QLabel(QStringLiteral("-"), frame));
    dates->addWidget(range.to);
    dates->addStretch(1);
    grid->addLayout(dates, 1, 3, 1, 3);
    grid->addWidget(query, 0, 6, 2, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 1);
}

// Positions matter here: the scan forms set ids on entries 0, 1 and 5 and fill the sixteen columns
// by number, so a column added or moved here must be matched in RepairScanFields.
std::vector<BillColumn> RepairAssetColumns()
{
    return {{"资产编号", "Asset ID", 0},
            {"资产条码", "Barcode", 12},
            {"资产名称", "Specification", 16},
            {"类型ID", "Style ID", 0},
            {"资产分类", "Item Description", 12},
            {"资产原值", "Asset Original", 12, "", MoneyDecimals},
            {"使用部门Id", "Department ID", 0},
            {"使用部门", "Department", 12},
            {"存放地点Id", "Site ID", 0},
            {"存放地点", "Location", 12},
            {"购置日期", "Purchase Date", 10},
            {"入帐日期", "Account Date", 10},
            {"资产序号", "Asset SerialNo", 10},
            {"保管人ID", "Keeper ID", 0},
            {"保管人", "Depositary", 10},
            {"保修天数", "expriation", 10}};
}

} // namespace temvora
