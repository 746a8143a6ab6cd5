// The consumable category editor.
#include "consumables/frm_Exp_Style.h"

#include "basedata/CodeTreeView.h"
#include "core/ResText.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace temvora {

// Describes the consumable category tree to the shared code-tree editor and adds what is special
// to this window. The options go to the CodeTreeEditor constructor, and open() then runs in the
// window's own constructor body. buildDetail() puts a read-only hint under the detail boxes, and
// showRoot() fills the number and name boxes for the root. Both boxes are looked up by object
// name, so the names in the field list, the unique rules and showRoot() must stay the same.
CodeTreeEditorOptions ExpendableStyleEditorOptions()
{
    CodeTreeEditorOptions o;
    o.kind = TreeKind::ConsumableCategory;
    o.formName = QStringLiteral("frm_Exp_Style");
    // The captions read the same in both languages; the display word replaces
    // "低值易耗品" when the form is relabelled.
    o.captionChinese = QStringLiteral("低值易耗品分类");
    o.titleChinese = QStringLiteral("低值易耗品分类");
    o.titleObjectName = QStringLiteral("labRepair");
    o.expandCaption = QStringLiteral("展开所有类型结构");
    o.expandTicked = true;
    o.expandIncludesRoot = false;
    o.parentLabelChinese = QStringLiteral("上级条目");
    o.menuKey = QStringLiteral("mnuExpendableStyle");
    o.idBoxName = QStringLiteral("txtfEStyleID");
    o.parentNoBoxName = QStringLiteral("txtfParentID");
    o.parentNameBoxName = QStringLiteral("txtfParentName");
    o.nameCheckedFirst = true;
    o.numberMissingText = QStringLiteral("请填写分类编号！");
    o.numberedCaptions = true;
    o.reportVanishedDelete = true;
    o.fields = {
        {QStringLiteral("txtfEStyleNo"), QStringLiteral("fEStyleNo"), QStringLiteral("分类编号"), {}, 0, 20},
        {QStringLiteral("txtfEStyleName"), QStringLiteral("fEStyleName"), QStringLiteral("分类名称"), {}, 0, 50},
        {QStringLiteral("txtfRemark"), QStringLiteral("fRemark"), QStringLiteral("备注说明"), {}, 0, 0},
    };
    o.unique = {
        {QStringLiteral("fEStyleNo"), QStringLiteral("txtfEStyleNo"), QStringLiteral("编号已存在!"),
         QStringLiteral("The No. already exist in database!"), QStringLiteral("The No. already exist in database!")},
        {QStringLiteral("fEStyleName"), QStringLiteral("txtfEStyleName"), QStringLiteral("名称已存在!"),
         QStringLiteral("The name already exist in database!"), QStringLiteral("The name already exist in database!")},
    };
    return o;
}

frm_Exp_Style::frm_Exp_Style(QWidget* parent) : CodeTreeEditor(ExpendableStyleEditorOptions(), parent)
{
    // Runs after the base constructor has finished, because virtual calls made during base
    // construction would not reach the overrides of this class.
    open();
}

void frm_Exp_Style::buildDetail(QVBoxLayout* column)
{
    // The base version goes first: addWidget() appends, so the hint lands below whatever the base
    // has put in the column.
    CodeTreeEditor::buildDetail(column);
    hint_ = new QPlainTextEdit(this);
    hint_->setObjectName(QStringLiteral("Text1"));
    hint_->setReadOnly(true);
    hint_->setFocusPolicy(Qt::NoFocus);
    hint_->setPlainText(ReplaceExpendableWord(
        QStringLiteral("分类编号将作为低值易耗品编号的前缀，建议以数字作为分类编号，长度尽量不要超过8位。\n"
                       "如果是多层次结构，则可以将主类编号设为01、02，子类编号设为0101、0102、0201等。")));
    hint_->setMaximumHeight(90);
    column->addWidget(hint_);
}

void frm_Exp_Style::showRoot()
{
    // The root shows its key and caption; no id, so nothing can be edited or deleted.
    if (QLineEdit* no = field(QStringLiteral("txtfEStyleNo")))
        no->setText(QStringLiteral("A"));
    // Without a root node in the tree the name box keeps its text, since there is no caption to
    // copy.
    if (QLineEdit* name = field(QStringLiteral("txtfEStyleName")); name && tree()->rootNode())
        name->setText(tree()->rootNode()->text(0));
}

} // namespace temvora
