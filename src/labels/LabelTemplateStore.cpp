// The stored label templates.
#include "labels/LabelTemplateStore.h"

namespace temvora::labels {

QStringList AssetLabelFieldCaptions()
{
    // The position in this array is the index a template stores: "条码" is 0, "使用部门" 7, "保管人" 14,
    // "相对湿度" 20. Inserting or reordering an entry would make existing templates print a different
    // field.
    static const char* const captions[] = {
        "条码",     "序号",     "名称",     "描述",     "资产原编码", "资产分类", "规格型号",
        "使用部门", "使用部门编号", "存放地点", "存放地点编号", "资产原值", "使用年限", "入帐日期",
        "保管人",   "产权单位", "资产用途", "购置日期", "运行环境",   "温度",     "相对湿度",
    };
    QStringList out;
    for (const char* c : captions)
        out << QString::fromUtf8(c);
    // Lands at index 21, after the 21 captions.
    out << QString(); // the spare slot
    return out;
}

// Takes the text from the connection, so call it straight after the failing call. In "return
// fail(error)" it runs before the local Transaction is destroyed, so the message is read ahead of
// the rollback.
LabelTemplateStore::Result LabelTemplateStore::fail(QString* error)
{
    if (error)
        *error = conn_.lastError();
    return Result::Failed;
}

bool LabelTemplateStore::list(std::vector<LabelTemplateRow>* rows, QString* error)
{
    // Cleared before the query, so a failed call leaves an empty list and not the rows of an
    // earlier one.
    rows->clear();
    Recordset rs = conn_.query(QStringLiteral("SELECT fID, fName, fCurrent FROM tLabelDefine ORDER BY fID"));
    if (!rs.isOpen()) {
        if (error)
            *error = rs.error();
        return false;
    }
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        rows->push_back({rs.integer(QStringLiteral("fID")), rs.text(QStringLiteral("fName")),
                         rs.integer(QStringLiteral("fCurrent")) != 0});
    return true;
}

LabelTemplateStore::Result LabelTemplateStore::read(const QString& name, QString* xml, QString* error)
{
    // readOne writes the name without a null check, so it needs a target even though the caller
    // already knows the name.
    QString found;
    return readOne(QStringLiteral("SELECT fName, fDefineXml FROM tLabelDefine WHERE fName = ?"), {name}, &found, xml,
                   error);
}

// Descending key order puts the highest fID first, and readOne takes only the first row: with rows
// 3 and 7 both marked, 7 is returned.
LabelTemplateStore::Result LabelTemplateStore::readCurrent(QString* name, QString* xml, QString* error)
{
    // Should two rows ever be marked, the later one wins, as the list shows it.
    return readOne(QStringLiteral("SELECT fName, fDefineXml FROM tLabelDefine WHERE fCurrent = 1 ORDER BY fID DESC"),
                   {}, name, xml, error);
}

// Both name and xml must be non-null. They are written only on Ok; NotFound and Failed leave them
// as they were, and NotFound leaves *error untouched too.
LabelTemplateStore::Result LabelTemplateStore::readOne(const QString& sql, const QVariantList& params, QString* name,
                                                       QString* xml, QString* error)
{
    Recordset rs = conn_.query(sql, params);
    if (!rs.isOpen()) {
        if (error)
            *error = rs.error();
        return Result::Failed;
    }
    if (rs.eof())
        return Result::NotFound;
    *name = rs.text(QStringLiteral("fName"));
    *xml = rs.text(QStringLiteral("fDefineXml"));
    return Result::Ok;
}

// Counts the name first so that a duplicate gets its own result instead of a database error. Each
// return before the commit leaves the table unchanged.
LabelTemplateStore::Result LabelTemplateStore::insert(const QString& name, const QString& xml, QString* error)
{
    Transaction tx(conn_, Transaction::Immediate);
    if (!tx.isActive())
        return fail(error);
    const QVariant existing = conn_.scalar(QStringLiteral("SELECT count(*) FROM tLabelDefine WHERE fName = ?"), {name});
    // An invalid value means the count itself failed; a name not yet in use gives a valid 0.
    if (!existing.isValid())
        return fail(error);
    if (existing.toLongLong() > 0)
        return Result::Duplicate;
    if (!conn_.exec(QStringLiteral("INSERT INTO tLabelDefine (fName, fDefineXml, fCurrent) VALUES (?, ?, 0)"),
                    {name, xml}))
        return fail(error);
    if (!tx.commit())
        return fail(error);
    return Result::Ok;
}

// An UPDATE that matches no row is not an SQL error, so the affected row count is what tells a
// deleted template from a saved one. The values are bound in statement order, xml before name, the
// reverse of insert.
LabelTemplateStore::Result LabelTemplateStore::update(const QString& name, const QString& xml, QString* error)
{
    int rows = 0;
    if (!conn_.exec(QStringLiteral("UPDATE tLabelDefine SET fDefineXml = ? WHERE fName = ?"), {xml, name}, &rows))
        return fail(error);
    return rows == 0 ? Result::NotFound : Result::Ok;
}

// The SELECT comes first because a DELETE that hits no row could not tell a missing template from
// the current one.
LabelTemplateStore::Result LabelTemplateStore::remove(const QString& name, QString* error)
{
    Transaction tx(conn_, Transaction::Immediate);
    if (!tx.isActive())
        return fail(error);
    Recordset rs = conn_.query(QStringLiteral("SELECT fCurrent FROM tLabelDefine WHERE fName = ?"), {name});
    if (!rs.isOpen()) {
        if (error)
            *error = rs.error();
        return Result::Failed;
    }
    if (rs.eof())
        return Result::NotFound;
    if (rs.integer(QStringLiteral("fCurrent")) != 0)
        return Result::IsCurrent;
    int rows = 0;
    // The fCurrent condition is repeated so that the DELETE itself refuses a row that was unmarked
    // when the SELECT read it.
    if (!conn_.exec(QStringLiteral("DELETE FROM tLabelDefine WHERE fName = ? AND fCurrent = 0"), {name}, &rows))
        return fail(error);
    if (rows == 0)
        return Result::IsCurrent; // marked current in between
    if (!tx.commit())
        return fail(error);
    return Result::Ok;
}

// Clears the old mark and then sets the new one, both in one transaction. If A is current and the
// name given does not exist, A is cleared, the second UPDATE hits 0 rows, and leaving without a
// commit restores A.
LabelTemplateStore::Result LabelTemplateStore::makeCurrent(const QString& name, QString* error)
{
    Transaction tx(conn_, Transaction::Immediate);
    if (!tx.isActive())
        return fail(error);
    // No row count is taken, since having no marked template is a valid start. "<> 0" also clears
    // marks other than 1, which list and remove treat as current.
    if (!conn_.exec(QStringLiteral("UPDATE tLabelDefine SET fCurrent = 0 WHERE fCurrent <> 0")))
        return fail(error);
    int rows = 0;
    if (!conn_.exec(QStringLiteral("UPDATE tLabelDefine SET fCurrent = 1 WHERE fName = ?"), {name}, &rows))
        return fail(error);
    if (rows == 0)
        return Result::NotFound; // rolled back: the previous mark stays
    if (!tx.commit())
        return fail(error);
    return Result::Ok;
}

// Looks the table up in the database's catalogue first, because selecting from a missing table
// would be reported as an error and not as "no printer".
bool LabelTemplateStore::readCurrentPrinter(LabelPrinterVariables* printer, QString* error)
{
    // The printer table belongs to the printer settings; a database built
    // without them has no current printer.
    const QString probe = conn_.isSqlite()
                              ? QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                                               "lower(name) = 'tprinterset'")
                              : QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE "
                                               "table_schema = current_schema() AND lower(table_name) = 'tprinterset'");
    const QVariant tables = conn_.scalar(probe);
    if (!tables.isValid()) {
        if (error)
            *error = conn_.lastError();
        return false;
    }
    // Reached only once the probe has succeeded: a failed probe keeps the caller's old values,
    // while a failure of the query below leaves the fields empty.
    printer->PrintManufacturer.clear();
    printer->printerName.clear();
    printer->PrinterSpeed.clear();
    printer->PrinterDens.clear();
    if (tables.toLongLong() == 0)
        return true;
    Recordset rs = conn_.query(QStringLiteral(
        "SELECT Manufacturer, PrinterName, SpeedDefault, DarknessDefault FROM tPrinterSet WHERE fCurrent = 1"));
    if (!rs.isOpen()) {
        if (error)
            *error = rs.error();
        return false;
    }
    // No printer marked current is a success with empty fields, so callers must check the fields
    // as well as the return value.
    if (rs.eof())
        return true;
    printer->PrintManufacturer = rs.text(QStringLiteral("Manufacturer"));
    printer->printerName = rs.text(QStringLiteral("PrinterName"));
    printer->PrinterSpeed = rs.text(QStringLiteral("SpeedDefault"));
    printer->PrinterDens = rs.text(QStringLiteral("DarknessDefault"));
    return true;
}

} // namespace temvora::labels
