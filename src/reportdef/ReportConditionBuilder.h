// What a list form needs of an embedded condition builder: initialise it with a
// definition key, and read back the conditions the operator built, as the text
// the builder shows and as the statement that runs (values bound). The builders
// live in the search framework, which builds on this library; the forms here get
// one injected.
#pragma once

#include "core/BoundStatement.h"
#include "core/Dialect.h"

#include <QString>
#include <functional>

class QWidget;

namespace temvora {

class ReportConditionBuilder {
public:
    virtual ~ReportConditionBuilder() = default;
    // The builder's widget, owned by the parent it was made with.
    virtual QWidget* builderWidget() = 0;
    // Loads the fields of the definition and clears the conditions.
    virtual bool outFFInitMe(const QString& key) = 0;
    // "" or " where " + the conditions as shown.
    virtual QString outFFRtnSqlSearchString() = 0;
    // "" or " where " + the conditions with their values bound.
    virtual BoundStatement conditionStatement(const Dialect& dialect) = 0;
};

// Makes a builder whose widget has the given parent.
using ReportConditionBuilderFactory = std::function<ReportConditionBuilder*(QWidget* parent)>;

} // namespace temvora
