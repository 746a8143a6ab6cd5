// The asset entry form: building the window, its operations on the editor kit,
// the step navigation through the four tabs, the copy grids of a batch and the
// live value recalculation.
#include "assets/forms/frm_Bus_AssetsStockNew.h"

#include "register/DepreciationMonths.h"
#include "formkit/Theme.h"
#include "register/ExtendAttributes.h"
#include "register/TagBinding.h"
#include "assets/forms/AssetPicturesTab.h"
#include "assets/forms/AttachedAssetsTab.h"
#include "basedata/TreePickResult.h"
#include "controls/ComboPicker.h"
#include "controls/ProgressSession.h"
#include "controls/TAVIXuclDataSelect.h"
#include "controls/uclAssetStatusSelect.h"
#include "controls/uclKeeperSelect.h"
#include "controls/uclManufacturerSelect.h"
#include "controls/uclProgressWithCaption.h"
#include "controls/uclSupplierSelect.h"
#include "controls/uclUseOfAssetSelect.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "core/NumberText.h"
#include "core/ResText.h"
#include "core/SystemSettings.h"
#include "formkit/ControlsByTag.h"
#include "formkit/EditorForm.h"
#include "formkit/FormKeys.h"
#include "formkit/FormRegistry.h"
#include "formkit/FormResize.h"
#include "grid/SpreadGrid.h"
#include "labels/LabelPrintWindow.h"
#include "search/frm_Comm_PowerSearchNew.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace temvora {

namespace {

// The bars are part of the word as it stands in a Tag, where neighbouring words share one, as in
// |save|enabled|cls|. The Tag is how clearing, enabling and copying to the record find their
// controls, so a new field takes part in these only through its words.
const QString kCls = QStringLiteral("|cls|");
const QString kEnabled = QStringLiteral("|enabled|");
const QColor kGrey(224, 224, 224);

// Holds the one replaceable tree picker of the whole program, made on first use and empty until
// SetTreePicker() fills it. It is handed out by reference so that SetTreePicker() can assign to
// it.
frm_Bus_AssetsStockNew::TreePicker& treePicker()
{
    static frm_Bus_AssetsStockNew::TreePicker picker;
    return picker;
}

// All four picked fields come through here. An installed picker takes the whole call with the same
// arguments; with none installed the PickTreeNode() dialog is asked.
TreePickResult pickTree(TreeKind kind, const QString& presetId, QWidget* parent, const QString& findText)
{
    if (treePicker())
        return treePicker()(kind, presetId, parent, findText);
    return PickTreeNode(kind, presetId, parent, findText);
}

// Changes the look only. A grey box still takes input unless the caller also makes it read-only or
// disabled, as each caller here does.
void setGrey(QWidget* box)
{
    QPalette p = box->palette();
    p.setColor(QPalette::Base, kGrey);
    box->setPalette(p);
}

// Names a fresh control and hands the same pointer back, so creating, naming and storing fit in
// one expression. The object name is the key by which the rest of the form finds the control with
// findChild(); a renamed control must be renamed at those places too. An empty tag sets no Tag at
// all.
template <typename T>
T* named(T* w, const QString& name, const QString& tag = {})
{
    w->setObjectName(name);
    if (!tag.isEmpty())
        w->setProperty("Tag", tag);
    return w;
}

// A label whose caption is the table text of its id when it has one.
QLabel* caption(QWidget* parent, const QString& name, const QString& text, int resourceId = 0)
{
    auto* l = named(new QLabel(text, parent), name);
    // The id is written in brackets, for example [20202]. Captions that already chose their
    // language through Tr2 come with id 0 and get no Tag.
    if (resourceId > 0)
        l->setProperty("Tag", QStringLiteral("[%1]").arg(resourceId));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

} // namespace

// Hands back the picker that was installed before, so a caller can put it back afterwards.
// Installing an empty one brings PickTreeNode() into use again.
frm_Bus_AssetsStockNew::TreePicker frm_Bus_AssetsStockNew::SetTreePicker(TreePicker picker)
{
    TreePicker previous = treePicker();
    treePicker() = std::move(picker);
    return previous;
}

// Sets up the window without reading any data; that waits for load() on the first show, when the
// opener has filled the inPP members. buildForm() has to come first, because the kit hooks, the
// tool tips and connectSignals() all work on controls it creates.
frm_Bus_AssetsStockNew::frm_Bus_AssetsStockNew(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_Bus_AssetsStockNew"));
    setWindowTitle(Tr2("资产新增", "Assets Addition"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    buildForm();
    // No toolbar of standard keys: the keys follow the mode table, and the three
    // command buttons of this form work in every state.
    kit_ = new EditorForm(this, nullptr, EditorForm::KeySet::CodeTable);
    // Each hook answers whether its operation went through; false refuses it, as when an entry
    // test fails in saveEntry() or the operator declines a question.
    kit_->onAdd = [this] { return startAdd(); };
    kit_->onEdit = [this] { return !inPPIsReadOnly; };
    kit_->onSave = [this] { return saveEntry(); };
    kit_->onCancel = [this] { return cancelEntry(); };
    kit_->onDelete = [this] { return deleteEntry(); };
    // The operator has already agreed to leave here, so the kit's own question about closing
    // during an edit is switched off before the window goes; otherwise the operator could be asked
    // twice.
    kit_->onExit = [this] {
        if (!ConfirmExit(this))
            return false;
        kit_->setConfirmCloseWhileEditing(false);
        return true;
    };
    connect(kit_, &EditorForm::modeChanged, this, &frm_Bus_AssetsStockNew::afterModeChange);
    ShowKeysInToolTips(Toolbar1, {{QStringLiteral("save"), CtrlKey(Qt::Key_Return)},
                                  {QStringLiteral("exit"), CtrlKey(Qt::Key_End)}});
    // The fields stand open until the load: whatever an opener disables before
    // showing the window is then known to be its doing, and stays so.
    SetControlsByTag(this, TagEnable, kEnabled, true);
    // Comes after buildForm() because it looks its controls up by name and uses most of them
    // without a null test.
    connectSignals();
    SetDesignSize(this, QSize(1180, 760));
}

frm_Bus_AssetsStockNew::~frm_Bus_AssetsStockNew() = default;

// --- building ---------------------------------------------------------------------------

QLineEdit* frm_Bus_AssetsStockNew::addLineEdit(const QString& name, const QString& tag, const QString& dataField,
                                               int maxBytes)
{
    // The box is made without a parent; the layout it is added to gives it one. DataField and
    // MaxLength are dynamic properties for code that reads them by name: QLineEdit's own maxLength
    // is spelled differently and stays as it was. An empty dataField or a maxBytes of 0 leaves the
    // property out.
    auto* e = named(new QLineEdit, name, tag);
    if (!dataField.isEmpty())
        e->setProperty("DataField", dataField);
    if (maxBytes > 0)
        e->setProperty("MaxLength", maxBytes);
    e->setMinimumWidth(110);
    return e;
}

// Builds the window from top to bottom: toolbars, add type, then the four tabs. Runs once from the
// constructor, before kit_ exists, so nothing in here may start an operation or change the mode.
void frm_Bus_AssetsStockNew::buildForm()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 4, 6, 6);
    root->setSpacing(4);

    // The command and step toolbars, side by side.
    auto* frame3 = named(new QWidget(this), QStringLiteral("Frame3"), QStringLiteral("#width#top"));
    auto* bars = new QHBoxLayout(frame3);
    bars->setContentsMargins(0, 0, 0, 0);
    Toolbar1 = named(new QToolBar(frame3), QStringLiteral("Toolbar1"), QStringLiteral("#top#left"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The key ties a button to its branch in the actionTriggered handler of connectSignals(). A
    // command added here without a branch there shows a button that does nothing.
    const struct {
        const char* key;
        const char* caption;
        int id;
    } commands[] = {{"barcodeprint", "打印", 30412}, {"save", "保存", 30403}, {"exit", "退出", 30406}};
    for (const auto& c : commands) {
        QAction* a = Toolbar1->addAction(QString::fromUtf8(c.caption));
        a->setObjectName(QLatin1String(c.key));
        a->setProperty("Key", QLatin1String(c.key));
        a->setProperty("Tag", QStringLiteral("[%1]").arg(c.id));
    }
    Toolbar2 = named(new QToolBar(frame3), QStringLiteral("Toolbar2"), QStringLiteral("#top"));
    Toolbar2->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The two step actions are kept as members because load() and tabChanged() open and close them
    // by the position of the current tab.
    actPreview_ = Toolbar2->addAction(Tr2("上一条", "Previous"));
    actPreview_->setObjectName(QStringLiteral("preview"));
    actPreview_->setProperty("Key", QStringLiteral("preview"));
    actNext_ = Toolbar2->addAction(Tr2("下一条", "Next"));
    actNext_->setObjectName(QStringLiteral("next"));
    actNext_->setProperty("Key", QStringLiteral("next"));
    // The command and step buttons read as buttons, not as flat toolbar text.
    SetButtonToolbarLook(Toolbar1);
    SetButtonToolbarLook(Toolbar2);
    bars->addWidget(Toolbar1);
    bars->addSpacing(24);
    bars->addWidget(Toolbar2);
    bars->addStretch(1);
    root->addWidget(frame3);

    // The add type.
    Frame2 = named(new QGroupBox(QStringLiteral("请选择新增方式"), this), QStringLiteral("Frame2"),
                   QStringLiteral("#top[20224]"));
    auto* f2 = new QHBoxLayout(Frame2);
    f2->setContentsMargins(8, 2, 8, 4);
    optAddType[0] = named(new QRadioButton(QStringLiteral("单条新增"), Frame2), QStringLiteral("optAddType_0"),
                          QStringLiteral("[20222]"));
    optAddType[1] = named(new QRadioButton(QStringLiteral("批量新增"), Frame2), QStringLiteral("optAddType_1"),
                          QStringLiteral("[20223]"));
    // Checked before connectSignals() runs, so this does not call ShowAddTypeLayout() yet; load()
    // does that once the copy count is known.
    optAddType[0]->setChecked(true);
    auto* statusLabel = caption(Frame2, QStringLiteral("lblStatusFlag"), QStringLiteral("可用状态"), 20278);
    auto* cmbfStatusFlag = named(new QComboBox(Frame2), QStringLiteral("cmbfStatusFlag"));
    cmbfStatusFlag->setMinimumWidth(100);
    auto* txtfNumber = named(new QLineEdit(Frame2), QStringLiteral("txtfNumber"));
    txtfNumber->setProperty("MaxLength", 10);
    txtfNumber->setFixedWidth(70);
    auto* upDown = named(new QSpinBox(Frame2), QStringLiteral("UpDown1"));
    upDown->setRange(1, 32767);
    upDown->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    upDown->setFixedWidth(20);
    connect(upDown, &QSpinBox::valueChanged, txtfNumber,
            [txtfNumber](int v) { txtfNumber->setText(QString::number(v)); });
    // The copies come from the opener alone: this box is never read, so it is
    // not offered to the operator.
    txtfNumber->hide();
    upDown->hide();
    f2->addWidget(optAddType[0]);
    f2->addSpacing(16);
    f2->addWidget(optAddType[1]);
    f2->addSpacing(32);
    f2->addWidget(statusLabel);
    f2->addWidget(cmbfStatusFlag);
    f2->addSpacing(16);
    f2->addWidget(txtfNumber);
    f2->addWidget(upDown);
    f2->addStretch(1);
    root->addWidget(Frame2);

    // The pages are addressed by number elsewhere: 0 main asset, 1 attached assets, 2 barcodes, 3
    // serials. ShowAddTypeLayout() hides 2 and 3, and stepNext() and tabChanged() test for 0, so
    // the order of the addTab() calls below must stay.
    SSTab1 = named(new QTabWidget(this), QStringLiteral("SSTab1"), QStringLiteral("#width#height"));
    // Tabs change by the step buttons only.
    SSTab1->tabBar()->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without focus the tab bar takes no arrow keys either, which would otherwise leave the main
    // tab past the entry tests in stepNext().
    SSTab1->tabBar()->setFocusPolicy(Qt::NoFocus);

    // Tab 0: the main asset.
    auto* page0 = named(new QWidget, QStringLiteral("SSTab1_Page0"));
    auto* p0 = new QVBoxLayout(page0);
    p0->setContentsMargins(4, 4, 4, 4);
    p0->addWidget(buildBasicFrame());
    auto* lower = new QHBoxLayout;
    auto* frame5 = named(new QGroupBox(QStringLiteral("扩展属性（双击可编辑）"), page0), QStringLiteral("Frame5"),
                         QStringLiteral("#width#height[20226]"));
    auto* f5 = new QVBoxLayout(frame5);
    f5->setContentsMargins(4, 2, 4, 4);
    // The tag has neither save nor cls: ClearEntryForm() empties the cells itself, and
    // LoadRecordToExtendGrid() and SaveExtendGridToRecord() carry the values.
    fpSpread1 = named(new SpreadGrid(frame5), QStringLiteral("fpSpread1"), QStringLiteral("#width#height|enabled|"));
    f5->addWidget(fpSpread1);
    auto* frame4 = named(new QGroupBox(QStringLiteral("资产备注（200字以内）"), page0), QStringLiteral("Frame4"),
                         QStringLiteral("#width#height[20225]"));
    auto* f4 = new QVBoxLayout(frame4);
    f4->setContentsMargins(4, 2, 4, 4);
    txtfRemark = named(new QPlainTextEdit(frame4), QStringLiteral("txtfRemark"),
                       QStringLiteral("#width#height|save|enabled|cls|"));
    // QPlainTextEdit has no length limit of its own, so the limit is only noted here as a
    // property.
    txtfRemark->setProperty("MaxLength", 200);
    txtfRemark->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    f4->addWidget(txtfRemark);
    Frame6 = new AssetPicturesTab(AssetPicturesTab::Host::EntryForm, page0);
    lower->addWidget(frame5, 3);
    lower->addWidget(frame4, 2);
    lower->addWidget(Frame6, 3);
    p0->addLayout(lower, 1);
    SSTab1->addTab(page0, Tr2("主资产", "(1)Main Asset Info"));

    // Tab 1: attached assets and components.
    auto* page1 = named(new QWidget, QStringLiteral("SSTab1_Page1"));
    auto* p1 = new QVBoxLayout(page1);
    p1->setContentsMargins(4, 4, 4, 4);
    attachTab = new AttachedAssetsTab(page1);
    // The tab works on the form's own collection, not on a list of its own. The main asset is item
    // 1 and the attached records follow it, so one SaveAssetEntry() call receives them all.
    attachTab->setCollection(&collection_);
    // Gives a record of the tab as many copies as the main asset has. The count and the batch
    // state are read at the time of the call, and origins_ is the same list PrepareMainRecord()
    // and FillCopyGrids() use.
    attachTab->setCopySizer([this](cls_Bus_AssetsStockPro& record) {
        QString error;
        if (!SizeCopySet(record, GetCopyCount(), isBatch(), &origins_, &error))
            ShowError(error, QString(), this);
    });
    p1->addWidget(attachTab);
    SSTab1->addTab(page1, Tr2("附资产", "(2)Attach Asset Info"));

    // Tabs 2 and 3: the barcodes and serials of the copies.
    auto* page2 = named(new QWidget, QStringLiteral("SSTab1_Page2"));
    auto* p2 = new QVBoxLayout(page2);
    // Has no enabled word, unlike the serial grid below: barcodes are only shown here, and
    // FillCopyGrids() locks every cell it fills.
    fpsBarcode = named(new SpreadGrid(page2), QStringLiteral("fpsBarcode"), QStringLiteral("#width#height"));
    p2->addWidget(fpsBarcode);
    SSTab1->addTab(page2, Tr2("条码信息(自动产生)", "(3)Barcode Info(Auto Fill)"));
    auto* page3 = named(new QWidget, QStringLiteral("SSTab1_Page3"));
    auto* p3 = new QVBoxLayout(page3);
    fpsSerial =
        named(new SpreadGrid(page3), QStringLiteral("fpsSerial"), QStringLiteral("#width#height|save|enabled|cls|"));
    p3->addWidget(fpsSerial);
    SSTab1->addTab(page3, Tr2("序号信息", "(4)SN Info"));
    root->addWidget(SSTab1, 1);

    // Lies on the dialog outside the layout, so it can cover the other controls during a save;
    // resizeEvent() gives it its place.
    uclProgressWithCaption1 = named(new uclProgressWithCaption(this), QStringLiteral("uclProgressWithCaption1"));
    uclProgressWithCaption1->setCaption(Tr2("正在保存，请稍候...", "Now saving data,please wait..."));
    uclProgressWithCaption1->hide();
}

// Builds the field block of the main asset, four label and field pairs to a line. The frame is
// returned without a parent; adding it to the page layout gives it one. Most fields are not kept
// as members but found again by object name.
QWidget* frm_Bus_AssetsStockNew::buildBasicFrame()
{
    Frame1 = named(new QGroupBox(QStringLiteral("资产信息")), QStringLiteral("Frame1"), QStringLiteral("[20229]"));
    auto* grid = new QGridLayout(Frame1);
    grid->setContentsMargins(8, 4, 8, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(5);
    // Only the odd columns stretch. They hold the fields, so the labels in the even columns keep
    // their natural width.
    for (int c = 0; c < 4; ++c)
        grid->setColumnStretch(c * 2 + 1, 1);

    int slot = 0;
    auto place = [&](QLabel* label, QWidget* field, int at = -1) {
        const int s = at >= 0 ? at : slot++;
        label->setParent(Frame1);
        grid->addWidget(label, s / 4, (s % 4) * 2);
        grid->addWidget(field, s / 4, (s % 4) * 2 + 1);
    };
    // A name box filled by a picker button, with its hidden id box.
    auto pickerField = [&](const QString& column, const QString& idName, const QString& button, QLineEdit** nameOut) {
        // The name box is built from the column, so fStyle gives txtfStyleName, the name that
        // connectSignals() and the picker methods look for.
        auto* holder = new QWidget(Frame1);
        auto* h = new QHBoxLayout(holder);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(2);
        auto* name =
            addLineEdit(QStringLiteral("txt") + column + QStringLiteral("Name"), QStringLiteral("|enabled|cls|"));
        // Read-only, because the text must belong to the id beside it. What the operator types
        // goes to the picker as search text instead, through PickOnTyping().
        name->setReadOnly(true);
        // The hidden id is what is saved and what the entry tests look at; the visible name
        // carries no save word.
        auto* id = addLineEdit(idName, QStringLiteral("|save|cls|"));
        id->hide();
        auto* b = named(new QToolButton(holder), button, QStringLiteral("|enabled|"));
        b->setText(QStringLiteral("..."));
        b->setCursor(Qt::PointingHandCursor);
        h->addWidget(name, 1);
        h->addWidget(id);
        h->addWidget(b);
        if (nameOut)
            *nameOut = name;
        return holder;
    };
    auto comboPicker = [&](ComboPicker* p, const QString& name, const QString& tagId) {
        p->setParent(Frame1);
        named(p, name, QStringLiteral("|save|enabled|cls|"));
        p->setTagID(tagId);
        p->setMinimumWidth(110);
        return p;
    };
    auto dateBox = [&](const QString& name) {
        auto* d = named(new TAVIXuclDataSelect(Frame1), name, QStringLiteral("|save|enabled|cls|"));
        d->setMinimumWidth(110);
        return d;
    };

    QLineEdit* nameBox = nullptr;
    place(caption(Frame1, QStringLiteral("lblfStyleName"), QStringLiteral("分类名称"), 20202),
          pickerField(QStringLiteral("fStyle"), QStringLiteral("txtfStyleID"), QStringLiteral("imgSearchClass"),
                      &nameBox));
    nameBox->setProperty("Tag", QStringLiteral("|enabled|cls|"));
    place(caption(Frame1, QStringLiteral("lblfModSpec"), QStringLiteral("资产名称"), 20203),
          addLineEdit(QStringLiteral("txtfModSpec"), QStringLiteral("|save|enabled|cls|"), {}, 25));
    place(caption(Frame1, QStringLiteral("lblfStoreSiteName"), QStringLiteral("存放地点"), 20204),
          pickerField(QStringLiteral("fStoreSite"), QStringLiteral("txtfStoreSiteID"),
                      QStringLiteral("imgSearchStoreSite"), nullptr));
    place(caption(Frame1, QStringLiteral("lblfDepartName"), QStringLiteral("使用部门"), 20205),
          pickerField(QStringLiteral("fDepart"), QStringLiteral("txtfDepartId"), QStringLiteral("imgSearchDepartment"),
                      nullptr));
    place(caption(Frame1, QStringLiteral("lblfPropertyRightName"), QStringLiteral("产权单位"), 20220),
          pickerField(QStringLiteral("fPropertyRight"), QStringLiteral("txtfPropertyRightId"),
                      QStringLiteral("imgSearchPropertyRight"), nullptr));
    place(caption(Frame1, QStringLiteral("lblfOrderDate"), QStringLiteral("购入日期"), 20206),
          dateBox(QStringLiteral("dtpfOrderDate")));
    place(caption(Frame1, QStringLiteral("lblfAccountDate"), QStringLiteral("入帐日期"), 20210),
          dateBox(QStringLiteral("dtpfAccountDate")));
    {
        auto* holder = new QWidget(Frame1);
        auto* h = new QHBoxLayout(holder);
        h->setContentsMargins(0, 0, 0, 0);
        // The operator sees the names; the hidden list beside it holds the ids and is the one with
        // the save word. connectSignals() keeps both on the same index, so the two must be filled
        // in the same order.
        auto* modeName = named(new QComboBox(holder), QStringLiteral("cmbfPurchaseModeName"),
                               QStringLiteral("|clsnone|enabled|cls|"));
        auto* modeId = named(new QComboBox(holder), QStringLiteral("cmbfPurchaseId"), QStringLiteral("|save|cls|"));
        modeId->hide();
        h->addWidget(modeName, 1);
        h->addWidget(modeId);
        place(caption(Frame1, QStringLiteral("lblfPurchaseModeName"), QStringLiteral("购入方式"), 20207), holder);
    }
    place(caption(Frame1, QStringLiteral("lblfKeeperId"), QStringLiteral("保管人"), 20208),
          comboPicker(new uclKeeperSelect, QStringLiteral("uksKeeper"), QStringLiteral("dfkeeperID")));
    place(caption(Frame1, QStringLiteral("lblfActiveUserId"), QStringLiteral("使 用 人"), 20279),
          comboPicker(new uclKeeperSelect, QStringLiteral("uksActiveUser"), QStringLiteral("dfActiveUserID")));
    place(caption(Frame1, QStringLiteral("lblfUseOfAssetId"), QStringLiteral("资产用途"), 20232),
          comboPicker(new uclUseOfAssetSelect, QStringLiteral("uksUseOfAsset"), QStringLiteral("dfUseOfAssetID")));
    place(caption(Frame1, QStringLiteral("lblfAssetStatusId"), QStringLiteral("当前状态"), 20233),
          comboPicker(new uclAssetStatusSelect, QStringLiteral("uksAssetStatus"), QStringLiteral("dfAssetStatusID")));
    place(caption(Frame1, QStringLiteral("lblfManufId"), QStringLiteral("生 产 商"), 20280),
          comboPicker(new uclManufacturerSelect, QStringLiteral("uclManufacturerSelect"), QStringLiteral("dfManufId")));
    {
        auto* holder = new QWidget(Frame1);
        auto* h = new QHBoxLayout(holder);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(
            comboPicker(new uclSupplierSelect, QStringLiteral("uclSupplierSelect"), QStringLiteral("dfSupplierId")), 1);
        // Hidden, but with the tag words of an open field, so the handling by tag treats it like
        // one.
        auto* supply = addLineEdit(QStringLiteral("txtfSupply"), QStringLiteral("|save|enabled|cls|"), {}, 20);
        supply->hide();
        h->addWidget(supply);
        place(caption(Frame1, QStringLiteral("lblfSupplierId"), QStringLiteral("供应商"), 20216), holder);
    }
    place(caption(Frame1, QStringLiteral("lblfSpecMod"), QStringLiteral("规格型号"), 30204),
          addLineEdit(QStringLiteral("txtfSpecMod"), QStringLiteral("|save|enabled|cls|"), {}, 200));
    place(caption(Frame1, QStringLiteral("lblfoldAssetId"), QStringLiteral("资产原编码"), 20270),
          addLineEdit(QStringLiteral("txtfoldAssetId"), QStringLiteral("|save|enabled|cls|"), {}, 50));
    const QString numTag = QStringLiteral("|num|save|enabled|cls|");
    place(caption(Frame1, QStringLiteral("lblfMoney"), QStringLiteral("资产原值"), 20209),
          addLineEdit(QStringLiteral("txtfMoney"), numTag, QStringLiteral("3"), 10));
    place(caption(Frame1, QStringLiteral("lblfRemain"), QStringLiteral("残值率"), 20212),
          addLineEdit(QStringLiteral("txtfRemain"), numTag, QStringLiteral("3"), 10));
    place(caption(Frame1, QStringLiteral("lblfFixYears"), QStringLiteral("使用年限"), 20218),
          addLineEdit(QStringLiteral("txtfFixYears"), numTag, QStringLiteral("4"), 3));
    // A result of recalculate(), so it carries no enabled word and a change of mode does not open
    // it. It is read-only, and its save word still brings it into the record.
    auto* monthly = addLineEdit(QStringLiteral("txtfMonthDepreciation"), QStringLiteral("|num|save|cls|"), {}, 10);
    monthly->setReadOnly(true);
    setGrey(monthly);
    place(caption(Frame1, QStringLiteral("lblfMonthDepreciation"), QStringLiteral("月折旧"), 20213), monthly);
    // Net value and remaining months are proposed by recalculate() but stay open for the operator
    // to change. The save does not compute them again, so a typed value stands unless the value,
    // rate or life changes after it.
    auto* nav = addLineEdit(QStringLiteral("txtfNAV"), numTag, QStringLiteral("3"), 10);
    nav->setToolTip(AssetNavTip());
    place(caption(Frame1, QStringLiteral("lblCaption_7"), QStringLiteral("资产净值"), 20228), nav);
    auto* remainMonth = addLineEdit(QStringLiteral("txtfRemainMonth"), numTag, QStringLiteral("3"), 10);
    remainMonth->setToolTip(AssetRemainMonthTip());
    place(caption(Frame1, QStringLiteral("lblCaption_11"), QStringLiteral("剩余月份"), 20235), remainMonth);
    // Shown only: without a save word it is not meant for the record, and without an enabled word
    // it stays closed in every mode.
    auto* total = addLineEdit(QStringLiteral("txtfTotalDepreciation"), QStringLiteral("|num|cls|"));
    total->setEnabled(false);
    setGrey(total);
    place(caption(Frame1, QStringLiteral("lblfTotalDepreciation"), QStringLiteral("累计折旧"), 20227), total);
    place(caption(Frame1, QStringLiteral("lblfInvoice"), QStringLiteral("发票编号"), 20214),
          addLineEdit(QStringLiteral("txtfInvoice"), QStringLiteral("|save|enabled|cls|"), {}, 50));
    place(caption(Frame1, QStringLiteral("lblfPurchaseNo"), QStringLiteral("采购编号"), 20217),
          addLineEdit(QStringLiteral("txtfPurchaseNo"), QStringLiteral("|save|enabled|cls|"), {}, 20));
    place(caption(Frame1, QStringLiteral("lblfService"), QStringLiteral("保修天数"), 20219),
          addLineEdit(QStringLiteral("txtfService"), numTag, QStringLiteral("3"), 10));
    place(caption(Frame1, QStringLiteral("lblfCycDays"), QStringLiteral("维修周期"), 20221),
          addLineEdit(QStringLiteral("txtfCycDays"), numTag, QStringLiteral("3"), 10));
    place(caption(Frame1, QStringLiteral("lblfBudgetYear"), QStringLiteral("年预算"), 20271),
          addLineEdit(QStringLiteral("txtfBudgetYear"), QStringLiteral("|save|enabled|cls|"), {}, 50));

    // The barcode box of a single copy and the copies box of a batch share a place.
    const int barcodeSlot = slot++;
    auto* barcode = addLineEdit(QStringLiteral("txtfBarCode"), QStringLiteral("|save|cls|"));
    barcode->setReadOnly(true);
    setGrey(barcode);
    place(caption(Frame1, QStringLiteral("lblfBarcode1"), QStringLiteral("资产条码"), 20211), barcode, barcodeSlot);
    // Has no tag words, so clearing the form by tag leaves the count standing. That matters
    // because saveEntry() reads this box to decide whether a batch number is needed.
    txtAddNum = addLineEdit(QStringLiteral("txtAddNum"), QString());
    txtAddNum->setReadOnly(true);
    setGrey(txtAddNum);
    QPalette blue = txtAddNum->palette();
    blue.setColor(QPalette::Text, Qt::blue);
    txtAddNum->setPalette(blue);
    place(caption(Frame1, QStringLiteral("Label1"), Tr2("新增批数", "Addition NO")), txtAddNum, barcodeSlot);
    place(caption(Frame1, QStringLiteral("lblfSerial1"), QStringLiteral("资产序号"), 20215),
          addLineEdit(QStringLiteral("txtfSerial"), QStringLiteral("|save|enabled|cls|"), {}, 20));
    // Filled by saveEntry() with the number the record got. ShowBatchInSearch() reads it from
    // here, so it may only be called after that.
    auto* batchNo = addLineEdit(QStringLiteral("txtfAddBatchNo"), QStringLiteral("|save|cls|"));
    batchNo->setReadOnly(true);
    setGrey(batchNo);
    place(caption(Frame1, QStringLiteral("lblCaption_0"), Tr2("登记批号", "RegistNo")), batchNo);
    {
        auto* trade =
            named(new QComboBox(Frame1), QStringLiteral("cmbfTradeType"), QStringLiteral("|save|enabled|cls|"));
        place(caption(Frame1, QStringLiteral("lblfTradeType"), QStringLiteral("贸易方式"), 20272), trade);
    }
    place(caption(Frame1, QStringLiteral("lblfRuntimeEnvironment"), QStringLiteral("运行环境"), 20273),
          addLineEdit(QStringLiteral("txtfRuntimeEnvironment"), QStringLiteral("|save|enabled|cls|"), {}, 50));
    place(caption(Frame1, QStringLiteral("lblfTemperature"), QStringLiteral("温  度"), 20274),
          addLineEdit(QStringLiteral("txtfTemperature"), QStringLiteral("|save|enabled|cls|"), {}, 10));
    place(caption(Frame1, QStringLiteral("lblfRelativeTemperature"), QStringLiteral("相对湿度"), 20275),
          addLineEdit(QStringLiteral("txtfRelativeTemperature"), QStringLiteral("|save|enabled|cls|"), {}, 10));
    {
        auto* holder = new QWidget(Frame1);
        auto* h = new QHBoxLayout(holder);
        h->setContentsMargins(0, 0, 0, 0);
        auto* user = addLineEdit(QStringLiteral("txtfUserName"), QStringLiteral("|save|cls|"));
        user->setEnabled(false);
        setGrey(user);
        auto* userId = addLineEdit(QStringLiteral("txtfUserID"), QStringLiteral("|save|cls|"));
        userId->hide();
        // Decides between new and stored: while this hidden box is empty, saveEntry() treats the
        // entry as new and deleteEntry() refuses. The save puts the id of the first copy in.
        auto* assetId = addLineEdit(QStringLiteral("txtfAssetId"), QStringLiteral("|cls|"));
        assetId->hide();
        h->addWidget(user, 1);
        h->addWidget(userId);
        h->addWidget(assetId);
        place(caption(Frame1, QStringLiteral("lblfUserName"), QStringLiteral("制 单 人"), 20277), holder);
    }
    auto* check = named(new QCheckBox(QStringLiteral("是否计量用设备"), Frame1), QStringLiteral("chkfIsCheckDevice"),
                        QStringLiteral("|save|enabled|cls|[20276]"));
    grid->addWidget(check, slot / 4, (slot % 4) * 2 + 1);
    return Frame1;
}

// Ties the named controls to the methods. Most lookups are used untested, so each name here must
// match the one given in buildForm() or buildBasicFrame().
void frm_Bus_AssetsStockNew::connectSignals()
{
    // Save and exit run through OprationIt() and so through the mode machine with its hooks.
    // Printing is no mode and is called directly.
    connect(Toolbar1, &QToolBar::actionTriggered, this, [this](QAction* a) {
        const QString key = a->property("Key").toString();
        if (key == QLatin1String("save"))
            OprationIt(ModeSave);
        else if (key == QLatin1String("exit"))
            OprationIt(ModeExit);
        else if (key == QLatin1String("barcodeprint"))
            printBarcode();
    });
    connect(actPreview_, &QAction::triggered, this, &frm_Bus_AssetsStockNew::stepPrevious);
    connect(actNext_, &QAction::triggered, this, &frm_Bus_AssetsStockNew::stepNext);
    // Each picked field opens its picker from its button, or from what is typed
    // into the field or onto the button (the picker then finds by it).
    const std::pair<const char*, const char*> pickedFields[] = {{"txtfStyleName", "imgSearchClass"},
                                                                {"txtfStoreSiteName", "imgSearchStoreSite"},
                                                                {"txtfDepartName", "imgSearchDepartment"},
                                                                {"txtfPropertyRightName", "imgSearchPropertyRight"}};
    // Runs in step with pickedFields: entry i here serves the name box and the button of entry i
    // there. A picked field added or moved in one list must be added or moved in the other.
    const std::function<void(const QString&)> pickers[] = {
        [this](const QString& typed) { pickCategory(typed); }, [this](const QString& typed) { pickStoreSite(typed); },
        [this](const QString& typed) { pickDepartment(typed); },
        [this](const QString& typed) { pickPropertyRight(typed); }};
    for (size_t i = 0; i < std::size(pickers); ++i) {
        auto* button = findChild<QToolButton*>(QLatin1String(pickedFields[i].second));
        // The picker is copied into the handler because the list is local and gone once this
        // method returns. A click passes no search text, so the whole tree is offered.
        connect(button, &QToolButton::clicked, this, [pick = pickers[i]] { pick(QString()); });
        PickOnTyping(button, pickers[i]);
        PickOnTyping(findChild<QLineEdit*>(QLatin1String(pickedFields[i].first)), pickers[i]);
    }
    // A change of the choice fires toggled on both buttons, once for the one going off and once
    // for the one coming on. Only the latter is acted on, so the layout is set once.
    for (QRadioButton* option : optAddType)
        connect(option, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                ShowAddTypeLayout();
        });
    // The purchase-mode pair moves in step by list index.
    auto* modeName = findChild<QComboBox*>(QStringLiteral("cmbfPurchaseModeName"));
    auto* modeId = findChild<QComboBox*>(QStringLiteral("cmbfPurchaseId"));
    // While the lists are being filled their lengths differ; only an index both
    // hold is passed on, once.
    auto follow = [](QComboBox* other) {
        // Also passes on -1, the empty choice, since that is below any count. The blocker keeps
        // the other list from answering back.
        return [other](int i) {
            if (i < other->count() && other->currentIndex() != i) {
                const QSignalBlocker quiet(other);
                other->setCurrentIndex(i);
            }
        };
    };
    connect(modeName, &QComboBox::currentIndexChanged, modeId, follow(modeId));
    connect(modeId, &QComboBox::currentIndexChanged, modeName, follow(modeName));

    // textChanged fires for texts set by code as well. That is wanted when pickCategory() fills in
    // rate and life, and it is why clearing and loading the form set suspendRecalc_ first.
    const struct {
        const char* name;
        AssetValueChange change;
    } sources[] = {{"txtfMoney", AssetValueChange::Money},
                   {"txtfRemain", AssetValueChange::Remain},
                   {"txtfFixYears", AssetValueChange::FixYears}};
    for (const auto& s : sources) {
        const int change = int(s.change);
        connect(findChild<QLineEdit*>(QLatin1String(s.name)), &QLineEdit::textChanged, this,
                [this, change] { recalculate(change); });
    }
    // Watches the text box inside the date control, so the check runs on each change of the text,
    // typed or picked. Without such an inner box the month warning is simply not wired.
    if (auto* dateText = findChild<TAVIXuclDataSelect*>(QStringLiteral("dtpfAccountDate"))->findChild<QLineEdit*>())
        connect(dateText, &QLineEdit::textChanged, this, &frm_Bus_AssetsStockNew::accountDateChanged);
    // Connected once the pages exist, so the change to page 0 that comes with adding the first
    // page does not reach tabChanged().
    connect(SSTab1, &QTabWidget::currentChanged, this, &frm_Bus_AssetsStockNew::tabChanged);
    // Both signals lead to the same slot, which copies the cell's current text into the record;
    // being called twice for one edit changes nothing.
    connect(fpsSerial, &SpreadGrid::change, this, &frm_Bus_AssetsStockNew::serialEdited);
    connect(fpsSerial, &SpreadGrid::editModeOff, this, &frm_Bus_AssetsStockNew::serialEdited);
}

// --- lifecycle ---------------------------------------------------------------------------

void frm_Bus_AssetsStockNew::showEvent(QShowEvent* event)
{
    // The opener sets its inPP members between constructing and showing the window, so the first
    // show is the earliest time to load. Later shows keep what is on the form.
    QDialog::showEvent(event);
    if (!loaded_)
        load();
}

void frm_Bus_AssetsStockNew::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // At least 420 by 90 and centred: with a smaller size hint and a window 1180 wide, the panel
    // starts 380 from the left.
    const QSize s = uclProgressWithCaption1->sizeHint().expandedTo(QSize(420, 90));
    uclProgressWithCaption1->setGeometry((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height());
}

void frm_Bus_AssetsStockNew::keyPressEvent(QKeyEvent* event)
{
    // Esc belongs to the mode machine (cancel while adding or editing), never to
    // the dialog's own reject.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frm_Bus_AssetsStockNew::load()
{
    // Loads once. The flag is set before any work, so a show event that arrives while a message of
    // the load is open starts no second one.
    if (loaded_)
        return;
    loaded_ = true;
    // Off while the lists are filled, so no change coming from that computes values from a
    // half-built form.
    suspendRecalc_ = true;
    for (ComboPicker* picker : Frame1->findChildren<ComboPicker*>())
        picker->outFFInitMe();
    FillPurchaseModeCombos(this);
    LoadExtendAttributes(QString(), fpSpread1);
    // Fires toggled and so ShowAddTypeLayout(). From here on isBatch() is true, even when the
    // batch has one copy only.
    if (inPPBatch)
        optAddType[1]->setChecked(true);
    txtAddNum->setText(QString::number(GetCopyCount()));
    attachTab->setCopyCount(GetCopyCount());
    attachTab->setViewerMode(inPPIsReadOnly);
    suspendRecalc_ = false;

    // Notes what the opener disabled before the mode is set, because the mode change opens the
    // fields by their enabled word and the difference would be lost. The guarded pointers turn
    // null if a control goes away meanwhile.
    QList<QPointer<QWidget>> openerDisabled;
    for (QWidget* w : findChildren<QWidget*>())
        if (TagHasWord(TagOf(w), kEnabled) && w->testAttribute(Qt::WA_Disabled))
            openerDisabled << w;
    // The viewer takes the mode from the kit directly, without an operation. The form's own state
    // is still set to editing, so that the branch below reads the stored asset.
    if (inPPIsReadOnly) {
        kit_->setMode(ModeView);
        inPPFormOprClass = ModeEditing;
    } else {
        // Anything other than editing becomes an add, whose hook startAdd() empties the form and
        // sets the defaults. For an edit the hook only agrees; the record is read further down.
        OprationIt(inPPFormOprClass == ModeEditing ? ModeEditing : ModeAdding);
    }
    for (const QPointer<QWidget>& w : openerDisabled)
        if (w)
            w->setEnabled(false);
    if (inPPFormOprClass == ModeEditing) {
        collection_.Clear();
        // A failed read has shown its error already; only a missing asset is told here.
        if (!collection_.PowerLoadMe(inPPAssetID)
            && RecordExists(QStringLiteral("tAssetsStock"), QStringLiteral("fAssetId"), inPPAssetID) == false)
            ShowRecordNotFound(this);
        ShowMainRecord();
        // The add type of a stored asset is no longer a choice.
        Frame2->setEnabled(false);
    }
    // The order matters: both this and ShowBatchFields() set the barcode and serial fields, and
    // the later call wins. For a batch of one copy this call hides them because the batch option
    // is on, and the next shows them again because there is only one copy.
    ShowAddTypeLayout();
    ShowBatchFields(GetCopyCount());
    ShowNavFields();
    // The viewer gets none of the three commands, printing included. The step buttons sit on the
    // other toolbar and stay usable.
    if (inPPIsReadOnly) {
        for (QAction* a : Toolbar1->actions())
            a->setEnabled(false);
    }
    // The form opens on the first tab without a tab change, so tabChanged() has not closed this
    // button yet.
    actPreview_->setEnabled(false);
    // The entry starts in its category, the field the others follow from; typing
    // there opens its picker.
    if (auto* category = findChild<QLineEdit*>(QStringLiteral("txtfStyleName")); category && category->isEnabled())
        category->setFocus();
    else
        FocusFirstField(this);
}

int frm_Bus_AssetsStockNew::EntryState() const
{
    // The viewer browses a record opened for editing: its state is that of an edit.
    return kit_->mode() == ModeView ? ModeEditing : kit_->mode();
}

// Never below 1: an opener that sets nothing, zero or a negative number gets a single copy.
// saveEntry() relies on this when it takes the first copy.
int frm_Bus_AssetsStockNew::GetCopyCount() const { return inPPAddNum > 0 ? inPPAddNum : 1; }

// True by the chosen option or by the count alone, so one copy with the batch option still counts.
// The answer decides whether the barcodes come from the copy lists or are drawn at the save.
bool frm_Bus_AssetsStockNew::isBatch() const { return optAddType[1]->isChecked() || GetCopyCount() > 1; }

// --- operations ------------------------------------------------------------------------------

bool frm_Bus_AssetsStockNew::OprationIt(int code)
{
    // Lets through only codes from ModeAdding to ModeExit, so it depends on the numeric order of
    // the mode constants.
    if (code < ModeAdding || code > ModeExit)
        return false;
    const bool done = kit_->setMode(code);
    // Recorded only once the kit has agreed. A refused operation or an exit leaves the last state
    // standing, which recalculate() reads to tell an edit from the rest.
    if (done && code != ModeExit)
        inPPFormOprClass = code;
    return done;
}

bool frm_Bus_AssetsStockNew::startAdd()
{
    if (inPPIsReadOnly)
        return false;
    // A fresh entry never reuses records or ids of an earlier one.
    collection_.Clear();
    // Records, origins and noted deletions go together. A deletion left over here would be carried
    // out by the save of the next asset.
    origins_.clear();
    attachTab->clearPendingDeletes();
    attachTab->FillAttachGrid();
    // Set here already, although OprationIt() sets it again after the hook: ClearEntryForm() ends
    // with a recalculation that reads this state and must see an add, not the edit before it.
    inPPFormOprClass = ModeAdding;
    ClearEntryForm();
    // Only makes the record and its copies. The controls hold nothing but defaults yet and are
    // read when the main tab is left and at the save.
    return PrepareMainRecord(false);
}

bool frm_Bus_AssetsStockNew::cancelEntry()
{
    if (inPPIsReadOnly)
        return true; // a refused add of the viewer falls back here: nothing to clear
    if (!ConfirmCancel(this))
        return false;
    // Empties the controls only. The records stay in the collection until startAdd() clears them
    // for the next entry.
    ClearEntryForm();
    return true;
}

bool frm_Bus_AssetsStockNew::deleteEntry()
{
    if (inPPIsReadOnly)
        return false;
    // The hidden id is set only for a stored asset, so an entry not yet saved ends here without a
    // question.
    const QString assetId = findChild<QLineEdit*>(QStringLiteral("txtfAssetId"))->text().trimmed();
    if (assetId.isEmpty()) {
        ShowNoDataToDelete(this);
        return false;
    }
    if (!ConfirmDelete(this))
        return false;
    QString error;
    // In use or failed, the form keeps its contents and the refusal goes back to the kit; only a
    // real deletion reaches the clearing below.
    switch (DeleteAssetEntry(assetId, &error)) {
    case EntryDeleteResult::InUse:
        ShowDataInUse(QString(), this);
        return false;
    case EntryDeleteResult::Failed:
        ShowError(error, QString(), this);
        return false;
    case EntryDeleteResult::Deleted:
        break;
    }
    // Everything held in memory about the deleted asset goes, its noted attachment deletions
    // included, so that a later save on this form starts from nothing.
    collection_.Clear();
    origins_.clear();
    attachTab->clearPendingDeletes();
    attachTab->FillAttachGrid();
    ClearEntryForm();
    return true;
}

void frm_Bus_AssetsStockNew::afterModeChange(int mode)
{
    // The date boxes keep their text box apart from the widget's own state.
    const bool open = IsEditingMode(mode) && !inPPIsReadOnly;
    for (TAVIXuclDataSelect* date : findChildren<TAVIXuclDataSelect*>())
        if (TagHasWord(TagOf(date), kEnabled))
            date->setEnabled(open);
    // The question about adding more waits for this point, when the kit has finished its change to
    // the saved state. The flag comes from a successful saveEntry() and is taken back at once, so
    // one save asks once.
    if (mode != ModeSave || !pendingAfterSave_)
        return;
    pendingAfterSave_ = false;
    // A changed stored asset ends quietly; only a new one leads to the question.
    if (!savedNewEntry_)
        return;
    const MsgResult answer = ShowMessage(ResString(30633), AppTitle, MsgIcon::None, MsgButtons::YesNo);
    if (answer != MsgResult::Yes)
        return;
    // Go on adding: this window closes and the add-mode dialog opens again.
    close();
    // The mode dialog gets this window's parent, not this window, so it does not depend on a form
    // that has just closed. It is shown without waiting and deletes itself when closed.
    if (QWidget* modeDialog = FormRegistry::instance().create(QStringLiteral("frm_bus_AssetNewMode"), parentWidget())) {
        modeDialog->setAttribute(Qt::WA_DeleteOnClose);
        modeDialog->show();
    }
}

// --- the entry tests ---------------------------------------------------------------------

bool frm_Bus_AssetsStockNew::CheckEntryAction3()
{
    auto text = [this](const char* name) { return findChild<QLineEdit*>(QLatin1String(name))->text().trimmed(); };
    // Shows the message and returns false in every case, so a test can end with it in one
    // statement. The focus moves only to a field that was named and is enabled.
    auto refuse = [this](const QString& message, QWidget* focus = nullptr) {
        ShowMessage(message);
        if (focus && focus->isEnabled())
            focus->setFocus();
        return false;
    };
    // For the picked fields the hidden id is tested, not the visible name, since only the id is
    // stored. The tests run in this order and stop at the first failure, so the operator sees one
    // message at a time; stepNext() and saveEntry() both use them.
    if (text("txtfStyleID").isEmpty())
        return refuse(ResString(30629));
    if (text("txtfStoreSiteID").isEmpty())
        return refuse(Tr2("请选择正确的存放地点！", "Please input the CORRECT location!"),
                      findChild<QLineEdit*>(QStringLiteral("txtfStoreSiteName")));
    if (text("txtfModSpec").isEmpty())
        return refuse(ResString(30630));
    if (text("txtfDepartId").isEmpty())
        return refuse(Tr2("请选择使用部门！", "Please input department!"));
    if (text("txtfMoney").isEmpty())
        return refuse(ResString(30631));
    if (text("txtfRemain").isEmpty())
        return refuse(ResString(30632));
    if (text("txtfFixYears").isEmpty())
        return refuse(Tr2("请填写使用年限！", "Please input FixYears!"));
    // Months are compared as text, which needs MonthText() to put the year before a month of fixed
    // width. Only the month counts: on 10 May a date of 31 May passes and 1 June is refused.
    const QString thisMonth = MonthText(QDate::currentDate());
    const struct {
        const char* name;
        const char* zh;
    } dates[] = {{"dtpfAccountDate", "入帐日期大于当前月份！"}, {"dtpfOrderDate", "购入日期大于当前月份！"}};
    for (const auto& d : dates) {
        auto* box = findChild<TAVIXuclDataSelect*>(QLatin1String(d.name));
        // A text that is no date would be dropped by the save: refuse it here.
        if (box->dateState() == TAVIXuclDataSelect::DateState::Invalid)
            return refuse(TAVIXuclDataSelect::notADateMessage(box->text()), box);
        // Only a valid date is compared. A box that is neither invalid nor valid passes both
        // tests.
        if (box->dateState() == TAVIXuclDataSelect::DateState::Valid && MonthText(box->date()) > thisMonth)
            return refuse(IsEnglish ? QStringLiteral("Please check the date!") : QString::fromUtf8(d.zh), box);
    }
    return true;
}

// --- the form and the record -------------------------------------------------------------------

void frm_Bus_AssetsStockNew::ClearEntryForm()
{
    // Clearing the value, rate and life boxes one after another would otherwise start a
    // recalculation each time, from half-emptied fields.
    suspendRecalc_ = true;
    for (int row = 1; row <= fpSpread1->maxRows(); ++row)
        for (int col = 0; col <= fpSpread1->maxCols(); ++col)
            fpSpread1->setText(col, row, QString());
    SetControlsByTag(this, TagClear, kCls);
    // The pickers hold an id besides their text, so they are emptied through it.
    for (ComboPicker* picker : findChildren<ComboPicker*>())
        if (TagHasWord(TagOf(picker), kCls))
            picker->setTextID(QString());
    for (QCheckBox* box : Frame1->findChildren<QCheckBox*>())
        box->setChecked(false);
    // Dates go back to today, not to empty, so a fresh entry passes the date tests as it stands.
    for (TAVIXuclDataSelect* date : Frame1->findChildren<TAVIXuclDataSelect*>())
        date->setText(today());
    Frame6->clearSlots();
    // Must follow the clearing by tag, which would empty these boxes again. The monthly amount of
    // 0 stands only until the recalculation at the end.
    const struct {
        const char* name;
        const char* value;
    } defaults[] = {{"txtfFixYears", "4"},          {"txtfRemain", "0.1"},  {"txtfMoney", "0"},
                    {"txtfMonthDepreciation", "0"}, {"txtfCycDays", "365"}, {"txtfService", "30"},
                    {"txtfBudgetYear", "1"}};
    for (const auto& d : defaults)
        findChild<QLineEdit*>(QLatin1String(d.name))->setText(QLatin1String(d.value));
    // The user boxes carry the cls word and were just emptied, so the current user is entered
    // afresh for each new entry.
    findChild<QLineEdit*>(QStringLiteral("txtfUserName"))->setText(CurrentUserName);
    findChild<QLineEdit*>(QStringLiteral("txtfUserID"))->setText(CurrentUserId);
    fpsBarcode->setMaxRows(0);
    fpsSerial->setMaxRows(0);
    // Today's month counts as already warned about, because the account date was just set to
    // today.
    warnedMonth_ = MonthText(QDate::currentDate());
    // Without values of a stored asset to compare with, the next save computes the monthly amount
    // in any case.
    shownValues_.reset();
    // Has to be lifted before the two calls below, which would otherwise return without doing
    // anything.
    suspendRecalc_ = false;
    // The defaults run the recalculation once, as a typed change would.
    recalculate(int(AssetValueChange::FixYears));
    recalculate(int(AssetValueChange::Money));
}

void frm_Bus_AssetsStockNew::ShowMainRecord()
{
    // Null when nothing was read for the asset; the form then stays as it is.
    const AssetRecordPtr main = collection_.Item(1);
    if (!main)
        return;
    // A stored record is shown as it was stored: no recalculation while it loads.
    suspendRecalc_ = true;
    LoadRecordToControls(this, *main, kCls);
    // Builds the attribute rows of the record's category first; the record's own values are then
    // filled into these rows.
    LoadExtendAttributes(main->dfStyleId, fpSpread1);
    QString error;
    if (!LoadRecordToExtendGrid(*main, fpSpread1, &error))
        ShowError(error, QString(), this);
    // Every amount shows with its cents (the record gives them so), and the values
    // the monthly amount comes from are kept as shown: a save that finds them
    // unchanged keeps the stored monthly amount.
    shownValues_ = valueTexts();
    attachTab->FillAttachGrid();
    suspendRecalc_ = false;
    // Opening a stored asset of an earlier month gives no warning by itself; only moving its date
    // to another month does.
    warnedMonth_ = MonthText(findChild<TAVIXuclDataSelect*>(QStringLiteral("dtpfAccountDate"))->date());
}

bool frm_Bus_AssetsStockNew::EntryControlsToRecord()
{
    // Used without a null test: PrepareMainRecord(), the caller, makes sure a first record exists.
    const AssetRecordPtr main = collection_.Item(1);
    if (!SaveControlsToRecord(this, *main, kCls))
        return false;
    QString error;
    if (!SaveExtendGridToRecord(*main, fpSpread1, &error)) {
        ShowError(error, QString(), this);
        return false;
    }
    // Copied by hand because the name box has no save word. FillCopyGrids() puts this name into
    // its column headers.
    main->dfStyleName = findChild<QLineEdit*>(QStringLiteral("txtfStyleName"))->text();
    return true;
}

bool frm_Bus_AssetsStockNew::PrepareMainRecord(bool copy)
{
    // Called when an add starts, when the main tab is left and at the save. The record is made on
    // the first of these and reused afterwards, so ids and barcodes it has been given are kept.
    if (collection_.Count() == 0)
        collection_.Add(NewAssetRecord());
    const AssetRecordPtr main = collection_.Item(1);
    if (main->dfAssetType.trimmed().isEmpty())
        main->dfAssetType = QStringLiteral("1");
    // Reads the controls before the copies are sized, so the sizing works on a record that matches
    // the form.
    if (copy && !EntryControlsToRecord())
        return false;
    // Barcodes are drawn ahead only where the copy lists give them out.
    QString error;
    if (!SizeCopySet(*main, GetCopyCount(), isBatch(), &origins_, &error)) {
        ShowError(error, QString(), this);
        return false;
    }
    return true;
}

// --- saving ------------------------------------------------------------------------------------

bool frm_Bus_AssetsStockNew::saveEntry()
{
    if (inPPIsReadOnly)
        return false;
    if (!CheckEntryAction3())
        return false;
    auto* assetIdBox = findChild<QLineEdit*>(QStringLiteral("txtfAssetId"));
    auto* barcodeBox = findChild<QLineEdit*>(QStringLiteral("txtfBarCode"));
    auto* batchBox = findChild<QLineEdit*>(QStringLiteral("txtfAddBatchNo"));
    // Taken before the save, which fills this box. After the save a new asset could no longer be
    // told from a stored one.
    const bool isNew = assetIdBox->text().trimmed().isEmpty();
    // The monthly amount once more from the three fields when one of them was
    // changed on the form; a stored asset whose value, rate and life stand as
    // they were shown keeps the stored amount. The net value and the remaining
    // months stay as the operator left them.
    AssetValueTexts values = valueTexts();
    if (isNew || !shownValues_ || AssetSourceValuesChanged(*shownValues_, values)) {
        // Works on a local set of texts, of which only the monthly amount is written back; the
        // other boxes keep what they show.
        RecalculateAssetValues(values, AssetValueChange::Money, false, NavText::TwoDecimals);
        findChild<QLineEdit*>(QStringLiteral("txtfMonthDepreciation"))->setText(values.monthDepreciation);
    } else {
        // Puts back the amount as it was shown, in case a value was changed and then set back,
        // which had recalculated the box meanwhile.
        findChild<QLineEdit*>(QStringLiteral("txtfMonthDepreciation"))->setText(shownValues_->monthDepreciation);
    }
    // Comes after the monthly amount is settled, because the record is filled from the controls
    // here.
    if (!PrepareMainRecord(true))
        return false;

    const int copies = GetCopyCount();
    AssetEntrySaveRequest request;
    request.copies = copies;
    request.fromCopyLists = isBatch();
    request.needBatchNo = txtAddNum->text().toInt() > 1;
    request.origins = &origins_;
    // The deletions noted in the attached tab are handed over to run within the save, ahead of its
    // rows. The tab forgets them only through pendingDeletesCommitted() after a success, so a
    // failed or cancelled save keeps them for the next try.
    request.beforeRows = [this](QString* error) { return attachTab->applyPendingDeletes(error); };
    std::unique_ptr<ProgressSession> run;
    // Only a visible form shows progress; without it the request has no step function and the save
    // runs through without a way to cancel.
    if (isVisible()) {
        ProgressSession::Options options;
        options.cancelQuestion = Tr2("要取消保存吗？所有资产都不会保存。", "Cancel the save? No asset will be saved.");
        // Counts one step for each copy of each record: a main asset with two attachments in ten
        // copies makes 30.
        run = std::make_unique<ProgressSession>(this, uclProgressWithCaption1, collection_.Count() * copies,
                                                Tr2("正在保存，请稍候...", "Now saving data,please wait..."), options);
        if (!run->started())
            return false;
        // A call with nothing done yet only asks whether the save was cancelled; later calls also
        // move the bar by one. run is held by reference, which is sound because it lives until
        // SaveAssetEntry() has returned.
        request.step = [&run](int done, int) { return done == 0 ? !run->cancelled() : run->step(); };
    }
    QString error;
    const EntrySaveResult result = SaveAssetEntry(collection_, request, &error);
    // Ends the progress display before any of the messages below opens.
    run.reset();
    if (result == EntrySaveResult::Cancelled)
        return false;
    if (result == EntrySaveResult::Failed) {
        ShowError(error, QString(), this);
        return false;
    }

    attachTab->pendingDeletesCommitted();
    // The new point of comparison: saving again without touching value, rate or life keeps the
    // amount just stored.
    shownValues_ = valueTexts(); // what is stored now
    const AssetRecordPtr main = collection_.Item(1);
    const AssetCopyPtr first = main->dClsSubProperty.Item(1);
    // From here on the form stands for a stored asset, so the next save is no longer a new entry.
    // In a batch the id is that of the first copy.
    assetIdBox->setText(first->dfAssetId);
    // A barcode already in the box stays; only an empty box takes that of the first copy.
    if (barcodeBox->text().trimmed().isEmpty())
        barcodeBox->setText(first->dfBarcode);
    batchBox->setText(main->dfAddBatchNo);
    // Shows the copies in the lists as the save has left them.
    if (copies > 1)
        FillCopyGrids();
    if (copies > 1
        && ShowMessage(
               Tr2("要将这批资产信息导出成Excel文件吗？", "Will you export this assets infomation to excel file?"),
               AppTitle, MsgIcon::None, MsgButtons::YesNo)
            == MsgResult::Yes)
        ShowBatchInSearch();
    ShowSaved(this);
    SSTab1->setCurrentIndex(0);
    // Only noted here. afterModeChange() reads both flags once the kit has gone over to the saved
    // state, since this hook still runs inside that change.
    savedNewEntry_ = isNew;
    pendingAfterSave_ = true;
    return true;
}

// Opens the search window narrowed to the batch just saved. The batch number is passed as a value
// for the placeholder, not written into the condition, and comes from the box that saveEntry() has
// filled before.
void frm_Bus_AssetsStockNew::ShowBatchInSearch()
{
    frm_Comm_PowerSearchNew search(this);
    search.inPPrptSetID = QStringLiteral("RS05000010");
    search.inPPOtherCondition = QStringLiteral("fAddBatchNo = ?");
    search.inPPOtherValues = {findChild<QLineEdit*>(QStringLiteral("txtfAddBatchNo"))->text()};
    search.exec();
}

void frm_Bus_AssetsStockNew::printBarcode()
{
    // The label window prints at once: without a current label printer it is not
    // opened, unless the operator chooses one in the settings first.
    if (!labels::EnsureCurrentLabelPrinter(this))
        return;
    labels::frmPrint print(this);
    // Takes the barcode from the box on the form. After a batch entered with an empty box that is
    // the one of the first copy.
    print.SetBarcodes(findChild<QLineEdit*>(QStringLiteral("txtfBarCode"))->text(), QString());
    print.exec();
}

// --- the tabs -------------------------------------------------------------------------------------

void frm_Bus_AssetsStockNew::ShowAddTypeLayout()
{
    // The single fields need both the single option and a count of one; either alone does not show
    // them.
    const bool single = optAddType[0]->isChecked();
    for (const char* name : {"lblfBarcode1", "txtfBarCode", "lblfSerial1", "txtfSerial"})
        findChild<QWidget*>(QLatin1String(name))->setVisible(single && GetCopyCount() <= 1);
    // The copy lists have a meaning only for a batch. The step methods and tabChanged() skip
    // hidden tabs, so a single entry ends at the attached assets.
    SSTab1->setTabVisible(2, !single);
    SSTab1->setTabVisible(3, !single);
}

void frm_Bus_AssetsStockNew::ShowBatchFields(int copies)
{
    const bool several = copies > 1;
    findChild<QLabel*>(QStringLiteral("Label1"))->setVisible(several);
    txtAddNum->setVisible(several);
    for (const char* name : {"lblfBarcode1", "txtfBarCode", "lblfSerial1", "txtfSerial"})
        findChild<QWidget*>(QLatin1String(name))->setVisible(!several);
    txtAddNum->setText(QString::number(copies));
}

// Only the visibility changes. recalculate() goes on filling the two boxes while they are hidden.
void frm_Bus_AssetsStockNew::ShowNavFields()
{
    const bool nav = SystemSettings.UseNAV;
    for (const char* name : {"lblCaption_7", "txtfNAV", "lblCaption_11", "txtfRemainMonth"})
        findChild<QWidget*>(QLatin1String(name))->setVisible(nav);
}

// Goes to the nearest visible tab on the left. The first tab is never hidden, so the search ends
// there at the latest.
void frm_Bus_AssetsStockNew::stepPrevious()
{
    int target = std::max(0, SSTab1->currentIndex() - 1);
    while (target > 0 && !SSTab1->isTabVisible(target))
        --target;
    SSTab1->setCurrentIndex(target);
}

void frm_Bus_AssetsStockNew::stepNext()
{
    const int current = SSTab1->currentIndex();
    // Only leaving the main tab is tested; the later tabs can be left freely.
    if (current == 0 && !CheckEntryAction3())
        return;
    // Skips hidden tabs. In a single entry on tab 1, tabs 2 and 3 are hidden, the target reaches
    // 4, the number of tabs, and the step is dropped.
    int target = current + 1;
    while (target < SSTab1->count() && !SSTab1->isTabVisible(target))
        ++target;
    if (target >= SSTab1->count())
        return;
    // The add type is fixed from now on, because the copies are about to be made for it;
    // stepPrevious() does not open it again.
    Frame2->setEnabled(false);
    SSTab1->setCurrentIndex(target);
}

void frm_Bus_AssetsStockNew::tabChanged(int index)
{
    // Leaving the main tab brings the controls into the record before the other tabs show anything
    // from it. previousTab_ must be changed only after this test.
    if (previousTab_ == 0 && index != 0)
        PrepareMainRecord(true);
    previousTab_ = index;
    // Filled again at every step among the later tabs, so a record added on the attached tab has
    // its column when the lists are reached.
    if (index != 0)
        FillCopyGrids();
    // The last visible tab: 1 for a single entry, 3 for a batch. The next button closes there.
    int last = SSTab1->count() - 1;
    while (last > 0 && !SSTab1->isTabVisible(last))
        --last;
    actPreview_->setEnabled(index > 0);
    actNext_->setEnabled(index < last);
}

// Lays both lists out with one column for each record, the main asset first, and one row for each
// copy. serialEdited() relies on the same arrangement to find the copy behind a cell.
void frm_Bus_AssetsStockNew::FillCopyGrids()
{
    const int copies = GetCopyCount();
    const int records = collection_.Count();
    fpsBarcode->setMaxCols(records);
    fpsBarcode->setMaxRows(copies);
    fpsSerial->setMaxCols(records);
    fpsSerial->setMaxRows(copies);
    // Writing the cells below must not come back through serialEdited() as if the operator had
    // typed them.
    const QSignalBlocker blockSerial(fpsSerial);
    QString error;
    for (int c = 1; c <= records; ++c) {
        const AssetRecordPtr record = collection_.Item(c);
        const QString header = record->dfModSpec + QLatin1Char('(') + record->dfStyleName + QLatin1Char(')');
        fpsBarcode->setHeaderText(c, header);
        fpsSerial->setHeaderText(c, header);
        // 15 characters, wider where the header would otherwise be cut.
        const double width = std::max(15, GetAnsiLength(header) + 2);
        fpsBarcode->setColWidth(c, width);
        fpsSerial->setColWidth(c, width);
        // Only a batch gives its barcodes out from these lists; a single add draws
        // its one barcode at the save, so stepping through the tabs draws none.
        if (error.isEmpty())
            SizeCopySet(*record, copies, isBatch(), &origins_, &error);
        // The numbering starts at 1 for both the copies and the grid rows, so k serves as index
        // for either.
        for (int k = 1; k <= copies; ++k) {
            const AssetCopyPtr copy = record->dClsSubProperty.Item(k);
            fpsBarcode->setText(c, k, copy->dfBarcode);
            fpsBarcode->setLocked(c, k, true);
            fpsSerial->setText(c, k, copy->dfSerial);
        }
    }
    // Together with the lock on each cell this keeps the barcodes from being typed over; the
    // serial list stays open.
    fpsBarcode->setProtect(true);
    // The first failure stops the sizing of the remaining records and is shown once here, not once
    // for each column.
    if (!error.isEmpty())
        ShowError(error, QString(), this);
}

void frm_Bus_AssetsStockNew::serialEdited(int col, int row)
{
    // Column and row number the record and its copy, both from 1. A place that belongs to no
    // record or no copy is ignored.
    const AssetRecordPtr record = collection_.Item(col);
    if (!record)
        return;
    // Written straight to the copy, so the save needs no pass over the grid to collect the
    // serials.
    if (const AssetCopyPtr copy = record->dClsSubProperty.Item(row))
        copy->dfSerial = fpsSerial->getText(col, row);
}

// --- pickers ----------------------------------------------------------------------------------------

void frm_Bus_AssetsStockNew::pickCategory(const QString& findText)
{
    auto* idBox = findChild<QLineEdit*>(QStringLiteral("txtfStyleID"));
    const TreePickResult pick = pickTree(TreeKind::Category, idBox->text(), this, findText);
    // Closing the tree without a choice changes nothing: category, barcode, rate, life and
    // attributes all stay.
    if (!pick.selected() || pick.id.isEmpty())
        return;
    auto* barcode = findChild<QLineEdit*>(QStringLiteral("txtfBarCode"));
    findChild<QLineEdit*>(QStringLiteral("txtfStyleName"))->setText(pick.name);
    const Recordset rs =
        OpenRecordset(QStringLiteral("SELECT fRemain, fFixYears FROM tStyle WHERE fStyleID = ?"), {pick.id});
    // Must run before the new id is written below, because it asks whether a category was there
    // already. Under the STANDARD setting, picking again with a barcode in the box clears that
    // barcode and tells the operator; the first pick on an empty field leaves it.
    if (AssetStyleStandard == QLatin1String("STANDARD") && !idBox->text().trimmed().isEmpty()
        && !barcode->text().trimmed().isEmpty()) {
        barcode->clear();
        ShowMessage(ResString(20283));
    }
    idBox->setText(pick.id);
    auto* remain = findChild<QLineEdit*>(QStringLiteral("txtfRemain"));
    auto* years = findChild<QLineEdit*>(QStringLiteral("txtfFixYears"));
    // Three cases: no row for the category gives 0.03 and 4; a row gives its own values, with an
    // empty column leaving the box as it is; a failed read touches neither. Each text that changes
    // starts a recalculation.
    if (rs.isOpen() && rs.recordCount() == 0) {
        remain->setText(QStringLiteral("0.03"));
        years->setText(QStringLiteral("4"));
    } else if (rs.isOpen()) {
        if (!rs.isNull(QStringLiteral("fRemain")))
            remain->setText(rs.text(QStringLiteral("fRemain")));
        if (!rs.isNull(QStringLiteral("fFixYears")))
            years->setText(rs.text(QStringLiteral("fFixYears")));
    }
    // The attribute rows belong to the category, so they are set up anew for the one picked.
    LoadExtendAttributes(pick.id, fpSpread1);
}

// Shared by storage site, department and property-right unit. Unlike pickCategory() it takes over
// id and name as they come back without asking whether something was chosen, so an empty result
// empties both boxes together.
void frm_Bus_AssetsStockNew::applyTreePick(TreeKind kind, QLineEdit* idBox, QLineEdit* nameBox,
                                           const QString& findText)
{
    const TreePickResult pick = pickTree(kind, idBox->text(), this, findText);
    idBox->setText(pick.id);
    nameBox->setText(pick.name);
}

void frm_Bus_AssetsStockNew::pickStoreSite(const QString& findText)
{
    applyTreePick(TreeKind::StoreSite, findChild<QLineEdit*>(QStringLiteral("txtfStoreSiteID")),
                  findChild<QLineEdit*>(QStringLiteral("txtfStoreSiteName")), findText);
}

void frm_Bus_AssetsStockNew::pickDepartment(const QString& findText)
{
    applyTreePick(TreeKind::Department, findChild<QLineEdit*>(QStringLiteral("txtfDepartId")),
                  findChild<QLineEdit*>(QStringLiteral("txtfDepartName")), findText);
}

void frm_Bus_AssetsStockNew::pickPropertyRight(const QString& findText)
{
    applyTreePick(TreeKind::PropertyRight, findChild<QLineEdit*>(QStringLiteral("txtfPropertyRightId")),
                  findChild<QLineEdit*>(QStringLiteral("txtfPropertyRightName")), findText);
}

// --- live values -----------------------------------------------------------------------------------------

AssetValueTexts frm_Bus_AssetsStockNew::valueTexts() const
{
    // The texts are returned as they stand, untrimmed. Their order below must match the members of
    // AssetValueTexts, since they are filled by position.
    auto text = [this](const char* name) { return findChild<QLineEdit*>(QLatin1String(name))->text(); };
    return {text("txtfMoney"), text("txtfRemain"),     text("txtfFixYears"), text("txtfMonthDepreciation"),
            text("txtfNAV"),   text("txtfRemainMonth")};
}

void frm_Bus_AssetsStockNew::recalculate(int changed)
{
    if (suspendRecalc_)
        return;
    auto box = [this](const char* name) { return findChild<QLineEdit*>(QLatin1String(name)); };
    AssetValueTexts texts = valueTexts();
    // Works on the texts in place, but only the three results go back to the form, so the box the
    // operator is typing in is not rewritten.
    RecalculateAssetValues(texts, AssetValueChange(changed), inPPFormOprClass != ModeEditing, NavText::TwoDecimals);
    // Only the three source boxes start a recalculation, so writing the results
    // cannot come back here.
    box("txtfMonthDepreciation")->setText(texts.monthDepreciation);
    box("txtfNAV")->setText(texts.nav);
    box("txtfRemainMonth")->setText(texts.remainMonth);
}

void frm_Bus_AssetsStockNew::accountDateChanged()
{
    // The warning is for the operator's own changes, and only where net values are in use.
    // Loading, clearing and a closed form stay quiet.
    if (suspendRecalc_ || !SystemSettings.UseNAV || !kit_->isEditing())
        return;
    const QDate picked = findChild<TAVIXuclDataSelect*>(QStringLiteral("dtpfAccountDate"))->date();
    // This runs at each change of the text, so a half-typed date simply waits. Other days of a
    // month already handled pass without another check.
    if (!picked.isValid() || MonthText(picked) == warnedMonth_)
        return;
    // Noted before the check, so a further change within the same month while its message is open
    // does not bring up a second one.
    warnedMonth_ = MonthText(picked);
    WarnIfNotCurrentAccountMonth(picked, this);
}

} // namespace temvora
