// Condition rows and their two renderings.
#include "search/Condition.h"

#include "reportdef/RptSetDet.h"

#include <QDate>
#include <QRegularExpression>

namespace temvora {

// --- operators and relations -----------------------------------------------------------

const QStringList& ConditionOperatorTexts()
{
    // The positions must follow the order of ConditionOperator, because OperatorText and
    // ParseOperator cast between the enum and an index into this list. Like is the sixth
    // enumerator, so at(5) has to be "like".
    static const QStringList texts = {QStringLiteral(">"),  QStringLiteral(">="),   QStringLiteral("="),
                                      QStringLiteral("<"),  QStringLiteral("<="),   QStringLiteral("like"),
                                      QStringLiteral("not like")};
    return texts;
}

QString OperatorText(ConditionOperator op)
{
    return ConditionOperatorTexts().at(int(op));
}

// Matching is exact and case-sensitive: "like" gives Like, while "LIKE" or " like" gives nullopt.
std::optional<ConditionOperator> ParseOperator(const QString& text)
{
    const int i = ConditionOperatorTexts().indexOf(text);
    if (i < 0)
        return std::nullopt;
    return ConditionOperator(i);
}

bool IsLikeOperator(ConditionOperator op)
{
    return op == ConditionOperator::Like || op == ConditionOperator::NotLike;
}

QString RelationText(ConditionRelation r)
{
    switch (r) {
    case ConditionRelation::And:
        return QStringLiteral("并且");
    case ConditionRelation::Or:
        return QStringLiteral("或者");
    case ConditionRelation::None:
        break;
    }
    return QString();
}

// Empty text is a valid answer (None) and must stay apart from nullopt, which means the word is
// not known.
std::optional<ConditionRelation> ParseRelation(const QString& text)
{
    if (text.isEmpty())
        return ConditionRelation::None;
    if (text == u"并且")
        return ConditionRelation::And;
    if (text == u"或者")
        return ConditionRelation::Or;
    return std::nullopt;
}

TreeKind TreeKindOfPickerKey(const QString& key)
{
    if (key == u"RS05000004")
        return TreeKind::Category;
    if (key == u"RS05000012")
        return TreeKind::Department;
    if (key == u"RS05000003")
        return TreeKind::StoreSite;
    if (key == u"RS05000042")
        return TreeKind::PropertyRight;
    return TreeKind::None;
}

// --- fields ----------------------------------------------------------------------------

ConditionField ConditionField::fromColumn(const cls_Sys_RptSetDetPro& c, bool english)
{
    ConditionField f;
    f.displayName = c.caption(english);
    f.fieldName = c.dRsd_FieldName;
    f.fieldType = c.dRsd_FieldType;
    f.className = c.dRsd_ClassName;
    f.pickerKey = c.dRsd_NewFormTag;
    f.returnClass = c.dRsd_NewFormRtnClass;
    f.displayMode = c.dRsd_DisplayMode;
    f.comboFillMode = c.dRsd_ComboFillMode;
    f.comboText = c.dRsd_ComboText;
    f.comboValueType = c.dRsd_ComboValueType;
    return f;
}

bool ConditionField::isNumeric() const
{
    static const QStringList numeric = {QStringLiteral("integer"), QStringLiteral("byte"), QStringLiteral("long"),
                                        QStringLiteral("double"), QStringLiteral("boolean")};
    return numeric.contains(fieldType); // exact: "Integer" is a text field
}

namespace {

// Admits a name or one qualifier and a name: "t.fName" passes, "a.b.c", "f Name" and "" do not.
// Column names are written into the SQL text rather than bound, so fragmentSql puts each of them
// through this test.
bool isPlainColumn(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
    return plain.match(name).hasMatch();
}

} // namespace

QString ConditionField::safeFieldName() const
{
    const QString name = fieldName.trimmed();
    return isPlainColumn(name) ? name : QString();
}

// Gives the tree behind a field, or nullopt for an ordinary comparison. The operator must be like
// or not like and the field a text one in display mode 0 or 3. It looks at the field alone;
// ConditionRow::isTreeTest adds the demand for a picked id.
std::optional<TreeTest> TreeTestOf(const ConditionField& field, ConditionOperator op)
{
    if (!IsLikeOperator(op) || field.isNumeric() || (field.displayMode != 0 && field.displayMode != 3))
        return std::nullopt;
    // Letter case and outer blanks are ignored, but a qualified name such as "t.fDepartName" does
    // not match and is compared as text.
    const QString f = field.fieldName.trimmed().toLower();
    if (f == u"fdepartname")
        return TreeTest{TreeKind::Department, QStringLiteral("fDepartIdPath"), QStringLiteral("tDepartment"),
                        QStringLiteral("fDepartId"), true};
    if (f == u"fstoresitename")
        return TreeTest{TreeKind::StoreSite, QStringLiteral("fStoreIdPath"), QStringLiteral("tStoreSite"),
                        QStringLiteral("fStoreId"), true};
    if (f == u"fstylename")
        return TreeTest{TreeKind::Category, QStringLiteral("fStyleIDPath"), QStringLiteral("tStyle"),
                        QStringLiteral("fStyleID"), false};
    return std::nullopt;
}

bool ConditionRow::isTreeTest() const
{
    // A name typed without a picked node compares as text.
    return !valueId.trimmed().isEmpty() && TreeTestOf(field, op).has_value();
}

// --- numbers and literals ------------------------------------------------------------------

namespace {

// The leading number's text, or empty.
QString leadingNumberPart(const QString& text)
{
    // Takes the longest number at the start and ignores the rest: "12abc" gives "12", " -.5" gives
    // "-.5", and "1e" gives "1" because an exponent needs digits. "abc" gives no match.
    static const QRegularExpression number(
        QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)"));
    const auto m = number.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

double ConditionLeadingNumber(const QString& text)
{
    const QString part = leadingNumberPart(text);
    return part.isEmpty() ? 0.0 : part.toDouble();
}

// Writes the number with 15 decimals and then strips the padding, which avoids exponent notation:
// 12 becomes "12.000000000000000", then "12.", then "12". Text after the number is lost, so
// "12abc" also gives "12".
QString LeadingNumberText(const QString& text)
{
    const double d = ConditionLeadingNumber(text);
    QString s = QString::number(d, 'f', 15);
    // Zeros are stripped only behind a decimal point; without this test a text such as "100" would
    // shrink to "1".
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    // A tiny negative number rounds to zero but keeps its sign: -1e-20 is written as
    // "-0.000000000000000" and stripped to "-0".
    if (s == u"-0")
        s = QStringLiteral("0");
    return s;
}

QString QuotedLiteral(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// --- display text ----------------------------------------------------------------------------

QString ConditionRenderer::fragmentText(const ConditionRow& row, const ConditionRenderOptions& options)
{
    const QString F = row.field.fieldName;
    const QString O = OperatorText(row.op);
    const QString& V = row.value;
    const QString two = QStringLiteral("  ");
    const bool like = IsLikeOperator(row.op);
    const QString escapedV = QString(V).replace(QLatin1Char('\''), QStringLiteral("''"));
    // Only apostrophes are doubled here; "%" and "_" in the value stay as typed, unlike in the
    // executed form, where likeLiteral escapes them.
    const QString likeValue = QStringLiteral("'%") + escapedV + QStringLiteral("%'");

    switch (row.field.displayMode) {
    case 0:
    case 3:
        if (!row.field.isNumeric()) {
            // Without a picked id the row falls through to the plain text form below, even for a
            // tree field.
            if (const auto tree = TreeTestOf(row.field, row.op); tree && row.isTreeTest()) {
                const QString path = row.treePath;
                // The shown form keeps its old shape: a prefix test on the path.
                return tree->pathColumn + QStringLiteral(" like '") + QString(path).replace(QLatin1Char('\''), QStringLiteral("''"))
                       + QStringLiteral("%'");
            }
            return F + two + O + two + (like ? likeValue : QuotedLiteral(V));
        }
        // A numeric field shows the bare number under every operator, so like gets neither
        // apostrophes nor "%".
        return F + two + O + two + LeadingNumberText(V);
    case 1:
        switch (row.field.comboValueType) {
        case 0:
            return F + two + O + two + QuotedLiteral(V);
        case 1:
            return F + two + O + two + LeadingNumberText(V);
        case 2:
            return F + two + O + two + QString::number(row.listIndex);
        case 3:
            // This kind counts list entries from 1 and quotes the number: listIndex 0 gives '1',
            // and -1, nothing chosen, gives '0'. One blank follows the operator here, where the
            // other forms have two.
            return F + two + O + QLatin1Char(' ') + QuotedLiteral(QString::number(row.listIndex + 1));
        default:
            return F + two + O;
        }
    case 2:
        if (like)
            return F + two + O + two + likeValue;
        if (options.hashDates)
            return F + two + O + two + QLatin1Char('#') + V + QLatin1Char('#');
        return F + two + O + two + QuotedLiteral(V);
    default:
        return F + two + O + two + QuotedLiteral(V);
    }
}

// The two builders put the relation on opposite sides. Older writes it behind the fragment, with
// None counting as And, and ignores the parentheses; joinTags relies on that trailing word. Newer
// writes it in front, so a row with And and openParen gives " And (" and the fragment.
QString ConditionRenderer::tagText(const ConditionRow& row, BuilderKind kind, const ConditionRenderOptions& options)
{
    const QString fragment = fragmentText(row, options);
    if (kind == BuilderKind::Older)
        return fragment + (row.relation == ConditionRelation::Or ? QStringLiteral(" Or ") : QStringLiteral(" And "));
    QString tag;
    if (row.relation == ConditionRelation::And)
        tag = QStringLiteral(" And ");
    else if (row.relation == ConditionRelation::Or)
        tag = QStringLiteral(" Or ");
    if (row.openParen)
        tag += QLatin1Char('(');
    tag += fragment;
    if (row.closeParen)
        tag += QLatin1Char(')');
    return tag;
}

QString ConditionRenderer::joinTags(const QStringList& tags, BuilderKind kind)
{
    QString joined = tags.join(QString());
    // Removes the last row's trailing relation. " Or " is four characters and goes completely; "
    // And " is five and leaves a blank, so "a And b And " becomes "a And b ".
    if (kind == BuilderKind::Older && joined.size() > 4)
        joined.chop(4);
    if (joined.trimmed().isEmpty())
        return QString();
    return QStringLiteral(" where ") + joined;
}

// --- executed form ------------------------------------------------------------------------------

namespace {

// The character named here must be the one likeLiteral puts in front of pattern characters; change
// both together.
const QString LikeEscape = QStringLiteral(" ESCAPE '!'");

// The value with the pattern characters of LIKE taken literally.
QString likeLiteral(const QString& v)
{
    QString out;
    out.reserve(v.size());
    for (const QChar c : v) {
        // The escape character needs escaping as well, or a typed "!" would swallow the character
        // after it. "50%_a!" becomes "50!%!_a!!".
        if (c == u'!' || c == u'%' || c == u'_')
            out += QLatin1Char('!');
        out += c;
    }
    return out;
}

QString compareOperator(ConditionOperator op)
{
    return QLatin1Char(' ') + OperatorText(op) + QLatin1Char(' ');
}

// "expr [NOT] LIKE pattern" without regard to letter case, the pattern bound.
BoundStatement likeTest(const Dialect& dialect, const QString& expr, ConditionOperator op, const QString& pattern)
{
    BoundStatement s;
    s.text = dialect.likeInsensitive(expr, QStringLiteral("?")) + LikeEscape;
    // The negation goes around the finished test, escape clause included, so the dialect has to
    // supply only the positive form.
    if (op == ConditionOperator::NotLike)
        s.text = QStringLiteral("NOT (") + s.text + QLatin1Char(')');
    s.values << pattern;
    return s;
}

QDate parseDate(const QString& text)
{
    const QString t = text.trimmed();
    // QDate::fromString has to match the whole text, so "2024/3/5" is read by the last format,
    // while "2024-03-05 10:00" fits none and yields a null date.
    for (const char* format : {"yyyy-MM-dd", "yyyy-M-d", "yyyy/MM/dd", "yyyy/M/d"}) {
        const QDate d = QDate::fromString(t, QLatin1String(format));
        if (d.isValid())
            return d;
    }
    return QDate();
}

} // namespace

// Builds the text and its values together; each "?" needs its value appended in the same order. A
// nullopt makes joinedSql leave the row out, so it is kept for unusable column names, while a row
// without a usable value still returns a statement.
std::optional<BoundStatement> ConditionRenderer::fragmentSql(const ConditionRow& row, const Dialect& dialect,
                                                             const ConditionRenderOptions& options)
{
    QString F = row.field.safeFieldName();
    if (!F.isEmpty() && options.mapColumn)
        F = options.mapColumn(F);
    // The name is tested again because mapColumn may return anything. By returning "" a host can
    // drop a column it does not have.
    if (F.isEmpty() || !isPlainColumn(F))
        return std::nullopt;
    auto column = [&options](const QString& c) { return options.mapColumn ? options.mapColumn(c) : c; };
    const bool like = IsLikeOperator(row.op);
    BoundStatement s;

    switch (row.field.displayMode) {
    case 0:
    case 3:
        if (!row.field.isNumeric()) {
            if (row.isTreeTest()) {
                // The node and everything below it: the path itself, or the path
                // followed by "." and more; exact whatever the widths of the ids.
                const auto tree = TreeTestOf(row.field, row.op);
                // The path column goes through the same mapping and test as the field, since it
                // too is written into the SQL text.
                const QString P = column(tree->pathColumn);
                if (!isPlainColumn(P))
                    return std::nullopt;
                const QString test = QStringLiteral("(%1 = ? OR %1 LIKE ?%2)").arg(P, LikeEscape);
                // A row whose path is NULL would make the plain test unknown, and NOT of unknown
                // still excludes it. COALESCE turns NULL into '', so rows without a path count as
                // outside the picked node.
                s.text = row.op == ConditionOperator::NotLike
                             ? QStringLiteral("NOT (COALESCE(%1, '') = ? OR COALESCE(%1, '') LIKE ?%2)").arg(P, LikeEscape)
                             : test;
                // The first value is compared with "=" and must stay unescaped; the second is a
                // pattern. For the path "01.02" they find "01.02" and "01.02.05", but not
                // "01.020".
                s.values << row.treePath << likeLiteral(row.treePath) + QStringLiteral(".%");
                return s;
            }
            if (like)
                return likeTest(dialect, F, row.op, QLatin1Char('%') + likeLiteral(row.value) + QLatin1Char('%'));
            s.text = F + compareOperator(row.op) + QLatin1Char('?');
            s.values << row.value;
            return s;
        }
        // The number is compared as text without wildcards, so like 12 does not find 120. It
        // consists of digits, sign and point and needs no escaping.
        if (like)
            return likeTest(dialect, dialect.toText(F), row.op, LeadingNumberText(row.value));
        s.text = F + compareOperator(row.op) + QLatin1Char('?');
        s.values << ConditionLeadingNumber(row.value);
        return s;
    case 1: {
        QVariant value;
        QString text;
        // Each kind sets two forms: value, typed for the plain operators, and text, the pattern
        // for like. With nothing chosen listIndex is -1, which binds -1 for kind 2 and "0" for
        // kind 3.
        switch (row.field.comboValueType) {
        case 0:
            value = text = row.value;
            break;
        case 1:
            value = ConditionLeadingNumber(row.value);
            text = LeadingNumberText(row.value);
            break;
        case 2:
            value = row.listIndex;
            text = QString::number(row.listIndex);
            break;
        case 3:
            value = text = QString::number(row.listIndex + 1);
            break;
        // Returning nullopt instead would remove the row and widen the search; this keeps the row
        // in the chain as a condition that nothing meets.
        default:
            // No value: nothing can be compared.
            s.text = QStringLiteral("1=0");
            return s;
        }
        // A list value is compared as it stands; "like" takes no wildcards here.
        if (like)
            return likeTest(dialect, row.field.comboValueType == 0 || row.field.comboValueType == 3 ? F : dialect.toText(F),
                            row.op, likeLiteral(text));
        s.text = F + compareOperator(row.op) + QLatin1Char('?');
        s.values << value;
        return s;
    }
    case 2: {
        // Like works on the column's text form and the typed text, so part of a date can be
        // searched for; the value is not parsed.
        if (like)
            return likeTest(dialect, dialect.dateText(F), row.op,
                            QLatin1Char('%') + likeLiteral(row.value) + QLatin1Char('%'));
        const QDate d = parseDate(row.value);
        s.text = dialect.dateOf(F) + compareOperator(row.op) + QLatin1Char('?');
        s.values << dialect.dateParam(d);
        return s;
    }
    // Other display modes bind the value as typed, also under like: no wildcards are added and
    // none are escaped.
    default:
        s.text = F + compareOperator(row.op) + QLatin1Char('?');
        s.values << row.value;
        return s;
    }
}

BoundStatement ConditionRenderer::joinedSql(const std::vector<ConditionRow>& rows, BuilderKind kind,
                                            const Dialect& dialect, const ConditionRenderOptions& options)
{
    BoundStatement body;
    bool first = true;
    int depth = 0; // open parentheses; a stray ")" is dropped and open ones are closed at the end
    ConditionRelation pending = ConditionRelation::And; // older builder: the previous row's relation
    for (const ConditionRow& row : rows) {
        // A row left out takes its parentheses and its relation with it. In the older builder, A
        // with Or, a dropped B with And, then C gives A OR C, because pending still holds A's
        // relation.
        const auto fragment = fragmentSql(row, dialect, options);
        if (!fragment)
            continue;
        const ConditionRelation relation = kind == BuilderKind::Older ? pending : row.relation;
        if (!first)
            body.append(relation == ConditionRelation::Or ? QStringLiteral(" OR ") : QStringLiteral(" AND "));
        if (row.openParen && kind == BuilderKind::Newer) {
            body.append(QStringLiteral("("));
            ++depth;
        }
        // The inner parentheses keep each fragment one operand, whatever AND and OR stand around
        // it.
        body.append(QStringLiteral("(")).append(*fragment).append(QStringLiteral(")"));
        // Closing comes after the fragment, so a row with both marks encloses itself. The depth
        // test keeps the count from going below zero when the opening row was removed or left out.
        if (row.closeParen && kind == BuilderKind::Newer && depth > 0) {
            body.append(QStringLiteral(")"));
            --depth;
        }
        pending = row.relation == ConditionRelation::Or ? ConditionRelation::Or : ConditionRelation::And;
        first = false;
    }
    // With no row left the result is empty, so the host's statement never ends in a bare keyword.
    if (body.isEmpty())
        return BoundStatement();
    for (; depth > 0; --depth)
        body.append(QStringLiteral(")"));
    BoundStatement out(QLatin1Char(' ') + options.keyword + QLatin1Char(' '));
    out.append(body);
    return out;
}

} // namespace temvora
