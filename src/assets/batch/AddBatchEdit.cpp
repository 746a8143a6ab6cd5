// The add-batch correction's save and its serial-number sheet.
#include "assets/batch/AddBatchEdit.h"

#include "core/DateText.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/NumberText.h"
#include "register/DepreciationMonths.h"

#include <QHash>

namespace temvora::assetbatch {

bool SaveAddBatch(Connection& conn, const AddBatchValues& values, const std::vector<AddBatchRow>& rows,
                  bool hasSerial, bool hasRemark, QString* error)
{
    const QString dateText = values.orderDate.trimmed();
    const QDate orderDate = ParseDateText(dateText);
    // Empty text is accepted and clears the stored date; only text that is present but does not
    // parse is refused, before the transaction opens.
    if (!dateText.isEmpty() && !orderDate.isValid()) {
        if (error)
            *error = IsEnglish ? QStringLiteral("\"%1\" is not a valid purchase date!").arg(dateText)
                               : QStringLiteral("购入日期“%1”不是有效的日期！").arg(dateText);
        return false;
    }
    const double money = LeadingNumber(values.money);
    const double remain = LeadingNumber(values.remain);
    const double years = LeadingNumber(values.fixYears);
    // Months and monthly depreciation are worked out once from the same numbers that are stored,
    // so every row of the batch gets matching figures.
    const int months = LifeMonths(years);
    const double monthly = CalcMonthDepreciation(money, remain, months);
    QString sql = QStringLiteral("UPDATE tAssetsStock SET fStyleID = ?, fModSpec = ?, fOrderDate = ?, fStoreSiteId = ?, "
                                 "fDepartId = ?, fFixYears = ?, fMoney = ?, fRemain = ?, fMonths = ?, "
                                 "fMonthDepreciation = ?");
    // The optional columns must be appended in the order in which the loop below adds their
    // parameters. With both there are 10 + 2 + 1 = 13 placeholders, with neither 11.
    if (hasSerial)
        sql += QStringLiteral(", fSerial = ?");
    if (hasRemark)
        sql += QStringLiteral(", fRemark = ?");
    sql += QStringLiteral(" WHERE fAssetID = ?");
    JoinedTransaction tx(conn, Transaction::Immediate);
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (!tx.isActive())
        return fail(conn.lastError());
    // A null variant stores NULL for a missing date, not an empty text.
    const QVariant date = orderDate.isValid() ? conn.dialect().dateParam(orderDate) : QVariant(QMetaType::fromType<QString>());
    for (const AddBatchRow& row : rows) {
        QVariantList params{values.styleId, values.modSpec, date, values.storeSiteId, values.departId,
                            years, money, remain, months, monthly};
        if (hasSerial)
            params << row.serial;
        if (hasRemark)
            params << row.remark;
        params << row.assetId;
        // The first row that fails ends the save without reaching commit, so the rows before it
        // are not committed either.
        if (!conn.exec(sql, params))
            return fail(conn.lastError());
    }
    if (!tx.commit())
        return fail(conn.lastError());
    return true;
}

int ApplySerialSheet(const std::vector<std::pair<QString, QString>>& sheet, const QStringList& rowBarcodes,
                     QStringList& serials)
{
    // A multi-hash, because several rows may carry the same barcode and each of them must get the
    // serial.
    QMultiHash<QString, int> rowsByBarcode;
    for (int i = 0; i < rowBarcodes.size(); ++i)
        rowsByBarcode.insert(rowBarcodes[i].trimmed(), i);
    int filled = 0;
    for (const auto& [barcode, serial] : sheet) {
        for (auto it = rowsByBarcode.constFind(barcode.trimmed()); it != rowsByBarcode.constEnd() && it.key() == barcode.trimmed(); ++it) {
            // The index comes from rowBarcodes, so serials must be at least as long as that list.
            serials[it.value()] = serial;
            // Counts writes: a barcode that stands twice in the sheet and once in the rows adds 2,
            // and the second serial remains.
            ++filled;
        }
    }
    return filled;
}

} // namespace temvora::assetbatch
