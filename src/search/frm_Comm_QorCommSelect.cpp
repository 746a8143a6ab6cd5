// The attribute selection dialog.
#include "search/frm_Comm_QorCommSelect.h"

#include "controls/uclMultiState.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "formkit/FormKeys.h"
#include "formkit/Theme.h"
#include "reportdef/RptSet.h"
#include "search/ValueEditorSetup.h"
#include "shell/startup/StartupWidgets.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace temvora {

// Lets the operator pick one column of a report definition and type or choose a new value for it,
// then turns that choice into a single field update. The first show loads the columns into List1
// through outFFInitMe, a click on a column prepares umsCondition for that column's kind of value,
// and OkClicked checks the input and fills outclsUpdatePro before it accepts. fields_ and
// captions_ run parallel: the same index means the same column in both, so they must be cleared
// and filled together. A refused OK leaves the dialog open with outclsUpdatePro as it was.
frm_Comm_QorCommSelect::frm_Comm_QorCommSelect(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_Comm_QorCommSelect"));
    setWindowTitle(QStringLiteral("属性选择"));
    auto* root = new QVBoxLayout(this);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(frame);
    List1 = new QListWidget(frame);
    List1->setObjectName(QStringLiteral("List1"));
    cmdOprationTag = new QComboBox(frame);
    cmdOprationTag->setObjectName(QStringLiteral("cmdOprationTag"));
    cmdOprationTag->addItem(QStringLiteral("="));
    cmdOprationTag->setEnabled(false);
    umsCondition = new uclMultiState(frame);
    umsCondition->setObjectName(QStringLiteral("umsCondition"));
    umsCondition->setMinimumWidth(180);
    grid->addWidget(new QLabel(QStringLiteral("属  性"), frame), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("操作符"), frame), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("值"), frame), 0, 2);
    grid->addWidget(List1, 1, 0, 2, 1);
    grid->addWidget(cmdOprationTag, 1, 1, Qt::AlignTop);
    grid->addWidget(umsCondition, 1, 2, Qt::AlignTop);
    grid->setColumnStretch(2, 1);
    root->addWidget(frame, 1);
    imgOK = MakeImageButton(this, QStringLiteral("imgOK"), QStringLiteral("确定"));
    imgCancel = MakeImageButton(this, QStringLiteral("imgCancel"), QStringLiteral("取消"));
    GiveAccessKey(imgOK, QLatin1Char('O'));
    GiveAccessKey(imgCancel, QLatin1Char('C'));
    root->addLayout(ButtonRow({imgOK, imgCancel}));
    connect(List1, &QListWidget::itemClicked, this, &frm_Comm_QorCommSelect::AttributeClicked);
    connect(umsCondition, &uclMultiState::ButtonClick, this, [this] { PickFieldValue(*umsCondition, this, true); });
    connect(imgOK, &QPushButton::clicked, this, [this] { OkClicked(); });
    connect(imgCancel, &QPushButton::clicked, this, &frm_Comm_QorCommSelect::CancelClicked);
    SetFrameBackColor(frame);
    SetFormBackColor(this);
    resize(520, 300);
}

void frm_Comm_QorCommSelect::showEvent(QShowEvent* event)
{
    // outFFInitMe sets loaded_ as well, so a dialog filled before it is shown is not loaded a
    // second time from inPPrptSetID. The flag is set even when loading fails, so a later show does
    // not repeat the message.
    if (!loaded_) {
        loaded_ = true;
        outFFInitMe(inPPrptSetID);
    }
    QDialog::showEvent(event);
}

bool frm_Comm_QorCommSelect::outFFInitMe(const QString& key)
{
    loaded_ = true;
    if (key.isEmpty()) {
        ShowMessage(QStringLiteral("Please Input RptSetTag Information!"));
        return false;
    }
    QString error;
    const RptSetPtr d = cls_Sys_RptSet().LoadMe_(key, &error);
    // The old columns go before the result is checked, so a failed load leaves an empty list and
    // OkClicked then refuses at its first test. An empty key returns earlier and leaves the
    // columns as they were.
    List1->clear();
    fields_.clear();
    captions_.clear();
    if (!d) {
        ShowMessage(error.isEmpty() ? key : error);
        return false;
    }
    for (const RptSetDetPtr& c : d->columns()) {
        fields_.push_back(ConditionField::fromColumn(*c, IsEnglish));
        captions_.push_back({c->dRsd_TableName, c->dRsd_ChineseName, c->dRsd_EnglishName});
        List1->addItem(fields_.back().displayName);
    }
    return true;
}

void frm_Comm_QorCommSelect::AttributeClicked()
{
    const QListWidgetItem* item = List1->currentItem();
    if (!item)
        return;
    umsCondition->Reset();
    SetupFieldEditor(*umsCondition, FindFieldByName(fields_, item->text()), false, this);
}

bool frm_Comm_QorCommSelect::OkClicked()
{
    if (List1->count() == 0)
        return false;
    // Selecting a row in code does not raise itemClicked, so the editor has to be prepared by
    // hand. That resets the value, so a numeric column chosen this way normally ends at the
    // empty-value message below.
    if (!List1->currentItem()) {
        List1->setCurrentRow(0);
        AttributeClicked();
    }
    const ConditionField* f = FindFieldByName(fields_, List1->currentItem()->text());
    if (!f)
        return false;
    // The trimmed text serves for the emptiness test and for the displayed value; the update value
    // below is read from the editor again, untrimmed. Only numeric columns refuse an empty text.
    const QString name = umsCondition->TextName().trimmed();
    if (f->isNumeric() && name.isEmpty()) {
        ShowMessage(IsEnglish ? QStringLiteral("Please Input Condition!") : QStringLiteral("该属性的值不可以为空！"));
        umsCondition->setFocus();
        return false;
    }
    if (f->safeFieldName().isEmpty()) {
        ShowMessage(QStringLiteral("添加选择属性时，找不到相对应的字段，请检查rptSetDet类！"));
        return false;
    }
    cls_Comm_UpdatePro u;
    // The distance of f from the start of fields_ is the column's index, and so the index of its
    // table name and captions in captions_.
    const size_t index = size_t(f - fields_.data());
    u.dU_TableName = captions_[index].table;
    u.dU_DispChineseName = captions_[index].chinese;
    u.dU_DispEnglishName = captions_[index].english;
    u.dU_DispFieldName = f->fieldName;
    u.dU_DispFieldType = f->fieldType;
    u.dU_DispValue = name;
    u.dU_UpdateFieldName = f->fieldName;
    u.dU_UpdateFieldType = f->fieldType;
    auto plain = [f](const QString& text) { return f->isNumeric() ? LeadingNumberText(text) : text; };
    switch (umsCondition->DisplayMode()) {
    case uclMultiState::ButtonMode:
        // Only the tree pickers know the asset column their id belongs to.
        if (umsCondition->TagID.isEmpty()) {
            ShowMessage(QStringLiteral("添加选择属性时，找不到相对应的字段，请检查rptSetDet类！"));
            return false;
        }
        // A picked value goes by its id, while dU_DispValue keeps the text the operator saw. TagID
        // replaces the column's own name as the update target, and the field type stays that of
        // the column.
        u.dU_UpdateFieldName = umsCondition->TagID;
        u.dU_UpdateValue = plain(umsCondition->TextID());
        break;
    case uclMultiState::ListMode:
        // The column's value type decides what a list choice stores: the text, its leading number,
        // or its position counted from 0 or from 1. For the third entry ListIndex() is 2, so type
        // 2 stores "2" and type 3 stores "3".
        switch (f->comboValueType) {
        case 0:
            u.dU_UpdateValue = umsCondition->TextName();
            break;
        case 1:
            u.dU_UpdateValue = LeadingNumberText(umsCondition->TextName());
            break;
        case 2:
            u.dU_UpdateValue = QString::number(umsCondition->ListIndex());
            break;
        case 3:
            u.dU_UpdateValue = QString::number(umsCondition->ListIndex() + 1);
            break;
        default:
            break;
        }
        break;
    case uclMultiState::TextMode:
        u.dU_UpdateValue = plain(umsCondition->TextName());
        break;
    default:
        u.dU_UpdateValue = umsCondition->TextName();
        break;
    }
    outclsUpdatePro = u;
    accept();
    return true;
}

void frm_Comm_QorCommSelect::CancelClicked()
{
    // Drops the result of an earlier OK, so a host that shows the same dialog again cannot mistake
    // it for a new one.
    outclsUpdatePro.reset();
    reject();
}

} // namespace temvora
