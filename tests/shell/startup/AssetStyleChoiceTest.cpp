// The classification-scheme choice: replacing the formal file by the standard
// file (with the safety copy, and only after asking when the file holds data), the
// server load in one transaction, and where the choice is stored; a failed load
// stores nothing, so the choice is offered again.
#include "MessageRecorder.h"
#include "StartupTestSupport.h"
#include "TestDb.h"

#include "core/AppPaths.h"
#include "core/ConfigFiles.h"
#include "core/Gbk.h"
#include "core/Globals.h"
#include "core/IniFile.h"
#include "shell/startup/AssetStyleChoice.h"
#include "shell/startup/frmSelectAssetStyle.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace temvora;

namespace {

// Exercises the scheme choice on both of its paths: with IsAccess set, the formal database file is
// replaced by the standard one; without it, two SQL scripts are loaded over a connection and the
// choice goes into tStandardStyle. File results are compared by digest, server results by row
// counts. A message recorder supplies the operator's answers and keeps the questions, so it has to
// exist before the call that may ask. The global AssetStyleStandard takes part in both paths and
// must be empty for a choice to be open.
class FileSchemeTest : public test::HomeTest {
protected:
    void SetUp() override
    {
        test::HomeTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so its failure is checked
        // here before the paths are used.
        if (HasFatalFailure())
            return;
        IsAccess = true;
        formal_ = FormalDatabasePath();
        standard_ = StandardDatabasePath();
        ASSERT_TRUE(QFile::exists(formal_) && QFile::exists(standard_));
    }
    // Changes the formal file through a connection of its own, which is released on return, so a
    // digest taken afterwards is of a file this helper no longer holds open. Its assertions end
    // the helper, not the calling test.
    void onFormal(const QStringList& statements)
    {
        ConnectionSettings s;
        s.sqliteFile = formal_;
        QString error;
        ConnectionPtr c = Connection::open(s, &error);
        ASSERT_TRUE(c) << error.toStdString();
        for (const QString& sql : statements)
            ASSERT_TRUE(c->exec(sql)) << c->lastError().toStdString();
    }
    void emptyFormal() { onFormal({QStringLiteral("DELETE FROM tStyle"), QStringLiteral("DELETE FROM tAssetsStock")}); }
    // Lists the backups made when a file with data is replaced. The safety copy of an empty file
    // goes elsewhere, into the database folder under a Temvora-scheme- name.
    QStringList backups() const
    {
        return QDir(ProgramPath(QStringLiteral("backup"))).entryList({QStringLiteral("Qor*.dat")}, QDir::Files);
    }

    QString formal_;
    QString standard_;
};

} // namespace

TEST_F(FileSchemeTest, AnEmptyFormalFileIsReplacedAndKeptAsTheSafetyCopy)
{
    emptyFormal();
    // Taken after the deletes, since they change the file; the safety copy has to match this
    // state.
    const QByteArray before = test::FileDigest(formal_);
    test::MessageRecorder boxes;
    EXPECT_EQ(LoadStandardFileDatabase(nullptr), SchemeLoad::Loaded);
    EXPECT_EQ(boxes.count(), 0) << "nothing to ask about an empty database";
    EXPECT_EQ(test::FileDigest(formal_), test::FileDigest(standard_));
    const QStringList kept = QDir(ProgramPath(QStringLiteral("database")))
                                 .entryList({QStringLiteral("Temvora-scheme-*.tmp")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(test::FileDigest(ProgramPath(QStringLiteral("database/") + kept.first())), before);
    EXPECT_TRUE(QFile::exists(standard_)) << "the standard file stays";
    EXPECT_TRUE(backups().isEmpty());
}

TEST_F(FileSchemeTest, WithoutAFormalFileNoSafetyCopyIsWritten)
{
    ASSERT_TRUE(QFile::remove(formal_));
    EXPECT_EQ(LoadStandardFileDatabase(nullptr), SchemeLoad::Loaded);
    EXPECT_EQ(test::FileDigest(formal_), test::FileDigest(standard_));
    EXPECT_TRUE(QDir(ProgramPath(QStringLiteral("database")))
                    .entryList({QStringLiteral("Temvora-*.tmp")}, QDir::Files)
                    .isEmpty());
}

TEST_F(FileSchemeTest, AMissingStandardFileLeavesTheDatabaseAndStoresNothing)
{
    ASSERT_TRUE(QFile::remove(standard_));
    const QByteArray before = test::FileDigest(formal_);
    test::MessageRecorder boxes;
    frmSelectAssetStyle dialog;
    dialog.chkAssetStyle->setChecked(true);
    dialog.imgOK_Click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("无法加载国家标准资产分类数据！")});
    // The dialog closes as accepted although the load failed. The failure shows in the scheme
    // staying empty, both in memory and in the settings file.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(test::FileDigest(formal_), before);
    EXPECT_TRUE(AssetStyleStandard.isEmpty());
    EXPECT_TRUE(ReadIniString(QStringLiteral("DBSERVER"), QStringLiteral("ASSETSTYLE"), IniFilePath).isEmpty())
        << "the choice is offered again at the next start";
}

TEST_F(FileSchemeTest, AFormalFileWithDataIsReplacedOnlyWhenTheOperatorAgrees)
{
    emptyFormal();
    // A single class is enough to count as data: the emptied file alone is replaced without a
    // question.
    onFormal({QStringLiteral("INSERT INTO tStyle (fStyleID, fStyleName) VALUES ('S1', '办公设备')")});
    const QByteArray before = test::FileDigest(formal_);
    {
        test::MessageRecorder boxes;
        boxes.answers = {MsgResult::No};
        EXPECT_EQ(LoadStandardFileDatabase(nullptr), SchemeLoad::Declined);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.shown[0].buttons, MsgButtons::YesNo);
        EXPECT_EQ(boxes.shown[0].defaultButton, 1);
        EXPECT_EQ(test::FileDigest(formal_), before);
    }
    {
        test::MessageRecorder boxes;
        boxes.answers = {MsgResult::Yes};
        // The refusal above left the file untouched, so the digest in before still describes what
        // this backup must contain.
        EXPECT_EQ(LoadStandardFileDatabase(nullptr), SchemeLoad::Loaded);
        EXPECT_EQ(test::FileDigest(formal_), test::FileDigest(standard_));
        const QStringList kept = backups();
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(test::FileDigest(ProgramPath(QStringLiteral("backup")) + QLatin1Char('/') + kept[0]), before);
    }
}

TEST_F(FileSchemeTest, TheDialogStoresTheChoiceInTheSettingsFile)
{
    emptyFormal();
    struct Case { bool ticked; QString stored; };
    // The ticked case comes last, so that STANDARD is what the check after the loop finds.
    for (const Case& c : {Case{false, QStringLiteral("NORMAL")}, Case{true, QStringLiteral("STANDARD")}}) {
        // The first pass leaves NORMAL behind. Without clearing both places the second dialog
        // would meet a scheme already chosen, and a chosen scheme disables the check box.
        AssetStyleStandard.clear();
        ASSERT_TRUE(WriteIniString(QStringLiteral("DBSERVER"), QStringLiteral("ASSETSTYLE"), IniFilePath, QString()));
        test::MessageRecorder boxes;
        frmSelectAssetStyle dialog;
        EXPECT_TRUE(dialog.chkAssetStyle->isEnabled());
        dialog.chkAssetStyle->setChecked(c.ticked);
        dialog.imgOK_Click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(AssetStyleStandard, c.stored);
        EXPECT_EQ(ReadIniString(QStringLiteral("DBSERVER"), QStringLiteral("ASSETSTYLE"), IniFilePath), c.stored);
        EXPECT_EQ(boxes.count(), 0);
    }
    // A scheme already chosen is shown and not changed.
    frmSelectAssetStyle shown;
    EXPECT_FALSE(shown.chkAssetStyle->isEnabled());
    EXPECT_TRUE(shown.chkAssetStyle->isChecked());
    shown.imgOK_Click();
    EXPECT_EQ(AssetStyleStandard, QStringLiteral("STANDARD"));
}

// --- the server load, on both engines (the SQLite file standing in for a server) ---

class ServerSchemeTest : public test::DbTest {
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        // The base SetUp can skip a test or fail, and either one only returns from that function;
        // going on would use a database that may not be there.
        if (IsSkipped() || HasFatalFailure())
            return;
        IsAccess = false;
        // QFile creates a missing file but not a missing folder, so the folder is made before
        // script() writes.
        QDir().mkpath(home() + QStringLiteral("/sql"));
        ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM tStyle")));
        ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM tStyleExtendDscp")));
        ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM tAssetsStock")));
        ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM tStandardStyle")));
    }
    void TearDown() override
    {
        // Both globals outlive the test, so they are put back before the next one starts.
        AssetStyleStandard.clear();
        IsAccess = true;
        test::DbTest::TearDown();
    }
    // Writes a script in GBK, the encoding in which the Chinese class names are to be read back.
    // The file is closed on return, so its text is on disk before a load opens it.
    void script(const QString& path, const QString& text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(GbkEncode(text));
    }
    // A table name cannot be bound as a parameter, so it is put into the text; callers pass fixed
    // names.
    int rows(const QString& table) { return db().scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(); }
    QString stored() { return db().scalar(QStringLiteral("SELECT AssetStyle FROM tStandardStyle")).toString(); }

    // Each GO on a line of its own ends a batch, so this text is two batches with one class each.
    const QString styles = QStringLiteral(
        "INSERT INTO tStyle (fStyleID, fStyleNo, fStyleName) VALUES ('NS01', '01', '土地、房屋及构筑物')\nGO\n"
        "INSERT INTO tStyle (fStyleID, fStyleNo, fStyleName) VALUES ('NS02', '02', '通用设备')\nGO\n");
    const QString extends = QStringLiteral(
        "INSERT INTO tStyleExtendDscp (fid, fStyleId, fExtendVal, fExtendDscp) VALUES ('E1', 'NS02', 'fExtend01', '品牌')\nGO\n");
};

TEST_P(ServerSchemeTest, BothScriptsLoadAndStoreTheSchemeTogether)
{
    script(StandardStyleScriptPath(), styles);
    script(StandardExtendScriptPath(), extends);
    QStringList steps;
    test::MessageRecorder boxes;
    EXPECT_EQ(LoadStandardServerData(nullptr, [&](const QString& s) { steps << s; }), SchemeLoad::Loaded);
    EXPECT_EQ(boxes.count(), 0);
    // Two progress texts for two scripts.
    EXPECT_EQ(steps.size(), 2);
    EXPECT_EQ(rows(QStringLiteral("tStyle")), 2);
    EXPECT_EQ(rows(QStringLiteral("tStyleExtendDscp")), 1);
    EXPECT_EQ(stored(), QStringLiteral("STANDARD"));
    EXPECT_EQ(AssetStyleStandard, QStringLiteral("STANDARD"));
    EXPECT_FALSE(TempConnection);
}

TEST_P(ServerSchemeTest, AFailingSecondScriptLeavesTheClassesAsTheyWere)
{
    script(StandardStyleScriptPath(), styles);
    // The valid insert stands before the failing one. When the error comes, two classes and one
    // description have already been inserted, so the zero counts below show that the rollback
    // reaches back over the first script too.
    script(StandardExtendScriptPath(), extends + QStringLiteral("INSERT INTO no_such_table VALUES (1)\nGO\n"));
    test::MessageRecorder boxes;
    EXPECT_EQ(LoadStandardServerData(nullptr, {}), SchemeLoad::Failed);
    EXPECT_TRUE(boxes.contains(QStringLiteral("无法加载国家标准资产分类数据！")));
    EXPECT_EQ(rows(QStringLiteral("tStyle")), 0);
    EXPECT_EQ(rows(QStringLiteral("tStyleExtendDscp")), 0);
    EXPECT_EQ(rows(QStringLiteral("tStandardStyle")), 0) << "nothing stored: asked again next time";
}

TEST_P(ServerSchemeTest, AMissingSecondScriptRunsNothing)
{
    // Only the first script exists. The message must name the second one, and the count of zero
    // shows that the first left no classes behind.
    script(StandardStyleScriptPath(), styles);
    test::MessageRecorder boxes;
    EXPECT_EQ(LoadStandardServerData(nullptr, {}), SchemeLoad::Failed);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("无法找到SQL脚本文件")));
    EXPECT_TRUE(boxes.shown[0].text.endsWith(QStringLiteral("insert_TStyleExtendDscp_Standard.sql")));
    EXPECT_EQ(rows(QStringLiteral("tStyle")), 0);
}

TEST_P(ServerSchemeTest, ExistingClassesAreJoinedOnlyWhenTheOperatorAgrees)
{
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tStyle (fStyleID, fStyleName) VALUES ('OWN1', '自定义')")));
    script(StandardStyleScriptPath(), styles);
    script(StandardExtendScriptPath(), extends);
    test::MessageRecorder boxes;
    boxes.answers = {MsgResult::No};
    EXPECT_EQ(LoadStandardServerData(nullptr, {}), SchemeLoad::Declined);
    // Only the operator's own class remains; a load would have made it three rows.
    EXPECT_EQ(rows(QStringLiteral("tStyle")), 1);
}

TEST_P(ServerSchemeTest, TheSchemeGoesIntoTheFirstRowOfItsTable)
{
    test::MessageRecorder boxes;
    // SetUp emptied the table, so this call has to insert the row; the call after the update finds
    // one and must reuse it.
    EXPECT_TRUE(StoreAssetStyle(false));
    EXPECT_EQ(rows(QStringLiteral("tStandardStyle")), 1);
    EXPECT_EQ(stored(), QStringLiteral("NORMAL"));
    // A row with an empty scheme is updated, no second row is added.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tStandardStyle SET AssetStyle = ''")));
    EXPECT_TRUE(StoreAssetStyle(true));
    EXPECT_EQ(rows(QStringLiteral("tStandardStyle")), 1);
    EXPECT_EQ(stored(), QStringLiteral("STANDARD"));
    EXPECT_EQ(boxes.count(), 0);
}

// Value-parameterized tests run only once they are instantiated; this gives the suite its engines.
TEMVORA_INSTANTIATE_DB_TEST(ServerSchemeTest);
