// The supplier template workbook without a window: its headers, the check pass
// (every header the import reads, the three key cells, the validity dates) and
// the import of new firms into tManufacturer in one transaction.
//
//   SupplierCheck check = CheckSupplierSheet(sheet, listener);
//   if (check.passed) ImportSupplierRows(conn, sheet, check.columns, listener);
#pragma once

#include "import/AssetTemplate.h"

#include <array>

namespace temvora {

class Connection;
class SheetData;

// The 20 header texts: "序号" first (recognised, not read), then the 19 the
// import reads, each with its tManufacturer column.
constexpr int SupplierHeaderCount = 20;
const std::array<QString, SupplierHeaderCount>& SupplierHeaderTexts();

// The column of each header in the sheet (0: not found), found afresh by every
// check.
using SupplierColumns = std::array<int, SupplierHeaderCount>;

struct SupplierCheck {
    SupplierColumns columns{};
    bool passed = false;
    bool stopped = false;
    bool noData = false;
    int failedRows = 0;
    QString formatError; // missing headers: "格式错误!" and this text in a box
};
SupplierCheck CheckSupplierSheet(const SheetData& sheet, const PassListener& listener);

struct SupplierOutcome {
    enum Result { Done, Stopped, Failed };
    Result result = Failed;
    int added = 0;
    int skipped = 0;
    QString error;
    // As ImportOutcome's: the row whose values failed, and the rows of a commit.
    int faultRow = 0;
    QString rowFault;
    std::vector<PassNote> rows;
};
// Adds every firm whose number is not yet in tManufacturer (nor earlier in the
// sheet); the others are warning rows. All or nothing.
SupplierOutcome ImportSupplierRows(Connection& conn, const SheetData& sheet, const SupplierColumns& columns,
                                   const PassListener& listener);

} // namespace temvora
