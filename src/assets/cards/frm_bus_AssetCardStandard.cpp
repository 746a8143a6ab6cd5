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
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace temvora {

// Draws the asset's national-standard card on one of eleven sheets, one per card type, and keeps
// the texts typed into it. showCard finds the type, enables that tab alone and builds its sheet;
// cardType_ then tells the event handlers which sheet counts. Edits reach SheetChanged, which
// stores them by asset id in saved_, and both the redrawn card and its printout lay them over the
// row. The first show enlarges the window to fit the largest card, and later resizes widen one
// column of the current sheet.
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
        // The index is captured by value, so each sheet reports its own card type.
        connect(&sheet->sheet(), &SpreadModel::cellEdited, this, [this, i](int, int) { SheetChanged(i); });
        SSTabCard->addTab(frmInfo[size_t(i)], QString::fromUtf8(captions[i]));
        SSTabCard->setTabEnabled(i, false);
    }
    SSTab1->insertTab(0, SSTabCard, QStringLiteral("资产卡片"));
    SSTab1->setCurrentIndex(0);
    // The card-type tabs keep the plain look: the outer tab control's theme
    // colours must not reach them through the palette they would inherit.
    QPalette plain = QApplication::palette(SSTabCard);
    // Setting a colour to itself is not idle: it marks the role as set on this widget, and a role
    // so marked is not taken from the parent's palette.
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button})
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            plain.setColor(group, role, plain.color(group, role));
    SSTabCard->setPalette(plain);
    for (int i = 0; i < 11; ++i) {
        SetGridTheme(fpSpreadAssetStyle[size_t(i)]);
        SetFrameBackColor(frmInfo[size_t(i)]);
        // The viewport is watched, not the grid, because its width is what the columns can fill.
        fpSpreadAssetStyle[size_t(i)]->viewport()->installEventFilter(this);
    }
    applyCardTheme();
}

void frm_bus_AssetCardStandard::showEvent(QShowEvent* event)
{
    AssetCardDialog::showEvent(event);
    // Fitting waits for the first show, when the viewport has its laid-out size, and runs once so
    // that a later show does not resize the window again.
    if (!fitted_) {
        fitted_ = true;
        fitLargestCard();
    }
}

bool frm_bus_AssetCardStandard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize)
        for (int i = 0; i < 11; ++i)
            if (watched == fpSpreadAssetStyle[size_t(i)]->viewport() && i == cardType_)
                spreadAcross(i);
    // The event is passed on, so the grid still handles its own resize.
    return AssetCardDialog::eventFilter(watched, event);
}

void frm_bus_AssetCardStandard::fitLargestCard()
{
    // A tab control without a current tab gives -1, hence the floor at 0. This one grid stands for
    // all eleven when sizes are turned into pixels.
    const SpreadGrid* shown = fpSpreadAssetStyle[size_t(std::max(0, SSTabCard->currentIndex()))];
    const QFont font = shown->sheet().defaultFont();
    double wide = 0, tall = 0;
    for (int type = 0; type <= 10; ++type) {
        const StandardCardSizes sizes = StandardCardSizesOf(type, font);
        // Width and height are maximised separately and may come from different card types. Widths
        // are in character units and heights in points, so each has its own factor.
        wide = std::max(wide, std::accumulate(sizes.widths.begin(), sizes.widths.end(), 0.0) * shown->pixelsPerCharUnit());
        tall = std::max(tall, std::accumulate(sizes.heights.begin(), sizes.heights.end(), 0.0) * shown->pixelsPerPoint());
    }
    // One pixel a row or column for the grid lines, and room for a vertical
    // scroll bar should a long remark make a row taller.
    const int lackWide = int(std::ceil(wide)) + 12 + style()->pixelMetric(QStyle::PM_ScrollBarExtent)
                       - shown->viewport()->width();
    const int lackTall = int(std::ceil(tall)) + 22 - shown->viewport()->height();
    // The window grows but does not shrink: a height of 480.2 needs 481 + 22 = 503 pixels, which
    // adds 53 to a viewport of 450 and nothing to one of 520.
    const QSize grow(std::max(0, lackWide), std::max(0, lackTall));
    if (grow.width() == 0 && grow.height() == 0)
        return;
    // Taken before the resize, so the larger window can be centred on the same point.
    const QPoint centre = frameGeometry().center();
    setCardSize(width() + grow.width(), height() + grow.height());
    QRect placed = frameGeometry();
    placed.moveCenter(centre);
    if (const QScreen* screen = this->screen()) {
        const QRect room = screen->availableGeometry();
        // QRect::right() is the last pixel inside, hence the + 1: on a screen from 0 to 1919 a
        // window 900 wide may start at 1020 at most. If the window is larger than the screen, the
        // outer max wins and its left edge stays visible.
        placed.moveLeft(std::max(room.left(), std::min(placed.left(), room.right() + 1 - placed.width())));
        placed.moveTop(std::max(room.top(), std::min(placed.top(), room.bottom() + 1 - placed.height())));
    }
    move(placed.topLeft());
}

void frm_bus_AssetCardStandard::spreadAcross(int index)
{
    SpreadGrid* grid = fpSpreadAssetStyle[size_t(index)];
    const StandardCardSizes sizes = StandardCardSizesOf(index, grid->sheet().defaultFont());
    // A sheet that does not hold this type's columns, such as one not built yet, is left alone.
    if (sizes.widths.empty() || grid->maxCols() != int(sizes.widths.size()))
        return;
    const double used = std::accumulate(sizes.widths.begin(), sizes.widths.end(), 0.0);
    // Half a unit spare for the grid lines.
    const double spare = std::max(0.0, grid->viewport()->width() / grid->pixelsPerCharUnit() - used - 0.5);
    // The first value column takes it: the second holds the photo, which would
    // be drawn out of its proportions.
    const int wider = ExtendPairOf(index).first;
    // Widths start from the type's own sizes, not from the current ones, so repeated resizes do
    // not add up. A viewport of 60 units with 50 used gives the wider column 9.5 more.
    for (int c = 1; c <= grid->maxCols(); ++c)
        grid->setColWidth(c, sizes.widths[size_t(c - 1)] + (c == wider ? spare : 0));
}

// The pointer leads into saved_ and must not be kept across a change to it; null means nothing was
// typed for the asset.
const CardRowOverlay* frm_bus_AssetCardStandard::savedOf(const QString& assetId) const
{
    const auto it = saved_.constFind(assetId);
    return it == saved_.constEnd() ? nullptr : &*it;
}

void frm_bus_AssetCardStandard::showCard()
{
    QString name;
    // With no card the type stays outside 0 to 10, so resizes and edits match no sheet until the
    // next card is shown.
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
    // Building writes cells, and the flag keeps SheetChanged from storing those writes as typed
    // text.
    drawing_ = true;
    const bool built = BuildStandardCard(fpSpreadAssetStyle[size_t(cardType_)]->sheet(), DataSource, cardType_, &error,
                                         savedOf(currentAssetId()));
    drawing_ = false;
    // Comes after the build, which gives the sheet the columns to be widened.
    spreadAcross(cardType_);
    if (!built)
        ShowError(QStringLiteral("无法预览卡片！错误为：") + error, QString(), this);
}

void frm_bus_AssetCardStandard::SheetChanged(int index)
{
    if (drawing_ || DataSource.eof() || index != cardType_)
        return;
    const ExtendPair pair = ExtendPairOf(index);
    QString error;
    // The change is made on a copy and stored only on success, so a refused text leaves the
    // asset's earlier saved texts intact.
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
    // The function holds this card's pointer, so the card must outlive the printout's use of it. A
    // form of another class is left as it is.
    if (auto* view = qobject_cast<frm_Prt_AssetCardStandardView*>(form))
        view->savedTexts = [this](const QString& id) { return savedOf(id); };
}

void frm_bus_AssetCardStandard::closeEvent(QCloseEvent* event)
{
    DataSource = Recordset();
    // Also clears opened_, so a card shown again does not take the dropped selection as still
    // open.
    setDataSourceSql(QString());
    AssetCardDialog::closeEvent(event);
}

} // namespace temvora
