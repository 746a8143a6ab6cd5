// What the ordinary and the national-standard asset cards share: the selection
// as a read-only recordset opened from a statement with bound values, browsing,
// the transfer and repair history tabs, and the printouts they open (the card
// stays out of sight while one runs).
#pragma once

#include "core/Recordset.h"

#include <QDialog>
#include <QVariantList>

class QAction;
class QTabWidget;
class QToolBar;

namespace temvora {

class SpreadGrid;

// The query of one history: the view's rows of an asset, oldest first.
QString CardMoveHistorySql();
QString CardRepairHistorySql();
// The two history grids' fixed layout (headings, widths, locked cells).
void LayoutHistoryGrids(SpreadGrid* moves, SpreadGrid* repairs);
// Sets the grid to the asset's history rows. False and *error when the query failed.
bool FillMoveHistoryGrid(SpreadGrid* grid, const QString& assetId, QString* error);
bool FillRepairHistoryGrid(SpreadGrid* grid, const QString& assetId, QString* error);

class AssetCardDialog : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString DataSourceSql READ dataSourceSql WRITE setDataSourceSql)
    Q_PROPERTY(QVariantList DataSourceValues READ dataSourceValues WRITE setDataSourceValues)
public:
    // The selection: a statement over v_AssetsStock with bound values, opened
    // when the card is shown, or an open recordset set directly.
    QString dataSourceSql() const { return sql_; }
    void setDataSourceSql(const QString& sql) { sql_ = sql; opened_ = false; }
    QVariantList dataSourceValues() const { return values_; }
    void setDataSourceValues(const QVariantList& v) { values_ = v; opened_ = false; }
    Recordset DataSource;
    void setDataSource(const Recordset& rs);

    QTabWidget* SSTab1 = nullptr;
    SpreadGrid* fpSpread1 = nullptr;
    SpreadGrid* fpSpread2 = nullptr;
    QToolBar* Toolbar1 = nullptr;
    QToolBar* Toolbar2 = nullptr;
    QToolBar* Toolbar3 = nullptr;
    QAction* toolbarAction(const QString& key) const;

    void ShowCurrentAsset();
    void UpdateBrowseButtons();
    void FillMoveHistory();
    void FillRepairHistory();
    void ButtonClick(const QString& key);

protected:
    // cardPrintout: the form name of the card's own printout.
    AssetCardDialog(QWidget* parent, const QString& cardPrintout);
    void showEvent(QShowEvent* event) override;
    // Shows the basic data of the current row (a row there is).
    virtual void showCard() = 0;
    // The card printout's own inputs beside mode and record source.
    virtual void setPrintInputs(QWidget*) {}
    QString currentAssetId() const;
    // A fixed window of at least width x height, wide enough for the three toolbars
    // in the run's fonts; the outer tab control fills it below them.
    void setCardSize(int width, int height);
    // The colour theme the two cards share: both history grids, the form and the
    // outer tab control. Each card themes its own controls beside it.
    void applyCardTheme();

private:
    void openSource();
    // Keeps the card out of sight while form runs modal, without ending the
    // card's own loop (hiding a dialog in exec() would end it).
    void runHidden(QWidget* form);
    void openPrintout(const QString& formName, int mode);
    void openHistoryList(const QString& title, SpreadGrid* grid);

    QString cardPrintout_;
    QString sql_;
    QVariantList values_;
    bool opened_ = false;
    QList<QAction*> actions_;
};

} // namespace temvora
