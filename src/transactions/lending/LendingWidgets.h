// Pieces the lending and return forms share: the keeper-name list of the
// borrower and returner boxes, date boxes (one that may hold no date), the
// simple one-asset picker behind the barcode box, and the terminal's scan
// records read four items at a time.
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

} // namespace temvora
