// The consumables report preview: the generic print preview with its own page
// header (the header line and an extra line centred, no print time, in the
// Chinese interface), a 600-twip left margin and sorting by a caller's column.
#pragma once

#include "reportdef/frm_Prt_PrintView.h"

namespace temvora {

class frm_Prt_ExpendableView : public frm_Prt_PrintView {
    Q_OBJECT
public:
    explicit frm_Prt_ExpendableView(QWidget* parent = nullptr);

    QString strTemp; // the extra header line of the Chinese layout

    // The page header, footer, sorting and margin; runs after the first layout.
    void BuildPreviewPageSetup();
};

} // namespace temvora
