// The label template manager.
#include "labels/frmLabelSetting11.h"

#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "formkit/Theme.h"
#include "labels/LabelTemplateStore.h"
#include "security/FormParts.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QScrollArea>
#include <QToolBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

namespace temvora::labels {

namespace {
// Runs the dialog that lists the stored label templates, loads one into the designer and stores,
// copies, deletes, prints or marks it as default. The constructor builds the widgets and then has
// loadForm fill them; after that, toolbar keys, the list and the two buttons drive everything.
// editedName_ ties the parts together: select sets it, addTemplate clears it, and save,
// deleteTemplate and SetDefault use it as the key of the stored row. Database work goes through a
// LabelTemplateStore made for the call on MainConnection, whose Result picks the message. The
// function below holds the replaceable name prompt shared by all instances, which askName
// consults.
frmLabelSetting11::NamePrompt& namePrompt()
{
    // Built on the first call, so it is ready whatever the order in which static objects are
    // initialised. It starts empty, and an empty prompt means the built-in input dialog.
    static frmLabelSetting11::NamePrompt prompt;
    return prompt;
}

const QString kLockPicture = QStringLiteral("锁定.gif");
const QString kUnlockPicture = QStringLiteral("解锁.gif");
} // namespace

// Hands back the prompt that was in force, so a caller can put it back afterwards. Passing an
// empty function restores the built-in input dialog.
frmLabelSetting11::NamePrompt frmLabelSetting11::SetNamePrompt(NamePrompt prompt)
{
    NamePrompt previous = std::move(namePrompt());
    namePrompt() = std::move(prompt);
    return previous;
}

frmLabelSetting11::frmLabelSetting11(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLabelSetting11"));
    setWindowTitle(QStringLiteral("标签设置"));
    // Closing hides the dialog without destroying it, so its creator can still read it afterwards
    // and remains responsible for its lifetime.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 8);

    auto* banner = new QLabel(QStringLiteral("标签设置"), this);
    banner->setObjectName(QStringLiteral("lblTitle"));
    banner->setStyleSheet(QStringLiteral("QLabel { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
                                         "stop:0 #89a5c7, stop:1 #e4e9f3); color: white; font-size: 16pt; "
                                         "font-weight: bold; padding: 10px 16px; }"));
    v->addWidget(banner);

    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Toolbar1->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #9fb0c8; border-radius: 3px; "
                                           "background: white; padding: 3px 12px; margin: 2px; }"
                                           "QPushButton:disabled { color: #a0a0a0; background: #f0f0f0; }"
                                           "QPushButton:hover { background: #dde6f2; }"));
    struct Button {
        const char* caption;
        const char* key;
    };
    // The order here is the order on the toolbar. The key serves as object name, action data and
    // argument of runToolbarKey, so a changed key must be changed there as well.
    static const Button buttons[] = {{"新增", "add"},     {"保存", "save"},  {"另存", "saveas"},
                                     {"删除", "delete"},  {"打印", "print"}, {"退出", "exit"}};
    for (const Button& b : buttons) {
        QAction* a = Toolbar1->addAction(QString::fromUtf8(b.caption));
        const QString key = QString::fromLatin1(b.key);
        a->setObjectName(key);
        a->setData(key);
        // The lambda keeps its own copy of key, because the loop variable is gone by the time the
        // button is clicked.
        connect(a, &QAction::triggered, this, [this, key] { runToolbarKey(key); });
        if (key == QLatin1String("print"))
            printAction_ = a;
    }
    auto* tools = new QHBoxLayout;
    tools->setContentsMargins(8, 0, 8, 0);
    tools->addWidget(Toolbar1);
    tools->addStretch(1);
    v->addLayout(tools);

    auto* choose = new QHBoxLayout;
    choose->setContentsMargins(12, 0, 12, 0);
    choose->addWidget(new QLabel(QStringLiteral("请选择标签："), this));
    cmbLabelName = new QComboBox(this);
    cmbLabelName->setObjectName(QStringLiteral("cmbLabelName"));
    cmbLabelName->setEditable(false);
    cmbLabelName->setMinimumWidth(220);
    choose->addWidget(cmbLabelName);
    choose->addSpacing(16);
    imgLock = security::MakeImageButton(this, QStringLiteral("imgLock"), QStringLiteral("锁定"), kLockPicture);
    imgSetDefault = security::MakeImageButton(this, QStringLiteral("imgSetDefault"), QStringLiteral("设为默认"),
                                              QStringLiteral("设为默认.gif"));
    for (QPushButton* b : {imgLock, imgSetDefault}) {
        b->setMinimumWidth(80);
    }
    choose->addWidget(imgLock);
    choose->addWidget(imgSetDefault);
    choose->addStretch(1);
    v->addLayout(choose);

    LabelDefine1 = new LabelDefine(this);
    LabelDefine1->setObjectName(QStringLiteral("LabelDefine1"));
    auto* scroll = new QScrollArea(this);
    // The scroll area takes over the designer as its child here, although it was created with the
    // dialog as parent.
    scroll->setWidget(LabelDefine1);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumSize(760, 420);
    v->addWidget(scroll, 1);

    auto* hint = new QLabel(QStringLiteral("如需设置条码或文字格式，请锁定后双击该条码或文字。"), this);
    hint->setObjectName(QStringLiteral("lblHint"));
    hint->setStyleSheet(QStringLiteral("color: red;"));
    hint->setContentsMargins(12, 0, 12, 0);
    v->addWidget(hint);

    // activated is emitted when the user picks an entry, not when code calls setCurrentIndex. That
    // is why loadForm, insertTemplate and deleteTemplate call select themselves after moving the
    // index.
    connect(cmbLabelName, &QComboBox::activated, this, [this](int index) { select(index); });
    connect(imgLock, &QPushButton::clicked, this, &frmLabelSetting11::ToggleLock);
    connect(imgSetDefault, &QPushButton::clicked, this, &frmLabelSetting11::SetDefault);

    // Has to come last: loadForm uses the list, the designer, the lock button and printAction_,
    // all of which are created above.
    loadForm();
}

void frmLabelSetting11::inform(const QString& text)
{
    MessageRequest r;
    r.text = text;
    r.parent = this;
    ShowMessage(r);
}

// Fills the list and opens the template marked as current. When there is no connection or the list
// cannot be read, the error is shown and the dialog still opens, so a new template can be
// designed.
void frmLabelSetting11::loadForm()
{
    captions_ = AssetLabelFieldCaptions();
    std::vector<LabelTemplateRow> rows;
    QString error;
    if (!MainConnection || !LabelTemplateStore(*MainConnection).list(&rows, &error)) {
        ShowError(MainConnection ? error : QStringLiteral("数据库未连接。"), QString(), this);
    }
    // -1 stands for no marked row, since 0 is a valid position in the list.
    int current = -1;
    for (const LabelTemplateRow& row : rows) {
        cmbLabelName->addItem(row.name);
        if (row.current)
            current = cmbLabelName->count() - 1; // the later of two marked rows wins
    }
    if (current >= 0) {
        cmbLabelName->setCurrentIndex(current);
        select(current);
    } else {
        // A combo box selects its first item by itself when items are added. Resetting to -1 keeps
        // it from naming a template that the designer has not loaded.
        cmbLabelName->setCurrentIndex(-1);
    }
    LabelDefine1->setSettingMode(true);
    // Called even though locked_ already starts as false, because it also brings the drag mode,
    // the caption and the picture into line.
    setLocked(false);
    ApplyFormTheme(this);
    SetLabelDefineBackColor(LabelDefine1);
    // Test print needs the label output of the printer languages.
    printAction_->setEnabled(bool(CurrentLabelOutput()));
}

// Loads the template at this position into the designer and makes it the edited one. An index
// outside the list, such as the -1 of an empty selection, changes nothing.
void frmLabelSetting11::select(int index)
{
    if (index < 0 || index >= cmbLabelName->count())
        return;
    editedName_ = cmbLabelName->itemText(index);
    if (!MainConnection)
        return;
    LabelTemplateStore store(*MainConnection);
    QString xml;
    QString error;
    const LabelTemplateStore::Result read = store.read(editedName_, &xml, &error);
    // The order of the operands matters: LoadData runs only on XML that was really read. A missing
    // row or XML that cannot be loaded leaves ok false and ends in the short message below, while
    // a failed read also shows its detailed error first.
    bool ok = read == LabelTemplateStore::Result::Ok && LabelDefine1->LoadData(xml, &error);
    if (read == LabelTemplateStore::Result::Failed)
        ShowError(error, QString(), this);
    LabelDefine1->SetBindingFields(captions_);
    // The designer gets the current printer's settings anew with each template, and a failure here
    // counts as a failed load.
    if (ok)
        ok = store.readCurrentPrinter(&LabelDefine1->printer(), &error);
    if (!ok)
        inform(QStringLiteral("Error!"));
}

// Upper and lower case are treated alike, so "SaveAs" works as well as "saveas". An unknown key
// does nothing.
void frmLabelSetting11::runToolbarKey(const QString& key)
{
    const QString k = key.toLower();
    if (k == QLatin1String("add"))
        addTemplate();
    else if (k == QLatin1String("save"))
        save();
    else if (k == QLatin1String("saveas"))
        saveAs();
    else if (k == QLatin1String("delete"))
        deleteTemplate();
    else if (k == QLatin1String("print"))
        printLabel();
    else if (k == QLatin1String("exit"))
        reject();
}

// Starts a template that has no row yet. Clearing editedName_ is what makes the next save ask for
// a name and insert, and what makes SetDefault and deleteTemplate decline until then.
void frmLabelSetting11::addTemplate()
{
    LabelDefine1->AddNewXML();
    setLocked(false);
    editedName_.clear();
}

QString frmLabelSetting11::askName(const QString& prompt)
{
    std::optional<QString> answer;
    if (namePrompt()) {
        answer = namePrompt()(this, prompt, QStringLiteral("提示"));
    } else {
        bool ok = false;
        const QString text = QInputDialog::getText(this, QStringLiteral("提示"), prompt, QLineEdit::Normal, QString(), &ok);
        if (ok)
            answer = text;
    }
    // Cancel and an empty answer both become an empty string here and get the same message, so
    // callers need to test only for an empty name.
    const QString name = answer.value_or(QString());
    if (name.isEmpty()) {
        inform(QStringLiteral("标签名错误，无法保存！"));
        return QString();
    }
    // Compares with the names in this window's list, and "Box" and "box" count as different. A
    // name stored by another workstation since the list was read is not found here; insertTemplate
    // handles that through Duplicate.
    if (cmbLabelName->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0) {
        inform(QStringLiteral("重名！"));
        return QString();
    }
    return name;
}

// Takes one of two routes: a template without a stored name is named and inserted, one with a name
// overwrites its row. The XML is fetched before either, so a design that yields none is reported
// without asking for a name.
void frmLabelSetting11::save()
{
    QString error;
    const QString xml = LabelDefine1->GetXml(&error);
    if (xml.isEmpty()) {
        ShowError(error, QString(), this);
        return;
    }
    if (editedName_.isEmpty()) {
        const QString name = askName(QStringLiteral("请输入标签名："));
        if (!name.isEmpty())
            insertTemplate(name, xml);
        return;
    }
    if (!MainConnection)
        return;
    switch (LabelTemplateStore(*MainConnection).update(editedName_, xml, &error)) {
    case LabelTemplateStore::Result::Ok:
        inform(QStringLiteral("已保存!"));
        break;
    // editedName_ and the design stay as they are, so the work can still be stored under another
    // name with saveAs.
    case LabelTemplateStore::Result::NotFound:
        inform(QStringLiteral("标签“%1”已不存在（可能已被其他工作站删除），未能保存！").arg(editedName_));
        break;
    default:
        ShowError(error, QString(), this);
        break;
    }
}

// Inserts a new row and leaves the edited one untouched. Typing the edited template's own name is
// turned down by askName as a duplicate, and after a successful insert the copy becomes the edited
// template, so a later save goes to the copy.
void frmLabelSetting11::saveAs()
{
    QString error;
    const QString xml = LabelDefine1->GetXml(&error);
    if (xml.isEmpty()) {
        ShowError(error, QString(), this);
        return;
    }
    const QString name = askName(QStringLiteral("请输入另存标签名："));
    if (!name.isEmpty())
        insertTemplate(name, xml);
}

void frmLabelSetting11::insertTemplate(const QString& name, const QString& xml)
{
    if (!MainConnection)
        return;
    QString error;
    switch (LabelTemplateStore(*MainConnection).insert(name, xml, &error)) {
    case LabelTemplateStore::Result::Ok:
        // The new name goes to the end of the list: with three templates there, it gets index 3.
        // select then reloads it from the store, which also sets editedName_ to the new name.
        cmbLabelName->addItem(name);
        cmbLabelName->setCurrentIndex(cmbLabelName->count() - 1);
        select(cmbLabelName->count() - 1);
        inform(QStringLiteral("已保存!"));
        break;
    case LabelTemplateStore::Result::Duplicate:
        // Stored meanwhile by another workstation.
        inform(QStringLiteral("重名！"));
        break;
    default:
        ShowError(error, QString(), this);
        break;
    }
}

// Deletes the edited template after a confirmation. The store decides whether the row is the
// default one, which may not go, and after a removal the first remaining template is opened.
void frmLabelSetting11::deleteTemplate()
{
    if (!security::AskYesNo(this, QStringLiteral("确认删除？")))
        return;
    if (editedName_.isEmpty()) {
        inform(QStringLiteral("当前未选定标签，无法删除！"));
        return;
    }
    if (!MainConnection)
        return;
    QString error;
    switch (LabelTemplateStore(*MainConnection).remove(editedName_, &error)) {
    case LabelTemplateStore::Result::IsCurrent:
        inform(QStringLiteral("当前标签格式为默认标签，不可删除！"));
        return;
    case LabelTemplateStore::Result::Failed:
        ShowError(error, QString(), this);
        return;
    case LabelTemplateStore::Result::NotFound: // deleted elsewhere: the list follows
    case LabelTemplateStore::Result::Ok:
    case LabelTemplateStore::Result::Duplicate:
        break;
    }
    // Looked up by the edited name and not by the list's current index, because after addTemplate
    // or a programmatic change the two need not be tied together.
    const int index = cmbLabelName->findText(editedName_, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        cmbLabelName->removeItem(index);
    if (cmbLabelName->count() > 0) {
        cmbLabelName->setCurrentIndex(0);
        select(0);
    } else {
        // The last template is gone: the designer offers a new one.
        cmbLabelName->setCurrentIndex(-1);
        addTemplate();
    }
}

void frmLabelSetting11::printLabel()
{
    QString error;
    // A false result with no error text is passed over silently; a message appears only when there
    // is something to say.
    if (!LabelDefine1->PrintLabel(&error) && !error.isEmpty())
        ShowError(error, QString(), this);
}

// Marks the stored row by its name alone. Edits in the designer are not written by this, and a
// template without a row has to be saved first.
void frmLabelSetting11::SetDefault()
{
    if (editedName_.isEmpty()) {
        inform(QStringLiteral("请先保存！"));
        return;
    }
    if (!MainConnection)
        return;
    QString error;
    switch (LabelTemplateStore(*MainConnection).makeCurrent(editedName_, &error)) {
    case LabelTemplateStore::Result::Ok:
        inform(QStringLiteral("OK!"));
        break;
    case LabelTemplateStore::Result::NotFound:
        inform(QStringLiteral("标签“%1”已不存在（可能已被其他工作站删除），默认标签未改变！").arg(editedName_));
        break;
    default:
        ShowError(error, QString(), this);
        break;
    }
}

void frmLabelSetting11::ToggleLock()
{
    setLocked(!locked_);
}

// The one place that changes locked_, so that the flag, the designer's drag mode and the button's
// caption and picture stay in step. Locking turns dragging off.
void frmLabelSetting11::setLocked(bool locked)
{
    locked_ = locked;
    LabelDefine1->SetDragMode(!locked);
    // Unlocked, the button offers to lock; locked, to unlock.
    imgLock->setText(locked ? QStringLiteral("解锁") : QStringLiteral("锁定"));
    security::SetButtonPicture(imgLock, locked ? kUnlockPicture : kLockPicture);
}

} // namespace temvora::labels
