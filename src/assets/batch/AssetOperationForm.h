// The frame of the operation forms on chosen assets (split, detach, merge): a
// banner, an upper grid with the chosen asset or assets and the buttons that
// choose, remove and view one, a lower grid with the result, notes, and a toolbar
// whose operation key runs OprationIt(3) and whose exit key runs OprationIt(6).
// Each form fills in what it does; the frame owns the layout, the keys, the
// picker and the viewer.
#pragma once

#include "assets/batch/BatchFormParts.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;

namespace temvora {

// fpSpread1 holds the chosen asset(s), fpSpread2 the result.
class AssetOperationForm : public QWidget, public AssetGridFrames {
    Q_OBJECT
public:
    // State 3 carries the operation out, state 6 closes the form; each passes the
    // form's check first.
    void OprationIt(int state);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QToolBar* Toolbar1 = nullptr;

    // The picker's condition: fixed, then the group's department and category scope.
    static QString PickCondition(const QString& fixed);
    // Takes the ids the operator chose with cmdAddSub (one only where the form's
    // kind says so).
    virtual void addAssetIds(const QStringList& ids) = 0;

protected:
    // What one operation form is, beside its own rules.
    struct FormKind {
        const char* name;        // objectName
        const char* caption;     // window caption and banner
        const char* upper;       // Frame1
        const char* lower;       // Frame2
        const char* operation;   // the toolbar's operation button
        const char* note;        // Label2
        const char* note2;       // Label3, or nullptr
        bool lowerButtons;       // cmdAddSub2 / cmdReduceSub2
        const char* success;     // said after the operation succeeded
        const char* pick;        // the asset picker's fixed condition (see PickCondition)
        bool pickOne = false;    // the operation takes one asset at a time
        bool pickNotAddWhere = false; // pick carries its own joins and "Where"
        bool closesAfterSave = true;
    };
    AssetOperationForm(const FormKind& kind, QWidget* parent);

    virtual bool validate(int state) = 0;  // the check of state 3 (state 6 asks ConfirmExit)
    virtual bool save() = 0;               // true when the operation succeeded

    virtual void reduceSubClicked() = 0;
    virtual void addSub2Clicked() {}
    virtual void reduceSub2Clicked() {}
    // The id the view button opens: column 1 of the upper grid's active row.
    virtual QString detailId() const;

    void keyPressEvent(QKeyEvent* event) override;

    // The eight columns of the split and merge grids: id (hidden), barcode, name,
    // category, department, site, value, quantity.
    static void InitEightColumnGrid(SpreadGrid* grid);
    // Appends a row of those columns from the asset's listing row; false when the
    // asset is not in the listing.
    static bool AppendEightColumnRow(SpreadGrid* grid, const QString& assetId, QStringList* values = nullptr);
    // The active row of the grid, or 0 when none is active.
    static int activeDataRow(const SpreadGrid* grid);

private:
    void chooseAssets();
    void detailClicked();

    const FormKind kind_;
};

} // namespace temvora
