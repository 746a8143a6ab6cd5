// The five code-list editors through their real widgets on both engines: add,
// edit, delete, the uniqueness rules of each list, the byte limits, references
// that block a delete, the keeper's "重复" test, locked list clicks while editing,
// failed saves that keep the input, a missing id counter; and renders.
#include "ListEditorDriving.h"
#include "MessageRecorder.h"
#include "TestDb.h"
#include "basedata/CodeListEditor.h"
#include "core/Globals.h"
#include "core/ResText.h"
#include "core/SystemSettings.h"
#include "formkit/EditorForm.h"
#include "formkit/ToolbarMode.h"

#include <QAction>
#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace temvora;
using temvora::test::DbTest;
using temvora::test::MessageRecorder;
using namespace temvora::test::listeditor;

namespace {

struct Member {
    const CodeListKind& (*desc)();
    const char* refTable;   // a table naming the list's ids
    const char* refColumn;
    const char* refKey;     // that table's key column
};

const Member Members[] = {
    {&KeeperListKind, "tAssetsStock", "fKeeperId", "fAssetId"},
    {&PurchaseModeListKind, "tAssetsStock", "fPurchaseId", "fAssetId"},
    {&QuitModeListKind, "tAssetQuit", "fQuitId", "fID"},
    {&UseOfAssetListKind, "tAssetsStock", "fUseOfAssetId", "fAssetId"},
    {&AssetStatusListKind, "tAssetsStock", "fAssetStatusId", "fAssetId"},
};

} // namespace

class CodeListTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        boxes = std::make_unique<MessageRecorder>();
        CurrentUserId = QStringLiteral("admin");
        IsEnglish = false;
        SetRunLanguage(UiLanguage::Chinese);
        SystemSettings.KeeperSort = 0;
        for (const Member& m : Members)
            ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM %1").arg(m.desc().table)));
    }
    void TearDown() override
    {
        boxes.reset();
        DbTest::TearDown();
    }
    std::unique_ptr<CodeListEditor> open(const CodeListKind& desc)
    {
        auto form = std::make_unique<CodeListEditor>(desc);
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }
    // Adds a row through the form; true when it was saved.
    bool add(CodeListEditor* form, const QString& no, const QString& name)
    {
        QTest::keyClick(form->list(), Qt::Key_Insert, Qt::ControlModifier);
        if (form->kit()->mode() != ModeAdding)
            return false;
        type(form->numberBox(), no);
        type(form->nameBox(), name);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
        return form->kit()->mode() == ModeSave;
    }
    int rows(const QString& table)
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    }
    int rowOf(CodeListEditor* form, const QString& id)
    {
        for (int r = 0; r < form->list()->rowCount(); ++r)
            if (CodeListIdAt(form->list(), r) == id)
                return r;
        return -1;
    }
    std::unique_ptr<MessageRecorder> boxes;
};

// Every list: add with a blank kept, the case-blind number rule, the name rule
// (keepers may share names), an unchanged edit, and a referenced row kept.
TEST_P(CodeListTest, EveryListAddsEditsAndDeletesByItsRules)
{
    for (const Member& m : Members) {
        const CodeListKind& desc = m.desc();
        SCOPED_TRACE(desc.formName.toStdString());
        auto form = open(desc);
        ASSERT_TRUE(add(form.get(), "ab ", QStringLiteral("自购 'x'"))) << boxes->texts().join(" | ").toStdString();
        const QString first = form->shownId();
        ASSERT_FALSE(first.isEmpty());
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(desc.noColumn, desc.table, desc.idColumn),
                              {first}).toString(),
                  "ab ");
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(desc.nameColumn, desc.table, desc.idColumn),
                              {first}).toString(),
                  QStringLiteral("自购 'x'"));
        ASSERT_GE(rowOf(form.get(), first), 0);

        // The same number in other letter case is taken; the form stays adding
        // with what was typed.
        boxes->clear();
        EXPECT_FALSE(add(form.get(), "AB ", QStringLiteral("其他")));
        EXPECT_TRUE(boxes->contains(QStringLiteral("编号已存在!")));
        EXPECT_EQ(form->kit()->mode(), ModeAdding);
        EXPECT_EQ(form->numberBox()->text(), "AB ");
        EXPECT_EQ(form->nameBox()->text(), QStringLiteral("其他"));
        click(form->toolbar(), "cancel");

        // The same name: refused except for keepers.
        boxes->clear();
        const bool saved = add(form.get(), "cd", QStringLiteral("自购 'X'"));
        EXPECT_EQ(saved, !desc.nameUnique) << boxes->texts().join(" | ").toStdString();
        EXPECT_EQ(boxes->contains(QStringLiteral("名称已存在!")), desc.nameUnique);
        if (!saved)
            click(form->toolbar(), "cancel");
        const int count = rows(desc.table);

        // Editing the first row unchanged passes its own uniqueness tests.
        pick(form->list(), rowOf(form.get(), first));
        EXPECT_EQ(form->shownId(), first);
        QTest::keyClick(form->list(), Qt::Key_F2);
        ASSERT_EQ(form->kit()->mode(), ModeEditing);
        click(form->toolbar(), "save");
        EXPECT_EQ(form->kit()->mode(), ModeSave) << boxes->texts().join(" | ").toStdString();
        EXPECT_EQ(rows(desc.table), count);

        // Referenced: refused with the message, nothing deleted.
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES ('R1', ?)")
                                  .arg(QLatin1String(m.refTable), QLatin1String(m.refKey), QLatin1String(m.refColumn)),
                              {first}));
        boxes->clear();
        click(form->toolbar(), "delete");
        EXPECT_TRUE(boxes->contains(QStringLiteral("该数据已经被系统使用，不能进行删除操作！")));
        EXPECT_EQ(rows(desc.table), count);

        // Not referenced: deleted after the question.
        ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(m.refTable))));
        boxes->answers.push_back(MsgResult::Yes);
        click(form->toolbar(), "delete");
        EXPECT_EQ(form->kit()->mode(), ModeDelete);
        EXPECT_EQ(rows(desc.table), count - 1);
        EXPECT_EQ(rowOf(form.get(), first), -1);
        EXPECT_TRUE(form->shownId().isEmpty());
    }
}

// The boxes hold 20 and 50 bytes of GBK text; a double-byte character that would
// cross the limit is refused whole.
TEST_P(CodeListTest, BoxesStopAtTheirByteLimits)
{
    auto form = open(PurchaseModeListKind());
    click(form->toolbar(), "add");
    const QString name25 = QString(25, QChar(0x8D2D)); // 购
    type(form->nameBox(), name25 + QChar(0x7F6E));
    EXPECT_EQ(form->nameBox()->text(), name25);
    type(form->numberBox(), QStringLiteral("1234567890123456789") + QChar(0x53F7));
    EXPECT_EQ(form->numberBox()->text(), "1234567890123456789");
    QTest::keyClicks(form->numberBox(), "x");
    EXPECT_EQ(form->numberBox()->text(), "1234567890123456789x");
    click(form->toolbar(), "save");
    ASSERT_EQ(form->kit()->mode(), ModeSave) << boxes->texts().join(" | ").toStdString();
    EXPECT_EQ(db().scalar("SELECT fPurchaseModeName FROM tPurchaseMode").toString(), name25);
}

// Keepers: a new number equal to a stored one but for blanks is "重复"; the list is
// locked while adding, so a click cannot turn the add into an overwrite; the list
// order follows KeeperSort.
TEST_P(CodeListTest, KeeperRulesAndTheLockedList)
{
    SystemSettings.KeeperSort = 1;
    auto form = open(KeeperListKind());
    ASSERT_TRUE(add(form.get(), "02", QStringLiteral("Zhang San")));
    ASSERT_TRUE(add(form.get(), "01", QStringLiteral("Li Si")));
    ASSERT_EQ(form->list()->rowCount(), 2);
    EXPECT_EQ(form->list()->item(0, 1)->text(), "01");
    EXPECT_EQ(form->list()->horizontalHeaderItem(2)->text(), QStringLiteral("名称"));

    boxes->clear();
    EXPECT_FALSE(add(form.get(), " 02", QStringLiteral("王五")));
    EXPECT_TRUE(boxes->contains(ResString(30605))) << boxes->texts().join(" | ").toStdString();
    EXPECT_EQ(form->kit()->mode(), ModeAdding);
    EXPECT_EQ(form->numberBox()->text(), " 02");

    // A click on the list while adding changes nothing; the save adds a row.
    EXPECT_FALSE(form->list()->isEnabled());
    form->list()->setCurrentCell(0, 1);
    QTest::mouseClick(form->list()->viewport(), Qt::LeftButton, {},
                      form->list()->visualItemRect(form->list()->item(0, 1)).center());
    EXPECT_TRUE(form->shownId().isEmpty());
    type(form->numberBox(), "03");
    click(form->toolbar(), "save");
    ASSERT_EQ(form->kit()->mode(), ModeSave);
    EXPECT_EQ(rows("tKeeper"), 3);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM tKeeper WHERE fKeeperName = ?", {QStringLiteral("Zhang San")}).toInt(), 1);

    // A keeper named as a category's default keeper stays.
    const QString id = form->shownId();
    ASSERT_TRUE(db().exec("INSERT INTO tStyle (fStyleID, fKeeperId) VALUES ('S1', ?)", {id}));
    boxes->clear();
    click(form->toolbar(), "delete");
    EXPECT_TRUE(boxes->contains(QStringLiteral("该数据已经被系统使用，不能进行删除操作！")));
    EXPECT_EQ(rows("tKeeper"), 3);

    SystemSettings.KeeperSort = 0;
    form->loadList();
    EXPECT_EQ(form->list()->item(0, 2)->text(), QStringLiteral("Li Si"));
}

// A missing counter is an error the operator sees; no row with an empty id.
TEST_P(CodeListTest, MissingCounterIsShownAndNothingIsWritten)
{
    ASSERT_TRUE(db().exec("DELETE FROM T_SysNo WHERE lower(SN_TableName) = 'tuseofasset'"));
    auto form = open(UseOfAssetListKind());
    EXPECT_FALSE(add(form.get(), "01", QStringLiteral("办公")));
    EXPECT_EQ(form->kit()->mode(), ModeAdding);
    EXPECT_GT(boxes->count(), 0);
    EXPECT_EQ(rows("tUseOfAsset"), 0);
    EXPECT_EQ(form->nameBox()->text(), QStringLiteral("办公"));
}

// The close box while adding asks before the input is dropped.
TEST_P(CodeListTest, CloseWhileAddingAsks)
{
    auto form = open(AssetStatusListKind());
    click(form->toolbar(), "add");
    type(form->numberBox(), "01");
    boxes->answers.push_back(MsgResult::No);
    form->close();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(boxes->count(), 1);
    EXPECT_EQ(form->numberBox()->text(), "01");
}

// Renders of the keeper and purchase-mode forms in both languages (for a look).
TEST_P(CodeListTest, RendersInBothLanguages)
{
    if (!isSqlite())
        return;
    for (const bool english : {false, true}) {
        IsEnglish = english;
        SetRunLanguage(english ? UiLanguage::English : UiLanguage::Chinese);
        for (const CodeListKind* desc : {&KeeperListKind(), &PurchaseModeListKind(), &UseOfAssetListKind()}) {
            auto form = open(*desc);
            add(form.get(), "01", QStringLiteral("自购"));
            const QString path = QStringLiteral("/tmp/i15/%1-%2.png").arg(desc->formName, english ? "en" : "zh");
            form->grab().save(path);
            if (english) {
                EXPECT_EQ(form->windowTitle(), desc->caption);
                EXPECT_EQ(ToolbarButton(form->toolbar(), "add")->text(), "Add");
            }
            db().exec(QStringLiteral("DELETE FROM %1").arg(desc->table));
        }
    }
    IsEnglish = false;
    SetRunLanguage(UiLanguage::Chinese);
}

TEMVORA_INSTANTIATE_DB_TEST(CodeListTest);
