// The printout of the warranty reminder list.
#include "assets/frm_Prt_PrintWarrantyReminder.h"

#include "core/Database.h"
#include "core/DateText.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/SystemSettings.h"
#include "grid/SpreadGrid.h"
#include "grid/SpreadPreview.h"
#include "reportdef/PrinterDialog.h"

#include <QAction>
#include <QTimer>
#include <QToolBar>

namespace temvora {

namespace {

// Used both for the cells of the sheet and inside the header markup that PageHeader builds, so the
// two stay in one face.
const QString kPageFont = QStringLiteral("宋体_GB2312");
constexpr double kRowHeight = 16;

// One column of the sheet. The heading is read as UTF-8 and the field name as Latin-1. A column
// without a field needs an empty string and not a null pointer, since BuildPage looks at the first
// character.
struct PageColumn {
    const char* heading;
    double width;
    const char* field;   // empty: the running number
    bool date;
    HAlign align;        // of the data rows
};
// The two date columns are 8.8 units wide rather than 8: the face installed for
// "宋体_GB2312" draws digits 0.6 em wide, so "yyyy-MM-dd" at 9 points takes 8.1
// units, and the cell keeps a blank either side of its text; 8.8 is the narrowest
// tenth that shows a date whole. The sheet still fits a portrait A4 page.
const PageColumn kPageColumns[] = {
    {"序号", 4, "", false, HAlign::Center},
    {"条码", 10, "fbarcode", false, HAlign::Left},
    {"资产名称", 20, "fmodspec", false, HAlign::Left},
    {"规格型号", 20, "fspecmod", false, HAlign::Left},
    {"购置日期", 8.8, "forderdate", true, HAlign::Center},
    {"保修天数", 7, "fservice", false, HAlign::Right},
    {"过保日期", 8.8, "fwarrantydate", true, HAlign::Center},
    {"使用部门", 12, "fdepartname", false, HAlign::Left},
};

} // namespace

frm_Prt_PrintWarrantyReminder::frm_Prt_PrintWarrantyReminder(QWidget* parent)
    : PagePreviewDialog(QStringLiteral("frm_Prt_PrintWarrantyReminder"), PrintoutLook(false), parent)
{
}

frm_Prt_PrintWarrantyReminder::~frm_Prt_PrintWarrantyReminder() = default;

void frm_Prt_PrintWarrantyReminder::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A form can be shown more than once. A finished page is not built again, and a countdown
    // already running is not started afresh.
    if (!pageBuilt_ && !Timer1->isActive())
        Timer1->start();
}

void frm_Prt_PrintWarrantyReminder::Timer1_Timer()
{
    // Stopped before the page is built, so that a timeout arriving during a slow query cannot
    // start a second build.
    Timer1->stop();
    if (pageBuilt_)
        return;
    BuildPage(WarrantyReminderSql);
}

// Organisation and title are joined without a separator. For 5 March 2024 the second part of the
// header ends in "打印时间：2024-03-05" and its trailing blanks.
QString frm_Prt_PrintWarrantyReminder::PageHeader(const QString& organisation, const QString& title,
                                                  const QDate& today)
{
    return QStringLiteral("/n/n/c/fu0/fn\"") + kPageFont + QStringLiteral("\"/fz\"16\"") + organisation + title
           + QStringLiteral("/n/n/r/fz\"11\"打印时间：") + today.toString(QStringLiteral("yyyy-MM-dd"))
           + QStringLiteral("     /n");
}

void frm_Prt_PrintWarrantyReminder::BuildPage(const QString& sql)
{
    // Set before anything is read, so a page whose query failed also counts as built and a later
    // show does not run the query again.
    pageBuilt_ = true;
    const int cols = int(std::size(kPageColumns));
    fpSpread1->setMaxCols(cols);
    // Row 1 carries the headings; the data rows are appended below it.
    fpSpread1->setMaxRows(1);
    fpSpread1->setFontName(-1, -1, kPageFont);
    fpSpread1->setFontSize(-1, -1, 9);
    // Centred is the default of the whole sheet. The headings keep it, and the data loop sets an
    // alignment only for columns that differ.
    fpSpread1->setHAlign(-1, -1, HAlign::Center);
    fpSpread1->setVAlign(-1, -1, VAlign::Center);
    for (int c = 0; c < cols; ++c) {
        fpSpread1->setColWidth(c + 1, kPageColumns[c].width);
        fpSpread1->setText(c + 1, 1, QString::fromUtf8(kPageColumns[c].heading));
    }
    fpSpread1->setRowHeight(1, kRowHeight);

    // A failure while reading leaves the page as far as it got, without a message.
    if (MainConnection && !sql.isEmpty()) {
        Recordset rs = MainConnection->query(sql);
        if (rs.isOpen()) {
            for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
                // The sheet grows by one row per record, so the first record lands in row 2.
                const int row = fpSpread1->maxRows() + 1;
                fpSpread1->setMaxRows(row);
                for (int c = 0; c < cols; ++c) {
                    const PageColumn& pc = kPageColumns[c];
                    QString value;
                    if (!*pc.field) {
                        // The heading takes row 1, so row 2 shows number 1, row 3 number 2 and so
                        // on.
                        value = QString::number(row - 1);
                    } else {
                        const QString field = QString::fromLatin1(pc.field);
                        // A null column prints as a blank cell; a null date passes through
                        // FormatDate as empty text.
                        value = rs.isNull(field) ? QString() : rs.text(field);
                        if (pc.date)
                            value = FormatDate(value);
                    }
                    fpSpread1->setText(c + 1, row, value);
                    if (pc.align != HAlign::Center)
                        fpSpread1->setHAlign(c + 1, row, pc.align);
                }
                fpSpread1->setRowHeight(row, kRowHeight);
            }
        }
    }

    // The headings are ordinary cells of row 1, so the grid's own header strips are hidden here
    // and left out of the print below.
    fpSpread1->setColHeadersVisible(false);
    fpSpread1->setRowHeadersVisible(false);
    PrintSetup& page = fpSpread1->printSetup();
    page.printColHeaders = false;
    page.printRowHeaders = false;
    page.printBorder = false;
    // At 1440 twips to the inch, 500 is about 8.8 mm and 700 about 12.3 mm.
    page.marginLeft = Twips(500);
    page.marginTop = Twips(700);

    const QString organisation =
        LookupField(QStringLiteral("tStatus"), QStringLiteral("fStatusType"), QStringLiteral("fStatusChsName"),
                    QStringLiteral("公司名称"), MainConnection);
    // The print date follows the server's clock; the workstation's is used only when the server
    // gives no valid time.
    const std::optional<QDateTime> now = GetServerNow();
    const QDate today = now && now->isValid() ? now->date() : QDate::currentDate();
    fpSpread1->setPrintHeader(PageHeader(organisation, inPPRptTitle, today));
    // The preview gets the grid last, when rows, margins and header are all in place.
    fspview1->setGrid(fpSpread1);
}

void frm_Prt_PrintWarrantyReminder::Toolbar1_ButtonClick(const QString& keyText)
{
    const QString key = keyText.toLower();
    if (key == QLatin1String("print")) {
        printSheetCopies({.doneOverForm = true});
    } else if (key == QLatin1String("printsetup")) {
        RunPrinterDialog(printer(), this);
        // The grid is handed over again because the dialog may have changed the printer that the
        // pages are laid out for.
        fspview1->setGrid(fpSpread1);
    } else if (key == QLatin1String("exit")) {
        close();
    }
}

} // namespace temvora
