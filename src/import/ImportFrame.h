// The one frame of every spreadsheet import window: the workbook path and its
// chooser, a check pass and an import pass with progress, a result grid with its
// verdict line and export, Stop and Cancel. A form on the frame supplies its
// differences as an ImportFormTraits and its two passes (runCheck, runImport);
// everything else (buttons, guard, pass flag, month test, key handling, the
// sheet's reading and the verdicts) is here once.
//
//   class frmImportX : public ImportFrame {
//   public:
//       frmImportX(QWidget* parent) : ImportFrame(Traits(), parent) { ... add options to optionsArea() ... }
//   protected:
//       // readWorkbookSheet, the tests (checkListener()), then checkEndedEarly
//       // and judgeCheck; true = passed
//       bool runCheck() override;
//       // databaseConnected, sheetToImport, the writes (importListener()), then
//       // ShowImportOutcome(out)
//       void runImport() override;
//   };
//
// While a pass runs only Stop is live: every other control is disabled, and a
// close request counts as Stop (the window closes when the pass has ended).
// Passes call rowDone(n) after each row: it answers false once Stop was pressed,
// and every 100 rows or 50 ms it lets the window process its events (so Stop,
// Cancel and closing are heard); the progress moves with those turns ten times
// a second at most, so a pass's repaints do not grow with its rows.
//
// An import writes no line of the grid while it runs: its result lines come with
// its outcome (ImportOutcome::rows), and ShowImportOutcome fills the grid with
// them once the import has committed, so the import's transaction lasts no
// longer than the import itself.
//
// The check-passed flag (forms whose traits asks for it): false at opening, after any
// change of the path (typed or chosen) and after a stopped or failed check, and
// false while any option of the options row differs from what the passed check
// ran under (the check's verdict depends on them). An import is refused without
// it, and refused when the file has changed since the check that passed began
// to read it.
//
// After an import that was rolled back the grid keeps none of its lines (no row
// was written, no barcode shown was issued); the verdict says why, and a row
// whose values failed keeps one failure line.
#pragma once

#include "import/AssetTemplate.h"

#include <QByteArray>
#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QFrame;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace temvora {

class Connection;
class SpreadGrid;

// What one import form differs by.
struct ImportFormTraits {
    QString formName;      // objectName: "frmImportData"
    QString title;         // caption and title band: "数据导入"
    QString keyHeader;     // header of the grid's key column: "条码"
    QString failurePrefix; // put before a failed row's message: "Error: " or "错误: "
    QString hint;          // Label4, the hint on the sheet to use
    QStringList fileFilters = {QStringLiteral("Excel Files(*.xls *.xlsx)"), QStringLiteral("All Files (*.*)")};
    bool passFlag = true;    // Import needs a passed check of the same, unchanged file
    bool stopOnClose = true; // closing the window asks a running pass to stop
    bool monthTest = false;  // the month test (CheckMonthNotDepreciated) runs before a check
};

// The verdicts of an import window's message line, in the run's language.
enum class ImportVerdict {
    Passed,                // "通过!"
    Failed,                // "错误!"
    FormatError,           // "格式错误!"
    NoData,                // "没有数据!"
    Stopped,               // "已停止"
    NoFile,                // "没有找到相关文件!"
    StoppedNothingImported, // "已停止，没有导入任何数据"
    FailedNothingImported,  // "导入失败，没有导入任何数据"
    NothingImported,        // "没有导入任何数据"
};
QString ImportVerdictText(ImportVerdict verdict);
// "完成! 导入 %1 行，跳过 %2 行".
QString ImportDoneText(int importedRows, int skippedRows);

// The top of the workbook windows, every import and the register export: the
// coloured title band "Picture1" with its caption "Label16" (into *caption), and
// the start of the path row, "Excel 文件" (Label1) and the path box (txtFilePath),
// for the window to add its chooser to.
QFrame* MakeTitleBand(QWidget* window, const QString& title, QLabel** caption);
QHBoxLayout* MakePathRow(QWidget* window, QLabel** label, QLineEdit** path);

class ImportFrame : public QDialog {
    Q_OBJECT
public:
    explicit ImportFrame(const ImportFormTraits& traits, QWidget* parent = nullptr);
    ~ImportFrame() override;

    const ImportFormTraits& traits() const { return traits_; }

    // --- controls (the object names the forms' texts use) ------------------------------
    QFrame* Picture1 = nullptr;
    QLabel* Label16 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* txtFilePath = nullptr;
    QPushButton* imgSelectFile = nullptr;
    QProgressBar* pbar = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* lblCurrentIndex = nullptr;
    QLabel* lblTotalCount = nullptr;
    QLabel* lblStatus = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* imgStop = nullptr;
    QPushButton* imgCheck = nullptr;
    QPushButton* imgImport = nullptr;
    QPushButton* imgCancel = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lblMessage = nullptr;
    SpreadGrid* fpsResult = nullptr;
    QPushButton* imgExport = nullptr;

    // --- state -------------------------------------------------------------------------
    bool CheckPassed = false;
    bool StopRequested = false;
    // The key of each data row of the last check (entry n-1 for data row n).
    QStringList keyList;
    bool passRunning() const { return busy_; }

    // --- routines ------------------------------------------------------------------------
    // The verdict line: blue for ok, red otherwise.
    void ShowImportMessage(const QString& text, bool ok);
    // One of the verdicts: blue when passed, red otherwise.
    void ShowVerdict(ImportVerdict verdict);
    void InitResultGrid();
    void ClearResultGrid();
    // Appends a result line for data row rowIndex (shown as rowIndex + 1). A failed
    // line gets the failure prefix, red text, and the verdict "错误!".
    void AddResultRow(int rowIndex, const QString& key, const QString& message, bool ok);
    // A row the import left out (a duplicate, a refused category): its own colour.
    void AddWarningRow(int rowIndex, const QString& key, const QString& message);
    void SetImportProgressMax(int n);
    void SetImportProgress(int n);
    // Whether an entry of keyList other than data row rowIndex's equals value exactly.
    bool IsDuplicateInList(const QString& value, int rowIndex) const;
    // Lists every register asset whose barcode is a key of keyList, with the sheet
    // row of that key; true when there is none. Keys are bound, 500 to a
    // statement. nullopt on a database failure (shown).
    std::optional<bool> CheckBarcodesInDatabase(Connection& conn);
    int resultRows() const;
    // Shows how an import ended: after a commit its result lines in the grid and
    // the verdict; after a rollback the verdict, the grid emptied. True when it
    // was committed.
    bool ShowImportOutcome(const ImportOutcome& out);
    // Appends the result lines of a pass at once, as AddResultRow and
    // AddWarningRow would one by one (without a verdict).
    void AddResultRows(const std::vector<PassNote>& notes);

    // --- for the passes ------------------------------------------------------------------
    // False, with "数据库没有连接。" said, while no database is connected.
    bool databaseConnected();
    // The month test of the imports that add assets, run before their check:
    // false, with the refusal or the error shown, without a database, when the
    // month cannot be read, or once the current month has been depreciated.
    bool CheckMonthNotDepreciated();
    // Reads sheetName of the workbook at path: false, with the verdict "格式错误!"
    // and the reader's error shown, when it cannot be read.
    bool readWorkbookSheet(const QString& path, const QString& sheetName, SheetData* sheet);
    // The same for the workbook of the path field, refused first with the verdict
    // "没有找到相关文件!" when the path names no file.
    bool readWorkbookSheet(const QString& sheetName, SheetData* sheet);
    // The verdict of a check that ended before it judged the rows: "格式错误!" with
    // formatError shown, "没有数据!", or "已停止" once stopped or Stop was pressed.
    // True when one of them ended the check.
    bool checkEndedEarly(const QString& formatError, bool noData, bool stopped);
    // The verdict of a check that judged the rows, "通过!" or "错误!"; a passed
    // check keeps the sheet it read for the import. Returns passed.
    bool judgeCheck(bool passed, SheetData&& sheet, const QString& sheetName);
    // One row is done: false once Stop was pressed; now and then progress and events.
    bool rowDone(int row);
    // What a check pass reports through: each failure a line of the grid as it is
    // found, and rowDone.
    PassListener checkListener();
    // What an import pass reports through: rowDone only (its lines come with its
    // outcome).
    PassListener importListener();
    // The folder of the workbook in the path field.
    QString workbookFolder() const;
    // A check that passes keeps the sheet it read, and the import of the same,
    // unchanged file (the frame tests the file before the import runs) takes it
    // instead of reading the workbook again. Null when there is none for that
    // sheet name, or the check no longer holds.
    void keepCheckedSheet(SheetData&& sheet, const QString& sheetName);
    const SheetData* checkedSheet(const QString& sheetName) const;
    // The sheet an import works on: the one its passed check kept, or else the
    // one readSheet reads now into *read; null when that fails.
    const SheetData* sheetToImport(const QString& sheetName, SheetData* read,
                                   const std::function<bool(SheetData*)>& readSheet) const;

    // The open-file chooser (tests replace it): the chosen path, or nothing.
    using FileChooser = std::function<std::optional<QString>(QWidget* parent, const QStringList& filters)>;
    static FileChooser setFileChooser(FileChooser chooser);

    // The button handlers, as the clicks run them.
    void imgSelectFile_Click();
    void imgCheck_Click();
    void imgImport_Click();
    void imgStop_Click();
    void imgCancel_Click();
    void imgExport_Click();

protected:
    // Runs before a check; false ends the click (CheckPassed unchanged). The
    // frame's own runs the month test where the traits ask for it.
    virtual bool checkPrecondition() { return !traits_.monthTest || CheckMonthNotDepreciated(); }
    virtual bool runCheck() = 0;
    virtual void runImport() = 0;
    // After an import that was allowed to run, whatever its outcome.
    virtual void afterImport() {}

    // The row of options under the path (forms add their check boxes here).
    QHBoxLayout* optionsArea() const { return options_; }

    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    struct Fingerprint {
        QString path;
        qint64 size = -1;
        QDateTime modified;
        QByteArray digest;
        bool operator==(const Fingerprint&) const = default;
    };
    static Fingerprint fingerprintOf(const QString& path);
    // The state of every control of the options row, in layout order.
    QStringList optionState() const;
    // Ties every control of the options row to the pass flag (once each).
    void watchOptions();
    void optionChanged();
    void clearPass();
    bool beginPass(const QString& status);
    void endPass();
    void appendRow(int rowIndex, const QString& key, const QString& message, const QColor* color);
    void putRow(int row, int rowIndex, const QString& key, const QString& message, const QColor* color);
    void showProgress(int row);

    ImportFormTraits traits_;
    QHBoxLayout* options_ = nullptr;
    bool busy_ = false;
    int lastRow_ = 0;        // the last row a pass reported done
    int shownRow_ = 0;       // the row the progress shows
    QElapsedTimer progressClock_; // since the progress last moved; invalid at a pass's start
    int eventRow_ = 0;            // the row of the last turn of events
    QElapsedTimer eventClock_;    // since that turn; invalid at a pass's start
    bool closeAfterPass_ = false;
    Fingerprint checked_;
    bool passedPath_ = false;     // the last check passed, and the path is unchanged since
    QStringList checkedOptions_;  // the options it ran under
    QString passedVerdict_;       // the verdict it showed
    std::unique_ptr<SheetData> checkedSheet_;
    QString checkedSheetName_;
    QList<QObject*> watched_;
    QList<QWidget*> disabled_;
};

} // namespace temvora
