// Small parts the batch forms share: reading chosen assets 50 ids at a time, the
// remove button's rule, the update question and the save keys.
#pragma once

#include "core/Recordset.h"

#include <QString>
#include <QStringList>
#include <functional>

class QKeyEvent;
class QWidget;

namespace temvora {

class SpreadGrid;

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

// Ctrl+Enter runs save; Ctrl+End and Enter as every form. True when handled.
bool HandleSaveKeys(QKeyEvent* event, const std::function<void()>& save, const std::function<void()>& close);

} // namespace temvora
