// The save and load dialogs of saved searches.
#include "search/frmSavedSearch.h"

#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "formkit/FormKeys.h"
#include "formkit/Theme.h"
#include "formkit/ToolbarMode.h"
#include "shell/startup/StartupWidgets.h"

#include <QAction>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace temvora {

// --- save -------------------------------------------------------------------------------------

frmSaveAdvancedSearch::frmSaveAdvancedSearch(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSaveAdvancedSearch"));
    setWindowTitle(QStringLiteral("保存高级查询条件"));
    auto* root = new QVBoxLayout(this);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFrameShape(QFrame::StyledPanel);
    auto* form = new QFormLayout(frame);
    txtAS_Name = new QLineEdit(frame);
    txtAS_Name->setObjectName(QStringLiteral("txtAS_Name"));
    txtAS_Remark = new QLineEdit(frame);
    txtAS_Remark->setObjectName(QStringLiteral("txtAS_Remark"));
    form->addRow(QStringLiteral("查询条件名称"), txtAS_Name);
    form->addRow(QStringLiteral("备注说明"), txtAS_Remark);
    root->addWidget(frame);
    imgOk = MakeImageButton(this, QStringLiteral("imgOk"), QStringLiteral("确定"));
    imgCancel = MakeImageButton(this, QStringLiteral("imgCancel"), QStringLiteral("取消"));
    GiveAccessKey(imgOk, QLatin1Char('O'));
    GiveAccessKey(imgCancel, QLatin1Char('C'));
    root->addLayout(ButtonRow({imgOk, imgCancel}));
    connect(imgOk, &QPushButton::clicked, this, [this] { SaveClicked(); });
    connect(imgCancel, &QPushButton::clicked, this, &QDialog::reject);
    SetFrameBackColor(frame);
    SetFormBackColor(this);
    resize(420, 150);
}

// Returns true only after the search is stored and the dialog accepted. On every other path the
// dialog stays open with its texts, so the user can correct the name or try again.
bool frmSaveAdvancedSearch::SaveClicked()
{
    const QString name = txtAS_Name->text().trimmed();
    if (name.isEmpty()) {
        ShowMessage(QStringLiteral("请输入查询条件名称！"));
        txtAS_Name->setFocus();
        return false;
    }
    if (!MainConnection) {
        ShowError(QStringLiteral("The database connection is not open."), QString(), this);
        return false;
    }
    SavedSearchStore store(*MainConnection);
    QString error;
    // The answer has three cases: no value means the read failed, an empty id means the name is
    // free, and any other id is the search that already has this name.
    const auto existing = store.findByName(name, &error);
    if (!existing) {
        ShowError(error, QString(), this);
        return false;
    }
    // The question is asked only for a name in use, because an empty id ends the test before
    // ShowMessage runs. Any answer but Yes returns to the dialog with nothing written.
    if (!existing->isEmpty() &&
        ShowMessage(QStringLiteral("此名称已存在，是否覆盖？"), AppTitle, MsgIcon::Question, MsgButtons::YesNo) != MsgResult::Yes)
        return false;
    SavedSearchStore::SaveRequest request;
    request.name = name;
    request.remark = txtAS_Remark->text();
    request.reportKey = inRptSetID;
    request.userId = CurrentUserId;
    // Empty for a free name, which makes save() add a new search; otherwise the id found above, so
    // that search is rewritten under the same id.
    request.overwriteId = *existing;
    // The host must fill inListItems and inRptSetID before the dialog is used; they are stored as
    // they stand at this moment.
    request.lines = inListItems;
    const auto id = store.save(request, &error);
    if (!id) {
        ShowError(error, QString(), this);
        return false;
    }
    // Set before accept(), so the id is ready when the host's exec() returns.
    savedId_ = *id;
    accept();
    return true;
}

// --- load -------------------------------------------------------------------------------------------

frmLoadAdvancedSearch::frmLoadAdvancedSearch(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLoadAdvancedSearch"));
    setWindowTitle(QStringLiteral("加载高级查询条件"));
    auto* root = new QVBoxLayout(this);
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const auto& [key, text] : {std::pair{"select", "选择"}, {"cancel", "不选"}, {"exit", "退出"}}) {
        QAction* a = Toolbar1->addAction(QString::fromUtf8(text));
        a->setObjectName(QString::fromLatin1(key));
        a->setProperty("Key", QString::fromLatin1(key));
        // The lambda keeps its own copy of the key, because the loop variable is gone by the time
        // the action fires.
        connect(a, &QAction::triggered, this, [this, k = QString::fromLatin1(key)] { Toolbar1_ButtonClick(k); });
    }
    root->addWidget(Toolbar1);

    MSHFlexGrid1 = new QTreeWidget(this);
    MSHFlexGrid1->setObjectName(QStringLiteral("MSHFlexGrid1"));
    MSHFlexGrid1->setRootIsDecorated(false);
    // The column order is a contract: load() fills the five columns in this order, and
    // RowClicked() reads name, remark and id from columns 0, 1 and 4.
    MSHFlexGrid1->setHeaderLabels({QStringLiteral("名称"), QStringLiteral("备注"), QStringLiteral("保存人"),
                                   QStringLiteral("保存时间"), QStringLiteral("ID")});
    root->addWidget(MSHFlexGrid1, 1);

    auto* fields = new QGridLayout;
    auto box = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        return e;
    };
    txtAS_Name = box("txtAS_Name");
    txtAS_Remark = box("txtAS_Remark");
    // This box is the dialog's record of the chosen search: the select button, double click and
    // Enter all depend on its being non-empty.
    txtAS_ID = box("txtAS_ID");
    fields->addWidget(new QLabel(QStringLiteral("名称"), this), 0, 0);
    fields->addWidget(txtAS_Name, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("备注"), this), 0, 2);
    fields->addWidget(txtAS_Remark, 0, 3);
    fields->addWidget(new QLabel(QStringLiteral("ID"), this), 0, 4);
    fields->addWidget(txtAS_ID, 0, 5);
    root->addLayout(fields);

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setHeaderLabels(IsEnglish ? QStringList{QStringLiteral("Relation"), QStringLiteral("Parentheses"),
                                                       QStringLiteral("Name"), QStringLiteral("OprationTag"),
                                                       QStringLiteral("Condition"), QStringLiteral("Parentheses")}
                                         : QStringList{QStringLiteral("关系"), QStringLiteral("括号"), QStringLiteral("名称"),
                                                       QStringLiteral("操作符"), QStringLiteral("条件"),
                                                       QStringLiteral("括号")});
    root->addWidget(ListView1, 1);

    connect(MSHFlexGrid1, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { RowClicked(MSHFlexGrid1->indexOfTopLevelItem(item)); });
    // Double click and Enter bypass the toolbar button, so its disabled state doesn't stop them;
    // both test the id themselves.
    connect(MSHFlexGrid1, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (!txtAS_ID->text().isEmpty())
            Toolbar1_ButtonClick(QStringLiteral("select"));
    });
    // By keyboard: the arrows show a search as a click does, Enter chooses it, and
    // Tab reaches the buttons.
    connect(MSHFlexGrid1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // The item is null when the grid loses its current row, as when load() clears it. A click
        // on another row arrives both here and through itemClicked, and RowClicked() clears the
        // preview each time, so its rows aren't doubled.
        if (item)
            RowClicked(MSHFlexGrid1->indexOfTopLevelItem(item));
    });
    ChooseOnEnter(MSHFlexGrid1, [this] {
        if (!txtAS_ID->text().isEmpty())
            Toolbar1_ButtonClick(QStringLiteral("select"));
    }, true);
    // The keys must equal those given to the actions above, as they tie each access key to its
    // button.
    PutToolbarInTabChain(Toolbar1, {{QStringLiteral("select"), QLatin1Char('S')},
                                    {QStringLiteral("cancel"), QLatin1Char('N')},
                                    {QStringLiteral("exit"), QLatin1Char('X')}});
    SetFlexGridTheme(MSHFlexGrid1);
    SetFormBackColor(this);
    // No search is chosen yet, so the select button starts disabled.
    updateSelect();
    resize(640, 460);
}

// Fills the grid for the report key in inRptSetID, so the host sets that first. The constructor
// doesn't call it; until it runs the grid is empty. Without a connection both lists are left empty
// and no message appears.
void frmLoadAdvancedSearch::load()
{
    MSHFlexGrid1->clear();
    ListView1->clear();
    if (!MainConnection)
        return;
    QString error;
    const auto list = SavedSearchStore(*MainConnection).list(inRptSetID, &error);
    if (!list) {
        ShowError(error, QString(), this);
        return;
    }
    // Each item is added to the grid by its constructor and belongs to it from then on, so the
    // pointer needn't be kept.
    for (const SavedSearchHeader& h : *list)
        new QTreeWidgetItem(MSHFlexGrid1, {h.name, h.remark, h.userName, h.date, h.id});
    updateSelect();
}

// Shows the search at this row and makes it the chosen one. A row outside the grid, such as -1,
// gives no item and changes nothing.
void frmLoadAdvancedSearch::RowClicked(int row)
{
    QTreeWidgetItem* item = MSHFlexGrid1->topLevelItem(row);
    if (!item)
        return;
    txtAS_Name->setText(item->text(0));
    txtAS_Remark->setText(item->text(1));
    txtAS_ID->setText(item->text(4));
    ListView1->clear();
    QString error;
    if (MainConnection) {
        const auto lines = SavedSearchStore(*MainConnection).lines(txtAS_ID->text(), &error);
        // A failed read leaves the preview empty, but the id is already set, so the search can
        // still be selected.
        if (!lines)
            ShowError(error, QString(), this);
        else
            for (const SavedSearchLine& l : *lines) {
                auto* preview = new QTreeWidgetItem(ListView1, {l.relation, l.parentheses1, l.name, l.operation,
                                                                l.condition, l.parentheses2});
                // The fragment text has no column of its own; it travels with the row as user data
                // of column 0.
                preview->setData(0, Qt::UserRole, l.tag);
            }
    }
    // Must come after the id box is written, since that box decides whether select is enabled.
    updateSelect();
}

void frmLoadAdvancedSearch::updateSelect()
{
    for (QAction* a : Toolbar1->actions())
        if (a->property("Key").toString() == u"select")
            a->setEnabled(!txtAS_ID->text().isEmpty());
}

void frmLoadAdvancedSearch::Toolbar1_ButtonClick(const QString& key)
{
    // Id and name are copied before accept(), so the host can read them once the dialog closes.
    if (key == u"select") {
        SelectId = txtAS_ID->text();
        SelectName = txtAS_Name->text();
        accept();
    } else if (key == u"cancel") {
        // Both cancel and exit reject the dialog, but only cancel empties the result: if SelectId
        // held "12" before, cancel leaves "" and exit leaves "12". A host that treats them
        // differently must compare SelectId, not just the dialog code.
        SelectId.clear();
        SelectName.clear();
        reject();
    } else if (key == u"exit") {
        reject();
    } else {
        ShowMessage(QStringLiteral("异常"));
    }
}

} // namespace temvora
