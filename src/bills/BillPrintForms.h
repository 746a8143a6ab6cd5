// The print windows of the bills and of a card's history grid, each a small
// member of the print frame (PrintFormFrame.h). Openers find them in the form
// registry by name and set their inputs as properties before exec():
//
//   form                      properties                       opened by
//   frm_Prt_PrintQuitBill     inPPRptTitle, inBillId           the scrapping bill editor
//   frm_Prt_PrintMoveBill     inPPRptTitle, inBillId           the transfer bill editor
//   frm_Prt_PrintLendBill     inPPRptTitle, inBillId           the lending bill editor
//   frm_Prt_PrintReturnBill   inPPRptTitle, inBillId           the return bill editor
//   frm_Prt_PrintRepairBill   inPPRptTitle, inSql (text with   the repair query
//                             "?" marks), inSqlValues (its     (RepairBillRecords
//                             bound values, a QVariantList)    builds the statement)
//   frm_Prt_PrintMove         inPPRptTitle, inPPSpreadGrid     the asset cards'
//                             (QObject* of the SpreadGrid)     "PrintMove"/"PrintRepair"
#pragma once

#include "bills/BillSheet.h"
#include "bills/PrintFormFrame.h"

#include <QPointer>
#include <QVariantList>

namespace temvora {

class Connection;

// One bill by its number, laid out by one of the builders of BillSheets.h.
class BillPrintForm : public PrintFormFrame {
    Q_OBJECT
    Q_PROPERTY(QString inBillId MEMBER inBillId)
public:
    using Builder = BillLayout (*)(SpreadModel&, Connection&, const QString&, const QString&, const QString&);
    BillPrintForm(const QString& formName, Builder builder, QWidget* parent = nullptr);

    QString inBillId;
    const BillLayout& layout() const { return layout_; }

protected:
    PrintBuild buildSheet(SpreadModel& sheet) override;

private:
    Builder builder_;
    BillLayout layout_;
};

class frm_Prt_PrintQuitBill : public BillPrintForm {
public:
    explicit frm_Prt_PrintQuitBill(QWidget* parent = nullptr);
};
class frm_Prt_PrintMoveBill : public BillPrintForm {
public:
    explicit frm_Prt_PrintMoveBill(QWidget* parent = nullptr);
};
class frm_Prt_PrintLendBill : public BillPrintForm {
public:
    explicit frm_Prt_PrintLendBill(QWidget* parent = nullptr);
};
class frm_Prt_PrintReturnBill : public BillPrintForm {
public:
    explicit frm_Prt_PrintReturnBill(QWidget* parent = nullptr);
};

// The repair records chosen in the repair query; the statement arrives with its
// values bound, never with values pasted into its text.
class frm_Prt_PrintRepairBill : public PrintFormFrame {
    Q_OBJECT
    Q_PROPERTY(QString inSql MEMBER inSql)
    Q_PROPERTY(QVariantList inSqlValues MEMBER inSqlValues)
public:
    explicit frm_Prt_PrintRepairBill(QWidget* parent = nullptr);

    QString inSql;
    QVariantList inSqlValues;
    const BillLayout& layout() const { return layout_; }

protected:
    PrintBuild buildSheet(SpreadModel& sheet) override;

private:
    BillLayout layout_;
};

class SpreadGrid;

// A card's history grid reprinted under its title: columns 2, 3, 4, 7 and 13 of
// the handed grid printed, the others hidden; the copy is made model to model,
// the clipboard is never touched.
class frm_Prt_PrintMove : public PrintFormFrame {
    Q_OBJECT
    Q_PROPERTY(QObject* inPPSpreadGrid READ spreadGridObject WRITE setSpreadGridObject)
public:
    explicit frm_Prt_PrintMove(QWidget* parent = nullptr);

    QPointer<SpreadGrid> inPPSpreadGrid;
    QObject* spreadGridObject() const;
    void setSpreadGridObject(QObject* grid);

    // The page header of the reprint: two empty lines, then the title.
    static QString ReprintHeader(const QString& title);

protected:
    PrintBuild buildSheet(SpreadModel& sheet) override;
};

// The notes and failure of a bill layout as the frame reports them.
PrintBuild BillPrintResult(const BillLayout& layout);

} // namespace temvora
