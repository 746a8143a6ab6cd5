// The twin forms that turn terminal scans into repairs: frm_Bas_RepairLoad
// (Repair.txt, each listed asset gets a new open repair record) and
// frm_Bas_RepairOkLoad (RepairOk.txt, every open record of each listed asset is
// repaired and the asset back in use). Both are the same form on the bill frame;
// the twin passes its texts, its file and its save.
#pragma once

#include "transactions/common/BillEditorFrame.h"
#include "transactions/repair/RepairStore.h"

namespace temvora {

struct RepairScanKind {
    const BillEditorKind& frame;
    const char* fileName;     // "Repair.txt" / "RepairOk.txt"
    const char* doneText;     // the closing message
    bool sending;             // true: new records; false: records closed
};

struct RepairScanCounts {
    qint64 scanned = 0;       // every value of the file
    qint64 valid = 0;         // rows added
    qint64 duplicates = 0;    // values whose asset was listed already
    QStringList refused;      // barcodes of no asset, of scrapped assets or outside the data scope
};

class RepairScanForm : public BillEditorFrame {
    Q_OBJECT
public:
    RepairScanForm(const RepairScanKind& kind, QWidget* parent);

    SpreadGrid* fpSpread1;

    // The file's values into the list (an empty folder: the staging folder);
    // true when the file was read to its end. The counts are shown and kept.
    bool LoadScanFile(const QString& folder);
    // Adds the listed values (tests and the file load); the counts of this load.
    RepairScanCounts AddScannedValues(const QStringList& values);
    // Writes the shown rows in one transaction, reports and closes the form.
    bool SaveScans();
    // The asset ids of the shown rows, in row order.
    QStringList ListedAssetIds() const;
    const RepairScanCounts& lastCounts() const { return counts_; }
    const RepairScanKind& scanKind() const { return kind_; }

protected:
    void onToolbar1(const QString& key) override;
    void onToolbar2(const QString& key) override;
    QString assetSelect() const override;
    int assetIdCol() const override { return 1; }
    void takeAsset(const Recordset& rs, int r) override;

private:
    void loadFromTerminal();
    void clearTerminal();

    const RepairScanKind& kind_;
    RepairScanCounts counts_;
};

class frm_Bas_RepairLoad : public RepairScanForm {
    Q_OBJECT
public:
    explicit frm_Bas_RepairLoad(QWidget* parent = nullptr);
};

class frm_Bas_RepairOkLoad : public RepairScanForm {
    Q_OBJECT
public:
    explicit frm_Bas_RepairOkLoad(QWidget* parent = nullptr);
};

} // namespace temvora
