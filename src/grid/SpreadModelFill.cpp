// Filling the grid in bulk: from a statement through the engine's own library or
// QtSql, from result sets, and rows written by code; each row packed once.
#include "grid/SpreadModel.h"
#include "grid/SpreadRowPacking.h"

#include "core/BoundStatement.h"
#include "core/Connection.h"
#include "core/Recordset.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace temvora {

using namespace rowpack;

namespace {

// A number read as a double as the grid's text, at out (DoubleTextSize bytes),
// giving the end: whole numbers without a point, others as the shortest text
// that reads back as them where that has at most ten decimals, else with ten
// decimals, correctly rounded, without trailing zeros; what is not a number as 0.
constexpr size_t DoubleTextSize = 400;

// The cases run from cheap to dear: a whole number, a whole number of cents, the shortest text,
// then ten rounded decimals. 12.5 leaves at the cents, 0.125 at the shortest text, and a third
// comes out as 0.3333333333.
char* putDoubleText(char* out, double d)
{
    // The largest finite double has 309 digits before the point; with a sign, the point and ten
    // decimals that makes 321 bytes, which fit.
    char* const limit = out + DoubleTextSize;
    // Must come first: the conversions to integers below are undefined for infinities and
    // not-a-number.
    if (!std::isfinite(d)) {
        *out = '0';
        return out + 1;
    }
    // Under 1e15 the cast to qint64 is exact, and it turns a negative zero into a plain 0.
    if (d == std::floor(d) && std::fabs(d) < 1e15)
        return std::to_chars(out, limit, qint64(d)).ptr;
    // Amounts are mostly whole cents: then that is the text. (Below 2^19 the
    // cents read back exactly; a double's spacing is under 1e-10 there.)
    if (std::fabs(d) < 524288.0) {
        // Rounding to cents is only a guess, which the division on the next line tests: 0.125
        // gives 13 cents, 0.13 is not 0.125, so it goes on to the shortest text.
        const qint64 cents = std::llround(d * 100);
        if (double(cents) / 100.0 == d) {
            char digits[24];
            char* end = std::to_chars(digits, digits + sizeof digits, cents < 0 ? -cents : cents).ptr;
            const qsizetype n = end - digits;
            char* p = out;
            // The sign is written apart because the digits come from the absolute value; -0.5 is
            // -50 cents and would otherwise lose its minus, its whole part being 0.
            if (cents < 0)
                *p++ = '-';
            // With three or more digits those before the last two are the whole part: 1250 gives
            // 12, then the point and 5. With 5 cents there is one digit, so both the whole part
            // and the first decimal are filled in as 0, giving 0.05.
            if (n > 2) {
                std::memcpy(p, digits, size_t(n - 2));
                p += n - 2;
            } else {
                *p++ = '0';
            }
            *p++ = '.';
            *p++ = n > 1 ? end[-2] : '0';
            // A last zero is dropped, so 12.50 becomes 12.5. The first decimal cannot be zero as
            // well, since whole numbers have already returned.
            if (end[-1] != '0')
                *p++ = end[-1];
            return p;
        }
    }
    // Else the shortest text, the decimal the double stands for (an amount of
    // sixteen digits stays whole), where it has at most ten decimals.
    const auto shortest = std::to_chars(out, limit, d, std::chars_format::fixed);
    if (shortest.ec == std::errc()) {
        const char* point = std::find(out, shortest.ptr, '.');
        // The 11 is the point and ten decimals. A text without a point makes find return its end,
        // so the difference is 0 and large whole numbers leave here too.
        if (shortest.ptr - point <= 11)
            return shortest.ptr;
    }
    // Ten decimals, correctly rounded, without trailing zeros (std::to_chars gives
    // the digits QString::number(d, 'f', 10) gives, without its cost).
    const auto res = std::to_chars(out, limit, d, std::chars_format::fixed, 10);
    char* end = res.ptr;
    if (res.ec != std::errc()) {
        const QByteArray t = QByteArray::number(d, 'f', 10);
        std::memcpy(out, t.constData(), size_t(std::min<qsizetype>(t.size(), DoubleTextSize)));
        end = out + std::min<qsizetype>(t.size(), DoubleTextSize);
    }
    // The text has a point here, so the trimming stops there and cannot eat zeros of the whole
    // part: 100.00000000001 becomes 100.0000000000 and then 100.
    while (end > out && end[-1] == '0')
        --end;
    if (end > out && end[-1] == '.')
        --end;
    return end;
}

// A result value as the grid's text: the text form of Recordset::toText, with the
// common kinds (texts, whole numbers, decimals) done without its general path.
QString valueText(const QVariant& v, int type)
{
    // The type has to be the value's own typeId, because the string and date cases cast its
    // storage directly, without a conversion or a check.
    switch (type) {
    case QMetaType::QString:
        return *static_cast<const QString*>(v.constData());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return QString::number(v.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        return QString::number(v.toULongLong());
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        // Written digit by digit: the date formatter parses its pattern again for
        // every value, which costs more than reading the value did.
        const bool withTime = type == QMetaType::QDateTime;
        const QDateTime dt = withTime ? *static_cast<const QDateTime*>(v.constData()) : QDateTime();
        const QDate d = withTime ? dt.date() : *static_cast<const QDate*>(v.constData());
        // Four places are written for the year, so a year outside 1 to 9999, like an invalid date,
        // takes the general path.
        if (!d.isValid() || d.year() < 1 || d.year() > 9999)
            return Recordset::toText(v);
        char16_t buf[19];
        // Fills the places from the last digit back, which pads with zeros: put(5, 3, 2) writes 03
        // at places 5 and 6.
        auto put = [&buf](int at, int value, int digits) {
            for (int k = digits - 1; k >= 0; --k, value /= 10)
                buf[at + k] = char16_t(u'0' + value % 10);
        };
        put(0, d.year(), 4);
        buf[4] = u'-';
        put(5, d.month(), 2);
        buf[7] = u'-';
        put(8, d.day(), 2);
        if (!withTime)
            return QString(reinterpret_cast<const QChar*>(buf), 10);
        // The text ends with the seconds; milliseconds in the value do not show.
        const QTime t = dt.time();
        buf[10] = u' ';
        put(11, t.hour(), 2);
        buf[13] = u':';
        put(14, t.minute(), 2);
        buf[16] = u':';
        put(17, t.second(), 2);
        return QString(reinterpret_cast<const QChar*>(buf), 19);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        char buf[DoubleTextSize];
        return QString::fromLatin1(buf, putDoubleText(buf, v.toDouble()) - buf);
    }
    default:
        return Recordset::toText(v);
    }
}

// What a column holding values of the type shows them as.
ValueKind kindOfType(int type)
{
    // Must cover the same number types as valueText writes as numbers. Kinds without a case of
    // their own, such as bytes or a time alone, show as text.
    switch (type) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
    case QMetaType::ULongLong: case QMetaType::Double: case QMetaType::Float:
    case QMetaType::Short: case QMetaType::UShort:
        return ValueKind::Number;
    case QMetaType::QDate: return ValueKind::Date;
    case QMetaType::QDateTime: return ValueKind::DateTime;
    default: return ValueKind::Text;
    }
}

using CellText = std::pair<const char*, qint32>;

// The cell points into the caller's buffer instead of holding a copy, so at must have room for
// DoubleTextSize bytes and stay unchanged until the row is packed.
CellText integerText(char* at, qint64 v)
{
    return {at, qint32(std::to_chars(at, at + DoubleTextSize, v).ptr - at)};
}

CellText realText(char* at, double v)
{
    return {at, qint32(putDoubleText(at, v) - at)};
}

} // namespace

// --- filling and copying --------------------------------------------------------------------------------

// What a load keeps from its start to its end.
struct SpreadModel::Load {
    std::vector<int> target;      // the grid column of each field (0: not kept)
    std::vector<int> slotOfField; // where each field goes in a packed row (-1: nowhere)
    std::vector<char> kindKnown;  // whether the field's kind was taken from a value
    // The packed rows may point into this store, so it has to be handed to the model together with
    // them, or dropped after them.
    std::unique_ptr<ChunkStore> store = std::make_unique<ChunkStore>();
    RowTable appended;            // the rows of an append, shown at the end
    // Points at rows_ of the model or at appended in this same object, so a Load must stay where
    // it is once beginLoad has run.
    RowTable* out = nullptr;      // where the rows go
    std::vector<char> scratch;
    int slotCount = 0;
};

// Settles where the fields go before the first row is read. Without append it also opens a model
// reset that endLoad closes, so a load once begun has to reach endLoad, on failure too.
void SpreadModel::beginLoad(Load& load, const QStringList& names, const FillPlan& plan, int sizeHint)
{
    const int fields = int(names.size());
    load.target.assign(size_t(fields), 0);
    int lastCol = 0;
    // Fields beyond the plan's list follow the highest column so far: the list 2, 0, 5 with four
    // fields gives the columns 2, 0, 5 and 6. Zero or a negative number means the field is not
    // kept.
    for (int f = 0; f < fields; ++f) {
        int c;
        if (plan.columns.empty())
            c = plan.firstCol + f;
        else if (f < int(plan.columns.size()))
            c = plan.columns[size_t(f)];
        else
            c = lastCol + 1;
        load.target[size_t(f)] = std::max(0, c);
        if (c > 0)
            lastCol = std::max(lastCol, c);
    }
    // An append leaves the shown rows alone and gathers the new ones aside, so views learn of them
    // in one insertion at the end. It can only widen the grid.
    if (plan.append) {
        if (maxCols() < lastCol)
            setMaxCols(lastCol);
        load.out = &load.appended;
    } else {
        beginResetModel();
        // With headers from the result the grid takes the width of the result, also when that is
        // narrower; otherwise it only grows. The one extra entry is column 0.
        if (plan.headersFromResult)
            columns_.resize(size_t(lastCol + 1));
        else if (maxCols() < lastCol)
            columns_.resize(size_t(lastCol + 1));
        rows_.clear();
        loaded_.clear();      // no row points into the old stores now
        slotsInColumnOrder(); // the rows below are packed in column order
        bodySpans_.clear();
        load.out = &rows_;
    }
    // The hint may be 0, or -1 from a query that does not know its size; then the table grows as
    // rows come.
    if (sizeHint > 0)
        load.out->reserve(size_t(sizeHint));
    load.slotOfField.assign(size_t(fields), -1);
    load.kindKnown.assign(size_t(fields), 0);
    for (int f = 0; f < fields; ++f) {
        const int c = load.target[size_t(f)];
        if (c > 0 && c <= maxCols()) {
            // Asked after the column count and the slot order are settled. Two fields aimed at one
            // column get the same slot, and the later one wins in every row, even with a null.
            load.slotOfField[size_t(f)] = slotOf(c);
            // A column whose values are all null thus ends as Text. An append keeps the old kind
            // until the field's first value that is not null.
            if (!plan.append)
                columns_[size_t(c)].kind = ValueKind::Text;
        }
    }
    // Rows are gathered in arrays of this length and indexed by slotOfField, so it is read after
    // the slots have been asked for.
    load.slotCount = nextSlot_;
}

// Called for a field's first value that is not null; later values leave the kind alone, so a
// number followed by a text stays a Number column. The field must have a slot, which proves its
// target is a real column.
void SpreadModel::noteKind(Load& load, int field, ValueKind kind)
{
    load.kindKnown[size_t(field)] = 1;
    columns_[size_t(load.target[size_t(field)])].kind = kind;
}

bool SpreadModel::endLoad(Load& load, const QStringList& names, const FillPlan& plan, bool ok, bool keepOnFailure)
{
    RowTable& out = *load.out;
    // The rows go before the store they may point into. For an append this empties just the
    // gathered rows; otherwise out is rows_ itself and the grid ends up empty.
    if (!ok && !keepOnFailure) {
        out.clear();
        load.store.reset();
    }
    // Room is given back when more than a quarter is spare: 1000 rows in a capacity of 1200 stay
    // as they are, in 1300 they are moved to a tighter table.
    if (out.capacity() > out.size() + out.size() / 4)
        out.shrink_to_fit();
    if (load.store)
        load.store->releaseUnused();
    if (plan.append) {
        announceRows(std::move(load.appended), std::move(load.store));
        return ok;
    }
    // Keeps the store alive as long as the model holds rows packed into it.
    if (load.store)
        loaded_.push_back(std::move(load.store));
    if (plan.headersFromResult) {
        for (int f = 0; f < int(names.size()); ++f) {
            const int c = load.target[size_t(f)];
            if (c <= 0)
                continue;
            headers_[0].packed = packedWith(headers_[0].packed, slotOf(c), names[f]);
            // A column that already has an id keeps it, so code that finds columns by id is not
            // upset by the names of a result.
            if (columns_[size_t(c)].id.isEmpty())
                columns_[size_t(c)].id = names[f];
        }
    }
    // The signals follow the end of the reset, so receivers that read the model back find it
    // consistent.
    endResetModel();
    emit spansChanged();
    emit headerChanged();
    emit columnWidthChanged(-1);
    emit rowHeightChanged(-1);
    return ok;
}

// The callback next fills values and returns true for a row, clears values and returns true at the
// end, and returns false on failure. It has to leave at least as many values as there are names,
// because the loop reads that many unchecked.
template <class NextRow>
bool SpreadModel::loadRows(const QStringList& names, const FillPlan& plan, int sizeHint, bool keepOnFailure,
                           NextRow&& next, const std::vector<char>& numericTexts)
{
    Load load;
    beginLoad(load, names, plan, sizeHint);
    const int fields = int(names.size());
    // Plain arrays in the per-value loop: builds at -O1 do not inline the
    // containers' accessors.
    std::vector<QVariant> values(static_cast<size_t>(fields));
    // Holds the texts made from values that are not strings, one per field, so that the views stay
    // good until the row is packed.
    std::vector<QString> owned(static_cast<size_t>(fields));
    // Not cleared between rows: fields with a slot overwrite theirs each time, and slots without a
    // field stay empty.
    std::vector<QStringView> views(static_cast<size_t>(load.slotCount));
    bool ok = true;
    while ((ok = next(values)) && !values.empty()) {
        QVariant* const rowValues = values.data();
        QStringView* const rowViews = views.data();
        const int* const fieldSlots = load.slotOfField.data();
        // Points at the array noteKind writes to, whose size is fixed by now, so a kind noted in
        // one row is seen in the next.
        const char* const known = load.kindKnown.data();
        for (int f = 0; f < fields; ++f) {
            const int slot = fieldSlots[f];
            if (slot < 0)
                continue;
            QVariant& v = rowValues[f];
            QStringView& view = rowViews[slot];
            if (!v.isValid() || v.isNull()) {
                view = QStringView();
                continue;
            }
            const int type = v.typeId();
            if (type == QMetaType::QString) {
                // Looks into the string inside the variant without copying it; values must not
                // change before packViews below.
                view = *static_cast<const QString*>(v.constData());
            } else {
                QString& slotText = owned[size_t(f)];
                slotText = valueText(v, type);
                view = slotText;
            }
            // A text in a field marked in numericTexts is a decimal that was read as text to keep
            // its digits, so its column counts as Number.
            if (!known[f])
                noteKind(load, f,
                         type == QMetaType::QString && size_t(f) < numericTexts.size() && numericTexts[size_t(f)]
                             ? ValueKind::Number
                             : kindOfType(type));
        }
        load.out->emplace_back();
        load.out->back().packed = packViews(views, load.scratch, *load.store);
    }
    return endLoad(load, names, plan, ok, keepOnFailure);
}

// The cells of the row being packed, and room for the texts of its numbers.
struct SpreadModel::RowCells {
    int fields = 0;
    std::vector<CellText> cells;
    std::vector<char> numbers;
    void start(const Load& load, int fieldCount)
    {
        fields = fieldCount;
        cells.assign(size_t(load.slotCount), {nullptr, 0});
        // Sized once before the first row. Growing it while a row is gathered would leave cells
        // pointing at freed memory.
        numbers.resize(size_t(fieldCount) * DoubleTextSize);
    }
};

// cellOf gets the field, its own stretch of number room and the cell to fill, and returns the
// kind, or nothing for a null. It must set the cell for a null as well, since the cells still hold
// the row before.
template <class CellOf>
void SpreadModel::packRow(Load& load, RowCells& row, CellOf&& cellOf)
{
    // Plain arrays in the per-value loop: builds at -O1 do not inline the
    // containers' accessors.
    CellText* const out = row.cells.data();
    const int* const fieldSlots = load.slotOfField.data();
    const char* const known = load.kindKnown.data();
    char* const digits = row.numbers.data();
    for (int f = 0; f < row.fields; ++f) {
        const int slot = fieldSlots[f];
        if (slot < 0)
            continue;
        // Fields do not share number room: field 2 writes from byte 800 on, so the texts of
        // earlier fields survive until packUtf8.
        const std::optional<ValueKind> kind = cellOf(f, digits + size_t(f) * DoubleTextSize, out[slot]);
        if (kind && !known[f])
            noteKind(load, f, *kind);
    }
    load.out->emplace_back();
    load.out->back().packed = packUtf8(row.cells.data(), int(row.cells.size()), load.scratch, *load.store);
}

// Reads through selectRaw, which calls back into the two functions of the sink. The model is
// touched from the start callback on, so a statement turned down before that leaves the grid as it
// was.
RawRead SpreadModel::fillRaw(Connection& conn, const BoundStatement& statement, const FillPlan& plan)
{
    Load load;
    QStringList names;
    bool started = false;
    RowCells cells;
    RawRowSink sink;
    sink.start = [&](const QStringList& fieldNames) {
        names = fieldNames;
        beginLoad(load, names, plan, 0);
        started = true;
        cells.start(load, int(names.size()));
    };
    // The row is packed before this returns, so the engine's text bytes are needed just for the
    // length of the call.
    sink.row = [&](const RawCell* row) {
        packRow(load, cells, [row](int f, char* at, CellText& cell) -> std::optional<ValueKind> {
            // Indexed by the cell's kind, so the order here must match the numbering of the kinds
            // in RawCell. The kind is separate from the storage type: a text cell can make a
            // Number or Date column.
            static constexpr ValueKind kinds[] = {ValueKind::Text, ValueKind::Number, ValueKind::Date,
                                                  ValueKind::DateTime};
            const RawCell& c = row[f];
            switch (c.type) {
            case RawCell::Null:
                cell = {nullptr, 0};
                return std::nullopt;
            case RawCell::Integer:
                cell = integerText(at, c.integer);
                break;
            case RawCell::Real:
                cell = realText(at, c.real);
                break;
            case RawCell::Text:
                cell = {c.text, c.size};
                break;
            }
            return kinds[c.kind];
        });
    };
    const RawRead read = conn.selectRaw(statement.text, statement.values, sink);
    // Without a start there is no open reset to close. After one, endLoad runs whatever the
    // outcome and drops the rows unless the read was Done.
    if (started)
        endLoad(load, names, plan, read == RawRead::Done, false);
    return read;
}

// Adds finished rows below the present ones as a single insertion. Without rows no signal is sent
// and the store is freed on return.
void SpreadModel::announceRows(RowTable&& rows, std::unique_ptr<ChunkStore> store)
{
    if (rows.empty())
        return;
    // Model rows count from 0 and grid rows from 1, so the present row count is the index of the
    // first new row: 5 rows and 3 new ones insert 5 to 7.
    const int first = maxRows();
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    if (rows_.empty()) {
        rows_ = std::move(rows);
    } else {
        rows_.reserve(rows_.size() + rows.size());
        for (Row& r : rows)
            rows_.push_back(std::move(r));
    }
    // Before endInsertRows, because views may read the new rows as soon as that is called.
    if (store)
        loaded_.push_back(std::move(store));
    endInsertRows();
}

// The rows are packed from the values as the result set stores them: texts as
// their UTF-8 bytes and numbers as numbers, as the engine's own read gives them;
// only a value of another kind (a date, a time, bytes) is read as a QVariant.
void SpreadModel::bindRecordset(const Recordset& rs, BindHeaders headers)
{
    FillPlan plan;
    plan.headersFromResult = headers == BindHeaders::FromResult;
    const QStringList names = rs.fieldNames();
    const int fields = int(names.size());
    Load load;
    beginLoad(load, names, plan, rs.recordCount());
    RowCells cells;
    cells.start(load, fields);
    std::vector<Recordset::StoredCell> stored(static_cast<size_t>(fields));
    // Texts made for values of other kinds live here, outside the callback, because the cell still
    // points at them when packRow packs the row.
    std::vector<QByteArray> others(static_cast<size_t>(fields));
    for (int r = 0; r < rs.recordCount(); ++r) {
        rs.rowCells(r, stored.data());
        packRow(load, cells, [&](int f, char* at, CellText& cell) -> std::optional<ValueKind> {
            const Recordset::StoredCell& c = stored[size_t(f)];
            switch (c.type) {
            // Leaves the switch for the lines after it, which empty the cell and report no kind; a
            // null found through the variant below does the same.
            case Recordset::StoredCell::Null:
                break;
            case Recordset::StoredCell::Integer:
                cell = integerText(at, c.integer);
                return ValueKind::Number;
            case Recordset::StoredCell::Real:
                cell = realText(at, c.real);
                return ValueKind::Number;
            case Recordset::StoredCell::Text:
                cell = {c.text, c.size};
                return ValueKind::Text;
            case Recordset::StoredCell::Decimal:
                cell = {c.text, c.size};
                return ValueKind::Number;
            case Recordset::StoredCell::Other: {
                const QVariant v = rs.valueAt(r, f);
                if (!v.isValid() || v.isNull())
                    break;
                QByteArray& text = others[size_t(f)];
                text = valueText(v, v.typeId()).toUtf8();
                cell = {text.constData(), qint32(text.size())};
                return kindOfType(v.typeId());
            }
            }
            cell = {nullptr, 0};
            return std::nullopt;
        });
    }
    endLoad(load, names, plan, true, true);
}

// Rows delivered before next reports a failure stay in the grid, although the result is then
// false.
bool SpreadModel::bindRows(const QStringList& names, int sizeHint,
                           const std::function<bool(std::vector<QVariant>&)>& next, BindHeaders headers)
{
    FillPlan plan;
    plan.headersFromResult = headers == BindHeaders::FromResult;
    return loadRows(names, plan, sizeHint, true, next);
}

bool SpreadModel::readQuery(QSqlQuery& query, const FillPlan& plan, bool keepOnFailure, QString* error)
{
    const QSqlRecord rec = query.record();
    QStringList names;
    names.reserve(rec.count());
    for (int c = 0; c < rec.count(); ++c)
        names << rec.fieldName(c);
    const int cols = int(names.size());
    const Recordset::ExactNumerics exact(query);
    // Passed on as numericTexts, so exact decimals that arrive as texts still make a Number
    // column.
    std::vector<char> numeric(size_t(cols), 0);
    for (int c = 0; c < cols; ++c)
        numeric[size_t(c)] = exact.isNumeric(c);
    const bool ok = loadRows(names, plan, query.size(), keepOnFailure, [&](std::vector<QVariant>& values) {
        // next() is false both at the end and on an error, so the last error decides which it was.
        // A statement without a result set ends here with no rows.
        if (!query.isSelect() || !query.next()) {
            values.clear();
            return query.lastError().type() == QSqlError::NoError;
        }
        values.resize(size_t(cols));
        QVariant* const row = values.data();
        for (int c = 0; c < cols; ++c)
            row[c] = exact.value(c);
        return true;
    }, numeric);
    // The database's own message is preferred, and the general text is used where that is blank.
    if (!ok && error) {
        const QSqlError e = query.lastError();
        *error = e.databaseText().trimmed().isEmpty() ? e.text() : e.databaseText().trimmed();
    }
    return ok;
}

bool SpreadModel::bindQuery(QSqlQuery& query, BindHeaders headers, QString* error)
{
    FillPlan plan;
    plan.headersFromResult = headers == BindHeaders::FromResult;
    return readQuery(query, plan, true, error);
}

bool SpreadModel::fill(QSqlQuery& query, const FillPlan& plan, QString* error)
{
    return readQuery(query, plan, false, error);
}

// Tries the engine's own read first and goes through QtSql only when that reports NotHandled. On
// failure a fill without append leaves no rows, while an append leaves the earlier ones.
bool SpreadModel::fill(Connection& conn, const BoundStatement& statement, const FillPlan& plan, QString* error)
{
    switch (fillRaw(conn, statement, plan)) {
    case RawRead::Done:
        return true;
    case RawRead::Failed:
        // The read may have failed before the load began, and then the rows of the previous fill
        // would still be showing.
        if (!plan.append)
            setMaxRows(0);
        if (error)
            *error = conn.lastError();
        return false;
    case RawRead::NotHandled:
        break;
    }
    QString readError;
    bool read = false;
    const bool ok = conn.select(statement.text, statement.values, [&](QSqlQuery& q) {
        read = true;
        return readQuery(q, plan, false, &readError);
    });
    if (!ok) {
        // If readQuery ran, its endLoad has already emptied the grid; otherwise the old rows have
        // to be removed here.
        if (!read && !plan.append)
            setMaxRows(0);
        if (error)
            *error = readError.isEmpty() ? conn.lastError() : readError;
    }
    return ok;
}

// --- rows written by code -----------------------------------------------------------------------------

SpreadModel::RowWriter::RowWriter(SpreadModel& model, int sizeHint)
    : model_(model)
    , store_(std::make_unique<ChunkStore>())
{
    if (sizeHint > 0)
        rows_.reserve(size_t(sizeHint));
}

// Rows still held are shown when the writer goes out of scope, so the model has to outlive it.
SpreadModel::RowWriter::~RowWriter()
{
    finish();
}

// Gives the offset and length of the cell's text in bytes_, or null for a column outside 0 to
// maxCols or after finish. The pointer holds until the next call, which may enlarge cells_.
std::pair<qint32, qint32>* SpreadModel::RowWriter::cell(int col)
{
    if (finished_ || col < 0 || col > model_.maxCols())
        return nullptr;
    const size_t slot = size_t(model_.slotOf(col));
    if (cells_.size() <= slot)
        cells_.resize(slot + 1, {0, 0});
    return &cells_[slot];
}

void SpreadModel::RowWriter::set(int col, QStringView text)
{
    auto* const c = cell(col);
    if (!c)
        return;
    const size_t at = bytes_.size();
    // A UTF-16 unit takes at most three bytes in UTF-8, so the room is made for the worst case and
    // cut back afterwards: 价A reserves 6 bytes and keeps 4.
    bytes_.resize(at + 3 * size_t(text.size()));
    char* const end = PutUtf8(bytes_.data() + at, text);
    bytes_.resize(size_t(end - bytes_.data()));
    *c = {qint32(at), qint32(bytes_.size() - at)};
}

// The bytes are taken over as they are. Setting a cell again in the same row just points it at the
// newer bytes.
void SpreadModel::RowWriter::setUtf8(int col, QUtf8StringView text)
{
    auto* const c = cell(col);
    if (!c)
        return;
    const size_t at = bytes_.size();
    bytes_.insert(bytes_.end(), text.data(), text.data() + text.size());
    *c = {qint32(at), qint32(text.size())};
}

int SpreadModel::RowWriter::endRow()
{
    if (finished_)
        return 0;
    spans_.resize(cells_.size());
    // Offsets become pointers only now, when bytes_ no longer grows; pointers taken earlier could
    // have been left behind by a reallocation.
    for (size_t i = 0; i < cells_.size(); ++i)
        spans_[i] = {bytes_.data() + cells_[i].first, cells_[i].second};
    Row row;
    row.packed = packUtf8(spans_.data(), int(spans_.size()), scratch_, *store_);
    rows_.push_back(std::move(row));
    cells_.clear();
    bytes_.clear();
    // The grid row this one will have once finish has run, if the model's rows do not change
    // meanwhile: with 5 rows there, the second one written returns 7.
    return model_.maxRows() + int(rows_.size());
}

// Cells set since the last endRow are dropped. Repeated calls do nothing, which the destructor
// relies on, as store_ has been moved away after the first.
void SpreadModel::RowWriter::finish()
{
    if (finished_)
        return;
    finished_ = true;
    cells_.clear();
    bytes_.clear();
    store_->releaseUnused();
    model_.announceRows(std::move(rows_), std::move(store_));
}

} // namespace temvora
