// What the asset summary and the asset tree browse share: the result grid laid
// out from "RS05000010" with its optional extension columns, multi-select mode
// with select-all, the sort memory, the read-only viewer, the keys, and the
// commands of the two toolbars (add, update, delete with archive, print, export;
// asset card, label printing, appropriation sheet). Each form adds how it builds
// its query (a search panel, a tree) and the few places where the two differ.
//
// The forms that the lists hand over to (the entry form, the cards, the
// appropriation sheet) are looked up in the form registry when they are needed;
// a command whose form is not registered stays disabled. They receive the
// selection as the properties "DataSourceSql" (text with "?" placeholders) and
// "DataSourceValues" (the bound values), never as text with values inside.
#pragma once

#include "assets/forms/AssetListQuery.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QGroupBox;
class QKeyEvent;
class QToolBar;
class QVBoxLayout;

namespace temvora {

class SpreadGrid;
class frm_Prt_PrintView;
class uclProgressWithCaption;

class AssetListForm : public QWidget {
    Q_OBJECT
public:
    ~AssetListForm() override;

    // --- controls ---------------------------------------------------------------------
    QToolBar* Toolbar1 = nullptr;
    QToolBar* Toolbar2 = nullptr;
    QCheckBox* chkExtend = nullptr;
    QCheckBox* chkMultiSelectMode = nullptr;
    QCheckBox* chkSelectAll = nullptr;
    QGroupBox* Frame1 = nullptr;
    SpreadGrid* fpSpread1 = nullptr;
    uclProgressWithCaption* uclProgressWithCaption1 = nullptr;

    QAction* toolbarAction(const QString& key) const; // any letter case, either toolbar

    // --- state ---------------------------------------------------------------------------
    AssetListTail WhereText;                         // the tail of the current result
    BoundStatement GridSql;                          // what the last fill ran; empty before
    int SortCol = 0;
    int SortType = 0;
    QString ExtendSelect;
    std::shared_ptr<cls_Sys_RptSetDet> ExtendColumns;
    QString CurrentAssetId;

    // --- the shared behaviour ---------------------------------------------------------------
    bool multiSelect() const;
    void chkMultiSelectMode_Click();
    void chkSelectAll_Click();
    // The asset id of a grid row ("" for the totals row or no row).
    virtual QString assetIdOfRow(int row) const;
    // The ticked rows' ids in grid order (multi-select mode), empty ids left out.
    QStringList tickedIds() const;

    // The toolbar keys, compared in lower case.
    void Toolbar1_ButtonClick(const QString& key);
    void Toolbar2_ButtonClick(const QString& key);
    // The commands.
    void AddAssets();
    void UpdateAsset();
    void DeleteAssets();
    void QuickDelete();
    void QuickEdit();
    void ViewAsset(); // the grid's double click
    void PrintList();
    void ExportList();
    void AssetCard();
    void PrintLabels();
    void AppropriationSheet();

    // The selections handed over; an empty statement after "请选择资产！".
    virtual BoundStatement GetSelectedAssetsSql();
    virtual BoundStatement GetLabelAssetsSql();

    // Whether the command of a key can run now: its button is shown (rights) and
    // enabled (its form is there).
    bool commandAvailable(const QString& key) const;

protected:
    AssetListForm(QWidget* parent, const QString& name, const QString& caption, const QString& rightsKey);

    // Builds the toolbars, the check boxes and the grid frame into the layout the
    // form gives; the form places its own controls around them.
    void buildToolbars(QVBoxLayout* into);
    void buildGridFrame(QVBoxLayout* into);
    // The end of the load: empty layout, language, rights, hand-off state, theme.
    void finishLoad();

    // Runs a new result: the extension attributes when asked, the fill with the
    // totals row, multi-select mode off.
    void fillResult(const AssetListTail& tail, bool collectExtend);

    // Where the two forms differ.
    virtual void preparePrint(frm_Prt_PrintView& view);
    virtual QString selectedOrder() const { return QString(); }

    // The list's keys, seen before the focused field (FormKeys.h): true for a key
    // of the list, whether its command is available or not.
    bool handleKey(QKeyEvent* event);

    QString rightsKey_;

private:
    QAction* addButton(QToolBar* bar, const QString& caption, const QString& key, int resourceId);
    void updateHandOffs();
    // The detail shown with a refused delete: the row's second column of data.
    QString detailOfRow(int row) const;
    // Deletes the grid row's asset; -1 stops the command, 0 nothing done, 1 deleted.
    int deleteRow(int row);
    void openWithSelection(const QString& formName, const BoundStatement& selection);
};

// Opens the registered entry form "frm_Bus_AssetsStockNew" modally on an asset
// (inPPFormOprClass 2, inPPAssetID, tag "2"); prepare sets its controls before it
// is shown. False when the form is not registered.
bool OpenAssetEntryForm(QWidget* parent, const QString& assetId, const std::function<void(QWidget*)>& prepare);

// The widths of ViewInfo and such texts are in GBK bytes; this pads a header text
// with blanks on the right to width bytes (a longer text stays as it is).
QString PadToGbkWidth(const QString& text, int width);

} // namespace temvora
