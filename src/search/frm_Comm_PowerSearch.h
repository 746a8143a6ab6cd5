// The simple record picker: lists the rows of a statement the program gives and
// hands back the result positioned on the chosen row. Select (or a double click)
// chooses; Cancel and the close box choose nothing, which the caller tells by
// selected().
#pragma once

#include "core/Recordset.h"

#include <QDialog>
#include <QString>

class QPushButton;
class QTableWidget;

namespace temvora {

class frm_Comm_PowerSearch : public QDialog {
    Q_OBJECT
public:
    explicit frm_Comm_PowerSearch(QWidget* parent = nullptr);

    QString inPPSearchString;     // the statement listed, written by the program
    Recordset outPPDataSet;       // its rows; after Select positioned on the chosen one

    QTableWidget* MSHFlexGrid1;
    QPushButton* imgSelect;
    QPushButton* imgCancel;

    // Runs the statement and lists its rows; false (and the error shown) when it
    // cannot be run.
    bool openStatement();
    // Whether the dialog was closed by Select.
    bool selected() const { return selected_; }
    void SelectClicked();
    void CancelClicked();

private:
    bool selected_ = false;
};

} // namespace temvora
