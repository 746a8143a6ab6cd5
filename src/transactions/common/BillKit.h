// The bill kit: what every bill of the program (scrapping, transfer, lending,
// return, repair, and the applications) is built from. One frame per kind of
// form, the members' differences as data; each member is small and keeps only
// its own rules. Including this header brings the whole kit.
//
// Windows
//   BillEditorFrame (BillEditorFrame.h): the editor frame. A member passes a
//     static BillEditorKind (captions, Toolbar1 and Toolbar2 buttons, grid name,
//     whether cmdDetail exists), lays its header out in headerGrid() and its
//     extra row controls in rowsLine(), calls finishLoad() last, and overrides
//       onToolbar1(key), onToolbar2(key)   the toolbar operations
//       assetSelect()   "SELECT <columns> FROM <asset view> WHERE"
//       assetIdCol()    the grid column of the asset id
//       takeAsset(rs,r) append one row from an asset record (use appendRow())
//       pickCondition() the picker's fixed condition (default: not scrapped, in scope)
//       canRemoveRow(r) a member's refusal (the scrapping bill's tick rule)
//     The frame gives: Ctrl+Enter = "save" only while shown and enabled,
//     Ctrl+End = "exit", Enter = next field; cmbTerminal ("HT470"/"WinCE" from
//     TerminalModel, "clear" hidden for WinCE); Pravlink1 and both progress
//     panels; cmdAddSub (pickAssets seam, then AddAssetIds: 50 ids a query
//     under a ProgressSession, the look-up held to pickCondition(), assets on a
//     visible row skipped) and cmdReduceSub (hides the row).
//   BillListFrame (BillListFrame.h): the list frame. A member passes a static
//     BillListKind (title, rights key for ApplyOperateAuth, buttons, shortcuts
//     as {Qt key, modifiers, button key}, the button a double click stands for),
//     lays its conditions out in conditionGrid(), calls finishLoad() and
//     overrides onButton(key). Shortcuts and the double click act only while
//     their button is shown and enabled; exportGrid() exports with the waiting
//     panel; activeRowOrFirst() is the row the operations take.
//   BillWindows.h: OpenBillWindow (an editor from its list: a child window of
//     the main window's area or a window of its own), FillPairedLists (a shown
//     name list and a hidden id list in step), EnableWhenRegistered and
//     OpenPrintedBill (print buttons work once their print form is registered;
//     the print form gets the properties inPPRptTitle and inBillId).
//
// Rows
//   BillGrid.h: LayOutBillColumns (a grid laid out in code from BillColumn
//     data; a shown column is never narrower than its heading), AppendBillRow,
//     RemoveBillRow (hidden, still counted in maxRows()), VisibleBillRows,
//     DropHiddenRows (after a save), BillRowIndex (visible rows by one column's
//     text, for duplicate tests and scan matching in constant time).
//
// Assets
//   BillAssets.h: BillPickCondition (fixed condition + RestrictConditions),
//     PickBillAssets (frm_Comm_PowerSearchNew over RS05000010, several rows,
//     ids back), ReadBillAssets (groups of BillIdsPerQuery = 50 ids, a
//     ProgressSession step per id, cancellable between groups), ScannedAssets
//     (a scan file's distinct barcodes looked up 500 a query before the scans
//     are applied, then one hash look-up a reading: no query per scan).
//
// Saves and lists
//   BillWrite.h: DrawBillNumbers (one block draw of a counter inside the
//     caller's transaction, made once the save's claims are done, since every
//     save of the kind waits for the counter until the commit), InsertBillRows
//     (many rows a statement) and LockBillAssets (the save's assets locked in id
//     order before any is changed, so saves meeting on them wait instead of
//     deadlocking): every bill save writes through these. BillCondition builds a list's where
//     part with every value bound: equals(), fromDay() and throughDay() (ISO
//     text bounds, the to-day covering its whole day). Every bill list orders
//     by its bill date and then by the bill number, so bills of one day keep
//     their places from one refresh to the next on either engine.
//   A save is one Transaction (Immediate on SQLite); state changes are guarded
//   in their WHERE clause and their rows affected checked (see ScrapBill.h for
//   the pattern), and a failure returns the operator's text, never SQL.
//
// Terminal
//   ScanItems.h: ReadScanItems / ReadScanItemsFile (GBK, an item ends at a comma
//     or a line end, quotes keep commas, blanks around an item dropped, an empty
//     item kept in its record, blank lines skipped, filled() for files of one
//     barcode per item, 64-bit counts) and ReadScanRecords / ReadScanRecordsFile (records
//     of n items read into one text; a file ending inside one is an error). Transfers go through TerminalTransfer
//     (terminal/TerminalTransfer.h) with the frame's Pravlink1 and cmbTerminal:
//     Road::Folder for WinCE (ChooseFolder), Send/Fetch in HT470Cache (FetchNamed
//     for a bill's own scan files: the failure names the file), Remove
//     true only when every named file is gone from the terminal.
#pragma once

#include "transactions/common/BillAssets.h"
#include "transactions/common/BillEditorFrame.h"
#include "transactions/common/BillGrid.h"
#include "transactions/common/BillListFrame.h"
#include "transactions/common/BillWindows.h"
#include "transactions/common/BillWrite.h"
#include "transactions/common/ScanItems.h"
