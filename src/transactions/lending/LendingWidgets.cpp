// Helpers the lending and return forms share.
#include "transactions/lending/LendingWidgets.h"

#include "core/Globals.h"
#include "core/Messages.h"
#include "core/SystemSettings.h"
#include "search/frm_Comm_PowerSearch.h"
#include "security/Rights.h"
#include "transactions/lending/LendBill.h"

#include <QComboBox>
#include <QDateEdit>

namespace temvora {

void FillKeeperNames(QComboBox* box)
{
    box->clear();
    if (!MainConnection)
        return;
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
    box->setCurrentIndex(-1);
    box->setEditText(QString());
}

QDateEdit* MakeLendDateBox(const char* name, QWidget* parent)
{
    auto* box = new QDateEdit(QDate::currentDate(), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setCalendarPopup(true);
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return box;
}

namespace {
const QDate NoLendDate(1900, 1, 1);
} // namespace

QDateEdit* MakeOptionalDateBox(const char* name, QWidget* parent)
{
    QDateEdit* box = MakeLendDateBox(name, parent);
    box->setMinimumDate(NoLendDate);
    box->setSpecialValueText(QStringLiteral(" "));
    return box;
}

QDate OptionalDate(const QDateEdit* box)
{
    return box->date() == NoLendDate ? QDate() : box->date();
}

void SetOptionalDate(QDateEdit* box, const QDate& date)
{
    box->setDate(date.isValid() ? date : NoLendDate);
}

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

QString ScanDateText(const QString& text)
{
    const QDate d = LendDateFromText(text);
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : text;
}

ScanRecords ReadFourItemScans(const QString& path)
{
    return GroupScanRecords(ReadScanItemsFile(path), 4);
}

QStringList ScanRecordBarcodes(const ScanRecords& scans)
{
    QStringList barcodes;
    barcodes.reserve(qsizetype(scans.records.size()));
    for (const QStringList& record : scans.records)
        barcodes << record.at(0).trimmed();
    return barcodes;
}

std::optional<QString> TypedBarcodeAsset(const QString& barcode, QWidget* parent)
{
    if (!MainConnection)
        return std::nullopt;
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
    ShowMessage(any.recordCount() == 0 ? QStringLiteral("无此条码！")
                                       : NotTakenText("不在权限范围内", "outside your scope", {barcode}));
    return std::nullopt;
}

QString NotTakenHead(const char* reasonsZh, const char* reasonsEn)
{
    return IsEnglish ? QStringLiteral("Not taken (%1): ").arg(QString::fromUtf8(reasonsEn))
                     : QStringLiteral("未导入（%1）：").arg(QString::fromUtf8(reasonsZh));
}

QString NotTakenText(const char* reasonsZh, const char* reasonsEn, const QStringList& barcodes)
{
    return NotTakenHead(reasonsZh, reasonsEn) + barcodes.join(QLatin1Char(','));
}

} // namespace temvora
