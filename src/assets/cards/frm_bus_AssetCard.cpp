// The ordinary asset card (see the header).
#include "assets/cards/frm_bus_AssetCard.h"

#include "core/Globals.h"
#include "core/NumberText.h"
#include "formkit/Theme.h"
#include "register/TagBinding.h"
#include "security/FormParts.h"

#include <QCheckBox>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTabWidget>
#include <QToolBar>

namespace temvora {
namespace {

// Shows one asset at a time in read-only fields built from a table of captions and columns. The
// base dialog calls showCard for the current row, which loads the stock record or, if that is
// gone, the row's own view data. Date, money and photo are then adjusted on top of what was
// loaded. The photo's shape and the print box set there are later handed to the printout by
// setPrintInputs.
struct CardField {
    const char* caption;
    const char* column;
};

// The fourteen fields in caption order; the photo is the fifteenth caption.
const CardField kCardFields[] = {
    {"资产编号：", "fBarCode"},         {"资产名称：", "fModSpec"},        {"资产类别：", "fStyleName"},
    {"资产来源：", "fPurchaseModeName"}, {"资产状态：", "fAssetStatusName"}, {"入帐时间：", "fAccountDate"},
    {"资产用途：", "fUseOfAssetName"},  {"使用部门：", "fDepartName"},     {"资产原值：", "fMoney"},
    {"规格型号：", "fSpecMod"},         {"使用人：", "fActiveUserName"},   {"计量单位：", "fStyleUnit"},
    {"保管人：", "fKeeperName"},        {"存放地点：", "fStoreSiteName"},
};

} // namespace

frm_bus_AssetCard::frm_bus_AssetCard(QWidget* parent)
    : AssetCardDialog(parent, QStringLiteral("frm_Prt_AssetCardView"))
{
    setObjectName(QStringLiteral("frm_bus_AssetCard"));
    setCardSize(760, 420);
    auto* page = new QWidget;
    Frame1 = new QGroupBox(QStringLiteral("基本信息"), page);
    Frame1->setGeometry(6, 6, 724, 320);
    int index = 0;
    for (const CardField& f : kCardFields) {
        const int col = index / 7, line = index % 7;
        auto* caption = new QLabel(QString::fromUtf8(f.caption), Frame1);
        caption->setObjectName(QStringLiteral("lblCaption%1").arg(index));
        caption->setGeometry(6 + col * 170, 28 + line * 34, 72, 24);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* edit = new QLineEdit(Frame1);
        // field() finds the control by this name, so prefix and column text must stay as they are.
        edit->setObjectName(QStringLiteral("txt") + QString::fromUtf8(f.column));
        // showCard passes the cls part of this tag to the loaders to pick the controls they fill.
        edit->setProperty("Tag", QStringLiteral("|save|enabled|cls|"));
        edit->setReadOnly(true);
        edit->setGeometry(80 + col * 170, 28 + line * 34, 94, 24);
        ++index;
    }
    auto* photoCaption = new QLabel(QStringLiteral("资产照片："), Frame1);
    photoCaption->setObjectName(QStringLiteral("lblCaption14"));
    photoCaption->setGeometry(kCardLandscapeFrame.x(), 244, 80, 24);
    imgfPicture = new QLabel(Frame1);
    imgfPicture->setObjectName(QStringLiteral("imgfPicture"));
    imgfPicture->setProperty("Tag", QStringLiteral("|save|enabled|cls|"));
    imgfPicture->setScaledContents(true);
    imgfPicture->setFrameShape(QFrame::Box);
    imgfPicture->setGeometry(kCardPortraitFrame);
    chkPrint = new QCheckBox(QStringLiteral("打印到卡片"), Frame1);
    chkPrint->setGeometry(kCardLandscapeFrame.x() + 84, 244, 140, 24);
    SSTab1->insertTab(0, page, QStringLiteral("资产卡片"));
    SSTab1->setCurrentIndex(0);
    SetFrameBackColor(Frame1);
    SetCheckBoxBackColor(chkPrint);
    applyCardTheme();
}

QLineEdit* frm_bus_AssetCard::field(const QString& column) const
{
    // Null for a column that has no field; showCard uses the result unchecked, so the columns it
    // names must stay in kCardFields.
    return Frame1->findChild<QLineEdit*>(QStringLiteral("txt") + column);
}

void frm_bus_AssetCard::showCard()
{
    assets_.Clear();
    const QString id = currentAssetId();
    if (!assets_.PowerLoadMe(id) || assets_.Count() == 0) {
        // Deleted meanwhile: the row's own view data, and the operator is told.
        LoadFieldsToControls(Frame1, DataSource, QStringLiteral("|cls|"));
        // Without this the photo of the asset shown before could stay beside the data of this one.
        imgfPicture->setPixmap(QPixmap());
        imgfPicture->setToolTip(QString());
        chkPrint->setChecked(false);
        security::Inform(this, Tr2("该资产已被删除，显示的是选择时的数据。",
                        "This asset has been deleted; the card shows the data of the selection."));
    } else {
        LoadRecordToControls(Frame1, *assets_.Item(1), QStringLiteral("|cls|"));
    }
    // The date comes from the selection's row in both cases and replaces the text the loader put
    // there.
    const QDate booked = DataSource.date(QStringLiteral("fAccountDate"));
    field(QStringLiteral("fAccountDate"))->setText(booked.isValid() ? booked.toString(QStringLiteral("yyyy-MM-dd")) : QString());
    QLineEdit* money = field(QStringLiteral("fMoney"));
    // Works on the text just loaded, so it has to follow the loading above.
    money->setText(FormatTwoDecimals(money->text()));
    const QPixmap pm = imgfPicture->pixmap();
    if (!pm.isNull()) {
        chkPrint->setChecked(true);
        // A 300 by 400 photo is portrait; a square one counts as landscape. Without a photo
        // portrait_ keeps its last value, which the printout reads only when the photo is to be
        // printed.
        portrait_ = pm.width() < pm.height();
        imgfPicture->setGeometry(portrait_ ? kCardPortraitFrame : kCardLandscapeFrame);
    } else {
        chkPrint->setChecked(false);
    }
}

void frm_bus_AssetCard::setPrintInputs(QWidget* form)
{
    // Read when the printout opens, so a box the user has changed since the card was shown counts.
    form->setProperty("inPrintPicture", chkPrint->isChecked());
    form->setProperty("inIs2IN", portrait_);
}

} // namespace temvora
