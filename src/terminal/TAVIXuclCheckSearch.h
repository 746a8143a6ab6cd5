// The search panel of the stock-check list: title, description, user, status and
// the two dates with their operators, turned into a condition on tStockCheck whose
// values are bound (the dates as dates).
#pragma once

#include "core/BoundStatement.h"
#include "terminal/StockCheckList.h"

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLineEdit;

namespace temvora {

class TAVIXuclDataSelect;

class TAVIXuclCheckSearch : public QWidget {
    Q_OBJECT
public:
    explicit TAVIXuclCheckSearch(QWidget* parent = nullptr);

    QGroupBox* Frame1;            // "盘点查询条件" / "Basic Information"
    QComboBox* cmbfMainTitle;
    QLineEdit* txtfName;
    QComboBox* cmbfUserName;      // "[空]" first, then the users' names
    QComboBox* cmbfUserID;        // "" first, then the users' ids; follows the name list
    QComboBox* cmbfIsOver;        // "所有", "已结束", "未结束"; nothing selected at first
    QComboBox* Combo1;            // ">", "=", "<" for the start date
    TAVIXuclDataSelect* dstfDate;
    QComboBox* Combo3;            // the same for the end date
    TAVIXuclDataSelect* dstfOverDate;

    // Fills the title, user and status lists.
    void outFFInitMe();
    // What the fields say.
    CheckSearchTerms terms() const;
    // The condition without "where" ("" when no field is set), values bound for
    // the main connection's engine.
    BoundStatement outFFRtnSqlSearchString() const;
    // Members of the family of query panels that this panel does not need.
    void outFFSetEnabled(bool) {}
    void outFFSetTemp() {}
    void outFFResetMe() {}

private:
    void relabel();
};

} // namespace temvora
