// The condition-panel pieces the repair windows share: the category choice (a
// read-only name box and a hidden id box the tree button fills) and the
// report-date range of the repair query and the cost totals, which counts only
// while "日期生效" is ticked; and the asset columns of the new-repair picker and
// the repair scans.
#pragma once

#include "transactions/common/BillGrid.h"

#include <QString>
#include <vector>

class QCheckBox;
class QDateEdit;
class QGridLayout;
class QLineEdit;
class QToolButton;
class QWidget;

namespace temvora {

struct RepairCategoryBoxes {
    QLineEdit* name;  // txtfStyleName, read-only
    QLineEdit* id;    // txtfStyleID, hidden
};
RepairCategoryBoxes MakeRepairCategoryBoxes(QWidget* frame);
// The button picks a category in the tree, starting at the id box's, into both boxes.
void ConnectRepairCategoryPick(QToolButton* button, const RepairCategoryBoxes& boxes, QWidget* parent);

struct RepairDateRange {
    QCheckBox* check;  // chkDate
    QDateEdit* from;
    QDateEdit* to;
};
// The tick box and both dates (today), the dates enabled only while it is ticked.
RepairDateRange MakeRepairDateRange(QWidget* frame, const char* fromName, const char* toName);
// The second row from column 2: the tick box and "label from - to"; the query
// button beside both rows, and the panel's field columns 1, 3 and 5 stretched.
void PlaceRepairDateRange(QGridLayout* grid, const RepairDateRange& range, const QString& label, QToolButton* query);

// The assets' sixteen columns as the new-repair picker and the repair scan lists
// show them, in the order of the asset look-up (asset id, barcode, ..., warranty days).
std::vector<BillColumn> RepairAssetColumns();

} // namespace temvora
