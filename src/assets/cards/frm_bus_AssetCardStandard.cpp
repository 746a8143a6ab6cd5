// The national-standard asset card (see the header).
#include "assets/cards/frm_bus_AssetCardStandard.h"

#include "assets/cards/CardPrintouts.h"

#include "core/Globals.h"
#include "core/Messages.h"
#include "formkit/GridTheme.h"
#include "formkit/Theme.h"
#include "grid/SpreadGrid.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace temvora {

frm_bus_AssetCardStandard::frm_bus_AssetCardStandard(QWidget* parent)
    : AssetCardDialog(parent, QStringLiteral("frm_Prt_AssetCardStandardView"))
{
    setObjectName(QStringLiteral("frm_bus_AssetCardStandard"));
    setCardSize(760, 560);
    static const char* const captions[] = {"土地",         "房屋建筑物",       "通用设备",         "专用设备",
                                           "交通运输设备", "电气设备",         "电子产品及通信设备", "仪器仪表及量具",
                                           "文艺体育设备", "图书文物及陈列品", "家具用具及其他类"};
    SSTabCard = new QTabWidget;
    SSTabCard->setObjectName(QStringLiteral("SSTabCard"));
    SSTabCard->setUsesScrollButtons(true);
    for (int i = 0; i < 11; ++i) {
        frmInfo[size_t(i)] = new QGroupBox(QStringLiteral("基本信息"));
        auto* box = new QVBoxLayout(frmInfo[size_t(i)]);
        SpreadGrid* sheet = new SpreadGrid;
        sheet->setObjectName(QStringLiteral("fpSpreadAssetStyle%1").arg(i));
        box->addWidget(sheet);
        fpSpreadAssetStyle[size_t(i)] = sheet;
        connect(&sheet->sheet(), &SpreadModel::cellEdited, this, [this, i](int, int) { SheetChanged(i); });
        SSTabCard->addTab(frmInfo[size_t(i)], QString::fromUtf8(captions[i]));
        SSTabCard->setTabEnabled(i, false);
    }
    SSTab1->insertTab(0, SSTabCard, QStringLiteral("资产卡片"));
    SSTab1->setCurrentIndex(0);
    // The card-type tabs keep the plain look: the outer tab control's theme
    // colours must not reach them through the palette they would inherit.
    QPalette plain = QApplication::palette(SSTabCard);
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button})
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            plain.setColor(group, role, plain.color(group, role));
    SSTabCard->setPalette(plain);
    for (int i = 0; i < 11; ++i) {
        SetGridTheme(fpSpreadAssetStyle[size_t(i)]);
        SetFrameBackColor(frmInfo[size_t(i)]);
    }
    applyCardTheme();
}

const CardRowOverlay* frm_bus_AssetCardStandard::savedOf(const QString& assetId) const
{
    const auto it = saved_.constFind(assetId);
    return it == saved_.constEnd() ? nullptr : &*it;
}

void frm_bus_AssetCardStandard::showCard()
{
    QString name;
    cardType_ = GetStandardCategory(DataSource.trimmed(QStringLiteral("fStyleID")),
                                    DataSource.trimmed(QStringLiteral("fBarCode")), name);
    if (cardType_ < 0 || cardType_ > 10) {
        // No card for this asset: no sheet keeps the card of the asset before.
        for (int i = 0; i < 11; ++i) {
            SSTabCard->setTabEnabled(i, false);
            fpSpreadAssetStyle[size_t(i)]->sheet().setMaxRows(0);
        }
        return;
    }
    for (int i = 0; i < 11; ++i)
        SSTabCard->setTabEnabled(i, i == cardType_);
    SSTabCard->setCurrentIndex(cardType_);
    QString error;
    drawing_ = true;
    const bool built = BuildStandardCard(fpSpreadAssetStyle[size_t(cardType_)]->sheet(), DataSource, cardType_, &error,
                                         savedOf(currentAssetId()));
    drawing_ = false;
    if (!built)
        ShowError(QStringLiteral("无法预览卡片！错误为：") + error, QString(), this);
}

void frm_bus_AssetCardStandard::SheetChanged(int index)
{
    if (drawing_ || DataSource.eof() || index != cardType_)
        return;
    const ExtendPair pair = ExtendPairOf(index);
    QString error;
    CardRowOverlay saved = saved_.value(currentAssetId());
    if (!SaveExtendCells(fpSpreadAssetStyle[size_t(index)]->sheet(), DataSource, pair.first, pair.second, &saved,
                         &error)) {
        // The typed text stays on the sheet; the row is as it was.
        ShowError(error, QStringLiteral("[fpSpreadAssetStyle]"), this);
        return;
    }
    saved_.insert(currentAssetId(), saved);
}

void frm_bus_AssetCardStandard::setPrintInputs(QWidget* form)
{
    if (auto* view = qobject_cast<frm_Prt_AssetCardStandardView*>(form))
        view->savedTexts = [this](const QString& id) { return savedOf(id); };
}

void frm_bus_AssetCardStandard::closeEvent(QCloseEvent* event)
{
    DataSource = Recordset();
    setDataSourceSql(QString());
    AssetCardDialog::closeEvent(event);
}

} // namespace temvora
