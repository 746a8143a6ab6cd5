/*
 * Builds and runs a modal dialog that edits one attached asset or component held in inoutPPclsPro.
 * The constructor only lays out controls; loadDialog fills them once from the record, on first
 * show or at the start of confirm. Pickers and edits then change the boxes alone, with recalculate
 * keeping the derived amounts in step. Confirm checks the required ids, tries the values on a
 * scratch record, and only then writes the shared record. The caller learns the outcome from
 * outPPIsCancel, and the dialog itself saves nothing to the database.
 */
#include "assets/forms/frm_Bus_AssetsStock.h"

#include "assets/forms/AssetPicturesTab.h"
#include "basedata/TreePickResult.h"
#include "controls/uclAssetStatusSelect.h"
#include "controls/uclKeeperSelect.h"
#include "controls/uclManufacturerSelect.h"
#include "controls/uclSupplierSelect.h"
#include "controls/uclUseOfAssetSelect.h"
#include "core/Database.h"
#include "core/Fixed.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "core/NumberText.h"
#include "core/ResText.h"
#include "core/SystemSettings.h"
#include "formkit/CommandButton.h"
#include "formkit/ControlsByTag.h"
#include "formkit/FormKeys.h"
#include "formkit/GridTheme.h"
#include "formkit/KeyFilter.h"
#include "formkit/Theme.h"
#include "grid/SpreadGrid.h"
#include "register/DepreciationMonths.h"
#include "register/ExtendAttributes.h"
#include "register/TagBinding.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <tuple>

namespace temvora {

namespace {

// The words between the bars select controls for the bulk calls: loadDialog enables by
// "|enabled|", while loading and saving the record both go by "|cls|". A control without the word
// is passed over, so changing a tag changes what is enabled, loaded or stored.
const QString kTagSaveEnabledCls = QStringLiteral("|save|enabled|cls|");
const QString kTagEnabledCls = QStringLiteral("|enabled|cls|");
const QString kTagSaveCls = QStringLiteral("|save|cls|");
const QString kTagNumSaveEnabledCls = QStringLiteral("|num|save|enabled|cls|");

// The values are cast to AssetValueChange in recalculate, so their order has to stay in step with
// that enumeration.
enum ValueBox { MoneyBox, RemainBox, FixYearsBox };

QString storeSiteMissingText()
{
    return IsEnglish ? QStringLiteral("Please input the CORRECT location!") : QStringLiteral("请选择正确的存放地点！");
}

QString departmentMissingText()
{
    return IsEnglish ? QStringLiteral("Please input department!") : QStringLiteral("请选择使用部门！");
}

// Shows why confirm stops, with the dialog as parent of the message. It does not end anything
// itself: confirm returns false after each call.
void refuse(const QString& text, QWidget* parent)
{
    MessageRequest request;
    request.text = text;
    request.parent = parent;
    ShowMessage(request);
}

// The object name is what box() and the layout code find the field by later, so it must be unique
// in the dialog. A maxBytes of 0 or an empty dataField leaves that property unset.
QLineEdit* makeBox(QWidget* parent, const QString& name, const QString& tag, int maxBytes,
                   const QString& dataField = QString())
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setProperty("Tag", tag);
    // MaxLength is a dynamic property and not QLineEdit's own maxLength, so setting it does not by
    // itself make the line edit cut off input.
    if (maxBytes > 0)
        box->setProperty("MaxLength", maxBytes);
    if (!dataField.isEmpty())
        box->setProperty("DataField", dataField);
    return box;
}

// Starts at today's date, which stands until loadDialog puts the record's value into the control.
QDateEdit* makeDate(QWidget* parent, const QString& name)
{
    auto* date = new QDateEdit(QDate::currentDate(), parent);
    date->setObjectName(name);
    date->setProperty("Tag", kTagSaveEnabledCls);
    date->setCalendarPopup(true);
    date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return date;
}

// The grey of the boxes that show computed or fixed values.
void greyBox(QLineEdit* box)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, LockedFieldColor);
    box->setPalette(palette);
}

// Works for the different select controls because it needs only a constructor taking a parent and
// setTagID. They get the common tag here, but their lists are filled later, by outFFInitMe in
// loadDialog.
template <typename Picker>
Picker* makePicker(QWidget* parent, const QString& name, const QString& tagId)
{
    auto* picker = new Picker(parent);
    picker->setObjectName(name);
    picker->setProperty("Tag", kTagSaveEnabledCls);
    picker->setTagID(tagId);
    return picker;
}

} // namespace

// Only builds the controls. The record and the batch settings are read in loadDialog, so the
// caller has to set inoutPPclsPro, inPPIsMultiAdd and inPPMultiAddNum before the dialog is first
// shown or confirmed.
frm_Bus_AssetsStock::frm_Bus_AssetsStock(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_Bus_AssetsStock"));
    setWindowTitle(QStringLiteral("附件"));
    setModal(true);
    buildControls();
}

frm_Bus_AssetsStock::~frm_Bus_AssetsStock() = default;

// Searches all descendants, so it also finds boxes nested in the holder widgets. An unknown name
// gives null, and the callers use the result unchecked: a renamed box has to be renamed in every
// string that looks it up.
QLineEdit* frm_Bus_AssetsStock::box(const char* name) const
{
    return findChild<QLineEdit*>(QLatin1String(name));
}

// Creates every control, then the layouts, then the connections. The connections come last because
// they look fields up by object name, which works only once those fields exist.
void frm_Bus_AssetsStock::buildControls()
{
    // --- Frame1: basic information -----------------------------------------------
    auto* frame1 = new QGroupBox(QStringLiteral("基本信息"), this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    frame1->setProperty("Tag", QStringLiteral("[20201]"));
    auto* grid = new QGridLayout(frame1);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(5);
    // row and pair are the running position in the grid: three label-field pairs per row, so the
    // next cell number is row * 3 + pair. The lambdas below advance them by reference, which makes
    // the order of the calls the order on screen.
    int row = 0;
    int pair = 0;
    // One label and its field in the next of three label-field pairs per line.
    auto place = [&](const QString& labelName, const QString& caption, int resId, QWidget* field) {
        auto* label = new QLabel(caption, frame1);
        label->setObjectName(labelName);
        // A resId of 0 means the label gets no bracketed number in its Tag.
        if (resId > 0)
            label->setProperty("Tag", QStringLiteral("[%1]").arg(resId));
        // Each pair takes two grid columns: pair 0 uses columns 0 and 1, pair 1 uses 2 and 3, pair
        // 2 uses 4 and 5.
        grid->addWidget(label, row, pair * 2);
        grid->addWidget(field, row, pair * 2 + 1);
        // Once tailStart_ has been set further down, each label and field placed is also
        // remembered, so that placeShownTail can move them together.
        if (tailStart_ >= 0)
            tail_.push_back({label, field});
        if (++pair == 3) {
            pair = 0;
            ++row;
        }
        return label;
    };
    // A name box with its hidden id box and the button of its picker.
    auto treeField = [&](const QString& labelName, const QString& caption, int resId, const QString& nameBox,
                         const QString& idBox, const QString& button) {
        auto* holder = new QWidget(frame1);
        auto* name = makeBox(holder, nameBox, kTagEnabledCls, 20);
        name->setEnabled(false); // enabled by its "|enabled|" tag when the dialog loads
        // The id box stays hidden but is a real control with a "|cls|" tag, so the picked id is
        // loaded and stored by the same bulk calls as the visible fields. The pickers must write
        // both boxes, or name and id drift apart.
        auto* id = makeBox(holder, idBox, kTagSaveCls, 20);
        id->setVisible(false);
        auto* pick = new QToolButton(holder);
        pick->setObjectName(button);
        pick->setText(QStringLiteral("..."));
        pick->setProperty("Tag", QStringLiteral("|enabled|"));
        pick->setCursor(Qt::PointingHandCursor);
        auto* line = new QHBoxLayout(holder);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(2);
        line->addWidget(name, 1);
        line->addWidget(id);
        line->addWidget(pick);
        place(labelName, caption, resId, holder);
        // Handed back so that the click can be connected to its picker at the end of
        // buildControls.
        return pick;
    };

    auto* pickCategoryButton = treeField(QStringLiteral("lblfStyleName"), QStringLiteral("分类名称"), 20202,
                                         QStringLiteral("txtfStyleName"), QStringLiteral("txtfStyleID"),
                                         QStringLiteral("imgSearchClass"));
    place(QStringLiteral("lblfModSpec"), QStringLiteral("资产名称"), 20203,
          makeBox(frame1, QStringLiteral("txtfModSpec"), kTagSaveEnabledCls, 25));
    auto* pickSiteButton = treeField(QStringLiteral("lblfStoreSiteName"), QStringLiteral("存放地点"), 20204,
                                     QStringLiteral("txtfStoreSiteName"), QStringLiteral("txtfStoreSiteID"),
                                     QStringLiteral("imgSearchStoreSite"));
    auto* pickDepartButton = treeField(QStringLiteral("lblfDepartName"), QStringLiteral("使用部门"), 20205,
                                       QStringLiteral("txtfDepartName"), QStringLiteral("txtfDepartId"),
                                       QStringLiteral("imgSearchDepartment"));
    auto* pickRightButton = treeField(QStringLiteral("lblfPropertyRightName"), QStringLiteral("产权单位"), 0,
                                      QStringLiteral("txtfPropertyRightName"), QStringLiteral("txtfPropertyRightId"),
                                      QStringLiteral("imgSearchPropertyRight"));
    place(QStringLiteral("lblfOrderDate"), QStringLiteral("购入日期"), 20206, makeDate(frame1, QStringLiteral("dtpfOrderDate")));
    auto* accountDate = makeDate(frame1, QStringLiteral("dtpfAccountDate"));
    place(QStringLiteral("lblfAccountDate"), QStringLiteral("入帐日期"), 20210, accountDate);

    auto* purchase = new QWidget(frame1);
    auto* purchaseName = new QComboBox(purchase);
    purchaseName->setObjectName(QStringLiteral("cmbfPurchaseModeName"));
    purchaseName->setProperty("Tag", QStringLiteral("|clsnone|enabled|cls|"));
    // Holds the ids parallel to the names in the visible list: entry n of one belongs to entry n
    // of the other.
    auto* purchaseId = new QComboBox(purchase);
    purchaseId->setObjectName(QStringLiteral("cmbfPurchaseId"));
    purchaseId->setProperty("Tag", kTagSaveCls);
    purchaseId->setVisible(false);
    auto* purchaseLine = new QHBoxLayout(purchase);
    purchaseLine->setContentsMargins(0, 0, 0, 0);
    purchaseLine->addWidget(purchaseName, 1);
    purchaseLine->addWidget(purchaseId);
    place(QStringLiteral("lblfPurchaseModeName"), QStringLiteral("购入方式"), 20207, purchase);
    // The two lists move together by index (the id list is what a record is shown through).
    connect(purchaseName, qOverload<int>(&QComboBox::currentIndexChanged), purchaseId, [purchaseId](int i) {
        // The first test ends the exchange, since the other list calls back with an index this one
        // already has. The second covers lists of unequal length: while one has its first item and
        // the other is still empty, index 0 is not below a count of 0 and nothing moves. An index
        // of -1 passes, so clearing one selection clears the other.
        if (purchaseId->currentIndex() != i && i < purchaseId->count())
            purchaseId->setCurrentIndex(i);
    });
    connect(purchaseId, qOverload<int>(&QComboBox::currentIndexChanged), purchaseName, [purchaseName](int i) {
        if (purchaseName->currentIndex() != i && i < purchaseName->count())
            purchaseName->setCurrentIndex(i);
    });

    place(QStringLiteral("lblKeeper"), QStringLiteral("保管人"), 20208,
          makePicker<uclKeeperSelect>(frame1, QStringLiteral("uksKeeper"), QStringLiteral("dfkeeperID")));
    place(QStringLiteral("lblActiveUser"), QStringLiteral("使 用 人"), 0,
          makePicker<uclKeeperSelect>(frame1, QStringLiteral("uksActiveUser"), QStringLiteral("dfActiveUserID")));
    place(QStringLiteral("lblUseOfAsset"), QStringLiteral("资产用途"), 0,
          makePicker<uclUseOfAssetSelect>(frame1, QStringLiteral("uksUseOfAsset"), QStringLiteral("dfUseOfAssetID")));
    place(QStringLiteral("lblAssetStatus"), QStringLiteral("当前状态"), 0,
          makePicker<uclAssetStatusSelect>(frame1, QStringLiteral("uksAssetStatus"), QStringLiteral("dfAssetStatusID")));
    place(QStringLiteral("lblManufacturer"), QStringLiteral("生 产 商"), 0,
          makePicker<uclManufacturerSelect>(frame1, QStringLiteral("uclManufacturerSelect"), QStringLiteral("dfManufId")));
    auto* supplier = new QWidget(frame1);
    auto* supplierLine = new QHBoxLayout(supplier);
    supplierLine->setContentsMargins(0, 0, 0, 0);
    supplierLine->addWidget(makePicker<uclSupplierSelect>(supplier, QStringLiteral("uclSupplierSelect"),
                                                          QStringLiteral("dfSupplierId")), 1);
    // Shares the supplier's cell without being shown; its tag still takes its value through
    // loading and saving with the record.
    auto* supply = makeBox(supplier, QStringLiteral("txtfSupply"), kTagSaveEnabledCls, 20);
    supply->setVisible(false);
    supplierLine->addWidget(supply);
    place(QStringLiteral("lblSupplier"), QStringLiteral("供应商"), 20216, supplier);

    place(QStringLiteral("lblfMoney"), QStringLiteral("资产原值"), 20209,
          makeBox(frame1, QStringLiteral("txtfMoney"), kTagNumSaveEnabledCls, 10, QStringLiteral("3")));
    place(QStringLiteral("lblfRemain"), QStringLiteral("残值率"), 20212,
          makeBox(frame1, QStringLiteral("txtfRemain"), kTagNumSaveEnabledCls, 10, QStringLiteral("3")));
    place(QStringLiteral("lblfFixYears"), QStringLiteral("使用年限"), 20218,
          makeBox(frame1, QStringLiteral("txtfFixYears"), kTagNumSaveEnabledCls, 3, QStringLiteral("4")));
    // Filled by recalculate from value, residual rate and years. Its tag has no "|enabled|", so it
    // is not among the controls loadDialog enables.
    auto* monthly = makeBox(frame1, QStringLiteral("txtfMonthDepreciation"), QStringLiteral("|num|save|cls|"), 10,
                            QStringLiteral("3"));
    monthly->setFocusPolicy(Qt::ClickFocus); // skipped by the Tab key
    greyBox(monthly);
    place(QStringLiteral("lblfMonthDepreciation"), QStringLiteral("月折旧"), 20213, monthly);
    auto* total = makeBox(frame1, QStringLiteral("txtfTotalDepreciation"), QStringLiteral("|num|cls|"), 0);
    // Stays disabled for good: the tag lacks "|enabled|", so the bulk enabling in loadDialog
    // passes it by.
    total->setEnabled(false);
    greyBox(total);
    place(QStringLiteral("lblfTotalDepreciation"), QStringLiteral("累计折旧"), 0, total);
    place(QStringLiteral("lblfService"), QStringLiteral("保修天数"), 20219,
          makeBox(frame1, QStringLiteral("txtfService"), kTagNumSaveEnabledCls, 10, QStringLiteral("3")));
    place(QStringLiteral("lblfCycDays"), QStringLiteral("维修周期"), 20221,
          makeBox(frame1, QStringLiteral("txtfCycDays"), kTagNumSaveEnabledCls, 10, QStringLiteral("3")));
    place(QStringLiteral("lblfPurchaseNo"), QStringLiteral("采购编号"), 20217,
          makeBox(frame1, QStringLiteral("txtfPurchaseNo"), kTagSaveEnabledCls, 20));
    place(QStringLiteral("lblfInvoice"), QStringLiteral("发票编号"), 20214,
          makeBox(frame1, QStringLiteral("txtfInvoice"), kTagSaveEnabledCls, 50));
    place(QStringLiteral("lblfoldAssetId"), QStringLiteral("资产原编码"), 0,
          makeBox(frame1, QStringLiteral("txtfoldAssetId"), kTagSaveEnabledCls, 50));
    place(QStringLiteral("lblfSpecMod"), QStringLiteral("规格型号"), 0,
          makeBox(frame1, QStringLiteral("txtfSpecMod"), kTagSaveEnabledCls, 200));
    place(QStringLiteral("lblfBudgetYear"), QStringLiteral("年预算"), 0,
          makeBox(frame1, QStringLiteral("txtfBudgetYear"), kTagSaveEnabledCls, 0));
    auto* trade = new QComboBox(frame1);
    trade->setObjectName(QStringLiteral("cmbfTradeType"));
    trade->setProperty("Tag", kTagSaveEnabledCls);
    place(QStringLiteral("lblfTradeType"), QStringLiteral("贸易方式"), 0, trade);
    place(QStringLiteral("lblfRuntimeEnvironment"), QStringLiteral("运行环境"), 0,
          makeBox(frame1, QStringLiteral("txtfRuntimeEnvironment"), kTagSaveEnabledCls, 50));
    place(QStringLiteral("lblfTemperature"), QStringLiteral("温  度"), 0,
          makeBox(frame1, QStringLiteral("txtfTemperature"), kTagSaveEnabledCls, 10));
    place(QStringLiteral("lblfRelativeTemperature"), QStringLiteral("相对湿度"), 0,
          makeBox(frame1, QStringLiteral("txtfRelativeTemperature"), kTagSaveEnabledCls, 10));
    auto* userBox = new QWidget(frame1);
    auto* userName = makeBox(userBox, QStringLiteral("txtfUserName"), kTagSaveCls, 50);
    // Unlike the name boxes of the pickers, this one has no "|enabled|" in its tag and stays
    // locked. loadDialog writes the current user into it and into the hidden id box beside it.
    userName->setEnabled(false);
    greyBox(userName);
    auto* userId = makeBox(userBox, QStringLiteral("txtfUserID"), kTagSaveCls, 50);
    userId->setVisible(false);
    auto* userLine = new QHBoxLayout(userBox);
    userLine->setContentsMargins(0, 0, 0, 0);
    userLine->addWidget(userName, 1);
    userLine->addWidget(userId);
    place(QStringLiteral("lblfUserName"), QStringLiteral("制 单 人"), 0, userBox);
    // Shown only for one copy, for a batch or with the net-value method: placed last,
    // so that hiding them leaves no hole among the other fields.
    tailStart_ = row * 3 + pair;
    // From here on place() also records into tail_. The barcode is read-only because the operator
    // does not type it; pickCategory may clear it when the category changes.
    auto* barcode = makeBox(frame1, QStringLiteral("txtfBarCode"), kTagSaveEnabledCls, 10);
    barcode->setReadOnly(true);
    place(QStringLiteral("lblfBarcode1"), QStringLiteral("资产条码"), 20211, barcode);
    place(QStringLiteral("lblfSerial1"), QStringLiteral("资产序号"), 20215,
          makeBox(frame1, QStringLiteral("txtfSerial"), kTagSaveEnabledCls, 25));
    // Has an empty tag, so the bulk loading and saving by "|cls|" leave it alone. loadDialog
    // writes inPPMultiAddNum into it directly.
    auto* addNum = makeBox(frame1, QStringLiteral("txtAddNum"), QString(), 0);
    addNum->setReadOnly(true);
    greyBox(addNum);
    place(QStringLiteral("Label1"), QStringLiteral("新增批数"), 0, addNum);
    auto* nav = makeBox(frame1, QStringLiteral("txtfNAV"), kTagNumSaveEnabledCls, 10, QStringLiteral("3"));
    nav->setToolTip(AssetNavTip());
    place(QStringLiteral("lblCaption7"), QStringLiteral("资产净值"), 0, nav);
    auto* remainMonth = makeBox(frame1, QStringLiteral("txtfRemainMonth"), kTagNumSaveEnabledCls, 10, QStringLiteral("3"));
    remainMonth->setToolTip(AssetRemainMonthTip());
    place(QStringLiteral("lblCaption11"), QStringLiteral("剩余月份"), 0, remainMonth);
    auto* check = new QCheckBox(QStringLiteral("是否计量用设备"), frame1);
    check->setObjectName(QStringLiteral("chkfIsCheckDevice"));
    check->setProperty("Tag", kTagSaveEnabledCls);
    // Spans a label column and a field column because the check box carries its own caption. The
    // cell is provisional: placeShownTail moves it behind the last visible tail field.
    grid->addWidget(check, row, pair * 2, 1, 2);
    // Kept as members because placeShownTail rearranges this grid later, when it is known which
    // fields are shown.
    frameGrid_ = grid;
    check_ = check;
    // Never shown: carried for the record only.
    for (const auto& [name, tag] : {std::pair{QStringLiteral("txtfAddBatchNo"), kTagSaveCls},
                                    std::pair{QStringLiteral("txtfAssetId"), QStringLiteral("|cls|")}}) {
        // Both are tagged "|cls|", so the batch number and asset id pass from the record to the
        // controls and back on confirm without being displayed.
        auto* hidden = makeBox(frame1, name, tag, 0);
        hidden->setVisible(false);
    }
    // Columns 1, 3 and 5 hold the fields and take the spare width; the label columns 0, 2 and 4
    // keep the width of their text.
    for (int c = 1; c < 6; c += 2)
        grid->setColumnStretch(c, 1);

    // --- kind of attached asset ----------------------------------------------------------
    optAttached_ = new QRadioButton(QStringLiteral("附资产"), this);
    optAttached_->setObjectName(QStringLiteral("optAssetClass_0"));
    optComponent_ = new QRadioButton(QStringLiteral("部件"), this);
    optComponent_->setObjectName(QStringLiteral("optAssetClass_1"));
    auto* kinds = new QButtonGroup(this);
    kinds->addButton(optAttached_, 0);
    kinds->addButton(optComponent_, 1);
    // The default until loadDialog sets the kind from the record. The two buttons have no Tag, so
    // the bulk calls do not carry the kind; loadDialog and confirm do it by hand.
    optAttached_->setChecked(true);

    // --- Frame4, Frame5, Frame6 --------------------------------------------------------------
    auto* frame4 = new QGroupBox(QStringLiteral("资产备注（200字以内）"), this);
    frame4->setObjectName(QStringLiteral("Frame4"));
    frame4->setProperty("Tag", QStringLiteral("[20225]"));
    auto* remark = new QPlainTextEdit(frame4);
    remark->setObjectName(QStringLiteral("txtfRemark"));
    remark->setProperty("Tag", kTagSaveEnabledCls);
    remark->setProperty("MaxLength", 200);
    remark->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    (new QVBoxLayout(frame4))->addWidget(remark);

    auto* frame5 = new QGroupBox(QStringLiteral("扩展属性（双击可编辑）"), this);
    frame5->setObjectName(QStringLiteral("Frame5"));
    frame5->setProperty("Tag", QStringLiteral("[20226]"));
    fpSpread1_ = new SpreadGrid(frame5);
    fpSpread1_->setObjectName(QStringLiteral("fpSpread1"));
    (new QVBoxLayout(frame5))->addWidget(fpSpread1_);

    pictures_ = new AssetPicturesTab(AssetPicturesTab::Host::AttachedDialog, this);

    enter_ = MakeCommandButton(this, QStringLiteral("imgEnter"), IsEnglish ? QStringLiteral("OK") : QStringLiteral("确定"),
                               QStringLiteral("ok.png"));
    cancel_ = MakeCommandButton(this, QStringLiteral("imgCancel"),
                                IsEnglish ? QStringLiteral("Cancel") : QStringLiteral("取消"), QStringLiteral("cancel.png"));
    for (QPushButton* b : {enter_, cancel_})
        b->setMinimumSize(68, 24);

    auto* kindsLine = new QHBoxLayout;
    kindsLine->addWidget(optAttached_);
    kindsLine->addSpacing(24);
    kindsLine->addWidget(optComponent_);
    kindsLine->addStretch(1);
    kindsLine->addWidget(enter_);
    kindsLine->addSpacing(12);
    kindsLine->addWidget(cancel_);

    auto* lower = new QHBoxLayout;
    auto* leftColumn = new QVBoxLayout;
    leftColumn->addWidget(frame4, 1);
    leftColumn->addWidget(frame5, 2);
    lower->addLayout(leftColumn, 3);
    lower->addWidget(pictures_, 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(frame1);
    layout->addLayout(kindsLine);
    layout->addLayout(lower, 1);

    // --- behaviour -----------------------------------------------------------------------------
    // A picked field opens its picker from its button, or from what is typed into
    // the field or onto the button (the picker then finds by it).
    using Pick = void (frm_Bus_AssetsStock::*)(const QString&);
    for (const auto& [button, field, pick] :
         {std::tuple{pickCategoryButton, "txtfStyleName", Pick(&frm_Bus_AssetsStock::pickCategory)},
          std::tuple{pickSiteButton, "txtfStoreSiteName", Pick(&frm_Bus_AssetsStock::pickStoreSite)},
          std::tuple{pickDepartButton, "txtfDepartName", Pick(&frm_Bus_AssetsStock::pickDepartment)},
          std::tuple{pickRightButton, "txtfPropertyRightName", Pick(&frm_Bus_AssetsStock::pickPropertyRight)}}) {
        // The init-capture is needed because C++17 does not let a lambda capture a structured
        // binding by its plain name. The function object is copied into each connection, so it
        // outlives this pass of the loop.
        const std::function<void(const QString&)> typed = [this, pick = pick](const QString& text) { (this->*pick)(text); };
        // A click hands over an empty search text, whereas typing hands over what was typed.
        connect(button, &QToolButton::clicked, this, [typed] { typed(QString()); });
        PickOnTyping(button, typed);
        PickOnTyping(box(field), typed);
    }
    connect(enter_, &QPushButton::clicked, this, &frm_Bus_AssetsStock::confirm);
    connect(cancel_, &QPushButton::clicked, this, &frm_Bus_AssetsStock::cancel);
    // textChanged also fires for text set by code, unlike textEdited, so the rate that
    // pickCategory writes into txtfRemain refreshes the derived amounts as well.
    connect(box("txtfMoney"), &QLineEdit::textChanged, this, [this] { recalculate(MoneyBox); });
    connect(box("txtfRemain"), &QLineEdit::textChanged, this, [this] { recalculate(RemainBox); });
    connect(box("txtfFixYears"), &QLineEdit::textChanged, this, [this] { recalculate(FixYearsBox); });
    connect(accountDate, &QDateEdit::dateChanged, this, [this](const QDate& date) {
        // loading_ keeps the warning quiet while loadDialog puts the record's date into the
        // control; afterwards it can appear, but only with the net-value method on.
        if (!loading_ && SystemSettings.UseNAV)
            WarnIfNotCurrentAccountMonth(date, this);
    });

    InstallKeyFilters(this);
    resize(940, 720);
}

// Collects the current texts of all six value boxes, lets RecalculateAssetValues update them in
// place, and writes back only the three derived ones. The argument tells which input changed and
// is one of the ValueBox values.
void frm_Bus_AssetsStock::recalculate(int changed)
{
    AssetValueTexts texts;
    texts.money = box("txtfMoney")->text();
    texts.remain = box("txtfRemain")->text();
    texts.fixYears = box("txtfFixYears")->text();
    texts.monthDepreciation = box("txtfMonthDepreciation")->text();
    texts.nav = box("txtfNAV")->text();
    texts.remainMonth = box("txtfRemainMonth")->text();
    // The asset counts as new when there is no record yet or its id is blank. Blanks alone count
    // as no id because of the trim.
    const bool isNew = !inoutPPclsPro || inoutPPclsPro->dfAssetId.trimmed().isEmpty();
    RecalculateAssetValues(texts, AssetValueChange(changed), isNew, NavText::Plain);
    // Writing the results must not start another round through these handlers.
    const QSignalBlocker money(box("txtfMoney"));
    const QSignalBlocker remain(box("txtfRemain"));
    const QSignalBlocker years(box("txtfFixYears"));
    // Only the monthly amount is brought to two decimals here; net value and remaining months go
    // back exactly as the calculation returned them.
    box("txtfMonthDepreciation")->setText(FormatTwoDecimals(texts.monthDepreciation));
    box("txtfNAV")->setText(texts.nav);
    box("txtfRemainMonth")->setText(texts.remainMonth);
}

// Fills the dialog from the record, once. Both showEvent and confirm call it, so confirm also
// works on a dialog that was never shown, and showing the dialog again does not overwrite what the
// operator has entered.
void frm_Bus_AssetsStock::loadDialog()
{
    if (loaded_)
        return;
    loaded_ = true;
    loading_ = true;
    // Without a record from the caller a new one is made, so the rest of the dialog, confirm
    // included, can rely on the pointer being set.
    if (!inoutPPclsPro)
        inoutPPclsPro = NewAssetRecord();
    const cls_Bus_AssetsStockPro& record = *inoutPPclsPro;

    // The pickers and the purchase lists are filled before the record is loaded, because a value
    // can be selected only in a list that already contains it.
    for (ComboPicker* picker : findChildren<ComboPicker*>())
        picker->outFFInitMe();
    FillPurchaseModeCombos(this);
    SetControlsByTag(this, TagEnable, QStringLiteral("|enabled|"), true);
    LoadExtendAttributes(QString(), fpSpread1_);
    // The attribute grid is set up for the record's category before LoadRecordToExtendGrid puts
    // the values in.
    LoadExtendAttributes(record.dfStyleId, fpSpread1_);

    LoadRecordToControls(this, record, QStringLiteral("|cls|"));
    // Type "3" is a component; any other value, a blank one included, shows as an attached asset.
    // confirm writes "2" or "3" back, so a record with another type leaves the dialog as one of
    // these two.
    if (record.dfAssetType.trimmed() == QLatin1String("3"))
        optComponent_->setChecked(true);
    else
        optAttached_->setChecked(true);
    QString error;
    // A failure here is reported but does not stop the load; the remaining fields are still
    // prepared and the dialog opens.
    if (!LoadRecordToExtendGrid(record, fpSpread1_, &error))
        ShowError(error, QString(), this);

    ApplyLanguage(this);
    if (IsEnglish) {
        optAttached_->setText(QStringLiteral("Accessory"));
        optComponent_->setText(QStringLiteral("Component"));
        findChild<QLabel*>(QStringLiteral("Label1"))->setText(QStringLiteral("Addition NO"));
    }

    // A batch shows its number of copies instead of one barcode and serial.
    for (const char* name : {"lblfBarcode1", "lblfSerial1"})
        findChild<QLabel*>(QLatin1String(name))->setVisible(!inPPIsMultiAdd);
    // inPPIsMultiAdd switches the two groups against each other: a single asset shows barcode and
    // serial, a batch shows the count. Label and field have to be switched together, as
    // placeShownTail looks at the field only.
    box("txtfBarCode")->setVisible(!inPPIsMultiAdd);
    box("txtfSerial")->setVisible(!inPPIsMultiAdd);
    findChild<QLabel*>(QStringLiteral("Label1"))->setVisible(inPPIsMultiAdd);
    box("txtAddNum")->setVisible(inPPIsMultiAdd);
    box("txtAddNum")->setText(QString::number(inPPMultiAddNum));

    for (const char* name : {"lblCaption7", "lblCaption11"})
        findChild<QLabel*>(QLatin1String(name))->setVisible(SystemSettings.UseNAV);
    box("txtfNAV")->setVisible(SystemSettings.UseNAV);
    box("txtfRemainMonth")->setVisible(SystemSettings.UseNAV);

    // Has to follow all the setVisible calls above, since it packs the fields by whether they are
    // hidden at this moment.
    placeShownTail();

    QLineEdit* total = box("txtfTotalDepreciation");
    // An empty total stays empty instead of turning into a zero amount.
    if (!total->text().isEmpty())
        total->setText(Money::fromText(total->text()).toString());
    // The monthly amount reads as every amount does, with two decimals.
    {
        const QSignalBlocker quiet(box("txtfMonthDepreciation"));
        box("txtfMonthDepreciation")->setText(FormatTwoDecimals(box("txtfMonthDepreciation")->text()));
    }
    // Comes after the record has been loaded, so the current user replaces whatever name and id
    // the record carried, and confirm stores the current user.
    box("txtfUserName")->setText(CurrentUserName);
    box("txtfUserID")->setText(CurrentUserId);

    SetFormBackColor(this);
    SetCheckBoxBackColor(findChild<QCheckBox*>(QStringLiteral("chkfIsCheckDevice")));
    for (const char* name : {"Frame1", "Frame4", "Frame5"})
        SetFrameBackColor(findChild<QGroupBox*>(QLatin1String(name)));
    SetGridTheme(fpSpread1_);
    SetOptionBackColor(optAttached_);
    SetOptionBackColor(optComponent_);
    loading_ = false;
}

// Closes the gaps left by hidden tail fields. With 31 fields before the tail, tailStart_ is 31:
// row 10, second pair. For a single asset without net values the barcode goes to cell 31, the
// serial to 32 and the check box to 33, the start of row 11. For a batch the count takes 31 and
// the check box 32.
void frm_Bus_AssetsStock::placeShownTail()
{
    int cell = tailStart_;
    auto next = [&](QWidget* w, int span) {
        // Taken out first so that the grid does not hold the same widget in two cells. Removing it
        // from the layout changes neither its parent nor its visibility.
        frameGrid_->removeWidget(w);
        frameGrid_->addWidget(w, cell / 3, (cell % 3) * 2, 1, span);
    };
    for (const auto& [label, field] : tail_) {
        // isHidden tells whether the field itself was hidden, whereas isVisible would be false for
        // every field when confirm loads a dialog not yet on screen. A hidden field uses up no
        // cell number.
        if (field->isHidden())
            continue;
        next(label, 1);
        frameGrid_->removeWidget(field);
        frameGrid_->addWidget(field, cell / 3, (cell % 3) * 2 + 1);
        ++cell;
    }
    next(check_, 2);
}

void frm_Bus_AssetsStock::showEvent(QShowEvent* event)
{
    // Filled before the base class handles the event, so that fields, colours and language are in
    // place when the dialog appears.
    loadDialog();
    QDialog::showEvent(event);
}

// Picks a category and carries its consequences: residual rate, extended attributes and, where
// codes depend on the category, the barcode. The query runs before any box is touched, so a blank
// pick or a failed query leaves everything as it was.
void frm_Bus_AssetsStock::pickCategory(const QString& findText)
{
    QLineEdit* idBox = box("txtfStyleID");
    const TreePickResult picked = PickTreeNode(TreeKind::Category, idBox->text(), this, findText);
    // Without a chosen category nothing changes: a name without its id would be
    // stored beside the old category.
    if (picked.id.trimmed().isEmpty())
        return;
    Recordset rs = OpenRecordset(QStringLiteral("SELECT fRemain FROM tStyle WHERE fStyleID = ?"), {picked.id});
    if (!rs.isOpen())
        return; // the error was shown; the category stays as it was
    box("txtfStyleName")->setText(picked.name);
    QLineEdit* barcode = box("txtfBarCode");
    // Must run before the id box is overwritten, because it asks whether there was a category
    // before. A first choice has no earlier category and leaves the barcode alone; so does any
    // style other than STANDARD.
    if (!idBox->text().trimmed().isEmpty() && AssetStyleStandard == QLatin1String("STANDARD") &&
        !barcode->text().isEmpty()) {
        barcode->clear();
        ShowMessage(QStringLiteral("注意：已修改资产分类，保存后条码将重新产生。"));
    }
    idBox->setText(picked.id);
    // A category with no row gives the rate 0.03. A row with a null rate leaves the box unchanged,
    // and a row with a rate replaces what was there.
    if (rs.eof()) {
        box("txtfRemain")->setText(QStringLiteral("0.03"));
    } else {
        if (!rs.isNull(QStringLiteral("fRemain")))
            box("txtfRemain")->setText(PlainNumber(rs.number(QStringLiteral("fRemain"))));
    }
    // The attributes depend on the category, so the grid is loaded again for the new one.
    LoadExtendAttributes(picked.id, fpSpread1_);
}

// Id and name come from the same result and are written together, so they stay a pair. A blank id
// is written too, and confirm then refuses it.
void frm_Bus_AssetsStock::pickStoreSite(const QString& findText)
{
    const TreePickResult picked = PickTreeNode(TreeKind::StoreSite, box("txtfStoreSiteID")->text(), this, findText);
    box("txtfStoreSiteID")->setText(picked.id);
    box("txtfStoreSiteName")->setText(picked.name);
}

void frm_Bus_AssetsStock::pickDepartment(const QString& findText)
{
    const TreePickResult picked = PickTreeNode(TreeKind::Department, box("txtfDepartId")->text(), this, findText);
    box("txtfDepartId")->setText(picked.id);
    box("txtfDepartName")->setText(picked.name);
}

// Works like the site and department pickers, but confirm does not require this id, so it may stay
// blank.
void frm_Bus_AssetsStock::pickPropertyRight(const QString& findText)
{
    const TreePickResult picked = PickTreeNode(TreeKind::PropertyRight, box("txtfPropertyRightId")->text(), this, findText);
    box("txtfPropertyRightId")->setText(picked.id);
    box("txtfPropertyRightName")->setText(picked.name);
}

// Returns true only when the record has been written and the dialog accepted. On every false the
// dialog stays open and the record keeps its earlier values.
bool frm_Bus_AssetsStock::confirm()
{
    loadDialog();
    // The required picks are checked by id and not by name, because a name without an id does not
    // identify anything. Trimming makes an entry of blanks count as missing.
    if (box("txtfStyleID")->text().trimmed().isEmpty()) {
        refuse(ResString(30629), this);
        return false;
    }
    if (box("txtfStoreSiteID")->text().trimmed().isEmpty()) {
        refuse(storeSiteMissingText(), this);
        box("txtfStoreSiteName")->setFocus();
        return false;
    }
    if (box("txtfModSpec")->text().trimmed().isEmpty()) {
        refuse(ResString(30630), this);
        return false;
    }
    if (box("txtfDepartId")->text().trimmed().isEmpty()) {
        refuse(departmentMissingText(), this);
        return false;
    }
    // The controls go into a scratch record first: a value the record refuses then
    // stops the confirm before the operator's record is half written.
    cls_Bus_AssetsStockPro scratch;
    if (!SaveControlsToRecord(this, scratch, QStringLiteral("|cls|")))
        return false; // shown by the binder; the dialog stays open
    QString error;
    if (!SaveExtendGridToRecord(scratch, fpSpread1_, &error)) {
        ShowError(error, QString(), this);
        return false;
    }
    cls_Bus_AssetsStockPro& record = *inoutPPclsPro;
    // Repeats what the scratch record has just accepted from the same controls, which is why the
    // result is not tested again.
    SaveControlsToRecord(this, record, QStringLiteral("|cls|"));
    // Set by hand because the option buttons carry no tag. "2" is the attached asset and "3" the
    // component, matching the test in loadDialog.
    record.dfAssetType = optAttached_->isChecked() ? QStringLiteral("2") : QStringLiteral("3");
    SaveExtendGridToRecord(record, fpSpread1_, &error);
    // The record now names the picture files loaded here, so it keeps them.
    record.ownedCacheFiles.append(pictures_->takeCacheFiles());
    // Set before accept, which ends a running exec: the caller reads the flag as soon as that
    // returns.
    outPPIsCancel = false;
    accept();
    return true;
}

void frm_Bus_AssetsStock::cancel()
{
    outPPIsCancel = true;
    // Names the base class on purpose: a plain reject() would reach the override below, which
    // calls cancel again without end.
    QDialog::reject();
}

void frm_Bus_AssetsStock::reject()
{
    // The close box and Esc are a cancel, never a confirm.
    cancel();
}

void frm_Bus_AssetsStock::closeEvent(QCloseEvent* event)
{
    // A close that follows a confirm keeps the flag confirm has set; any other close counts as a
    // cancel.
    if (result() != QDialog::Accepted)
        outPPIsCancel = true;
    QDialog::closeEvent(event);
}

} // namespace temvora
