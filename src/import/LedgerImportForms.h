// The four windows that take assets over from an accounting package's list or the
// asset ledger, each on the import frame: "导入金蝶数据（旧格式）", "导入金蝶数据（新格式）",
// "导入用友数据" (modeless) and "部队导入". They read the sheet, run the layout's
// check and import (LedgerImports.h) and show the outcome; the ledger window
// also tells the two layouts apart and offers to scrap the assets its list did
// not hold. Texts are Chinese in both languages, as every import form's are.
#pragma once

#include "import/ImportFrame.h"
#include "import/LedgerImports.h"

#include <array>
#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace temvora {

class LedgerImportForm : public ImportFrame {
    Q_OBJECT
public:
    LedgerImportForm(const ImportFormTraits& traits, LedgerSource source, const std::array<int, 3>& widths,
                     QWidget* parent);

    QCheckBox* chkSplit = nullptr;
    LedgerSource source() const { return source_; }
    // The last import's outcome.
    const LedgerOutcome& lastOutcome() const { return outcome_; }

protected:
    bool runCheck() override { return checkSheet(); }
    void runImport() override;

    // Reads the sheet of the path field; false (and shown) when it cannot be read.
    bool readSheet(const QString& sheetName, SheetData* sheet);
    // The layout's check over the path field's workbook, reported in the grid.
    bool checkSheet();
    // The database's date, shown as an error when it cannot be read.
    std::optional<QDate> serverToday();
    // Imports the workbook (already checked), reported in the grid and verdict.
    bool importSheet();
    virtual QString sheetName() const { return LedgerSheetName(source_); }
    // Forms whose Import runs the check first.
    bool checkBeforeImport = true;
    // While the import's transaction is open, other windows take no input.
    bool fenceOtherWindows = false;
    LedgerSource source_;
    LedgerOutcome outcome_;
};

class frmImportKD1 : public LedgerImportForm {
    Q_OBJECT
public:
    explicit frmImportKD1(QWidget* parent = nullptr);
    static ImportFormTraits Traits();
    bool CheckKingdeeOldList() { return checkSheet(); }
};

class frmImportKD2 : public LedgerImportForm {
    Q_OBJECT
public:
    explicit frmImportKD2(QWidget* parent = nullptr);
    static ImportFormTraits Traits();
    bool CheckKingdeeNewList() { return checkSheet(); }
};

class frmImportUFIDA1 : public LedgerImportForm {
    Q_OBJECT
public:
    explicit frmImportUFIDA1(QWidget* parent = nullptr);
    static ImportFormTraits Traits();
    bool CheckCardList() { return checkSheet(); }
    // The category of that name ("" when none); never creates one.
    QString GetCardStyleNo(const QString& name);

protected:
};

class frmImportArmy : public LedgerImportForm {
    Q_OBJECT
public:
    explicit frmImportArmy(QWidget* parent = nullptr);
    static ImportFormTraits Traits();

    QLabel* Label5 = nullptr;
    QLineEdit* txtSheetName = nullptr;
    QString LedgerLayout; // "1", "2" or "" before the first detection
    // The column of each of the 22 layout-2 headers (0 = absent), made afresh by
    // every layout-2 check.
    std::array<int, 22> LedgerColumnMap{};
    static const QStringList& LedgerColumnHeaders();

    bool DetectLedgerLayout();
    bool CheckLedgerLayout1();
    bool CheckLedgerLayout2();
    void ImportLedgerLayout1();
    void ImportLedgerLayout2();

    // The scrap question: the assets the list did not hold; true = scrap them.
    // Tests replace it; the default shows them in a list with Yes and No.
    using ScrapQuestion = std::function<bool(QWidget* parent, const std::vector<UnmetAsset>& assets)>;
    static ScrapQuestion setScrapQuestion(ScrapQuestion question);

protected:
    bool checkPrecondition() override { return DetectLedgerLayout(); }
    bool runCheck() override { return LedgerLayout == QLatin1String("2") ? CheckLedgerLayout2() : CheckLedgerLayout1(); }
    void runImport() override;
    QString sheetName() const override;

private:
    void offerScrap();
};

} // namespace temvora
