// The rights form: users, groups and the rights catalogue.
#include "security/frmSecurity.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/ResText.h"
#include "core/SystemSettings.h"
#include "formkit/KeyFilter.h"
#include "formkit/Theme.h"
#include "security/FormParts.h"
#include "security/OprAuth.h"
#include "security/Passwords.h"
#include "security/RestrictionTree.h"
#include "security/UserStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace temvora {

using security::Inform;
using security::MakeImageButton;
using security::SetButtonPicture;
using security::Tr2;

namespace {

// Maintains users, groups and the rights catalogue on three tab pages. Add and Edit work in two
// clicks: the first swaps display labels for editors, the second validates and writes through
// UserStore. Menu rights live as ticks in lsbAuthFlag, operation rights as strings per catalogue
// id in operateFlags_, department and category limits in two restriction trees; ShowGroup spreads
// a stored group over them and collectGroup gathers them again. quietLists_ mutes the lists'
// change handlers during filling, and authEditable_ tells whether menu ticks may change. The
// catalogue must be loaded before a group is shown.
constexpr int IdRole = Qt::UserRole;
constexpr int OperateRole = Qt::UserRole + 1;
// Three values hang on a menu entry of lsbAuthFlag: IdRole the catalogue id, OperateRole whether
// the entry has operation rights, StateRole the last accepted tick. onAuthItemChanged compares
// with StateRole and falls back to it, so code that sets ticks with the handlers muted has to set
// it as well.
constexpr int StateRole = Qt::UserRole + 2;

const QString PicAdd = QStringLiteral("新增.gif");
const QString PicEdit = QStringLiteral("修改.gif");
const QString PicSave = QStringLiteral("保存.gif");
// One character per operation, in the order of the captions from cls_Comm_OprAuth; a 1 allows the
// operation. The rights rows of a group hold strings of this form.
const QString AllOperations = QString(8, QLatin1Char('1'));
// The most a login id may hold, in GBK bytes: what the login box accepts.
constexpr int MaxUserIdBytes = 15;
const QString NoOperations = QString(8, QLatin1Char('0'));

// A resId of 0 leaves the Tag out, for labels that show data or have no text resource.
QLabel* label(QWidget* parent, const char* name, const QString& text, int resId = 0)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    if (resId)
        l->setProperty("Tag", QStringLiteral("[%1]").arg(resId));
    return l;
}

bool checked(const QListWidgetItem* item)
{
    return item->checkState() == Qt::Checked;
}

QString dateText(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// The refusal for a group that still has users, with the reason after it.
QString GroupHasUsersText()
{
    return Tr2("不能被删除！该用户组下还有用户，请先删除这些用户或把他们移到其他用户组。",
               "Can't be delete! The group still has users: delete them or move them to another group first.");
}

int widestText(const QWidget* w, const QStringList& texts)
{
    int widest = 0;
    for (const QString& t : texts)
        widest = qMax(widest, w->fontMetrics().horizontalAdvance(t));
    return widest;
}

} // namespace

// The order is fixed: the pages create the widgets, then the signals are connected, then the trees
// are built over their widgets, and load comes last because showing the first group already uses
// both trees.
frmSecurity::frmSecurity(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSecurity"));
    setWindowTitle(QStringLiteral("用户权限"));
    SSTab1 = security::Named(new QTabWidget(this), "SSTab1");
    imgClose = MakeImageButton(this, QStringLiteral("imgClose"), Tr2("关闭", "Close"), QStringLiteral("退出.gif"));
    buildUsersPage();
    buildGroupsPage();
    Frame3 = security::Named(new QWidget, "Frame3");
    lsbAuthDscp = security::Named(new QListWidget(Frame3), "lsbAuthDscp");
    (new QVBoxLayout(Frame3))->addWidget(lsbAuthDscp);
    SSTab1->addTab(Frame1, QStringLiteral("用户"));
    SSTab1->addTab(Frame2, QStringLiteral("用户组"));
    SSTab1->addTab(Frame3, QStringLiteral("权限"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(imgClose);
    layout->addLayout(bottom);

    connect(imgClose, &QPushButton::clicked, this, &frmSecurity::imgClose_Click);
    // activated reports choices made by the user and stays silent when code sets the index. That
    // is why code that selects an entry itself also calls the Click handler or the Show method.
    connect(dbcuserid, qOverload<int>(&QComboBox::activated), this, [this] { dbcuserid_Click(); });
    connect(imgAdd, &QPushButton::clicked, this, &frmSecurity::imgAdd_Click);
    connect(imgEdit, &QPushButton::clicked, this, &frmSecurity::imgEdit_Click);
    connect(imgDel, &QPushButton::clicked, this, &frmSecurity::imgDel_Click);
    connect(imgCancel, &QPushButton::clicked, this, &frmSecurity::imgCancel_Click);
    connect(dbcUsrGpList, qOverload<int>(&QComboBox::activated), this, [this] { dbcUsrGpList_Click(); });
    connect(imgGpAdd, &QPushButton::clicked, this, &frmSecurity::imgGpAdd_Click);
    connect(imgGpEdit, &QPushButton::clicked, this, &frmSecurity::imgGpEdit_Click);
    connect(imgGpDel, &QPushButton::clicked, this, &frmSecurity::imgGpDel_Click);
    connect(imgGpCancel, &QPushButton::clicked, this, &frmSecurity::imgGpCancel_Click);
    connect(imgAuthFlag, &QPushButton::clicked, this, [this] { checkAllAuth(true); });
    connect(imgClear, &QPushButton::clicked, this, [this] { checkAllAuth(false); });
    connect(imgOprAuthFlag, &QPushButton::clicked, this, [this] { checkAllOperate(true); });
    connect(imgOprClear, &QPushButton::clicked, this, [this] { checkAllOperate(false); });
    connect(lsbAuthFlag, &QListWidget::currentRowChanged, this, [this] { ShowOperateAuth(); });
    connect(lsbAuthFlag, &QListWidget::itemChanged, this, &frmSecurity::onAuthItemChanged);
    connect(lsbOperateAuthFlag, &QListWidget::itemChanged, this, &frmSecurity::onOperateItemChanged);
    // While a group is added, its id decides how the operations are shown: completing
    // "Administrators" turns the ticks on and locks them, and changing the text again brings back
    // the chosen ones, which operateFlags_ still holds.
    connect(txtGp, &QLineEdit::textChanged, this, [this] {
        if (groupAddMode_)
            ShowOperateAuth();
    });

    departTree_ = new RestrictionTree(trvDepart, optAllDepart, optSelectDepart, this);
    styleTree_ = new RestrictionTree(trvStyle, optAllStyle, optSelectStyle, this);
    load();
}

// Builds the page once for both states. A display control and its editor share a grid cell, and
// userDisplay shows one or the other. In rows 3 and 4 the two have different meanings: the
// creation date shares its cell with the password box, the date of the last password change with
// the confirmation.
void frmSecurity::buildUsersPage()
{
    Frame1 = security::Named(new QWidget, "Frame1");
    Label1 = label(Frame1, "Label1", QStringLiteral("用户ID："), 30302);
    Label2 = label(Frame1, "Label2", QStringLiteral("用户组："), 30303);
    Label3 = label(Frame1, "Label3", QStringLiteral("创建日期："), 30304);
    Label4 = label(Frame1, "Label4", QStringLiteral("最后一次密码更改日期："), 30305);
    Label5 = label(Frame1, "Label5", QStringLiteral("姓名："), 30306);
    Label6 = label(Frame1, "Label6", QStringLiteral("创建人："), 30307);
    dbcuserid = security::Named(new QComboBox(Frame1), "dbcuserid");
    txtUserid = security::Named(new QLineEdit(Frame1), "txtUserid");
    lblGp = label(Frame1, "lblGp", QString());
    dbcUsrGp = security::Named(new QComboBox(Frame1), "dbcUsrGp");
    lblUsrCrtnDte = label(Frame1, "lblUsrCrtnDte", QString());
    txtPwd = security::Named(new QLineEdit(Frame1), "txtPwd");
    txtPwd->setEchoMode(QLineEdit::Password);
    lblPwdChgDte = label(Frame1, "lblPwdChgDte", QString());
    txtPwd2 = security::Named(new QLineEdit(Frame1), "txtPwd2");
    txtPwd2->setEchoMode(QLineEdit::Password);
    lblName = label(Frame1, "lblName", QString());
    txtName = security::Named(new QLineEdit(Frame1), "txtName");
    lblCreator = label(Frame1, "lblCreator", QString());
    chkPwdChgReq = security::Named(new QCheckBox(Frame1), "chkPwdChgReq");
    imgAdd = MakeImageButton(Frame1, QStringLiteral("imgAdd"), QStringLiteral("新增"), PicAdd, 30401);
    imgEdit = MakeImageButton(Frame1, QStringLiteral("imgEdit"), QStringLiteral("修改"), PicEdit, 30402);
    imgDel = MakeImageButton(Frame1, QStringLiteral("imgDel"), QStringLiteral("删除"), QStringLiteral("删除.gif"), 30405);
    imgCancel = MakeImageButton(Frame1, QStringLiteral("imgCancel"), QStringLiteral("取消"), QStringLiteral("取消.gif"), 30404);

    // The login accepts ids of at most 15 bytes (GBK): a longer one could be saved
    // here and then never sign in.
    txtUserid->setProperty("MaxLength", MaxUserIdBytes);
    lblFirstGroup = label(Frame1, "lblFirstGroup",
                          Tr2("还没有用户组：请先在“用户组”页建立用户组（例如 Administrators），再回到这里建立用户。",
                              "There is no user group yet: first create one on the page 用户组 (for example "
                              "Administrators), then come back here to create the user."));
    lblFirstGroup->setWordWrap(true);
    lblFirstGroup->setStyleSheet(QStringLiteral("QLabel { color: #8a1f11; }"));
    lblFirstGroup->hide();

    auto* grid = new QGridLayout(Frame1);
    QLabel* captions[] = {Label1, Label2, Label3, Label4, Label5, Label6};
    QWidget* shown[] = {dbcuserid, lblGp, lblUsrCrtnDte, lblPwdChgDte, lblName, lblCreator};
    // The last entry is null because the creator has no editor; imgAdd_Click fills it from
    // CurrentUserId.
    QWidget* editors[] = {txtUserid, dbcUsrGp, txtPwd, txtPwd2, txtName, nullptr};
    grid->addWidget(lblFirstGroup, 0, 0, 1, 2);
    for (int i = 0; i < 6; ++i) {
        captions[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(captions[i], i + 1, 0);
        grid->addWidget(shown[i], i + 1, 1);
        if (editors[i])
            grid->addWidget(editors[i], i + 1, 1); // placed over the display control
    }
    grid->addWidget(chkPwdChgReq, 7, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {imgAdd, imgEdit, imgDel, imgCancel})
        buttons->addWidget(b);
    buttons->addStretch();
    grid->addLayout(buttons, 8, 0, 1, 2);
    grid->setRowStretch(9, 1);
    grid->setColumnStretch(2, 1);
    // Laid out once: the caption column is as wide as its widest caption in any
    // mode, the field column as wide as a full group id, and each row as high as
    // its editor, so nothing moves between browsing and editing.
    QStringList captionTexts;
    // Both the present text and the one from the resource are measured, since ApplyLanguage runs
    // after the width is fixed.
    for (QLabel* l : captions)
        captionTexts << l->text() << LoadResText(l->property("Tag").toString(), l->text());
    // These repeat captions that userDisplay sets in Chinese and English; a caption changed there
    // has to be changed here too, or a wider one moves the column.
    for (const char* zh : {"输入时间：", "密码最后更改时间： ", "输入密码", "确认密码"})
        captionTexts << QString::fromUtf8(zh);
    for (const char* en : {"Input date:", "Update date:", "Input password", "Confirm password", "Creator"})
        captionTexts << QString::fromUtf8(en);
    grid->setColumnMinimumWidth(0, widestText(Frame1, captionTexts) + 12);
    for (QComboBox* c : {dbcuserid, dbcUsrGp})
        c->setMinimumContentsLength(MaxUserIdBytes + 1);
    const int fieldWidth = qMax(260, dbcUsrGp->sizeHint().width());
    grid->setColumnMinimumWidth(1, fieldWidth);
    // A row is as high as the taller of its two controls, whichever is visible, and at least as
    // high as a text box.
    for (int i = 0; i < 6; ++i) {
        int h = shown[i]->sizeHint().height();
        if (editors[i])
            h = qMax(h, editors[i]->sizeHint().height());
        grid->setRowMinimumHeight(i + 1, qMax(h, txtName->sizeHint().height()));
    }
    // Enter moves along this chain as well, because keyPressEvent turns it into a Tab.
    setTabOrder(txtUserid, dbcUsrGp);
    setTabOrder(dbcUsrGp, txtPwd);
    setTabOrder(txtPwd, txtPwd2);
    setTabOrder(txtPwd2, txtName);
    setTabOrder(txtName, chkPwdChgReq);
}

void frmSecurity::buildGroupsPage()
{
    Frame2 = security::Named(new QWidget, "Frame2");
    Label7 = label(Frame2, "Label7", QStringLiteral("用户组"), 30303);
    Label8 = label(Frame2, "Label8", QStringLiteral("用户组名称"), 30313);
    Label9 = label(Frame2, "Label9", QStringLiteral("创建日期"), 30304);
    Label10 = label(Frame2, "Label10", QStringLiteral("创建人"), 30307);
    Label11 = label(Frame2, "Label11", QStringLiteral("权 限 标 志"), 30314);
    Label12 = label(Frame2, "Label12", QStringLiteral("操作权限"));
    dbcUsrGpList = security::Named(new QComboBox(Frame2), "dbcUsrGpList");
    txtGp = security::Named(new QLineEdit(Frame2), "txtGp");
    lblGpName = label(Frame2, "lblGpName", QString());
    txtGpName = security::Named(new QLineEdit(Frame2), "txtGpName");
    lblGpCrtnDte = label(Frame2, "lblGpCrtnDte", QString());
    lblGpCreBy = label(Frame2, "lblGpCreBy", QString());
    lsbUsersList = security::Named(new QListWidget(Frame2), "lsbUsersList");
    lsbAuthFlag = security::Named(new QListWidget(Frame2), "lsbAuthFlag");
    lsbOperateAuthFlag = security::Named(new QListWidget(Frame2), "lsbOperateAuthFlag");
    imgGpAdd = MakeImageButton(Frame2, QStringLiteral("imgGpAdd"), QStringLiteral("新增"), PicAdd, 30401);
    imgGpEdit = MakeImageButton(Frame2, QStringLiteral("imgGpEdit"), QStringLiteral("修改"), PicEdit, 30402);
    imgGpDel = MakeImageButton(Frame2, QStringLiteral("imgGpDel"), QStringLiteral("删除"), QStringLiteral("删除.gif"), 30405);
    imgGpCancel = MakeImageButton(Frame2, QStringLiteral("imgGpCancel"), QStringLiteral("取消"), QStringLiteral("取消.gif"), 30404);
    imgAuthFlag = MakeImageButton(Frame2, QStringLiteral("imgAuthFlag"), Tr2("全选", "Select All"));
    imgClear = MakeImageButton(Frame2, QStringLiteral("imgClear"), Tr2("全清", "Clear All"));
    imgOprAuthFlag = MakeImageButton(Frame2, QStringLiteral("imgOprAuthFlag"), Tr2("全选", "Select All"));
    imgOprClear = MakeImageButton(Frame2, QStringLiteral("imgOprClear"), Tr2("全清", "Clear All"));

    // Builds one restriction box and hands its controls back through the pointers. Both radio
    // buttons have the box as parent, so Qt makes them exclude each other within that box and not
    // across the two boxes.
    auto makeFrame = [this](const char* name, const QString& caption, const char* allName, const QString& allText,
                            const char* selName, const QString& selText, const char* treeName, QRadioButton** all,
                            QRadioButton** sel, QTreeWidget** tree) {
        auto* box = security::Named(new QGroupBox(caption, Frame2), name);
        *all = security::Named(new QRadioButton(allText, box), allName);
        *sel = security::Named(new QRadioButton(selText, box), selName);
        *tree = security::Named(new QTreeWidget(box), treeName);
        (*tree)->setHeaderHidden(true);
        auto* v = new QVBoxLayout(box);
        v->addWidget(*all);
        v->addWidget(*sel);
        v->addWidget(*tree);
        return box;
    };
    frmReDepart = makeFrame("frmReDepart", QStringLiteral("部门限制"), "optAllDepart", QStringLiteral("不限制部门"),
                            "optSelectDepart", QStringLiteral("限制以下部门"), "trvDepart", &optAllDepart,
                            &optSelectDepart, &trvDepart);
    frmReStyle = makeFrame("frmReStyle", QStringLiteral("资产分类限制"), "optAllStyle", QStringLiteral("不限制分类"),
                           "optSelectStyle", QStringLiteral("限制以下分类"), "trvStyle", &optAllStyle, &optSelectStyle,
                           &trvStyle);

    auto* grid = new QGridLayout(Frame2);
    grid->addWidget(Label7, 0, 0);
    grid->addWidget(dbcUsrGpList, 0, 1);
    // Same cell as the group list, and txtGpName lies over lblGpName likewise; groupDisplay shows
    // one of each pair.
    grid->addWidget(txtGp, 0, 1);
    grid->addWidget(Label8, 1, 0);
    grid->addWidget(lblGpName, 1, 1);
    grid->addWidget(txtGpName, 1, 1);
    grid->addWidget(Label9, 2, 0);
    grid->addWidget(lblGpCrtnDte, 2, 1);
    grid->addWidget(Label10, 3, 0);
    grid->addWidget(lblGpCreBy, 3, 1);
    grid->addWidget(lsbUsersList, 4, 0, 1, 2);
    auto* groupButtons = new QHBoxLayout;
    for (QPushButton* b : {imgGpAdd, imgGpEdit, imgGpDel, imgGpCancel})
        groupButtons->addWidget(b);
    grid->addLayout(groupButtons, 5, 0, 1, 2);
    grid->addWidget(Label11, 0, 2);
    grid->addWidget(lsbAuthFlag, 1, 2, 4, 1);
    auto* authButtons = new QHBoxLayout;
    authButtons->addWidget(imgAuthFlag);
    authButtons->addWidget(imgClear);
    grid->addLayout(authButtons, 5, 2);
    grid->addWidget(Label12, 0, 3);
    grid->addWidget(lsbOperateAuthFlag, 1, 3, 4, 1);
    auto* oprButtons = new QHBoxLayout;
    oprButtons->addWidget(imgOprAuthFlag);
    oprButtons->addWidget(imgOprClear);
    grid->addLayout(oprButtons, 5, 3);
    grid->addWidget(frmReDepart, 0, 4, 6, 1);
    grid->addWidget(frmReStyle, 0, 5, 6, 1);
    // Laid out once: the rows of the group's fields keep their height while their
    // labels are hidden for an entry, the field column fits a full group id
    // ("Administrators"), and the lists share the rest.
    for (QComboBox* c : {dbcUsrGpList})
        c->setMinimumContentsLength(MaxUserIdBytes + 1);
    grid->setColumnMinimumWidth(1, qMax(200, dbcUsrGpList->sizeHint().width()));
    for (int row = 0; row < 4; ++row)
        grid->setRowMinimumHeight(row, txtGp->sizeHint().height());
    for (QLabel* l : {Label7, Label8, Label9, Label10})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Extra height goes to the row of the user list, extra width to the four columns of the rights
    // and restrictions.
    grid->setRowStretch(4, 1);
    for (int column : {2, 3, 4, 5})
        grid->setColumnStretch(column, 1);
}

// Fills the form in the order the data depends on: the catalogue and both trees first, because
// FillSecurityCombos shows the first group and needs them, then the browsing state of both pages,
// then language, colours and key filters over the finished controls. It returns false at the first
// list that cannot be read, before the combos are filled.
bool frmSecurity::load()
{
    SSTab1->setCurrentIndex(0);
    if (!LoadAuthFlagList() || !LoadDepartTree() || !LoadStyleTree())
        return false;
    FillSecurityCombos();
    userAddMode_ = false;
    userEditMode_ = false;
    chkPwdChgReq->setText(Tr2("定期更改密码", "Update password"));
    userBrowsingDisplay();
    groupAddMode_ = false;
    groupEditMode_ = false;
    lsbAuthFlag->setCurrentRow(-1);
    frmReDepart->setEnabled(false);
    frmReStyle->setEnabled(false);
    groupBrowseDisplay();
    ApplyLanguage(this);
    SetFormBackColor(this);
    for (QWidget* frame : std::initializer_list<QWidget*>{Frame1, Frame2, Frame3, frmReDepart, frmReStyle})
        SetFrameBackColor(frame);
    SetCheckBoxBackColor(chkPwdChgReq);
    for (QRadioButton* o : {optAllDepart, optSelectDepart, optAllStyle, optSelectStyle})
        SetOptionBackColor(o);
    SetTabTheme(SSTab1);
    InstallKeyFilters(this);
    updateFirstGroupHint();
    if (dbcUsrGp->count() == 0)
        SSTab1->setCurrentWidget(Frame2); // the first start: a group before any user
    return true;
}

// Runs at the end of load and after a group is added or deleted, the moments when the list of
// groups can go from empty to filled or back.
void frmSecurity::updateFirstGroupHint()
{
    lblFirstGroup->setVisible(dbcUsrGp->count() == 0);
}

// Enter acts as Tab and is not passed on, as QDialog would press its default button with it.
// Escape takes the way of the close button, so it asks first, where QDialog would close at once.
void frmSecurity::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        SendTab();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        imgClose_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmSecurity::imgClose_Click()
{
    if (ConfirmExit(this))
        reject();
}

// --- users page --------------------------------------------------------------------------

void frmSecurity::userBrowsingDisplay()
{
    userDisplay(false);
}

void frmSecurity::userEditingDisplay()
{
    userDisplay(true);
}

// The display controls while browsing, the editors placed over them while adding
// or editing; rows 3, 4 and 6 change their captions with the state.
void frmSecurity::userDisplay(bool editing)
{
    for (QWidget* w : std::initializer_list<QWidget*>{dbcuserid, lblGp, lblUsrCrtnDte, lblPwdChgDte, lblName, lblCreator})
        w->setVisible(!editing);
    for (QWidget* w : std::initializer_list<QWidget*>{txtUserid, dbcUsrGp, txtName, txtPwd, txtPwd2})
        w->setVisible(editing);
    // The check box has no display twin: it stays visible and is locked while browsing.
    chkPwdChgReq->setEnabled(editing);
    Label3->setText(editing ? Tr2("输入密码", "Input password") : Tr2("输入时间：", "Input date:"));
    Label4->setText(editing ? Tr2("确认密码", "Confirm password") : Tr2("密码最后更改时间： ", "Update date:"));
    Label6->setText(editing ? QString() : Tr2("创建人：", "Creator"));
}

// Decides by the entry chosen in the list: without a choice both buttons are off, and they are off
// for "admin", spelled exactly so. It has to run after ShowUser, which turns both on for a row it
// found.
void frmSecurity::setUserButtonsForShown()
{
    const bool protectedUser = dbcuserid->currentText().trimmed() == QLatin1String("admin");
    const bool any = dbcuserid->currentIndex() >= 0;
    imgEdit->setEnabled(any && !protectedUser);
    imgDel->setEnabled(any && !protectedUser);
}

// Reads one user row and spreads it over the labels. A failed read is reported, a missing row is
// not.
void frmSecurity::ShowUser(const QString& id)
{
    if (!MainConnection)
        return;
    QString error;
    const std::optional<UserRecord> u = ReadUser(*MainConnection, id, &error);
    if (!u) {
        if (!error.isEmpty())
            ShowError(error, QString(), this);
        // Forgets the password of the user shown before, so that an edit with empty password boxes
        // cannot write it into another row.
        shownUserPwd_.clear();
        chkPwdChgReq->setChecked(false);
        return;
    }
    // Kept for imgEdit_Click: when the password boxes stay empty, this stored form is written back
    // unchanged.
    shownUserPwd_ = u->pwd;
    chkPwdChgReq->setChecked(u->changeRequired);
    lblGp->setText(u->groupId);
    lblUsrCrtnDte->setText(dateText(u->created));
    lblPwdChgDte->setText(dateText(u->passwordChanged));
    lblName->setText(u->name);
    lblCreator->setText(u->creator);
    imgEdit->setEnabled(true);
    imgDel->setEnabled(true);
}

void frmSecurity::dbcuserid_Click()
{
    ShowUser(dbcuserid->currentText());
    setUserButtonsForShown();
}

// The first click opens the empty editors and turns the button into Save; the second runs the
// checks and inserts. A failed check or write returns with the entry and userAddMode_ as they are,
// so the next click tries again.
void frmSecurity::imgAdd_Click()
{
    if (!userAddMode_) {
        userEditingDisplay();
        txtUserid->setEnabled(true);
        txtUserid->clear();
        txtName->clear();
        txtPwd->clear();
        txtPwd2->clear();
        txtUserid->setFocus();
        userAddMode_ = true;
        SetButtonPicture(imgAdd, PicSave);
        imgAdd->setText(ResString(30403));
        imgCancel->setEnabled(true);
        imgEdit->setEnabled(false);
        imgDel->setEnabled(false);
        return;
    }
    const QString id = txtUserid->text().trimmed();
    QString error;
    // nullopt covers a failed read as well as a missing connection, so past the next check
    // MainConnection can be used without testing it again.
    const std::optional<bool> exists = MainConnection ? UserExists(*MainConnection, id, &error) : std::nullopt;
    if (!exists) {
        ShowError(error, QString(), this);
        return;
    }
    if (*exists) {
        security::Inform(this, ResString(30665));
        txtUserid->setFocus();
        return;
    }
    if (id.isEmpty()) {
        security::Inform(this, ResString(30657));
        txtUserid->setFocus();
        return;
    }
    // Counted as GBK bytes, not characters: seven Chinese characters and one letter make 15 and
    // pass, eight Chinese characters make 16 and are refused.
    if (GetAnsiLength(id) > MaxUserIdBytes) {
        Inform(this, Tr2("用户ID最长15个字节（一个汉字占两个字节），否则无法登录！",
                         "A user ID holds at most 15 bytes (a Chinese character takes two); a longer one cannot sign in!"));
        txtUserid->setFocus();
        return;
    }
    if (dbcUsrGp->currentIndex() < 0 || dbcUsrGp->currentText().trimmed().isEmpty()) {
        security::Inform(this, ResString(30658));
        dbcUsrGp->setFocus();
        return;
    }
    if (txtPwd->text() != txtPwd2->text()) {
        Inform(this, QStringLiteral("password error"));
        txtPwd->setFocus();
        return;
    }
    // A password of blanks alone is refused, but outer blanks around other text are kept: the
    // password is hashed as typed.
    if (txtPwd->text().trimmed().isEmpty()) {
        Inform(this, QStringLiteral("the password is not exist"));
        txtPwd->setFocus();
        return;
    }
    UserRecord u;
    u.userId = id;
    u.groupId = dbcUsrGp->currentText().trimmed();
    u.pwd = HashNewPassword(txtPwd->text());
    u.name = txtName->text().trimmed();
    u.creator = CurrentUserId;
    u.changeRequired = chkPwdChgReq->isChecked();
    // HashNewPassword reports failure by an empty text, and nothing is written then.
    if (u.pwd.isEmpty()) {
        ShowError(Tr2("密码加密失败！", "The password could not be hashed!"), QString(), this);
        return;
    }
    if (!InsertUser(*MainConnection, u, &error)) {
        ShowError(error, QString(), this); // the entry stays on screen
        return;
    }
    security::SetMainStatusMessage(QStringLiteral(" 1 row added"));
    userBrowsingDisplay();
    // The new id joins the list at the end, without a new read of the list; ShowUser then reads
    // the row back, because the database sets both dates.
    dbcuserid->addItem(id);
    dbcuserid->setCurrentIndex(dbcuserid->count() - 1);
    ShowUser(id);
    dbcuserid->setFocus();
    userAddMode_ = false;
    SetButtonPicture(imgAdd, PicAdd);
    imgAdd->setText(ResString(30401));
    imgCancel->setEnabled(false);
    imgEdit->setEnabled(true);
    imgDel->setEnabled(true);
}

// Two clicks as in imgAdd_Click: open the editors, then save. The id box is locked meanwhile,
// since the id is the key by which UpdateUser finds the row.
void frmSecurity::imgEdit_Click()
{
    if (!userEditMode_) {
        if (dbcuserid->currentIndex() < 0)
            return;
        // The editors take their values from the list and the labels, so they start from the row
        // as it was last read. The password boxes start empty, which stands for no change.
        txtUserid->setText(dbcuserid->currentText());
        txtUserid->setEnabled(false);
        dbcUsrGp->setCurrentIndex(dbcUsrGp->findText(lblGp->text()));
        txtName->setText(lblName->text());
        txtPwd->clear();
        txtPwd2->clear();
        userEditingDisplay();
        dbcUsrGp->setFocus();
        userEditMode_ = true;
        SetButtonPicture(imgEdit, PicSave);
        imgEdit->setText(ResString(30403));
        imgCancel->setEnabled(true);
        imgAdd->setEnabled(false);
        imgDel->setEnabled(false);
        return;
    }
    if (txtPwd->text() != txtPwd2->text()) {
        Inform(this, Tr2("密码不符!", "Password error!"));
        txtPwd->setFocus();
        return;
    }
    // creator and created stay unset, since UpdateUser does not write them.
    UserRecord u;
    u.userId = txtUserid->text().trimmed();
    u.groupId = dbcUsrGp->currentText().trimmed();
    u.name = txtName->text().trimmed();
    u.changeRequired = chkPwdChgReq->isChecked();
    // The boxes are equal at this point, so this asks whether a new password was entered. Both
    // empty, or blanks alone, keep the stored form; "abc" in both is hashed.
    if (txtPwd->text().trimmed().isEmpty() && txtPwd2->text().trimmed().isEmpty()) {
        u.pwd = shownUserPwd_; // the password stays as it is
    } else {
        u.pwd = HashNewPassword(txtPwd->text());
        if (u.pwd.isEmpty()) {
            ShowError(Tr2("密码加密失败！", "The password could not be hashed!"), QString(), this);
            return;
        }
    }
    QString error;
    if (!MainConnection || !UpdateUser(*MainConnection, u, &error)) {
        ShowError(error, QString(), this);
        return;
    }
    shownUserPwd_ = u.pwd;
    security::SetMainStatusMessage(QStringLiteral(" 1 Userid row updated"));
    userBrowsingDisplay();
    ShowUser(u.userId);
    dbcuserid->setCurrentIndex(dbcuserid->findText(u.userId));
    dbcuserid->setFocus();
    userEditMode_ = false;
    SetButtonPicture(imgEdit, PicEdit);
    imgEdit->setText(ResString(30402));
    imgCancel->setEnabled(false);
    imgAdd->setEnabled(true);
    imgDel->setEnabled(true);
}

// Refuses the known cases before asking, so the user is not asked to confirm what cannot be done.
// DeleteUser checks them again and also refuses the last user, a case this method does not test
// itself.
void frmSecurity::imgDel_Click()
{
    const QString id = dbcuserid->currentText().trimmed();
    if (dbcuserid->currentIndex() < 0 || !MainConnection)
        return;
    if (id == QLatin1String("admin")) {
        Inform(this, QStringLiteral("The group can't be delete!"));
        return;
    }
    // Compared without case, as the login looks ids up that way: for someone signed in as "Li01",
    // "LI01" is the same user.
    if (!CurrentUserId.isEmpty() && id.compare(CurrentUserId, Qt::CaseInsensitive) == 0) {
        Inform(this, Tr2("不能删除当前登录的用户！", "The signed-in user can't be deleted!"));
        return;
    }
    if (!security::AskYesNo(this, QStringLiteral("是否删除该用户？")))
        return;
    const int position = dbcuserid->currentIndex();
    UserDeleteRefusal refusal = UserDeleteRefusal::None;
    QString error;
    if (!DeleteUser(*MainConnection, id, CurrentUserId, &refusal, &error)) {
        // refusal tells a rule from a failure: when it names none of the three rules, the database
        // error is shown.
        if (refusal == UserDeleteRefusal::LastUser)
            Inform(this, Tr2("不能删除最后一个用户！", "The last user can't be deleted!"));
        else if (refusal == UserDeleteRefusal::SignedIn)
            Inform(this, Tr2("不能删除当前登录的用户！", "The signed-in user can't be deleted!"));
        else if (refusal == UserDeleteRefusal::Admin)
            Inform(this, QStringLiteral("The group can't be delete!"));
        else
            ShowError(error, QString(), this);
        return;
    }
    security::SetMainStatusMessage(QStringLiteral(" 1 Userid row deleted"));
    dbcuserid->removeItem(position);
    dbcuserid->setCurrentIndex(dbcuserid->count() > 0 ? 0 : -1);
    if (dbcuserid->currentIndex() >= 0)
        dbcuserid_Click();
    ShowUser(dbcuserid->currentText().trimmed());
    dbcuserid->setFocus();
    // Off again although dbcuserid_Click may just have turned them on: the next user to change or
    // delete has to be chosen in the list first.
    imgEdit->setEnabled(false);
    imgDel->setEnabled(false);
}

// Add and Edit lock each other's button, so at most one mode is on and the else branch can stand
// for adding. The labels kept the shown user while the editors covered them.
void frmSecurity::imgCancel_Click()
{
    userBrowsingDisplay();
    dbcuserid->setFocus();
    if (userEditMode_) {
        userEditMode_ = false;
        imgAdd->setEnabled(true);
        SetButtonPicture(imgEdit, PicEdit);
        imgEdit->setText(ResString(30402));
    } else {
        userAddMode_ = false;
        SetButtonPicture(imgAdd, PicAdd);
        imgAdd->setText(ResString(30401));
        imgAdd->setEnabled(true);
    }
    imgCancel->setEnabled(false);
    // Comes last, because it takes the shown user into account, while the lines above know just
    // the mode.
    setUserButtonsForShown();
}

// --- groups page ---------------------------------------------------------------------------

bool frmSecurity::LoadAuthFlagList()
{
    // operateFlags_ is emptied along with the entries, as its strings belong to the group shown
    // before.
    quietLists_ = true;
    lsbAuthFlag->clear();
    lsbAuthDscp->clear();
    operateFlags_.clear();
    quietLists_ = false;
    if (!MainConnection)
        return false;
    // The order by auth_flg_id is part of the data format: position i of a group's auth_flg
    // belongs to row i of this list, so another order, or an id put in between, would give the
    // stored strings another meaning. Operation rights are kept by id and do not depend on it.
    Recordset rs = MainConnection->query(
        QStringLiteral("SELECT auth_flg_id, dscp, IsOperateAuth FROM auth_flg_dscp ORDER BY auth_flg_id"));
    if (!rs.isOpen()) {
        ShowError(rs.error(), QString(), this);
        return false;
    }
    quietLists_ = true;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        auto* item = new QListWidgetItem(rs.text(QStringLiteral("dscp")));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setData(IdRole, int(rs.integer(QStringLiteral("auth_flg_id"))));
        item->setData(OperateRole, rs.trimmed(QStringLiteral("IsOperateAuth")) == QLatin1String("1"));
        item->setData(StateRole, false);
        lsbAuthFlag->addItem(item);
        lsbAuthDscp->addItem(rs.trimmed(QStringLiteral("auth_flg_id")) + QStringLiteral(" - ") +
                             rs.trimmed(QStringLiteral("dscp")));
    }
    quietLists_ = false;
    return true;
}

// The rows are read completely before the tree is touched, so a failed read leaves the tree as it
// was.
bool frmSecurity::LoadDepartTree()
{
    QVector<TreeRow> rows;
    QString error;
    if (!MainConnection || !ReadDepartRows(*MainConnection, SystemSettings.DepartmentSort == 1, &rows, &error)) {
        ShowError(error, QString(), this);
        return false;
    }
    departTree_->load(rows, true);
    return true;
}

bool frmSecurity::LoadStyleTree()
{
    QVector<TreeRow> rows;
    QString error;
    if (!MainConnection || !ReadStyleRows(*MainConnection, &rows, &error)) {
        ShowError(error, QString(), this);
        return false;
    }
    styleTree_->load(rows, AssetStyleStandard != QLatin1String("STANDARD"));
    return true;
}

// Needs the catalogue and both trees in place, since showing the first group sets ticks and
// restrictions in them. An empty table leaves its list without a choice, and nothing is shown for
// it.
void frmSecurity::FillSecurityCombos()
{
    FillListDistinct(ListTargetOf(dbcUsrGpList), QStringLiteral("usr_gp"), QStringLiteral("usr_gp_id"));
    FillListDistinct(ListTargetOf(dbcUsrGp), QStringLiteral("usr_gp"), QStringLiteral("usr_gp_id"));
    FillListDistinct(ListTargetOf(dbcuserid), QStringLiteral("userid"), QStringLiteral("userid"));
    if (dbcUsrGp->count() > 0)
        dbcUsrGp->setCurrentIndex(0);
    if (dbcUsrGpList->count() > 0) {
        dbcUsrGpList->setCurrentIndex(0);
        dbcUsrGpList_Click();
    }
    if (dbcuserid->count() > 0) {
        dbcuserid->setCurrentIndex(0);
        dbcuserid_Click();
    }
}

// Spreads one stored group over the page: menu ticks from auth_flg, operation strings from
// UsrGp_Auth, both restriction trees, the labels and the members. A completed call leaves the
// ticks locked, so a caller that wants them changed has to set authEditable_ afterwards.
void frmSecurity::ShowGroup(const QString& rawId)
{
    const QString id = rawId.trimmed();
    Recordset g = MainConnection ? MainConnection->query(
                                       QStringLiteral("SELECT usr_gp_id, Usr_Gp_Name, Crtn_Dte, Cre_By, auth_flg, ReDepart, "
                                                      "ReStyle FROM usr_gp WHERE usr_gp_id = ?"),
                                       {id})
                                 : Recordset::failed(QString());
    if (!g.isOpen()) {
        ShowError(g.error(), QString(), this);
        return;
    }
    authEditable_ = true;
    if (g.recordCount() > 0) {
        const QString auth = g.trimmed(QStringLiteral("auth_flg"));
        // With the handlers muted, StateRole has to be written by hand next to each tick.
        quietLists_ = true;
        for (int i = 0; i < lsbAuthFlag->count(); ++i) {
            QListWidgetItem* item = lsbAuthFlag->item(i);
            // A string shorter than the catalogue leaves the remaining entries off: "101" with
            // five entries ticks the first and the third. Entries added at the end of the
            // catalogue are therefore off for existing groups.
            const bool on = i < auth.size() && auth[i] == QLatin1Char('1');
            item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
            item->setData(StateRole, on);
        }
        quietLists_ = false;
        // Operation rights: the stored rows; rows a group lacks show nothing
        // ticked, so a value shown for another group never carries over.
        operateFlags_.clear();
        // This group is shown with the full string for its entries with operations, whatever its
        // rights rows hold; collectGroup follows the same rule.
        const bool administrators = id == QLatin1String("Administrators");
        Recordset rights = MainConnection->query(
            QStringLiteral("SELECT Auth_Flg_Id, OperateAuth_flg FROM UsrGp_Auth WHERE Usr_Gp_Id = ?"), {id});
        if (!rights.isOpen()) {
            ShowError(rights.error(), QString(), this);
            return;
        }
        // Collected by id first, because the query sets no order and the group may lack rows for
        // some entries.
        QMap<int, QString> stored;
        for (rights.moveFirst(); !rights.eof(); rights.moveNext())
            stored.insert(int(rights.integer(QStringLiteral("Auth_Flg_Id"))), rights.trimmed(QStringLiteral("OperateAuth_flg")));
        for (int i = 0; i < lsbAuthFlag->count(); ++i) {
            QListWidgetItem* item = lsbAuthFlag->item(i);
            if (!item->data(OperateRole).toBool())
                continue;
            const int cid = item->data(IdRole).toInt();
            if (administrators)
                operateFlags_.insert(cid, AllOperations);
            else if (stored.contains(cid))
                operateFlags_.insert(cid, stored.value(cid));
        }
        departTree_->show(g.text(QStringLiteral("ReDepart")));
        styleTree_->show(g.text(QStringLiteral("ReStyle")));
        lblGpName->setText(g.trimmed(QStringLiteral("Usr_Gp_Name")));
        lblGpCrtnDte->setText(dateText(g.date(QStringLiteral("Crtn_Dte"))));
        lblGpCreBy->setText(g.trimmed(QStringLiteral("Cre_By")));
        lsbUsersList->clear();
        Recordset users = MainConnection->query(QStringLiteral("SELECT userid, name FROM userid WHERE usr_gp_id = ? ORDER BY userid"), {id});
        for (users.moveFirst(); users.isOpen() && !users.eof(); users.moveNext())
            lsbUsersList->addItem(users.text(QStringLiteral("userid")) + QStringLiteral(" - ") + users.text(QStringLiteral("name")));
        imgGpEdit->setEnabled(true);
        imgGpDel->setEnabled(true);
    } else {
        quietLists_ = true;
        for (int i = 0; i < lsbAuthFlag->count(); ++i) {
            lsbAuthFlag->item(i)->setCheckState(Qt::Unchecked);
            lsbAuthFlag->item(i)->setData(StateRole, false);
        }
        quietLists_ = false;
    }
    // Comes after the ticks and operateFlags_ are in place, since it reads both for the selected
    // entry.
    ShowOperateAuth();
    authEditable_ = false;
    lsbOperateAuthFlag->setEnabled(false);
}

// Rebuilds the operation boxes for the selected menu entry from operateFlags_; without a
// selection, or for an entry without operations, the list stays empty. It sets quietLists_ to
// false at the end and does not restore the old value, so it must not be called from a section
// that has to stay muted.
void frmSecurity::ShowOperateAuth()
{
    quietLists_ = true;
    lsbOperateAuthFlag->clear();
    QListWidgetItem* current = lsbAuthFlag->currentItem();
    // A new group named "Administrators" is stored with every operation (it can
    // never be edited, and it is always shown with every operation), so its entry
    // shows that too instead of ticks that would not be kept.
    const bool administratorsEntry = groupAddMode_ && txtGp->text().trimmed() == QLatin1String("Administrators");
    if (current && current->data(OperateRole).toBool()) {
        const QString s = administratorsEntry ? AllOperations : operateFlags_.value(current->data(IdRole).toInt());
        const cls_Comm_OprAuth captions;
        for (long k = 1; k <= captions.Count(); ++k) {
            auto* item = new QListWidgetItem(captions.Item(k));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // k counts from 1 and the string from 0. A short string leaves the rest off: "11" with
            // eight operations ticks the first two.
            const bool on = k <= s.size() && s[qsizetype(k - 1)] == QLatin1Char('1');
            item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
            lsbOperateAuthFlag->addItem(item);
        }
    }
    quietLists_ = false;
    // Open for changes while a group is added or edited, it is not the fixed Administrators entry,
    // and the selected menu entry is ticked: operations of a menu the group may not use cannot be
    // set.
    lsbOperateAuthFlag->setEnabled((groupAddMode_ || groupEditMode_) && !administratorsEntry && current && checked(current));
}

// Accepts or undoes a tick. StateRole holds the last accepted state: a locked list puts the box
// back to it, an open one moves it on.
void frmSecurity::onAuthItemChanged(QListWidgetItem* item)
{
    if (quietLists_)
        return;
    const bool now = checked(item);
    // itemChanged also reports changes of text or data, so a tick equal to the accepted one is
    // nothing to handle.
    if (item->data(StateRole).toBool() == now)
        return;
    // Muted, because setCheckState and setData below would fire this handler again.
    quietLists_ = true;
    if (!authEditable_) {
        item->setCheckState(item->data(StateRole).toBool() ? Qt::Checked : Qt::Unchecked); // undone at once
        quietLists_ = false;
        lsbOperateAuthFlag->setEnabled(false);
        return;
    }
    // An entry without a caption cannot be granted; its tick is taken back.
    if (now && item->text().trimmed().isEmpty())
        item->setCheckState(Qt::Unchecked);
    item->setData(StateRole, checked(item));
    quietLists_ = false;
    // The operations on screen belong to the selected entry, so a tick on another entry must not
    // open or close that list.
    if (item == lsbAuthFlag->currentItem())
        lsbOperateAuthFlag->setEnabled(checked(item) && lsbOperateAuthFlag->count() > 0);
}

// The whole string is rebuilt from the boxes, so the changed item itself is not needed. With eight
// boxes and the first and third ticked, "10100000" is kept under the id of the selected menu
// entry. It stays in operateFlags_ until the group is saved or another one is shown.
void frmSecurity::onOperateItemChanged(QListWidgetItem*)
{
    if (quietLists_ || !authEditable_)
        return;
    QListWidgetItem* current = lsbAuthFlag->currentItem();
    if (!current)
        return;
    QString s;
    for (int i = 0; i < lsbOperateAuthFlag->count(); ++i)
        s += checked(lsbOperateAuthFlag->item(i)) ? QLatin1Char('1') : QLatin1Char('0');
    operateFlags_.insert(current->data(IdRole).toInt(), s);
}

// A changed tick fires onAuthItemChanged as a click would, so a locked list undoes it and entries
// without a caption stay off.
void frmSecurity::checkAllAuth(bool on)
{
    for (int i = 0; i < lsbAuthFlag->count(); ++i)
        lsbAuthFlag->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void frmSecurity::checkAllOperate(bool on)
{
    // The enabled state carries the rules set in ShowOperateAuth, which setCheckState from code
    // would otherwise pass by.
    if (!lsbOperateAuthFlag->isEnabled())
        return;
    for (int i = 0; i < lsbOperateAuthFlag->count(); ++i)
        lsbOperateAuthFlag->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void frmSecurity::groupBrowseDisplay()
{
    groupDisplay(false, false);
}

void frmSecurity::groupEntryDisplay(bool adding)
{
    groupDisplay(true, adding);
}

void frmSecurity::groupDisplay(bool entry, bool adding)
{
    txtGp->setVisible(entry);
    // While editing, the id is shown but locked, as it is the key of the row to update; it can be
    // typed for a new group.
    txtGp->setEnabled(!entry || adding);
    txtGpName->setVisible(entry);
    for (QWidget* w : std::initializer_list<QWidget*>{lblGpName, lblGpCrtnDte, lblGpCreBy, Label9, Label10, dbcUsrGpList})
        w->setVisible(!entry);
    for (QPushButton* b : {imgAuthFlag, imgClear, imgOprAuthFlag, imgOprClear})
        b->setVisible(entry);
    frmReDepart->setEnabled(entry);
    frmReStyle->setEnabled(entry);
}

// The same rule as for users: off without a choice and off for the protected group. It runs after
// ShowGroup, which turns both buttons on for a row it found.
void frmSecurity::setGroupButtonsForShown()
{
    const bool protectedGroup = dbcUsrGpList->currentText().trimmed() == QStringLiteral("系统管理");
    const bool any = dbcUsrGpList->currentIndex() >= 0;
    imgGpEdit->setEnabled(any && !protectedGroup);
    imgGpDel->setEnabled(any && !protectedGroup);
}

void frmSecurity::dbcUsrGpList_Click()
{
    ShowGroup(dbcUsrGpList->currentText());
    setGroupButtonsForShown();
}

// The reverse of the tick loop in ShowGroup: one character per row in list order, so five entries
// with the first and fourth ticked give "10010".
QString frmSecurity::menuRightsString() const
{
    QString auth;
    for (int i = 0; i < lsbAuthFlag->count(); ++i)
        auth += checked(lsbAuthFlag->item(i)) ? QLatin1Char('1') : QLatin1Char('0');
    return auth;
}

// Gathers what the page shows into *out. The caller sets id first, because it decides whether the
// group gets the full rights; name is left to the caller too.
bool frmSecurity::collectGroup(GroupWrite* out) const
{
    out->authFlg = menuRightsString();
    out->reDepart = departTree_->build();
    out->reStyle = styleTree_->build();
    // The group that cannot be edited is shown with every operation: it is given
    // every operation, so what the form shows is what the forms enforce.
    const bool administrators = out->id == QLatin1String("Administrators");
    out->operateRights.clear();
    for (int i = 0; i < lsbAuthFlag->count(); ++i) {
        const QListWidgetItem* item = lsbAuthFlag->item(i);
        if (!item->data(OperateRole).toBool())
            continue;
        const int cid = item->data(IdRole).toInt();
        const QString flags = operateFlags_.value(cid);
        // An entry with operations gets a row even if it was not touched; it is then written as
        // eight zeros instead of an empty text.
        out->operateRights.push_back({cid, administrators ? AllOperations : flags.isEmpty() ? NoOperations : flags});
    }
    return true;
}

// Two clicks as on the users page. The first empties the page and opens it for entry; the second
// checks, writes and shows the group again as stored.
void frmSecurity::imgGpAdd_Click()
{
    if (!groupAddMode_) {
        groupEntryDisplay(true);
        txtGp->clear();
        txtGpName->clear();
        lsbUsersList->clear();
        quietLists_ = true;
        lsbOperateAuthFlag->clear();
        quietLists_ = false;
        // Loading the catalogue again unticks the menu entries and empties operateFlags_, so
        // rights of the group shown before do not slip into the new one.
        LoadAuthFlagList();
        authEditable_ = true;
        txtGp->setFocus();
        groupAddMode_ = true;
        SetButtonPicture(imgGpAdd, PicSave);
        imgGpAdd->setText(ResString(30403));
        imgGpEdit->setEnabled(false);
        imgGpDel->setEnabled(false);
        imgGpCancel->setEnabled(true);
        departTree_->clear();
        styleTree_->clear();
        return;
    }
    GroupWrite g;
    g.id = txtGp->text().trimmed();
    if (g.id.isEmpty()) {
        Inform(this, Tr2("用户组不能为空!", "Please enter the ID of the usergroup"));
        return;
    }
    QString error;
    const std::optional<bool> exists = MainConnection ? GroupExists(*MainConnection, g.id, &error) : std::nullopt;
    if (!exists) {
        ShowError(error, QString(), this);
        return;
    }
    if (*exists) {
        Inform(this, Tr2("用户组已存在!", "The group has been exist"));
        txtGp->setFocus();
        return;
    }
    g.name = txtGpName->text().trimmed();
    if (g.name.isEmpty()) {
        Inform(this, Tr2("用户组名称不能为空!", "Please enter the name of the usergroup"));
        txtGpName->setFocus();
        return;
    }
    collectGroup(&g);
    if (!InsertGroup(*MainConnection, g, CurrentUserId, &error)) {
        Inform(this, error); // nothing was written; the entry stays
        return;
    }
    security::SetMainStatusMessage(Tr2("增加了1个用户组", "1  row of User Group added"));
    groupBrowseDisplay();
    // Added to both lists, so the users page can offer the group without a new read.
    dbcUsrGpList->addItem(g.id);
    dbcUsrGp->addItem(g.id);
    if (dbcUsrGp->currentIndex() < 0)
        dbcUsrGp->setCurrentIndex(0);
    updateFirstGroupHint();
    dbcUsrGpList->setCurrentIndex(dbcUsrGpList->count() - 1);
    // Cleared before ShowGroup, because ShowOperateAuth reads it to decide whether the operations
    // are open and whether the text in txtGp counts.
    groupAddMode_ = false;
    ShowGroup(g.id);
    SetButtonPicture(imgGpAdd, PicAdd);
    imgGpAdd->setText(ResString(30401));
    imgGpEdit->setEnabled(true);
    imgGpDel->setEnabled(true);
    imgGpCancel->setEnabled(false);
    authEditable_ = false;
    lsbOperateAuthFlag->setEnabled(false);
}

void frmSecurity::imgGpEdit_Click()
{
    // setGroupButtonsForShown leaves the button on for this group, so the refusal has to come
    // here, with its reason.
    if (dbcUsrGpList->currentText().trimmed() == QLatin1String("Administrators")) {
        Inform(this, Tr2("管理组权限不允许修改！", "Manage group don't update!"));
        return;
    }
    if (!groupEditMode_) {
        if (dbcUsrGpList->currentIndex() < 0)
            return;
        // Id and name are copied into editors; ticks, operations and trees stay as ShowGroup
        // filled them and are edited in place.
        txtGp->setText(dbcUsrGpList->currentText());
        txtGpName->setText(lblGpName->text());
        groupEntryDisplay(false);
        txtGpName->setFocus();
        groupEditMode_ = true;
        SetButtonPicture(imgGpEdit, PicSave);
        imgGpEdit->setText(ResString(30403));
        imgGpAdd->setEnabled(false);
        imgGpDel->setEnabled(false);
        imgGpCancel->setEnabled(true);
        // ShowGroup left the ticks locked, so they are opened here. ShowOperateAuth follows once
        // groupEditMode_ is set, as it opens the operations by that flag.
        authEditable_ = true;
        ShowOperateAuth();
        return;
    }
    GroupWrite g;
    g.id = txtGp->text().trimmed();
    g.name = txtGpName->text().trimmed();
    if (g.name.isEmpty()) {
        Inform(this, Tr2("用户组名称不能为空!", "User group name can't null!"));
        txtGpName->setFocus();
        return;
    }
    collectGroup(&g);
    QString error;
    if (!MainConnection || !UpdateGroup(*MainConnection, g, CurrentUserId, &error)) {
        ShowError(error, QString(), this); // the entry stays; nothing was written
        return;
    }
    security::SetMainStatusMessage(Tr2("更新了1个用户组", "1 row of User Group updated"));
    groupBrowseDisplay();
    // Cleared before ShowGroup reads the group back, so the operations of the selected entry come
    // up closed.
    groupEditMode_ = false;
    ShowGroup(g.id);
    dbcUsrGpList->setCurrentIndex(dbcUsrGpList->findText(g.id));
    SetButtonPicture(imgGpEdit, PicEdit);
    imgGpEdit->setText(ResString(30402));
    imgGpAdd->setEnabled(true);
    imgGpDel->setEnabled(true);
    imgGpCancel->setEnabled(false);
    authEditable_ = false;
    lsbOperateAuthFlag->setEnabled(false);
}

void frmSecurity::imgGpCancel_Click()
{
    groupBrowseDisplay();
    if (groupAddMode_) {
        groupAddMode_ = false;
        SetButtonPicture(imgGpAdd, PicAdd);
        imgGpAdd->setText(ResString(30401));
    } else {
        txtGp->setEnabled(true);
        groupEditMode_ = false;
        SetButtonPicture(imgGpEdit, PicEdit);
        imgGpEdit->setText(ResString(30402));
        imgGpAdd->setEnabled(true);
    }
    // Drops the entry by reading the group again: ticks, operations and trees were changed in
    // place, so the old values are not waiting under the editors. The mode flags are cleared by
    // now, so the operations come up closed.
    ShowGroup(dbcUsrGpList->currentText());
    imgGpDel->setEnabled(true);
    imgGpCancel->setEnabled(false);
    // Comes last, so that the protected group ends with both buttons off although Delete was
    // turned on just before.
    setGroupButtonsForShown();
}

void frmSecurity::imgGpDel_Click()
{
    const QString id = dbcUsrGpList->currentText();
    if (dbcUsrGpList->currentIndex() < 0 || !MainConnection)
        return;
    // Counted here so that the refusal comes before the question. DeleteGroup refuses a group with
    // users as well, which covers a user who joined it in the meantime.
    const QVariant users = MainConnection->scalar(QStringLiteral("SELECT COUNT(*) FROM userid WHERE usr_gp_id = ?"),
                                                  {id.trimmed()});
    // An invalid value is a failed query, not a count of zero, so it must not pass for an empty
    // group.
    if (!users.isValid()) {
        ShowError(MainConnection->lastError(), QString(), this);
        return;
    }
    if (users.toInt() > 0) {
        Inform(this, GroupHasUsersText());
        return;
    }
    if (id.trimmed() == QStringLiteral("系统管理")) {
        Inform(this, Tr2("不能被删除", "Can't be delete"));
        return;
    }
    if (!security::AskYesNo(this, Tr2("确认删除？", "Sure to delete?") + id))
        return;
    GroupDeleteRefusal refusal = GroupDeleteRefusal::None;
    QString error;
    if (!DeleteGroup(*MainConnection, id, &refusal, &error)) {
        if (refusal == GroupDeleteRefusal::HasUsers)
            Inform(this, GroupHasUsersText());
        else if (refusal == GroupDeleteRefusal::Protected)
            Inform(this, Tr2("不能被删除", "Can't be delete"));
        else
            ShowError(error, QString(), this);
        return;
    }
    security::SetMainStatusMessage(Tr2("1个用户组被删除？", "1 User group row deleted"));
    dbcUsrGpList->removeItem(dbcUsrGpList->currentIndex());
    dbcUsrGpList->setCurrentIndex(dbcUsrGpList->count() > 0 ? 0 : -1);
    ShowGroup(dbcUsrGpList->currentText().trimmed());
    // Read anew from the table, since the position in the group list says nothing about this one;
    // the first group is then selected.
    FillListDistinct(ListTargetOf(dbcUsrGp), QStringLiteral("usr_gp"), QStringLiteral("usr_gp_id"));
    if (dbcUsrGp->count() > 0)
        dbcUsrGp->setCurrentIndex(0);
    updateFirstGroupHint();
    dbcUsrGpList->setFocus();
    // Delete stays off until a group is chosen in the list, so a second click cannot take the next
    // group at once.
    imgGpDel->setEnabled(false);
}

} // namespace temvora
