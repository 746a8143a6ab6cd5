// The simple record picker.
#include "search/frm_Comm_PowerSearch.h"

#include "core/Globals.h"
#include "core/Messages.h"
#include "formkit/FormKeys.h"
#include "formkit/Theme.h"
#include "shell/startup/StartupWidgets.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace temvora {

// Shows a query's rows in a read-only grid and leaves the recordset on the row picked. The caller
// sets inPPSearchString and calls openStatement before showing the dialog, since nothing here runs
// it on its own. Grid row r and record r stay the same number because the grid is filled in record
// order and sorting is not turned on, and SelectClicked relies on that.
frm_Comm_PowerSearch::frm_Comm_PowerSearch(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_Comm_PowerSearch"));
    setWindowTitle(QStringLiteral("Comm Search"));
    auto* root = new QVBoxLayout(this);
    MSHFlexGrid1 = new QTableWidget(this);
    MSHFlexGrid1->setObjectName(QStringLiteral("MSHFlexGrid1"));
    MSHFlexGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    MSHFlexGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    MSHFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    root->addWidget(MSHFlexGrid1, 1);
    imgSelect = MakeImageButton(this, QStringLiteral("imgSelect"), QStringLiteral("选择"));
    imgCancel = MakeImageButton(this, QStringLiteral("imgCancel"), QStringLiteral("取消"));
    root->addLayout(ButtonRow({imgSelect, imgCancel}));
    connect(imgSelect, &QPushButton::clicked, this, &frm_Comm_PowerSearch::SelectClicked);
    connect(imgCancel, &QPushButton::clicked, this, &frm_Comm_PowerSearch::CancelClicked);
    connect(MSHFlexGrid1, &QTableWidget::cellDoubleClicked, this, [this] { SelectClicked(); });
    ChooseOnEnter(MSHFlexGrid1, [this] { SelectClicked(); }, true);
    GiveAccessKey(imgSelect, QLatin1Char('S'));
    GiveAccessKey(imgCancel, QLatin1Char('C'));
    SetFlexGridTheme(MSHFlexGrid1);
    SetFormBackColor(this);
    resize(560, 380);
}

bool frm_Comm_PowerSearch::openStatement()
{
    if (!MainConnection) {
        ShowError(QStringLiteral("The database connection is not open."), QString(), this);
        return false;
    }
    outPPDataSet = MainConnection->query(inPPSearchString);
    if (!outPPDataSet.isOpen()) {
        ShowError(outPPDataSet.error(), QString(), this);
        return false;
    }
    // The column count comes first because QTableWidget drops header labels beyond its columns;
    // likewise the row count must be set before setItem, which ignores cells outside the table.
    MSHFlexGrid1->setColumnCount(outPPDataSet.fieldCount());
    MSHFlexGrid1->setHorizontalHeaderLabels(outPPDataSet.fieldNames());
    MSHFlexGrid1->setRowCount(outPPDataSet.recordCount());
    for (int r = 0; r < outPPDataSet.recordCount(); ++r)
        for (int c = 0; c < outPPDataSet.fieldCount(); ++c)
            MSHFlexGrid1->setItem(r, c, new QTableWidgetItem(outPPDataSet.textAt(r, c)));
    // Puts the record position and the highlighted row both on the first record, so Select without
    // any click returns that one.
    outPPDataSet.moveFirst();
    if (outPPDataSet.recordCount() > 0)
        MSHFlexGrid1->selectRow(0);
    return true;
}

void frm_Comm_PowerSearch::SelectClicked()
{
    const int row = MSHFlexGrid1->currentRow();
    // With no current row (-1) the record position stays where openStatement left it. Otherwise
    // the 0-based grid row is used directly as the record index.
    if (row >= 0 && row < outPPDataSet.recordCount())
        outPPDataSet.move(row);
    selected_ = true;
    accept();
}

void frm_Comm_PowerSearch::CancelClicked()
{
    selected_ = false;
    reject();
}

} // namespace temvora
