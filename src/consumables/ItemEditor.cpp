// The consumables item editors.
#include "consumables/ItemEditor.h"

#include "security/FormParts.h"
#include "basedata/TreePickResult.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "formkit/Theme.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace temvora {

namespace {

} // namespace

// Builds a form for one item and either loads the item named by inEId or, when that is empty,
// proposes a number for the category inEStyleID. Saving copies the boxes into an ItemInput, hands
// it to the catalog's save function and acts on the outcome. After a new item is stored, inEId
// stays empty and the boxes are made ready for the next one, so the same window stores a series.
// The price and quantity boxes exist only when the model has stock, so their pointers must be
// tested before use.
ItemEditor::ItemEditor(StockModel model, const QString& itemId, const QString& styleId, QWidget* parent)
    : QDialog(parent), inEId(itemId), inEStyleID(styleId), model_(model)
{
    const bool general = ItemModelOf(model).hasStock;
    setObjectName(general ? QStringLiteral("frm_Exp_ExpendableAddOrEdit")
                          : QStringLiteral("frm_Exp_ExpendableAddOrEditOrder"));
    setModal(false);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont big = Label1->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    Label1->setFont(big);

    auto* grid = new QGridLayout;
    int row = 0;
    // Adds one captioned line to the grid and moves row on, so the order of the calls is the order
    // on the form. The object name matters beyond styling: a refused save finds the box to focus
    // by it.
    const auto box = [&](const char* name, const char* label) {
        auto* caption = new QLabel(QString::fromUtf8(label), this);
        auto* b = new QLineEdit(this);
        b->setObjectName(QString::fromLatin1(name));
        caption->setBuddy(b);
        grid->addWidget(caption, row, 0);
        grid->addWidget(b, row, 1);
        ++row;
        return b;
    };
    txtENo = box("txtENo", "物品编号：");
    txtEName = box("txtEName", "物品名称：");
    txtEStyleName = box("txtEStyleName", "分类：");
    txtEStyleName->setReadOnly(true);
    imgSearchClass = new QPushButton(this);
    imgSearchClass->setObjectName(QStringLiteral("imgSearchClass"));
    imgSearchClass->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    imgSearchClass->setToolTip(QStringLiteral("选择分类"));
    imgSearchClass->setCursor(Qt::PointingHandCursor);
    // box() has already moved row on, so the button needs row - 1 to stand beside the category:
    // that box is the third, at row 2, and row is 3 by now.
    grid->addWidget(imgSearchClass, row - 1, 2);
    // The hidden box carries the category id that is saved, while the read-only box beside the
    // button shows its name. Both are filled together, from a proposal or from the loaded item,
    // and so stay a pair.
    txtEStyleID = new QLineEdit(this);
    txtEStyleID->setObjectName(QStringLiteral("txtEStyleID"));
    txtEStyleID->hide();
    txtESpecMod = box("txtESpecMod", "规格型号：");
    txtEUnit = box("txtEUnit", "计量单位：");
    txtESupply = box("txtESupply", "供应商：");
    if (general) {
        txtEPrice = box("txtEPrice", "单价：");
        txtEQty = box("txtEQty", "库存数量：");
    }
    auto* remarkCaption = new QLabel(QStringLiteral("备注信息："), this);
    txtRemark = new QPlainTextEdit(this);
    txtRemark->setObjectName(QStringLiteral("txtRemark"));
    // Otherwise Tab would type a tab character into the remark instead of moving on to the next
    // control.
    txtRemark->setTabChangesFocus(true);
    txtRemark->setMaximumHeight(80);
    grid->addWidget(remarkCaption, row, 0, Qt::AlignTop);
    grid->addWidget(txtRemark, row, 1);
    grid->setColumnStretch(1, 1);

    imgSave = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("保存"), this);
    imgSave->setObjectName(QStringLiteral("imgSave"));
    imgQuit = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("退出"), this);
    imgQuit->setObjectName(QStringLiteral("imgQuit"));
    for (QPushButton* b : {imgSave, imgQuit}) {
        b->setCursor(Qt::PointingHandCursor);
        // Push buttons in a QDialog are auto-default, and Enter would press the focused one; this
        // keeps Enter from storing or closing.
        b->setAutoDefault(false);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(imgSave);
    buttons->addWidget(imgQuit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    resize(460, general ? 400 : 340);

    connect(imgSave, &QPushButton::clicked, this, [this] { SaveExpendableItem(); });
    connect(imgQuit, &QPushButton::clicked, this, &QWidget::close);
    connect(imgSearchClass, &QPushButton::clicked, this, [this] { chooseCategory(); });

    // The id alone decides between editing and adding. Loading must come after all the boxes are
    // built, since it writes into them.
    if (!inEId.isEmpty()) {
        setWindowTitle(QStringLiteral("修改低值易耗品"));
        LoadExpendableItem();
        // The postings keep price and stock once the item exists.
        for (QLineEdit* b : {txtEPrice, txtEQty})
            if (b)
                b->setReadOnly(true);
    } else {
        setWindowTitle(QStringLiteral("增加低值易耗品"));
        ProposeExpendableItemNo(inEStyleID);
    }
    Label1->setText(windowTitle());
    ApplyFormTheme(this);
}

// Fills number, category id and category name for a category. It serves the first proposal of a
// new item and every later choice of a category, so choosing one while editing also replaces the
// number shown.
void ItemEditor::ProposeExpendableItemNo(const QString& styleId)
{
    if (!MainConnection)
        return;
    QString name, proposal, error;
    // Nothing is written until the read has succeeded, so the three boxes keep their former values
    // together when it fails. An empty error means there is no database message to show.
    if (!ReadCategoryProposal(*MainConnection, styleId, &name, &proposal, &error)) {
        if (!error.isEmpty())
            ShowError(error, QString(), this);
        return;
    }
    txtENo->setText(proposal);
    txtEStyleID->setText(styleId);
    txtEStyleName->setText(name);
}

void ItemEditor::LoadExpendableItem()
{
    if (!MainConnection)
        return;
    const Recordset rs =
        MainConnection->query(QStringLiteral("SELECT * FROM %1 WHERE fEID = ?").arg(ItemModelOf(model_).view), {inEId});
    // A recordset that is not open means the query failed, which is reported; an open one without
    // rows just leaves the boxes as they are.
    if (!rs.isOpen()) {
        ShowError(rs.error(), QString(), this);
        return;
    }
    if (rs.recordCount() == 0)
        return;
    txtENo->setText(rs.text(QStringLiteral("fENo")));
    txtEName->setText(rs.text(QStringLiteral("fEName")));
    txtEStyleName->setText(rs.text(QStringLiteral("fEStyleName")));
    txtEStyleID->setText(rs.text(QStringLiteral("fEStyleID")));
    txtESpecMod->setText(rs.text(QStringLiteral("fESpecMod")));
    txtEUnit->setText(rs.text(QStringLiteral("fEUnit")));
    txtESupply->setText(rs.text(QStringLiteral("fESupply")));
    // Null in the model without stock, where the constructor makes neither this box nor the
    // quantity box.
    if (txtEPrice)
        txtEPrice->setText(rs.text(QStringLiteral("fEPrice")));
    if (txtEQty)
        txtEQty->setText(rs.text(QStringLiteral("fEQty")));
    txtRemark->setPlainText(rs.text(QStringLiteral("fRemark")));
}

void ItemEditor::ClearExpendableItemInputs()
{
    // The number and the category are left out on purpose of the series: the next item keeps the
    // category and takes the number set just before. Price and quantity may be null.
    for (QLineEdit* b : {txtEName, txtESpecMod, txtEUnit, txtESupply, txtEPrice, txtEQty})
        if (b)
            b->clear();
    txtRemark->clear();
}

bool ItemEditor::SaveExpendableItem()
{
    if (!MainConnection)
        return false;
    ItemInput in;
    in.id = inEId;
    in.no = txtENo->text();
    in.name = txtEName->text();
    in.styleId = txtEStyleID->text();
    in.styleName = txtEStyleName->text();
    in.specMod = txtESpecMod->text();
    in.unit = txtEUnit->text();
    in.supply = txtESupply->text();
    // Without stock there are no such boxes, and the save function gets empty texts for both.
    in.price = txtEPrice ? txtEPrice->text() : QString();
    in.qty = txtEQty ? txtEQty->text() : QString();
    in.remark = txtRemark->toPlainText();
    // The namespace is needed: inside the class the plain name finds the member function, which
    // hides the free one.
    const ItemSaveResult r = temvora::SaveExpendableItem(*MainConnection, model_, in);
    switch (r.outcome) {
    case ItemSave::Saved:
        break;
    // A refusal may name the box at fault. The name is looked up among the object names given in
    // the constructor, so renaming a box there would lose the focus step without an error.
    case ItemSave::Refused:
        security::Inform(this, r.message);
        if (!r.focusBox.isEmpty())
            if (QWidget* b = findChild<QWidget*>(r.focusBox))
                b->setFocus();
        return false;
    case ItemSave::NotFound:
        ShowRecordNotFound(this);
        return false;
    case ItemSave::Failed:
        ShowError(r.message, QString(), this);
        return false;
    }
    // Only a new item moves on to the next number and cleared boxes; an edited item stays on show
    // as stored. As inEId remains empty, the next save adds another item.
    if (inEId.isEmpty()) {
        txtENo->setText(r.nextNo);
        ClearExpendableItemInputs();
    }
    security::Inform(this, QStringLiteral("保存成功"));
    return true;
}

void ItemEditor::chooseCategory()
{
    // A cancelled choice, or a node without an id, changes nothing.
    const TreePickResult picked = PickTreeNode(TreeKind::ConsumableCategory, QString(), this);
    if (picked.selected() && !picked.id.isEmpty())
        ProposeExpendableItemNo(picked.id);
}

// Gets the keys the focused control has not used up. A line edit passes Enter on and it ends here,
// while in the remark box Enter still starts a new line, because the text edit takes it first.
void ItemEditor::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    // Enter neither moves on nor stores.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}

} // namespace temvora
