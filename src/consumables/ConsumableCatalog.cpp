// The consumables catalogue: models, tree loader, listing, numbers, item store
// and delete, settings.
#include "consumables/ConsumableCatalog.h"

#include "basedata/CodeTreeView.h"
#include "core/SerialNumbers.h"
#include "core/SystemSettings.h"
#include "register/ReferenceChecks.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QLocale>
#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace temvora {

namespace {

// ItemModelOf picks the entry by position, so general must stay first and batch second.
const ItemModelShape kModels[] = {
    {StockModel::General, QStringLiteral("tExpendable"), QStringLiteral("v_Expendable"),
     QStringLiteral("tExpendable"), QStringLiteral("RS05000057"), RefConsumableItem, true},
    {StockModel::Batch, QStringLiteral("tExpendableOrder"), QStringLiteral("v_ExpendableOrder"),
     QStringLiteral("tExpendableOrder"), QStringLiteral("RS05000066"), RefBatchConsumableItem, false},
};

// Item nodes of the batch trees: their keys carry this mark before the item id.
const QString ItemKeyMark = QStringLiteral("item:");

// For input the user can correct: box names the field to return to and stays empty when no single
// field is to blame. Database errors go through failed instead.
ItemSaveResult refused(const QString& message, const QString& box = QString())
{
    ItemSaveResult r;
    r.outcome = ItemSave::Refused;
    r.message = message;
    r.focusBox = box;
    return r;
}

ItemSaveResult failed(const QString& error)
{
    ItemSaveResult r;
    r.outcome = ItemSave::Failed;
    r.message = error;
    return r;
}

} // namespace

// Any model other than Batch gets the general entry. The reference points into the static table
// and stays valid.
const ItemModelShape& ItemModelOf(StockModel model)
{
    return kModels[model == StockModel::Batch ? 1 : 0];
}

// Only the exact text "1" means the batch model; an empty or different setting falls back to
// general. The setting is read on each call, so a change made by SaveExpendableSettings counts at
// once.
StockModel CurrentStockModel()
{
    return SystemSettings.ExpendableMode == QLatin1String("1") ? StockModel::Batch : StockModel::General;
}

const CodeTreeShape& ConsumableTreeShape()
{
    return TreeShapeOf(TreeKind::ConsumableCategory);
}

// --- the tree ---------------------------------------------------------------------------------

StyleNodeKind StyleNodeKindOf(const QTreeWidgetItem* node)
{
    const QString key = CodeTreeView::keyOf(node);
    // No selected node is treated like the root, so callers then work on the whole catalogue.
    if (!node || key == QLatin1String("A"))
        return StyleNodeKind::Root;
    return key.startsWith(ItemKeyMark) ? StyleNodeKind::Item : StyleNodeKind::Category;
}

QString StyleNodeIdOf(const QTreeWidgetItem* node)
{
    // "item:42" gives "42". A category's key is its id already and passes unchanged, as does the
    // root's "A".
    const QString key = CodeTreeView::keyOf(node);
    return key.startsWith(ItemKeyMark) ? key.mid(ItemKeyMark.size()) : key;
}

bool LoadExpendableStyleTree(CodeTreeView* tree, Connection& conn, StyleOrder order, bool numbered, bool batchItems,
                             QString* error)
{
    const CodeTreeShape& desc = ConsumableTreeShape();
    std::vector<CodeTreeRow> rows;
    // If the categories cannot be read the tree still gets its root, so it is never left showing
    // old nodes.
    if (!ReadCodeTreeRows(conn, desc, &rows, error)) {
        tree->loadRootOnly(RootCaption(desc));
        return false;
    }
    CodeTreeLayout layout =
        LayOutCodeTree(rows, order == StyleOrder::ByNumber ? SiblingOrder::ByNumber : SiblingOrder::ById);
    if (numbered) {
        // Changes the rows in place, after the layout was made from them: number 01 and name Paper
        // become "[01]Paper".
        for (CodeTreeRow& row : rows)
            row.name = u'[' + row.no + u']' + row.name;
    }
    if (!batchItems) {
        tree->load(rows, layout, RootCaption(desc), true);
        return true;
    }
    // The batch-model items hang under their categories as the rows arrive, in
    // the order the table gives them.
    const QString sql = QStringLiteral("SELECT fEID, fEName, fEStyleID FROM %1").arg(ItemModelOf(StockModel::Batch).table);
    const bool read = tree->load(rows, layout, RootCaption(desc), true, ItemKeyMark, [&](CodeTreeView::LeafSink& sink) {
        // The engine's own bytes go to the tree as they are: it finds the category
        // by the id's bytes and decodes the texts where it makes the nodes.
        RawRowSink raw;
        // Column names are not needed, since the cells are taken by their position in the SELECT:
        // 0 id, 1 name, 2 category.
        raw.start = [](const QStringList&) {};
        // Owns the converted bytes of non-text cells, as the views handed to the sink do not.
        // There is one slot per column because views of several columns are in use at the same
        // time.
        QByteArray spare[3];
        raw.row = [&](const RawCell* cells) {
            // A value of another kind as QtSql's text of it.
            const auto bytes = [&](int c) {
                if (cells[c].type == RawCell::Text)
                    return QByteArrayView(cells[c].text, cells[c].size);
                spare[c] = RawCellText(cells[c]).toUtf8();
                return QByteArrayView(spare[c]);
            };
            // An item without a category goes in under index -1, the value the fallback below also
            // uses for a category it cannot find.
            if (cells[2].type == RawCell::Null)
                sink.addUtf8(-1, bytes(0), bytes(1));
            else
                sink.addUtf8UnderId(bytes(2), bytes(0), bytes(1));
        };
        // Only NotHandled continues to the QtSql route below; a failed read ends the load and is
        // not tried again.
        switch (conn.selectRaw(sql, {}, raw)) {
        case RawRead::Done:
            return true;
        case RawRead::Failed:
            return false;
        case RawRead::NotHandled:
            break;
        }
        // The keys are views into the ids held by rows, so rows must not be changed or resized
        // while this map is in use.
        std::unordered_map<QStringView, int, CodeIdHash> categoryAt;
        categoryAt.reserve(rows.size());
        for (int i = 0; i < int(rows.size()); ++i)
            categoryAt.emplace(QStringView(rows[size_t(i)].id), i);
        const auto categoryOf = [&](const QString& style) {
            // The item's category id is trimmed so that padding does not hide a match.
            const auto at = categoryAt.find(QStringView(style).trimmed());
            return at == categoryAt.end() ? -1 : at->second;
        };
        return conn.select(sql, {}, [&](QSqlQuery& q) {
            while (q.next())
                sink.add(categoryOf(q.value(2).toString()), q.value(0).toString(), q.value(1).toString());
            // next() returns false both at the end and on an error, so only lastError tells a
            // complete read from a broken one.
            return q.lastError().type() == QSqlError::NoError;
        });
    });
    if (!read && error)
        *error = conn.lastError();
    return read;
}

// --- listing -------------------------------------------------------------------------------------

QString CategoryPath(Connection& conn, const QString& styleId)
{
    // An empty id, the root, a failed read and a missing category all give an empty path, and the
    // caller cannot tell them apart.
    QString path;
    bool found = false;
    if (styleId.isEmpty() || styleId == QLatin1String("A")
        || !ReadNodePath(conn, ConsumableTreeShape(), styleId, &path, &found, nullptr) || !found)
        return QString();
    return path;
}

// An empty path means the whole catalogue here, whereas BatchListCondition turns it into an empty
// list. A caller that passes on a CategoryPath result must therefore rule out a vanished category
// itself.
BoundStatement ItemListCondition(const QString& path, bool inStockOnly)
{
    BoundStatement where;
    if (path.isEmpty()) {
        where.text = QStringLiteral(" where fEStyleIDPath IS NOT NULL");
    } else {
        const SubtreeCondition below = SubtreeMatch(QStringLiteral("fEStyleIDPath"), path);
        where = BoundStatement(QStringLiteral(" where ") + below.sql, below.params);
    }
    if (inStockOnly)
        where.append(QStringLiteral(" AND fEQty > 0"));
    where.append(QStringLiteral(" order by fENo"));
    return where;
}

// --- numbers ------------------------------------------------------------------------------------------

QString ProposedItemNo(const QString& styleNo, qint64 maxId)
{
    // Pads to at least six digits: category 01 with 42 gives "01000042", while 1234567 keeps its
    // seven digits. The category number is joined on outside the pattern, so a percent sign in it
    // is not taken for a placeholder.
    return styleNo + QStringLiteral("%1").arg(maxId, 6, 10, QLatin1Char('0'));
}

// Only reads the counter, so repeated calls propose the same number until SaveExpendableItem
// raises it. Either output may be null.
bool ReadCategoryProposal(Connection& conn, const QString& styleId, QString* styleName, QString* proposal,
                          QString* error)
{
    const Recordset rs = conn.query(
        QStringLiteral("SELECT fEStyleNo, fEStyleName, fMaxID FROM tExpendableStyle WHERE fEStyleID = ?"), {styleId});
    if (!rs.isOpen()) {
        if (error)
            *error = rs.error();
        return false;
    }
    // A missing category also returns false but leaves error untouched, which is how it differs
    // from a failed read.
    if (rs.recordCount() == 0)
        return false;
    if (styleName)
        *styleName = rs.text(QStringLiteral("fEStyleName"));
    if (proposal)
        *proposal = ProposedItemNo(rs.text(QStringLiteral("fEStyleNo")), rs.integer(QStringLiteral("fMaxID"), 1));
    return true;
}

// Adds one to the digits at the end and keeps what stands before them: "A099" gives "A100". A
// number that does not end in a digit, or is empty, gives the fallback.
QString NextItemNo(const QString& stored, const QString& fallback)
{
    qsizetype start = stored.size();
    // Only ASCII digits count, because the addition below works on their character codes.
    while (start > 0 && stored.at(start - 1).isDigit() && stored.at(start - 1).unicode() < 0x80)
        --start;
    if (start == stored.size())
        return fallback;
    // Decimal addition on the digits themselves: no width or size limit.
    QString digits = stored.mid(start);
    // Goes from the right: each 9 becomes 0 and carries on, and the first other digit is raised
    // and ends the loop. "199" turns into "190", "100" and then "200".
    qsizetype i = digits.size() - 1;
    for (; i >= 0; --i) {
        if (digits[i] != u'9') {
            digits[i] = QChar(digits[i].unicode() + 1);
            break;
        }
        digits[i] = u'0';
    }
    // All digits were nines, so the carry needs a new place: "A99" gives "A100".
    if (i < 0)
        digits.prepend(u'1');
    return stored.left(start) + digits;
}

// Turns a box text into a plain decimal string without passing through a double. With two places,
// "007.50" gives "7.5" and ".5" gives "0.5"; a sign, an exponent or a lone point is refused. On
// false, normalized is left as it was.
bool ParseBoxDecimal(const QString& text, int places, QString* normalized)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        *normalized = QStringLiteral("0");
        return true;
    }
    static const QRegularExpression number(QStringLiteral("^([0-9]*)(?:\\.([0-9]*))?$"));
    // The places are counted as typed, before trailing zeros are dropped, so "1.250" is refused
    // with two places.
    const QRegularExpressionMatch m = number.match(t);
    if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(2).isEmpty()) || m.captured(2).size() > places)
        return false;
    // Leading zeros go before the length check, so they do not use up the allowed digits.
    QString whole = m.captured(1);
    while (whole.size() > 1 && whole.startsWith(u'0'))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    // NUMERIC(18, places): at most 18 - places digits before the point.
    if (whole.size() > 18 - places)
        return false;
    QString fraction = m.captured(2);
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    *normalized = fraction.isEmpty() ? whole : whole + u'.' + fraction;
    return true;
}

// --- storing --------------------------------------------------------------------------------------------

ItemSaveResult SaveExpendableItem(Connection& conn, StockModel model, const ItemInput& in)
{
    // The checks on the input need no database and run first, in order, so the user hears of one
    // problem at a time. Everything from the number check to the write then shares one
    // transaction.
    const ItemModelShape& shape = ItemModelOf(model);
    if (in.styleName.isEmpty() || in.styleId.trimmed().isEmpty())
        return refused(QStringLiteral("请选择分类！"));
    if (in.name.trimmed().isEmpty())
        return refused(QStringLiteral("请输入物品名称！"), QStringLiteral("txtEName"));
    if (in.no.trimmed().isEmpty())
        return refused(QStringLiteral("请输入物品编号！"), QStringLiteral("txtENo"));
    if (in.unit.trimmed().isEmpty())
        return refused(QStringLiteral("请输入计量单位！"), QStringLiteral("txtEUnit"));
    // A blank id marks a new item; otherwise the row with that id is updated.
    const bool isNew = in.id.trimmed().isEmpty();
    QString price = QStringLiteral("0");
    QString qty = QStringLiteral("0");
    // Price and stock are taken only when an item is created in a model that keeps them on the
    // item row. When an existing item is edited, the two boxes are ignored and the UPDATE leaves
    // both columns alone.
    if (isNew && shape.hasStock) {
        if (!ParseBoxDecimal(in.price, 2, &price))
            return refused(QStringLiteral("单价必须是不小于0的数字，最多两位小数！"), QStringLiteral("txtEPrice"));
        if (!ParseBoxDecimal(in.qty, 4, &qty))
            return refused(QStringLiteral("库存数量必须是不小于0的数字，最多四位小数！"), QStringLiteral("txtEQty"));
    }

    // The transaction starts before the uniqueness query, so that the number is checked and the
    // row written as one unit. Every return before commit leaves the changes uncommitted.
    Transaction tx(conn, Transaction::Immediate);
    if (!tx.isActive())
        return failed(conn.lastError());
    // Another item of the model with the number (an empty id is bound as NULL,
    // which no comparison passes, so a new item asks for the number alone).
    const Recordset taken =
        isNew ? conn.query(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE fENo = ?").arg(shape.table), {in.no})
              : conn.query(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE fENo = ? AND fEID <> ?").arg(shape.table),
                           {in.no, in.id.trimmed()});
    if (!taken.isOpen())
        return failed(taken.error());
    if (taken.textAt(0, 0).toInt() > 0)
        return refused(QStringLiteral("物品编号已存在，请换一个编号！"), QStringLiteral("txtENo"));

    ItemSaveResult result;
    if (isNew) {
        QString error;
        const QString id = GetNextSerialNo(conn, shape.serialKey, true, &error);
        // An empty id is the sign of failure; if no error text came with it, the message names the
        // serial key instead.
        if (id.isEmpty())
            return failed(error.isEmpty() ? QStringLiteral("T_SysNo: ") + shape.serialKey : error);
        int raised = 0;
        if (!conn.exec(QStringLiteral("UPDATE tExpendableStyle SET fMaxID = fMaxID + 1 WHERE fEStyleID = ?"),
                       {in.styleId}, &raised))
            return failed(conn.lastError());
        // The update doubles as an existence check: no row raised means the category has gone
        // since it was chosen, and the user has to pick another.
        if (raised == 0)
            return refused(QStringLiteral("请选择分类！"));
        QString columns = QStringLiteral("fEID, fENo, fEName, fEStyleID, fESpecMod, fEUnit, fESupply, fRemark");
        QString marks = QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?");
        QVariantList values{id, in.no, in.name, in.styleId, in.specMod, in.unit, in.supply, in.remark};
        // Columns, marks and values must grow together and in the same order, or the INSERT binds
        // the wrong fields.
        if (shape.hasStock) {
            columns += QStringLiteral(", fEPrice, fEQty");
            marks += QStringLiteral(", ?, ?");
            values << price << qty;
        }
        if (!conn.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(shape.table, columns, marks), values))
            return failed(conn.lastError());
        result.id = id;
    } else {
        const Recordset stored = conn.query(
            QStringLiteral("SELECT fENo, fEStyleID FROM %1 WHERE fEID = ?").arg(shape.table), {in.id.trimmed()});
        if (!stored.isOpen())
            return failed(stored.error());
        // The item was deleted in the meantime; this is reported as its own outcome, without a
        // message.
        if (stored.recordCount() == 0) {
            ItemSaveResult gone;
            gone.outcome = ItemSave::NotFound;
            return gone;
        }
        const QString oldNo = stored.text(QStringLiteral("fENo"));
        // Category ids are compared trimmed, so padding alone does not count as a move, while the
        // number must match exactly.
        const bool moved = oldNo != in.no || stored.text(QStringLiteral("fEStyleID")).trimmed() != in.styleId.trimmed();
        // References are looked up by the stored number, not the new one. An item in use can still
        // have its name, unit and other texts changed.
        if (moved && IsIdReferenced(oldNo, shape.referenceKind))
            return refused(QStringLiteral("该物品已被单据或库存批次使用，不能修改编号或分类！"), QStringLiteral("txtENo"));
        if (!conn.exec(QStringLiteral("UPDATE %1 SET fENo = ?, fEName = ?, fEStyleID = ?, fESpecMod = ?, fEUnit = ?, "
                                      "fESupply = ?, fRemark = ? WHERE fEID = ?")
                           .arg(shape.table),
                       {in.no, in.name, in.styleId, in.specMod, in.unit, in.supply, in.remark, in.id.trimmed()}))
            return failed(conn.lastError());
        result.id = in.id.trimmed();
    }
    if (!tx.commit())
        return failed(conn.lastError());
    // Set only after the commit, so Saved means the row is really stored.
    result.outcome = ItemSave::Saved;
    if (isNew) {
        QString fallback;
        // Runs after the counter was raised, so the fallback is already the next free proposal.
        // Its result is ignored: if it fails, the fallback stays empty and the save still counts.
        // After "P0007" the next number is "P0008" and the fallback is not used.
        ReadCategoryProposal(conn, in.styleId, nullptr, &fallback, nullptr);
        result.nextNo = NextItemNo(in.no, fallback);
    }
    return result;
}

// References are checked by number but the row is deleted by id, so both must belong to the same
// item. An id that matches no row also returns Deleted.
ItemDelete DeleteExpendableItem(Connection& conn, StockModel model, const QString& id, const QString& no,
                                QString* error)
{
    const ItemModelShape& shape = ItemModelOf(model);
    if (IsIdReferenced(no, shape.referenceKind))
        return ItemDelete::InUse;
    if (!conn.exec(QStringLiteral("DELETE FROM %1 WHERE fEID = ?").arg(shape.table), {id})) {
        if (error)
            *error = conn.lastError();
        return ItemDelete::Failed;
    }
    return ItemDelete::Deleted;
}

// --- settings ---------------------------------------------------------------------------------------------

bool SaveExpendableSettings(Connection& conn, const QString& displayWord, const QString& mode, QString* error)
{
    const auto fail = [&] {
        if (error)
            *error = conn.lastError();
        return false;
    };
    Transaction tx(conn);
    if (!tx.isActive())
        return fail();
    const QString sql = QStringLiteral("UPDATE T_SystemSet SET S_Value = ? WHERE S_EName = ?");
    // Word and mode are stored together or not at all; if the first update fails, the second is
    // not tried.
    if (!conn.exec(sql, {displayWord, SettingKey::ExpendableDspName}) || !conn.exec(sql, {mode, SettingKey::ExpendableMode}))
        return fail();
    if (!tx.commit())
        return fail();
    // The settings in memory follow only after the commit, so a failed save leaves the running
    // program on the old word and model.
    SystemSettings.ExpendableDspName = displayWord;
    SystemSettings.ExpendableMode = mode;
    return true;
}

} // namespace temvora
