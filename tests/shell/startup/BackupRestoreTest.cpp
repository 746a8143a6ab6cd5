// Backup and restore of the database file through their dialogs: the backup
// file name, the folder question, the copy with the connection closed and opened
// again, a restore that refuses anything but a database of this system, the
// safety copy, and the reopening offered again instead of ending the program.
#include "MessageRecorder.h"
#include "StartupTestSupport.h"

#include "core/AppPaths.h"
#include "core/ConfigFiles.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "shell/startup/DatabaseFiles.h"
#include "shell/startup/frmDBaseBackUp.h"
#include "shell/startup/frmDBaseRecover.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace temvora;

namespace {

// Drives the backup and restore dialogs through their handlers, on a real main connection that
// SetUp opens. Both work on state shared by the program, MainConnection and DatabaseSettings, so
// the tests check that the connection answers again after success, failure and refusal alike. Rows
// written to T_SystemSet before or after a backup tell which state the live file, a backup or a
// safety copy holds. Callbacks stand in for the file choosers and message boxes, so that nothing
// waits for an operator.
class BackupRestoreTest : public test::HomeTest {
protected:
    void SetUp() override
    {
        test::HomeTest::SetUp();
        if (HasFatalFailure())
            return;
        IsAccess = true;
        DbFileName = QStringLiteral("/database/Temvora.dat");
        // The settings are built from the globals set just above, and the connection is opened
        // from the settings, so this order has to stay.
        BuildConnectionSettings();
        ASSERT_TRUE(OpenMainConnection());
        database_ = DatabaseFilePath();
    }
    void TearDown() override
    {
        // A test's chooser may refer to its local variables, so it must not stay installed after
        // the test.
        SetFolderChooser({});
        SetRestoreFileChooser({});
        test::HomeTest::TearDown();
    }
    void mark(const QString& name)
    {
        ASSERT_TRUE(MainConnection->exec(QStringLiteral("INSERT INTO T_SystemSet (S_EName, S_Value) VALUES (?, 'x')"), {name}));
    }
    // Counts in the live database through MainConnection, so after a restore it reads the file
    // that was put in place.
    int marks(const QString& name)
    {
        return MainConnection->scalar(QStringLiteral("SELECT count(*) FROM T_SystemSet WHERE S_EName = ?"), {name}).toInt();
    }
    // Runs a complete backup and hands the target back for use in place. It checks with EXPECT
    // because a fatal assertion cannot be used in a function that returns a value.
    QString backupTo(const QString& target)
    {
        frmDBaseBackUp dialog;
        dialog.txtPath->setText(target);
        test::MessageRecorder boxes;
        dialog.imgOK_Click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << boxes.texts().join('|').toStdString();
        EXPECT_FALSE(QFileInfo(target).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther))
            << "a backup is readable by its owner only";
        return target;
    }
    // Every row of T_SystemSet of a database file, in one text.
    static QString rowsOf(const QString& file)
    {
        // Reads through a separate connection, so it works on the live file and on a copy alike.
        // The sort order makes two files with the same rows give the same text, one name=value
        // line for each row.
        ConnectionSettings s;
        s.sqliteFile = file;
        ConnectionPtr c = Connection::open(s);
        if (!c)
            return QStringLiteral("(no database)");
        QStringList rows;
        const Recordset rs = c->query(QStringLiteral("SELECT S_EName, S_Value FROM T_SystemSet ORDER BY S_EName, S_Value"));
        for (int i = 0; i < rs.recordCount(); ++i)
            rows << rs.textAt(i, 0) + QLatin1Char('=') + rs.textAt(i, 1);
        return rows.join(QLatin1Char('\n'));
    }
    // A pointer that is set does not prove an open database, so a query has to return a value too.
    bool connectionWorks() { return MainConnection && MainConnection->scalar(QStringLiteral("SELECT 1")).isValid(); }

    QString database_;
};

} // namespace

TEST(BackupFileNames, TimeStampAndVersion)
{
    const QDateTime when(QDate(2024, 3, 15), QTime(14, 30, 5));
    // 15 March 2024, 14:30:05 becomes 20240315143005, between the prefix and the V that leads the
    // version.
    EXPECT_EQ(BackupFileName(when), QStringLiteral("Qor20240315143005V") + ProgramVersionText() + QStringLiteral(".dat"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(ProgramVersionText()).hasMatch());
    const QDateTime morning(QDate(2024, 1, 2), QTime(3, 4, 5));
    // Skips the three letters of Qor and takes the 14 digits of the stamp. Single-digit parts must
    // be padded: month 1 and hour 3 appear as 01 and 03, or the names would no longer sort by
    // time.
    EXPECT_EQ(BackupFileName(morning).mid(3, 14), QStringLiteral("20240102030405"));
}

TEST_F(BackupRestoreTest, TheDefaultTargetIsTheBackupFolderAndAChosenFolderReplacesIt)
{
    frmDBaseBackUp dialog;
    // The version is escaped so that its dots match dots only and not any character.
    const QRegularExpression name(QStringLiteral("/Qor\\d{14}V") + QRegularExpression::escape(ProgramVersionText()) +
                                  QStringLiteral("\\.dat$"));
    EXPECT_TRUE(dialog.txtPath->text().startsWith(BackupFolder() + QLatin1Char('/'))) << dialog.txtPath->text().toStdString();
    EXPECT_TRUE(name.match(dialog.txtPath->text()).hasMatch());

    test::MessageRecorder boxes;
    QDir().mkpath(BackupFolder());
    // The expectations inside run only if the chooser is called; the changed path checked after
    // the click proves that it was.
    SetFolderChooser([](QWidget*, const QString& prompt, const QString& start) {
        EXPECT_EQ(prompt, QStringLiteral("请选择文件夹路径"));
        EXPECT_EQ(start, BackupFolder()); // where the backup would go now
        // This folder need not exist. Choosing only rewrites the target text; a missing folder is
        // asked about when OK is pressed.
        return QStringLiteral("/srv/elsewhere");
    });
    dialog.cmdSelPath_Click();
    EXPECT_TRUE(dialog.txtPath->text().startsWith(QStringLiteral("/srv/elsewhere/Qor")));
    EXPECT_TRUE(name.match(dialog.txtPath->text()).hasMatch());
    const QString chosen = dialog.txtPath->text();

    // Cancelling the chooser is silent and keeps the target.
    SetFolderChooser([](QWidget*, const QString&, const QString&) { return QString(); });
    dialog.cmdSelPath_Click();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(dialog.txtPath->text(), chosen);
}

TEST_F(BackupRestoreTest, BackingUpIntoAMissingFolderAsksFirst)
{
    const QString target = home_->file(QStringLiteral("new/folder/copy.dat"));
    frmDBaseBackUp dialog;
    // The blanks around the path must be trimmed: the file and the closing message are both
    // expected under the bare target.
    dialog.txtPath->setText(QStringLiteral("  ") + target + QStringLiteral("  "));
    {
        test::MessageRecorder boxes;
        boxes.answers = {MsgResult::Cancel};
        dialog.imgOK_Click();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("目录不存在,你确定要建立么?")});
        EXPECT_EQ(boxes.shown[0].buttons, MsgButtons::OkCancel);
        // Checks the topmost missing folder, so not even a part of the path was created before the
        // answer.
        EXPECT_FALSE(QDir(home_->file(QStringLiteral("new"))).exists());
        EXPECT_TRUE(connectionWorks()) << "nothing was closed";
    }
    test::MessageRecorder boxes;
    boxes.answers = {MsgResult::Ok};
    // The same dialog is used again, as a cancelled question must leave it ready for another try.
    dialog.imgOK_Click();
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("目录不存在,你确定要建立么?"),
                                          QStringLiteral("数据已备份到") + target + QStringLiteral("!")}));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.lblmsg->text(), QStringLiteral("数据已成功备份!"));
    EXPECT_TRUE(IsSystemDatabaseFile(target, nullptr));
    // Rows are compared and not digests, because a copy of an SQLite database may hold the same
    // rows in different bytes.
    EXPECT_EQ(rowsOf(target), rowsOf(database_));
    EXPECT_TRUE(connectionWorks());
}

// The database is shared: another workstation's last commit may still stand in
// the write-ahead journal beside the file. A backup holds that commit; a restored
// file never takes in the journal of the file it replaced.
TEST_F(BackupRestoreTest, BackupAndRestoreCopyConsistentDatabasesWhateverTheJournalHolds)
{
    ConnectionSettings s;
    s.sqliteFile = database_;
    const QString before = backupTo(BackupFolder() + QStringLiteral("/before.dat"));
    // This connection must stay open through the backup and the restore. SQLite moves the journal
    // into the file when the last connection closes, so without it the dialog's own closing would
    // empty the journal and the case would no longer be tested.
    ConnectionPtr other = Connection::open(s);
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->exec(QStringLiteral("INSERT INTO T_SystemSet (S_EName, S_Value) VALUES ('other', 'x')")));
    // Guards the setup: with an empty journal the checks below would pass without proving
    // anything.
    ASSERT_GT(QFileInfo(database_ + QStringLiteral("-wal")).size(), 0) << "the commit stands in the journal";
    const QString during = backupTo(BackupFolder() + QStringLiteral("/during.dat"));
    {
        ConnectionSettings c;
        c.sqliteFile = during;
        ConnectionPtr copy = Connection::open(c);
        ASSERT_TRUE(copy);
        // The commit was only in the journal, so a plain copy of the main file would have missed
        // it.
        EXPECT_EQ(copy->scalar(QStringLiteral("SELECT count(*) FROM T_SystemSet WHERE S_EName = 'other'")).toInt(), 1);
        EXPECT_EQ(copy->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }
    // The other workstation still holds the file and its journal while the
    // backup made before its commit is restored.
    {
        frmDBaseRecover dialog;
        dialog.txtPath->setText(before);
        test::MessageRecorder boxes;
        dialog.imgOK_Click();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("数据已成功恢复！")});
        ConnectionSettings c;
        // The safety copy is made from the database about to be replaced, so it has the row that
        // the restored backup lacks.
        c.sqliteFile = dialog.lastSafetyCopy();
        ConnectionPtr safety = Connection::open(c);
        ASSERT_TRUE(safety);
        EXPECT_EQ(safety->scalar(QStringLiteral("SELECT count(*) FROM T_SystemSet WHERE S_EName = 'other'")).toInt(), 1)
            << "the safety copy holds the journal's commit";
    }
    // Had the old journal been applied to the restored file, the row would be back or the pages
    // would no longer fit together; the count and the integrity check cover both.
    EXPECT_EQ(marks(QStringLiteral("other")), 0);
    EXPECT_EQ(MainConnection->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    // Both connections let go of the file before the fixture cleans up.
    CloseMainConnection();
    other.reset();
}

TEST_F(BackupRestoreTest, AnEmptyTargetOrFileIsAskedFor)
{
    test::MessageRecorder boxes;
    frmDBaseBackUp backup;
    // Three inputs are tried: blanks only, no path at all, and a path to a file that is not there.
    // Each gives one message, in this order, and the main connection stays usable.
    backup.txtPath->setText(QStringLiteral("   "));
    backup.imgOK_Click();
    frmDBaseRecover restore;
    restore.imgOK_Click();
    restore.txtPath->setText(home_->file(QStringLiteral("backup/none.dat")));
    restore.imgOK_Click();
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("请选择备份目录!"), QStringLiteral("请选择恢复文件!"),
                                          QStringLiteral("你指定的文件不存在!")}));
    EXPECT_TRUE(connectionWorks());
}

TEST_F(BackupRestoreTest, ARestoreBringsBackTheBackupAndKeepsTheSafetyCopy)
{
    const QString copy = backupTo(BackupFolder() + QStringLiteral("/before.dat"));
    // Written after the backup, so this row tells the two states apart: it must be gone from the
    // restored database and present in the safety copy.
    mark(QStringLiteral("after the backup"));
    ASSERT_EQ(marks(QStringLiteral("after the backup")), 1);

    frmDBaseRecover dialog;
    SetRestoreFileChooser([&](QWidget*, const QString& start, const QString& filter) {
        EXPECT_EQ(start, BackupFolder());
        EXPECT_EQ(filter, QStringLiteral("(*.dat)"));
        return copy;
    });
    // Choosing a file only fills in the path; the restore itself starts with OK.
    dialog.cmdSelPath_Click();
    EXPECT_EQ(dialog.txtPath->text(), copy);
    test::MessageRecorder boxes;
    dialog.imgOK_Click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("数据已成功恢复！")});
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.lblmsg->text(), QStringLiteral("数据已成功恢复!"));
    EXPECT_TRUE(connectionWorks());
    EXPECT_EQ(marks(QStringLiteral("after the backup")), 0);
    // The safety copy is the database as it was before the restore.
    ConnectionSettings s;
    s.sqliteFile = dialog.lastSafetyCopy();
    EXPECT_TRUE(QFileInfo(s.sqliteFile).fileName().startsWith(QStringLiteral("Temvora-restore-")));
    // Readable by its owner only, like the restored database itself.
    for (const QString& file : {s.sqliteFile, database_})
        EXPECT_EQ(QFileInfo(file).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            << file.toStdString();
    ConnectionPtr safety = Connection::open(s);
    ASSERT_TRUE(safety);
    EXPECT_EQ(safety->scalar(QStringLiteral("SELECT count(*) FROM T_SystemSet WHERE S_EName = 'after the backup'")).toInt(), 1);
}

TEST_F(BackupRestoreTest, AFileThatIsNoDatabaseOfThisSystemIsRefused)
{
    // Two kinds of wrong file are tried: one that is not SQLite at all, and one that opens
    // normally but has none of this system's tables. Being able to open a file is therefore not
    // enough to accept it.
    QFile text(home_->file(QStringLiteral("backup/notes.dat")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("this is not a database");
    text.close();
    // An SQLite database of another program.
    const QString foreign = home_->file(QStringLiteral("backup/foreign.dat"));
    {
        ConnectionSettings s;
        s.sqliteFile = foreign;
        // Creates the file empty. SQLite takes a file of zero length as an empty database, so the
        // table can then be created in it.
        QFile(foreign).open(QIODevice::WriteOnly);
        ConnectionPtr c = Connection::open(s);
        ASSERT_TRUE(c);
        ASSERT_TRUE(c->exec(QStringLiteral("CREATE TABLE other (x INTEGER)")));
    }
    const QByteArray before = test::FileDigest(database_);
    // Holding the pointer keeps the old connection alive, so a newly opened one could not turn up
    // at the same address and pass for it.
    const ConnectionPtr open = MainConnection;
    for (const QString& file : {text.fileName(), foreign}) {
        frmDBaseRecover dialog;
        dialog.txtPath->setText(file);
        test::MessageRecorder boxes;
        dialog.imgOK_Click();
        ASSERT_EQ(boxes.count(), 1) << file.toStdString();
        EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("你指定的文件不是本系统的数据库文件，不能恢复！")));
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(test::FileDigest(database_), before);
        EXPECT_EQ(MainConnection, open) << "the working connection was never closed";
        EXPECT_TRUE(connectionWorks());
    }
}

TEST_F(BackupRestoreTest, AFailedCopyLeavesTheDatabaseAndOpensTheConnectionAgain)
{
    const QString copy = backupTo(BackupFolder() + QStringLiteral("/before.dat"));
    mark(QStringLiteral("kept"));
    // Closing the connection would move the journal into the file.
    ASSERT_TRUE(MainConnection->execRaw(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
    // Taken with the journal already emptied into the file, so closing and reopening during a
    // failed attempt does not change the digest by itself.
    const QByteArray before = test::FileDigest(database_);
    // A folder where a copy has to put its temporary file makes that copy fail:
    // first the safety copy, then the copy over the database.
    // The safety copy is named by the second it is made: the obstacle stands at
    // every name of the next few seconds.
    const auto safetyNames = [] {
        // With the clock at 14:30:05 the names end in 143005 to 143008, which leaves time for the
        // dialog to reach its copy.
        QStringList names;
        const QDateTime now = QDateTime::currentDateTime();
        for (int s = 0; s < 4; ++s)
            names << ProgramPath(QStringLiteral("database/Temvora-restore-") +
                                 now.addSecs(s).toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".tmp.part"));
        return names;
    };
    // The list is built once, before the first round, so the seconds count from there. In the
    // second round the safety names are free again and the failure comes at the copy over the
    // database.
    for (const QStringList& obstacles : {safetyNames(), QStringList{database_ + QStringLiteral(".part")}}) {
        for (const QString& o : obstacles)
            ASSERT_TRUE(QDir().mkpath(o));
        const QString obstacle = obstacles.join(QLatin1Char(','));
        frmDBaseRecover dialog;
        dialog.txtPath->setText(copy);
        test::MessageRecorder boxes;
        dialog.imgOK_Click();
        // The number of messages may differ between the two failures, so at least one is required.
        EXPECT_GE(boxes.count(), 1) << obstacle.toStdString();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(test::FileDigest(database_), before);
        EXPECT_TRUE(connectionWorks());
        // The row proves that the reopened connection reads the original data and not the backup.
        EXPECT_EQ(marks(QStringLiteral("kept")), 1);
        // Cleared after each round, so that the next one fails only at its own obstacle.
        for (const QString& o : obstacles)
            ASSERT_TRUE(QDir(o).removeRecursively());
    }
}

TEST_F(BackupRestoreTest, AFailedReopenIsOfferedAgainInsteadOfEndingTheProgram)
{
    const ConnectionSettings good = DatabaseSettings;
    // The settings point to a file that does not exist, so every attempt to open fails until they
    // are put back.
    DatabaseSettings.sqliteFile = home_->file(QStringLiteral("database/missing.dat"));
    CloseMainConnection();
    int asked = 0;
    test::MessageRecorder boxes;
    boxes.answers = {MsgResult::Retry, MsgResult::Cancel};
    // The first failure asks and gets Retry, the second asks and gets Cancel: two questions, then
    // false.
    EXPECT_FALSE(ReopenMainConnection(nullptr, QStringLiteral("数据错误,可能是数据格式有误！")));
    asked = boxes.count();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(boxes.shown[0].buttons, MsgButtons::RetryCancel);
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("提示"));
    // The retry succeeds once the database is back.
    boxes.clear();
    int attempts = 0;
    test::MessageRecorder retry;
    // Replaces the message handler with one that repairs the settings before it answers Retry. The
    // first attempt fails and asks, the next finds the database, so exactly one question is
    // counted.
    SetMessageHandler([&](const MessageRequest&) {
        ++attempts;
        DatabaseSettings = good;
        return MsgResult::Retry;
    });
    EXPECT_TRUE(ReopenMainConnection(nullptr, QStringLiteral("数据错误,可能是数据格式有误！")));
    EXPECT_EQ(attempts, 1);
    EXPECT_TRUE(connectionWorks());
}
