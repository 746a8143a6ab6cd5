// Pieces the lending and return forms share: the keeper-name list of the
// borrower and returner boxes, date boxes (one that may hold no date), the
// barcode line with its simple one-asset picker, the typed barcode's look-up,
// the terminal's scan records read four items at a time and applied to a bill,
// and the save's checks and ending.
#pragma once

#include "transactions/common/BillAssets.h"
#include "transactions/common/BillEditorParts.h"
#include "transactions/common/BillWindows.h"
#include "transactions/common/ScanItems.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

namespace temvora {

class BillEditorFrame;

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
// The same for the records of one file, each distinct text worked out once (a
// file holds a few dates many times over).
class ScanDates {
public:
    const QString& text(const QString& scanned);

private:
    QHash<QString, QString> shown_;
};

// The lending and return scan files: records of four items.
ScanRecords ReadFourItemScans(const QString& path);

// Whether the asset stands on an open lending row; nothing after a failed read (shown).
std::optional<bool> IsLentOut(const QString& assetId, QWidget* parent);
// Whether the asset is scrapped (fUseStatus "3"); nothing after a failed read (shown).
std::optional<bool> IsScrappedAsset(const QString& assetId, QWidget* parent);

// A scan file of four-item records (barcode, department, person, date) applied
// to a bill: its distinct barcodes are looked up at once (select and condition
// as for ScannedAssets), then take() gets the first record of each barcode that
// has an asset and answers whether it made a row (false: the asset is on the
// bill); the barcode's later records are counted as scanned, the asset being on
// the bill by then.
struct FourItemScanRun {
    QString readError;          // the look-up failed: nothing was applied
    QString fileError;          // the file's fault, found after the records before it
    qint64 scanned = 0;
    qint64 taken = 0;
    QStringList refused;        // barcodes without an asset the bill may take
    QStringList lastWithAsset;  // the last record whose barcode has an asset
};
using FourItemTake = std::function<bool(const QStringList& record, const ScannedAssets::Found& asset)>;
FourItemScanRun ApplyFourItemScans(Connection& conn, const QString& path, const QString& select,
                                   const QString& condition, const FourItemTake& take);

// What a lending or return bill's scan load needs besides its rows: the file,
// the look-up, and the reasons a refused barcode was not taken.
struct FourItemScanFile {
    const char* name;       // "AssetManage.txt" ...
    QString select;         // the bill's assetSelect()
    QString condition;      // what the picker holds to, as ScannedAssets takes it
    const char* refusedZh;  // NotTakenHead's reasons
    const char* refusedEn;
};
// Loads the file from folder ("" for HT470Cache) under the form's waiting
// panel: a missing file or a failed look-up is shown (false); otherwise the
// records go to take, done() sees the run (the header takes the last record),
// and the summary ends it (ShowScanLoad).
bool LoadFourItemScanFile(BillEditorFrame& form, const QString& folder, const FourItemScanFile& file,
                          const FourItemTake& take, const std::function<void(const FourItemScanRun&)>& done);

// The barcode line under a lending or return bill's rows, laid out in line:
// the label, the barcode box, its add button, the one-asset picker button, the
// hidden asset id box and the note. The form's members receive the controls.
struct BarcodeLine {
    QLabel*& label;
    QLineEdit*& barcode;
    QToolButton*& add;
    QToolButton*& pick;
    QLineEdit*& asset;
    QLabel*& note;
};
void MakeBarcodeLine(const BarcodeLine& into, QWidget* frame, QHBoxLayout* line, const QString& label,
                     const QString& note, const std::function<void()>& onAdd, const std::function<void()>& onPick);
// The picker's choice written into the barcode box and the hidden asset id box.
void PickBarcodeInto(const OneAssetPicker& pick, QWidget* parent, const QString& statement, QLineEdit* barcode,
                     QLineEdit* asset);

// A header entry the save needs: shows message and answers false when text is blank.
bool HasEntry(const QString& text, const char* message);

// The server's day for a save's entry date; invalid when the server gives none.
QDate ServerToday();

// After a save: the bill's number in its box, "添加成功" for a new bill, and the form closed.
void CloseSavedBill(QWidget* form, QLineEdit* serial, const QString& billId, bool wasNew);
// The print button: the printed bill, or "请先保存，再打印单据！" before the first save.
void PrintLendingBill(QWidget* form, const QString& printForm, const QString& title, const QString& billId);

// The terminal buttons of both bills.
const std::vector<BillButton>& LendingTerminalButtons();

// The asset id of a typed barcode, within the operator's data scope as the
// pickers and scans are. A barcode no asset has shows "无此条码！"; one of an
// asset outside the scope shows that it is not taken. Nothing then, nor after
// a failed read (shown).
std::optional<QString> TypedBarcodeAsset(const QString& barcode, QWidget* parent);

} // namespace temvora
