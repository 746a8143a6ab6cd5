// A scrapping and a lending of one asset, saved as their editors save them: what
// the claim tests run in their own process and in the helper process beside it.
#pragma once

#include "transactions/lending/LendBill.h"
#include "transactions/scrap/ScrapBill.h"

namespace temvora::test {

inline ScrapSaveResult ScrapOneAsset(Connection& conn, const QString& asset, const QString& barcode,
                                     const ScrapSaveOptions& options = {})
{
    ScrapBillHeader h;
    h.quitId = QStringLiteral("01");
    h.date = QStringLiteral("2026-12-10");
    h.userId = QStringLiteral("admin");
    h.userName = QStringLiteral("系统管理员");
    h.auditorId = QStringLiteral("admin");
    ScrapBillRow row;
    row.assetId = asset;
    row.barcode = barcode;
    row.tick = true;
    return SaveScrapBill(conn, h, {row}, options);
}

inline LendSaveResult LendOneAsset(Connection& conn, const QString& asset, const QString& barcode)
{
    LendBillHeader h;
    h.person = QStringLiteral("张三");
    h.departmentName = QStringLiteral("信息部");
    h.lendDate = QDate(2026, 12, 9);
    h.auditorId = QStringLiteral("admin");
    h.userName = QStringLiteral("系统管理员");
    LendSaveOptions o;
    o.today = QDate(2026, 12, 10);
    return SaveLendBill(conn, h, {LendBillRow{QString(), asset, barcode, QStringLiteral("2026-12-09"), QString()}}, o);
}

} // namespace temvora::test
