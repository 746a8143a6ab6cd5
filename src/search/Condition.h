// The search conditions that the condition builders assemble, as plain data: a
// row is a field of a report definition, an operator, a value (with the id a
// picker gave and the position of a list entry), a relation to its neighbour and
// optional parentheses.
//
// A row renders two ways:
// - as its display text, the fragment the builders have always shown and saved
//   with a search ("fModSpec  like  '%O''Brien%'"); it is never executed;
// - as SQL with "?" placeholders and the values bound to them, which is what runs.
//   Typed values never enter SQL text, and the field name is only taken when it is
//   a plain column name.
#pragma once

#include "controls/TreePick.h"
#include "core/BoundStatement.h"
#include "core/Dialect.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace temvora {

class cls_Sys_RptSetDetPro;

// The seven operators of the builders, in the order of their list.
enum class ConditionOperator { Greater, GreaterEqual, Equal, Less, LessEqual, Like, NotLike };
const QStringList& ConditionOperatorTexts();           // ">", ">=", "=", "<", "<=", "like", "not like"
QString OperatorText(ConditionOperator op);
std::optional<ConditionOperator> ParseOperator(const QString& text); // exact text of the list
bool IsLikeOperator(ConditionOperator op);

// How a row is joined to its neighbour.
enum class ConditionRelation { None, And, Or };
QString RelationText(ConditionRelation r);              // "", "并且", "或者"
std::optional<ConditionRelation> ParseRelation(const QString& text);

// The code trees whose pickers a field can open, by the field's picker key.
TreeKind TreeKindOfPickerKey(const QString& key);       // "RS05000004", "RS05000012", "RS05000003", "RS05000042"

// What a condition needs of a definition column.
struct ConditionField {
    QString displayName;     // caption in the language of the list
    QString fieldName;       // the column compared (Rsd_FieldName)
    QString fieldType;       // type word; "integer", "byte", "long", "double", "boolean" are numbers
    QString className;       // the column's alias
    QString pickerKey;       // Rsd_NewFormTag
    QString returnClass;     // Rsd_NewFormRtnClass
    int displayMode = 0;     // 0 text, 1 list, 2 date, 3 name with picker
    int comboFillMode = 0;   // 0 comma list, 1 query
    QString comboText;
    int comboValueType = 0;  // how a list entry becomes the value (0..3)

    static ConditionField fromColumn(const cls_Sys_RptSetDetPro& column, bool english);
    bool isNumeric() const;
    // The field name, when it is a plain (optionally qualified) column name that may
    // stand in SQL; empty otherwise.
    QString safeFieldName() const;
};

// The three fields whose "like" searches a tree node and everything below it.
struct TreeTest {
    TreeKind kind = TreeKind::None;
    QString pathColumn;      // column of the searched rows holding the node path
    QString table;           // tree table, its key and path columns, for the lookup
    QString keyColumn;
    bool appendId = false;   // the stored path holds the ancestors only
};
std::optional<TreeTest> TreeTestOf(const ConditionField& field, ConditionOperator op);

struct ConditionRow {
    ConditionRelation relation = ConditionRelation::None;
    bool openParen = false;
    bool closeParen = false;
    ConditionField field;
    ConditionOperator op = ConditionOperator::Like;
    QString value;           // the value as shown (the editor's TextName)
    QString valueId;         // the picked id (TextID)
    int listIndex = -1;      // the chosen list entry, from 0
    // For a tree test: the node's path as the searched rows hold it (for
    // departments and sites the stored path followed by the id), resolved when
    // the row is added. Empty when the node has no row.
    QString treePath;
    bool treeResolved = false;

    // Whether the row's like operator searches a tree (a picked node and a tree field).
    bool isTreeTest() const;
};

// The leading numeric part of a text as the builders read it (ASCII blanks
// skipped, a sign, digits with one point, an exponent); 0 when the text starts
// otherwise.
double ConditionLeadingNumber(const QString& text);
// That number written as decimal text ("12", "-0.5").
QString LeadingNumberText(const QString& text);
// A text between apostrophes with each apostrophe doubled.
QString QuotedLiteral(const QString& text);

enum class BuilderKind { Older, Newer };

struct ConditionRenderOptions {
    // Display only: write dates between "#" (the file database's old form) instead
    // of apostrophes.
    bool hashDates = false;
    // The word in front of the joined conditions: "where", or "having" for a host
    // that filters grouped rows.
    QString keyword = QStringLiteral("where");
    // Maps a field name onto the consumer's own source (a view's column, an
    // alias); identity when empty. The result must be a plain column name.
    std::function<QString(const QString&)> mapColumn;
};

class ConditionRenderer {
public:
    // --- display text ----------------------------------------------------------------
    // The row's fragment: field, operator and value as the builders show them.
    static QString fragmentText(const ConditionRow& row, const ConditionRenderOptions& options = {});
    // The text kept with a row: older builder fragment + " And "/" Or "; newer
    // builder relation word + "(" + fragment + ")".
    static QString tagText(const ConditionRow& row, BuilderKind kind, const ConditionRenderOptions& options = {});
    // The joined text from the rows' tags: "" or " where " + ... (older builder:
    // the last four characters dropped).
    static QString joinTags(const QStringList& tags, BuilderKind kind);

    // --- executed form ------------------------------------------------------------------
    // The row's fragment with its values bound; nullopt when the field name is not
    // a plain column name.
    static std::optional<BoundStatement> fragmentSql(const ConditionRow& row, const Dialect& dialect,
                                                     const ConditionRenderOptions& options = {});
    // "" or " where " + the rows joined by their relations, parentheses as chosen.
    // Older builder: a row's relation joins it to the next row, the last one's is
    // not used. Newer builder: a row's relation joins it to the row before; the
    // first row's relation is dropped, so removing the first row never leaves
    // "where And". Rows whose field is not a plain column are left out.
    static BoundStatement joinedSql(const std::vector<ConditionRow>& rows, BuilderKind kind,
                                    const Dialect& dialect, const ConditionRenderOptions& options = {});
};

} // namespace temvora
