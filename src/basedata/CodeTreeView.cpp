// The code-tree view.
#include "basedata/CodeTreeView.h"

#include "formkit/CommandIcons.h"
#include "formkit/Theme.h"
#include "formkit/ToolbarMode.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QStringDecoder>
#include <QStyle>
#include <QToolBar>
#include <QMouseEvent>
#include <QPainter>

#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>

namespace temvora {

namespace {

constexpr int KeyRole = Qt::UserRole;

// The 32 x 32 picture shown while a node is dragged: a folder with an arrow.
QCursor dragCursor()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(120, 90, 20), 1.5));
    p.setBrush(QColor(250, 215, 110));
    p.drawRoundedRect(QRectF(4, 10, 22, 16), 2, 2);
    p.drawRect(QRectF(4, 7, 9, 4));
    p.setPen(QPen(QColor(30, 60, 140), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(18, 20), QPointF(28, 30));
    p.drawLine(QPointF(28, 30), QPointF(28, 24));
    p.drawLine(QPointF(28, 30), QPointF(22, 30));
    return QCursor(pm, 2, 2);
}

// A node of a row: its caption and key kept as they are, not as item data, so a
// node costs its two strings and no lists of values.
class RowNode : public QTreeWidgetItem {
public:
    RowNode(QString key, QString caption)
        : QTreeWidgetItem(QTreeWidgetItem::UserType), key_(std::move(key)), caption_(std::move(caption))
    {
    }
    QVariant data(int column, int role) const override
    {
        if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole))
            return caption_;
        if (column == 0 && role == KeyRole)
            return key_;
        return QTreeWidgetItem::data(column, role);
    }
    void setData(int column, int role, const QVariant& value) override
    {
        if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole))
            caption_ = value.toString();
        else if (column == 0 && role == KeyRole)
            key_ = value.toString();
        QTreeWidgetItem::setData(column, role, value);
    }

private:
    QString key_;
    QString caption_;
};

// A leaf of another kind: its key and caption lie in the text its batch of
// leaves shares, so a hundred thousand of them cost no strings of their own and
// none to free. It says it never has children, so expanding the tree passes
// over it.
class LeafNode : public QTreeWidgetItem {
public:
    LeafNode(const QString& text, int start, int keySize, int captionSize)
        : QTreeWidgetItem(QTreeWidgetItem::UserType), text_(text), start_(start), keySize_(keySize),
          captionSize_(captionSize)
    {
        setFlags(flags() | Qt::ItemNeverHasChildren);
    }
    QVariant data(int column, int role) const override
    {
        if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole))
            return caption();
        if (column == 0 && role == KeyRole)
            return key();
        return QTreeWidgetItem::data(column, role);
    }
    void setData(int column, int role, const QVariant& value) override
    {
        if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole))
            own(key(), value.toString());
        else if (column == 0 && role == KeyRole)
            own(value.toString(), caption());
        QTreeWidgetItem::setData(column, role, value);
    }

private:
    QString key() const { return text_.sliced(start_, keySize_); }
    QString caption() const { return text_.sliced(start_ + keySize_, captionSize_); }
    void own(const QString& key, const QString& caption)
    {
        text_ = key + caption;
        start_ = 0;
        keySize_ = int(key.size());
        captionSize_ = int(caption.size());
    }

    QString text_;
    int start_;
    int keySize_;
    int captionSize_;
};

} // namespace

void DecorateTreeToolbar(QToolBar* toolbar)
{
    static const std::pair<const char*, QStyle::StandardPixmap> pictures[] = {
        {"add", QStyle::SP_FileDialogNewFolder}, {"update", QStyle::SP_FileDialogDetailedView},
        {"save", QStyle::SP_DialogSaveButton},   {"cancel", QStyle::SP_DialogCancelButton},
        {"delete", QStyle::SP_TrashIcon},        {"print", PrinterPicture},
        {"exit", QStyle::SP_DialogCloseButton},  {"select", QStyle::SP_DialogApplyButton},
        {"import", QStyle::SP_DialogOpenButton}, {"export", QStyle::SP_DriveFDIcon},
    };
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar->setIconSize(QSize(20, 20));
    SetButtonToolbarLook(toolbar);
    for (const auto& [key, picture] : pictures) {
        if (QAction* button = ToolbarButton(toolbar, QString::fromLatin1(key)))
            button->setIcon(CommandPicture(toolbar->style(), picture));
    }
}

CodeTreeView::CodeTreeView(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("TreeView1"));
    setHeaderHidden(true);
    setColumnCount(1);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setExpandsOnDoubleClick(false);
    setDragDropMode(QAbstractItemView::NoDragDrop);
}

QString CodeTreeView::keyOf(const QTreeWidgetItem* node)
{
    return node ? node->data(0, KeyRole).toString() : QString();
}

bool CodeTreeView::isAncestor(const QTreeWidgetItem* a, const QTreeWidgetItem* b)
{
    if (!a || !b)
        return false;
    for (const QTreeWidgetItem* p = b->parent(); p; p = p->parent()) {
        if (p == a)
            return true;
    }
    return false;
}

QTreeWidgetItem* CodeTreeView::makeNode(const QString& key, const QString& caption, QTreeWidgetItem* parent)
{
    auto* node = new RowNode(key, caption);
    index_.insert({key}, node);
    if (parent)
        parent->addChild(node);
    return node;
}

void CodeTreeView::loadRootOnly(const QString& rootCaption)
{
    load({}, {}, rootCaption, true);
}

void CodeTreeView::load(const std::vector<CodeTreeRow>& rows, const CodeTreeLayout& layout,
                        const QString& rootCaption, bool expandBelowRoot)
{
    load(rows, layout, rootCaption, expandBelowRoot, {});
}

void CodeTreeView::load(const std::vector<CodeTreeRow>& rows, const CodeTreeLayout& layout,
                        const QString& rootCaption, bool expandBelowRoot, const std::vector<Leaf>& leaves)
{
    load(rows, layout, rootCaption, expandBelowRoot, QString(), [&](LeafSink& sink) {
        for (const Leaf& leaf : leaves)
            sink.add(leaf.parentRow, leaf.key, leaf.caption);
        return true;
    });
}

// Making a hundred thousand nodes takes about half as long as reading their rows,
// so once the rows run long a second thread makes the nodes of each batch of rows
// while the next batch is read, and they lie together in its memory for the view's
// walks over them. They hang under parents no view holds yet, which nothing else
// touches until the builder is done; one builder keeps their order.
class CodeTreeView::LeafSink::Builder {
public:
    explicit Builder(const LeafSink& sink) : thread_([this, &sink] { run(sink); }) {}
    ~Builder() { finish(); }
    void give(Batch&& batch)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(std::move(batch));
        }
        ready_.notify_one();
    }
    // Waits until every batch given is made.
    void finish()
    {
        if (!thread_.joinable())
            return;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        ready_.notify_one();
        thread_.join();
    }

private:
    void run(const LeafSink& sink)
    {
        for (;;) {
            Batch batch;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                ready_.wait(lock, [this] { return done_ || !queue_.empty(); });
                if (queue_.empty())
                    return;
                batch = std::move(queue_.front());
                queue_.pop_front();
            }
            sink.make(batch);
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Batch> queue_;
    bool done_ = false;
    std::thread thread_; // last: it starts once the members it uses exist
};

namespace {
// Leaves a batch holds; a load of fewer makes them all at its end, on the loading thread.
constexpr size_t LeafBatch = 4096;
// The text a batch starts with room for, per leaf.
constexpr qsizetype LeafText = 24;
} // namespace

CodeTreeView::LeafSink::LeafSink(QTreeWidgetItem* root, const std::vector<QTreeWidgetItem*>& nodes,
                                 const QString& keyMark)
    : root_(root), nodes_(nodes), keyMark_(keyMark)
{
    startBatch();
}

CodeTreeView::LeafSink::~LeafSink()
{
    finish();
}

void CodeTreeView::LeafSink::startBatch()
{
    pending_.text.reserve(qsizetype(LeafBatch) * LeafText);
    pending_.leaves.reserve(LeafBatch);
}

void CodeTreeView::LeafSink::add(int parentRow, QStringView id, QStringView caption)
{
    const qsizetype start = pending_.text.size();
    pending_.text.append(keyMark_).append(id);
    const qsizetype keyEnd = pending_.text.size();
    pending_.text.append(caption);
    pending_.leaves.push_back({parentRow, int(start), int(keyEnd - start), int(caption.size())});
    added(start);
}

void CodeTreeView::LeafSink::addUtf8(int parentRow, QByteArrayView id, QByteArrayView caption)
{
    // Decoded straight into the batch's text: never more UTF-16 units than bytes.
    QString& text = pending_.text;
    const qsizetype start = text.size();
    text.resize(start + keyMark_.size() + id.size() + caption.size());
    QChar* out = std::copy(keyMark_.cbegin(), keyMark_.cend(), text.data() + start);
    // Each text on its own, a leading byte-order mark dropped, as QString::fromUtf8 reads it.
    const auto decode = [](QChar* to, QByteArrayView bytes) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        return utf8.appendToBuffer(to, bytes);
    };
    out = decode(out, id);
    const qsizetype keyEnd = out - text.constData();
    out = decode(out, caption);
    const qsizetype end = out - text.constData();
    text.truncate(end);
    pending_.leaves.push_back({parentRow, int(start), int(keyEnd - start), int(end - keyEnd)});
    added(start);
}

void CodeTreeView::LeafSink::added(qsizetype start)
{
    if (pending_.leaves.size() < LeafBatch && start < std::numeric_limits<int>::max() / 2)
        return;
    if (!builder_)
        builder_ = std::make_unique<Builder>(*this);
    builder_->give(std::move(pending_));
    pending_ = {};
    startBatch();
}

void CodeTreeView::LeafSink::finish()
{
    if (builder_) {
        if (!pending_.leaves.empty())
            builder_->give(std::move(pending_));
        builder_->finish();
        builder_.reset();
    } else {
        make(pending_);
    }
    pending_ = {};
}

void CodeTreeView::LeafSink::make(Batch& batch) const
{
    batch.text.squeeze();
    for (const Pending& leaf : batch.leaves)
        (leaf.parentRow < 0 ? root_ : nodes_[size_t(leaf.parentRow)])
            ->addChild(new LeafNode(batch.text, leaf.start, leaf.keySize, leaf.captionSize));
}

bool CodeTreeView::load(const std::vector<CodeTreeRow>& rows, const CodeTreeLayout& layout,
                        const QString& rootCaption, bool expandBelowRoot, const QString& keyMark,
                        const std::function<bool(LeafSink&)>& readLeaves)
{
    endDrag();
    bold_ = nullptr;
    clear();
    index_.clear();
    index_.reserve(qsizetype(rows.size()) + 1);
    QTreeWidgetItem* root = makeNode(QStringLiteral("A"), rootCaption);

    // Nodes are made in preorder, so each parent exists before its children, and
    // hang under their parents before the tree holds any of them, so the view
    // lays out once at the end.
    std::vector<QTreeWidgetItem*> nodes(rows.size(), nullptr);
    for (const int i : layout.preorder) {
        const CodeTreeRow& row = rows[size_t(i)];
        const int p = layout.parent[size_t(i)];
        nodes[size_t(i)] = makeNode(row.id, row.name, p < 0 ? root : nodes[size_t(p)]);
    }
    LeafSink sink(root, nodes, keyMark);
    const bool read = !readLeaves || readLeaves(sink);
    sink.finish();
    if (!read) {
        index_.clear();
        delete root;
        loadRootOnly(rootCaption);
        return false;
    }
    // Put in as a list, the one way in that gives a hundred thousand nodes to the
    // view without making each of them an empty list of values.
    insertTopLevelItems(0, {root});
    if (expandBelowRoot)
        expandAll();
    else
        root->setExpanded(true);
    return true;
}

QTreeWidgetItem* CodeTreeView::addNode(const QString& parentKey, const QString& key, const QString& caption)
{
    QTreeWidgetItem* parent = findNode(parentKey);
    if (!parent)
        parent = rootNode();
    QTreeWidgetItem* node = makeNode(key, caption);
    if (parent) {
        parent->addChild(node);
        parent->setExpanded(true);
    } else {
        addTopLevelItem(node);
    }
    return node;
}

void CodeTreeView::setCaption(const QString& key, const QString& caption)
{
    if (QTreeWidgetItem* node = findNode(key))
        node->setText(0, caption);
}

void CodeTreeView::unindex(QTreeWidgetItem* node)
{
    if (node == dragNode_ || node == lastTarget_ || node == highlight_)
        endDrag();
    if (node == bold_)
        bold_ = nullptr;
    index_.remove({keyOf(node)});
    for (int i = 0; i < node->childCount(); ++i)
        unindex(node->child(i));
}

void CodeTreeView::removeNode(const QString& key)
{
    QTreeWidgetItem* node = findNode(key);
    if (!node || isRoot(node))
        return;
    unindex(node);
    delete node;
}

void CodeTreeView::moveNode(const QString& key, const QString& newParentKey)
{
    QTreeWidgetItem* node = findNode(key);
    QTreeWidgetItem* target = findNode(newParentKey);
    if (!node || !target || node == target || isRoot(node) || isAncestor(node, target))
        return;
    const bool expanded = node->isExpanded();
    QTreeWidgetItem* parent = node->parent();
    parent->removeChild(node);
    target->addChild(node);
    target->setExpanded(true);
    node->setExpanded(expanded);
}

void CodeTreeView::selectNode(QTreeWidgetItem* node)
{
    if (!node)
        return;
    for (QTreeWidgetItem* p = node->parent(); p; p = p->parent())
        p->setExpanded(true);
    setCurrentItem(node);
    scrollToItem(node);
}

void CodeTreeView::setBoldNode(QTreeWidgetItem* node)
{
    if (bold_ == node)
        return;
    const auto mark = [](QTreeWidgetItem* n, bool bold) {
        if (!n)
            return;
        QFont f = n->font(0);
        f.setBold(bold);
        n->setFont(0, f);
    };
    mark(bold_, false);
    bold_ = node;
    mark(bold_, true);
}

void CodeTreeView::setAllExpanded(bool expanded, bool includeRoot)
{
    if (expanded) {
        expandAll();
        return;
    }
    collapseAll();
    if (!includeRoot) {
        if (QTreeWidgetItem* root = rootNode())
            root->setExpanded(true);
    }
}

// --- dragging ----------------------------------------------------------------------

bool CodeTreeView::validTarget(const QTreeWidgetItem* target) const
{
    return dragNode_ && target && dragNode_ != target && dragNode_->text(0) != target->text(0)
        && !isAncestor(dragNode_, target) && !isRoot(dragNode_);
}

void CodeTreeView::setHighlight(QTreeWidgetItem* node)
{
    if (highlight_ == node)
        return;
    if (highlight_)
        highlight_->setData(0, Qt::BackgroundRole, QVariant());
    highlight_ = node;
    if (highlight_)
        highlight_->setData(0, Qt::BackgroundRole, palette().color(QPalette::Highlight).lighter(160));
}

void CodeTreeView::endDrag()
{
    if (dragging_)
        QApplication::restoreOverrideCursor();
    dragging_ = false;
    setHighlight(nullptr);
    dragNode_ = nullptr;
    lastTarget_ = nullptr;
}

void CodeTreeView::mousePressEvent(QMouseEvent* event)
{
    QTreeWidgetItem* node = itemAt(event->position().toPoint());
    if (!dragging_)
        dragNode_ = node;
    // The right button selects too, so the node shown is the node dragged.
    if (node && event->button() == Qt::RightButton)
        setCurrentItem(node);
    QTreeWidget::mousePressEvent(event);
    emit nodePressed(node);
}

void CodeTreeView::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() != Qt::RightButton) {
        QTreeWidget::mouseMoveEvent(event);
        return;
    }
    if (!dragging_) {
        if (!dragNode_ || !canDrag || !canDrag())
            return;
        dragging_ = true;
        setCurrentItem(dragNode_);
        QApplication::setOverrideCursor(dragCursor());
    }
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    if (target == lastTarget_)
        return;
    lastTarget_ = target;
    setHighlight(validTarget(target) ? target : nullptr);
}

void CodeTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    if (dragging_ && event->button() == Qt::RightButton) {
        const QString key = keyOf(dragNode_);
        const QString target = highlight_ ? keyOf(highlight_) : QString();
        // The highlight stays while the editor asks whether to move.
        QApplication::restoreOverrideCursor();
        dragging_ = false;
        if (!target.isEmpty())
            emit nodeDropped(key, target);
        endDrag();
        return;
    }
    QTreeWidget::mouseReleaseEvent(event);
}

} // namespace temvora
