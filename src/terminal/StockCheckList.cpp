// The stock-check list's condition, delete and openings.
#include "terminal/StockCheckList.h"

#include "formkit/FormRegistry.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMetaObject>
#include <QStringList>
#include <QWidget>

namespace temvora {

namespace {

// The operator goes into the SQL text itself, where it cannot be a bound value, so only ">" and
// "<" get through. " > " is trimmed to ">", while ">=" or an empty text becomes "=".
QString checkedOperator(const QString& op)
{
    const QString t = op.trimmed();
    return t == QLatin1String(">") || t == QLatin1String("<") ? t : QStringLiteral("=");
}

} // namespace

BoundStatement CheckSearchCondition(const CheckSearchTerms& terms, const Dialect& dialect)
{
    // parts and values grow in step: the n-th "?" in the joined text takes the n-th value, so a
    // term must add to both or to neither.
    QStringList parts;
    QVariantList values;
    const auto text = [&](const char* column, const QString& value) {
        // Only the emptiness test trims. A text of blanks sets no term, but " A" is bound with its
        // leading blank.
        if (value.trimmed().isEmpty())
            return;
        parts << QStringLiteral("tStockCheck.%1 = ?").arg(QLatin1String(column));
        values << value;
    };
    text("fMainTitle", terms.mainTitle);
    text("fName", terms.name);
    text("fUserID", terms.userId);
    if (terms.isOver == 0 || terms.isOver == 1) {
        parts << QStringLiteral("tStockCheck.fIsOver = ?");
        values << terms.isOver;
    }
    const auto date = [&](const char* column, const QString& op, const QDate& d) {
        if (!d.isValid())
            return;
        // With "fDate" and ">" this gives "tStockCheck.fDate > ?".
        parts << QStringLiteral("tStockCheck.%1 %2 ?").arg(QLatin1String(column), checkedOperator(op));
        values << dialect.dateParam(d);
    };
    date("fDate", terms.dateOp, terms.date);
    date("fOverDate", terms.overDateOp, terms.overDate);
    // With no term set the text is "", so a "where" put in front of it must be left out too.
    return BoundStatement(parts.join(QStringLiteral(" and ")), values);
}

bool DeleteStockCheck(Connection& conn, const QString& checkId, QString* error)
{
    Transaction tx(conn);
    // The && chain stops at the first failure, so commit is reached only after both deletes
    // succeeded. The detail rows go first, so no detail row is left pointing at a check already
    // removed.
    const bool ok = tx.isActive()
                 && conn.exec(QStringLiteral("DELETE FROM tStockCheckDet WHERE fCheckID = ?"), {checkId})
                 && conn.exec(QStringLiteral("DELETE FROM tStockCheck WHERE fCheckID = ?"), {checkId})
                 && tx.commit();
    if (!ok && error)
        *error = conn.lastError();
    return ok;
}

bool OpenCheckForm(const QString& formName, int oprClass, const QString& checkId, QWidget* parent)
{
    const FormEntry* entry = FormRegistry::instance().find(formName);
    if (!entry)
        return false;
    // A child-window form opened from a list inside the main window's area becomes
    // one more child window there, as the main menu opens it; elsewhere it is a
    // window of its own.
    QMdiArea* area = nullptr;
    if (entry->kind == FormKind::MdiChild) {
        // The walk starts at parent itself and stops at the nearest area; a null parent leaves
        // area null.
        for (QWidget* w = parent; w && !area; w = w->parentWidget())
            area = qobject_cast<QMdiArea*>(w);
    }
    QWidget* form = FormRegistry::instance().create(formName, area ? static_cast<QWidget*>(area) : parent);
    if (!form)
        return false;
    // Without this flag a form with a parent would be drawn inside that parent. It is set before
    // show because changing window flags hides a widget.
    if (parent && !area)
        form->setWindowFlag(Qt::Window, true);
    form->setAttribute(Qt::WA_DeleteOnClose, true);
    // Set before LoadMe runs, so that LoadMe can already read it.
    form->setProperty("inPPFormOprClass", oprClass);
    // LoadMe is looked up by name at run time, so a form must declare it as a slot or invokable
    // method taking one QString.
    if (!checkId.isEmpty())
        QMetaObject::invokeMethod(form, "LoadMe", Qt::DirectConnection, Q_ARG(QString, checkId));
    if (!area) {
        form->show();
        return true;
    }
    // Read before addSubWindow: from then on the child window around the form carries the
    // maximized state.
    const bool maximized = form->windowState() & Qt::WindowMaximized;
    QMdiSubWindow* sub = area->addSubWindow(form);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // A form that closes itself takes its child window along.
    QObject::connect(form, &QObject::destroyed, sub, &QWidget::close);
    if (maximized)
        sub->showMaximized();
    else
        sub->show();
    area->setActiveSubWindow(sub);
    return true;
}

} // namespace temvora
