// Binding the controls of a form to columns and to asset-record fields by the
// words of their tags. A control takes part when its Tag carries the caller's
// word ("|save|" on recordset forms, "|cls|" on asset forms); it binds the
// column named by its name from the fourth character on (txtfModSpec binds
// fModSpec), and on asset forms the record field "d" plus that name. Pickers bind
// through their TagID and TagName instead. Controls are walked in the form's
// creation order and told apart by class:
//   text box      QLineEdit, QPlainTextEdit, QTextEdit
//   combo box     QComboBox
//   check box     QCheckBox
//   date picker   QDateTimeEdit (a special-value text at the minimum date is "no date")
//   date box      TAVIXuclDataSelect
//   tree pickers  the pickers derived from uclButtonTextBox (the plain box is passed over)
//   combo pickers ComboPicker and its kinds
//   image         QLabel: its tool tip holds the path of the picture shown
#pragma once

#include "register/AssetRecord.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

class QWidget;

namespace temvora {

class Recordset;

// Column values collected from a form for the caller's own INSERT or UPDATE.
struct ColumnValues {
    QStringList columns;
    QVariantList values;
    void set(const QString& column, const QVariant& value);
    QVariant value(const QString& column) const; // invalid when not set
};

// Controls -> columns. Only the columns of row (its field names) may be
// written. False at the first failure (no such column, a control without the
// property read), after a box with the description, a line break and the
// control's name; the controls after it are not written.
bool SaveControlsToFields(QWidget* form, const Recordset& row, ColumnValues& out, const QString& word);
// Columns of the current row -> controls; a failure leaves that control as it was.
void LoadFieldsToControls(QWidget* form, const Recordset& row, const QString& word);

// Controls -> record fields; "|num|" stores a box's leading number. False at the
// first failure (no such field, a value the field refuses), after a box with the
// description followed by "[Field:" the control's name "]"; the caller must not
// go on with the save.
bool SaveControlsToRecord(QWidget* form, cls_Bus_AssetsStockPro& record, const QString& word);
// Record fields -> controls, leaving out the controls tagged "|clsnone|". False at
// the first failure, after the same box.
bool LoadRecordToControls(QWidget* form, const cls_Bus_AssetsStockPro& record, const QString& word);

// Copies every field from source into target except those that belong to one
// record: its names of kind and batch, its depreciation months, its copies, its
// former code, its model and its pictures.
void CopyAssetRecord(cls_Bus_AssetsStockPro& target, const cls_Bus_AssetsStockPro& source);

// The text form of a record field as the controls show it (numbers plain,
// amounts with their cents, "True"/"False" for the flag); "" for an unknown name.
QString RecordFieldText(const cls_Bus_AssetsStockPro& record, const QString& name);

} // namespace temvora
