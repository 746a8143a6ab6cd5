// The batch-number picker.
#include "assets/batch/frm_Bus_AssetStockBatchSearch.h"

#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "formkit/FormKeys.h"
#include "formkit/GridTheme.h"
#include "formkit/Theme.h"
#include "grid/SpreadGrid.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace temvora {

// Lets the operator pick one add-batch number from a one-column grid. The constructor builds the
// dialog and fills the grid at once through list with an empty search part; the search button runs
// the same fill with the typed text. Both the select button and a double click end in Select,
// which stores the number in inPPSearchString and then accepts. The batch editor reads that string
// and not the dialog's result code, so a dialog closed without a choice has to leave it empty.
frm_Bus_AssetStockBatchSearch::frm_Bus_AssetStockBatchSearch(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_Bus_AssetStockBatchSearch"));
    setWindowTitle(QStringLiteral("批号查询"));
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("登记批号"), this));
    txtSearch = new QLineEdit(this);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    top->addWidget(txtSearch, 1);
    imgQuery = new QPushButton(IsEnglish ? QStringLiteral("Search") : QStringLiteral("查询"), this);
    imgQuery->setObjectName(QStringLiteral("imgQuery"));
    top->addWidget(imgQuery);
    root->addLayout(top);
    auto* frame = new QGroupBox(IsEnglish ? QStringLiteral("Result") : QStringLiteral("结果"), this);
    auto* inner = new QVBoxLayout(frame);
    fpSpread1 = new SpreadGrid(frame);
    fpSpread1->setObjectName(QStringLiteral("fpSpread1"));
    fpSpread1->setOperationMode(OperationMode::SingleSelect);
    inner->addWidget(fpSpread1);
    root->addWidget(frame, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    imgSelect = new QPushButton(IsEnglish ? QStringLiteral("Select") : QStringLiteral("选择"), this);
    imgSelect->setObjectName(QStringLiteral("imgSelect"));
    imgCancel = new QPushButton(IsEnglish ? QStringLiteral("Cancel") : QStringLiteral("取消"), this);
    imgCancel->setObjectName(QStringLiteral("imgCancel"));
    // Qt makes the push buttons of a dialog auto-default, so without this Return in the search box
    // would click one of them.
    for (QPushButton* b : {imgQuery, imgSelect, imgCancel})
        b->setAutoDefault(false);
    buttons->addWidget(imgSelect);
    buttons->addWidget(imgCancel);
    root->addLayout(buttons);
    connect(imgQuery, &QPushButton::clicked, this, &frm_Bus_AssetStockBatchSearch::Query);
    connect(imgSelect, &QPushButton::clicked, this, &frm_Bus_AssetStockBatchSearch::Select);
    connect(fpSpread1, &SpreadGrid::doubleClicked, this, [this] { Select(); });
    ChooseOnEnter(fpSpread1, [this] { Select(); }, true);
    for (const auto& [b, letter] : {std::pair{imgQuery, 'Q'}, std::pair{imgSelect, 'S'}, std::pair{imgCancel, 'C'}})
        GiveAccessKey(b, QLatin1Char(letter));
    connect(imgCancel, &QPushButton::clicked, this, [this] {
        // Cleared before reject, because the string alone tells the caller whether a number was
        // chosen.
        inPPSearchString.clear();
        reject();
    });
    SetFrameBackColor(frame);
    SetGridTheme(fpSpread1);
    SetFormBackColor(this);
    resize(360, 420);
    list(QString());
}

// The old rows go before anything can fail, so a missing connection or a failed query leaves an
// empty grid and not the result of an earlier search. An empty part leaves out the WHERE and lists
// every number.
void frm_Bus_AssetStockBatchSearch::list(const QString& part)
{
    fpSpread1->setMaxRows(0);
    fpSpread1->setMaxCols(1);
    fpSpread1->setHeaderText(1, QStringLiteral("登记批号"));
    fpSpread1->setColWidth(1, 26);
    if (!MainConnection)
        return;
    QString sql = QStringLiteral("SELECT DISTINCT fAddBatchNo FROM v_AddBatchNo");
    QVariantList values;
    if (!part.isEmpty()) {
        sql += QStringLiteral(" WHERE fAddBatchNo LIKE ?");
        // The part is bound as a value, so a quote in it cannot break the statement. Typing 0425
        // sends %0425%, which matches those digits anywhere in the number.
        values << QStringLiteral("%") + part + QStringLiteral("%");
    }
    const Recordset rs = MainConnection->query(sql + QStringLiteral(" ORDER BY fAddBatchNo DESC"), values);
    if (!rs.isOpen()) {
        ShowError(rs.error());
        return;
    }
    fpSpread1->setMaxRows(rs.recordCount());
    // Recordset rows count from 0 and grid rows from 1.
    for (int r = 0; r < rs.recordCount(); ++r)
        fpSpread1->setText(1, r + 1, rs.textAt(r, 0));
    fpSpread1->setLocked(-1, -1, true);
}

void frm_Bus_AssetStockBatchSearch::Query()
{
    list(txtSearch->text().trimmed());
}

void frm_Bus_AssetStockBatchSearch::Select()
{
    const int row = fpSpread1->activeRow();
    // On an empty grid maxRows is 0, so whatever activeRow returns fails this test and no cell is
    // read.
    if (row < 1 || row > fpSpread1->maxRows()) {
        ShowMessage(IsEnglish ? QStringLiteral("You select nothing!") : QStringLiteral("你没有选中任何数据！"));
        return;
    }
    inPPSearchString = fpSpread1->getText(1, row);
    accept();
}

} // namespace temvora
