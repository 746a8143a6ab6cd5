// The operator's layout of one report, as the layout editor changes it: which of
// the user-settable columns are shown and in which order, the two titles and the
// orientation. The choices are written into the shared definition itself, so they
// apply to every user and every grid laid out from it. A plain class: the editor's
// lists reach it as lists of class names.
#pragma once

#include "reportdef/RptSet.h"

#include <QString>
#include <QStringList>

namespace temvora {

class ReportLayout {
public:
    // Columns named in hidden become invisible; those named in shown become visible
    // and take the order numbers 2, 3, ... of their places (a column named "dfid",
    // any case, keeps its number). Names are class names; unknown names are passed
    // over. Columns named in neither list keep their visibility and numbers.
    static void ApplyColumnLists(cls_Sys_RptSetDet& columns, const QStringList& hidden, const QStringList& shown);

    // Writes the definition's T_RptSet row and every one of its column rows, in one
    // transaction: a failure leaves the stored definition as it was. False with
    // *error on failure.
    static bool Save(cls_Sys_RptSetPro& definition, QString* error);
};

} // namespace temvora
