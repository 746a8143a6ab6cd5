// Pieces bill editors share beside their frame, written once: the terminal
// side of a bill that reads scans (where its scan files are read from: a
// chosen folder for WinCE, HT470Cache after a fetch; clearing them from the
// terminal; sending it the department list; finding a scan file; the summary
// and refusals a scan load ends with), the asset form a row's asset opens in,
// the rows' keys after a save, the grid's export, the confirmed exit, and the
// timer an editor loads its bill with.
#pragma once

#include "core/MessageHook.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QTimer;
class QWidget;

namespace temvora {

class BillEditorFrame;
class SpreadGrid;

// The folder to read the named scan files from: the one the operator chooses
// on the WinCE road, or "" once all of them are fetched into HT470Cache
// (FetchNamed: a failure names the file). Nothing when no folder was chosen or
// a fetch failed.
std::optional<QString> FetchBillScans(BillEditorFrame& form, const QStringList& names);

// Asks "是否要清除HT470内已扫描数据？" and removes the named files from the
// terminal (terminalChoice as the terminal box reads; empty: the form's box),
// then shows the result unless the link is still busy.
void ClearBillScans(BillEditorFrame& form, const QStringList& names, MsgIcon icon = MsgIcon::None,
                    const QString& terminalChoice = QString());

// Sends the department list to the terminal the form's box names (frm_Comm_LoadOutDepart).
void SendBillDepartments(BillEditorFrame& form);

// The path of a scan file in folder ("" for HT470Cache); nothing when the file
// is missing, shown as "在指定文件夹中未找到<name>！".
std::optional<QString> FindScanFile(const QString& folder, const QString& name);

// Ends a scan load: the file's fault when it has one (false), else
// "扫描记录：n条，导入有效记录：m条。" with the refused barcodes one a line
// under refusedHead (true).
bool ShowScanLoad(qint64 scanned, qint64 taken, const QStringList& refused, const QString& refusedHead,
                  const QString& fileError, QWidget* parent);

// The refusal of scanned or typed barcodes whose assets the operator may not
// take: the reasons of the route ("无此资产、已借出、已报废" ...) and the barcodes.
// A scan's refusals list their barcodes one a line after the head
// (ShowListMessage), since a scanned barcode may itself hold a comma.
QString NotTakenHead(const char* reasonsZh, const char* reasonsEn);
QString NotTakenText(const char* reasonsZh, const char* reasonsEn, const QStringList& barcodes);

// Shows the asset in the asset form, read-only; "no data" when assetId is blank.
void ShowRowAsset(QWidget* parent, const QString& assetId);

// After a save: every shown row takes its key from keys (one per grid row,
// hidden rows included) in keyCol and the bill id in fidCol (when the grid has
// that column, fidCol > 0); then the hidden rows go.
void TakeSavedKeys(SpreadGrid& grid, int keyCol, int fidCol, const std::vector<QString>& keys, const QString& billId);

// The grid to Excel, headings as rows, under the form's waiting panel.
void ExportBillGrid(BillEditorFrame& form, const SpreadGrid& grid);

// "exit": the form closes once the operator confirms.
void CloseWhenConfirmed(QWidget* form);

// Timer1: the single shot, 50 ms after it is started, that loads the form's bill.
QTimer* MakeLoadTimer(QWidget* form, const std::function<void()>& load);

} // namespace temvora
