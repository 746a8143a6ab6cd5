// The save and load dialogs of saved searches. The save dialog stores the newer
// builder's rows under a unique name (asking before it overwrites one), in one
// transaction; the load dialog lists the searches of one report key, previews
// the rows of the one clicked, and returns the chosen id.
#pragma once

#include "search/SavedSearchStore.h"

#include <QDialog>
#include <QString>
#include <vector>

class QLineEdit;
class QPushButton;
class QToolBar;
class QTreeWidget;

namespace temvora {

class SpreadGrid;

class frmSaveAdvancedSearch : public QDialog {
    Q_OBJECT
public:
    explicit frmSaveAdvancedSearch(QWidget* parent = nullptr);

    // --- inputs ----------------------------------------------------------------------------
    QString inRptSetID;
    std::vector<SavedSearchLine> inListItems;

    // --- controls -------------------------------------------------------------------------
    QLineEdit* txtAS_Name;
    QLineEdit* txtAS_Remark;
    QPushButton* imgOk;
    QPushButton* imgCancel;

    // Saves; true when the dialog closed after a successful save.
    bool SaveClicked();
    // The id written by the last successful save.
    const QString& savedId() const { return savedId_; }

private:
    QString savedId_;
};

class frmLoadAdvancedSearch : public QDialog {
    Q_OBJECT
public:
    explicit frmLoadAdvancedSearch(QWidget* parent = nullptr);

    // --- inputs and outputs -------------------------------------------------------------------
    QString inRptSetID;
    QString SelectId;
    QString SelectName;

    // --- controls ---------------------------------------------------------------------------------
    QToolBar* Toolbar1;
    QTreeWidget* MSHFlexGrid1;     // the saved searches
    QLineEdit* txtAS_Name;
    QLineEdit* txtAS_Remark;
    QLineEdit* txtAS_ID;
    QTreeWidget* ListView1;        // the rows of the search clicked last

    // Fills the list of the searches of inRptSetID (call once the input is set).
    void load();
    // A click on the row of the list (0-based).
    void RowClicked(int row);
    // "select", "cancel", "exit"; any other key shows "异常".
    void Toolbar1_ButtonClick(const QString& key);

private:
    void updateSelect();
};

} // namespace temvora
