// Report definitions: the record of one T_RptSet row with its column collection,
// and the collection through which forms load a definition by its key ("RS05000010")
// and store a changed one. Every statement runs on the main connection (or the one
// given) with the key as a bound value. Nothing is cached: every load reads anew.
#pragma once

#include "reportdef/PositionalList.h"
#include "reportdef/RptSetDet.h"

#include <QString>
#include <memory>
#include <vector>

namespace temvora {

// One definition. A new record has empty texts, zeros and no columns.
struct cls_Sys_RptSetPro {
    QString dNo;
    QString dRs_ClassName;
    QString dRs_TableName;
    QString dRs_ChineseName;
    QString dRs_EnglishName;
    QString dRs_KeyName;
    QString dRs_MaxRec;
    QString dRs_rptSearchSql;
    QString dRs_rptPaperTitle;
    QString dRs_rptUseType;
    QString dRs_PKName;
    qint16 dRs_rptPaperSize = 0;
    qint16 dRs_rptPaperWidth = 0;
    qint16 dRs_rptPaperHeight = 0;
    quint8 dRs_rptPrintOrientation = 0; // 1 landscape, 0 portrait

    // The definition's columns; created on first use and owned by the record.
    cls_Sys_RptSetDet& dCls_Sys_RptSetDet();
    const cls_Sys_RptSetDet& columns() const;

    // The connection the definition was loaded through (empty: MainConnection).
    const ConnectionPtr& connectionPtr() const { return connection_; }

    // The report's name in the interface language.
    QString name(bool english) const { return english ? dRs_EnglishName : dRs_ChineseName; }

private:
    friend class cls_Sys_RptSet;
    ConnectionPtr connection_; // the connection the column collection is made with
    mutable std::unique_ptr<cls_Sys_RptSetDet> columns_;
};

using RptSetPtr = std::shared_ptr<cls_Sys_RptSetPro>;

// The definitions as a list without keys (Add, Item, Count, Remove, RemoveLast,
// Clear), together with the load and save of definitions.
class cls_Sys_RptSet : public PositionalList<cls_Sys_RptSetPro> {
public:
    // Statements run on the given connection; without one, on MainConnection.
    explicit cls_Sys_RptSet(ConnectionPtr connection = nullptr);

    // --- loads and saves -----------------------------------------------------------
    // The definition of a key with all its columns (LoadMe) or only the columns
    // offered to the user (LoadMe_). nullptr for a blank key (no database access)
    // or a key without a row; nullptr with *error set when the load failed. The
    // record is not added to this collection.
    RptSetPtr LoadMe(const QString& key, QString* error = nullptr) const;
    RptSetPtr LoadMe_(const QString& key, QString* error = nullptr) const;
    // Inserts the T_RptSet row (empty dNo: the key is the next "T_RptSet" number;
    // the record keeps its empty key) or updates the row of dNo; Rs_Memo is never
    // touched. Only the T_RptSet row is written: callers store the columns with
    // cls_Sys_RptSetDet::SaveMe, inside one transaction with this call (see
    // ReportLayout::Save). False with *error when the statement fails or the row to
    // update is gone.
    bool SaveMe(const cls_Sys_RptSetPro& record, QString* error = nullptr) const;
    // The key given to a new row by the last SaveMe insert.
    QString lastInsertedKey() const { return lastInsertedKey_; }

    Connection* connection() const;

private:
    RptSetPtr load(const QString& key, bool userSetOnly, QString* error) const;

    ConnectionPtr connection_;
    mutable QString lastInsertedKey_;
};

} // namespace temvora
