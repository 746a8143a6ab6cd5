// The documents printed for one device or one hand-over, laid out without a
// window: the device card, the installation acceptance report with its stamp
// texts, and the equipment appropriation sheet of one department's assets.
#pragma once

#include "bills/PrintFormFrame.h"

#include <QString>
#include <QVariantList>

#include <array>

namespace temvora {

class Connection;
class Recordset;
class SpreadModel;

// A number as its plain text: the general form with up to 15 significant digits
// (10000 / 3 gives "3333.33333333333", 10000 / 4 gives "2500").
QString GeneralNumberText(double value);

// The device card "资产设备卡" of asset's current row (rows of v_AssetsStock).
// A zero or empty quantity leaves the unit price empty (noted); the card is built.
PrintBuild BuildDeviceCard(SpreadModel& sheet, Connection& conn, const Recordset& asset);

// The three texts of the acceptance report's stamp row, kept in the T_SystemSet
// row "AcceptanceReport" (S_Extend01..03).
using StampTexts = std::array<QString, 3>;
// Reads the texts; false with *error set when the read fails. *found tells
// whether the row exists (texts is left as it was when it does not).
bool LoadStampTexts(Connection& conn, StampTexts& texts, bool* found, QString* error);
// Stores the texts as typed in one transaction, inserting the row when it is
// missing; false with *error set (and nothing changed) on failure.
bool SaveStampTexts(Connection& conn, const StampTexts& texts, QString* error);

// The installation acceptance report "仪器设备安装验收报告书" of asset's current row.
PrintBuild BuildAcceptanceSheet(SpreadModel& sheet, Connection& conn, const Recordset& asset,
                                const StampTexts& stamps, const QString& organisation);

// The equipment appropriation sheet "设备调拨单" of every row of assets (one
// department). An empty value or quantity counts 0, its cells stay empty (noted).
PrintBuild BuildAppropriationSheet(SpreadModel& sheet, Recordset& assets, const QString& organisation);
// The same, reading the rows of a bound query straight from the driver (the
// window's path: no copy of the selection's many columns).
PrintBuild BuildAppropriationSheet(SpreadModel& sheet, Connection& conn, const QString& sql,
                                   const QVariantList& values, const QString& organisation);

} // namespace temvora
