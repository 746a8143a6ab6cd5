// Layouts of the device card, the acceptance report and the appropriation sheet,
// and the acceptance report's stamp texts in the settings table.
#include "bills/AssetDocSheets.h"

#include "bills/BillSheet.h"
#include "core/Connection.h"
#include "core/Fixed.h"
#include "core/Messages.h"
#include "core/RawRows.h"
#include "core/Recordset.h"
#include "grid/CellFormat.h"
#include "grid/SpreadModel.h"
#include "terminal/FixedFields.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace temvora {

namespace {

// The sheet of one document, written cell by cell: 1-based columns and rows.
class DocSheetWriter {
public:
    // The writer keeps only a reference, so the sheet must outlive it; the destructor still writes
    // to that sheet.
    explicit DocSheetWriter(SpreadModel& sheet) : sheet_(sheet) {}
    // Whatever was laid out reaches the sheet, also when a build stops early.
    ~DocSheetWriter() { flush(); }
    // Copying is barred because each copy would carry its own pending texts and flush them into
    // the same sheet from its destructor.
    DocSheetWriter(const DocSheetWriter&) = delete;
    DocSheetWriter& operator=(const DocSheetWriter&) = delete;

    // A fresh sheet: no row, join or format of an earlier build survives.
    void reset(int cols, int rows, const std::vector<double>& widths, HAlign align)
    {
        sheet_.clearAll();
        sheet_.setMaxCols(cols);
        sheet_.setMaxRows(rows);
        // The fixed rows count as used from the start, so the first append() after reset(7, 6,
        // ...) returns row 7.
        used_ = rows;
        CellFormat f;
        f.fontSize = 10;
        f.vAlign = VAlign::Center;
        f.wrap = true;
        for (int c = 1; c <= cols; ++c) {
            f.hAlign = align;
            // Columns are 1-based while widths is 0-based; widths needs at least cols entries, as
            // the index is not checked.
            sheet_.setColWidth(c, widths[size_t(c - 1)]);
            // Row -1 addresses the whole column. The flags name the properties taken from f, so
            // its other members stay out of the sheet.
            sheet_.setFormat(c, -1, f,
                             CellFormat::FFontSize | CellFormat::FHAlign | CellFormat::FVAlign | CellFormat::FWrap);
        }
    }
    // Overrides the alignment reset() gave to every column, so it has to be called after reset().
    void columnAlign(int col, HAlign align)
    {
        CellFormat f;
        f.hAlign = align;
        sheet_.setFormat(col, -1, f, CellFormat::FHAlign);
    }
    // The rows the document will have, made at once (adding rows one by one
    // costs the model an insertion each); append() then fills them in order.
    void presize(int rows)
    {
        if (rows > sheet_.maxRows())
            sheet_.setMaxRows(rows);
    }
    // Takes the next unused row and returns its number for the cells that follow. It still grows
    // the sheet when presize() was not called or asked for too few rows.
    int append(double height)
    {
        const int row = ++used_;
        if (row > sheet_.maxRows())
            sheet_.setMaxRows(row);
        sheet_.setRowHeight(row, height);
        return row;
    }
    int rowsUsed() const { return used_; }
    // Texts are kept per row and written a row at once (a row is packed once).
    void text(int col, int row, const QString& t)
    {
        // The list is indexed by the sheet row itself, leaving slot 0 empty. Rows may therefore be
        // filled in any order, which lets a build go back to an upper row after the lower ones are
        // laid out.
        if (row >= int(pending_.size()))
            pending_.resize(size_t(row) + 1);
        pending_[size_t(row)].emplace_back(col, t);
    }
    void caption(int col, int row, const char* t) { text(col, row, QString::fromUtf8(t)); }
    void flush()
    {
        // Starts at 1 because sheet rows do; rows without texts are skipped.
        for (size_t r = 1; r < pending_.size(); ++r)
            if (!pending_[r].empty())
                sheet_.setRowTexts(int(r), pending_[r]);
        // Emptied so that the destructor's flush after finish() has nothing left to write a second
        // time.
        pending_.clear();
    }
    // Joins cells to the right within one row: join(4, r, 2) covers columns 4 and 5. The text
    // belongs in the first of them.
    void join(int col, int row, int cols) { sheet_.addCellSpan(col, row, cols, 1); }
    void align(int col, int row, HAlign a)
    {
        CellFormat f;
        f.hAlign = a;
        sheet_.setFormat(col, row, f, CellFormat::FHAlign);
    }
    void height(int row, double points) { sheet_.setRowHeight(row, points); }
    // Last step of a successful build. A build that returns early skips it, so its sheet gets the
    // texts from the destructor but neither this header nor these margins.
    void finish(const QString& header)
    {
        flush();
        sheet_.setRowHeadersVisible(false);
        sheet_.setColHeadersVisible(false);
        PrintSetup& page = sheet_.printSetup();
        page.printRowHeaders = false;
        page.printColHeaders = false;
        page.printBorder = false;
        page.marginLeft = Twips(740);
        page.marginTop = Twips(700);
        page.footer.clear();
        page.header = header;
    }

private:
    SpreadModel& sheet_;
    int used_ = 0;
    std::vector<std::vector<std::pair<int, QString>>> pending_;
};

// Tests for null first, so an empty database value prints as a blank cell.
QString docText(const Recordset& rs, const QString& field)
{
    return rs.isNull(field) ? QString() : rs.text(field);
}
QString docText(const Recordset& rs, const char* field)
{
    return docText(rs, QString::fromLatin1(field));
}

// The font command of a print header. The name has to be closed by its quote, since further
// commands and the title text are appended directly after it.
QString docFont()
{
    return QStringLiteral("/fn\"") + BillFont + QLatin1Char('"');
}

// The rows of a lookup by one key, as texts, read straight from the driver.
using DocRows = std::vector<QStringList>;
// Reads all rows into out, one text per selected column, so callers index a row by the order of
// their column list. error is written only on failure, which lets callers pass result.error for
// several lookups in turn.
bool docLookup(Connection& conn, const QString& sql, const QString& key, DocRows& out, QString& error)
{
    // Callers reuse one variable for the manufacturer and then the supplier; without this the
    // manufacturer's row would remain first and be printed as the supplier.
    out.clear();
    const bool ok = conn.select(sql, {key}, [&](QSqlQuery& q) {
        const int n = q.record().count();
        const Recordset::ExactNumerics exact(q);
        while (q.next()) {
            QStringList row;
            row.reserve(n);
            for (int i = 0; i < n; ++i) {
                // Numbers are fetched through ExactNumerics rather than from the query directly,
                // and a null becomes an empty text so the row keeps its n entries.
                const QVariant v = exact.value(i);
                row << (v.isNull() ? QString() : Recordset::toText(v));
            }
            out.push_back(std::move(row));
        }
        return true;
    });
    if (!ok)
        error = conn.lastError().isEmpty() ? QStringLiteral("查询失败") : conn.lastError();
    return ok;
}

// The manufacturer or supplier row of a key (none when the key names none).
bool docParty(Connection& conn, const QString& key, const char* columns, DocRows& out, QString& error)
{
    return docLookup(conn, QStringLiteral("SELECT %1 FROM tManufacturer WHERE fManufId = ?").arg(QLatin1String(columns)),
                     key, out, error);
}

// Attached assets and components of an asset.
bool docAccessories(Connection& conn, const Recordset& asset, const char* columns, DocRows& out, QString& error)
{
    return docLookup(conn,
                     QStringLiteral("SELECT %1 FROM tAssetsStock WHERE fAssetType <> '1' AND fParentAssetID = ?")
                         .arg(QLatin1String(columns)),
                     docText(asset, "fAssetId"), out, error);
}

// Whole millionths, so sums of stored decimals are exact.
using DocSum = Fixed<6>;

} // namespace

// The 'g' form drops trailing zeros and switches to an exponent for very small or large values:
// 0.00001 gives "1e-05".
QString GeneralNumberText(double value)
{
    return QString::number(value, 'g', 15);
}

namespace {

// The price of one of an asset's number: to the cent where the amount divides
// evenly (a value of sixteen digits shows every digit), else the quotient in
// fifteen digits.
QString unitPriceText(const Recordset& asset, double number)
{
    const Money money = Money::fromValue(asset.value(QStringLiteral("fMoney")));
    const qint64 whole = qint64(number);
    // A fractional quantity such as 2.5 fails the first test, since 2 differs from 2.5, and goes
    // to the quotient. The zero test has to stand before the remainder, which would otherwise
    // divide by zero.
    if (double(whole) == number && whole != 0 && money.cents() % whole == 0)
        return Money::fromCents(money.cents() / whole).toPlainString();
    return GeneralNumberText(money.toDouble() / number);
}

} // namespace

PrintBuild BuildDeviceCard(SpreadModel& sheet, Connection& conn, const Recordset& asset)
{
    PrintBuild result;
    DocRows parts;
    // Read before the writer exists, so a failure here returns with the sheet untouched, and the
    // number of parts is known when the rows are made.
    if (!docAccessories(conn, asset, "fModSpec, fSpecMod, foldAssetId", parts, result.error))
        return result;
    DocSheetWriter w(sheet);
    w.reset(7, 6, {14, 18, 10, 16, 6, 10, 10}, HAlign::Left);
    // Six heading rows, at least ten accessory rows and the ten rows of the maker and agent block:
    // 3 parts give 26 rows, 12 parts give 28. The count has to follow the loops below when they
    // change.
    w.presize(6 + std::max(10, int(parts.size())) + 10);
    w.columnAlign(5, HAlign::Center);
    w.columnAlign(6, HAlign::Right);
    w.columnAlign(7, HAlign::Center);

    const double number = asset.number(QStringLiteral("fNumber"));
    // A null amount would otherwise show as a price of nothing, and a zero quantity would divide
    // by zero; both leave the price cell empty and add the note.
    const bool priced = !asset.isNull(QStringLiteral("fNumber")) && !asset.isNull(QStringLiteral("fMoney"))
                        && number != 0;
    if (!priced)
        result.notes << QStringLiteral("数量为零或为空，单价未能计算");
    const QString price = priced ? unitPriceText(asset, number) : QString();
    const QString orderDate = BillDateText(asset, QStringLiteral("fOrderDate"));

    w.caption(1, 1, "主资产名称");
    w.text(2, 1, docText(asset, "fModSpec"));
    w.caption(3, 1, "型号");
    w.text(4, 1, docText(asset, "fSpecMod"));
    w.caption(5, 1, "价格");
    w.text(6, 1, price);
    w.caption(7, 1, "总额");
    w.caption(1, 2, "产地");
    // Only joined here; the text comes from the manufacturer's address further down, and stays
    // blank when no manufacturer is found.
    w.join(2, 2, 3);
    w.caption(5, 2, "数量");
    w.text(6, 2, docText(asset, "fNumber"));
    w.text(7, 2, docText(asset, "fMoney"));
    // Column 7 is centred as a whole, so the amount needs its own right alignment.
    w.align(7, 2, HAlign::Right);
    w.caption(1, 3, "机身号");
    w.text(2, 3, docText(asset, "foldAssetId"));
    w.join(2, 3, 3);
    w.caption(5, 3, "购进日期");
    w.join(5, 3, 2);
    w.text(7, 3, orderDate);
    w.caption(1, 4, "购进调试时间");
    w.text(2, 4, orderDate);
    w.caption(3, 4, "安装部门");
    w.text(4, 4, docText(asset, "fDepartName"));
    w.join(4, 4, 4);
    w.caption(1, 5, "验收调试人");
    w.caption(3, 5, "保管责任人");
    w.text(4, 5, docText(asset, "fKeeperName"));
    w.join(4, 5, 4);
    // The empty heads fall on the second cells of the joins at columns 4 and 6 below.
    const char* const heads[] = {"配套设备序号", "名称", "产地", "型号", "", "机身号码", ""};
    for (int c = 1; c <= 7; ++c) {
        w.caption(c, 6, heads[c - 1]);
        w.align(c, 6, HAlign::Center);
    }
    w.join(4, 6, 2);
    w.join(6, 6, 2);
    for (int r = 1; r <= 6; ++r)
        w.height(r, 24);

    int entries = 0;
    // The indexes 0, 1 and 2 follow the column list given to docAccessories() above; changing that
    // list means changing them here.
    for (const QStringList& part : parts) {
        const int row = w.append(24);
        ++entries;
        w.text(1, row, QString::number(entries));
        w.align(1, row, HAlign::Center);
        w.text(2, row, part[0]);
        w.text(4, row, part[1]);
        w.text(6, row, part[2]);
        w.align(4, row, HAlign::Left);
        w.align(6, row, HAlign::Left);
        w.join(4, row, 2);
        w.join(6, row, 2);
    }
    // entries goes on from the number of parts, so 3 parts are followed by 7 blank rows and ten or
    // more by none.
    for (; entries < 10; ++entries) {
        const int row = w.append(24);
        w.join(4, row, 2);
        w.join(6, row, 2);
    }
    // The party texts below address these rows by their offset from first, so a caption inserted
    // or moved here shifts the values to the wrong captions. Offsets 5 and 6 get no text and stay
    // blank on the paper.
    const char* const block[] = {"生产商", "地址", "维修电话", "业务电话", "联系人",
                                 "主机安装调试", "主机使用培训", "代理商", "地址", "联系人"};
    int first = 0;
    for (int i = 0; i < 10; ++i) {
        const int row = w.append(24);
        // The block's first row depends on the parts: with up to ten of them it is row 17, with 12
        // it is row 19.
        if (i == 0)
            first = row;
        w.caption(1, row, block[i]);
        w.join(2, row, 6);
        w.align(2, row, HAlign::Left);
    }

    DocRows party;
    // An asset without a manufacturer key searches with an empty text. Finding no row is no error;
    // the cells just stay blank.
    if (!docParty(conn, docText(asset, "fManufId"), "fManufName, fAddress, fManufPhone, fManufLinkMan", party,
                  result.error))
        return result;
    if (!party.empty()) {
        w.text(2, 2, party[0][1]);
        w.text(2, first, party[0][0]);
        w.text(2, first + 1, party[0][1]);
        // One stored phone number fills both the repair and the business line.
        w.text(2, first + 2, party[0][2]);
        w.text(2, first + 3, party[0][2]);
        w.text(2, first + 4, party[0][3]);
    }
    // Suppliers are in the same table as manufacturers. This column list has no phone, so index 2
    // is the contact here, whereas it was the phone above.
    if (!docParty(conn, docText(asset, "fSupplierId"), "fManufName, fAddress, fManufLinkMan", party, result.error))
        return result;
    if (!party.empty()) {
        w.text(2, first + 7, party[0][0]);
        w.text(2, first + 8, party[0][1]);
        w.text(2, first + 9, party[0][2]);
    }
    w.finish(QStringLiteral("/n/n/c/fu0") + docFont() + QStringLiteral("/fz\"18\"资产设备卡/n"));
    return result;
}

// A missing row is a success: it returns true with *found false. Both found and error may be null
// pointers.
bool LoadStampTexts(Connection& conn, StampTexts& texts, bool* found, QString* error)
{
    Recordset rs = conn.query(
        QStringLiteral("SELECT S_Extend01, S_Extend02, S_Extend03 FROM T_SystemSet WHERE S_EName = ?"),
        {QStringLiteral("AcceptanceReport")});
    // Set before the query is checked, so a failed read also leaves *found false.
    if (found)
        *found = false;
    if (!rs.isOpen()) {
        if (error)
            *error = rs.error();
        return false;
    }
    rs.moveFirst();
    if (rs.eof())
        return true;
    if (found)
        *found = true;
    // The columns are read by position, in the order of the SELECT; a null becomes an empty text.
    for (int i = 0; i < 3; ++i)
        texts[size_t(i)] = rs.isNull(i) ? QString() : rs.text(i);
    return true;
}

// Updates first and looks at the number of changed rows to decide whether to insert, both inside
// one transaction.
bool SaveStampTexts(Connection& conn, const StampTexts& texts, QString* error)
{
    const QString key = QStringLiteral("AcceptanceReport");
    Transaction tx(conn);
    int changed = 0;
    bool ok = tx.isActive()
              && conn.exec(QStringLiteral("UPDATE T_SystemSet SET S_Extend01 = ?, S_Extend02 = ?, S_Extend03 = ? "
                                          "WHERE S_EName = ?"),
                           {texts[0], texts[1], texts[2], key}, &changed);
    // The row belongs to the shipped data; a database without it gets it here.
    if (ok && changed == 0)
        ok = conn.exec(QStringLiteral("INSERT INTO T_SystemSet (S_EName, S_Value, S_Extend01, S_Extend02, S_Extend03) "
                                      "VALUES (?, ?, ?, ?, ?)"),
                       {key, QString(), texts[0], texts[1], texts[2]});
    // Commits only when the writes succeeded; otherwise tx goes out of scope uncommitted.
    ok = ok && tx.commit();
    if (!ok && error)
        *error = conn.lastError().isEmpty() ? QStringLiteral("保存失败") : conn.lastError();
    return ok;
}

PrintBuild BuildAcceptanceSheet(SpreadModel& sheet, Connection& conn, const Recordset& asset,
                                const StampTexts& stamps, const QString& organisation)
{
    PrintBuild result;
    DocSheetWriter w(sheet);
    w.reset(7, 10, {13, 17, 7, 4, 16, 11, 16}, HAlign::Left);

    // Captions go to columns 1, 3 and 6 and their values to 2, 4 and 7, with 4 and 5 joined for
    // the longer middle value. Rows 3 to 5 get their values from the party lookups below.
    const char* const captions[6][4] = {{"仪器名称:", "型号:", "系列号:", nullptr},
                                        {"使用科室:", "负责人:", "电话:", nullptr},
                                        {"生产商:", "地址:", "电话:", nullptr},
                                        {"代理商:", "地址:", "电话:", nullptr},
                                        {"售后负责人:", "地址:", "电话:", nullptr},
                                        {"仪器安装地点:", "单价:", "入账登记:", nullptr}};
    for (int r = 1; r <= 6; ++r) {
        w.caption(1, r, captions[r - 1][0]);
        w.caption(3, r, captions[r - 1][1]);
        w.caption(6, r, captions[r - 1][2]);
        w.join(4, r, 2);
        w.height(r, 24);
    }
    w.text(2, 1, docText(asset, "fModSpec"));
    w.text(4, 1, docText(asset, "fSpecMod"));
    w.text(7, 1, docText(asset, "foldAssetId"));
    w.text(2, 2, docText(asset, "fDepartName"));
    w.text(4, 2, docText(asset, "fKeeperName"));
    w.text(2, 6, docText(asset, "fStoreSiteName"));
    w.text(4, 6, docText(asset, "fMoney"));
    w.text(7, 6, BillDateText(asset, QStringLiteral("fAccountDate")));

    w.caption(1, 7, "证书号码:");
    // Joins downwards over rows 7 to 9, which join() cannot do as it spans a single row, so the
    // sheet is called directly.
    sheet.addCellSpan(1, 7, 1, 3);
    w.caption(2, 7, "医疗器械产品注册证：");
    w.caption(2, 8, "医疗器械生产许可证：");
    w.caption(2, 9, "产  品  标  准  号：");
    for (int r = 7; r <= 9; ++r) {
        // The caption takes columns 2 and 3 and the number columns 4 to 7, filled from the
        // manufacturer's row below.
        w.join(2, r, 2);
        w.join(4, r, 4);
        w.height(r, 20);
    }

    DocRows party;
    if (!docParty(conn, docText(asset, "fManufId"),
                  "fManufName, fAddress, fManufPhone, fMedicalDevlicence, fMedicalManufLicence, fProductCode", party,
                  result.error))
        return result;
    if (!party.empty()) {
        w.text(2, 3, party[0][0]);
        w.text(4, 3, party[0][1]);
        w.text(7, 3, party[0][2]);
        w.text(4, 7, party[0][3]);
        w.text(4, 8, party[0][4]);
        w.text(4, 9, party[0][5]);
    }
    if (!docParty(conn, docText(asset, "fSupplierId"), "fManufName, fAddress, fManufPhone, fManufLinkMan", party,
                  result.error))
        return result;
    // The supplier fills two rows: row 4 as the agent, and row 5 as after-sales service, where the
    // contact stands as the name beside the same address and phone.
    if (!party.empty()) {
        w.text(2, 4, party[0][0]);
        w.text(4, 4, party[0][1]);
        w.text(4, 5, party[0][1]);
        w.text(7, 4, party[0][2]);
        w.text(7, 5, party[0][2]);
        w.text(2, 5, party[0][3]);
    }

    w.caption(1, 10, "序号");
    w.caption(2, 10, "主要配件名称");
    w.caption(6, 10, "数量");
    w.join(2, 10, 4);
    w.join(6, 10, 2);
    w.height(10, 20);

    DocRows parts;
    if (!docAccessories(conn, asset, "fModSpec, fNumber", parts, result.error))
        return result;
    // Ten fixed rows, at least five part rows, then eight more: six sections, the stamp row and
    // the date row.
    w.presize(10 + std::max(5, int(parts.size())) + 8);
    int n = 0;
    for (const QStringList& part : parts) {
        const int row = w.append(20);
        w.text(1, row, QString::number(++n));
        w.text(2, row, part[0]);
        w.text(6, row, part[1]);
        w.join(2, row, 4);
        w.join(6, row, 2);
    }
    // Fills up to row 15, so there are at least five part rows: 2 parts end at row 12 and three
    // blank rows follow, while 7 parts end at row 17 and add none.
    while (w.rowsUsed() + 1 <= 15) {
        const int row = w.append(20);
        w.join(2, row, 4);
        w.join(6, row, 2);
    }
    const char* const sections[] = {"安装内容:", "培训内容:", "仪器工作情况:", "用户意见:", "备注:", "保修内容:"};
    for (const char* s : sections) {
        const int row = w.append(30);
        w.caption(1, row, s);
        w.join(2, row, 6);
    }
    // Three stamp fields side by side: the stored texts stand in columns 1, 3 and 6, each with its
    // stamp mark to the right in 2, 5 and 7. Column 4 is narrow and is therefore joined to 3.
    const int stamp = w.append(60);
    w.text(1, stamp, stamps[0]);
    w.text(3, stamp, stamps[1]);
    w.text(6, stamp, stamps[2]);
    w.join(3, stamp, 2);
    for (int c : {2, 5, 7}) {
        w.caption(c, stamp, "盖章");
        w.align(c, stamp, HAlign::Right);
    }
    const int dates = w.append(20);
    // The gaps are left for dates written by hand.
    const QString tail = QString(10, QLatin1Char(' ')) + QStringLiteral("年    月    日");
    w.text(1, dates, QStringLiteral("设备到院日期:") + tail);
    w.text(3, dates, QStringLiteral("设备安装日期:") + tail);
    w.text(6, dates, QStringLiteral("设备验收日期:") + tail);
    // The joins of 2, 3 and 2 columns cover all seven, giving each date the width of its stamp
    // field above.
    w.join(1, dates, 2);
    w.join(3, dates, 3);
    w.join(6, dates, 2);

    w.finish(QStringLiteral("/n/n/c/fu0") + docFont() + QStringLiteral("/fz\"16\"") + organisation
             + QStringLiteral("仪器设备安装验收报告书/n/n/r/fz\"12\"地址") + QString(50, QLatin1Char(' '))
             + QStringLiteral("/n"));
    return result;
}

namespace {

// One asset line of the appropriation sheet, as read.
struct AppropriationLine {
    QString texts[6]; // fModSpec, fSpecMod, fStyleUnit, fNumber, fMoney, fOrderDate
    QString department;
    // True when both quantity and amount have a value; otherwise the line's total cell stays empty
    // and the line is named in the note.
    bool complete = false;
    DocSum number;
    DocSum money;
};

// The order is fixed: the first six entries fill AppropriationLine::texts by index, 3 and 4 are
// also the factors of the total, and 6 is the department.
const char* const kAppropriationFields[] = {"fModSpec", "fSpecMod", "fStyleUnit", "fNumber", "fMoney", "fOrderDate",
                                            "fDepartName"};

// Reads one line through value(k), k the index into kAppropriationFields (-1 absent).
template <class Value>
AppropriationLine appropriationLine(const int (&fields)[7], Value value)
{
    AppropriationLine line;
    QVariant v[7];
    for (int k = 0; k < 7; ++k)
        v[k] = fields[k] < 0 ? QVariant() : value(fields[k]);
    for (int k = 0; k < 6; ++k)
        line.texts[k] = v[k].isNull() ? QString() : Recordset::toText(v[k]);
    line.department = v[6].isNull() ? QString() : Recordset::toText(v[6]);
    line.complete = !v[3].isNull() && !v[4].isNull();
    line.number = DocSum::fromValue(v[3]);
    line.money = DocSum::fromValue(v[4]);
    return line;
}

PrintBuild layOutAppropriation(SpreadModel& sheet, const std::vector<AppropriationLine>& lines,
                               const QString& organisation, const QString& error)
{
    PrintBuild result;
    // The error is carried along and the sheet is still laid out with whatever lines were read;
    // without lines it keeps one blank row and a header with no department or date.
    result.error = error;
    DocSheetWriter w(sheet);
    w.reset(8, 1, {6, 20, 18, 6, 6, 8, 8, 10}, HAlign::Center);
    // The columns carry the asset rows' alignment, so a thousand rows need no
    // cell formats; the caption, total and signature cells say theirs.
    w.columnAlign(2, HAlign::Left);
    w.columnAlign(3, HAlign::Left);
    w.columnAlign(6, HAlign::Right);
    w.columnAlign(7, HAlign::Right);
    sheet.setRowHeight(-1, 24);
    QString departmentLine;
    if (!lines.empty()) {
        // The first line's department and purchase date stand for the whole sheet, so the rows are
        // expected to belong to one department.
        departmentLine = FixLenB(QStringLiteral("领用部门：") + lines.front().department, 60) + QStringLiteral("日期：")
                         + lines.front().texts[5];
        const int n = int(lines.size());
        // One caption row, n asset rows, the total and the signatures. Line k stands in row k + 1,
        // so with 3 lines the total is in row 5 and the signatures in row 6.
        sheet.setMaxRows(n + 3);
        const char* const heads[] = {"编号", "设备名称", "规格型号", "单位", "数量", "单价(元)", "合计(元)", "购买日期"};
        for (int c = 1; c <= 8; ++c) {
            w.caption(c, 1, heads[c - 1]);
            w.align(c, 1, HAlign::Center);
        }
        DocSum quantity;
        DocSum amount;
        QStringList emptyRows;
        std::vector<std::pair<int, QString>> cells;
        for (int k = 1; k <= n; ++k) {
            const AppropriationLine& a = lines[size_t(k - 1)];
            // fMoney is the price of one piece here: 150.5 with a quantity of 2 gives 301. An
            // incomplete line adds nothing to the amount, though a quantity it does have is still
            // added to the quantity total.
            const DocSum total = a.complete ? a.money.times(a.number) : DocSum();
            cells = {{1, QString::number(k)}, {2, a.texts[0]}, {3, a.texts[1]}, {4, a.texts[2]}, {5, a.texts[3]},
                     {6, a.texts[4]}, {7, a.complete ? total.toPlainString() : QString()}, {8, a.texts[5]}};
            // Written straight to the sheet, past the writer's pending texts, since each asset row
            // is complete at once.
            sheet.setRowTexts(k + 1, cells);
            if (!a.complete)
                emptyRows << QStringLiteral("第%1行").arg(k);
            quantity += a.number;
            amount += total;
        }
        const int totalRow = n + 2;
        w.caption(1, totalRow, "合计");
        w.join(1, totalRow, 4);
        w.text(5, totalRow, quantity.toPlainString());
        w.text(7, totalRow, amount.toPlainString());
        const int sign = n + 3;
        w.caption(1, sign, "设备科:");
        w.caption(3, sign, "复核会计:");
        w.caption(6, sign, "领用部门:");
        w.join(1, sign, 2);
        w.join(3, sign, 3);
        w.join(6, sign, 3);
        // Columns 1 and 6 are centred and right-aligned as a whole, which would pull the signature
        // captions away from the space meant for the names.
        for (int c : {1, 3, 6})
            w.align(c, sign, HAlign::Left);
        if (!emptyRows.isEmpty())
            result.notes << emptyRows.join(QStringLiteral("、")) + QStringLiteral("的数量或金额为空，按 0 计入合计");
    }
    w.finish(QStringLiteral("/n/n/c/fu0") + docFont() + QStringLiteral("/fz\"16\"") + organisation
             + QStringLiteral("设备调拨单/n/n/c/fz\"12\"") + departmentLine + QStringLiteral("/n"));
    return result;
}

} // namespace

// Walks the whole recordset, so assets is left at its end; a caller that needs its former row must
// position it again. A recordset that is not open gives an empty sheet with its error.
PrintBuild BuildAppropriationSheet(SpreadModel& sheet, Recordset& assets, const QString& organisation)
{
    std::vector<AppropriationLine> lines;
    if (assets.isOpen()) {
        int fields[7];
        for (int k = 0; k < 7; ++k)
            fields[k] = assets.indexOf(QString::fromLatin1(kAppropriationFields[k]));
        lines.reserve(size_t(assets.recordCount()));
        for (assets.moveFirst(); !assets.eof(); assets.moveNext())
            lines.push_back(appropriationLine(fields, [&](int i) { return assets.value(i); }));
    }
    return layOutAppropriation(sheet, lines, organisation, assets.isOpen() ? QString() : assets.error());
}

PrintBuild BuildAppropriationSheet(SpreadModel& sheet, Connection& conn, const QString& sql,
                                   const QVariantList& values, const QString& organisation)
{
    std::vector<AppropriationLine> lines;
    // Through the engine's own library where it takes the statement: the seven
    // fields of each row are read from the engine's values, and the selection's
    // other columns are never made into texts. A field is found by its name
    // without regard to case, the first of equal names, as the driver finds it.
    int fields[7] = {-1, -1, -1, -1, -1, -1, -1};
    RawRowSink sink;
    sink.start = [&fields](const QStringList& names) {
        for (int k = 0; k < 7; ++k) {
            const QLatin1StringView name(kAppropriationFields[k]);
            // The test of fields[k] ends the search at the first match, which keeps the first of
            // equal names.
            for (qsizetype f = 0; f < names.size() && fields[k] < 0; ++f)
                if (names[f].compare(name, Qt::CaseInsensitive) == 0)
                    fields[k] = int(f);
        }
    };
    sink.row = [&](const RawCell* row) {
        // As the driver gives them: a null as no value, whole numbers, doubles,
        // texts (days and times already in the program's text of them).
        lines.push_back(appropriationLine(fields, [row](int i) -> QVariant {
            const RawCell& c = row[i];
            switch (c.type) {
            case RawCell::Null: return QVariant();
            case RawCell::Integer: return qlonglong(c.integer);
            case RawCell::Real: return c.real;
            case RawCell::Text: break;
            }
            // The length is passed along, so the text does not depend on a terminating zero.
            return QString::fromUtf8(c.text, c.size);
        }));
    };
    // Done and Failed are final; only NotHandled goes on to the driver. Running the driver after a
    // failure would repeat the statement and hide the first error.
    switch (conn.selectRaw(sql, values, sink)) {
    case RawRead::Done:
        return layOutAppropriation(sheet, lines, organisation, QString());
    case RawRead::Failed:
        return layOutAppropriation(sheet, lines, organisation,
                                   conn.lastError().isEmpty() ? QStringLiteral("查询失败") : conn.lastError());
    case RawRead::NotHandled:
        break;
    }
    // Drops anything the first attempt may have delivered, so no asset is listed twice.
    lines.clear();
    const bool ok = conn.select(sql, values, [&](QSqlQuery& q) {
        const QSqlRecord record = q.record();
        // A separate index table, looked up in the driver's own record, so nothing found in the
        // first attempt is carried over.
        int fields[7];
        for (int k = 0; k < 7; ++k)
            fields[k] = record.indexOf(QString::fromLatin1(kAppropriationFields[k]));
        const Recordset::ExactNumerics exact(q);
        while (q.next())
            lines.push_back(appropriationLine(fields, [&](int i) { return exact.value(i); }));
        return true;
    });
    return layOutAppropriation(sheet, lines, organisation,
                               ok ? QString() : (conn.lastError().isEmpty() ? QStringLiteral("查询失败") : conn.lastError()));
}

} // namespace temvora
