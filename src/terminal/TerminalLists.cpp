/*
 * Shows a list from the database in a grid and exports it as a text file for the terminal. Search
 * fills the grid and LoadOut reads the rows back from it, so the file holds what was last listed,
 * not what the conditions say by then. The file goes either into a chosen folder or into the cache
 * folder and from there over the link. All of this lives in TerminalListForm; the three dialogs at
 * the end merely hand it a TerminalListKind with their texts, report key, sort order and fields.
 */
#include "terminal/TerminalLists.h"

#include "core/Gbk.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "formkit/GridTheme.h"
#include "formkit/Theme.h"
#include "grid/SpreadGrid.h"
#include "grid/mod_SpreadGrid.h"
#include "reportdef/RptSetGrid.h"
#include "search/uclQorCommSearch.h"
#include "security/FormParts.h"
#include "terminal/FixedFields.h"
#include "terminal/Ht470.h"
#include "terminal/TerminalTransfer.h"

#include <QApplication>
#include <QFileDevice>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSaveFile>
#include <QPushButton>
#include <QVBoxLayout>

namespace temvora {

// Cell i of a row belongs to field i. With the site list's widths of 20 and 50, a line is 70 bytes
// of fields plus CR LF, 72 in all; the user list's 10 and 8 give 20.
QByteArray TerminalListBytes(const std::vector<QStringList>& rows, const std::vector<TerminalListField>& fields)
{
    QByteArray out;
    for (const QStringList& row : rows) {
        for (size_t i = 0; i < fields.size(); ++i) {
            // A row with fewer cells than fields gets blank fields for the rest, so the later
            // columns keep their position in the line.
            const QString text = int(i) < row.size() ? TerminalFieldText(row[int(i)]) : QString();
            // The text is fitted to its width before it is encoded, with the width counted in GBK
            // bytes, where a Chinese character takes two.
            out += GbkEncode(fields[i].trimmed ? FixLen(text, fields[i].width) : FixLenB(text, fields[i].width));
        }
        out += "\r\n";
    }
    return out;
}

// The description is copied into desc_, because the derived dialogs pass a temporary that is gone
// once construction ends.
TerminalListForm::TerminalListForm(const TerminalListKind& desc, QWidget* parent)
    : QDialog(parent), Pravlink1(this), desc_(desc)
{
    setObjectName(desc.formName);
    setWindowTitle(IsEnglish ? desc.captionEn : desc.captionZh);
    uclQorCommSearch1 = new uclQorCommSearch(this);
    uclQorCommSearch1->setObjectName(QStringLiteral("uclQorCommSearch1"));
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    fpSpread1 = new SpreadGrid(Frame1);
    fpSpread1->setObjectName(QStringLiteral("fpSpread1"));
    auto* frameLayout = new QVBoxLayout(Frame1);
    frameLayout->addWidget(fpSpread1);
    imgSearch = security::MakeImageButton(this, QStringLiteral("imgSearch"), security::Tr2("查询", "Search"));
    imgLoadOut = security::MakeImageButton(this, QStringLiteral("imgLoadOut"), security::Tr2("导出", "Export"));
    imgExit = security::MakeImageButton(this, QStringLiteral("imgExit"), security::Tr2("退出", "Exit"));

    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Label1 = new QLabel(IsEnglish ? desc.waitingEn : desc.waitingZh, Picture1);
    Label1->setObjectName(QStringLiteral("Label1"));
    auto* panelLayout = new QHBoxLayout(Picture1);
    panelLayout->addWidget(Label1);
    Picture1->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Picture1);
    buttons->addStretch();
    for (QPushButton* b : {imgSearch, imgLoadOut, imgExit})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(uclQorCommSearch1);
    layout->addWidget(Frame1, 1);
    layout->addLayout(buttons);

    uclQorCommSearch1->outFFInitMe(desc.reportKey);
    // This condition matches no record, so the grid is set up for the report without loading any
    // data before the first search.
    FillGridFromReportSet(*fpSpread1, desc.reportKey, QStringLiteral(" where 1=2"));
    SetFrameBackColor(Frame1);
    SetGridTheme(fpSpread1);
    SetFormBackColor(this);

    connect(imgSearch, &QPushButton::clicked, this, [this] { Search(); });
    connect(imgLoadOut, &QPushButton::clicked, this, [this] { LoadOut(); });
    connect(imgExit, &QPushButton::clicked, this, &QDialog::reject);
    resize(720, 520);
}

void TerminalListForm::Search()
{
    BoundStatement condition =
        MainConnection ? uclQorCommSearch1->conditionStatement(MainConnection->dialect()) : BoundStatement();
    // The sort clause goes after the condition and begins with a blank of its own, so the two
    // texts do not run together. It contains no placeholders, so the bound values still match.
    // Without a connection the statement consists of the sort clause alone.
    condition.text += desc_.order;
    ReportFillOptions options;
    FillGridFromReportSet(*fpSpread1, desc_.reportKey, condition, options);
}

QString TerminalListForm::filePathIn(const QString& folder) const
{
    // For the site list, the folder "D:/out" gives "D:/out/Location.txt"; an empty folder gives
    // the same file name under the HT470 cache folder.
    return (folder.isEmpty() ? Ht470CacheFolder() : folder) + QLatin1Char('/') + desc_.fileName;
}

bool TerminalListForm::WriteTerminalListFile(const QString& folder)
{
    std::vector<QStringList> rows;
    // Grid rows count from 1, so the last row is maxRows() itself.
    for (int row = 1; row <= fpSpread1->maxRows(); ++row) {
        QStringList cells;
        // Cells are collected in field order, not by grid column: columns 2 and 3 become cells 0
        // and 1, as TerminalListBytes expects.
        for (const TerminalListField& f : desc_.fields)
            cells << GetSpreadCell(*fpSpread1, f.column, row).toString();
        rows.push_back(cells);
    }
    const QString path = filePathIn(folder);
    // QSaveFile writes to a temporary file and puts it in place at commit(), so any failure before
    // that leaves an earlier export as it was.
    QSaveFile file(path);
    const QByteArray bytes = TerminalListBytes(rows, desc_.fields);
    // The steps run in this order and stop at the first failure. Comparing the count catches a
    // short write, and the permissions are narrowed to the owner before commit(), so the new file
    // does not appear under its final name with wider ones.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || !file.commit()) {
        ShowError(file.errorString().isEmpty() ? path : file.errorString() + QStringLiteral(": ") + path, QString(),
                  this);
        return false;
    }
    return true;
}

// Relies on WriteTerminalListFile having just staged the file in the cache folder, since Send is
// given the bare file name.
bool TerminalListForm::sendFile()
{
    TerminalTransfer transfer(this, &Pravlink1, strTerminal);
    // The road has to be chosen before Send.
    if (desc_.serialOnly)
        transfer.UseSerialRoad();
    const bool ok = transfer.Send({desc_.fileName});
    // After a failed link or a busy transfer the method returns without a message of its own; the
    // box below covers success and the remaining failures.
    if (transfer.linkFailed() || transfer.busy())
        return false;
    MessageRequest box;
    box.parent = this;
    box.text = ok ? (IsEnglish ? desc_.doneEn : desc_.doneZh) : security::Tr2("文件导出失败！", "Export fault!");
    ShowMessage(box);
    return ok;
}

// Override cursors are stacked, so each call with true needs a matching call with false, or the
// wait cursor stays. The events are processed here because the write that follows blocks the event
// loop, and the panel would not be painted in time.
void TerminalListForm::showPanel(bool on)
{
    Picture1->setVisible(on);
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    QApplication::processEvents();
}

void TerminalListForm::LoadOut()
{
    if (fpSpread1->maxRows() < 1) {
        // An empty file would replace the terminal's list with nothing.
        MessageRequest box;
        box.parent = this;
        box.text = security::Tr2("列表中没有数据，请先查询。", "The list is empty: search first.");
        ShowMessage(box);
        return;
    }
    // A list marked serialOnly takes the link even when strTerminal is "WinCE"; of the three
    // lists, that is the user list.
    const bool folderRoad = strTerminal == QStringLiteral("WinCE") && !desc_.serialOnly;
    if (folderRoad) {
        // This transfer serves just to ask for the folder, so it gets no link control.
        TerminalTransfer transfer(this, nullptr, strTerminal);
        const QString folder = transfer.ChooseFolder(QStringLiteral("请选择导出数据存放路径"));
        // An empty folder must not be passed on: filePathIn would take it as a request for the
        // cache folder.
        if (folder.isEmpty())
            return;
        showPanel(true);
        const bool ok = WriteTerminalListFile(folder);
        showPanel(false);
        if (ok)
            ShowMessage(QStringLiteral("导出完毕！"), AppTitle);
        return;
    }
    showPanel(true);
    // The empty folder stages the file in the cache. The panel and wait cursor are gone again
    // before sendFile starts, and nothing is sent if the write failed.
    const bool written = WriteTerminalListFile(QString());
    showPanel(false);
    if (written)
        sendFile();
}

namespace {

// departDesc starts from this record, so a change to the fields or to the English done text here
// changes the department export too.
TerminalListKind siteDesc()
{
    TerminalListKind s;
    s.formName = QStringLiteral("frm_Comm_LoadOutSite");
    s.captionZh = QStringLiteral("导出存放地点");
    s.captionEn = QStringLiteral("Export store site");
    s.waitingZh = QStringLiteral("请稍候。。。");
    s.waitingEn = QStringLiteral("Please Waitting....");
    s.reportKey = QStringLiteral("RS05000014");
    s.order = QStringLiteral(" order by fStoreSiteName ");
    s.fileName = QStringLiteral("Location.txt");
    s.fields = {{2, 20, false}, {3, 50, false}};
    s.doneZh = QStringLiteral("存放地点导出完毕!");
    s.doneEn = QStringLiteral("Export over!");
    return s;
}

TerminalListKind departDesc()
{
    // What is not overwritten below comes from the site list, notably the field layout of 20 and
    // 50 bytes.
    TerminalListKind s = siteDesc();
    s.formName = QStringLiteral("frm_Comm_LoadOutDepart");
    s.captionZh = QStringLiteral("导出部门");
    s.captionEn = QStringLiteral("Export department");
    s.waitingZh = s.waitingEn;
    s.reportKey = QStringLiteral("RS05000012");
    s.order = QStringLiteral(" order by fDepartNo ");
    s.fileName = QStringLiteral("Department.txt");
    s.doneZh = QStringLiteral("部门导出完毕!");
    return s;
}

TerminalListKind userDesc()
{
    TerminalListKind s;
    s.formName = QStringLiteral("frm_Comm_User");
    s.captionZh = QStringLiteral("导出用户表");
    s.captionEn = QStringLiteral("Export users");
    s.waitingZh = QStringLiteral("Please Waitting....");
    s.waitingEn = s.waitingZh;
    s.reportKey = QStringLiteral("RS06000004");
    s.order = QStringLiteral(" order by userid ");
    s.fileName = QStringLiteral("User.txt");
    // Unlike the sites and departments, both user fields are trimmed before they are fitted to
    // their widths.
    s.fields = {{2, 10, true}, {3, 8, true}};
    s.doneZh = QStringLiteral("用户表导出完毕!");
    s.doneEn = QStringLiteral("Export over!");
    s.serialOnly = true;
    return s;
}

} // namespace

frm_Comm_LoadOutSite::frm_Comm_LoadOutSite(QWidget* parent) : TerminalListForm(siteDesc(), parent) {}
frm_Comm_LoadOutDepart::frm_Comm_LoadOutDepart(QWidget* parent) : TerminalListForm(departDesc(), parent) {}
frm_Comm_User::frm_Comm_User(QWidget* parent) : TerminalListForm(userDesc(), parent) {}

} // namespace temvora
