// The condition builders.
#include "search/uclQorCommSearch.h"

#include "controls/uclMultiState.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/ResText.h"
#include "core/Messages.h"
#include "formkit/Theme.h"
#include "search/ValueEditorSetup.h"
#include "search/frmSavedSearch.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <vector>

namespace temvora {

namespace {

// Builds a list of search conditions on the fields of one report definition and hands it to the
// host as display text or as a statement with bound values. outFFInitMe has to load the fields
// first; after that BuildConditionRow turns the controls into a ConditionRow, resolveTreePath adds
// the tree path where the test needs one, and addRowItem stores the result. Each condition lives
// at the same index in rows_, tags_ and ListView1, so these three must change together.
// LoadSavedRows feeds saved searches through the same last two steps, and kind_ decides which
// controls exist, how the columns are ordered and how the rows are joined.
QToolBar* oneButtonBar(QWidget* parent, const char* name, const char* key, const QString& text, const QString& tip)
{
    auto* bar = new QToolBar(parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setProperty("Tag", QStringLiteral("#left"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction* a = bar->addAction(text);
    a->setObjectName(QString::fromLatin1(key));
    a->setProperty("Key", QString::fromLatin1(key));
    a->setToolTip(tip);
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a))) {
        button->setAutoRaise(false);
        button->setMinimumWidth(56);
    }
    return bar;
}

// oneButtonBar puts exactly one action on a bar, so the first action is the button. value(0) gives
// a null pointer instead of failing if the bar is empty.
QAction* actionOf(QToolBar* bar)
{
    return bar->actions().value(0);
}

} // namespace

ConditionBuilder::ConditionBuilder(BuilderKind kind, QWidget* parent) : QWidget(parent), kind_(kind)
{
    // The kind is fixed for the life of the widget. In the older builder the parentheses boxes,
    // their labels and Toolbar4 and Toolbar5 stay null, so code that touches them must test kind_
    // first.
    const bool newer = kind == BuilderKind::Newer;
    setObjectName(newer ? QStringLiteral("uclQorCommSearchNew") : QStringLiteral("uclQorCommSearch"));
    setProperty(UserControlProperty, true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setProperty("Tag", QStringLiteral("#width#height"));
    Frame1->setFrameShape(QFrame::StyledPanel);
    outer->addWidget(Frame1);
    auto* grid = new QGridLayout(Frame1);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);

    List1 = new QListWidget(Frame1);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setProperty("Tag", QStringLiteral("#height#halfwidth"));
    List1->setMinimumWidth(130);
    grid->addWidget(List1, 0, 0, 3, 1);

    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, Frame1);
        l->setObjectName(QString::fromLatin1(name));
        l->setProperty("Tag", QStringLiteral("#halfleft"));
        return l;
    };
    auto combo = [this](const char* name, const QStringList& items) {
        auto* c = new QComboBox(Frame1);
        c->setObjectName(QString::fromLatin1(name));
        c->setProperty("Tag", QStringLiteral("#halfleft"));
        c->addItems(items);
        c->setEditable(false);
        return c;
    };
    Label1 = label("Label1", Tr2("操作符", "Action Tag"));
    cmdOprationTag = combo("cmdOprationTag", ConditionOperatorTexts());
    Label2 = label("Label2", Tr2("条  件", "Condition"));
    umsCondition = new uclMultiState(Frame1);
    umsCondition->setObjectName(QStringLiteral("umsCondition"));
    umsCondition->setMinimumWidth(160);
    Label3 = label("Label3", Tr2("关  系", "Relation"));
    // The newer builder has a blank entry at index 0, which moves And to index 1; the older one
    // starts with And at index 0. Code that sets this box by index depends on that order.
    cmbRelation = combo("cmbRelation", newer ? QStringList{QString(), RelationText(ConditionRelation::And),
                                                             RelationText(ConditionRelation::Or)}
                                             : QStringList{RelationText(ConditionRelation::And),
                                                           RelationText(ConditionRelation::Or)});
    cmbRelation->setMinimumWidth(70);
    int col = 1;
    // Puts a caption in row 0 and its control in row 1 of the next free column, then moves on. The
    // order of the calls is therefore the order on screen, and col ends as the first column still
    // free.
    auto place = [grid, &col](QLabel* l, QWidget* w, int stretch = 0) {
        grid->addWidget(l, 0, col);
        grid->addWidget(w, 1, col);
        grid->setColumnStretch(col, stretch);
        ++col;
    };
    if (newer) {
        Label4 = label("Label4", QStringLiteral("括号"));
        cmbParentheses1 = combo("cmbParentheses1", {QString(), QStringLiteral("(")});
        Label5 = label("Label5", QStringLiteral("括号"));
        cmbParentheses2 = combo("cmbParentheses2", {QString(), QStringLiteral(")")});
        Label3->setProperty("Tag", QStringLiteral("#halfleft"));
        place(Label3, cmbRelation);
        place(Label4, cmbParentheses1);
        place(Label1, cmdOprationTag);
        place(Label2, umsCondition, 1);
        Label5->setProperty("Tag", QStringLiteral("#left"));
        place(Label5, cmbParentheses2);
    } else {
        place(Label1, cmdOprationTag);
        place(Label2, umsCondition, 1);
        Label3->setProperty("Tag", QStringLiteral("#left"));
        cmbRelation->setProperty("Tag", QStringLiteral("#left"));
        place(Label3, cmbRelation);
    }

    ListView1 = new QTreeWidget(Frame1);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setProperty("Tag", QStringLiteral("#halfleft#halfwidth#height"));
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setMinimumHeight(60);
    QStringList headers;
    if (newer)
        headers = IsEnglish ? QStringList{QStringLiteral("Relation"), QStringLiteral("Parentheses"), QStringLiteral("Name"),
                                          QStringLiteral("OprationTag"), QStringLiteral("Condition"),
                                          QStringLiteral("Parentheses")}
                            : QStringList{QStringLiteral("关  系"), QStringLiteral("括号"), QStringLiteral("名称"),
                                          QStringLiteral("操作符"), QStringLiteral("条件"), QStringLiteral("括号")};
    else
        headers = IsEnglish ? QStringList{QStringLiteral("Name"), QStringLiteral("OprationTag"),
                                          QStringLiteral("Condition"), QStringLiteral("Relation")}
                            : QStringList{QStringLiteral("名称"), QStringLiteral("操作符"), QStringLiteral("条件"),
                                          QStringLiteral("关  系")};
    ListView1->setHeaderLabels(headers);
    fitConditionColumns();
    // Column 0 belongs to List1, so the row list spans the columns that place() filled, and the
    // buttons take column col. The newer builder places five pairs: col is 6, the list spans 5
    // columns and the buttons stand in column 6. With the older builder's three pairs these are 4,
    // 3 and 4.
    grid->addWidget(ListView1, 2, 1, 1, col - 1);
    grid->setRowStretch(2, 1);

    // The buttons at the right edge, top to bottom.
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(2);
    Toolbar1 = oneButtonBar(Frame1, "Toolbar1", "add", Tr2("添加", "Add"), newer ? QStringLiteral("添加") : QStringLiteral("Add"));
    Toolbar2 = oneButtonBar(Frame1, "Toolbar2", "remove", Tr2("删除", "Remove"),
                            newer ? QStringLiteral("删除") : QStringLiteral("Remove"));
    Toolbar3 = oneButtonBar(Frame1, "Toolbar3", "add", QStringLiteral("SQL"), QStringLiteral("View SqlString"));
    Toolbar3->hide();
    buttons->addWidget(Toolbar1);
    buttons->addWidget(Toolbar2);
    if (newer) {
        Toolbar4 = oneButtonBar(Frame1, "Toolbar4", "save", Tr2("保存", "Save"), QStringLiteral("保存"));
        Toolbar5 = oneButtonBar(Frame1, "Toolbar5", "load", Tr2("加载", "Load"), QStringLiteral("加载"));
        buttons->addWidget(Toolbar4);
        buttons->addWidget(Toolbar5);
    }
    buttons->addWidget(Toolbar3);
    buttons->addStretch();
    grid->addLayout(buttons, 0, col, 3, 1);

    connect(actionOf(Toolbar1), &QAction::triggered, this, [this] { BuildConditionRow(); });
    connect(actionOf(Toolbar2), &QAction::triggered, this, &ConditionBuilder::RemoveSelectedRow);
    connect(actionOf(Toolbar3), &QAction::triggered, this, &ConditionBuilder::ShowSqlString);
    if (newer) {
        connect(actionOf(Toolbar4), &QAction::triggered, this, &ConditionBuilder::SaveSearch);
        connect(actionOf(Toolbar5), &QAction::triggered, this, &ConditionBuilder::LoadSearch);
    }
    connect(List1, &QListWidget::itemClicked, this, [this] { fieldChosen(); });
    connect(umsCondition, &uclMultiState::ButtonClick, this, &ConditionBuilder::PickConditionValue);
    // The handler answers through its reference argument: it sets key to 0 to tell the sender that
    // the key was used up. That works only if it runs before the signal returns, hence the direct
    // connection.
    connect(umsCondition, &uclMultiState::TextKeypress, this, [this](int& key) {
        if (key == 13) {
            key = 0;
            BuildConditionRow();
        }
    }, Qt::DirectConnection);

    // Holds until a definition is loaded; outFFInitMe then preselects "like".
    cmdOprationTag->setCurrentText(QStringLiteral("="));
    SetFrameBackColor(Frame1);
}

void ConditionBuilder::fitConditionColumns()
{
    // The short columns keep their design widths (1000 and 600 twips), widened
    // where a value they can hold or their heading would not fit; name and
    // condition share the rest, and the list is never so narrow that their share
    // cuts their headings: no heading is cut, in either language.
    const QStringList relations{RelationText(ConditionRelation::And), RelationText(ConditionRelation::Or)};
    const QStringList operators = ConditionOperatorTexts();
    const QStringList parentheses{QStringLiteral("("), QStringLiteral(")")};
    struct ShortColumn {
        int twips; // 0: shares the rest
        const QStringList* values;
    };
    // One entry for each list column, in the order of the headings set in the constructor; a
    // change to one order needs the same change in the other. Entries with 0 twips stretch and
    // need no sample values, so the loop must leave them before it reads values.
    const std::vector<ShortColumn> columns =
        kind_ == BuilderKind::Newer
            ? std::vector<ShortColumn>{{1000, &relations}, {600, &parentheses}, {0, nullptr},
                                       {1000, &operators}, {0, nullptr},        {600, &parentheses}}
            : std::vector<ShortColumn>{{0, nullptr}, {1000, &operators}, {0, nullptr}, {1000, &relations}};
    QHeaderView* header = ListView1->header();
    header->setStretchLastSection(false);
    header->setTextElideMode(Qt::ElideRight);
    int fixed = 0;
    int stretched = 0;
    int stretchedLeast = 0;
    for (int c = 0; c < int(columns.size()); ++c) {
        const ShortColumn& column = columns[size_t(c)];
        const int heading = header->sectionSizeHint(c);
        if (column.twips == 0) {
            header->setSectionResizeMode(c, QHeaderView::Stretch);
            ++stretched;
            stretchedLeast = std::max(stretchedLeast, heading);
            continue;
        }
        // Converts twips to pixels at 15 to the pixel, with 7 added to round to the nearest: 1000
        // gives 1007 / 15 = 67 and 600 gives 607 / 15 = 40. A wider heading wins over the design
        // width.
        int width = std::max((column.twips + 7) / 15, heading);
        for (const QString& value : *column.values)
            width = std::max(width, ListView1->fontMetrics().horizontalAdvance(value) + 16);
        header->setSectionResizeMode(c, QHeaderView::Interactive);
        ListView1->setColumnWidth(c, width);
        fixed += width;
    }
    // Stretching columns get equal shares, so each must have room for the widest of their
    // headings. In the newer builder, if no short column was widened, fixed is 67 + 40 + 67 + 40 =
    // 214; with a widest stretched heading of 50 the columns need 214 + 2 * 50 = 314 pixels, plus
    // the frame on both sides and a vertical scroll bar.
    ListView1->setMinimumWidth(fixed + stretched * stretchedLeast + 2 * ListView1->frameWidth()
                               + ListView1->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ListView1));
}

void ConditionBuilder::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The host's theme is in place once the builder is first shown: the headings
    // are measured again in it (later shows keep what the operator made of them).
    if (!columnsFitted_) {
        columnsFitted_ = true;
        fitConditionColumns();
    }
}

ConditionBuilder::~ConditionBuilder() = default;

// --- loading the fields --------------------------------------------------------------------------

bool ConditionBuilder::outFFInitMe(const QString& key)
{
    if (key.isEmpty()) {
        ShowMessage(QStringLiteral("Please Input RptSetTag Information!"));
        return false;
    }
    key_ = key;
    List1->clear();
    fields_.clear();
    QString error;
    const RptSetPtr definition = cls_Sys_RptSet().LoadMe_(key, &error);
    if (!definition) {
        ShowMessage(error.isEmpty() ? Tr2("找不到报表定义：", "No report definition: ") + key : error);
        return false;
    }
    for (const RptSetDetPtr& c : definition->columns()) {
        fields_.push_back(ConditionField::fromColumn(*c, IsEnglish));
        List1->addItem(fields_.back().displayName);
    }
    cmdOprationTag->setCurrentText(QStringLiteral("like"));
    if (kind_ == BuilderKind::Older) {
        cmbRelation->setCurrentIndex(0);
    } else {
        // Index 0 is the blank relation here, which is what BuildConditionRow demands of the first
        // condition.
        cmbRelation->setCurrentIndex(0);
        cmbParentheses1->setCurrentIndex(0);
        cmbParentheses2->setCurrentIndex(0);
    }
    // Runs only after the new definition has loaded; the earlier returns leave the rows in place.
    // Rows hold their own copy of the field, so clearing fields_ above does not disturb them.
    ClearRows();
    return true;
}

QString ConditionBuilder::outFFRtnSqlSearchString()
{
    // Joins the texts made when the rows were added, without rendering them again, whereas
    // conditionStatement() renders from rows_. The two agree only while tags_ and rows_ are
    // changed together.
    return ConditionRenderer::joinTags(tags_, kind_);
}

BoundStatement ConditionBuilder::conditionStatement(const Dialect& dialect)
{
    return conditionStatement(dialect, ConditionRenderOptions{});
}

BoundStatement ConditionBuilder::conditionStatement(const Dialect& dialect, const ConditionRenderOptions& options) const
{
    return ConditionRenderer::joinedSql(rows_, kind_, dialect, options);
}

void ConditionBuilder::AttachReset()
{
    umsCondition->Reset();
}

// --- fields and the value editor ------------------------------------------------------------------------

const ConditionField* ConditionBuilder::GetDetProFromName(const QString& name) const
{
    return FindFieldByName(fields_, name);
}

void ConditionBuilder::fieldChosen()
{
    const QListWidgetItem* item = List1->currentItem();
    if (!item)
        return;
    // The reset comes first so that a value entered for the previous field does not carry over to
    // the new one.
    umsCondition->Reset();
    SetupValueEditor(item->text());
}

QStringList ConditionBuilder::comboItems(const ConditionField& field, QString* error) const
{
    return FieldListItems(field, true, error);
}

void ConditionBuilder::SetupValueEditor(const QString& name)
{
    SetupFieldEditor(*umsCondition, GetDetProFromName(name), true, this);
}

void ConditionBuilder::PickConditionValue()
{
    PickFieldValue(*umsCondition, this, false);
}

// --- rows -----------------------------------------------------------------------------------------------

bool ConditionBuilder::resolveTreePath(ConditionRow& row)
{
    // Most of the work is skipped when field and operator make no tree test or when no node id is
    // known. That counts as success, and treeResolved stays as it was.
    const auto tree = TreeTestOf(row.field, row.op);
    if (!tree || row.valueId.trimmed().isEmpty())
        return true;
    if (!MainConnection) {
        ShowError(Tr2("数据库连接没有打开。", "The database connection is not open."), QString(), this);
        return false;
    }
    // Table and column names cannot be bound as parameters, so they are put into the text from the
    // tree's description; the node id is bound.
    Recordset rs = MainConnection->query(QStringLiteral("SELECT fParentIDPath FROM %1 WHERE %2 = ?")
                                             .arg(tree->table, tree->keyColumn),
                                         {row.valueId});
    if (!rs.isOpen()) {
        ShowError(rs.error(), QString(), this);
        return false;
    }
    // A node that is no longer there has no path: the condition then finds nothing.
    const QString path = rs.eof() ? QString() : rs.text(0);
    // Some trees store the path without the node itself. With appendId set, a stored path of
    // "1.4." and the id "9" give "1.4.9"; otherwise the path is used as it was read.
    row.treePath = tree->appendId ? path + row.valueId : path;
    // Marks that the look-up took place, which an empty treePath alone would not show.
    row.treeResolved = true;
    return true;
}

QString ConditionBuilder::tagOf(const ConditionRow& row) const
{
    return ConditionRenderer::tagText(row, kind_);
}

// All checks and the tree look-up come before addRowItem, so a refusal leaves the rows and the
// operator's input untouched.
bool ConditionBuilder::BuildConditionRow()
{
    const QString value = umsCondition->TextName();
    if (value.trimmed().isEmpty()) {
        ShowMessage(Tr2("请填写条件！", "Please Input Condition!"));
        umsCondition->setFocus();
        return false;
    }
    ConditionRelation relation = ParseRelation(cmbRelation->currentText()).value_or(ConditionRelation::And);
    if (kind_ == BuilderKind::Newer) {
        // In the newer builder a relation links a row to the one before it. The first row must
        // therefore have none, and each later row added here must have one.
        if (!rows_.empty() && relation == ConditionRelation::None) {
            ShowMessage(QStringLiteral("请选择关系！"));
            return false;
        }
        if (rows_.empty() && relation != ConditionRelation::None) {
            ShowMessage(QStringLiteral("第一个条件不可以选择关系！"));
            return false;
        }
    }
    if (List1->count() == 0)
        return false;
    const QListWidgetItem* item = List1->currentItem();
    if (!item) {
        // Choosing the first field here would empty the value just typed.
        ShowMessage(Tr2("请选择查询字段！", "Please select a field!"));
        return false;
    }
    const ConditionField* field = GetDetProFromName(item->text());
    if (!field)
        return false;
    if (field->safeFieldName().isEmpty()) {
        ShowMessage(QStringLiteral("添加SQL查询条件时，找不到相对应的字段，请检查rptSetDet类！"));
        return false;
    }
    ConditionRow row;
    row.relation = relation;
    // Copies the field, since the pointer leads into fields_ and would dangle once another
    // definition is loaded.
    row.field = *field;
    row.op = ParseOperator(cmdOprationTag->currentText()).value_or(ConditionOperator::Like);
    row.value = value;
    // Text, id and list position are all kept, because the field decides which of them matters: a
    // tree test needs the id, a list of value type 2 or 3 the position.
    row.valueId = umsCondition->TextID();
    row.listIndex = umsCondition->ListIndex();
    if (kind_ == BuilderKind::Newer) {
        row.openParen = cmbParentheses1->currentText() == u"(";
        row.closeParen = cmbParentheses2->currentText() == u")";
    }
    if (!resolveTreePath(row))
        return false;
    addRowItem(row, tagOf(row));
    if (kind_ == BuilderKind::Newer) {
        // Index 1 is And. The next row is no longer the first and needs a relation, so the most
        // usual one is preselected, and the parentheses go back to blank.
        cmbRelation->setCurrentIndex(1);
        cmbParentheses1->setCurrentIndex(0);
        cmbParentheses2->setCurrentIndex(0);
    }
    return true;
}

void ConditionBuilder::addRowItem(const ConditionRow& row, const QString& tag)
{
    QStringList texts;
    if (kind_ == BuilderKind::Older)
        texts = {row.field.displayName, OperatorText(row.op), row.value, RelationText(row.relation)};
    else
        texts = {RelationText(row.relation), row.openParen ? QStringLiteral("(") : QString(), row.field.displayName,
                 OperatorText(row.op), row.value, row.closeParen ? QStringLiteral(")") : QString()};
    // The texts follow the column order of the headings for this kind. Giving ListView1 as parent
    // appends the item at the end, which matches the two appends below and keeps the indexes
    // equal.
    auto* item = new QTreeWidgetItem(ListView1, texts);
    item->setData(0, Qt::UserRole, tag);
    rows_.push_back(row);
    tags_ << tag;
}

void ConditionBuilder::RemoveSelectedRow()
{
    QTreeWidgetItem* item = ListView1->currentItem();
    if (!item)
        return;
    const int i = ListView1->indexOfTopLevelItem(item);
    if (i < 0)
        return;
    // takeTopLevelItem hands the item over to the caller, so it is deleted here. The index was
    // read before the removal and serves for all three containers.
    delete ListView1->takeTopLevelItem(i);
    rows_.erase(rows_.begin() + i);
    tags_.removeAt(i);
}

void ConditionBuilder::ClearRows()
{
    rows_.clear();
    tags_.clear();
    ListView1->clear();
}

void ConditionBuilder::ShowSqlString()
{
    ShowMessage(outFFRtnSqlSearchString(), AppTitle);
}

std::vector<SavedSearchLine> ConditionBuilder::savedLines() const
{
    std::vector<SavedSearchLine> out;
    for (size_t i = 0; i < rows_.size(); ++i) {
        const ConditionRow& r = rows_[i];
        // The tag is saved with the visible texts because a line has no field of its own for a
        // node id or list position; LoadSavedRows recovers both from the tag.
        out.push_back({RelationText(r.relation), r.openParen ? QStringLiteral("(") : QString(), r.field.displayName,
                       OperatorText(r.op), r.value, r.closeParen ? QStringLiteral(")") : QString(), tags_.value(int(i))});
    }
    return out;
}

void ConditionBuilder::SaveSearch()
{
    if (rows_.empty()) {
        ShowMessage(QStringLiteral("无查询条件可保存！"));
        return;
    }
    frmSaveAdvancedSearch dialog(this);
    dialog.inListItems = savedLines();
    dialog.inRptSetID = key_;
    dialog.exec();
}

void ConditionBuilder::LoadSearch()
{
    frmLoadAdvancedSearch dialog(this);
    dialog.inRptSetID = key_;
    // Key and list must be in place before exec() blocks. An empty SelectId afterwards means that
    // no search was chosen, and the present rows stay.
    dialog.load();
    dialog.exec();
    if (!dialog.SelectId.isEmpty())
        LoadSavedRows(dialog.SelectId);
}

namespace {

// The node id a stored tree test names: the last part of its path.
QString treeIdFromTag(const QString& tag)
{
    // Takes what stands between "like '" and "%'" and keeps the part after the last dot: "like
    // '1.4.9%'" gives the path "1.4.9" and the id "9". Without a dot lastIndexOf returns -1, so
    // the whole path is the id.
    static const QRegularExpression test(QStringLiteral("like '([^']*)%'"), QRegularExpression::CaseInsensitiveOption);
    const auto m = test.match(tag);
    if (!m.hasMatch())
        return QString();
    const QString path = m.captured(1);
    return path.mid(path.lastIndexOf(QLatin1Char('.')) + 1);
}

// The list position a stored row of value type 2 or 3 ends with.
int listIndexFromTag(const QString& tag, int valueType)
{
    // Matches the digits at the very end of the text, with optional quotes around them and an
    // optional closing parenthesis. Type 3 counts from 1, so a tag ending in "= 3)" gives position
    // 2 for type 3 and position 3 for type 2; -1 means that no number was found.
    static const QRegularExpression tail(QStringLiteral("'?(\\d+)'?\\)?$"));
    const auto m = tail.match(tag.trimmed());
    if (!m.hasMatch())
        return -1;
    const int n = m.captured(1).toInt();
    return valueType == 3 ? n - 1 : n;
}

} // namespace

bool ConditionBuilder::LoadSavedRows(const QString& searchId)
{
    if (!MainConnection)
        return false;
    QString error;
    const auto lines = SavedSearchStore(*MainConnection).lines(searchId, &error);
    if (!lines) {
        ShowError(error, QString(), this);
        return false;
    }
    // Comes after the saved lines were read, so a failed read leaves the present rows alone.
    ClearRows();
    // Captions of the other language, for searches saved in it.
    std::vector<ConditionField> otherLanguage;
    // Built from the same definition in the same order as fields_, so a match at position i names
    // fields_[i]. If the definition cannot be loaded, only captions in the current language are
    // matched.
    if (const RptSetPtr d = cls_Sys_RptSet().LoadMe_(key_))
        for (const RptSetDetPtr& c : d->columns())
            otherLanguage.push_back(ConditionField::fromColumn(*c, !IsEnglish));
    QStringList skipped;
    for (const SavedSearchLine& l : *lines) {
        const ConditionField* field = GetDetProFromName(l.name);
        for (size_t i = 0; !field && i < otherLanguage.size() && i < fields_.size(); ++i)
            if (otherLanguage[i].displayName == l.name)
                field = &fields_[i];
        const auto op = ParseOperator(l.operation);
        const auto relation = ParseRelation(l.relation);
        // A line that cannot be understood is skipped and its name collected, and loading goes on.
        // A failed tree look-up further down ends the load instead.
        if (!field || !op || !relation || field->safeFieldName().isEmpty()) {
            skipped << l.name;
            continue;
        }
        ConditionRow row;
        row.field = *field;
        row.op = *op;
        row.relation = *relation;
        row.openParen = l.parentheses1 == u"(";
        row.closeParen = l.parentheses2 == u")";
        row.value = l.condition;
        // Only the node id is taken from the saved text. The path is read again from the database,
        // so a node moved since the search was saved is found under its present path.
        if (TreeTestOf(row.field, row.op)) {
            row.valueId = treeIdFromTag(l.tag);
            if (!resolveTreePath(row)) {
                ClearRows(); // never half a saved search
                return false;
            }
        }
        if (row.field.displayMode == uclMultiState::ListMode &&
            (row.field.comboValueType == 2 || row.field.comboValueType == 3)) {
            // The saved text is looked up in the current list first, so an entry that has changed
            // places gets its new position. The number in the tag serves only when the text is no
            // longer listed.
            row.listIndex = comboItems(row.field).indexOf(row.value);
            if (row.listIndex < 0)
                row.listIndex = listIndexFromTag(l.tag, row.field.comboValueType);
        }
        // The tag is made afresh from the rebuilt row, so the shown text follows the path and
        // position found now and not those stored with the search.
        addRowItem(row, tagOf(row));
    }
    // Skipped lines do not count as failure: the other conditions stay loaded and the result is
    // true, so this message is the operator's only sign that the search is now less complete.
    if (!skipped.isEmpty())
        ShowMessage(Tr2("以下字段已不在报表定义中，其条件未加载：", "These fields are no longer in the report definition; "
                                                               "their conditions were not loaded: ")
                    + skipped.join(QStringLiteral("、")));
    return true;
}

} // namespace temvora
