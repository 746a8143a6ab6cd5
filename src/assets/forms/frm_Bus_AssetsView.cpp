// The asset summary.
#include "assets/forms/frm_Bus_AssetsView.h"

#include "core/Globals.h"
#include "core/Messages.h"
#include "core/ResText.h"
#include "core/SystemSettings.h"
#include "formkit/KeyFilter.h"
#include "reportdef/frm_Prt_PrintView.h"
#include "search/TAVIXuclAssetSearch.h"
#include "search/frm_Comm_AdvanceSearch.h"
#include "security/FormParts.h"

#include <QCheckBox>
#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace temvora {

// The layouts are stacked from top to bottom in the order they are added: toolbars, banner, query
// panel with its buttons, then the grid. The buttons are connected before finishLoad runs, and the
// language pass on the query panel comes last, once outFFInitMe has set the panel up.
frm_Bus_AssetsView::frm_Bus_AssetsView(QWidget* parent)
    : AssetListForm(parent, QStringLiteral("frm_Bus_AssetsView"), QStringLiteral("资产信息汇总"),
                    QStringLiteral("mnuAssetsStock"))
{
    auto* root = new QVBoxLayout(this);
    buildToolbars(root);

    Label1 = new QLabel(QStringLiteral("资产汇总"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setProperty("Tag", QStringLiteral("[10719]"));
    QFont banner = Label1->font();
    banner.setPointSizeF(banner.pointSizeF() * 1.5);
    banner.setBold(true);
    Label1->setFont(banner);
    root->addWidget(Label1);

    auto* search = new QHBoxLayout;
    TAVIXuclAssetSearch1 = new TAVIXuclAssetSearch(this);
    TAVIXuclAssetSearch1->setObjectName(QStringLiteral("TAVIXuclAssetSearch1"));
    search->addWidget(TAVIXuclAssetSearch1, 1);
    Frame2 = new QGroupBox(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto* buttons = new QVBoxLayout(Frame2);
    // chkExtend is inherited, not made here. Adding it to this layout makes Frame2 its parent, so
    // it is shown, hidden and deleted together with the group box.
    buttons->addWidget(chkExtend);
    imgSearch = security::MakeImageButton(Frame2, QStringLiteral("imgSearch"), security::Tr2("查询", "Search"));
    imgAdvance = security::MakeImageButton(Frame2, QStringLiteral("imgAdvance"), security::Tr2("高级查询", "Advanced"));
    buttons->addWidget(imgSearch);
    buttons->addWidget(imgAdvance);
    buttons->addStretch(1);
    search->addWidget(Frame2);
    root->addLayout(search);
    buildGridFrame(root);

    connect(imgSearch, &QPushButton::clicked, this, [this] { imgSearch_Click(); });
    connect(imgAdvance, &QPushButton::clicked, this, [this] { imgAdvance_Click(); });

    TAVIXuclAssetSearch1->outFFInitMe();
    finishLoad();
    ApplyLanguageToControl(TAVIXuclAssetSearch1);
    InstallKeyFilters(this);
    // This is the size the window goes back to when it is restored; it opens maximised because of
    // the state set next.
    resize(1100, 720);
    // A child window of the main window fills its area: at the normal size the
    // wider English layout would hang off its left edge.
    setWindowState(windowState() | Qt::WindowMaximized);
}

// The button is disabled while the grid is filled, so a click handled in the meantime cannot start
// a second search. There is no early return between the two calls, so an early exit added here
// must enable the button again.
void frm_Bus_AssetsView::imgSearch_Click()
{
    imgSearch->setEnabled(false);
    // The panel's terms name the view's columns directly, values bound.
    const AssetQueryCondition panel = TAVIXuclAssetSearch1->condition(QStringLiteral("v_AssetsStock."));
    fillResult(SimpleSearchTail(panel.statement, panel.assetTypeIsSpecial), chkExtend->isChecked());
    imgSearch->setEnabled(true);
}

// The unique_ptr deletes the dialog on both ways out. Having this form as parent does no harm,
// because a deleted QObject takes itself off its parent's list. A cancelled dialog leaves the last
// result in the grid.
void frm_Bus_AssetsView::imgAdvance_Click()
{
    std::unique_ptr<frm_Comm_AdvanceSearch> dialog(frm_Comm_AdvanceSearch::create(this));
    dialog->inPPrptSetID = QStringLiteral("RS05000010");
    dialog->exec();
    if (dialog->outPPIsCancel)
        return;
    // No extension attributes and no ordering after an advanced search.
    fillResult(AdvancedSearchTail(dialog->outPPCondition), false);
}

void frm_Bus_AssetsView::preparePrint(frm_Prt_PrintView& view)
{
    AssetListForm::preparePrint(view);
    if (TAVIXuclAssetSearch1->chkDateValue()) {
        // Cuts a day down to its month: "2024-03-15" becomes "2024-03". A text in another format,
        // or an empty one, gives an invalid date and so an empty string.
        const auto month = [](const QString& date) {
            return QDate::fromString(date, QStringLiteral("yyyy-MM-dd")).toString(QStringLiteral("yyyy-MM"));
        };
        // Replaces the middle header the base class may have set; without a ticked date range that
        // one stays. A search from 2024-01-05 to 2024-03-31 prints 2024-01～2024-03 after the
        // caption, followed by 83 blanks.
        view.inPPRptHeaderMiddle = security::Tr2("统计年月：", "YearMonth") + month(TAVIXuclAssetSearch1->SearchDate1())
                                 + QStringLiteral("～") + month(TAVIXuclAssetSearch1->SearchDate2())
                                 + QString(83, QLatin1Char(' '));
    }
}

// Enter pressed with Shift, Ctrl or Alt is not taken here and goes to the base class like the
// other keys. The return after SendTab keeps the base class from handling the same key press
// again.
void frm_Bus_AssetsView::keyPressEvent(QKeyEvent* event)
{
    // The list's own keys came first (handleKey); Enter, which no field took, moves on.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        SendTab();
        return;
    }
    AssetListForm::keyPressEvent(event);
}

} // namespace temvora
