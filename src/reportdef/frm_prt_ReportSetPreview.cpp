// The style preview of the operator's layout.
#include "reportdef/frm_prt_ReportSetPreview.h"

#include "core/Globals.h"
#include "formkit/GridTheme.h"
#include "formkit/Theme.h"
#include "grid/SpreadGrid.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace temvora {

// Shows the headings of the visible columns on an otherwise empty sheet and hands the dragged
// widths back to the column records. The caller sets inPPclsDet before the first show, which is
// when the sheet is laid out. Each heading cell is tagged with its column's class name, and the
// save button uses these tags to find the records. The exit button leaves the records untouched.
frm_prt_ReportSetPreview::frm_prt_ReportSetPreview(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_prt_ReportSetPreview"));
    setWindowTitle(QStringLiteral("报表样式预览"));
    auto* root = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    imgSaveWidth = new QToolButton(this);
    imgSaveWidth->setObjectName(QStringLiteral("imgSaveWidth"));
    imgSaveWidth->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    imgSaveWidth->setCursor(Qt::PointingHandCursor);
    imgExit = new QToolButton(this);
    imgExit->setObjectName(QStringLiteral("imgExit"));
    imgExit->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    imgExit->setCursor(Qt::PointingHandCursor);
    bar->addWidget(imgSaveWidth);
    bar->addWidget(imgExit);
    bar->addStretch();
    root->addLayout(bar);
    fpSpread1 = new SpreadGrid(this);
    fpSpread1->setObjectName(QStringLiteral("fpSpread1"));
    fpSpread1->setUserColActionSort(false);
    root->addWidget(fpSpread1, 1);
    resize(760, 360);

    connect(imgSaveWidth, &QToolButton::clicked, this, [this] {
        // The widths are taken before accept ends the dialog and lets the caller go on with the
        // records.
        TakeColumnWidths();
        accept();
    });
    connect(imgExit, &QToolButton::clicked, this, &QDialog::reject);
}

frm_prt_ReportSetPreview::~frm_prt_ReportSetPreview() = default;

void frm_prt_ReportSetPreview::showEvent(QShowEvent* event)
{
    if (!built_)
        BuildStylePreview();
    QDialog::showEvent(event);
}

bool frm_prt_ReportSetPreview::BuildStylePreview()
{
    built_ = true;
    // Starting from no columns lets the loop number them from 1 as it adds them.
    fpSpread1->setMaxCols(0);
    fpSpread1->setMaxRows(10);
    if (inPPclsDet) {
        for (const RptSetDetPtr& c : *inPPclsDet) {
            // Hidden columns get no place on the sheet, so sheet numbers and collection positions
            // differ: with the second of three hidden, the third record stands in column 2.
            if (!c->dRsd_IsVisible)
                continue;
            const int col = fpSpread1->maxCols() + 1;
            fpSpread1->setMaxCols(col);
            fpSpread1->setColWidth(col, c->dRsd_Width);
            fpSpread1->setHeaderText(col, c->caption(IsEnglish));
            fpSpread1->setCellTag(col, SpreadHeader, c->dRsd_ClassName);
        }
    }
    if (IsEnglish)
        setWindowTitle(QStringLiteral("Report Style Preview"));
    SetGridTheme(fpSpread1);
    SetFormBackColor(this);
    return true;
}

// Looks up each record by its heading tag, since the column number alone would point to the wrong
// record once a hidden column was skipped. Columns without a tag or a record are passed over;
// without a collection nothing is done and the result is false.
bool frm_prt_ReportSetPreview::TakeColumnWidths()
{
    if (!inPPclsDet)
        return false;
    for (int col = 1; col <= fpSpread1->maxCols(); ++col) {
        const QString tag = fpSpread1->cellTag(col, SpreadHeader);
        if (tag.isEmpty())
            continue;
        if (const RptSetDetPtr c = inPPclsDet->Item(tag))
            c->dRsd_Width = fpSpread1->colWidth(col);
    }
    return true;
}

} // namespace temvora
