// The ordinary asset card: the selected assets one at a time with their basic
// data, photo, transfer history and repair history; browsing through the
// selection and opening the printouts. The card only reads.
#pragma once

#include "assets/AssetCollection.h"
#include "core/Recordset.h"

#include <QDialog>
#include <QRect>
#include <QVariantList>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolBar;

namespace temvora {

class SpreadGrid;

// The photo frames, in pixels within Frame1 (the twips of the design / 15).
inline const QRect kCardPortraitFrame{392, 24, 160, 205};
inline const QRect kCardLandscapeFrame{347, 73, 213, 160};

// The query of one history: the view's rows of an asset, oldest first.
QString CardMoveHistorySql();
QString CardRepairHistorySql();
// Fills the two history grids' fixed layout (headings, widths, locked cells).
void LayoutHistoryGrids(SpreadGrid* moves, SpreadGrid* repairs);
// Appends the history rows of rs to the grid (set to no rows first). False and
// *error when the query failed.
bool FillMoveHistoryGrid(SpreadGrid* grid, const QString& assetId, QString* error);
bool FillRepairHistoryGrid(SpreadGrid* grid, const QString& assetId, QString* error);

class frm_bus_AssetCard : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString DataSourceSql READ dataSourceSql WRITE setDataSourceSql)
    Q_PROPERTY(QVariantList DataSourceValues READ dataSourceValues WRITE setDataSourceValues)
public:
    explicit frm_bus_AssetCard(QWidget* parent = nullptr);

    // The selection: either a statement over v_AssetsStock with bound values
    // (opened when the card is shown) or an open recordset.
    QString dataSourceSql() const { return sql_; }
    void setDataSourceSql(const QString& sql) { sql_ = sql; opened_ = false; }
    QVariantList dataSourceValues() const { return values_; }
    void setDataSourceValues(const QVariantList& v) { values_ = v; opened_ = false; }
    Recordset DataSource;
    void setDataSource(const Recordset& rs);

    // --- controls ---
    QTabWidget* SSTab1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QCheckBox* chkPrint = nullptr;
    QLabel* imgfPicture = nullptr;
    SpreadGrid* fpSpread1 = nullptr;
    SpreadGrid* fpSpread2 = nullptr;
    QToolBar* Toolbar1 = nullptr;
    QToolBar* Toolbar2 = nullptr;
    QToolBar* Toolbar3 = nullptr;
    QLineEdit* field(const QString& column) const; // "fBarCode" -> txtfBarCode
    QAction* toolbarAction(const QString& key) const;

    bool portrait() const { return portrait_; }

    void ShowCurrentAsset();
    void UpdateBrowseButtons();
    void FillMoveHistory();
    void FillRepairHistory();
    void ButtonClick(const QString& key);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void openSource();
    // Hides the card while form runs modal, without ending the card's own loop.
    void runHidden(QWidget* form);
    void openPrintout(const QString& formName, int mode);
    void openHistoryList(const QString& title, SpreadGrid* grid);
    QString currentAssetId() const;

    QString sql_;
    QVariantList values_;
    bool opened_ = false;
    bool portrait_ = false;
    cls_Bus_AssetsStock assets_;
    QList<QAction*> actions_;
};

} // namespace temvora
