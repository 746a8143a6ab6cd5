// Pieces the lending and return forms share: the keeper-name list of the
// borrower and returner boxes, date boxes (one that may hold no date), the
// simple one-asset picker behind the barcode box, and the terminal's scan
// records read four items at a time, and the typed barcode's look-up.
#pragma once

#include "transactions/common/ScanItems.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

class QComboBox;
class QDateEdit;
class QWidget;

namespace temvora {

// Every fKeeperName of tKeeper, by number when KeeperSort is 1, else by name; no empty entry.
void FillKeeperNames(QComboBox* box);

// A date box "yyyy-MM-dd" with a calendar, today's date.
QDateEdit* MakeLendDateBox(const char* name, QWidget* parent);
// The same that can hold no date: blank at its least date, which stands for none.
QDateEdit* MakeOptionalDateBox(const char* name, QWidget* parent);
// The box's date, invalid when it holds none.
QDate OptionalDate(const QDateEdit* box);
void SetOptionalDate(QDateEdit* box, const QDate& date);

// frm_Comm_PowerSearch over statement: (asset id, barcode) of the chosen row, or nothing.
using OneAssetPicker = std::function<std::optional<std::pair<QString, QString>>(QWidget*, const QString& statement)>;
std::optional<std::pair<QString, QString>> PickOneAsset(QWidget* parent, const QString& statement);

// A scan date as the rows show it: "yyyy-MM-dd" when it is a date, else unchanged.
QString ScanDateText(const QString& text);

// The lending and return scan files: records of four items.
ScanRecords ReadFourItemScans(const QString& path);
// The barcodes of such records (each record's first item, trimmed), in file order.
QStringList ScanRecordBarcodes(const ScanRecords& scans);

// The asset id of a typed barcode, within the operator's data scope as the
// pickers and scans are. A barcode no asset has shows "无此条码！"; one of an
// asset outside the scope shows that it is not taken. Nothing then, nor after
// a failed read (shown).
std::optional<QString> TypedBarcodeAsset(const QString& barcode, QWidget* parent);

// The refusal of scanned or typed barcodes whose assets the operator may not
// take: the reasons of the route ("无此资产、已借出、已报废" ...) and the barcodes.
// A scan's refusals list their barcodes one a line after the head
// (ShowListMessage), since a scanned barcode may itself hold a comma.
QString NotTakenHead(const char* reasonsZh, const char* reasonsEn);
QString NotTakenText(const char* reasonsZh, const char* reasonsEn, const QStringList& barcodes);

} // namespace temvora
