// The attached-assets page of the asset entry form: the grid fpsAttach of the
// attached assets and components of the main asset (records 2.. of the host's
// collection, one row each, and a total row "合计" of their costs kept last) with
// the images that add, edit and delete them (through the attached-asset dialog)
// and print their labels.
//
// Nothing on this page writes to the database by itself. A delete takes the
// record out of the collection and remembers the ids of all its copies; the
// host deletes those rows in the transaction of its save, before it writes the
// records:
//
//   Transaction tx(*MainConnection);
//   ok = tab->applyPendingDeletes(&error);        // first, inside the transaction
//   ... SaveMe of every record and copy ...
//   if (ok && tx.commit()) tab->pendingDeletesCommitted(); // only after the commit
//
// A failed or rolled-back save keeps the ids pending, so the next save tries
// again; a fresh entry (the collection emptied) drops them with
// clearPendingDeletes().
#pragma once

#include "register/AssetRecord.h"

#include <QStringList>
#include <QWidget>
#include <functional>

class QPushButton;

namespace temvora {

class SpreadGrid;
class cls_Bus_AssetsStock;

class AttachedAssetsTab : public QWidget {
    Q_OBJECT
public:
    // Lays the grid out (InitAttachGrid): the eleven fixed asset-list columns,
    // the id column hidden, the row-header caption "SN".
    explicit AttachedAssetsTab(QWidget* parent = nullptr);
    ~AttachedAssetsTab() override;

    // --- set up by the host -----------------------------------------------------
    // The host's collection (not owned; it must outlive the page): record 1 is the
    // main asset, records 2.. the attached ones. Refills the grid.
    void setCollection(cls_Bus_AssetsStock* collection);
    cls_Bus_AssetsStock* collection() const { return collection_; }
    // The number of copies of the entry (1 or more); a batch when above 1.
    void setCopyCount(int copies);
    int copyCount() const { return copies_; }
    // Gives a newly added record its copy entries (the host's SizeCopySet). Without
    // one the page appends empty entries up to the number of copies.
    using CopySizer = std::function<void(cls_Bus_AssetsStockPro& record)>;
    void setCopySizer(CopySizer sizer);
    // Viewer mode: add, edit and delete are disabled; the label print stays.
    void setViewerMode(bool viewer);
    bool viewerMode() const { return viewer_; }

    // --- the grid ------------------------------------------------------------------
    // Refills the rows from the collection (after a record is shown, added or
    // edited): one row per attached record, then the total row when there is one.
    void FillAttachGrid();
    // The record a data row stands for, nullptr for the total row or outside.
    AssetRecordPtr recordOfRow(int row) const;

    // --- the images ------------------------------------------------------------------
    void addAttached();    // imgAssetAdd
    void editAttached();   // imgAssetEdit
    void deleteAttached(); // imgAssetDelete
    void printLabels();    // imgBarcodePrint

    // --- deletes carried out by the host's save --------------------------------------
    QStringList pendingDeletes() const { return pending_; }
    // Deletes the rows of the pending ids, in the transaction the host holds on
    // MainConnection. False with *error (nothing is forgotten) at the first failure.
    bool applyPendingDeletes(QString* error);
    // The host's transaction was committed: the pending ids are gone for good.
    void pendingDeletesCommitted();
    // A fresh entry: the pending ids are dropped unwritten.
    void clearPendingDeletes();

    // --- controls ----------------------------------------------------------------------
    SpreadGrid* fpsAttach() const { return grid_; }
    QPushButton* imgAssetAdd() const { return add_; }
    QPushButton* imgAssetEdit() const { return edit_; }
    QPushButton* imgAssetDelete() const { return delete_; }
    QPushButton* imgBarcodePrint() const { return print_; }

signals:
    // An attached record was added, edited or deleted (the entry has unsaved changes).
    void changed();

private:
    void InitAttachGrid();
    void FillAttachRow(const cls_Bus_AssetsStockPro& record, int row);
    // The data row the operator is on (1..attached count), 0 for none or the total row.
    int activeDataRow() const;
    int attachedCount() const;
    // Shows the attached-asset dialog on the record; true when it was confirmed.
    bool runDialog(const AssetRecordPtr& record);

    cls_Bus_AssetsStock* collection_ = nullptr;
    int copies_ = 1;
    CopySizer sizer_;
    bool viewer_ = false;
    QStringList fieldNames_; // dFieldName of each header, in column order
    QStringList pending_;
    SpreadGrid* grid_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* print_ = nullptr;
};

} // namespace temvora
