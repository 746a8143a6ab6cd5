// A small set of bills on a fresh database of either engine: three assets, a
// scrapping bill with two of three rows ticked, a transfer bill, a lending bill,
// a return bill whose assets were lent before, on and after its date, two repair
// records of one party; and a plain-text dump of a laid-out sheet to compare.
#pragma once

#include "TestDb.h"

#include "grid/CellFormat.h"
#include "grid/SpreadModel.h"

#include <QStringList>

namespace temvora::test {

class BillsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const char* const statements[] = {
            "INSERT INTO tDepartment (fDepartID, fDepartName) VALUES ('D1', '行政部'), ('D2', '财务部')",
            "INSERT INTO tStoreSite (fStoreID, fStoreSiteName) VALUES ('S1', '一号库'), ('S2', '二号库')",
            "INSERT INTO tQuitMode (fQuitID, fQuitName) VALUES ('Q1', '报废处置')",
            "INSERT INTO tAssetsStock (fAssetId, fBarCode, fModSpec, fSpecMod, fMoney, fNumber, fOrderDate, "
            "fDepartId, fStoreSiteId) VALUES "
            "('A1', 'B001', '电脑', 'X1', 5000, 1, '2020-01-05', 'D1', 'S1'), "
            "('A2', 'B002', '打印机', 'P2', 1200, 2, '2021-06-01', 'D2', 'S2'), "
            "('A3', 'B003', '桌子', 'T3', 300, 1, '2019-09-09', 'D1', 'S1')",
            "INSERT INTO tAssetQuit (fID, fQuitId, fDate) VALUES ('QB1', 'Q1', '2026-03-01'), "
            "('QB2', 'Q1', '2026-03-02'), ('QB3', NULL, '2026-03-03')",
            "INSERT INTO tAssetQuitDet (fID, fFID, fAssetId, fCost, fIsExit) VALUES "
            "('QD1', 'QB1', 'A1', 100, 1), ('QD2', 'QB1', 'A2', 50, 1), ('QD3', 'QB1', 'A3', 30, 0), "
            "('QD4', 'QB2', 'A3', 30, 0), ('QD5', 'QB3', 'AX', 10, 1), ('QD6', 'QB3', 'A1', NULL, 1)",
            "INSERT INTO tAssetMove (fID, fDepartId, fMoveDate) VALUES ('MB1', 'D2', '2026-03-04'), "
            "('MB2', 'DX', '2026-03-05'), ('MB3', 'D1', '2026-03-06')",
            "INSERT INTO tMoveList (fFID, fAssetId, fDepartId, fOldDepartId, fSiteId, fOldSiteId, fMoveDate) VALUES "
            "('MB1', 'A1', 'D2', 'D1', 'S2', 'S1', '2026-03-04'), ('MB1', 'A3', 'D2', 'D1', 'S1', 'S1', '2026-03-04'), "
            "('MB2', 'A2', 'DX', 'D2', 'S1', 'S2', '2026-03-05')",
            "INSERT INTO tLendList (fLendID, fPerson, fLendDate) VALUES ('L0', '张三', '2026-01-05'), "
            "('L1', '张三', '2026-02-01'), ('L2', '王五', '2026-03-10'), ('L3', '王五', '2026-03-15')",
            "INSERT INTO tLendReport (fID, fLendList, fAssetId, fPerson, fDepartmentName, fLendDate, fReturnPlanDate, "
            "fReturnFlag) VALUES "
            "('LR0', 'L0', 'A1', '张三', '行政部', '2026-01-05', '2026-01-20', 1), "
            "('LR1', 'L1', 'A1', '张三', '行政部', '2026-02-01', '2026-02-20', 1), "
            "('LR2', 'L1', 'A2', '张三', '行政部', '2026-02-01', NULL, 0), "
            "('LR3', 'L2', 'A2', '王五', '财务部', '2026-03-10', '2026-03-30', 1), "
            "('LR4', 'L3', 'A3', '王五', '财务部', '2026-03-15', '2026-03-30', 1)",
            "INSERT INTO tReturnList (fReturnID, fPerson, fReturnDate) VALUES ('R1', '李四', '2026-03-10'), "
            "('R2', '李四', '2026-03-11')",
            "INSERT INTO tReturnReport (fID, fReturnID, fAssetId, fReturnDate) VALUES "
            "('RR1', 'R1', 'A1', '2026-03-10'), ('RR2', 'R1', 'A2', '2026-03-10'), ('RR3', 'R1', 'A3', '2026-03-10')",
            "INSERT INTO tRepair (fID, fAssetId, fRepairDate, fShop, fMoney, fRemark, fResult) VALUES "
            "('RP1', 'A1', '2026-03-05 09:30:00', '修理厂', 200, '屏幕坏', '1'), "
            "('RP2', 'A2', '2026-03-06 10:00:00', '修理厂', 80.5, '卡纸', '0')",
        };
        for (const char* sql : statements)
            ASSERT_TRUE(db().exec(QString::fromUtf8(sql))) << sql << " " << db().lastError().toStdString();
    }
};

// One line per sheet row: "h=20 | 1 | B001< | 5000> ..." (">" right-, "<" left-aligned
// text; numbers written as numbers so both engines read alike, or the texts as
// written when asWritten), then the joins as "[c,r+n]" after the row.
inline QStringList DumpSheet(const SpreadModel& sheet, bool asWritten = false)
{
    QStringList out;
    for (int r = 1; r <= sheet.maxRows(); ++r) {
        QStringList cells;
        for (int c = 1; c <= sheet.maxCols(); ++c) {
            QString t = sheet.text(c, r);
            bool ok = false;
            const double v = t.toDouble(&ok);
            if (ok && !asWritten)
                t = QString::number(v, 'g', 15);
            const HAlign a = sheet.cellFormat(c, r).hAlign;
            if (!t.isEmpty() && a == HAlign::Left)
                t += QLatin1Char('<');
            else if (!t.isEmpty() && a == HAlign::Right)
                t += QLatin1Char('>');
            cells << t;
        }
        QString line = QStringLiteral("h=%1 | ").arg(sheet.rowHeight(r)) + cells.join(QStringLiteral(" | "));
        for (const CellSpan& s : sheet.bodySpans())
            if (s.row == r)
                line += QStringLiteral(" [%1+%2]").arg(s.col).arg(s.cols);
        out << line;
    }
    return out;
}

} // namespace temvora::test
