// The asset entry form: the one window in which a fixed asset is entered, edited
// and looked at, together with its attached assets and components, one asset or
// a batch of like copies in one save. Four tabs walked with step buttons: the
// main asset, the attached assets, the barcodes and the serials of the copies.
//
// Openers make a new instance, set the inputs (also as the properties of the same
// names), may disable or hide named controls and show it modally; the form loads
// itself when first shown (or when load() is called).
//
// The state codes are the editor kit's modes: 1 adding, 2 editing, 3 saved,
// 4 cancelled, 5 deleted, 6 exit. Writing and deleting go through
// AssetEntrySave.h, so a failed save leaves the database as it was and the input
// on screen.
#pragma once

#include "assets/forms/AssetEntrySave.h"
#include "controls/TreePick.h"
#include "formkit/FormWidgetClasses.h"
#include "register/AssetCollection.h"
#include "register/DepreciationMonths.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

namespace temvora {

class AssetPicturesTab;
class AttachedAssetsTab;
class ComboPicker;
class EditorForm;
class TAVIXuclDataSelect;
class uclProgressWithCaption;

class frm_Bus_AssetsStockNew : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int inPPFormOprClass MEMBER inPPFormOprClass)
    Q_PROPERTY(QString inPPAssetID MEMBER inPPAssetID)
    Q_PROPERTY(int inPPAddNum READ addNumProperty WRITE setAddNumProperty)
    Q_PROPERTY(bool inPPIsReadOnly MEMBER inPPIsReadOnly)
    Q_PROPERTY(bool inPPBatch MEMBER inPPBatch)

public:
    explicit frm_Bus_AssetsStockNew(QWidget* parent = nullptr);
    ~frm_Bus_AssetsStockNew() override;

    // --- inputs -----------------------------------------------------------------------
    int inPPFormOprClass = 1; // 1 new asset, 2 open inPPAssetID; afterwards the last state code
    QString inPPAssetID;
    qint16 inPPAddNum = 0; // copies; 0 or 1 means one
    bool inPPIsReadOnly = false;
    bool inPPBatch = false; // the batch option is chosen (the add-mode dialog sets it)

    // --- lifecycle ----------------------------------------------------------------------
    // Loads the window for the inputs; runs once (the first show calls it).
    void load();
    bool isLoaded() const { return loaded_; }

    // --- operations -------------------------------------------------------------------------
    // Runs one operation: 1 add, 2 edit, 3 save, 4 cancel, 5 delete, 6 exit. False when
    // it was refused (a test, a question, a failure) and nothing changed.
    bool OprationIt(int code);
    int EntryState() const;
    // The number of copies of every record (inPPAddNum, at least 1).
    int GetCopyCount() const;
    bool isBatch() const; // the batch option, or more than one copy
    cls_Bus_AssetsStock& collection() { return collection_; }

    // The step buttons.
    void stepPrevious();
    void stepNext();
    // The pickers of the basic frame (their buttons).
    // The tree pickers of the four picked fields, opened narrowed by findText
    // (what was typed into the field) when there is one.
    void pickCategory(const QString& findText = QString());
    void pickStoreSite(const QString& findText = QString());
    void pickDepartment(const QString& findText = QString());
    void pickPropertyRight(const QString& findText = QString());
    // The label print of the toolbar.
    void printBarcode();

    // The tree pickers the form opens (categories, storage sites, departments,
    // property-right units); tests put their own in place. Returns the previous one;
    // an empty function restores the base data's pickers.
    using TreePicker =
        std::function<TreePickResult(TreeKind kind, const QString& presetId, QWidget* parent, const QString& findText)>;
    static TreePicker SetTreePicker(TreePicker picker);

    // --- controls the openers and tests reach --------------------------------------------
    QToolBar* Toolbar1 = nullptr;
    QToolBar* Toolbar2 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QTabWidget* SSTab1 = nullptr;
    QRadioButton* optAddType[2] = {};
    SpreadGrid* fpSpread1 = nullptr;
    SpreadGrid* fpsBarcode = nullptr;
    SpreadGrid* fpsSerial = nullptr;
    QPlainTextEdit* txtfRemark = nullptr;
    QLineEdit* txtAddNum = nullptr;
    uclProgressWithCaption* uclProgressWithCaption1 = nullptr;
    AttachedAssetsTab* attachTab = nullptr;
    AssetPicturesTab* Frame6 = nullptr;
    EditorForm* kit() const { return kit_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int addNumProperty() const { return inPPAddNum; }
    void setAddNumProperty(int n) { inPPAddNum = qint16(n); }

    void buildForm();
    QWidget* buildBasicFrame();
    QLineEdit* addLineEdit(const QString& name, const QString& tag, const QString& dataField = {}, int maxBytes = 0);
    void connectSignals();

    // The operation steps the kit runs.
    bool startAdd();
    bool saveEntry();
    bool cancelEntry();
    bool deleteEntry();
    void afterModeChange(int mode);

    bool CheckEntryAction3();
    void ClearEntryForm();
    void ShowMainRecord();
    bool PrepareMainRecord(bool copy);
    bool EntryControlsToRecord();
    void FillCopyGrids();
    void ShowAddTypeLayout();
    void ShowBatchFields(int copies);
    void ShowNavFields();
    void ShowBatchInSearch();
    AssetValueTexts valueTexts() const;
    void recalculate(int changed);
    void accountDateChanged();
    void tabChanged(int index);
    void serialEdited(int col, int row);
    void applyTreePick(TreeKind kind, QLineEdit* idBox, QLineEdit* nameBox, const QString& findText);

    bool loaded_ = false;
    bool suspendRecalc_ = false;
    bool pendingAfterSave_ = false;
    bool savedNewEntry_ = false;
    int previousTab_ = 0;
    QString warnedMonth_;
    std::optional<AssetValueTexts> shownValues_; // the value boxes of the stored asset as shown
    cls_Bus_AssetsStock collection_;
    CopyBarcodeOrigins origins_;
    EditorForm* kit_ = nullptr;
    QAction* actPreview_ = nullptr;
    QAction* actNext_ = nullptr;
};

} // namespace temvora
