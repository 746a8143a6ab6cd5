// The asset query panels.
#include "search/TAVIXuclAssetSearch.h"

#include "controls/uclButtonTextBox.h"
#include "controls/uclKeeperSelect.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/ResText.h"
#include "formkit/Theme.h"
#include "search/TreePickerHook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace temvora {

namespace {

} // namespace

// Builds one query panel for two uses, chosen by kind: the asset query with an attribute pair and
// a day range, or the will-quit query with an order number and a month range. Hosts call
// outFFInitMe() after construction, because the code lists are empty until then. condition() takes
// a snapshot of the boxes through inputs(), lets AssetQueryBuilder turn it into terms and keeps
// one flag of the answer in AssetTypeIsSpecial. The tree pickers take part only by writing ids and
// names into the boxes that inputs() reads.
AssetQueryPanel::AssetQueryPanel(AssetQueryKind kind, QWidget* parent) : QWidget(parent), kind_(kind)
{
    const bool assets = kind == AssetQueryKind::Assets;
    setObjectName(assets ? QStringLiteral("TAVIXuclAssetSearch") : QStringLiteral("TAVIXuclWillQuitSearch"));
    setProperty(UserControlProperty, true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Frame2 = new QFrame(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setFrameShape(QFrame::StyledPanel);
    outer->addWidget(Frame2);
    auto* grid = new QGridLayout(Frame2);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(4);
    auto line = [this](const char* name, const char* tag) {
        auto* e = new QLineEdit(Frame2);
        e->setObjectName(QString::fromLatin1(name));
        e->setProperty("Tag", QString::fromLatin1(tag));
        return e;
    };
    auto combo = [this](const char* name, const char* tag) {
        auto* c = new QComboBox(Frame2);
        c->setObjectName(QString::fromLatin1(name));
        c->setProperty("Tag", QString::fromLatin1(tag));
        return c;
    };
    // The will-quit panel keeps its design captions, Chinese in both languages;
    // the asset query panel is relabelled in the interface language.
    auto caption = [assets](const char* zh, const char* en) {
        return assets ? Tr2(zh, en) : QString::fromUtf8(zh);
    };
    // Each field takes two grid columns, label then input, and only the input column stretches.
    // Field 3 of a row, for example, lands in grid columns 6 and 7.
    auto put = [this, grid](int row, int col, const QString& text, QWidget* w) {
        auto* l = new QLabel(text, Frame2);
        grid->addWidget(l, row, col * 2);
        grid->addWidget(w, row, col * 2 + 1);
        grid->setColumnStretch(col * 2 + 1, 1);
    };

    // Row 1: category, asset name, barcode, asset type.
    auto* category = new QWidget(Frame2);
    auto* categoryRow = new QHBoxLayout(category);
    categoryRow->setContentsMargins(0, 0, 0, 0);
    categoryRow->setSpacing(2);
    txtfStyleName = line("txtfStyleName", "|enabled|");
    txtfStyleName->setParent(category);
    // The name is read-only because the query uses the id in the hidden txtfStyleId; both are
    // written together in PickCategory(), so typing here would let them drift apart.
    txtfStyleName->setReadOnly(true);
    cmdSearchClass = new QToolButton(category);
    cmdSearchClass->setObjectName(QStringLiteral("cmdSearchClass"));
    cmdSearchClass->setProperty("Tag", QStringLiteral("|enabled|"));
    cmdSearchClass->setText(QStringLiteral("..."));
    txtfStyleId = line("txtfStyleId", "|save|");
    // Kept out of the row's layout and hidden, but parented to the category widget, which
    // therefore deletes it.
    txtfStyleId->setParent(category);
    txtfStyleId->hide();
    categoryRow->addWidget(txtfStyleName, 1);
    categoryRow->addWidget(cmdSearchClass);
    put(0, 0, caption("分类名称", "Category"), category);
    txtfModSpec = line("txtfModSpec", "|save|like|");
    txtfModSpec->setMaxLength(25);
    put(0, 1, caption("资产名称", "Item Description"), txtfModSpec);
    txtfBarCode = line("txtfBarCode", "|save|");
    put(0, 2, caption("资产条码", "Barcode"), txtfBarCode);
    cmbfAssetType = combo("cmbfAssetType", "|save|sn|");
    put(0, 3, caption("资产类型", "Assets Type"), cmbfAssetType);

    // Row 2: site, keeper, department, and the attribute or the order number.
    uclStorageSite1 = new uclButtonTextBox(Frame2);
    uclStorageSite1->setObjectName(QStringLiteral("uclStorageSite1"));
    uclStorageSite1->setProperty("Tag", QStringLiteral("|save|"));
    put(1, 0, caption("存放地点", "Location"), uclStorageSite1);
    uclKeeperSelect1 = new uclKeeperSelect(Frame2);
    uclKeeperSelect1->setObjectName(QStringLiteral("uclKeeperSelect1"));
    uclKeeperSelect1->setProperty("Tag", QStringLiteral("|save|"));
    put(1, 1, assets ? caption("保管员", "Depositary") : QStringLiteral("保 管 员"), uclKeeperSelect1);
    uclDepartmentSelect1 = new uclButtonTextBox(Frame2);
    uclDepartmentSelect1->setObjectName(QStringLiteral("uclDepartmentSelect1"));
    uclDepartmentSelect1->setProperty("Tag", QStringLiteral("|save|"));
    put(1, 2, caption("使用部门", "Department"), uclDepartmentSelect1);
    // Only one branch runs, so the pointers of the other panel's inputs stay null from the header.
    // Code that uses cmbExtend, txtExtend or txtfPurchaseNo in both panels has to test for that,
    // as inputs() does.
    if (assets) {
        auto* extend = new QWidget(Frame2);
        auto* extendRow = new QHBoxLayout(extend);
        extendRow->setContentsMargins(0, 0, 0, 0);
        cmbExtend = combo("cmbExtend", "|save|extend|");
        cmbExtend->setParent(extend);
        txtExtend = line("txtExtend", "");
        txtExtend->setParent(extend);
        extendRow->addWidget(cmbExtend, 1);
        extendRow->addWidget(new QLabel(QStringLiteral("="), extend));
        extendRow->addWidget(txtExtend, 1);
        put(1, 3, QStringLiteral("扩展属性"), extend);
    } else {
        txtfPurchaseNo = line("txtfPurchaseNo", "|save|");
        put(1, 3, QStringLiteral("定单号"), txtfPurchaseNo);
    }

    // Row 3: use status and the date range.
    cmbfUseStatus = combo("cmbfUseStatus", "|save|sn|");
    put(2, 0, caption("使用状态", "Status"), cmbfUseStatus);
    auto* range = new QWidget(Frame2);
    auto* rangeRow = new QHBoxLayout(range);
    rangeRow->setContentsMargins(0, 0, 0, 0);
    DTPicker1 = new QDateEdit(range);
    DTPicker1->setObjectName(QStringLiteral("DTPicker1"));
    DTPicker2 = new QDateEdit(range);
    DTPicker2->setObjectName(QStringLiteral("DTPicker2"));
    // The will-quit panel shows year and month only. SearchDate1() and SearchDate2() still return
    // a full date with a day, whichever format is on screen.
    const QString format = assets ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM");
    for (QDateEdit* d : {DTPicker1, DTPicker2}) {
        d->setDisplayFormat(format);
        d->setCalendarPopup(true);
    }
    const QDate today = QDate::currentDate();
    if (assets) {
        // The asset range starts 30 days back: opened on 31 March it runs from 1 March to 31
        // March.
        DTPicker1->setDate(today.addDays(-30));
        DTPicker2->setDate(today);
    } else {
        // Both ends start on the first of the current month, so the day that the format hides has
        // a known value: on 17 May both hold 1 May.
        DTPicker1->setDate(QDate(today.year(), today.month(), 1));
        DTPicker2->setDate(QDate(today.year(), today.month(), 1));
    }
    chkDate = new QCheckBox(assets ? caption("日期生效", "Inure Date") : QStringLiteral("日期生效"), range);
    chkDate->setObjectName(QStringLiteral("chkDate"));
    chkDate->setChecked(true);
    // In the will-quit panel the box stays checked and the user can't clear it, so its date range
    // remains switched on.
    chkDate->setEnabled(assets);
    rangeRow->addWidget(DTPicker1);
    rangeRow->addWidget(new QLabel(QStringLiteral("--"), range));
    rangeRow->addWidget(DTPicker2);
    rangeRow->addWidget(chkDate);
    rangeRow->addStretch();
    grid->addWidget(new QLabel(assets ? caption("购置日期", "Purchase Date") : QStringLiteral("到期日期"), Frame2), 2, 2);
    // Spans grid columns 3 to 7, the rest of the row after the status field and the date label,
    // since the range holds two dates and a check box.
    grid->addWidget(range, 2, 3, 1, 5);

    // Inputs that lie below the panel's height in the design: created with their
    // captions but never seen, so they stay empty and add no term.
    const struct {
        const char* caption;
        const char* name;
        const char* tag;
        bool combo;
    } offPanel[] = {
        {"分类代码", "txtfStyleNo", "", false},           {"资产编号", "txtfSerial", "|save|", false},
        {"发    票", "txtfInvoice", "|save|", false},      {"供 应 商", "txtfSupply", "|save|", false},
        {"资产原值", "txtfMoney", "|save|num|", false},    {"入帐编号", "txtfAccountNo", "|save|", false},
        {"目前状态", "cmbfStatusFlag", "|save|sn|", true}, {"购入方式", "cmbfPurchaseName", "", true},
    };
    for (const auto& input : offPanel) {
        auto* label = new QLabel(QString::fromUtf8(input.caption), Frame2);
        // The label name swaps the three-letter prefix of the input: txtfStyleNo gives
        // lblfStyleNo.
        label->setObjectName(QStringLiteral("lbl") + QString::fromLatin1(input.name).mid(3));
        label->hide();
        // No member keeps these boxes; they can be reached only as children of Frame2, by object
        // name, and inputs() doesn't read them.
        QWidget* box = input.combo ? static_cast<QWidget*>(combo(input.name, input.tag))
                                   : static_cast<QWidget*>(line(input.name, input.tag));
        box->hide();
    }

    // Connected after the box was first checked, so the constructor sends nothing through here;
    // the pickers start enabled, which already matches. The later setChecked(false) in
    // outFFInitMe() does pass through and disables both dates.
    connect(chkDate, &QCheckBox::toggled, this, [this](bool on) {
        DTPicker1->setEnabled(on);
        DTPicker2->setEnabled(on);
    });
    connect(cmdSearchClass, &QToolButton::clicked, this, &AssetQueryPanel::PickCategory);
    connect(uclStorageSite1, &uclButtonTextBox::ButtonClick, this, [this] {
        // The stored id goes in as the preset, and both id and name of the answer are written
        // back, so the box doesn't mix the id of one site with the name of another.
        const TreePickResult r = OpenTreePicker(TreeKind::StoreSite, uclStorageSite1->TextID(), this);
        uclStorageSite1->setTextID(r.id);
        uclStorageSite1->setTextName(r.name);
    });
    connect(uclDepartmentSelect1, &uclButtonTextBox::ButtonClick, this, [this] {
        const TreePickResult r = OpenTreePicker(TreeKind::Department, uclDepartmentSelect1->TextID(), this);
        uclDepartmentSelect1->setTextID(r.id);
        uclDepartmentSelect1->setTextName(r.name);
    });
    SetFrameBackColor(Frame2);
    SetCheckBoxBackColor(chkDate);
}

// Refills both code lists from empty, so a repeated call doesn't double the entries. The position
// of an entry is what inputs() passes on, not its text, so the order must stay the same in both
// languages and match what AssetQueryBuilder expects.
void AssetQueryPanel::fillCodeLists()
{
    const bool assets = kind_ == AssetQueryKind::Assets;
    const QString marker = IsEnglish ? QStringLiteral("[Temp]") : QStringLiteral("[空]");
    cmbfUseStatus->clear();
    cmbfUseStatus->addItems({marker, Tr2("正常使用", "Normal"), Tr2("维修中", "Repairing"), Tr2("已报废", "Bad")});
    cmbfAssetType->clear();
    cmbfAssetType->addItems({marker, Tr2("主资产", "Main Asset"), Tr2("附资产", "Attach Asset"), Tr2("部件", "Component")});
    if (assets) {
        // Added last, at index 4, so the first four entries keep the same positions in both
        // panels.
        cmbfAssetType->addItem(Tr2("带附资产或部件的主资产", "Main Asset With Attach or Component"));
        cmbfUseStatus->setCurrentIndex(1);
        cmbfAssetType->setCurrentIndex(1);
    } else {
        // Filling an empty combo box selects its first entry, so the will-quit panel has to clear
        // the choice explicitly. inputs() later reads -1 as 0, the position of the marker entry.
        cmbfUseStatus->setCurrentIndex(-1);
        cmbfAssetType->setCurrentIndex(-1);
    }
}

// Call it once the panel exists and before the first query. It resets the code lists and the
// keeper box and, in the asset panel, switches the date range off; the other texts, the two tree
// boxes and the dates keep their content.
void AssetQueryPanel::outFFInitMe()
{
    fillCodeLists();
    uclKeeperSelect1->outFFInitMe();
    if (kind_ == AssetQueryKind::Assets)
        chkDate->setChecked(false);
}

AssetQueryInputs AssetQueryPanel::inputs() const
{
    AssetQueryInputs in;
    in.styleId = txtfStyleId->text();
    in.modSpec = txtfModSpec->text();
    in.barCode = txtfBarCode->text();
    // No selection gives index -1, which is raised to 0, so an unselected list and the marker
    // entry look the same to the builder. The use status below is treated likewise.
    in.assetTypeIndex = std::max(0, cmbfAssetType->currentIndex());
    in.storeSiteId = uclStorageSite1->TextID();
    in.keeperId = uclKeeperSelect1->TextID();
    in.departId = uclDepartmentSelect1->TextID();
    if (cmbExtend) {
        in.extendLabel = cmbExtend->currentText();
        in.extendValue = txtExtend->text();
    }
    if (txtfPurchaseNo)
        in.purchaseNo = txtfPurchaseNo->text();
    in.useStatusIndex = std::max(0, cmbfUseStatus->currentIndex());
    // The dates are copied even when the range is off, so a reader of the snapshot must look at
    // dateOn before using them.
    in.dateOn = chkDate->isChecked();
    in.date1 = DTPicker1->date();
    in.date2 = DTPicker2->date();
    return in;
}

// Not const, because each call renews AssetTypeIsSpecial; the flag describes the last build, not
// the present state of the boxes. A build error is shown here, yet the condition is still
// returned, so a caller must check its error before running the terms.
AssetQueryCondition AssetQueryPanel::condition(const QString& qualifier)
{
    AssetQueryCondition c = AssetQueryBuilder::build(inputs(), kind_, MainConnection.get(), qualifier);
    AssetTypeIsSpecial = c.assetTypeIsSpecial;
    if (!c.error.isEmpty())
        ShowError(c.error, QString(), this);
    return c;
}

QString AssetQueryPanel::outFFRtnSqlSearchString()
{
    // Goes through condition(), so asking for the text alone also updates AssetTypeIsSpecial and
    // may show an error message.
    return condition().text;
}

QString AssetQueryPanel::SearchDate1() const
{
    return DTPicker1->date().toString(QStringLiteral("yyyy-MM-dd"));
}

QString AssetQueryPanel::SearchDate2() const
{
    return DTPicker2->date().toString(QStringLiteral("yyyy-MM-dd"));
}

bool AssetQueryPanel::chkDateValue() const
{
    return chkDate->isChecked();
}

void AssetQueryPanel::PickCategory()
{
    const TreePickResult r = OpenTreePicker(TreeKind::Category, txtfStyleId->text(), this);
    txtfStyleId->setText(r.id);
    txtfStyleName->setText(r.name);
    // The attribute labels belong to a category, so they are reloaded as soon as the id has
    // changed; this must follow the write to txtfStyleId, which the loader reads.
    if (kind_ == AssetQueryKind::Assets)
        LoadCategoryAttributes();
}

void AssetQueryPanel::LoadCategoryAttributes()
{
    if (!cmbExtend)
        return;
    // Cleared before the checks that follow, so an emptied category, a closed connection or a
    // failed query leaves no labels or value of the previous category behind.
    cmbExtend->clear();
    txtExtend->clear();
    if (txtfStyleId->text().isEmpty() || !MainConnection)
        return;
    Recordset rs = MainConnection->query(QStringLiteral("SELECT fExtendDscp FROM tStyleExtendDscp WHERE fStyleId = ? "
                                                        "ORDER BY fid"),
                                         {txtfStyleId->text()});
    if (!rs.isOpen()) {
        ShowError(rs.error(), QString(), this);
        return;
    }
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        cmbExtend->addItem(rs.text(0));
    // Leaves no label chosen after loading, so inputs() returns an empty extendLabel until the
    // user picks one.
    cmbExtend->setCurrentIndex(-1);
}

} // namespace temvora
