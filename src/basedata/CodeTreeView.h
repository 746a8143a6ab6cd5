// The tree view of a code tree ("TreeView1"): the root "A" and one node per row,
// each keyed by its id, with a key index so a node is found without a search.
// Editors that allow it let the operator move a node by holding the right mouse
// button on it and dragging it onto its new parent: while the button is held the
// node under the pointer is highlighted when it is a valid target, and releasing
// the button over a highlighted node asks the editor to move the node there.
#pragma once

#include "basedata/CodeTree.h"

#include <QPixmap>
#include <QPointer>
#include <QStringView>
#include <QByteArrayView>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <vector>

class QToolBar;

namespace temvora {

// Gives the buttons of a tree editor's or picker's toolbar a picture above their
// caption, so they read as buttons: the style's standard pictures by key.
void DecorateTreeToolbar(QToolBar* toolbar);

class CodeTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit CodeTreeView(QWidget* parent = nullptr);

    // Replaces the whole tree: the root with caption rootCaption, then the rows
    // where the layout puts them. The root is always expanded; the nodes below it
    // are expanded when expandBelowRoot.
    void load(const std::vector<CodeTreeRow>& rows, const CodeTreeLayout& layout, const QString& rootCaption,
              bool expandBelowRoot);
    // Leaves of another kind hung below the rows' nodes (row parentRow, -1 for the
    // root) in the same build, after each node's own children: keyed but not
    // indexed, so findNode does not know them. They never have children.
    struct Leaf {
        int parentRow = -1;
        QString key;
        QString caption;
    };
    void load(const std::vector<CodeTreeRow>& rows, const CodeTreeLayout& layout, const QString& rootCaption,
              bool expandBelowRoot, const std::vector<Leaf>& leaves);
    // Where a reader of leaves puts each leaf as it reads it; the leaf's key is
    // the load's key mark followed by id. The texts are copied, so the reader's
    // buffers may go once add returns.
    class LeafSink {
    public:
        ~LeafSink();
        LeafSink(const LeafSink&) = delete;
        LeafSink& operator=(const LeafSink&) = delete;
        void add(int parentRow, QStringView id, QStringView caption);
        // The same from the UTF-8 bytes an engine gives (read as QString::fromUtf8 reads them).
        void addUtf8(int parentRow, QByteArrayView id, QByteArrayView caption);
        // The same with the parent named by its id's UTF-8 bytes: the leaf hangs
        // under the first row of that id (blanks around it ignored), under the root
        // when no row has it. The bytes are only copied here; the look-up and the
        // decoding are done where the leaves are made, off the reading thread.
        void addUtf8UnderId(QByteArrayView parentId, QByteArrayView id, QByteArrayView caption);

    private:
        friend class CodeTreeView;
        // The leaves of a batch keep their keys and captions one after another in
        // one text they share, so a leaf costs no strings of its own.
        // A leaf given as UTF-8 keeps its bytes in the batch's bytes until it is
        // made: then its texts are decoded onto the end of the batch's text, its
        // parent found, and its fields say where the texts lie in the text.
        static constexpr int ParentById = -2;
        struct Pending {
            int parentRow; // ParentById: the parent's id is the bytes at parentStart
            int start;     // where the leaf's key begins in the batch's text (its id in the bytes)
            int keySize;   // its caption follows the key (the id's bytes, without the mark)
            int captionSize;
            int parentStart = 0;
            int parentSize = 0;
            bool utf8 = false;
        };
        // Bytes one after another, in room that grows by doubling (a row's bytes
        // are copied without a call into the library).
        struct Bytes {
            std::unique_ptr<char[]> data;
            qsizetype size = 0;
            qsizetype capacity = 0;
            // Where n more bytes go at the end.
            char* extend(qsizetype n)
            {
                if (size + n > capacity)
                    grow(size + n);
                char* const at = data.get() + size;
                size += n;
                return at;
            }
            void grow(qsizetype needed);
        };
        struct Batch {
            QString text;
            Bytes bytes;
            std::vector<Pending> leaves;
        };
        class Builder;
        class ParentIds;
        LeafSink(QTreeWidgetItem* root, const std::vector<CodeTreeRow>& rows,
                 const std::vector<QTreeWidgetItem*>& nodes, const QString& keyMark);
        void pushUtf8(int parentRow, QByteArrayView parentId, QByteArrayView id, QByteArrayView caption);
        void added();
        // Every leaf added so far made and hung under its parent.
        void finish();
        // The batch's UTF-8 leaves decoded and their parents found.
        void decode(Batch& batch);
        void make(Batch& batch);
        // The batch's leaves (decoded) made and hung under their parents.
        void hang(Batch& batch) const;
        void startBatch();

        QTreeWidgetItem* root_;
        const std::vector<CodeTreeRow>& rows_;
        const std::vector<QTreeWidgetItem*>& nodes_;
        const QString& keyMark_;
        Batch pending_;
        // Made by the first batch that looks a parent up, on the thread that makes it.
        std::unique_ptr<ParentIds> parentIds_;
        std::unique_ptr<Builder> builder_;
    };
    // The same with the leaves made as readLeaves reads them, one pass and no list
    // of them in between. When readLeaves returns false (its read failed) only the
    // root is left, and load returns false.
    bool load(const std::vector<CodeTreeRow>& rows, const CodeTreeLayout& layout, const QString& rootCaption,
              bool expandBelowRoot, const QString& keyMark, const std::function<bool(LeafSink&)>& readLeaves);
    // Only the root (after a failed read).
    void loadRootOnly(const QString& rootCaption);

    QTreeWidgetItem* rootNode() const { return topLevelItemCount() ? topLevelItem(0) : nullptr; }
    QTreeWidgetItem* findNode(const QString& key) const { return index_.value({key}, nullptr); }
    static QString keyOf(const QTreeWidgetItem* node);
    bool isRoot(const QTreeWidgetItem* node) const { return node && node == rootNode(); }
    // Whether a is a proper ancestor of b.
    static bool isAncestor(const QTreeWidgetItem* a, const QTreeWidgetItem* b);

    // Adds a node for a new row as the last child of parentKey's node (the root
    // when there is none); replaces a node's caption.
    QTreeWidgetItem* addNode(const QString& parentKey, const QString& key, const QString& caption);
    void setCaption(const QString& key, const QString& caption);
    // Removes a node with everything below it.
    void removeNode(const QString& key);
    // Moves a node with its subtree to the end of newParentKey's children.
    void moveNode(const QString& key, const QString& newParentKey);
    // Selects the node (opening its ancestors) and scrolls to it.
    void selectNode(QTreeWidgetItem* node);
    // Marks one node bold (nullptr: none).
    void setBoldNode(QTreeWidgetItem* node);
    // Expands or collapses every node; the root too when includeRoot.
    void setAllExpanded(bool expanded, bool includeRoot);

    // --- dragging ----------------------------------------------------------------
    // Whether a right-button drag may start, asked when the drag would start (the
    // editor answers from its rights, its mode and the scheme). Unset: never.
    std::function<bool()> canDrag;
    QTreeWidgetItem* dropHighlight() const { return highlight_; }
    bool isDragging() const { return dragging_; }

signals:
    // A mouse button went down on a node (or on empty space: nullptr).
    void nodePressed(QTreeWidgetItem* node);
    // The right button was released over a highlighted target.
    void nodeDropped(const QString& key, const QString& targetKey);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // A new node, indexed by key, appended to parent's children when there is one.
    QTreeWidgetItem* makeNode(const QString& key, const QString& caption, QTreeWidgetItem* parent = nullptr);
    void unindex(QTreeWidgetItem* node);
    void setHighlight(QTreeWidgetItem* node);
    bool validTarget(const QTreeWidgetItem* target) const;
    void endDrag();

    QHash<CodeIdKey<QString>, QTreeWidgetItem*> index_;
    QTreeWidgetItem* dragNode_ = nullptr;
    QTreeWidgetItem* lastTarget_ = nullptr;
    QTreeWidgetItem* highlight_ = nullptr;
    QTreeWidgetItem* bold_ = nullptr;
    bool dragging_ = false;
};

} // namespace temvora
