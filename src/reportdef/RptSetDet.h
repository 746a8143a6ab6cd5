// The columns of a report definition: the record of one T_RptSetDet row and the
// ordered collection of a definition's columns, keyed by class name (the alias of
// the column in the built query and the id of its grid column). Records are
// shared objects: a form that hands its collection to a dialog, or its extra
// column records to the grid filling, sees the changes made there.
#pragma once

#include "core/Connection.h"
#include "reportdef/PositionalList.h"

#include <QString>

namespace temvora {

class Recordset;

// One column of a definition (a T_RptSetDet row). A new record has empty texts,
// zeros and false flags.
struct cls_Sys_RptSetDetPro {
    QString dRsd_No;
    QString dRsd_FNo;
    QString dRsd_ChineseName;
    QString dRsd_EnglishName;
    QString dRsd_ExpressionCN;
    QString dRsd_ExpressionEN;
    QString dRsd_ClassName;
    QString dRsd_TableName;
    QString dRsd_FieldName;
    QString dRsd_FieldType;
    qint16 dRsd_Sn = 0;
    bool dRsd_IsVisible = false;
    bool dRsd_IsUserSet = false;
    bool dRsd_IsEdit = false;
    double dRsd_Width = 0;
    bool dRsd_IsSelfField = false;
    QString dRsd_NewFormTag;
    QString dRsd_NewFormRtnClass;
    qint16 dRsd_DisplayMode = 0;
    QString dRsd_ComboText;
    qint16 dRsd_ComboFillMode = 0;
    qint16 dRsd_ComboValueType = 0;

    // The heading and the expression of the interface language.
    QString caption(bool english) const { return english ? dRsd_EnglishName : dRsd_ChineseName; }
    QString expression(bool english) const { return english ? dRsd_ExpressionEN : dRsd_ExpressionCN; }
    // Taken into the query and the grid: shown, or loaded as a hidden working column.
    bool isSelected() const { return dRsd_IsVisible || dRsd_IsEdit; }
};

using RptSetDetPtr = std::shared_ptr<cls_Sys_RptSetDetPro>;

// The ordered columns of one definition. Positions count from 1. A record with a
// class name is reachable by that name too (compared without regard to case);
// within one collection the non-empty class names are distinct.
class cls_Sys_RptSetDet : public PositionalList<cls_Sys_RptSetDetPro> {
public:
    // Statements run on the given connection; without one, on MainConnection.
    explicit cls_Sys_RptSetDet(ConnectionPtr connection = nullptr);

    // --- list operations -----------------------------------------------------------
    // Appends the record, keyed by its class name when that is not empty. A second
    // record with the same class name is refused: false, *error set, nothing added.
    bool AddFromCls(const RptSetDetPtr& record, QString* error = nullptr);
    // The record at a position (1-based) or under a class name; nullptr when none.
    using PositionalList::Item;
    RptSetDetPtr Item(const QString& className) const;
    // Removes the record at a position or under a class name; false when none.
    using PositionalList::Remove;
    bool Remove(const QString& className);

    // --- loads and saves -----------------------------------------------------------
    // One column row by its key, not added to the collection; nullptr for a blank
    // key, an unknown key or any failure.
    RptSetDetPtr LoadMe(const QString& columnKey) const;
    // Appends every column of the definition (LoadFromFatherID) or only those
    // offered to the user (LoadFromFatherID_), ordered by Rsd_Sn, behind the records
    // already held. A blank key does nothing. False with *error on a failing read,
    // a Null in a column loaded directly, a number outside 16 bits or a repeated
    // class name; the records appended before the failure stay.
    bool LoadFromFatherID(const QString& definitionKey, QString* error = nullptr);
    bool LoadFromFatherID_(const QString& definitionKey, QString* error = nullptr);
    // Inserts the row (empty dRsd_No: the key is the next "T_RptSetDet" number; the
    // record keeps its empty key) or updates the row of dRsd_No. False with *error
    // when the statement fails or the row to update does not exist.
    bool SaveMe(const cls_Sys_RptSetDetPro& record, QString* error = nullptr) const;

    // A record filled from the current row of a T_RptSetDet result; false with
    // *error when a column loaded directly is Null or a number leaves 16 bits.
    static bool ReadRecord(const Recordset& rs, cls_Sys_RptSetDetPro& out, QString* error);
    // The T_RptSetDet columns ReadRecord reads, as a select list.
    static QString SelectedColumns();
    // Appends a record for every row of rs that holds a column (rows whose Rsd_No
    // is Null are passed over: a definition read joined to its columns, when it
    // has none); fails as LoadFromFatherID does.
    bool AppendRows(Recordset& rs, QString* error = nullptr);

    Connection* connection() const;

private:
    // Records enter only through AddFromCls, which keeps the class names distinct.
    using PositionalList::Add;
    bool loadColumns(const QString& definitionKey, bool userSetOnly, QString* error);

    ConnectionPtr connection_;
};

} // namespace temvora
