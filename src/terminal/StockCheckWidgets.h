// Widget makers and controls the stock-check forms share.
#pragma once

#include "formkit/FormWidgetClasses.h"
#include "terminal/StockCheckStore.h"

#include <QLineEdit>
#include <QString>

namespace temvora {

class Recordset;
class TAVIXuclDataSelect;

// The check's header (id and user hidden or read only, title, description, user,
// date, closed) in Frame1 and its rows in Frame2, as every stock-check form shows
// them; each form lays them out in its own way.
struct StockCheckHeaderControls {
    QGroupBox* Frame1 = nullptr;
    QLineEdit* txtfCheckID = nullptr;
    QLineEdit* txtfUserID = nullptr;
    QLineEdit* txtfUserName = nullptr;
    QLineEdit* txtfName = nullptr;
    QComboBox* cmbfMainTitle = nullptr;
    TAVIXuclDataSelect* dstfDate = nullptr;
    QCheckBox* chkIsOver = nullptr;
    QGroupBox* Frame2 = nullptr;
    SpreadGrid* fpsCheckDetail = nullptr;

    // The header as the controls show it: the id trimmed, title, description,
    // user and date (a plan adds its auditor and closed flag).
    StockCheckHeader headerOnScreen() const;
    // Shows the title, description, user and date of the check's stored row.
    void showStoredHeader(const Recordset& rs);
};

// A line edit named for its control, carrying its tag words in "Tag".
inline QLineEdit* StockCheckTextBox(QWidget* parent, const char* name, const char* tag)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setProperty("Tag", QString::fromLatin1(tag));
    return box;
}

} // namespace temvora
