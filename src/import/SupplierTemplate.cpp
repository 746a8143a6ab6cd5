// The supplier template: header table, check pass and the one-transaction import.
#include "import/SupplierTemplate.h"

#include "core/Connection.h"
#include "core/Globals.h"
#include "core/RowWriter.h"
#include "core/SerialNumbers.h"
#include "import/ImportLookups.h"
#include "import/ImportValues.h"
#include "platform/Workbook.h"

#include <QSet>
#include <QSqlQuery>

namespace temvora {

namespace {

// The values index SupplierTable and SupplierColumns, so this order must match the table's rows. A
// field added or moved here has to be added or moved there too, and SupplierHeaderCount kept in
// step.
enum SupplierField {
    SfIndex, SfType, SfNo, SfName, SfAddress, SfPhone, SfLinkMan, SfEmail, SfManufLicence, SfManufValid,
    SfSupplyLicence, SfSupplyValid, SfMedicalManuf, SfMedicalDev, SfBusinessLicence, SfBusinessValid,
    SfHealthLicence, SfHealthValid, SfProductCode, SfCompany
};

// One row of the table that drives the header search, the date tests and the insert alike.
struct SupplierHeader {
    const char* text;
    const char* column;       // "" for 序号
    int validityOf = -1;      // a validity date: the field of its licence
};

// Indexed by SupplierField. The four rows with a third value are the validity dates, each pointing
// at the licence number it depends on; the others keep -1.
const SupplierHeader SupplierTable[SupplierHeaderCount] = {
    {"序号", ""},
    {"供应商类型", "fManufType"},
    {"供应商编号", "fManufNo"},
    {"供应商名称", "fManufName"},
    {"地址", "fAddress"},
    {"联系电话", "fManufPhone"},
    {"联系人", "fManufLinkMan"},
    {"电子邮箱", "fManufEmail"},
    {"生产许可证", "fManufLicence"},
    {"生产许可证有效期", "fManufUsefullife", SfManufLicence},
    {"经营许可证", "fSupplyfLicence"},
    {"经营许可证有效期", "fSupplyUsefullife", SfSupplyLicence},
    {"医疗器械生产企业许可证", "fMedicalManufLicence"},
    {"医疗器械注册证", "fMedicalDevlicence"},
    {"营业执照证号", "fBusinessLicence"},
    {"营业执照有效期", "fBusinessUsefullife", SfBusinessLicence},
    {"卫生许可证", "fHealthLicense"},
    {"卫生许可证有效期", "fHealthUsefullife", SfHealthLicence},
    {"产品标准号", "fProductCode"},
    {"企业名称", "fCompanyName"},
};

// Column numbers start at 1 and 0 means the header was not found, so a field without a column
// reads as an empty cell.
QString supplierCell(const SheetData& sheet, const SupplierColumns& columns, int field, int sheetRow)
{
    return columns[size_t(field)] > 0 ? sheet.text(sheetRow, columns[size_t(field)]) : QString();
}

// A validity is stored only with its licence number; otherwise it is no value.
bool supplierValidityStored(const SheetData& sheet, const SupplierColumns& columns, int field, int sheetRow)
{
    // Fields that are not validity dates have -1 here and give false, which lets callers run this
    // over the whole table.
    const int licence = SupplierTable[field].validityOf;
    return licence >= 0 && !supplierCell(sheet, columns, licence, sheetRow).isEmpty() &&
           !supplierCell(sheet, columns, field, sheetRow).isEmpty();
}

// What is wrong with the firm on that sheet row ("" when the import can write
// it), with the key its result line shows. The check reports it and the import
// tests it again.
QString supplierRowFault(const SheetData& sheet, const SupplierColumns& columns, int sheetRow, QString* key)
{
    // The tests run in a fixed order and the first fault ends them, so a row reports one fault at
    // a time.
    auto text = [&](int field) { return supplierCell(sheet, columns, field, sheetRow); };
    const QString type = text(SfType);
    const QString no = text(SfNo);
    *key = no;
    if (no.isEmpty())
        return ImportEmptyCellText("'供应商编号'为空");
    if (text(SfName).isEmpty())
        return ImportEmptyCellText("'供应商名称'为空");
    *key = type;
    // For a missing or unknown type the result line shows the type text as its key; for the other
    // faults it shows the supplier number.
    if (type.isEmpty())
        return ImportEmptyCellText("'供应商类型' 为空");
    if (type != QStringLiteral("代理商") && type != QStringLiteral("生产商"))
        return Tr2("'供应商类型' 必须是'生产商'或'代理商'", "'供应商类型' must be '生产商' or '代理商'");
    *key = no;
    // Only dates that would be stored are parsed. With 营业执照证号 empty, a 营业执照有效期 of "abc" is no
    // fault, and the import writes NULL for it.
    for (int f = 0; f < SupplierHeaderCount; ++f)
        if (supplierValidityStored(sheet, columns, f, sheetRow) && !ParseImportDate(text(f)))
            return ImportNotDateText(QLatin1Char('\'') + SupplierHeaderTexts()[size_t(f)] + QLatin1Char('\''));
    return QString();
}

} // namespace

const std::array<QString, SupplierHeaderCount>& SupplierHeaderTexts()
{
    // Built once, on the first call, from the UTF-8 literals of the table; callers share the one
    // array by reference.
    static const std::array<QString, SupplierHeaderCount> texts = [] {
        std::array<QString, SupplierHeaderCount> t;
        for (int i = 0; i < SupplierHeaderCount; ++i)
            t[size_t(i)] = QString::fromUtf8(SupplierTable[i].text);
        return t;
    }();
    return texts;
}

// Missing columns or an empty sheet end the check before any row is read. Otherwise all rows are
// tested, so the user gets the faults of the whole sheet in one pass, unless the listener stops
// it.
SupplierCheck CheckSupplierSheet(const SheetData& sheet, const PassListener& listener)
{
    SupplierCheck check;
    QStringList missing;
    for (int i = 0; i < SupplierHeaderCount; ++i) {
        check.columns[size_t(i)] = sheet.headerColumn(SupplierHeaderTexts()[size_t(i)]);
        // 序号 may be absent because it is never stored; every other header is required.
        if (i != SfIndex && check.columns[size_t(i)] == 0)
            missing << SupplierHeaderTexts()[size_t(i)];
    }
    if (!missing.isEmpty()) {
        check.formatError = Tr2("缺少列：%1", "Columns missing: %1").arg(missing.join(Tr2("、", ", ")));
        return check;
    }
    // Sheet row 1 holds the headers. A rowCount of 4 gives 3 data rows, r = 1 to 3, read from
    // sheet rows 2 to 4.
    const int rows = sheet.rowCount() - 1;
    if (rows <= 0) {
        check.noData = true;
        return check;
    }
    for (int r = 1; r <= rows; ++r) {
        // Row r - 1 is reported done when row r begins, and the last row after the loop. A false
        // answer stops the check, even on that last row.
        if (listener.rowDone && r > 1 && !listener.rowDone(r - 1)) {
            check.stopped = true;
            return check;
        }
        QString key;
        const QString message = supplierRowFault(sheet, check.columns, r + 1, &key);
        if (!message.isEmpty()) {
            ++check.failedRows;
            if (listener.note)
                listener.note({r, key, message, PassNote::Failure});
        }
    }
    if (listener.rowDone && !listener.rowDone(rows)) {
        check.stopped = true;
        return check;
    }
    check.passed = check.failedRows == 0;
    return check;
}

SupplierOutcome ImportSupplierRows(Connection& conn, const SheetData& sheet, const SupplierColumns& columns,
                                   const PassListener& listener)
{
    SupplierOutcome out;
    const int rows = sheet.rowCount() - 1;
    // Every firm must pass the check's tests: a row the import cannot write is
    // never counted as imported.
    for (int r = 1; r <= rows; ++r) {
        // All rows are tested before the transaction opens, so a faulty row ends the import with
        // nothing written.
        QString key;
        if (const QString fault = supplierRowFault(sheet, columns, r + 1, &key); !fault.isEmpty()) {
            out.error = ImportRowFaultText(r + 1, fault);
            out.faultRow = r;
            out.rowFault = fault;
            return out;
        }
    }
    // The lookup of existing numbers, the drawing of ids and the inserts all run inside this
    // transaction.
    Transaction tx(conn, Transaction::Immediate);
    // Resetting the outcome drops counts and notes gathered for rows that are now rolled back.
    // Notes already passed to the listener are not withdrawn.
    auto failed = [&](const QString& error) {
        tx.rollback();
        out = SupplierOutcome();
        out.error = ImportDatabaseFaultText(error);
        return out;
    };
    if (!tx.isActive())
        return failed(conn.lastError());

    QStringList numbers;
    for (int r = 1; r <= rows; ++r)
        numbers << supplierCell(sheet, columns, SfNo, r + 1);
    // Starts with the sheet's numbers that the table already has, then also takes each new one as
    // it is met.
    QSet<QString> held;
    QString error;
    if (!SelectForValues(conn, QStringLiteral("SELECT fManufNo FROM tManufacturer WHERE fManufNo IN (%1)"), numbers,
                         QStringLiteral("?"), [&](QSqlQuery& q) { held.insert(q.value(0).toString()); }, &error))
        return failed(error);

    // Which rows are new decides how many ids are drawn, in one block.
    QVector<int> fresh;
    // The first row with a new number wins. For A1, B2, A1 with B2 in the table, fresh is {1};
    // rows 2 and 3 are skipped.
    for (int r = 1; r <= rows; ++r) {
        const QString no = numbers[r - 1];
        if (held.contains(no))
            continue;
        held.insert(no);
        fresh << r;
    }
    const QStringList ids = fresh.isEmpty() ? QStringList()
                                            : DrawSerialNos(conn, QStringLiteral("tManufacturer"), int(fresh.size()), &error);
    // A short or empty draw fails the import, since ids are paired with fresh rows by position.
    if (ids.size() != fresh.size())
        return failed(error.isEmpty() ? Tr2("无法为 tManufacturer 取得新编号", "No new number could be drawn for tManufacturer")
                                      : error);

    auto note = [&](const PassNote& n) {
        out.rows.push_back(n);
        if (listener.note)
            listener.note(n);
    };
    RowWriter writer(conn, QStringLiteral("tManufacturer"));
    const QVariant noDate(QMetaType::fromType<QString>());
    // Walks fresh and ids together. Since fresh is in ascending row order, one comparison per row
    // tells whether it is to be inserted.
    qsizetype next = 0;
    for (int r = 1; r <= rows; ++r) {
        const int sheetRow = r + 1;
        const QString no = numbers[r - 1];
        if (next < fresh.size() && fresh[next] == r) {
            QStringList cols{QStringLiteral("fManufId")};
            QVariantList values{ids[next]};
            // Starts after 序号, which has no database column.
            for (int f = SfType; f < SupplierHeaderCount; ++f) {
                cols << QLatin1String(SupplierTable[f].column);
                // Plain fields are stored as read, even when empty; only validity dates become
                // NULL.
                if (SupplierTable[f].validityOf < 0)
                    values << supplierCell(sheet, columns, f, sheetRow);
                else if (supplierValidityStored(sheet, columns, f, sheetRow))
                    values << ParseImportDate(supplierCell(sheet, columns, f, sheetRow))->toString(QStringLiteral("yyyy-MM-dd"));
                else
                    values << noDate; // no licence, or no date: NULL, as the firm editor leaves it
            }
            if (!writer.add(cols, values))
                return failed(writer.lastError());
            ++next;
            ++out.added;
            note({r, no, Tr2("完成", "Done"), PassNote::Done});
        } else {
            ++out.skipped;
            note({r, no, Tr2("供应商编号: %1已经存在数据库中!", "'供应商编号' %1 is in the database already!").arg(no),
                  PassNote::Warning});
        }
        // A stop rolls back the rows written so far and clears the counts. On the last row the
        // answer is ignored: with 3 rows, false at r = 3 still goes on to the commit.
        if (listener.rowDone && !listener.rowDone(r) && r < rows) {
            tx.rollback();
            out = SupplierOutcome();
            out.result = SupplierOutcome::Stopped;
            return out;
        }
    }
    // The flush must come before the commit, so that rows the writer still holds belong to the
    // transaction and their errors can still undo it.
    if (!writer.flush())
        return failed(writer.lastError());
    if (!tx.commit())
        return failed(conn.lastError());
    // Set only once the commit has succeeded.
    out.result = SupplierOutcome::Done;
    return out;
}

} // namespace temvora
