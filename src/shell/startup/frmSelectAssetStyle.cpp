// The classification-scheme dialog.
#include "shell/startup/frmSelectAssetStyle.h"

#include "core/Globals.h"
#include "formkit/Theme.h"
#include "shell/startup/AssetStyleChoice.h"
#include "shell/startup/StartupWidgets.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace temvora {

namespace {

// The adjacent literals form one string in which only \n starts a new line; the text box wraps the
// rest to its width. fixedText decodes the bytes as UTF-8, so the literals must be compiled in
// that encoding.
const char* const StandardText =
    "国家标准GB/T 14885-94《固定资产分类与代码》规定了固定资产的分类、代码及计量单位，"
    "适用于固定资产的管理、清查、登记和统计等工作，适用于企业、事业单位、社会团体、行政机关、"
    "军队、武警部队和各级主管部门。\n"
    "本标准按照固定资产的基本属性进行分类。\n"
    "代码结构：固定资产分为十个门类，门类不设代码；类目采用四层六位等长数字代码，"
    "第一层和第四层各用两位数字，第二层和第三层各用一位数字；某层不再细分时，"
    "代码后补\"0\"直至第六位；每一层均设收容项，第一层和第四层的收容项代码为\"99\"，"
    "第二层和第三层为\"9\"。";

const char* const ChoiceText =
    "本窗口在使用正式帐套第一次进入系统后显示。\n"
    "选择加载国家标准资产分类数据后，系统将把国家标准中的全部分类及代码加入资产分类基础资料，"
    "资产卡片将按国家标准格式显示和打印。\n"
    "确定后本窗口不再显示，以后每次启动都将按本次选择运行。\n"
    "注意：加载后不能再恢复未加载国家标准分类的数据库，未加载时也不能恢复已加载国家标准分类的数据库。";

// Makes a box that can be read and scrolled but not edited. The parent owns it; the caller only
// has to place it in a layout.
QPlainTextEdit* fixedText(QWidget* parent, const QString& name, const char* text)
{
    auto* box = new QPlainTextEdit(QString::fromUtf8(text), parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setMinimumHeight(110);
    return box;
}

} // namespace

// Builds and lays out the widgets first, then applies the theme, and last reads AssetStyleStandard
// to set the state of the tick box. That global must therefore be settled before the dialog is
// made.
frmSelectAssetStyle::frmSelectAssetStyle(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectAssetStyle"));
    setWindowTitle(QStringLiteral("Ardentis——国家标准资产分类"));
    setModal(true);

    Frame1 = new QGroupBox(QStringLiteral("请选择是否加载国家标准资产分类数据"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    chkAssetStyle = new QCheckBox(QStringLiteral("加载国家标准资产分类数据"), Frame1);
    chkAssetStyle->setObjectName(QStringLiteral("chkAssetStyle"));
    (new QHBoxLayout(Frame1))->addWidget(chkAssetStyle);

    Frame2 = new QGroupBox(QStringLiteral("国家标准资产分类数据说明"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Text1 = fixedText(Frame2, QStringLiteral("Text1"), StandardText);
    (new QVBoxLayout(Frame2))->addWidget(Text1);

    Frame3 = new QGroupBox(QStringLiteral("选择加载说明"), this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    Text2 = fixedText(Frame3, QStringLiteral("Text2"), ChoiceText);
    (new QVBoxLayout(Frame3))->addWidget(Text2);

    // Stays hidden except during the server load in imgOK_Click, which writes its progress here.
    txtMessage = new QLineEdit(this);
    txtMessage->setObjectName(QStringLiteral("txtMessage"));
    txtMessage->setReadOnly(true);
    txtMessage->hide();

    imgOK = MakeImageButton(this, QStringLiteral("imgOK"), QStringLiteral("确定"), 30417);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addWidget(Frame2);
    layout->addWidget(Frame3);
    layout->addWidget(txtMessage);
    layout->addLayout(ButtonRow({imgOK}));
    resize(520, 480);

    ApplyFormTheme(this);
    // A scheme already chosen is shown, not changed.
    const bool open = AssetStyleStandard.isEmpty();
    // With AssetStyleStandard empty the box can be ticked. With AssetStyleStandardValue it is
    // ticked and greyed; with another non-empty value it is unticked and greyed.
    chkAssetStyle->setEnabled(open);
    chkAssetStyle->setChecked(AssetStyleStandard == AssetStyleStandardValue);
    connect(imgOK, &QPushButton::clicked, this, &frmSelectAssetStyle::imgOK_Click);
}

void frmSelectAssetStyle::imgOK_Click()
{
    // The same test as in the constructor: with a scheme already set, OK only closes the dialog,
    // so nothing is loaded or stored a second time.
    if (!AssetStyleStandard.isEmpty()) {
        accept();
        return;
    }
    // Leaving the box unticked is a choice too and is stored, without any load.
    if (!chkAssetStyle->isChecked()) {
        StoreAssetStyle(false);
        accept();
        return;
    }
    SchemeLoad outcome;
    if (IsAccess) {
        outcome = LoadStandardFileDatabase(this);
    } else {
        // The button is disabled so that a click cannot start a second load during this one. It is
        // enabled again before the outcome is judged, because a declined load leaves the dialog in
        // use.
        txtMessage->show();
        imgOK->setEnabled(false);
        outcome = LoadStandardServerData(this, [this](const QString& step) { txtMessage->setText(step); });
        txtMessage->hide();
        imgOK->setEnabled(true);
    }
    switch (outcome) {
    case SchemeLoad::Declined:
        return; // the dialog stays open; the operator may untick the box
    case SchemeLoad::Loaded:
        if (IsAccess)
            StoreAssetStyle(true); // the server load stored the scheme with the classes
        break;
    case SchemeLoad::Failed:
        // Nothing is stored, so the choice is offered again at the next start;
        // this run uses the ordinary scheme.
        AssetStyleStandard.clear();
        break;
    }
    // Loaded and Failed both end here, so exec() gives Accepted for either. A caller that needs to
    // know the scheme must look at AssetStyleStandard, not at the dialog's result.
    accept();
}

} // namespace temvora
