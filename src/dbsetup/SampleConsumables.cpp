// The demonstration consumables: a three-level category tree shared by both stock
// models and the same catalogue of items in each model, every item at stock 0
// (stock comes only from posted stock bills). Ids are drawn from T_SysNo and each
// category's sequence is left one above its last item, so new items continue it.
#include "dbsetup/DbSetup.h"

#include "core/SerialNumbers.h"

#include <QHash>

namespace temvora::dbsetup {

namespace {

// A category of the tree, linked by its printed number; the database ids are drawn when it is
// written.
struct SampleCategory {
    const char* no;
    const char* parentNo; // "" at the top
    const char16_t* name;
};

// A parent must stand before its children: AddSampleConsumables looks the parent up among those
// already written and would get an empty id and path for a later one. The numbers serve as keys
// and must be unique.
const SampleCategory kCategories[] = {
    {"01", "", u"办公用品"},       {"0101", "01", u"文具"},       {"010101", "0101", u"笔类"},
    {"010102", "0101", u"纸张本册"}, {"0102", "01", u"文件管理"},   {"010201", "0102", u"文件夹"},
    {"010202", "0102", u"档案盒"},  {"02", "", u"打印耗材"},       {"0201", "02", u"墨盒硒鼓"},
    {"0202", "02", u"打印纸"},      {"03", "", u"清洁用品"},       {"0301", "03", u"清洁剂"},
    {"0302", "03", u"清洁工具"},    {"04", "", u"劳保用品"},       {"0401", "04", u"手套"},
    {"0402", "04", u"口罩"},
};

// An item of the catalogue; the text fields go into the tables unchanged.
struct SampleItem {
    const char* categoryNo;
    const char16_t* name;
    const char16_t* model;
    const char16_t* unit;
};

// The order within a category sets the item numbers, so an insertion in the middle renumbers those
// after it. Each categoryNo must occur in kCategories, as the lookup would otherwise silently
// create an empty category.
const SampleItem kItems[] = {
    {"010101", u"中性笔", u"0.5mm 黑色", u"支"},      {"010101", u"中性笔", u"0.5mm 红色", u"支"},
    {"010101", u"圆珠笔", u"0.7mm 蓝色", u"支"},      {"010101", u"铅笔", u"HB", u"支"},
    {"010101", u"记号笔", u"双头 黑色", u"支"},       {"010101", u"荧光笔", u"黄色", u"支"},
    {"010101", u"白板笔", u"可擦 黑色", u"支"},       {"010102", u"笔记本", u"A5 80页", u"本"},
    {"010102", u"笔记本", u"B5 100页", u"本"},        {"010102", u"便利贴", u"76x76mm", u"本"},
    {"010102", u"信封", u"5号 牛皮纸", u"个"},        {"010102", u"复写纸", u"单面 蓝色", u"盒"},
    {"010102", u"稿纸", u"16开 300格", u"本"},        {"010201", u"文件夹", u"A4 单夹", u"个"},
    {"010201", u"文件夹", u"A4 双夹", u"个"},         {"010201", u"拉链袋", u"A4 透明", u"个"},
    {"010201", u"风琴包", u"13格", u"个"},            {"010201", u"资料册", u"40页", u"本"},
    {"010201", u"长尾夹", u"32mm", u"盒"},            {"010202", u"档案盒", u"A4 55mm", u"个"},
    {"010202", u"档案盒", u"A4 35mm", u"个"},         {"010202", u"档案袋", u"牛皮纸 250g", u"个"},
    {"010202", u"文件框", u"三联", u"个"},            {"010202", u"标签贴", u"A4 21格", u"包"},
    {"010202", u"装订夹条", u"10mm", u"盒"},          {"0201", u"硒鼓", u"HP 88A", u"个"},
    {"0201", u"硒鼓", u"Canon 328", u"个"},           {"0201", u"墨盒", u"Epson T6641 黑", u"个"},
    {"0201", u"墨盒", u"Epson T6642 青", u"个"},      {"0201", u"碳粉", u"Brother TN-2325", u"瓶"},
    {"0201", u"色带", u"针式 680K", u"个"},           {"0201", u"标签色带", u"110mm x 300m", u"卷"},
    {"0202", u"复印纸", u"A4 70g", u"包"},            {"0202", u"复印纸", u"A4 80g", u"包"},
    {"0202", u"复印纸", u"A3 80g", u"包"},            {"0202", u"打印纸", u"241-1 三联", u"箱"},
    {"0202", u"热敏纸", u"80x60mm", u"卷"},           {"0202", u"标签纸", u"60x40mm", u"卷"},
    {"0301", u"洗洁精", u"1.5kg", u"瓶"},             {"0301", u"洗手液", u"500ml", u"瓶"},
    {"0301", u"消毒液", u"2.5L", u"桶"},              {"0301", u"玻璃清洁剂", u"500ml", u"瓶"},
    {"0301", u"洁厕灵", u"600g", u"瓶"},              {"0301", u"地板清洁剂", u"2L", u"桶"},
    {"0302", u"拖把", u"棉线 1.2m", u"把"},           {"0302", u"扫帚", u"塑料", u"把"},
    {"0302", u"垃圾袋", u"45x50cm", u"卷"},           {"0302", u"抹布", u"超细纤维", u"块"},
    {"0302", u"垃圾桶", u"10L", u"个"},               {"0302", u"卷纸", u"三层 10卷", u"提"},
    {"0401", u"劳保手套", u"棉纱 600g", u"副"},       {"0401", u"乳胶手套", u"M号", u"副"},
    {"0401", u"防割手套", u"5级", u"副"},             {"0401", u"一次性手套", u"PE 100只", u"盒"},
    {"0401", u"绝缘手套", u"12kV", u"副"},            {"0402", u"医用口罩", u"一次性 50只", u"盒"},
    {"0402", u"防尘口罩", u"KN95", u"个"},            {"0402", u"活性炭口罩", u"四层", u"个"},
    {"0402", u"防毒面具", u"半面罩", u"个"},          {"0402", u"滤棉", u"圆形 10片", u"包"},
};

} // namespace

// Works in three passes: categories, items, then the final sequences, which are known only once
// the items have been counted. It leaves commit and rollback to the caller.
bool AddSampleConsumables(Connection& conn, QString* error)
{
    const auto fail = [&] {
        // Keeps a message already set by GetNextSerialNo and falls back to the connection's error
        // otherwise.
        if (error && error->isEmpty())
            *error = conn.lastError();
        return false;
    };
    // What later steps need of a written category: its id, the path its children extend, and the
    // next free item sequence, starting at 1 like the fMaxID inserted below.
    struct Placed {
        QString id;
        QString path;
        qint64 next = 1;
    };
    QHash<QString, Placed> byNo;
    for (const SampleCategory& c : kCategories) {
        const QString id = GetNextSerialNo(conn, QStringLiteral("tExpendableStyle"), true, error);
        if (id.isEmpty())
            return fail();
        const QString parentNo = QString::fromLatin1(c.parentNo);
        // Top categories hang under the fixed root "A". The parent is taken as a copy, so the
        // insert into the hash further down cannot disturb it.
        const Placed parent = parentNo.isEmpty() ? Placed{QStringLiteral("A"), QStringLiteral("A")} : byNo.value(parentNo);
        // The path is built from ids, not printed numbers: a second-level category has "A.", its
        // parent's id, a dot and its own id.
        const Placed self{id, parent.path + u'.' + id};
        if (!conn.exec(QStringLiteral("INSERT INTO tExpendableStyle (fEStyleID, fEStyleNo, fEStyleName, fParentID, "
                                      "fParentIDPath, fRemark, fMaxID) VALUES (?, ?, ?, ?, ?, '', 1)"),
                       {id, QString::fromLatin1(c.no), QString::fromUtf16(c.name), parent.id, self.path}))
            return fail();
        byNo.insert(QString::fromLatin1(c.no), self);
    }
    for (const SampleItem& item : kItems) {
        // A reference, so that the increment below reaches the entry in the hash and the last pass
        // sees it.
        Placed& category = byNo[QString::fromLatin1(item.categoryNo)];
        // Category number plus six digits: the first item of 010101 becomes 010101000001. Taken
        // once per item, outside the table loop, so both stock models show the same number.
        const QString no =
            QString::fromLatin1(item.categoryNo) + QStringLiteral("%1").arg(category.next++, 6, 10, QLatin1Char('0'));
        // Must follow the column order of the insert after fEID, since the id is put in front of
        // this list.
        const QVariantList common{no, QString::fromUtf16(item.name), category.id, QString::fromUtf16(item.model),
                                  QString::fromUtf16(item.unit)};
        for (const char* table : {"tExpendable", "tExpendableOrder"}) {
            const QString key = QString::fromLatin1(table);
            // Each table has its own id sequence, so the same item may have different ids in the
            // two models.
            const QString id = GetNextSerialNo(conn, key, true, error);
            if (id.isEmpty())
                return fail();
            if (!conn.exec(QStringLiteral("INSERT INTO %1 (fEID, fENo, fEName, fEStyleID, fESpecMod, fEUnit, fESupply, "
                                          "fRemark) VALUES (?, ?, ?, ?, ?, ?, '', '')")
                               .arg(key),
                           QVariantList{id} + common))
                return fail();
        }
    }
    // 010101 has seven items and ends with 8; a category without items of its own, such as 01,
    // keeps 1. The hash has no fixed order, which does not matter as each update names its own id.
    for (auto it = byNo.begin(); it != byNo.end(); ++it)
        if (!conn.exec(QStringLiteral("UPDATE tExpendableStyle SET fMaxID = ? WHERE fEStyleID = ?"),
                       {it->next, it->id}))
            return fail();
    return true;
}

} // namespace temvora::dbsetup
