// The stored label templates on both engines: the shipped template, unique
// names, the one current mark, deletions and updates racing another workstation.
#include "labels/LabelTemplate.h"
#include "labels/LabelTemplateStore.h"

#include "TestDb.h"

#include <gtest/gtest.h>

using namespace temvora;
using namespace temvora::labels;
using Result = LabelTemplateStore::Result;

namespace {

// Each TEST_P body runs once per database parameter, so an expectation has to hold on both
// engines. A test builds its own store over db(), and helpers build further stores on the same
// connection, which works because the state under test lives in the database and not in the store
// object.
class LabelTemplateStoreTest : public test::DbTest {
protected:
    // Returns every name that carries the mark, not just the first, so that a lost mark (empty
    // vector) and a doubled one (two names) both fail a comparison with a single name.
    std::vector<QString> currentNames()
    {
        std::vector<LabelTemplateRow> rows;
        // EXPECT and not ASSERT: the fatal form returns without a value and compiles only in
        // functions returning void.
        EXPECT_TRUE(LabelTemplateStore(db()).list(&rows));
        std::vector<QString> names;
        for (const LabelTemplateRow& r : rows)
            if (r.current)
                names.push_back(r.name);
        return names;
    }
};

} // namespace

TEST_P(LabelTemplateStoreTest, ShippedTemplateIsCurrentExactAndBindsTheAssetFields)
{
    LabelTemplateStore store(db());
    QString name, xml;
    ASSERT_EQ(store.readCurrent(&name, &xml), Result::Ok);
    LabelTemplate t;
    ASSERT_TRUE(t.load(xml));
    // Equality means that load() found nothing to clean here: no hidden records, no decimal
    // positions, no indentation.
    EXPECT_EQ(t.xml(), xml); // stored exactly as the designer writes it
    EXPECT_EQ(LabelTemplate::child(t.label(), QStringLiteral("Width")), QStringLiteral("60"));
    EXPECT_EQ(LabelTemplate::child(t.label(), QStringLiteral("Height")), QStringLiteral("40"));
    // Fatal on purpose, because record 0 is read next.
    ASSERT_EQ(t.count(ObjectKind::Barcode), 1);
    const QDomElement barcode = t.record(ObjectKind::Barcode, 0);
    EXPECT_EQ(LabelTemplate::child(barcode, QStringLiteral("Type")), QStringLiteral("Code128"));
    EXPECT_EQ(LabelTemplate::child(barcode, QStringLiteral("DataField")), QStringLiteral("0"));
    QStringList fields;
    for (const QDomElement& text : t.records(ObjectKind::Text))
        fields << LabelTemplate::child(text, QStringLiteral("DataField"));
    for (const char* f : {"2", "7", "9"})
        EXPECT_TRUE(fields.contains(QString::fromLatin1(f))) << f;
    // Everything stays on the label.
    for (ObjectKind kind : {ObjectKind::Text, ObjectKind::Barcode})
        for (const QDomElement& r : t.records(kind)) {
            // WholeNumber gives 0 for text without a number, so an empty or unreadable Left fails
            // this lower bound too.
            EXPECT_GE(WholeNumber(LabelTemplate::child(r, QStringLiteral("Left"))), 2);
            // On a label 40 high, a Top of at most 30 leaves at least 10 below it for the object
            // itself.
            EXPECT_LE(WholeNumber(LabelTemplate::child(r, QStringLiteral("Top"))), 30);
        }
    // The 22 captions: 21 fields and the spare slot.
    const QStringList captions = AssetLabelFieldCaptions();
    // Also guards the indexes below: 0 to 20 are the fields, 21 is the spare slot.
    ASSERT_EQ(captions.size(), 22);
    EXPECT_EQ(captions[0], QStringLiteral("条码"));
    EXPECT_EQ(captions[20], QStringLiteral("相对湿度"));
    EXPECT_TRUE(captions[21].isEmpty());
}

TEST_P(LabelTemplateStoreTest, NamesAreUniqueExactlyAndTextsKeepTheirApostrophes)
{
    LabelTemplateStore store(db());
    QString shipped, xml;
    ASSERT_EQ(store.readCurrent(&shipped, &xml), Result::Ok);
    // The apostrophes would end a quoted SQL literal early if the text were pasted in unescaped,
    // and &amp; has to come back as those five characters, not decoded.
    const QString text = QStringLiteral("<TavixLabelDefine><TextList><Text><Content>O'Brien's &amp; 名称</Content>"
                                        "</Text></TextList></TavixLabelDefine>");
    EXPECT_EQ(store.insert(QStringLiteral("B"), text), Result::Ok);
    EXPECT_EQ(store.insert(QStringLiteral("B"), xml), Result::Duplicate);
    // Case and trailing blanks count: "b" and "B " are names of their own beside "B". A column
    // collation that ignores case or pads blanks would report Duplicate here.
    EXPECT_EQ(store.insert(QStringLiteral("b"), xml), Result::Ok);
    EXPECT_EQ(store.insert(QStringLiteral("B "), xml), Result::Ok);
    QString back;
    ASSERT_EQ(store.read(QStringLiteral("B"), &back), Result::Ok);
    // The refused insert carried the shipped xml, so reading the first text back also shows that a
    // duplicate doesn't overwrite the stored row.
    EXPECT_EQ(back, text);
    std::vector<LabelTemplateRow> rows;
    ASSERT_TRUE(store.list(&rows));
    // The shipped template plus "B", "b" and "B "; the refused insert added no row.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_FALSE(rows[1].current); // new rows are never current
    EXPECT_EQ(store.read(QStringLiteral("none"), &back), Result::NotFound);
}

TEST_P(LabelTemplateStoreTest, OneCurrentMarkAndTheCurrentTemplateIsNeverDeleted)
{
    LabelTemplateStore store(db());
    QString shipped, xml;
    ASSERT_EQ(store.readCurrent(&shipped, &xml), Result::Ok);
    ASSERT_EQ(store.insert(QStringLiteral("B"), xml), Result::Ok);
    // Moves the mark rather than adding one: the shipped template, current until now, has to lose
    // it.
    ASSERT_EQ(store.makeCurrent(QStringLiteral("B")), Result::Ok);
    EXPECT_EQ(currentNames(), std::vector<QString>{QStringLiteral("B")});
    // An unknown name changes nothing: the mark stays where it was.
    EXPECT_EQ(store.makeCurrent(QStringLiteral("gone")), Result::NotFound);
    // Clearing the old mark before finding out that the new name is missing would leave this list
    // empty.
    EXPECT_EQ(currentNames(), std::vector<QString>{QStringLiteral("B")});

    // The order matters: "B" holds the mark and is refused, while the shipped template lost it
    // above and can go. Removing it again finds no row.
    EXPECT_EQ(store.remove(QStringLiteral("B")), Result::IsCurrent);
    EXPECT_EQ(store.remove(shipped), Result::Ok);
    EXPECT_EQ(store.remove(shipped), Result::NotFound);
    std::vector<LabelTemplateRow> rows;
    ASSERT_TRUE(store.list(&rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, QStringLiteral("B"));
}

TEST_P(LabelTemplateStoreTest, AnUpdateOfARowDeletedElsewhereIsNotASave)
{
    LabelTemplateStore store(db());
    // The store accepts any text here; it doesn't check that it is a label document.
    ASSERT_EQ(store.insert(QStringLiteral("B"), QStringLiteral("<a/>")), Result::Ok);
    // A second connection plays the other workstation, and its deletion is done before the first
    // one updates.
    ConnectionPtr other = openAnother();
    ASSERT_TRUE(other);
    ASSERT_EQ(LabelTemplateStore(*other).remove(QStringLiteral("B")), Result::Ok);
    // An SQL UPDATE that matches no row is not an error, so success of the statement alone would
    // pass for a save. The read below also shows that the update didn't bring the row back.
    EXPECT_EQ(store.update(QStringLiteral("B"), QStringLiteral("<b/>")), Result::NotFound);
    QString back;
    EXPECT_EQ(store.read(QStringLiteral("B"), &back), Result::NotFound);

    // No printer table in this database: no current printer, and no error.
    LabelPrinterVariables printer;
    // Preset so that the check can tell a cleared name from one the call never touched.
    printer.printerName = QStringLiteral("stale");
    EXPECT_TRUE(store.readCurrentPrinter(&printer));
    EXPECT_TRUE(printer.printerName.isEmpty());
}

TEMVORA_INSTANTIATE_DB_TEST(LabelTemplateStoreTest);
