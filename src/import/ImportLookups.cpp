// The lookup-or-create family: one routine for every table, the tables as data.
#include "import/ImportLookups.h"

#include "core/DateText.h"
#include "core/Gbk.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/SerialNumbers.h"
#include "import/ImportValues.h"
#include "platform/Workbook.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace temvora {

// One lookup table as data: findByName and findOrCreate build their SQL from these fields, so
// another plain table needs only one more constant. The constants below fill the fields by
// position, so a field inserted in the middle shifts the meaning of every value after it.
struct ImportLookups::Kind {
    // The table and column names are pasted into the SQL text rather than bound, so they have to
    // stay fixed names from the code and never come from a sheet.
    const char* table;
    const char* idColumn;
    const char* nameColumn;
    const char* numberColumn;
    bool tree = false;      // top-level node: fParentID "A", fParentIDPath "A."
    bool shortName = false; // fShortName from the name
    bool remark = false;    // fRemark ""
    const char* typeColumn = nullptr;
};

namespace {

using Kind = ImportLookups::Kind;

const Kind KeeperKind{"tKeeper", "fKeepID", "fKeeperName", "fKeeperNo"};
const Kind UseKind{"tUseOfAsset", "fUseOfAssetId", "fUseOfAssetName", "fUseOfAssetNo"};
const Kind StatusKind{"tAssetStatus", "fAssetStatusId", "fAssetStatusName", "fAssetStatusNo"};
const Kind PurchaseKind{"tPurchaseMode", "fPurchaseModeID", "fPurchaseModeName", "fPurchaseModeNo"};
// Suppliers and manufacturers share this table, so a name first stored through one of them is
// found by the other and gets no second row.
const Kind FirmKind{"tManufacturer", "fManufId", "fManufName", "fManufNo", false, false, false, "fManufType"};
const Kind DepartmentKind{"tDepartment", "fDepartID", "fDepartName", "fDepartNo", true, true};
// The three flags are tree, shortName and remark in that order: a site is a top-level node with a
// remark and no short name.
const Kind SiteKind{"tStoreSite", "fStoreID", "fStoreSiteName", "fStoreSiteNo", true, false, true};
const Kind RightKind{"tPropertyRight", "fPropertyRightID", "fPropertyRightName", "fPropertyRightNo", true, true};
// Serves findByName only. Categories carry barcode columns that findOrCreate does not know, so
// createStyle inserts them.
const Kind StyleKind{"tStyle", "fStyleID", "fStyleName", "fStyleNo"};

QString L(const char* s)
{
    return QString::fromLatin1(s);
}

} // namespace

ImportLookups::ImportLookups(Connection& conn, const QString& assetStyle) : conn_(conn), assetStyle_(assetStyle) {}

// Always returns false, so a bool method can return it directly. A method returning
// std::optional<bool> must not: the false would become a real answer instead of nullopt, which is
// why IsBarcodeInUse calls it and returns nullopt separately.
bool ImportLookups::fail(const QString& error)
{
    lastError_ = error;
    return false;
}

std::optional<QString> ImportLookups::newId(const QString& key)
{
    QString error;
    // An empty id counts as failure even when no error text came with it; the message then names
    // the key, so lastError_ is never left blank for it.
    const QString id = GetNextSerialNo(conn_, key, true, &error);
    if (id.isEmpty()) {
        fail(error.isEmpty() ? Tr2("无法为 %1 取得新编号", "No new number could be drawn for %1").arg(key) : error);
        return std::nullopt;
    }
    return id;
}

// Three answers that callers must keep apart: nullopt when the query failed, an empty string when
// no row has the name, otherwise the id.
std::optional<QString> ImportLookups::findByName(const Kind& kind, const QString& name)
{
    // The separator keeps table and name apart in the one cache shared by all tables. The name is
    // lowered to match the case-blind comparison in the query, so "Abc" and "ABC" share an entry.
    const QString cacheKey = L(kind.table) + QChar(0x1F) + name.toLower();
    const auto hit = known_.constFind(cacheKey);
    if (hit != known_.cend())
        return *hit;
    // When several rows bear the same name, the order with the limit picks the lowest id, so
    // repeated imports settle on the same row.
    const QVariant id = conn_.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE lower(%3) = lower(?) ORDER BY %1")
                                             .arg(L(kind.idColumn), L(kind.table), L(kind.nameColumn)) +
                                         conn_.dialect().limit(1),
                                     {name});
    if (!conn_.lastError().isEmpty()) {
        fail(conn_.lastError());
        return std::nullopt;
    }
    if (!id.isValid())
        return QString();
    // Only hits are remembered. A miss is left out because the caller usually creates the row
    // next, and a cached miss would hide it.
    known_.insert(cacheKey, id.toString());
    return id.toString();
}

std::optional<QString> ImportLookups::findOrCreate(const Kind& kind, const QString& givenName, const QString& number,
                                                   const QString& type)
{
    // An empty cell reads as a null text, which would bind as NULL: the empty
    // name is a name like any other, found and stored as "".
    const QString name = givenName.isNull() ? QStringLiteral("") : givenName;
    const std::optional<QString> found = findByName(kind, name);
    // Returns early both for a failed query and for a hit. Only an empty answer goes on to create,
    // so a database error never leads to a duplicate row.
    if (!found || !found->isEmpty())
        return found;
    const std::optional<QString> id = newId(L(kind.table));
    if (!id)
        return std::nullopt;
    // Columns and values grow in step from here on, each added column with its value at the same
    // position; the placeholders are counted from the columns.
    QStringList columns{L(kind.idColumn), L(kind.numberColumn), L(kind.nameColumn)};
    // Without a number of its own the row takes its new id as number. The number matters only
    // here: a row that already exists keeps the one it has.
    QVariantList values{*id, number.isEmpty() ? *id : number, name};
    if (kind.tree) {
        columns << QStringLiteral("fParentID") << QStringLiteral("fParentIDPath");
        values << QStringLiteral("A") << QStringLiteral("A.");
    }
    if (kind.shortName) {
        columns << QStringLiteral("fShortName");
        values << GbkLeft(name, 10);
    }
    if (kind.remark) {
        columns << QStringLiteral("fRemark");
        values << QString();
    }
    // The type is written only when the row is created and only when one is given: a firm created
    // through FindOrCreateSupplier gets none, and a later manufacturer lookup does not add it.
    if (kind.typeColumn && !type.isEmpty()) {
        columns << L(kind.typeColumn);
        values << type;
    }
    const QString marks = SqlPlaceholders(columns.size());
    if (!conn_.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(L(kind.table), columns.join(QLatin1Char(',')), marks),
                    values)) {
        fail(conn_.lastError());
        return std::nullopt;
    }
    // The next row of the sheet with this name is answered from the cache. These ids are good only
    // while the inserts stand, so an object used beyond a rollback would hand out ids without
    // rows.
    known_.insert(L(kind.table) + QChar(0x1F) + name.toLower(), *id);
    return id;
}

std::optional<QString> ImportLookups::FindOrCreateKeeper(const QString& name)
{
    return findOrCreate(KeeperKind, name, {}, {});
}
std::optional<QString> ImportLookups::FindOrCreateUseOfAsset(const QString& name)
{
    return findOrCreate(UseKind, name, {}, {});
}
std::optional<QString> ImportLookups::FindOrCreateAssetStatus(const QString& name)
{
    return findOrCreate(StatusKind, name, {}, {});
}
std::optional<QString> ImportLookups::GetPurchaseModeId(const QString& name)
{
    return findOrCreate(PurchaseKind, name, {}, {});
}
std::optional<QString> ImportLookups::FindOrCreateSupplier(const QString& name)
{
    return findOrCreate(FirmKind, name, {}, {});
}
std::optional<QString> ImportLookups::FindOrCreateManufacturer(const QString& name, int kind)
{
    // Kind 1 gives the first type, any other number the second.
    return findOrCreate(FirmKind, name, {}, kind == 1 ? QStringLiteral("生产商") : QStringLiteral("代理商"));
}
std::optional<QString> ImportLookups::FindOrCreateDepartment(const QString& name, const QString& number)
{
    return findOrCreate(DepartmentKind, name, number, {});
}
std::optional<QString> ImportLookups::FindOrCreateStoreSite(const QString& name, const QString& number)
{
    return findOrCreate(SiteKind, name, number, {});
}
std::optional<QString> ImportLookups::FindOrCreatePropertyRight(const QString& name)
{
    return findOrCreate(RightKind, name, {}, {});
}

// --- categories --------------------------------------------------------------------

std::optional<QString> ImportLookups::FindStyleByName(const QString& name)
{
    return findByName(StyleKind, name);
}

std::optional<QString> ImportLookups::createStyle(const QString& name, const QString& code, StyleNumber number,
                                                  const QString& unit, bool headFromId)
{
    const std::optional<QString> found = findByName(StyleKind, name);
    if (!found || !found->isEmpty())
        return found;
    const std::optional<QString> id = newId(QStringLiteral("tStyle"));
    if (!id)
        return std::nullopt;
    // The code becomes the number only if the caller allows it and the code is numeric; in all
    // other cases the id is used.
    const QString styleNo = number == StyleNumber::CodeIfNumeric && IsImportNumber(code) ? code : *id;
    // With headFromId the barcode head is the last four characters of the id: "00000123" gives
    // "0123".
    const QString head = headFromId ? id->right(4) : code;
    QStringList columns{QStringLiteral("fStyleID"),     QStringLiteral("fStyleNo"),      QStringLiteral("fParentID"),
                        QStringLiteral("fParentIDPath"), QStringLiteral("fStyleName"),   QStringLiteral("fBarCodeHead"),
                        QStringLiteral("fBarCodeMaxID"), QStringLiteral("fIsTop")};
    // The path ends in the category's own id, "A.0123" for id "0123", whereas findOrCreate stores
    // a bare "A.".
    QVariantList values{*id, styleNo, QStringLiteral("A"), QStringLiteral("A.") + *id, name, head, 1, 0};
    // A null unit leaves the column out of the insert, an empty one is written.
    // CreateStyleNoWithUnit turns null into "" for that reason.
    if (!unit.isNull()) {
        columns << QStringLiteral("fUnit");
        values << unit;
    }
    const QString marks = SqlPlaceholders(columns.size());
    if (!conn_.exec(QStringLiteral("INSERT INTO tStyle (%1) VALUES (%2)").arg(columns.join(QLatin1Char(',')), marks),
                    values)) {
        fail(conn_.lastError());
        return std::nullopt;
    }
    known_.insert(QStringLiteral("tStyle") + QChar(0x1F) + name.toLower(), *id);
    return id;
}

std::optional<QString> ImportLookups::CreateStyleNo(const QString& code, const QString& name)
{
    return createStyle(name, code, StyleNumber::CodeIfNumeric, QString(), false);
}

std::optional<QString> ImportLookups::CreateStyleNoNewIdNumber(const QString& code, const QString& name)
{
    return createStyle(name, code, StyleNumber::NewId, QString(), false);
}

std::optional<QString> ImportLookups::CreateStyleNoWithUnit(const QString& name, const QString& unit)
{
    return createStyle(name, QString(), StyleNumber::NewId, unit.isNull() ? QStringLiteral("") : unit, true);
}

bool ImportLookups::RaiseStyleBarcodeMaxId(const QString& styleId, const QString& counterText)
{
    const qint64 value = qint64(LeadingImportNumber(counterText));
    // The counter only ever goes up: with 20 stored, 15 changes nothing and 25 replaces it, so
    // rows may come in any order. An update that touches no row still counts as success.
    if (!conn_.exec(QStringLiteral("UPDATE tStyle SET fBarCodeMaxID = ? WHERE fStyleID = ? AND "
                                   "(fBarCodeMaxID IS NULL OR fBarCodeMaxID < ?)"),
                    {value, styleId, value}))
        return fail(conn_.lastError());
    return true;
}

bool ImportLookups::RaiseStyleBarcodeMaxIdAfterHead(const QString& styleId, const QString& barcode)
{
    const QVariant head = conn_.scalar(QStringLiteral("SELECT fBarCodeHead FROM tStyle WHERE fStyleID = ?"), {styleId});
    if (!conn_.lastError().isEmpty())
        return fail(conn_.lastError());
    if (!head.isValid())
        return true;
    // Only the length of the head is used, so the barcode must begin with it: head "AB" and
    // barcode "AB0015" pass on "0015". An unknown category has already returned true with nothing
    // changed.
    return RaiseStyleBarcodeMaxId(styleId, barcode.mid(head.toString().size()));
}

bool ImportLookups::LoadStyleSnapshot()
{
    // FindStyleByBarcodeHead sees only what was loaded here, so this must run before it, and again
    // if categories created since then are to be found.
    snapshot_.clear();
    const bool ok = conn_.select(QStringLiteral("SELECT fStyleID, fBarCodeHead FROM tStyle ORDER BY fStyleID"), {},
                                 [&](QSqlQuery& q) {
                                     while (q.next())
                                         snapshot_.push_back({q.value(0).toString(), q.value(1).toString()});
                                     return true;
                                 });
    return ok || fail(conn_.lastError());
}

QString ImportLookups::FindStyleByBarcodeHead(const QString& code) const
{
    // "AB-0012" gives "AB"; a code without a dash is compared whole. The match is exact in case,
    // and of categories sharing a head the lowest id wins, as the snapshot is sorted by id.
    const QString head = code.section(QLatin1Char('-'), 0, 0);
    if (head.isEmpty())
        return QString();
    for (const StyleHead& s : snapshot_)
        if (!s.head.isEmpty() && s.head == head)
            return s.id;
    return QString();
}

std::optional<QString> ImportLookups::GetExtendSlotColumn(const QString& styleId, const QString& label)
{
    const QVariant column = conn_.scalar(
        QStringLiteral("SELECT fExtendVal FROM tStyleExtendDscp WHERE fStyleId = ? AND fExtendDscp = ? ORDER BY fid") +
            conn_.dialect().limit(1),
        {styleId, label});
    if (!conn_.lastError().isEmpty()) {
        fail(conn_.lastError());
        return std::nullopt;
    }
    // The value becomes a column name in an insert: only the thirty slots pass.
    static const QRegularExpression slot(QStringLiteral("^fextend(0[1-9]|[12][0-9]|30)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString name = column.toString().trimmed();
    // An empty string means no usable slot for the label, nullopt a failed query. "fExtend07"
    // passes in the case it is stored in, while "fextend00" and "fextend31" do not.
    return slot.match(name).hasMatch() ? name : QString();
}

// --- the register ------------------------------------------------------------------

std::optional<bool> ImportLookups::IsBarcodeInUse(const QString& barcode)
{
    const QVariant hit = conn_.scalar(QStringLiteral("SELECT fAssetId FROM tAssetsStock WHERE fBarCode = ?") +
                                          conn_.dialect().limit(1),
                                      {barcode});
    if (!conn_.lastError().isEmpty()) {
        fail(conn_.lastError());
        return std::nullopt;
    }
    return hit.isValid();
}

std::optional<QString> ImportLookups::GetDefaultQuitModeId()
{
    // An id that was found is kept for later calls; an empty result is not, so the table is asked
    // again next time.
    if (!quitModeId_.isEmpty())
        return quitModeId_;
    const QVariant id = conn_.scalar(QStringLiteral("SELECT fQuitID FROM tQuitMode WHERE fQuitNo = '001' ORDER BY fQuitID") +
                                     conn_.dialect().limit(1));
    if (!conn_.lastError().isEmpty()) {
        fail(conn_.lastError());
        return std::nullopt;
    }
    quitModeId_ = id.toString();
    return quitModeId_;
}

std::optional<ImportLookups::QuitDate> ImportLookups::SetQuitDateIfValid(const QString& text)
{
    const QDate d = ParseDateText(text);
    // Both limits are excluded: 1900-01-02 to 2049-12-31 passes. nullopt stands for a refused date
    // as well as for a failed lookup of the mode below.
    if (!d.isValid() || d <= QDate(1900, 1, 1) || d >= QDate(2050, 1, 1))
        return std::nullopt;
    const std::optional<QString> id = GetDefaultQuitModeId();
    if (!id)
        return std::nullopt;
    return QuitDate{*id, d};
}

QString SqlPlaceholders(qsizetype count, const QString& mark)
{
    // A count of 3 with mark "?" gives "?,?,?".
    return QStringList(QList<QString>(count, mark)).join(QLatin1Char(','));
}

bool SelectForValues(Connection& conn, const QString& sql, const QStringList& values, const QString& mark,
                     const std::function<void(QSqlQuery&)>& onRow, QString* error)
{
    constexpr int Chunk = 500;
    // 1200 values run as statements of 500, 500 and 200; an empty list runs none and succeeds. Any
    // sorting holds only within one statement, a value repeated in two chunks reports its rows
    // twice, and after a failure onRow has already seen the rows of earlier chunks.
    for (qsizetype at = 0; at < values.size(); at += Chunk) {
        const QStringList part = values.mid(at, Chunk);
        QVariantList params;
        params.reserve(part.size());
        for (const QString& v : part)
            params << v;
        // The sql text needs a %1 where the list of marks goes, and the values must be its only
        // bound parameters.
        const bool ok = conn.select(sql.arg(SqlPlaceholders(part.size(), mark)), params, [&](QSqlQuery& q) {
            while (q.next())
                onRow(q);
            return true;
        });
        if (!ok) {
            *error = conn.lastError();
            return false;
        }
    }
    return true;
}

bool ColumnExists(const SheetData& sheet, const QString& header)
{
    return sheet.headerColumn(header) > 0;
}

} // namespace temvora
