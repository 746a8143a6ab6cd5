// The settings form.
#include "security/frmSystemSet.h"

#include "core/Connection.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/ResText.h"
#include "formkit/Theme.h"
#include "security/FormParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace temvora {

namespace {

// The item order is part of the stored format: showValues turns a stored number into an index by
// subtracting 1 and ReadSettingsForm adds it back, so 1 is 编号 and 2 is 名称. Reordering the items
// would change the meaning of values already saved.
QComboBox* sortList(QWidget* parent, const char* name)
{
    auto* c = security::Named(new QComboBox(parent), name);
    c->addItems({QStringLiteral("编号"), QStringLiteral("名称")});
    return c;
}

// Gives the text form in which SaveSystemSettings stores the yes/no settings, since every row's
// value is written as text.
QString boolText(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

// Builds the five tab pages, connects the signals, then fills the widgets from the stored
// settings. The widgets must all exist before showValues and applyEnabling run, because both use
// them without null checks.
frmSystemSet::frmSystemSet(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSystemSet"));
    setWindowTitle(QStringLiteral("系统设置"));
    SSTab1 = security::Named(new QTabWidget(this), "SSTab1");

    // The pages are created without a parent; the addTab calls further down hand them to SSTab1,
    // which then owns them and their contents.
    auto* sortPage = new QWidget;
    auto* frame1 = security::Named(new QGroupBox(QStringLiteral("浏览数据排序设置"), sortPage), "Frame1");
    auto* f1 = new QFormLayout(frame1);
    cmbDepartmentSort = sortList(frame1, "cmbDepartmentSort");
    cmbStoreSiteSort = sortList(frame1, "cmbStoreSiteSort");
    cmbKeeperSort = sortList(frame1, "cmbKeeperSort");
    f1->addRow(QStringLiteral("部门排序选择："), cmbDepartmentSort);
    f1->addRow(QStringLiteral("存放地排序选择："), cmbStoreSiteSort);
    f1->addRow(QStringLiteral("保管人/使用人排序："), cmbKeeperSort);
    (new QVBoxLayout(sortPage))->addWidget(frame1);

    auto* remindPage = new QWidget;
    auto* frame2 = security::Named(new QGroupBox(QStringLiteral("过保提醒设置"), remindPage), "Frame2");
    auto* f2 = new QFormLayout(frame2);
    // Both buttons have frame2 as parent, and Qt makes radio buttons with the same parent
    // exclusive. The advanced search pair sits on another page, so the two choices don't disturb
    // each other.
    optWarrantyReminderYes = security::Named(new QRadioButton(QStringLiteral("是"), frame2), "optWarrantyReminderYes");
    optWarrantyReminderNo = security::Named(new QRadioButton(QStringLiteral("否"), frame2), "optWarrantyReminderNo");
    auto* yesNo = new QHBoxLayout;
    yesNo->addWidget(optWarrantyReminderYes);
    yesNo->addWidget(optWarrantyReminderNo);
    f2->addRow(QStringLiteral("过保修期前是否提醒："), yesNo);
    cmbWarrantyReminderMode = security::Named(new QComboBox(frame2), "cmbWarrantyReminderMode");
    // The order counts here too: applyEnabling takes index 0 as days and index 1 as months, and
    // the setting is stored as index plus 1.
    cmbWarrantyReminderMode->addItems({QStringLiteral("按天数范围提醒"), QStringLiteral("按月份范围提醒")});
    f2->addRow(QStringLiteral("过保提醒方式："), cmbWarrantyReminderMode);
    txtWarrantyReminderDay = security::Named(new QLineEdit(frame2), "txtWarrantyReminderDay");
    f2->addRow(QStringLiteral("过保前提醒天数："), txtWarrantyReminderDay);
    f2->addRow(QString(), new QLabel(QStringLiteral("过保前在此天数范围内开始提醒"), frame2));
    txtWarrantyReminderMonth = security::Named(new QLineEdit(frame2), "txtWarrantyReminderMonth");
    f2->addRow(QStringLiteral("过保前提醒月份："), txtWarrantyReminderMonth);
    f2->addRow(QString(), new QLabel(QStringLiteral("过保前在此月份范围内开始提醒"), frame2));
    f2->addRow(QString(), new QLabel(QStringLiteral("如：设定2个月，则当月、下月、下下月过保的资产都会提醒"), frame2));
    (new QVBoxLayout(remindPage))->addWidget(frame2);

    auto* modifyPage = new QWidget;
    auto* frame3 = security::Named(new QGroupBox(QStringLiteral("资产修改设置"), modifyPage), "Frame3");
    auto* f3 = new QVBoxLayout(frame3);
    chkMoneyModify = security::Named(new QCheckBox(QStringLiteral("修改资产的原值、残值率、使用年限"), frame3), "chkMoneyModify");
    chkDateModify = security::Named(new QCheckBox(QStringLiteral("修改资产的入帐日期、购入日期"), frame3), "chkDateModify");
    f3->addWidget(chkMoneyModify);
    f3->addWidget(chkDateModify);
    f3->addWidget(new QLabel(QStringLiteral("使用本系统计提折旧，则修改日期会导致累计折旧不准确！"), frame3));
    (new QVBoxLayout(modifyPage))->addWidget(frame3);

    auto* searchPage = new QWidget;
    auto* f4 = new QVBoxLayout(searchPage);
    optOldAdvancedSearch = security::Named(new QRadioButton(QStringLiteral("老版本高级查询"), searchPage), "optOldAdvancedSearch");
    optNewAdvancedSearch = security::Named(new QRadioButton(QStringLiteral("新版本高级查询"), searchPage), "optNewAdvancedSearch");
    f4->addWidget(optOldAdvancedSearch);
    f4->addWidget(optNewAdvancedSearch);
    f4->addWidget(new QLabel(QStringLiteral("增加了括号功能，并可将查询条件保存下来，下次可调出使用"), searchPage));
    f4->addStretch();

    auto* showPage = new QWidget;
    auto* f5 = new QVBoxLayout(showPage);
    chkRunAssetsBrowse = security::Named(new QCheckBox(QStringLiteral("登录后直接运行资产浏览"), showPage), "chkRunAssetsBrowse");
    f5->addWidget(chkRunAssetsBrowse);
    f5->addStretch();

    SSTab1->addTab(sortPage, QStringLiteral("排序设置"));
    SSTab1->addTab(remindPage, QStringLiteral("提醒设置"));
    SSTab1->addTab(modifyPage, QStringLiteral("修改设置"));
    SSTab1->addTab(searchPage, QStringLiteral("高级查询设置"));
    SSTab1->addTab(showPage, QStringLiteral("显示设置"));

    imgOK = security::MakeImageButton(this, QStringLiteral("imgOK"), QStringLiteral("确定"), QStringLiteral("确定.gif"));
    imgExit = security::MakeImageButton(this, QStringLiteral("imgExit"), QStringLiteral("退出"), QStringLiteral("退出.gif"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(imgOK);
    buttons->addWidget(imgExit);
    layout->addLayout(buttons);

    connect(imgOK, &QPushButton::clicked, this, &frmSystemSet::imgOK_Click);
    connect(imgExit, &QPushButton::clicked, this, &frmSystemSet::imgExit_Click);
    // Watching only the Yes button is enough: the pair is exclusive, so choosing No unchecks Yes
    // and fires its toggled signal.
    connect(optWarrantyReminderYes, &QRadioButton::toggled, this, &frmSystemSet::applyEnabling);
    connect(cmbWarrantyReminderMode, qOverload<int>(&QComboBox::currentIndexChanged), this, &frmSystemSet::applyEnabling);

    // Load.
    ApplyLanguage(this);
    // A starting choice, so that one button of the pair is checked before showValues applies the
    // stored one.
    optWarrantyReminderNo->setChecked(true);
    showValues();
    SetTabTheme(SSTab1);
    for (QWidget* f : std::initializer_list<QWidget*>{frame1, frame2, frame3})
        SetFrameBackColor(f);
    for (QWidget* o : std::initializer_list<QWidget*>{optWarrantyReminderYes, optWarrantyReminderNo, optOldAdvancedSearch,
                                                      optNewAdvancedSearch})
        SetOptionBackColor(o);
    for (QWidget* c : std::initializer_list<QWidget*>{chkMoneyModify, chkDateModify, chkRunAssetsBrowse})
        SetCheckBoxBackColor(c);
    SetFormBackColor(this);
    // Needed although the signals are connected, because they fire only on a change. With the
    // reminder off and mode 1, No is already checked and the list already stands at index 0, so
    // nothing fires and the reminder fields would stay enabled.
    applyEnabling();
}

// Fills the widgets from two sources: the three sort lists are queried from T_SystemSet,
// everything else comes from the SystemSettings record in memory.
void frmSystemSet::showValues()
{
    // The sort lists from the table itself; a missing row leaves the list unselected.
    const std::pair<const QString*, QComboBox*> sorts[] = {{&SettingKey::DepartmentSort, cmbDepartmentSort},
                                                           {&SettingKey::StoreSiteSort, cmbStoreSiteSort},
                                                           {&SettingKey::KeeperSort, cmbKeeperSort}};
    for (const auto& [key, box] : sorts) {
        // Cleared first, so that every path which finds no usable value, including having no
        // connection, ends with nothing selected instead of the first item.
        box->setCurrentIndex(-1);
        if (!MainConnection)
            continue;
        const QVariant v = MainConnection->scalar(QStringLiteral("SELECT S_Value FROM T_SystemSet WHERE S_EName = ?"), {*key});
        int n = 0;
        // Only numbers that match an item are accepted. With two items, 2 selects index 1, while 0
        // or 3 gives -1, no selection.
        if (v.isValid() && ParseSettingNumber(v.toString(), &n))
            box->setCurrentIndex(n >= 1 && n <= box->count() ? n - 1 : -1);
    }
    const SystemSettingsRecord& s = SystemSettings;
    (s.WarrantyReminder ? optWarrantyReminderYes : optWarrantyReminderNo)->setChecked(true);
    // Stored modes count from 1 and list indexes from 0. A mode outside the list selects nothing,
    // and applyEnabling then disables both the day and the month field.
    const int mode = s.WarrantyReminderMode - 1;
    cmbWarrantyReminderMode->setCurrentIndex(mode >= 0 && mode < cmbWarrantyReminderMode->count() ? mode : -1);
    txtWarrantyReminderDay->setText(QString::number(s.WarrantyReminderDay));
    txtWarrantyReminderMonth->setText(QString::number(s.WarrantyReminderYue));
    chkMoneyModify->setChecked(s.MoneyModify);
    chkDateModify->setChecked(s.DateModify);
    chkRunAssetsBrowse->setChecked(s.RunAssetsBrowse);
    (s.AdvancedSearch == 1 ? optOldAdvancedSearch : optNewAdvancedSearch)->setChecked(true);
}

// The mode list follows the Yes button; the day and month fields also need their own mode
// selected, so at most one of them is enabled at a time.
void frmSystemSet::applyEnabling()
{
    const bool yes = optWarrantyReminderYes->isChecked();
    cmbWarrantyReminderMode->setEnabled(yes);
    txtWarrantyReminderDay->setEnabled(yes && cmbWarrantyReminderMode->currentIndex() == 0);
    txtWarrantyReminderMonth->setEnabled(yes && cmbWarrantyReminderMode->currentIndex() == 1);
}

bool ReadSettingsForm(const frmSystemSet& form, SystemSettingsRecord* out, QString* error)
{
    // Starts from a copy of the current settings, so any field of the record that this form
    // doesn't set keeps its value. The result goes to *out only at the end; after a failed check
    // the caller's record is untouched.
    SystemSettingsRecord s = SystemSettings;
    // An unselected list has index -1 and so gives 0, which showValues would again show as no
    // selection.
    s.DepartmentSort = form.cmbDepartmentSort->currentIndex() + 1;
    s.StoreSiteSort = form.cmbStoreSiteSort->currentIndex() + 1;
    s.KeeperSort = form.cmbKeeperSort->currentIndex() + 1;
    s.WarrantyReminder = form.optWarrantyReminderYes->isChecked();
    s.WarrantyReminderMode = form.cmbWarrantyReminderMode->currentIndex() + 1;
    // The day and month texts are both checked whichever mode is selected, so a disabled field
    // must hold a valid number as well.
    if (!ParseSettingNumber(form.txtWarrantyReminderDay->text(), &s.WarrantyReminderDay)) {
        if (error)
            *error = QStringLiteral("过保前提醒天数必须是 -32768 到 32767 之间的整数！");
        return false;
    }
    if (!ParseSettingNumber(form.txtWarrantyReminderMonth->text(), &s.WarrantyReminderYue)) {
        if (error)
            *error = QStringLiteral("过保前提醒月份必须是 -32768 到 32767 之间的整数！");
        return false;
    }
    s.MoneyModify = form.chkMoneyModify->isChecked();
    s.DateModify = form.chkDateModify->isChecked();
    s.RunAssetsBrowse = form.chkRunAssetsBrowse->isChecked();
    // The counterpart of showValues, where 1 checks the old search and any other value the new
    // one; a value other than 1 therefore comes back as 2.
    s.AdvancedSearch = form.optOldAdvancedSearch->isChecked() ? 1 : 2;
    *out = s;
    return true;
}

// Stops at the first step that fails, puts the connection's error text in *error if the caller
// passed one, and returns false without reaching the commit.
bool SaveSystemSettings(Connection& conn, const SystemSettingsRecord& s, QString* error)
{
    // Pairs each key with its value already converted to text, so one statement serves all rows. A
    // new setting on the form needs an entry here as well as in showValues and ReadSettingsForm.
    const std::pair<const QString*, QString> rows[] = {
        {&SettingKey::DepartmentSort, QString::number(s.DepartmentSort)},
        {&SettingKey::StoreSiteSort, QString::number(s.StoreSiteSort)},
        {&SettingKey::KeeperSort, QString::number(s.KeeperSort)},
        {&SettingKey::WarrantyReminder, boolText(s.WarrantyReminder)},
        {&SettingKey::WarrantyReminderMode, QString::number(s.WarrantyReminderMode)},
        {&SettingKey::WarrantyReminderDay, QString::number(s.WarrantyReminderDay)},
        {&SettingKey::WarrantyReminderYue, QString::number(s.WarrantyReminderYue)},
        {&SettingKey::MoneyModify, boolText(s.MoneyModify)},
        {&SettingKey::DateModify, boolText(s.DateModify)},
        {&SettingKey::AdvancedSearch, QString::number(s.AdvancedSearch)},
        {&SettingKey::RunAssetsBrowse, boolText(s.RunAssetsBrowse)},
    };
    Transaction tx(conn, Transaction::Immediate);
    if (!tx.isActive()) {
        if (error)
            *error = conn.lastError();
        return false;
    }
    for (const auto& [key, value] : rows) {
        // The placeholders are bound by position: the value first, then the key, the reverse of
        // their order in the pair.
        if (!conn.exec(QStringLiteral("UPDATE T_SystemSet SET S_Value = ? WHERE S_EName = ?"), {value, *key})) {
            if (error)
                *error = conn.lastError();
            return false;
        }
    }
    // True is returned only after the commit succeeds, since imgOK_Click takes it as leave to
    // change the settings in memory.
    if (!tx.commit()) {
        if (error)
            *error = conn.lastError();
        return false;
    }
    return true;
}

// Reads and checks the form, saves it, then takes over the new values. A failure at either step
// shows a message and leaves the dialog open.
void frmSystemSet::imgOK_Click()
{
    SystemSettingsRecord values;
    QString error;
    if (!ReadSettingsForm(*this, &values, &error)) {
        security::Inform(this, error); // nothing written; the form stays with the input
        return;
    }
    // The connection is tested first because the call dereferences it; the || skips the save when
    // it is null.
    if (!MainConnection || !SaveSystemSettings(*MainConnection, values, &error)) {
        security::Inform(this, error);
        return;
    }
    // Assigned only after the save has succeeded, so the running program doesn't work with
    // settings the database refused.
    SystemSettings = values;
    accept();
}

// Closes the dialog with the rejected result; edits are dropped, as nothing reaches the table or
// SystemSettings before OK.
void frmSystemSet::imgExit_Click()
{
    reject();
}

} // namespace temvora
