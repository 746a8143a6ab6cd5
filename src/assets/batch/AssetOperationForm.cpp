// The operation forms' shared frame.
#include "assets/batch/AssetOperationForm.h"

#include "assets/forms/AssetListForm.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/MessageHook.h"
#include "formkit/FormKeys.h"
#include "formkit/GridTheme.h"
#include "formkit/ToolbarMode.h"
#include "formkit/Theme.h"
#include "grid/SpreadGrid.h"
#include "security/Rights.h"
#include "terminal/StockCheckListWidgets.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace temvora {

// kind is copied into kind_, but its members are plain pointers: the texts must outlive the form,
// since pick and success are read long after construction. The virtual handlers are reached only
// through lambdas that run on a click, when the derived form is complete; called directly from
// this constructor, they would not reach the derived overrides.
AssetOperationForm::AssetOperationForm(const FormKind& kind, QWidget* parent)
    : QWidget(parent), kind_(kind)
{
    setObjectName(QLatin1String(kind.name));
    setWindowTitle(QString::fromUtf8(kind.caption));
    auto* root = new QVBoxLayout(this);
    Label1 = MakeHeadingLabel(QString::fromUtf8(kind.caption), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    root->addWidget(Label1);

    Frame1 = MakeGridFrame(this, "Frame1", QString::fromUtf8(kind.upper), &fpSpread1, "fpSpread1");
    fpSpread1->setOperationMode(OperationMode::SingleSelect);
    cmdAddSub = MakeSideButton("cmdAddSub", QStringLiteral("选择"), Frame1);
    cmdReduceSub = MakeSideButton("cmdReduceSub", QStringLiteral("移除"), Frame1);
    cmdDetail = MakeSideButton("cmdDetail", QStringLiteral("查看"), Frame1);
    AddButtonColumn(Frame1, {cmdAddSub, cmdReduceSub, cmdDetail});
    root->addWidget(Frame1, 2);

    Frame2 = MakeGridFrame(this, "Frame2", QString::fromUtf8(kind.lower), &fpSpread2, "fpSpread2");
    // The second pair of buttons is created only for kinds that ask for it, so a derived form
    // without lowerButtons must not use them. Its lower grid selects single rows instead.
    if (kind.lowerButtons) {
        cmdAddSub2 = MakeSideButton("cmdAddSub2", QStringLiteral("增加"), Frame2);
        cmdReduceSub2 = MakeSideButton("cmdReduceSub2", QStringLiteral("删除"), Frame2);
        AddButtonColumn(Frame2, {cmdAddSub2, cmdReduceSub2});
        connect(cmdAddSub2, &QPushButton::clicked, this, [this] { addSub2Clicked(); });
        connect(cmdReduceSub2, &QPushButton::clicked, this, [this] { reduceSub2Clicked(); });
    } else {
        fpSpread2->setOperationMode(OperationMode::SingleSelect);
    }
    root->addWidget(Frame2, 3);

    // Each label is paired with its text through the address of the member, so the loop can fill
    // it in. A null text leaves that label nullptr, which derived code has to allow for.
    for (auto [label, text, name] : {std::tuple{&Label2, kind.note, "Label2"}, std::tuple{&Label3, kind.note2, "Label3"}}) {
        if (!text)
            continue;
        *label = new QLabel(QString::fromUtf8(text), this);
        (*label)->setObjectName(QLatin1String(name));
        (*label)->setWordWrap(true);
        root->addWidget(*label);
        SetLabelBackColor(*label);
    }
    Toolbar1 = MakeKeyedToolbar("Toolbar1",
                                {KeyedButton{"save", QString::fromUtf8(kind.operation), QString(), QStyle::SP_DialogApplyButton},
                                 KeyedButton{"exit", QStringLiteral("退出"), QString(), QStyle::SP_DialogCloseButton}},
                                [this](const QString& key) {
                                    const QString k = key.toLower();
                                    if (k == QLatin1String("save"))
                                        OprationIt(3);
                                    else if (k == QLatin1String("exit"))
                                        OprationIt(6);
                                },
                                this);
    root->addWidget(Toolbar1);
    ShowKeyInToolTip(ToolbarButton(Toolbar1, QStringLiteral("exit")), CtrlKey(Qt::Key_End));
    // Returns true only for Ctrl+End, which takes the same exit path as the toolbar; any other key
    // gets false and is left to the form's fields.
    PreviewFormKeys(this, [this](QKeyEvent* event) {
        if (!CtrlKey(Qt::Key_End).matches(event))
            return false;
        OprationIt(6);
        return true;
    });

    connect(cmdAddSub, &QPushButton::clicked, this, [this] { chooseAssets(); });
    connect(cmdReduceSub, &QPushButton::clicked, this, [this] { reduceSubClicked(); });
    connect(cmdDetail, &QPushButton::clicked, this, [this] { detailClicked(); });

    SetGridTheme(fpSpread1);
    SetGridTheme(fpSpread2);
    SetFormBackColor(this);
    resize(860, 600);
}

// Each non-blank restriction is joined with " And ", so fixed must already be a condition. With
// fixed "a = 1", a blank department clause and a category clause C, the result is "a = 1 And "
// followed by what RestrictClauseFor makes of C.
QString AssetOperationForm::PickCondition(const QString& fixed)
{
    QString condition = fixed;
    for (const QString* clause : {&DepartRestrictSql, &StyleRestrictSql})
        if (!clause->trimmed().isEmpty())
            condition += QStringLiteral(" And ") + RestrictClauseFor(*clause, QString());
    return condition;
}

// State 6 only asks for confirmation and never reaches validate. State 3 runs validate, save, the
// success message and then the optional close, in that order; any other state does nothing. When
// save returns false the form stays open and nothing is said here, so the derived form has to
// report the failure.
void AssetOperationForm::OprationIt(int state)
{
    if (state == 6) {
        if (ConfirmExit(this))
            close();
        return;
    }
    if (state != 3 || !validate(state))
        return;
    if (!save())
        return;
    ShowMessage(QString::fromUtf8(kind_.success));
    if (kind_.closesAfterSave)
        close();
}

void AssetOperationForm::chooseAssets()
{
    const QStringList ids = PickListedAssets(this, PickCondition(QString::fromUtf8(kind_.pick)), kind_.pickNotAddWhere);
    if (ids.isEmpty())
        return;
    // More than one id refuses the whole choice instead of taking the first, so the grid stays as
    // it was.
    if (kind_.pickOne && ids.size() > 1) {
        ShowMessage(QStringLiteral("只能选择一个资产！"));
        return;
    }
    addAssetIds(ids);
}

// An empty result means that no row is chosen; detailClicked turns it into the message that there
// is nothing to show.
QString AssetOperationForm::detailId() const
{
    const int row = activeDataRow(fpSpread1);
    return row > 0 ? fpSpread1->getText(1, row) : QString();
}

void AssetOperationForm::detailClicked()
{
    const QString id = detailId();
    // detailId can be overridden, so the row count is tested on its own as well: an empty upper
    // grid opens nothing, whatever id an override returns.
    if (fpSpread1->maxRows() == 0 || id.isEmpty()) {
        ShowNoDataToDisplay(this);
        return;
    }
    OpenAssetEntryForm(this, id, [](QWidget* form) { form->setProperty("inPPIsReadOnly", true); });
}

void AssetOperationForm::keyPressEvent(QKeyEvent* event)
{
    // The form's own key came first (the preview); Enter, which no field took, moves on.
    if (HandleFormKeys(event, [this] { OprationIt(6); }))
        return;
    QWidget::keyPressEvent(event);
}

int AssetOperationForm::activeDataRow(const SpreadGrid* grid)
{
    const int row = grid->activeRow();
    // The active row is checked against the present row count. With 3 rows, an active row of 4
    // gives 0; with a single row, an active row of 0 still gives 1.
    if (row >= 1 && row <= grid->maxRows())
        return row;
    // A grid of one row counts that row as chosen.
    return grid->maxRows() == 1 ? 1 : 0;
}

void AssetOperationForm::InitEightColumnGrid(SpreadGrid* grid)
{
    static const struct {
        const char* header;
        double width;
    } columns[] = {{"资产ID", 0}, {"资产条码", 12}, {"资产名称", 16}, {"资产分类", 20},
                   {"使用部门", 10}, {"存放地", 10}, {"原值", 10}, {"数量", 8}};
    // Drops the existing rows, so calling this again empties the grid.
    grid->setMaxRows(0);
    grid->setMaxCols(8);
    for (int c = 1; c <= 8; ++c) {
        // Grid columns count from 1 and the array from 0, hence c - 1.
        grid->setHeaderText(c, QString::fromUtf8(columns[c - 1].header));
        grid->setColWidth(c, columns[c - 1].width);
    }
    // Hidden but still filled: detailId reads the asset id from column 1.
    grid->setColHidden(1, true);
    grid->setShownDecimals(7, 2); // the original value is money
    grid->setLocked(-1, -1, true);
}

// Returns false without a message when there is no connection or the asset is not listed, and
// shows the error when the query fails. The grid grows only after the asset was found, so a
// failure leaves both it and values untouched. An id already in the grid gets another row.
bool AssetOperationForm::AppendEightColumnRow(SpreadGrid* grid, const QString& assetId, QStringList* values)
{
    if (!MainConnection)
        return false;
    // The selected fields must keep the column order of InitEightColumnGrid, because they are
    // copied by position: field 0, the id, goes to column 1 and field 7, the quantity, to column
    // 8.
    const Recordset rs = MainConnection->query(
        QStringLiteral("SELECT fAssetId, fBarCode, fModSpec, fStyleName, fDepartName, fStoreSiteName, fMoney, fNumber "
                       "FROM v_AssetsStock WHERE fAssetId = ?"),
        {assetId});
    if (!rs.isOpen()) {
        ShowError(rs.error());
        return false;
    }
    if (rs.recordCount() == 0)
        return false;
    const int row = grid->maxRows() + 1;
    grid->setMaxRows(row);
    QStringList texts;
    for (int c = 0; c < 8; ++c)
        texts << rs.textAt(0, c);
    for (int c = 1; c <= 8; ++c)
        grid->setText(c, row, texts[c - 1]);
    if (values)
        *values = texts;
    return true;
}

} // namespace temvora
