// The condition builders: the operator picks a field of a report definition, an
// operator and a value and adds the condition as a row; the host asks for the
// joined conditions. The older builder (uclQorCommSearch) joins each row to the
// next by the relation chosen with it; the newer one (uclQorCommSearchNew) takes
// the relation before a row, offers parentheses, and saves and loads named
// searches.
//
// Rows are kept as structured conditions (search/Condition.h): the text a host
// reads from outFFRtnSqlSearchString() is for showing and saving only; what runs
// is conditionStatement(), with every value bound.
#pragma once

#include "reportdef/ReportConditionBuilder.h"
#include "reportdef/RptSet.h"
#include "search/Condition.h"
#include "search/SavedSearchStore.h"

#include <QFrame>
#include <QString>
#include <QWidget>
#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class QToolBar;
class QTreeWidget;

namespace temvora {

class uclMultiState;

class ConditionBuilder : public QWidget, public ReportConditionBuilder {
    Q_OBJECT
public:
    // --- lifecycle ------------------------------------------------------------------------
    ConditionBuilder(BuilderKind kind, QWidget* parent = nullptr);
    ~ConditionBuilder() override;
    BuilderKind kind() const { return kind_; }

    // --- the hosts' interface ------------------------------------------------------------------
    // Loads the fields of a definition and removes every row.
    bool outFFInitMe(const QString& key) override;
    // "" or " where " + the rows' texts, as shown and saved.
    QString outFFRtnSqlSearchString() override;
    // "" or " where " + the rows' conditions, values bound; options map the fields
    // onto the host's own source or choose "having".
    BoundStatement conditionStatement(const Dialect& dialect) override;
    BoundStatement conditionStatement(const Dialect& dialect, const ConditionRenderOptions& options) const;
    QWidget* builderWidget() override { return this; }
    void AttachReset();

    // --- routines ---------------------------------------------------------------------------------
    // The field whose display name in the interface language is name; nullptr when none.
    const ConditionField* GetDetProFromName(const QString& name) const;
    void SetupValueEditor(const QString& name);
    void PickConditionValue();
    // Validates the inputs and adds one row; false when refused.
    bool BuildConditionRow();
    void RemoveSelectedRow();
    // Removes every row; the fields stay.
    void ClearRows();
    void ShowSqlString();
    // Newer builder: the save and load dialogs.
    void SaveSearch();
    void LoadSearch();
    // Replaces the rows by those of a saved search, rebuilt from their field,
    // operator and value texts; a row whose field is gone is skipped and named.
    bool LoadSavedRows(const QString& searchId);

    // --- state ----------------------------------------------------------------------------------
    const QString& reportKey() const { return key_; }
    const std::vector<ConditionRow>& rows() const { return rows_; }
    const std::vector<ConditionField>& fields() const { return fields_; }
    // The rows as a saved search stores them.
    std::vector<SavedSearchLine> savedLines() const;
    // The list entries of a drop-down field (its comma list or its query).
    QStringList comboItems(const ConditionField& field, QString* error = nullptr) const;

    // --- controls ----------------------------------------------------------------------------------
    QFrame* Frame1;
    QListWidget* List1;
    QLabel* Label1;               // operator caption
    QComboBox* cmdOprationTag;
    QLabel* Label2;               // value caption
    uclMultiState* umsCondition;
    QLabel* Label3;               // relation caption
    QComboBox* cmbRelation;
    QLabel* Label4 = nullptr;     // newer builder: parentheses
    QComboBox* cmbParentheses1 = nullptr;
    QLabel* Label5 = nullptr;
    QComboBox* cmbParentheses2 = nullptr;
    QTreeWidget* ListView1;
    QToolBar* Toolbar1;           // add
    QToolBar* Toolbar2;           // remove
    QToolBar* Toolbar3;           // hidden: show the joined text
    QToolBar* Toolbar4 = nullptr; // newer builder: save
    QToolBar* Toolbar5 = nullptr; // newer builder: load

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fitConditionColumns();
    void fieldChosen();
    void addRowItem(const ConditionRow& row, const QString& tag);
    QString tagOf(const ConditionRow& row) const;
    // Reads the path of the row's tree node; false (the error shown) when the
    // look-up itself failed, so no row searches with a path that was never read.
    bool resolveTreePath(ConditionRow& row);

    BuilderKind kind_;
    QString key_;
    std::vector<ConditionField> fields_;
    std::vector<ConditionRow> rows_;
    QStringList tags_;
    bool columnsFitted_ = false;
};

class uclQorCommSearch : public ConditionBuilder {
    Q_OBJECT
public:
    explicit uclQorCommSearch(QWidget* parent = nullptr) : ConditionBuilder(BuilderKind::Older, parent) {}
};

class uclQorCommSearchNew : public ConditionBuilder {
    Q_OBJECT
public:
    explicit uclQorCommSearchNew(QWidget* parent = nullptr) : ConditionBuilder(BuilderKind::Newer, parent) {}
};

} // namespace temvora
