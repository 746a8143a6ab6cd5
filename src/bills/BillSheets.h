// The five printed bills, each a BillSheetKind and its queries: scrapping,
// transfer, repair, lending and return. A builder lays the bill out on a sheet
// from the database (read only, every key bound) and says what it found; the
// print forms (BillPrintForms.h) run them on the print frame. Tests call them
// without a window.
#pragma once

#include "bills/BillSheet.h"
#include "core/BoundStatement.h"

namespace temvora {

class Connection;

const BillSheetKind& QuitBillKind();
const BillSheetKind& MoveBillKind();
const BillSheetKind& RepairBillKind();
const BillSheetKind& LendBillKind();
const BillSheetKind& ReturnBillKind();

// Each builder resets the sheet, lays out the bill and sets its page settings and
// page header (organisation, title, bill line). A failing query leaves the sheet
// as far as it got and sets layout.error.
BillLayout BuildQuitBillSheet(SpreadModel& sheet, Connection& conn, const QString& billId, const QString& title,
                              const QString& organisation);
BillLayout BuildMoveBillSheet(SpreadModel& sheet, Connection& conn, const QString& billId, const QString& title,
                              const QString& organisation);
BillLayout BuildLendBillSheet(SpreadModel& sheet, Connection& conn, const QString& billId, const QString& title,
                              const QString& organisation);
BillLayout BuildReturnBillSheet(SpreadModel& sheet, Connection& conn, const QString& billId, const QString& title,
                                const QString& organisation);
// records: a select whose rows carry fShop, fRepairDate, fBarCode, fModSpec,
// fRemark, fNumber, fAssetMoney and fMoney (see RepairBillRecords).
BillLayout BuildRepairBillSheet(SpreadModel& sheet, Connection& conn, const BoundStatement& records,
                                const QString& title, const QString& organisation);

// The repair bill's records: every column of v_rpt_repair with the asset's
// quantity and value (fAssetMoney), for the repair records that condition (a
// bound condition without "WHERE"; empty: all) selects.
BoundStatement RepairBillRecords(const BoundStatement& condition);

// The transfer bill's rows query (one "?": the bill's fID), as the builder runs it.
QString MoveBillRowsSql();

// The bill lines of the page header, GBK byte-aligned.
QString QuitBillLine(const QString& quitName, const QString& date);
QString MoveBillLine(const QString& department, const QString& site, const QString& date);
QString RepairBillLine(const QString& shop, const QString& date);
QString LendBillLine(const QString& person, const QString& department, const QString& date);
QString ReturnBillLine(const QString& person, const QString& date);

} // namespace temvora
