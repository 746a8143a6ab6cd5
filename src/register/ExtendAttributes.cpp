/*
 * Builds the attribute grid of an asset category, moves its values to and from an asset record,
 * and fills the forms' code lists. LoadExtendAttributes must come first: it stores each row's slot
 * as the tag of the value cell, and the two record functions read that tag back to learn which
 * field a row belongs to. Both check the slot before using it and stop at the first bad one. The
 * combo fillers share nothing with the grid.
 */
#include "register/ExtendAttributes.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "grid/SpreadGrid.h"

#include <QComboBox>
#include <QRegularExpression>
#include <QWidget>

namespace temvora {

bool IsExtendSlot(const QString& slot)
{
    // The number must have two digits from 01 to 30, so "fExtend07" passes while "fExtend7",
    // "fExtend00" and "fExtend31" do not.
    static const QRegularExpression re(QStringLiteral("^fextend(0[1-9]|[12][0-9]|30)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(slot.trimmed()).hasMatch();
}

namespace {

void layOut(SpreadGrid* grid)
{
    grid->setMaxRows(0);
    grid->setMaxCols(2);
    grid->setColWidth(0, 16);
    grid->setColWidth(1, 15);
    grid->setColWidth(2, 0);
    grid->setHeaderText(0, IsEnglish ? QStringLiteral("Property Name") : QStringLiteral("属性名"));
    grid->setHeaderText(1, IsEnglish ? QStringLiteral("Value") : QStringLiteral("值"));
    grid->setHeaderText(2, QString());
}

// Selects column 1 of the row before reading the tag and does not restore the earlier position, so
// callers must not rely on the grid's current cell afterwards.
QString slotOf(SpreadGrid* grid, int row)
{
    grid->setCol(1);
    grid->setRow(row);
    return grid->cellTag().trimmed();
}

// Always returns false, so a caller can set the message and leave in one return statement.
bool badSlot(const QString& slot, QString* error)
{
    if (error)
        *error = (IsEnglish ? QStringLiteral("Not an extension attribute column: ")
                            : QStringLiteral("不是扩展属性列："))
                 + slot;
    return false;
}

} // namespace

bool LoadExtendAttributes(const QString& styleId, SpreadGrid* grid)
{
    if (!grid)
        return false;
    const QString path = GetFieldValue(styleId, QStringLiteral("fStyleID"), QStringLiteral("fParentIDPath"),
                                       QStringLiteral("tStyle"), MainConnection, false);
    // The last part of the dotted path is the id whose attributes are read: "1.4.12" looks up
    // "12". A path without a dot, an empty one included, ends below with just the headers.
    const QStringList parts = path.split(QLatin1Char('.'));
    // Done before the early return, so rows of a previously shown category do not stay behind.
    layOut(grid);
    if (parts.size() < 2)
        return true;
    const Recordset rs = OpenRecordset(
        QStringLiteral("SELECT fExtendDscp, fExtendVal FROM tStyleExtendDscp WHERE fStyleID = ? ORDER BY fid"),
        {parts.last()});
    if (!rs.isOpen())
        return false;
    grid->setMaxRows(rs.recordCount());
    for (int i = 0; i < rs.recordCount(); ++i) {
        // Record rows count from 0, grid rows from 1, since row 0 holds the headers.
        const int row = i + 1;
        const QString slot = rs.textAt(i, 1);
        grid->setText(0, row, rs.textAt(i, 0));
        grid->setCol(1);
        grid->setRow(row);
        grid->setCellTag(slot);
        grid->setText(2, row, slot);
    }
    return true;
}

bool SaveExtendGridToRecord(cls_Bus_AssetsStockPro& record, SpreadGrid* grid, QString* error)
{
    // A null grid or one without rows skips the loop and counts as success.
    for (int row = 1; grid && row <= grid->maxRows(); ++row) {
        const QString slot = slotOf(grid, row);
        if (!IsExtendSlot(slot))
            return badSlot(slot, error);
        // The slot keeps its stored letter case in the field name, for example "dfExtend07".
        record.SetValue(QStringLiteral("d") + slot, grid->getText(1, row));
    }
    return true;
}

bool LoadRecordToExtendGrid(const cls_Bus_AssetsStockPro& record, SpreadGrid* grid, QString* error)
{
    for (int row = 1; grid && row <= grid->maxRows(); ++row) {
        const QString slot = slotOf(grid, row);
        if (!IsExtendSlot(slot))
            return badSlot(slot, error);
        grid->setText(1, row, record.Value(QStringLiteral("d") + slot).toString());
    }
    return true;
}

bool FillPurchaseModeCombos(QWidget* form)
{
    if (!form)
        return false;
    auto* names = form->findChild<QComboBox*>(QStringLiteral("cmbfPurchaseModeName"));
    auto* ids = form->findChild<QComboBox*>(QStringLiteral("cmbfPurchaseId"));
    auto* trade = form->findChild<QComboBox*>(QStringLiteral("cmbfTradeType"));
    // Read before either combo is cleared, so a failed query leaves their present entries in
    // place.
    const Recordset rs = OpenRecordset(QStringLiteral("SELECT fPurchaseModeID, fPurchaseModeName FROM tPurchaseMode"));
    if (!rs.isOpen())
        return false;
    if (names)
        names->clear();
    if (ids)
        ids->clear();
    for (int i = 0; i < rs.recordCount(); ++i) {
        if (names)
            names->addItem(rs.textAt(i, 1));
        if (ids)
            ids->addItem(rs.textAt(i, 0));
    }
    if (trade)
        trade->addItems({QString(), QStringLiteral("内贸"), QStringLiteral("外贸")});
    return true;
}

bool FillMainTitleCombo(QComboBox* combo, Connection& connection)
{
    if (!combo)
        return false;
    // Cleared before the query, so after a failure the combo is empty rather than showing old
    // titles.
    combo->clear();
    const Recordset rs = connection.query(QStringLiteral("SELECT fMainTitle FROM v_CheckMainTitle"));
    if (!rs.isOpen()) {
        ShowError(rs.error());
        return false;
    }
    for (int i = 0; i < rs.recordCount(); ++i)
        combo->addItem(rs.textAt(i, 0));
    return true;
}

} // namespace temvora
