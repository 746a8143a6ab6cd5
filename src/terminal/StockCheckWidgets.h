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
    // The form's column: its toolbar and heading over the header and the rows,
    // which take the room left, then the progress bar.
    void stackForm(QWidget* form, QToolBar* toolbar, QLabel* heading, QWidget* progress) const;
};

// A progress control of the form, named, hidden until a run shows it.
template <typename Progress>
Progress* HiddenProgress(QWidget* form, const char* name)
{
    auto* progress = new Progress(form);
    progress->setObjectName(QLatin1String(name));
    progress->hide();
    return progress;
}

// A line edit named for its control, carrying its tag words in "Tag".
inline QLineEdit* StockCheckTextBox(QWidget* parent, const char* name, const char* tag)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setProperty("Tag", QString::fromLatin1(tag));
    return box;
}

} // namespace temvora
