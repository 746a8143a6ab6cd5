// Helpers the lending and return forms share.
#include "transactions/lending/LendingWidgets.h"

#include "controls/ProgressSession.h"
#include "controls/TypedDateEdit.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "core/SystemSettings.h"
#include "search/frm_Comm_PowerSearch.h"
#include "security/FormParts.h"
#include "security/Rights.h"
#include "terminal/StockCheckListWidgets.h"
#include "transactions/common/BillEditorFrame.h"
#include "transactions/lending/LendBill.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace temvora {

using security::Tr2;

// Empties the box first, so without a connection or after a failed query it is left with no names
// rather than old ones.
void FillKeeperNames(QComboBox* box)
{
    box->clear();
    if (!MainConnection)
        return;
    // A KeeperSort of 1 orders by keeper number, any other value by name.
    const Recordset rs = MainConnection->query(SystemSettings.KeeperSort == 1
                                                   ? QStringLiteral("Select fKeeperName From tkeeper order by fKeeperNo")
                                                   : QStringLiteral("Select fKeeperName From tkeeper order by fKeeperName"));
    if (!rs.isOpen()) {
        ShowError(rs.error(), QString(), box);
        return;
    }
    QStringList names;
    for (int r = 0; r < rs.recordCount(); ++r)
        names << rs.textAt(r, 0);
    box->addItems(names);
    // Filling an empty combo box selects its first item; this and the cleared edit text leave the
    // choice open, so no keeper is entered unnoticed.
    box->setCurrentIndex(-1);
    box->setEditText(QString());
}

// Starts on the workstation's date, not the server's; ServerToday gives the latter.
QDateEdit* MakeLendDateBox(const char* name, QWidget* parent)
{
    auto* box = new TypedDateEdit(QDate::currentDate(), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setCalendarPopup(true);
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return box;
}

namespace {
// Stands for "no date" in the optional boxes. A real 1900-01-01 cannot be told apart from it and
// reads back as no date.
const QDate NoLendDate(1900, 1, 1);
} // namespace

// Qt shows the special text in place of the date while the box is at its minimum, so the minimum
// has to be exactly NoLendDate. The box still starts on today's date; call SetOptionalDate with an
// invalid date to blank it.
QDateEdit* MakeOptionalDateBox(const char* name, QWidget* parent)
{
    QDateEdit* box = MakeLendDateBox(name, parent);
    box->setMinimumDate(NoLendDate);
    // A single space, because an empty special text switches the feature off and the box would
    // show 1900-01-01.
    box->setSpecialValueText(QStringLiteral(" "));
    return box;
}

// Read optional boxes through this function; the box's own date() would give 1900-01-01 for a
// blank one.
QDate OptionalDate(const QDateEdit* box)
{
    return box->date() == NoLendDate ? QDate() : box->date();
}

void SetOptionalDate(QDateEdit* box, const QDate& date)
{
    box->setDate(date.isValid() ? date : NoLendDate);
}

// The statement must select the asset id first and the barcode second, as the pair is taken from
// columns 0 and 1. A statement that does not open, a closed picker and an empty selection all give
// nullopt.
std::optional<std::pair<QString, QString>> PickOneAsset(QWidget* parent, const QString& statement)
{
    frm_Comm_PowerSearch picker(parent);
    picker.inPPSearchString = statement;
    if (!picker.openStatement())
        return std::nullopt;
    picker.exec();
    if (!picker.selected() || picker.outPPDataSet.eof())
        return std::nullopt;
    return std::pair{picker.outPPDataSet.text(0), picker.outPPDataSet.text(1)};
}

// Brings a scanned date to the form the bill's cells use, "2024/3/5" becoming "2024-03-05". Text
// that is no date is kept as scanned, so the operator sees it and SaveLendBill can refuse it by
// barcode.
QString ScanDateText(const QString& text)
{
    const QDate d = LendDateFromText(text);
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : text;
}

// Remembers each scanned text with its converted form, so a date repeated through a scan file is
// parsed once. The result refers into that store; use it before a further call can insert another
// entry.
const QString& ScanDates::text(const QString& scanned)
{
    auto it = shown_.constFind(scanned);
    if (it == shown_.constEnd())
        it = shown_.insert(scanned, ScanDateText(scanned));
    return *it;
}

ScanRecords ReadFourItemScans(const QString& path)
{
    return ReadScanRecordsFile(path, 4);
}

// Three answers: lent, not lent, or nullopt when the query failed and the error was shown. Test
// for nullopt first, since an optional holding false still counts as true in a plain if.
std::optional<bool> IsLentOut(const QString& assetId, QWidget* parent)
{
    const QVariant open = MainConnection->scalar(
        QStringLiteral("SELECT COUNT(*) FROM tLendReport WHERE fAssetId = ? AND fReturnFlag = 0"), {assetId});
    // COUNT(*) gives a row even when nothing matches, so an invalid value can only come from a
    // failed query.
    if (!open.isValid()) {
        ShowError(MainConnection->lastError(), QString(), parent);
        return std::nullopt;
    }
    return open.toLongLong() > 0;
}

// An asset that is not in stock answers false, the same as one in use; nullopt again means a
// failed query already reported.
std::optional<bool> IsScrappedAsset(const QString& assetId, QWidget* parent)
{
    const Recordset rs =
        MainConnection->query(QStringLiteral("SELECT fUseStatus FROM tAssetsStock WHERE fAssetId = ?"), {assetId});
    if (!rs.isOpen()) {
        ShowError(rs.error(), QString(), parent);
        return std::nullopt;
    }
    return rs.recordCount() > 0 && rs.textAt(0, 0).trimmed() == QLatin1String("3");
}

// Looks up the file's distinct barcodes in one read, then walks the records in file order and
// offers each asset to take once. For records A, B, A with B unknown and A accepted: scanned is 3,
// taken 1, refused holds B, and the last record with an asset is the third.
FourItemScanRun ApplyFourItemScans(Connection& conn, const QString& path, const QString& select,
                                   const QString& condition, const FourItemTake& take)
{
    FourItemScanRun run;
    const ScanRecords scans = ReadFourItemScans(path);
    const NumberedBarcodes numbered = NumberBarcodes(scans, 0, true);
    const QStringList& distinct = numbered.distinct;
    const std::vector<qsizetype>& barcodeOf = numbered.numberOf;
    ScannedAssets assets;
    // On a failed read only readError is filled; take has not been called and the counts are still
    // 0.
    if (!assets.read(conn, select, condition, distinct)) {
        run.readError = assets.error();
        return run;
    }
    // Resolved once per distinct barcode; barcodeOf then leads from a record to its entry here
    // without another search.
    std::vector<ScannedAssets::Found> found;
    found.reserve(size_t(distinct.size()));
    for (const QString& barcode : std::as_const(distinct))
        found.push_back(assets.find(barcode));
    // Once a barcode's first record has been taken (or found its asset on the
    // bill already), the asset is on the bill: its later records need no take.
    std::vector<char> offered(size_t(assets.records()), 0);
    qsizetype lastWithAsset = -1;
    for (qsizetype i = 0; i < scans.size(); ++i) {
        ++run.scanned;
        const qsizetype number = barcodeOf[size_t(i)];
        const ScannedAssets::Found& asset = found[size_t(number)];
        if (!asset) {
            // Added per record, so an unknown barcode scanned twice is listed twice.
            run.refused << distinct.at(number);
            continue;
        }
        // Set before the repeat check, so a later record of an asset already offered still counts
        // as the last one.
        lastWithAsset = i;
        // Marked by asset and not by barcode, so two barcodes that lead to the same asset still
        // give one offer. The mark is set before take runs, so a refusal is final for this file.
        if (offered[size_t(asset.index)])
            continue;
        offered[size_t(asset.index)] = 1;
        if (take(scans.record(i), asset))
            ++run.taken;
    }
    if (lastWithAsset >= 0)
        run.lastWithAsset = scans.record(lastWithAsset);
    // A file error does not stop the run: the records that were read are applied, and the error
    // travels along with the counts.
    run.fileError = scans.error;
    return run;
}

// MainConnection must be set, as it is dereferenced here. Returns false when no file is found or
// the assets cannot be read, and done is not called in either case; otherwise the result is that
// of the closing message.
bool LoadFourItemScanFile(BillEditorFrame& form, const QString& folder, const FourItemScanFile& file,
                          const FourItemTake& take, const std::function<void(const FourItemScanRun&)>& done)
{
    const auto path = FindScanFile(folder, QLatin1String(file.name));
    if (!path)
        return false;
    ProgressSession run(&form, form.uclProgressOnlyCaption1,
                        Tr2("正在导入数据，请稍候...", "Now loading data,please wait..."));
    const FourItemScanRun scans = ApplyFourItemScans(*MainConnection, *path, file.select, file.condition, take);
    if (!scans.readError.isEmpty()) {
        ShowError(scans.readError, QString(), &form);
        return false;
    }
    // Runs before the summary is shown, so the form is already up to date behind the message.
    done(scans);
    return ShowScanLoad(scans.scanned, scans.taken, scans.refused, NotTakenHead(file.refusedZh, file.refusedEn),
                        scans.fileError, &form);
}

// Builds the barcode entry line and hands the widgets back through into. All of them are children
// of frame, which deletes them.
void MakeBarcodeLine(const BarcodeLine& into, QWidget* frame, QHBoxLayout* line, const QString& label,
                     const QString& note, const std::function<void()>& onAdd, const std::function<void()>& onPick)
{
    into.label = new QLabel(label, frame);
    into.label->setObjectName(QStringLiteral("Label5"));
    into.barcode = new QLineEdit(frame);
    into.barcode->setObjectName(QStringLiteral("txtBarcode"));
    into.add = MakeImageToolButton("imgADD", QStyle::SP_DialogApplyButton, Tr2("添加", "Add"), frame);
    into.pick = MakeImageToolButton("imgAsset", QStyle::SP_FileDialogContentsView, QStringLiteral("..."), frame);
    into.asset = new QLineEdit(frame);
    into.asset->setObjectName(QStringLiteral("txtAsset"));
    // Keeps the asset id belonging to the barcode, out of sight and outside the layout;
    // PickBarcodeInto fills it.
    into.asset->hide();
    into.note = new QLabel(note, frame);
    into.note->setObjectName(QStringLiteral("labread"));
    line->addWidget(into.label);
    line->addWidget(into.barcode, 1);
    line->addWidget(into.add);
    line->addWidget(into.pick);
    line->addWidget(into.note, 1);
    // With frame as context the connections end when it is destroyed, so whatever the callbacks
    // capture must live as long as frame does.
    QObject::connect(into.add, &QToolButton::clicked, frame, onAdd);
    QObject::connect(into.pick, &QToolButton::clicked, frame, onPick);
}

// The picker is passed in, so a caller can supply something other than a dialog. Its pair is asset
// id first, barcode second; a cancelled pick leaves both fields as they were.
void PickBarcodeInto(const OneAssetPicker& pick, QWidget* parent, const QString& statement, QLineEdit* barcode,
                     QLineEdit* asset)
{
    const auto chosen = pick(parent, statement);
    if (!chosen)
        return;
    barcode->setText(chosen->second);
    asset->setText(chosen->first);
}

// True when the text holds more than blanks; otherwise it shows the message, which must be UTF-8,
// and the caller should stop.
bool HasEntry(const QString& text, const char* message)
{
    if (!text.trimmed().isEmpty())
        return true;
    ShowMessage(QString::fromUtf8(message));
    return false;
}

// Invalid when the server's time cannot be had. Given to SaveLendBill as the entry date, an
// invalid day makes it fall back on the workstation's clock.
QDate ServerToday()
{
    const auto now = GetServerNow();
    return now ? now->date() : QDate();
}

// Writes the number into the form before closing it, so it can still be read from there; only a
// new bill is confirmed with a message.
void CloseSavedBill(QWidget* form, QLineEdit* serial, const QString& billId, bool wasNew)
{
    serial->setText(billId);
    if (wasNew)
        ShowMessage(Tr2("添加成功", "Addition is completed"));
    form->close();
}

void PrintLendingBill(QWidget* form, const QString& printForm, const QString& title, const QString& billId)
{
    // A bill gets its number when it is saved, so a blank one means there is nothing stored to
    // print yet.
    if (billId.trimmed().isEmpty())
        ShowMessage(QStringLiteral("请先保存，再打印单据！"));
    else
        OpenPrintedBill(printForm, title, billId, form);
}

// Built on the first call and kept for the whole run, so callers may hold on to the reference.
const std::vector<BillButton>& LendingTerminalButtons()
{
    static const std::vector<BillButton> buttons{{"loadout", "导出数据至HT470", ""},
                                                 {"loadin", "从采集器导入数据", ""},
                                                 {"loadoutdepart", "导出部门到采集器", ""},
                                                 {"clear", "清除采集器数据", ""}};
    return buttons;
}

// Searches within the user's scope first and repeats the search without it only when nothing was
// found. Apart from a missing connection, each nullopt has already been explained to the user, so
// callers need no message of their own.
std::optional<QString> TypedBarcodeAsset(const QString& barcode, QWidget* parent)
{
    if (!MainConnection)
        return std::nullopt;
    // Ends inside its WHERE clause so that the scope's conditions can be appended; the second
    // search uses it unchanged.
    const QString select = QStringLiteral("SELECT fAssetId FROM tAssetsStock WHERE fBarCode = ?");
    const Recordset rs = MainConnection->query(select + RestrictConditions(QString()), {barcode});
    if (!rs.isOpen()) {
        ShowError(rs.error(), QString(), parent);
        return std::nullopt;
    }
    if (rs.recordCount() > 0)
        return rs.textAt(0, 0).trimmed();
    // Whether the barcode is unknown or only outside the scope decides the message.
    const Recordset any = MainConnection->query(select, {barcode});
    if (!any.isOpen()) {
        ShowError(any.error(), QString(), parent);
        return std::nullopt;
    }
    // No row even without the scope means the barcode is unknown; a row means it exists but lies
    // outside what this user may see.
    ShowMessage(any.recordCount() == 0 ? QStringLiteral("无此条码！")
                                       : NotTakenText("不在权限范围内", "outside your scope", {barcode}));
    return std::nullopt;
}

} // namespace temvora
