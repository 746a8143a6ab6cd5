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
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <unordered_map>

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

// Making a hundred thousand nodes, with their texts decoded and their parents
// found, takes longer than reading their rows, so once the rows run long two more
// threads take each batch of rows while the next batch is read: one decodes its
// texts and finds its parents, the other makes its nodes, which lie together in
// its memory for the view's walks over them. They hang under parents no view
// holds yet, which nothing else touches until the builder is done; each stage
// takes the batches in the order given, so the leaves keep their order.
class CodeTreeView::LeafSink::Builder {
public:
    explicit Builder(LeafSink& sink)
        : maker_([&sink](Batch& batch) { sink.hang(batch); }), decoder_([this, &sink](Batch& batch) {
              sink.decode(batch);
              maker_.give(std::move(batch));
          })
    {
    }
    ~Builder() { finish(); }
    void give(Batch&& batch) { decoder_.give(std::move(batch)); }
    // Waits until every batch given is made.
    void finish()
    {
        decoder_.finish();
        maker_.finish();
    }

private:
    // A thread doing work on each batch given, in turn.
    class Stage {
    public:
        explicit Stage(std::function<void(Batch&)> work) : work_(std::move(work)), thread_([this] { run(); }) {}
        ~Stage() { finish(); }
        void give(Batch&& batch)
        {
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                queue_.push_back(std::move(batch));
            }
            ready_.notify_one();
        }
        // Waits until every batch given is done.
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
        void run()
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
                work_(batch);
            }
        }

        const std::function<void(Batch&)> work_;
        std::mutex mutex_;
        std::condition_variable ready_;
        std::deque<Batch> queue_;
        bool done_ = false;
        std::thread thread_; // last: it starts once the members it uses exist
    };

    Stage maker_; // first: the decoder hands its batches on to it
    Stage decoder_;
};

namespace {
// Leaves a batch holds; a load of fewer makes them all at its end, on the loading thread.
constexpr size_t LeafBatch = 4096;
// The text a batch starts with room for, per leaf.
constexpr qsizetype LeafText = 24;
// The bytes a batch starts with room for, per leaf given as UTF-8.
constexpr qsizetype LeafBytes = 48;

bool asciiBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view trimmedAscii(std::string_view t)
{
    while (!t.empty() && asciiBlank(t.front()))
        t.remove_prefix(1);
    while (!t.empty() && asciiBlank(t.back()))
        t.remove_suffix(1);
    return t;
}

// Decodes bytes to to as QString::fromUtf8 reads them (a leading byte-order mark
// dropped, each text on its own); the end of what was written. Plain ASCII, as
// every id is, is widened as it stands.
QChar* decodeUtf8(QChar* to, QByteArrayView bytes)
{
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    char high = 0;
    for (const char* p = begin; p != end; ++p)
        high |= *p;
    if (!(static_cast<unsigned char>(high) & 0x80))
        return std::transform(begin, end, to, [](char c) { return QChar(char16_t(static_cast<unsigned char>(c))); });
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    return utf8.appendToBuffer(to, bytes);
}
} // namespace

// The rows by id, to find a leaf's parent from its id's bytes: by the bytes with
// ASCII blanks around them dropped, and (for an id with other blanks around it or
// bytes that are not UTF-8) by its text trimmed, as the text of the id would be
// looked up. Each id keeps its first row. The bytes are found in one open table
// of hashes taken eight bytes at a time, a look-up per leaf costing a fraction of
// a node's making.
class CodeTreeView::LeafSink::ParentIds {
public:
    explicit ParentIds(const std::vector<CodeTreeRow>& rows) : rows_(rows)
    {
        size_t size = 16;
        while (size < rows.size() * 2)
            size *= 2;
        slots_.assign(size, Slot{0, -1});
        mask_ = size - 1;
        utf8Ids_.reserve(rows.size());
        for (int i = 0; i < int(rows.size()); ++i) {
            utf8Ids_.push_back(rows[size_t(i)].id.toUtf8());
            const QByteArray& id = utf8Ids_.back();
            const std::string_view bytes(id.constData(), size_t(id.size()));
            const quint64 h = hashOf(bytes);
            Slot* slot = &slots_[h & mask_];
            for (size_t at = h & mask_; slot->row >= 0; at = (at + 1) & mask_, slot = &slots_[at]) {
                if (slot->hash == h && sameBytes(slot->row, bytes))
                    break;
            }
            if (slot->row < 0)
                *slot = Slot{h, i};
        }
    }
    int rowOf(QByteArrayView id)
    {
        const std::string_view bytes = trimmedAscii(std::string_view(id.data(), size_t(id.size())));
        const quint64 h = hashOf(bytes);
        for (size_t at = h & mask_;; at = (at + 1) & mask_) {
            const Slot& slot = slots_[at];
            if (slot.row < 0)
                break;
            if (slot.hash == h && sameBytes(slot.row, bytes))
                return slot.row;
        }
        if (byText_.empty() && !rows_.empty()) {
            byText_.reserve(rows_.size());
            for (int i = 0; i < int(rows_.size()); ++i)
                byText_.emplace(QStringView(rows_[size_t(i)].id), i);
        }
        const QString text = QString::fromUtf8(id);
        const auto found = byText_.find(QStringView(text).trimmed());
        return found == byText_.end() ? -1 : found->second;
    }

private:
    struct Slot {
        quint64 hash;
        int row; // -1: free
    };
    static quint64 hashOf(std::string_view bytes)
    {
        constexpr quint64 Mix = 0xff51afd7ed558ccdull;
        quint64 h = 0x9e3779b97f4a7c15ull ^ bytes.size();
        const char* p = bytes.data();
        size_t n = bytes.size();
        for (; n >= 8; p += 8, n -= 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            h = (h ^ word) * Mix;
            h ^= h >> 32;
        }
        if (n) {
            quint64 word = 0;
            std::memcpy(&word, p, n);
            h = (h ^ word) * Mix;
        }
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53ull;
        return h ^ (h >> 33);
    }
    bool sameBytes(int row, std::string_view bytes) const
    {
        const QByteArray& id = utf8Ids_[size_t(row)];
        return size_t(id.size()) == bytes.size() && std::memcmp(id.constData(), bytes.data(), bytes.size()) == 0;
    }

    const std::vector<CodeTreeRow>& rows_;
    std::vector<QByteArray> utf8Ids_;
    std::vector<Slot> slots_;
    size_t mask_ = 0;
    std::unordered_map<QStringView, int, CodeIdHash> byText_;
};

CodeTreeView::LeafSink::LeafSink(QTreeWidgetItem* root, const std::vector<CodeTreeRow>& rows,
                                 const std::vector<QTreeWidgetItem*>& nodes, const QString& keyMark)
    : root_(root), rows_(rows), nodes_(nodes), keyMark_(keyMark)
{
    startBatch();
}

CodeTreeView::LeafSink::~LeafSink()
{
    finish();
}

void CodeTreeView::LeafSink::Bytes::grow(qsizetype needed)
{
    const qsizetype room = std::max(needed, std::max<qsizetype>(capacity * 2, 4096));
    std::unique_ptr<char[]> more(new char[size_t(room)]);
    if (size)
        std::memcpy(more.get(), data.get(), size_t(size));
    data = std::move(more);
    capacity = room;
}

void CodeTreeView::LeafSink::startBatch()
{
    pending_.text.reserve(qsizetype(LeafBatch) * LeafText);
    pending_.leaves.reserve(LeafBatch);
    pending_.bytes.grow(qsizetype(LeafBatch) * LeafBytes);
}

void CodeTreeView::LeafSink::add(int parentRow, QStringView id, QStringView caption)
{
    const qsizetype start = pending_.text.size();
    pending_.text.append(keyMark_).append(id);
    const qsizetype keyEnd = pending_.text.size();
    pending_.text.append(caption);
    pending_.leaves.push_back({parentRow, int(start), int(keyEnd - start), int(caption.size())});
    added();
}

void CodeTreeView::LeafSink::addUtf8(int parentRow, QByteArrayView id, QByteArrayView caption)
{
    pushUtf8(parentRow, {}, id, caption);
}

void CodeTreeView::LeafSink::addUtf8UnderId(QByteArrayView parentId, QByteArrayView id, QByteArrayView caption)
{
    pushUtf8(ParentById, parentId, id, caption);
}

void CodeTreeView::LeafSink::pushUtf8(int parentRow, QByteArrayView parentId, QByteArrayView id,
                                      QByteArrayView caption)
{
    Bytes& bytes = pending_.bytes;
    const qsizetype start = bytes.size;
    char* out = bytes.extend(id.size() + caption.size() + parentId.size());
    // Views of nothing (empty texts) have no bytes to copy.
    const auto put = [&out](QByteArrayView part) {
        if (!part.isEmpty())
            out = static_cast<char*>(std::memcpy(out, part.data(), size_t(part.size()))) + part.size();
    };
    put(id);
    put(caption);
    put(parentId);
    Pending leaf{parentRow, int(start), int(id.size()), int(caption.size())};
    leaf.parentStart = int(start + id.size() + caption.size());
    leaf.parentSize = int(parentId.size());
    leaf.utf8 = true;
    pending_.leaves.push_back(leaf);
    added();
}

void CodeTreeView::LeafSink::added()
{
    // A batch's text never holds more UTF-16 units than its key marks and its bytes.
    const qsizetype held = pending_.text.size() + pending_.bytes.size
        + qsizetype(pending_.leaves.size()) * keyMark_.size();
    if (pending_.leaves.size() < LeafBatch && held < std::numeric_limits<int>::max() / 2)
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

void CodeTreeView::LeafSink::decode(Batch& batch)
{
    if (batch.bytes.size == 0 && std::none_of(batch.leaves.begin(), batch.leaves.end(),
                                              [](const Pending& leaf) { return leaf.utf8; }))
        return;
    QString& text = batch.text;
    qsizetype room = text.size();
    for (const Pending& leaf : batch.leaves)
        if (leaf.utf8)
            room += keyMark_.size() + leaf.keySize + leaf.captionSize;
    const qsizetype used = text.size();
    text.resize(room);
    QChar* const base = text.data();
    QChar* out = base + used;
    const char* const bytes = batch.bytes.data.get();
    for (Pending& leaf : batch.leaves) {
        if (!leaf.utf8)
            continue;
        if (leaf.parentRow == ParentById) {
            if (!parentIds_)
                parentIds_ = std::make_unique<ParentIds>(rows_);
            leaf.parentRow = parentIds_->rowOf(QByteArrayView(bytes + leaf.parentStart, leaf.parentSize));
        }
        QChar* const start = out;
        out = std::copy(keyMark_.cbegin(), keyMark_.cend(), out);
        out = decodeUtf8(out, QByteArrayView(bytes + leaf.start, leaf.keySize));
        QChar* const keyEnd = out;
        out = decodeUtf8(out, QByteArrayView(bytes + leaf.start + leaf.keySize, leaf.captionSize));
        leaf.start = int(start - base);
        leaf.keySize = int(keyEnd - start);
        leaf.captionSize = int(out - keyEnd);
        leaf.utf8 = false;
    }
    text.truncate(out - base);
    batch.bytes = Bytes();
}

void CodeTreeView::LeafSink::make(Batch& batch)
{
    decode(batch);
    hang(batch);
}

void CodeTreeView::LeafSink::hang(Batch& batch) const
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
    LeafSink sink(root, rows, nodes, keyMark);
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
