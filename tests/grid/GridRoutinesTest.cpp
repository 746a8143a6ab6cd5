// The grid routines: lookups, writing a row into a record, copies and the three
// workbook exports (read back with openpyxl).
#include "MessageRecorder.h"
#include "OutsideReaders.h"

#include "core/Globals.h"
#include "grid/GridWorkbookExport.h"
#include "grid/RecordBuffer.h"
#include "grid/SaveFileDialog.h"
#include "grid/SpreadGrid.h"
#include "grid/mod_SpreadGrid.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace temvora;
using temvora::test::MessageRecorder;
using temvora::test::ReadWorkbook;

namespace {

// A list grid laid out as the definitions lay it out: ids, header flags, captions.
void layOut(SpreadGrid& g)
{
    struct Col { const char* id; int flag; const char* caption; };
    // Two columns are there to be passed over when a row is written to a record: dfModSpec has
    // flag 0, and "x" has a one-letter id although its flag is 1.
    const Col cols[] = {{"dfAssetId", 1, "资产ID"}, {"dfBarCode", 1, "条码"}, {"dfModSpec", 0, "资产名称"},
                        {"dfMoney", 1, "金额"}, {"x", 1, "短ID"}};
    g.setMaxCols(5);
    // Grid columns count from 1 and the arrays from 0, hence the c - 1.
    for (int c = 1; c <= 5; ++c) {
        g.setColId(c, QString::fromUtf8(cols[c - 1].id));
        g.setHeaderFlag(c, cols[c - 1].flag);
        g.setHeaderText(c, QString::fromUtf8(cols[c - 1].caption));
    }
    g.setMaxRows(2);
    const QStringList row1 = {"A1", "B0001", "打印机", "1200.50", "q"};
    // The money of row 2 is no number on purpose. The record writer must refuse it, and the export
    // must keep it as text.
    const QStringList row2 = {"A2", "B0002", "桌子", "abc", "r"};
    for (int c = 1; c <= 5; ++c) {
        g.setText(c, 1, row1[c - 1]);
        g.setText(c, 2, row2[c - 1]);
    }
}

// The fields carry the column ids without their leading d: dfMoney is written to fMoney. There is
// no field for the column "x", and fMoney is the one field that takes numbers.
RecordBuffer assetRecord()
{
    RecordBuffer rec;
    rec.addField(QStringLiteral("fAssetId"), RecordBuffer::FieldKind::Text);
    rec.addField(QStringLiteral("fBarCode"), RecordBuffer::FieldKind::Text);
    rec.addField(QStringLiteral("fModSpec"), RecordBuffer::FieldKind::Text);
    rec.addField(QStringLiteral("fMoney"), RecordBuffer::FieldKind::Number);
    return rec;
}

// Answers the save dialog with a path (or a cancel) and remembers the request.
class SaveAnswer {
public:
    explicit SaveAnswer(std::optional<QString> path)
    {
        // setHandler() hands back the handler it replaces, which is kept for the destructor. The
        // new one captures this, so the object must stay where it is for as long as the handler is
        // installed.
        previous_ = SaveFileDialog::setHandler([this, path](const SaveFileRequest& r) {
            requests.push_back(r);
            return path;
        });
    }
    // Puts the earlier handler back, also when an ASSERT leaves the test early. Objects on the
    // stack die in reverse order, so nested answers unwind correctly.
    ~SaveAnswer() { SaveFileDialog::setHandler(previous_); }
    std::vector<SaveFileRequest> requests;

private:
    SaveFileDialog::Handler previous_;
};

// The row counts from 0 and includes caption rows: with one caption row, the first data row is 1.
// Cells are objects, of which this takes the value "v"; their type is under "t".
QJsonArray rowValues(const QJsonObject& book, int row)
{
    QJsonArray out;
    for (const QJsonValue& cell : book[QStringLiteral("rows")].toArray()[row].toArray())
        out.append(cell.toObject()[QStringLiteral("v")]);
    return out;
}

} // namespace

TEST(GridRoutines, FindSpreadColByIdMatchesTrimmedWithoutCaseAndLeavesTheCursor)
{
    SpreadGrid g;
    layOut(g);
    // Columns 2 and 5 now share an id, and the search must give the later one, 5.
    g.setColId(5, QStringLiteral("dfBarCode"));   // a second column of one id
    // Row 2, column 1 is neither of the columns 5 and 3 found first, so a search that moved the
    // cursor would show.
    g.setRow(2);
    g.setCol(1);
    struct Case { const char* id; int want; };
    const Case cases[] = {{"DFBARCODE ", 5}, {"dfmodspec", 3}, {" dfAssetId", 1}, {"dfNothing", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(FindSpreadColByID(g, QString::fromUtf8(c.id)), c.want) << c.id;
    EXPECT_EQ(g.row(), 2);
    EXPECT_EQ(g.col(), 1);
}

TEST(GridRoutines, FindSpreadRowByValueIsExactAndPassesHiddenRows)
{
    SpreadGrid g;
    layOut(g);
    g.setMaxRows(4);
    // Row 3 repeats the text of row 1, which is hidden next, so the search has a visible match to
    // go on to.
    g.setText(2, 3, QStringLiteral("B0001"));
    g.setRowHidden(1, true);
    struct Case { const char* text; bool found; int row; };
    const Case cases[] = {
        {"B0001", true, 3},      // row 1 holds it too, but is hidden
        {"b0001", false, 99},    // case counts
        {"B0002 ", false, 99},   // so does a trailing blank
        {"B0002", true, 2},
    };
    for (const Case& c : cases) {
        // Starts at a value no row has. A search that finds nothing must leave the caller's
        // variable alone, so 99 has to come back.
        int row = 99;
        EXPECT_EQ(FindSpreadRowByValue(g, 2, QString::fromUtf8(c.text), row), c.found) << c.text;
        EXPECT_EQ(row, c.row) << c.text;
    }
}

TEST(GridRoutines, SetSpreadToRsWritesFlaggedColumnsOnly)
{
    SpreadGrid g;
    layOut(g);
    RecordBuffer rec = assetRecord();
    // Set up before the call, so that any message box it raised would be counted.
    MessageRecorder boxes;
    ASSERT_TRUE(SetSpreadToRs(g, 1, rec));
    EXPECT_EQ(rec.value(QStringLiteral("fAssetId")).toString(), QStringLiteral("A1"));   // column 1 is always flagged
    EXPECT_EQ(rec.value(QStringLiteral("fBarCode")).toString(), QStringLiteral("B0001"));
    EXPECT_FALSE(rec.isAssigned(QStringLiteral("fModSpec")));   // flag 0, although the field exists
    EXPECT_DOUBLE_EQ(rec.value(QStringLiteral("fMoney")).toDouble(), 1200.5);
    EXPECT_EQ(boxes.count(), 0);   // the one-letter id "x" is passed over
}

TEST(GridRoutines, SetSpreadToRsRefusesTheWholeRowOnABadCell)
{
    SpreadGrid g;
    layOut(g);
    struct Case {
        int row;
        bool dropMoneyField;
        const char* shows;
    };
    const Case cases[] = {
        {2, false, "FieldName = fMoney,CellText=abc"},   // a text the number column cannot hold
        {1, true, "FieldName = fMoney,CellText=1200.50"}, // a field the record does not have
    };
    for (const Case& c : cases) {
        RecordBuffer rec;
        // The id and the bar code come before the money column and fit their fields. Had the
        // routine written as it went, they would be assigned by the time it met the bad cell, and
        // the last check would fail. fModSpec is missing here, which raises no message because its
        // column has flag 0.
        rec.addField(QStringLiteral("fAssetId"), RecordBuffer::FieldKind::Text);
        rec.addField(QStringLiteral("fBarCode"), RecordBuffer::FieldKind::Text);
        if (!c.dropMoneyField)
            rec.addField(QStringLiteral("fMoney"), RecordBuffer::FieldKind::Number);
        MessageRecorder boxes;
        EXPECT_FALSE(SetSpreadToRs(g, c.row, rec));
        // One box for the row, naming the field and the cell's text.
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.shown[0].title, QStringLiteral("FunctionName:SetSpreadToRs"));
        EXPECT_TRUE(boxes.contains(QString::fromUtf8(c.shows))) << boxes.texts().join(u'|').toStdString();
        EXPECT_TRUE(rec.assignedFields().isEmpty());   // nothing half-written
    }
}

TEST(GridRoutines, CopySpreadGivesTheTargetTheSourcesShape)
{
    SpreadGrid source;
    layOut(source);
    source.setColHeaderRows(2);
    source.setText(0, SpreadHeader, QStringLiteral("SN"));
    // Width 0 is how a column is hidden; the target must report column 3 as hidden after the copy.
    source.setColWidth(3, 0);
    SpreadGrid target;
    // The target starts out larger than the source, so the copy has to shrink it to 5 columns and
    // 2 rows, not merely fill it.
    target.setMaxCols(9);
    target.setMaxRows(20);
    // The number format and the operation mode belong to the target and must outlast the copy. The
    // source's text 1200.50 is therefore shown as 1,200.50.
    target.setTypeNumber(4, -1, 2, true);
    target.setOperationMode(OperationMode::SingleSelect);
    ASSERT_TRUE(CopySpread(source, target));
    EXPECT_EQ(target.maxCols(), 5);
    EXPECT_EQ(target.maxRows(), 2);
    EXPECT_EQ(target.colHeaderRows(), 2);
    // Text set at SpreadHeader in the source is read here at row 0 of the target.
    EXPECT_EQ(target.getText(0, 0), QStringLiteral("SN"));
    EXPECT_EQ(target.getText(2, 0), QStringLiteral("条码"));
    EXPECT_EQ(target.displayText(4, 1), QStringLiteral("1,200.50"));   // the target's own number format
    EXPECT_TRUE(target.colHidden(3));
    EXPECT_EQ(target.operationMode(), OperationMode::SingleSelect);
}

TEST(GridRoutines, CellCompareAndCellCopy)
{
    SpreadGrid g;
    layOut(g);
    // Makes columns 2 and 3 equal in row 1 and leaves them different in row 2.
    g.setText(3, 1, QStringLiteral("B0001"));
    // These routines take the row first and then the two columns, while getText() and setText()
    // take the column first.
    EXPECT_TRUE(SpreadCellsEqual(g, 1, 2, 3));
    EXPECT_FALSE(SpreadCellsEqual(g, 2, 2, 3));
    // A row the grid does not have compares as not equal.
    EXPECT_FALSE(SpreadCellsEqual(g, 9, 2, 3));
    ASSERT_TRUE(CopySpreadCell(g, 2, 2, 3));
    EXPECT_EQ(g.getText(3, 2), QStringLiteral("B0002"));
    // Column 77 does not exist, so the copy reports failure.
    EXPECT_FALSE(CopySpreadCell(g, 2, 2, 77));
}

TEST(GridRoutines, CopySpreadViaFileTurnsHeaderRowsIntoDataRows)
{
    SpreadGrid source;
    layOut(source);
    SpreadGrid target;
    target.setOperationMode(OperationMode::SingleSelect);
    ASSERT_TRUE(CopySpreadViaFile(source, target, true));
    // One header row and two data rows make three; the captions are now the ordinary texts of row
    // 1.
    EXPECT_EQ(target.maxRows(), 3);
    EXPECT_EQ(target.getText(2, 1), QStringLiteral("条码"));
    EXPECT_EQ(target.getText(2, 2), QStringLiteral("B0001"));
    // Unlike CopySpread, this way does not keep the target's operation mode: SingleSelect is back
    // to Normal.
    EXPECT_EQ(target.operationMode(), OperationMode::Normal);
}

TEST(GridRoutines, ExportWritesCaptionsOnceAndNumbersAsNumbers)
{
    QTemporaryDir dir;
    SpreadGrid g;
    layOut(g);
    // A second header row, so the sheet must begin with two caption rows and its data start at
    // index 2.
    g.setColHeaderRows(2);
    g.setText(2, SpreadHeader + 1, QStringLiteral("下行"));
    g.setTypeNumber(4, -1, 2);
    // Hides the first column. It is still exported, but as a hidden column, "A" in the sheet.
    g.setColWidth(1, 0);
    const QString path = dir.filePath(QStringLiteral("list"));   // the suffix comes from the filter
    SaveAnswer answer(path);
    MessageRecorder boxes;
    ASSERT_TRUE(ExportSpreadToExcel(g, true));
    EXPECT_EQ(boxes.texts(), QStringList{"导出成功！"});
    ASSERT_EQ(answer.requests.size(), 1u);
    EXPECT_EQ(answer.requests[0].filters, (QStringList{"所有文件 (*.*)", "Excel 文件(*.xlsx)"}));
    // selectedFilter counts from 0 into the filters, so the Excel type is offered first although
    // it is listed second.
    EXPECT_EQ(answer.requests[0].filters.value(answer.requests[0].selectedFilter), QStringLiteral("Excel 文件(*.xlsx)"));
    EXPECT_FALSE(answer.requests[0].filters.join(u' ').contains(QStringLiteral(".bat")));

    QString error;
    const QJsonObject book = ReadWorkbook(path + QStringLiteral(".xlsx"), &error);
    ASSERT_FALSE(book.isEmpty()) << error.toStdString();
    EXPECT_EQ(book[QStringLiteral("sheets")].toArray().first().toString(), QStringLiteral("Export01"));
    const QJsonArray rows = book[QStringLiteral("rows")].toArray();
    ASSERT_EQ(rows.size(), 4);   // two caption rows, two data rows
    EXPECT_EQ(rowValues(book, 0)[1].toString(), QStringLiteral("条码"));
    EXPECT_EQ(rowValues(book, 1)[1].toString(), QStringLiteral("下行"));
    EXPECT_EQ(rowValues(book, 2)[1].toString(), QStringLiteral("B0001"));
    EXPECT_DOUBLE_EQ(rowValues(book, 2)[3].toDouble(), 1200.5);
    // The type is checked as well as the value: a text "1200.50" in the cell would not add up in a
    // sheet.
    EXPECT_EQ(rows[2].toArray()[3].toObject()[QStringLiteral("t")].toString(), QStringLiteral("float"));
    EXPECT_EQ(rowValues(book, 3)[3].toString(), QStringLiteral("abc"));   // not a number: stays text
    EXPECT_EQ(book[QStringLiteral("hidden_cols")].toArray().first().toString(), QStringLiteral("A"));
}

TEST(GridRoutines, ExportOfAGridWithoutRowsWritesTheCaptionRow)
{
    QTemporaryDir dir;
    SpreadGrid g;
    layOut(g);
    g.setMaxRows(0);
    // This name has its suffix already; the workbook is read back under exactly this path, so no
    // second suffix may be added.
    const QString path = dir.filePath(QStringLiteral("empty.xlsx"));
    SaveAnswer answer(path);
    MessageRecorder boxes;
    ASSERT_TRUE(ExportSpreadToExcel(g, true));
    const QJsonObject book = ReadWorkbook(path);
    // One row is left, the captions; index 4 is the fifth column's.
    ASSERT_EQ(book[QStringLiteral("rows")].toArray().size(), 1);
    EXPECT_EQ(rowValues(book, 0)[4].toString(), QStringLiteral("短ID"));
}

TEST(GridRoutines, ACancelledDialogShowsNothingAndAFailedExportSaysSo)
{
    SpreadGrid g;
    layOut(g);
    {
        // The block ends this answer and its recorder before the next pair is set up. No path
        // means the dialog was cancelled, and all three exports must ask once and then stay
        // silent.
        SaveAnswer cancel(std::nullopt);
        MessageRecorder boxes;
        EXPECT_FALSE(ExportSpreadToExcel(g, true));
        ExportSpreadToExcelNoLog(g);
        ExportSpreadToExcelConfirm(g);
        EXPECT_EQ(boxes.count(), 0);
        EXPECT_EQ(cancel.requests.size(), 3u);
    }
    QTemporaryDir dir;
    // The folder does not exist, so the dialog gives a path but writing to it fails.
    SaveAnswer nowhere(dir.filePath(QStringLiteral("no/such/folder/x.xlsx")));
    MessageRecorder boxes;
    EXPECT_FALSE(ExportSpreadToExcel(g, true));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.contains(QStringLiteral("导出不成功！")));
    EXPECT_FALSE(boxes.contains(QStringLiteral("导出成功！")));
    // Emptied so that the count below covers the second export alone.
    boxes.clear();
    ExportSpreadToExcelNoLog(g);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_FALSE(boxes.contains(QStringLiteral("导出成功！")));
}

TEST(GridRoutines, TheConfirmingExportAsksBeforeReplacingAFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.xlsx"));
    {
        // The block closes the file, so its text is on disk before the export looks at the path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old content");
    }
    SpreadGrid g;
    layOut(g);
    SaveAnswer answer(path);
    {
        MessageRecorder boxes;
        // Answers are queued before the export that will ask. After a No the question is the only
        // box, and the old content must still be there.
        boxes.answers.push_back(MsgResult::No);
        ExportSpreadToExcelConfirm(g);
        EXPECT_EQ(boxes.texts(), QStringList{"文件已存在，是否覆盖？"});
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("old content"));
    }
    MessageRecorder boxes;
    boxes.answers.push_back(MsgResult::Yes);
    ExportSpreadToExcelConfirm(g);
    EXPECT_EQ(boxes.texts(), (QStringList{"文件已存在，是否覆盖？", "导出成功！"}));
    // Row 1 is the first data row after the captions, and index 2 its third column.
    EXPECT_EQ(rowValues(ReadWorkbook(path), 1)[2].toString(), QStringLiteral("打印机"));
    EXPECT_EQ(answer.requests.back().filters, QStringList{"Excel 文件(*.xlsx)"});
    // The English run names the types in English.
    IsEnglish = true;
    // The file from the run before is still there, so this export asks again and needs its own
    // answer.
    boxes.answers.push_back(MsgResult::Yes);
    ExportSpreadToExcelConfirm(g);
    // IsEnglish is global, so it must be set back or later tests would get English texts.
    IsEnglish = false;
    EXPECT_EQ(answer.requests.back().filters, QStringList{"Excel Files(*.xlsx)"});
}

// The dialog saw the name without its suffix, so it could not ask: the suffix
// added after it names an existing file, and the export asks before replacing it.
TEST(GridRoutines, ANameWithoutItsSuffixAsksBeforeReplacingTheFileItNames)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.xlsx"));
    SpreadGrid g;
    layOut(g);
    // The dialog answers "old"; the export adds .xlsx and so arrives at the existing old.xlsx.
    SaveAnswer answer(dir.filePath(QStringLiteral("old")));
    struct Case {
        bool english;
        MsgResult answer;
        const char* question;
    };
    for (const Case& c : {Case{false, MsgResult::No, "文件已存在，是否覆盖？"},
                          Case{true, MsgResult::No, "File is exist, overwrite?"},
                          Case{false, MsgResult::Yes, "文件已存在，是否覆盖？"}}) {
        SCOPED_TRACE(c.question);
        {
            // Written afresh in each round, so that every case starts from the same old content
            // whatever the round before left.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("old content");
        }
        IsEnglish = c.english;
        MessageRecorder boxes;
        boxes.answers.push_back(c.answer);
        EXPECT_EQ(ExportSpreadToExcel(g, true), c.answer == MsgResult::Yes);
        // Set back before the first ASSERT, which could leave the test and pass the English
        // setting on.
        IsEnglish = false;
        // At least one box and not exactly one, because an export answered with Yes may go on to
        // report its result. A No allows just the question.
        ASSERT_GE(boxes.count(), 1);
        EXPECT_EQ(boxes.texts()[0], QString::fromUtf8(c.question));
        EXPECT_EQ(boxes.shown[0].buttons, MsgButtons::YesNo);
        if (c.answer == MsgResult::Yes) {
            EXPECT_EQ(rowValues(ReadWorkbook(path), 1)[2].toString(), QStringLiteral("打印机"));
        } else {
            EXPECT_EQ(boxes.count(), 1);
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), QByteArray("old content"));
        }
    }
}

// A grid filled from SQLite holds its dates as ISO text; the workbook gets dates,
// by the same rule the query export follows, and other texts stay texts.
TEST(GridRoutines, TheGridExportWritesIsoDateTextsAsDates)
{
    QTemporaryDir dir;
    SpreadModel m;
    m.setMaxCols(1);
    // The third text has the shape of a date, but February has no 30th day. The fourth contains a
    // date that does not start the text. Neither may be turned into one.
    const QStringList texts = {"2024-03-05", "2024-03-05 14:25:37", "2024-02-30", "B2024-03-05", "备注"};
    m.setMaxRows(int(texts.size()));
    for (int r = 0; r < texts.size(); ++r)
        m.setText(1, r + 1, texts[r]);
    const QString path = dir.filePath(QStringLiteral("dates.xlsx"));
    QString error;
    ASSERT_TRUE(GridWorkbookExport::save(m, path, QStringLiteral("Export01"), false, &error)) << error.toStdString();
    const QJsonObject book = ReadWorkbook(path, &error);
    ASSERT_FALSE(book.isEmpty()) << error.toStdString();
    const QJsonArray rows = book[QStringLiteral("rows")].toArray();
    // The sheet has exactly as many rows as there are texts: no caption row is written here, so
    // row r of the sheet is texts[r].
    ASSERT_EQ(rows.size(), texts.size());
    auto type = [&](int r) { return rows[r].toArray()[0].toObject()[QStringLiteral("t")].toString(); };
    EXPECT_EQ(type(0), QStringLiteral("datetime"));
    EXPECT_EQ(type(1), QStringLiteral("datetime"));
    // The time of day must come through along with the date.
    EXPECT_TRUE(rows[1].toArray()[0].toObject()[QStringLiteral("v")].toString().contains(QStringLiteral("14:25:37")));
    for (int r : {2, 3, 4})
        EXPECT_EQ(rowValues(book, r)[0].toString(), texts[r]) << r;   // no date: the text as it was
}
