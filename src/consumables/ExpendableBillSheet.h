// The formal sheet of one batch-model consumables bill, goods-in or issue, laid
// out without a window: eight columns of lines with serial numbers, the total
// row "合计", the storekeeper's and the approver's signature rows, and a page
// header whose bill line aligns its fields by GBK byte positions. The two kinds
// differ only in an ExpendableBillSource (views, id columns, bill line); the
// printout window (ExpendableBillPrintout.h) runs it on the print frame.
#pragma once

#include "bills/BillSheet.h"

#include <QString>

namespace temvora {

class Connection;
class SpreadModel;

enum class ExpendableBillKind { GoodsIn, Issue };

// Row heights of the sheet, in points.
inline constexpr double ExpendableLineHeight = 16;
inline constexpr double ExpendableSignatureHeight = 30;

// Resets the sheet and lays out one bill: the caption row; when the bill is
// found, its lines (in the order of their line ids, as the bill window lists
// them), the total row (at least one line) and the two signature rows; then the
// page settings (no header bands, no border, margins 1000/200 twips) and the
// page header. Every key is bound. A failing query leaves the sheet as far as it
// got and sets layout.error; layout.found says whether the bill exists;
// layout.emptyValues names the lines whose amount was empty (counted as 0).
BillLayout LayOutExpendableBill(SpreadModel& sheet, Connection& conn, ExpendableBillKind kind, const QString& billId,
                                const QString& title, const QString& organisation);

// The bill lines of the page header. Goods-in: "日期：" at byte 43 and "单据编号："
// at byte 76 whatever the buyer's name; issue: "领用人：" at byte 26, "日期：" at
// 46 and "单据编号：" at 76. Names too long are cut on a character boundary.
QString ExpendableRukuBillLine(const QString& buyer, const QString& date, const QString& billId);
QString ExpendableChukuBillLine(const QString& department, const QString& receiver, const QString& date,
                                const QString& billId);

// The page header in the grid's markup: the organisation (18 pt) and the title
// (16 pt) centred, each followed by an empty line, then the bill line left at
// 10 pt.
QString ExpendableBillHeader(const QString& organisation, const QString& title, const QString& billLine);

// A stored number with exactly places decimals, rounded half away from zero
// ("0.000" for prices, "0.00" for amounts); "" for Null.
QString ExpendableFixedText(const QVariant& value, int places);

} // namespace temvora
