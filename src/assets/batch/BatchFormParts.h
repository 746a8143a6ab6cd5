// Small parts the batch forms share: the framed grids with their button columns,
// the editors' toolbar, reading chosen assets 50 ids at a time, the remove
// button's rule, the update question and the save keys.
#pragma once

#include "core/Recordset.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QGroupBox;
class QKeyEvent;
class QPushButton;
class QToolBar;
class QWidget;

namespace temvora {

class SpreadGrid;

// The two framed grids of the batch forms, each beside a column of buttons: the
// assets above (choose, remove, view), below what the form does with them.
struct AssetGridFrames {
    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    SpreadGrid* fpSpread1 = nullptr;  // the chosen asset(s)
    SpreadGrid* fpSpread2 = nullptr;  // the result, or the changes
    QPushButton* cmdAddSub = nullptr;
    QPushButton* cmdReduceSub = nullptr;
    QPushButton* cmdDetail = nullptr;
    QPushButton* cmdAddSub2 = nullptr;  // only where the lower grid takes rows
    QPushButton* cmdReduceSub2 = nullptr;
};

// A button of such a column: named, captioned, never the default button.
QPushButton* MakeSideButton(const char* name, const QString& caption, QWidget* parent);
// A frame (named, captioned, in the frames' colour) holding a new grid named
// gridName, room on its right for a column of buttons.
QGroupBox* MakeGridFrame(QWidget* form, const char* name, const QString& caption, SpreadGrid** grid,
                         const char* gridName);
// The buttons, moved into the frame, in a column right of its grid.
void AddButtonColumn(QGroupBox* frame, const std::vector<QPushButton*>& buttons);

// The batch editors' toolbar: "update" (保存 / Modify) and "exit" (退出 / Exit),
// each key handed to click.
QToolBar* MakeUpdateToolbar(QWidget* form, const std::function<void(const QString& key)>& click);
// One key of that toolbar, compared in lower case: "update" runs save, "exit"
// closes the form; others do nothing.
void RunUpdateToolKey(const QString& key, const std::function<void()>& save, QWidget* form);

// The ids chosen in the search-and-pick dialog over the asset listing, several at
// a time, within condition (its own joins and "Where" when notAddWhere); empty
// when the operator chose nothing.
QStringList PickListedAssets(QWidget* parent, const QString& condition, bool notAddWhere = false);

// Runs "SELECT <columns> FROM <source> WHERE fAssetId IN (...)" for every group of
// 50 ids and hands each row over in the order the database gives it. False (the
// error shown) when a read fails.
bool ReadAssetsByFifty(const QString& columns, const QString& source, const QStringList& ids,
                       const std::function<void(const Recordset& rs, int row)>& each);

// The remove button: nothing on an empty grid, "请选择一行进行删除！" when no row
// is active, else the active row is deleted. True when a row went.
bool RemoveActiveRow(SpreadGrid* grid);

// "确定要修改吗?" with Yes and No; true on Yes.
bool ConfirmBatchUpdate(QWidget* parent);

// Ctrl+Enter runs save and Ctrl+End close, whatever field has the focus
// (FormKeys.h); the keys show in the tool tips of toolbar's "update" and "exit".
void PreviewSaveKeys(QWidget* form, QToolBar* toolbar, std::function<void()> save, std::function<void()> close);

} // namespace temvora
