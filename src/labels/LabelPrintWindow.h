// The label printing windows: a grid of the records to print, the current
// template shown for the active row, and the commands that print the active row
// or every row a number of copies each. frmPrint lists assets (21 fields of
// v_AssetsStock), frm_PrintLocation storage sites (4 fields of tStoreSite); both
// print with the current template and the current label printer.
//
// A run of "全部打印" holds the window busy (the other commands and the close box
// wait, cancel stays live), tests for cancel between rows only, stops at the
// first label that was not sent and counts a row only when all its copies went
// out.
#pragma once

#include "core/Recordset.h"
#include "grid/SpreadModel.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace temvora {
class SpreadGrid;
class uclProgressWithCaption;
} // namespace temvora

namespace temvora::labels {

class LabelDefine;

// What the label windows say when no label printer is current: "Error!" and, on a
// second line in the run's language, where to choose one.
QString NoCurrentPrinterMessage();

// Before a label window is opened to print at once: true when a label printer is
// current. Else the operator is told so and asked whether to choose one now; yes
// opens the printer settings (modal, over parent) and the answer is whether one is
// current after them. A printer that cannot be read is told as the error it is.
bool EnsureCurrentLabelPrinter(QWidget* parent);

class LabelPrintWindow : public QDialog {
    Q_OBJECT
public:
    ~LabelPrintWindow() override;

    // --- what the callers use -----------------------------------------------------------
    // Appends one grid row per record from the recordset's position to its end.
    void SetDataSource(Recordset& rs);
    // Puts the range into the boxes and previews it.
    virtual void SetBarcodes(const QString& barcodeFrom, const QString& barcodeTo) = 0;

    // --- commands -------------------------------------------------------------------------
    void AppendRange();
    virtual void PreviewRange() = 0;
    virtual void ClearRows() = 0;
    void PrintActiveRow();
    void PrintAllRows();
    void OpenTemplateManager();
    void BindGridRow(int row);
    void LoadCurrentTemplateAndPrinter();
    // Reads the current label printer again; every print run starts with it, so
    // a printer switched in the settings while the window is open is the one
    // the labels go to. False (the reason shown) when it cannot be read.
    bool ReadCurrentPrinter();

    // Opens the template manager; tests replace it (the default shows it modal).
    using ManagerRunner = std::function<void(QWidget* parent)>;
    static ManagerRunner SetManagerRunner(ManagerRunner runner);

    // --- controls ---------------------------------------------------------------------------
    QLabel* lblBanner = nullptr;
    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* txtBarcodeFrom = nullptr;
    QLineEdit* txtBarcodeTo = nullptr;
    QLineEdit* txtCopyNum = nullptr;
    SpreadGrid* fpsBarcode = nullptr;
    LabelDefine* LabelDefine1 = nullptr;
    QPushButton* imgAppendBarcodes = nullptr;
    QPushButton* imgPreview = nullptr;
    QPushButton* imgLabelSetting = nullptr;
    QPushButton* imgClear = nullptr;
    QPushButton* imgPrintOne = nullptr;
    QPushButton* imgPrintAll = nullptr;
    QPushButton* imgCancel = nullptr;
    uclProgressWithCaption* uclProgressWithCaption1 = nullptr;

    // One grid column: Chinese header, the field caption the designer binds,
    // width in characters.
    struct Field {
        const char* header;
        const char* caption;
        double width;
    };

protected:
    LabelPrintWindow(QWidget* parent, const QString& name, const QString& banner, const std::vector<Field>& fields);
    // Builds the window and loads it; the subclass calls it at the end of its
    // constructor.
    void loadWindow(const QString& chineseTitle, const QString& englishTitle);
    // The range query of the two boxes (trimmed); a closed recordset on failure.
    virtual Recordset queryRange(const QString& from, const QString& to) = 0;
    // The grid texts of the current record.
    virtual QStringList rowTexts(const Recordset& rs) const = 0;
    virtual QString noRowsToAppendMessage() const = 0;
    int fieldCount() const { return int(fields_.size()); }
    void appendRow(const QStringList& texts);
    void writeRow(SpreadModel::RowWriter& rows, const QStringList& texts) const;
    void inform(const QString& text);
    int readCopyCount() const;
    bool printRow(int row, QString* error, bool* refused = nullptr);

private:
    std::vector<Field> fields_;
    QStringList captions_;
    QStringList values_;
};

class frmPrint : public LabelPrintWindow {
    Q_OBJECT
public:
    explicit frmPrint(QWidget* parent = nullptr);
    void SetBarcodes(const QString& barcodeFrom, const QString& barcodeTo) override;
    void PreviewRange() override;
    void ClearRows() override;
    void AppendAsset(const QString& barcode, const QString& oldAssetId, const QString& serial, const QString& modSpec,
                     const QString& briefDscp);
    // Rows a calling window hands over before the window is shown: appended when
    // it is first shown.
    Recordset BarcodeRs;

protected:
    void showEvent(QShowEvent* event) override;
    Recordset queryRange(const QString& from, const QString& to) override;
    QStringList rowTexts(const Recordset& rs) const override;
    QString noRowsToAppendMessage() const override;

private:
    bool shownOnce_ = false;
};

class frm_PrintLocation : public LabelPrintWindow {
    Q_OBJECT
public:
    explicit frm_PrintLocation(QWidget* parent = nullptr);
    void SetBarcodes(const QString& barcodeFrom, const QString& barcodeTo) override;
    void PreviewRange() override;
    void ClearRows() override;
    void AppendAsset(const QString& barcode, const QString& serial, const QString& modSpec, const QString& briefDscp);

protected:
    Recordset queryRange(const QString& from, const QString& to) override;
    QStringList rowTexts(const Recordset& rs) const override;
    QString noRowsToAppendMessage() const override;
};

// Registers the two windows.
void RegisterLabelPrintWindows();

} // namespace temvora::labels
