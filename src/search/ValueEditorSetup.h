// What the condition builders and the attribute selection dialog share about a
// field's value: finding a field by its display name, preparing the multi-mode
// value editor for it (face, picker key, list entries) and picking a value with
// the field's picker.
#pragma once

#include "search/Condition.h"

#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

namespace temvora {

class uclMultiState;

// The first field whose display name is name (case included); nullptr when none.
const ConditionField* FindFieldByName(const std::vector<ConditionField>& fields, const QString& name);

// The list entries of a drop-down field: its comma list, or the rows of its
// query (a single SELECT only), with the keeper order appended for keeper lists
// when keeperOrder is set. On a failure *error is set and the entries read so far
// are returned.
QStringList FieldListItems(const ConditionField& field, bool keeperOrder, QString* error = nullptr);

// Prepares the editor for the field; a missing field shows "初始化多态控件时找不到
// 对应项的类！" and a failing list its error, and the editor stays usable.
void SetupFieldEditor(uclMultiState& editor, const ConditionField* field, bool keeperOrder, QWidget* parent);

// The asset column a tree picker's id belongs to ("fStyleId", "fDepartId", ...).
QString TreeUpdateColumn(TreeKind kind);

// Opens the picker of the editor's picker key and copies the choice into it: the
// tree pickers give id and name (and, with setUpdateColumn, the editor's TagID
// becomes the asset column of the tree); another key of ten characters with "rs"
// opens the record picker over the departments, whose Select gives the name. A
// cancelled record picker changes nothing. False when the key opens no picker.
bool PickFieldValue(uclMultiState& editor, QWidget* parent, bool setUpdateColumn);

} // namespace temvora
