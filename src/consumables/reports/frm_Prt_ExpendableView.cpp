// The consumables report preview on top of the generic print preview.
#include "consumables/reports/frm_Prt_ExpendableView.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/Recordset.h"
#include "grid/SpreadGrid.h"
#include "grid/SpreadPreview.h"
#include "reportdef/PrintPageTexts.h"

#include <QTimer>

namespace temvora {

frm_Prt_ExpendableView::frm_Prt_ExpendableView(QWidget* parent) : frm_Prt_PrintView(parent)
{
    setObjectName(QStringLiteral("frm_Prt_ExpendableView"));
    // Connected after the base's first layout, so it refines what that built.
    connect(Timer1, &QTimer::timeout, this, &frm_Prt_ExpendableView::BuildPreviewPageSetup);
}

void frm_Prt_ExpendableView::BuildPreviewPageSetup()
{
    fpSpread1->sheet().printSetup().marginLeft = Twips{600};
    const RptSetPtr& def = loadedDefinition();
    if (IsEnglish || (!inPPRptSetKey.isEmpty() && (!def || def->columns().Count() == 0)))
        return; // the English header is the generic one; a missing definition was reported
    QString organisation;
    const Recordset rs = OpenRecordset(QStringLiteral("Select fStatusChsName From tStatus where fid = ?"),
                                       {QStringLiteral("1")});
    if (rs.isOpen() && !rs.eof())
        organisation = rs.trimmed(QStringLiteral("fStatusChsName"));
    const bool landscape = fpSpread1->printOrientation() == PrintOrientation::Landscape;
    const QString title = !inPPRptSetKey.isEmpty() ? def->name(false) : inPPRptTitle;
    fpSpread1->setPrintHeader(PrintPageTexts::fontOne(landscape) + PrintPageTexts::leftText(organisation, false) +
                              QString(280, QLatin1Char(' ')) + QStringLiteral("/n/n/c/fu0/fn\"Times\"/fz\"20\"") + title +
                              QStringLiteral("/n") + QStringLiteral("/c/fz\"11\"") + inPPRptHeaderMiddle +
                              QStringLiteral("/n/c/fz\"11\"") + strTemp);
    fspview1->setGrid(fpSpread1);
}

} // namespace temvora
