// The bill print windows and the history reprint on the print frame.
#include "bills/BillPrintForms.h"

#include "bills/BillSheets.h"
#include "core/Globals.h"
#include "grid/SpreadGrid.h"
#include "grid/mod_SpreadGrid.h"

namespace temvora {

namespace {

QString printFormsText(const char* zh, const char* en)
{
    // Both texts are taken as UTF-8; IsEnglish is read at each call, so a change of language
    // applies to the next build.
    return QString::fromUtf8(IsEnglish ? en : zh);
}

} // namespace

// Turns a layout's outcome into the frame's error and notes. When there is an error the not-found
// note is left out, as the bill may well exist. The not-found note comes before the one on empty
// values, and the repair form relies on that order.
PrintBuild BillPrintResult(const BillLayout& layout)
{
    PrintBuild b;
    b.error = layout.error;
    if (!layout.found && layout.error.isEmpty())
        b.notes << printFormsText("未找到要打印的单据", "the bill to print was not found");
    if (!layout.emptyValues.isEmpty())
        b.notes << printFormsText("%1的数量或金额为空，按 0 计入合计", "%1: an empty quantity or amount was counted as 0")
                       .arg(layout.emptyValues.join(QStringLiteral("、")));
    return b;
}

// The derived forms differ only in their name and the builder handed over here, which is not
// called until buildSheet().
BillPrintForm::BillPrintForm(const QString& formName, Builder builder, QWidget* parent)
    : PrintFormFrame(formName, parent), builder_(builder)
{
}

PrintBuild BillPrintForm::buildSheet(SpreadModel& sheet)
{
    // Checked before the connection is dereferenced below; the frame gets an error instead of a
    // sheet.
    if (!MainConnection)
        return {printFormsText("数据库未连接", "no database connection"), {}};
    layout_ = builder_(sheet, *MainConnection, inBillId, inPPRptTitle, organisationName());
    return BillPrintResult(layout_);
}

frm_Prt_PrintQuitBill::frm_Prt_PrintQuitBill(QWidget* parent)
    : BillPrintForm(QStringLiteral("frm_Prt_PrintQuitBill"), &BuildQuitBillSheet, parent)
{
}
frm_Prt_PrintMoveBill::frm_Prt_PrintMoveBill(QWidget* parent)
    : BillPrintForm(QStringLiteral("frm_Prt_PrintMoveBill"), &BuildMoveBillSheet, parent)
{
}
frm_Prt_PrintLendBill::frm_Prt_PrintLendBill(QWidget* parent)
    : BillPrintForm(QStringLiteral("frm_Prt_PrintLendBill"), &BuildLendBillSheet, parent)
{
}
frm_Prt_PrintReturnBill::frm_Prt_PrintReturnBill(QWidget* parent)
    : BillPrintForm(QStringLiteral("frm_Prt_PrintReturnBill"), &BuildReturnBillSheet, parent)
{
}

frm_Prt_PrintRepairBill::frm_Prt_PrintRepairBill(QWidget* parent)
    : PrintFormFrame(QStringLiteral("frm_Prt_PrintRepairBill"), parent)
{
}

// Takes its rows from a statement with bound values instead of a bill id, which is why it does not
// use BillPrintForm.
PrintBuild frm_Prt_PrintRepairBill::buildSheet(SpreadModel& sheet)
{
    if (!MainConnection)
        return {printFormsText("数据库未连接", "no database connection"), {}};
    layout_ = BuildRepairBillSheet(sheet, *MainConnection, BoundStatement(inSql, inSqlValues), inPPRptTitle,
                                   organisationName());
    PrintBuild b = BillPrintResult(layout_);
    // The condition is the one under which BillPrintResult() puts its not-found note first; mid(1)
    // drops just that note and keeps any that follows.
    if (!layout_.found && layout_.error.isEmpty())
        b.notes = QStringList{printFormsText("没有要打印的维修记录", "there are no repair records to print")}
                  + b.notes.mid(1);
    return b;
}

frm_Prt_PrintMove::frm_Prt_PrintMove(QWidget* parent) : PrintFormFrame(QStringLiteral("frm_Prt_PrintMove"), parent)
{
}

QObject* frm_Prt_PrintMove::spreadGridObject() const
{
    return inPPSpreadGrid.data();
}

void frm_Prt_PrintMove::setSpreadGridObject(QObject* grid)
{
    // An object that is not a SpreadGrid becomes null here, and buildSheet() then reports that
    // there is no grid to copy.
    inPPSpreadGrid = qobject_cast<SpreadGrid*>(grid);
}

QString frm_Prt_PrintMove::ReprintHeader(const QString& title)
{
    return QStringLiteral("/n/n/c/fu0/fn\"楷体_GB2312\"/fz\"18\"") + title + QStringLiteral("/n");
}

PrintBuild frm_Prt_PrintMove::buildSheet(SpreadModel& sheet)
{
    PrintBuild b;
    sheet.printSetup().header = ReprintHeader(inPPRptTitle);
    // The null test has to come first, as the grid is dereferenced for the copy. After a failure
    // the settings below are still applied and the error is returned with them.
    if (!inPPSpreadGrid || !CopySpread(inPPSpreadGrid->sheet(), sheet))
        b.error = printFormsText("没有可复制的表格", "there is no grid to copy");
    sheet.setRowHeadersVisible(false);
    sheet.printSetup().printRowHeaders = false;
    sheet.printSetup().marginLeft = Twips(1000);
    // By position in the handed grid: the printed columns first, then the hidden ones.
    static const std::pair<int, double> widths[] = {{2, 12}, {3, 20}, {4, 20}, {7, 12}, {13, 12}, {1, 0},
                                                    {5, 0},  {6, 0},  {8, 0},  {9, 0},  {10, 0},  {11, 0}, {12, 0}};
    for (const auto& [col, width] : widths)
        if (col <= sheet.maxCols())
            sheet.setColWidth(col, width);
    return b;
}

} // namespace temvora
