// The stock-check list without a window: the condition of the search panel as a
// bound fragment (dates bound as dates, operators only from a fixed set), the
// delete of a check with its detail rows in one transaction, and opening a check
// in a form of the registry.
#pragma once

#include "core/BoundStatement.h"
#include "core/Connection.h"

#include <QDate>
#include <QString>

class QWidget;

namespace temvora {

// What the operator set in the search panel. Empty texts and invalid dates set
// no term.
struct CheckSearchTerms {
    QString mainTitle;
    QString name;
    QString userId;
    int isOver = -1;          // 1 closed, 0 open, -1 either
    QString dateOp = QStringLiteral("=");
    QDate date;
    QString overDateOp = QStringLiteral("=");
    QDate overDate;
};

// The terms joined by " and ", without "where"; empty when no term is set. Texts
// compare exactly; an operator other than ">", "=" or "<" compares equal.
BoundStatement CheckSearchCondition(const CheckSearchTerms& terms, const Dialect& dialect);

// Deletes the check and every detail row of it in one transaction. False with
// *error when a statement fails: then nothing is deleted.
bool DeleteStockCheck(Connection& conn, const QString& checkId, QString* error);

// Opens a new window of the registered form for a check: its inPPFormOprClass
// set to oprClass and, when checkId is given, LoadMe called with it before it is
// shown modeless: a child-window form as a child window of the main window's area
// when parent lies inside one, otherwise as a window of its own. False when the
// form is not registered (or could not be made).
bool OpenCheckForm(const QString& formName, int oprClass, const QString& checkId, QWidget* parent);

} // namespace temvora
