// The extension attributes of the asset forms (a category's own labelled slots
// fExtend01..fExtend30, shown in a two-column grid of label and value), and the
// fixed code lists of those forms: purchase mode, trade type and the stock-check
// titles.
#pragma once

#include "register/AssetRecord.h"

#include <QString>

class QComboBox;
class QWidget;

namespace temvora {

class Connection;
class SpreadGrid;

// Lays the grid out (row-header column "属性名"/"Property Name", width 16;
// "值"/"Value", width 15; a hidden third column) and gives it one row per
// attribute of the category, in definition order: the label, an empty value cell
// whose tag holds the slot, and the slot again in the hidden column. A blank or
// unknown id, or a category without attributes of its own, leaves the headers
// alone. False when the attributes cannot be read (shown; the grid has no rows).
bool LoadExtendAttributes(const QString& styleId, SpreadGrid* grid);

// Grid values -> record fields "d" + slot, row by row (a later row with the same
// slot wins). False with *error when a row's slot is not one of fExtend01 to
// fExtend30; the rows before it are already written.
bool SaveExtendGridToRecord(cls_Bus_AssetsStockPro& record, SpreadGrid* grid, QString* error = nullptr);
// Record fields -> grid values; the same refusal of a slot that is not one.
bool LoadRecordToExtendGrid(const cls_Bus_AssetsStockPro& record, SpreadGrid* grid, QString* error = nullptr);

// Whether slot names one of the thirty extension columns (any letter case).
bool IsExtendSlot(const QString& slot);

// Fills the form's cmbfPurchaseModeName and cmbfPurchaseId in step from
// tPurchaseMode (same index, same mode), and appends "", "内贸", "外贸" to its
// cmbfTradeType. False after showing the error when the modes cannot be read.
bool FillPurchaseModeCombos(QWidget* form);

// Empties the combo and fills it with the stock-check titles of
// v_CheckMainTitle on the given connection. False (shown) when they cannot be read.
bool FillMainTitleCombo(QComboBox* combo, Connection& connection);

} // namespace temvora
