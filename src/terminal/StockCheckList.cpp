// The stock-check list's condition, delete and openings.
#include "terminal/StockCheckList.h"

#include "formkit/FormRegistry.h"

#include <QMetaObject>
#include <QStringList>
#include <QWidget>

namespace temvora {

namespace {

QString checkedOperator(const QString& op)
{
    const QString t = op.trimmed();
    return t == QLatin1String(">") || t == QLatin1String("<") ? t : QStringLiteral("=");
}

} // namespace

BoundStatement CheckSearchCondition(const CheckSearchTerms& terms, const Dialect& dialect)
{
    QStringList parts;
    QVariantList values;
    const auto text = [&](const char* column, const QString& value) {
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
        parts << QStringLiteral("tStockCheck.%1 %2 ?").arg(QLatin1String(column), checkedOperator(op));
        values << dialect.dateParam(d);
    };
    date("fDate", terms.dateOp, terms.date);
    date("fOverDate", terms.overDateOp, terms.overDate);
    return BoundStatement(parts.join(QStringLiteral(" and ")), values);
}

bool DeleteStockCheck(Connection& conn, const QString& checkId, QString* error)
{
    Transaction tx(conn);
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
    QWidget* form = FormRegistry::instance().create(formName, parent);
    if (!form)
        return false;
    if (parent)
        form->setWindowFlag(Qt::Window, true);
    form->setAttribute(Qt::WA_DeleteOnClose, true);
    form->setProperty("inPPFormOprClass", oprClass);
    if (!checkId.isEmpty())
        QMetaObject::invokeMethod(form, "LoadMe", Qt::DirectConnection, Q_ARG(QString, checkId));
    form->show();
    return true;
}

} // namespace temvora
