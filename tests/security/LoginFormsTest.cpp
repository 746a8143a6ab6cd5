// The login dialog and the password change, driven offscreen.
#include "security/frmChgPwd.h"
#include "security/frmLogin.h"

#include "core/ConfigFiles.h"
#include "core/Globals.h"
#include "core/IniFile.h"
#include "core/ResText.h"
#include "security/Passwords.h"

#include "MessageRecorder.h"
#include "ScreenRun.h"
#include "TestDb.h"

#include <QApplication>
#include <QFile>
#include <algorithm>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace temvora;

// Runs the login dialog and the password change form against a test database and an INI file, then
// checks the dialog result, the signed-in user, the stored password and the recorded messages. The
// fixture adds one user with a new-style hash and one with a legacy digest, so both the plain
// sign-in and the one that leads on to a password change can be driven. The forms share their
// state through globals: IniFilePath must be set before a login dialog is built, and the current
// user before a change form is opened on its own.
class LoginFormsTest : public test::DbTest {
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        // A skip or fatal failure in the base SetUp() does not end this function, so without this
        // check the lines below would use a database that may not be ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        IniFilePath = home() + QStringLiteral("/BarCode.INI");
        QFile ini(IniFilePath);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // No number is remembered at the start, so one found later was written by the test or the
        // dialog.
        ini.write("[DBSERVER]\r\nDBNAME=\r\n");
        ini.close();
        ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM userid")));
        addUser(QStringLiteral("u01"), HashNewPassword(QStringLiteral("secret")), QStringLiteral("张三"));
        // The legacy digest weights each character code by its position and by 7: 97*1*7 + 98*2*7
        // + 99*3*7 = 4130, the value the tests compare with.
        addUser(QStringLiteral("old"), HashPassword(QStringLiteral("abc")), QStringLiteral("李四"));
        CurrentUserId.clear();
        CurrentUserName.clear();
    }
    void TearDown() override
    {
        // The globals outlive the fixture, so a later test would otherwise start as a signed-in
        // user.
        CurrentUserId.clear();
        CurrentUserName.clear();
        test::DbTest::TearDown();
    }
    void addUser(const QString& id, const QString& pwd, const QString& name)
    {
        // The values are bound in column order, name before password, although the parameters come
        // the other way round.
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO userid (userid, usr_gp_id, name, pwd) VALUES (?, 'g', ?, ?)"),
                              {id, name, pwd}));
    }
    test::MessageRecorder boxes;
};

TEST_P(LoginFormsTest, RememberedNumberMovesFocusToPassword)
{
    {
        frmLogin dialog;
        dialog.show();
        // A widget has focus only in the active window, so the dialog is activated before focus is
        // checked.
        QApplication::setActiveWindow(&dialog);
        EXPECT_TRUE(dialog.txtEmployeeNo->text().isEmpty());
        EXPECT_TRUE(dialog.windowTitle().startsWith(QStringLiteral("登录(Ver:")));
        // The wait gives a delayed focus move time to happen; a check straight after show() would
        // pass even if the focus left the box a moment later.
        QTest::qWait(250);
        EXPECT_TRUE(dialog.txtEmployeeNo->hasFocus());
    }
    ASSERT_TRUE(WriteIniString(IniLogin::Section, IniLogin::UserId, IniFilePath, QStringLiteral("u01")));
    frmLogin dialog;
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    EXPECT_EQ(dialog.txtEmployeeNo->text(), QStringLiteral("u01"));
    // The focus may move only once events run, so this polls for up to two seconds and stops as
    // soon as it has moved.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.txtPassword->hasFocus(); }, 2000));
}

TEST_P(LoginFormsTest, SuccessTakesTheRowsIdAndNameAndRemembersTheTypedText)
{
    frmLogin dialog;
    dialog.show();
    // The blanks and the capital U differ from the stored id u01, so the lookup must accept both
    // while the globals still take the row's own spelling.
    dialog.txtEmployeeNo->setText(QStringLiteral(" U01 "));
    dialog.txtEmployeeName->setText(QStringLiteral("not the name")); // the name box is never trusted
    dialog.txtPassword->setText(QStringLiteral("secret"));
    QTest::mouseClick(dialog.imgLogin, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(CurrentUserId, QStringLiteral("u01"));
    EXPECT_EQ(CurrentUserName, QStringLiteral("张三"));
    // Remembered exactly as typed: the reader trims values, so the file's own line
    // shows whether the blanks were written.
    QFile ini(IniFilePath);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = ini.readAll().split('\n');
    const auto line = std::find_if(lines.begin(), lines.end(), [](const QByteArray& l) {
        return l.trimmed().toLower().startsWith("userid");
    });
    ASSERT_NE(line, lines.end());
    // Takes what follows the equals sign and drops a closing carriage return, so "userid= U01 \r"
    // gives " U01 " with both blanks.
    EXPECT_EQ(line->mid(line->indexOf('=') + 1).chopped(line->endsWith('\r') ? 1 : 0), QByteArray(" U01 "));
    EXPECT_EQ(boxes.count(), 0);
}

// A home the workstation may not write (a shared, read-only folder): the sign-in
// goes on and says which file kept the number out, without a form's inner name.
TEST_P(LoginFormsTest, ANumberThatCannotBeRememberedIsSaidPlainly)
{
    IniFilePath = home() + QStringLiteral("/no-such-folder/BarCode.INI");
    frmLogin dialog;
    dialog.show();
    dialog.txtEmployeeNo->setText(QStringLiteral("u01"));
    dialog.txtPassword->setText(QStringLiteral("secret"));
    dialog.imgLogin_Click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("无法保存登录编号：") + IniFilePath);
}

TEST_P(LoginFormsTest, ThreeWrongAttemptsAnsweredTheFourthEndsTheProgram)
{
    frmLogin dialog;
    dialog.show();
    dialog.txtEmployeeNo->setText(QStringLiteral("u01"));
    // Each failure adds one box and leaves the dialog open, so shown[0] to shown[2] belong to
    // attempts one to three.
    for (int i = 0; i < 3; ++i) {
        dialog.txtPassword->setText(QStringLiteral("wrong"));
        dialog.imgLogin_Click();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.txtPassword->text().isEmpty()); // cleared for the next try
    }
    ASSERT_EQ(boxes.count(), 3);
    for (const MessageRequest& r : boxes.shown) {
        EXPECT_TRUE(r.text.startsWith(QStringLiteral("用户名密码不正确，请重新输入！")));
        EXPECT_EQ(r.icon, MsgIcon::Critical);
    }
    // Only the last allowed try is warned that the next failure ends the program.
    EXPECT_FALSE(boxes.shown[1].text.contains(QStringLiteral("程序将退出")));
    EXPECT_TRUE(boxes.shown[2].text.contains(QStringLiteral("再输错一次，程序将退出！")));
    dialog.txtPassword->setText(QStringLiteral("wrong"));
    dialog.imgLogin_Click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_EQ(boxes.count(), 4); // the end is said, not silent
    EXPECT_TRUE(boxes.shown.back().text.contains(QStringLiteral("程序将退出")));
    EXPECT_TRUE(CurrentUserId.isEmpty());
    // The number was typed, but only a successful sign-in writes it to the INI file.
    EXPECT_TRUE(ReadIniString(IniLogin::Section, IniLogin::UserId, IniFilePath).isEmpty());
}

TEST_P(LoginFormsTest, CorrectLoginAfterThreeFailuresAndLegacyDigestAsksForANewPassword)
{
    const auto pwd = [this] { return db().scalar(QStringLiteral("SELECT pwd FROM userid WHERE userid = 'old'")).toString(); };
    // Answers the password change that the login opens: sets newPassword, or
    // leaves with Exit when it is empty.
    const auto answerChange = [](const QString& newPassword, bool* seen) {
        // The change form is modal and holds up imgLogin_Click() until it closes, so the answer
        // has to be queued beforehand. The zero timer then fires inside the form's own event loop,
        // when it is the active modal widget.
        QTimer::singleShot(0, [newPassword, seen] {
            auto* change = qobject_cast<frmChgPwd*>(QApplication::activeModalWidget());
            *seen = change != nullptr;
            if (!change)
                return;
            EXPECT_EQ(change->TxtUserid->text(), QStringLiteral("李四"));
            if (newPassword.isEmpty()) {
                change->imgExit_Click();
                return;
            }
            // Only the new password is typed twice; after a login the change goes through without
            // the old one being entered again.
            change->TxtPw1->setText(newPassword);
            change->TxtPw2->setText(newPassword);
            change->imgOK_Click();
        });
    };
    {
        frmLogin dialog;
        dialog.show();
        dialog.txtEmployeeNo->setText(QStringLiteral("old"));
        for (int i = 0; i < 3; ++i) {
            dialog.txtPassword->setText(QStringLiteral("4130")); // the stored digest is not the password
            dialog.imgLogin_Click();
        }
        // Declining the change signs in all the same and keeps the digest.
        bool seen = false;
        // The queued call writes through the address of seen, which must therefore live until the
        // login has returned. Queuing it after the three failures keeps it from firing before the
        // change form is open.
        answerChange(QString(), &seen);
        dialog.txtPassword->setText(QStringLiteral("abc"));
        dialog.imgLogin_Click();
        EXPECT_TRUE(seen);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(CurrentUserName, QStringLiteral("李四"));
        EXPECT_EQ(pwd(), QStringLiteral("4130"));
    }
    // The digest was kept, so this second sign-in has to offer the change again.
    frmLogin dialog;
    dialog.show();
    dialog.txtEmployeeNo->setText(QStringLiteral("old"));
    dialog.txtPassword->setText(QStringLiteral("abc"));
    bool seen = false;
    answerChange(QStringLiteral("n3w-pass"), &seen);
    dialog.imgLogin_Click();
    EXPECT_TRUE(seen);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Only the hash of the new password is stored; the old one no longer opens it.
    EXPECT_TRUE(pwd().startsWith(QLatin1String("$argon2id$")));
    EXPECT_EQ(CheckPassword(pwd(), QStringLiteral("n3w-pass")), PasswordCheck::Match);
    EXPECT_EQ(CheckPassword(pwd(), QStringLiteral("abc")), PasswordCheck::NoMatch);
}

TEST_P(LoginFormsTest, ExitEndsTheProgram)
{
    frmLogin dialog;
    dialog.show();
    QTest::mouseClick(dialog.imgExit, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.succeeded());
}

TEST_P(LoginFormsTest, PasswordChangeRefusalsAndSave)
{
    CurrentUserId = QStringLiteral("u01");
    CurrentUserName = QStringLiteral("张三");
    frmChgPwd form;
    form.show();
    EXPECT_EQ(form.TxtUserid->text(), QStringLiteral("张三"));
    // Each row gives the three inputs and the message they must raise. In the second row the new
    // password is blank and also differs from its repeat, yet 30647 is expected, so the blank
    // check comes before the comparison.
    const struct {
        const char* old;
        const char* pw1;
        const char* pw2;
        int message;
    } refusals[] = {
        {"", "n", "n", 30645},
        {"secret", "  ", "n", 30647},
        {"secret", "n", "", 30648},
        {"secret", "n1", "n2", 30648},
        {"bad", "n", "n", 30646},
    };
    // Hashes are salted, so even saving the same password again would change this text; equality
    // afterwards shows that no refusal wrote to the row.
    const QString before = db().scalar(QStringLiteral("SELECT pwd FROM userid WHERE userid = 'u01'")).toString();
    for (const auto& r : refusals) {
        boxes.clear();
        form.TxtPassword->setText(QString::fromUtf8(r.old));
        form.TxtPw1->setText(QString::fromUtf8(r.pw1));
        form.TxtPw2->setText(QString::fromUtf8(r.pw2));
        form.imgOK_Click();
        ASSERT_EQ(boxes.count(), 1) << r.message;
        EXPECT_EQ(boxes.shown[0].text, ResString(r.message));
        EXPECT_TRUE(form.isVisible());
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT pwd FROM userid WHERE userid = 'u01'")).toString(), before);

    boxes.clear();
    form.TxtPassword->setText(QStringLiteral("secret"));
    // A trailing blank in one box is not a mismatch, and the stored hash opens with the text
    // without it.
    form.TxtPw1->setText(QStringLiteral("中文密码 "));
    form.TxtPw2->setText(QStringLiteral("中文密码"));
    form.imgOK_Click();
    EXPECT_EQ(boxes.texts(), QStringList{ResString(30649)});
    EXPECT_EQ(form.result(), QDialog::Accepted);
    const QString stored = db().scalar(QStringLiteral("SELECT pwd FROM userid WHERE userid = 'u01'")).toString();
    EXPECT_EQ(CheckPassword(stored, QStringLiteral("中文密码")), PasswordCheck::Match);
}

TEST_P(LoginFormsTest, PasswordChangeOfAVanishedUserIsAnErrorNotASave)
{
    CurrentUserId = QStringLiteral("gone");
    CurrentUserName = QStringLiteral("gone");
    frmChgPwd form;
    // All three boxes are filled and the new pair agrees, so the input checks pass and the missing
    // row is what fails.
    form.TxtPassword->setText(QStringLiteral("x"));
    form.TxtPw1->setText(QStringLiteral("y"));
    form.TxtPw2->setText(QStringLiteral("y"));
    form.imgOK_Click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_NE(boxes.shown[0].text, ResString(30649));
}

// The test below this line runs too, because GoogleTest combines tests and parameters at start-up,
// not where the macro stands.
TEMVORA_INSTANTIATE_DB_TEST(LoginFormsTest);

// The box is centred on the screen at every scale factor, not over the main window
// behind it, which is still taking its maximised size as the box is shown.
TEST_P(LoginFormsTest, TheBoxOpensCentredOnTheScreen)
{
    if (!test::OnScreens({{{1366, 728}, 1.0}, {{1280, 680}, 1.5}, {{1920, 1040}, 2.0}}))
        return;
    QWidget main;
    // The parent's centre lies near (250, 150), far from the middle of each listed screen, so a
    // box centred over its parent would fail.
    main.setGeometry(0, 0, 500, 300);
    main.show();
    frmLogin dialog(&main);
    dialog.show();
    QApplication::processEvents();
    const QRect screen = dialog.screen()->availableGeometry();
    const QPoint off = dialog.frameGeometry().center() - screen.center();
    // The length is |x| + |y|, so 2 allows one pixel of rounding in each direction.
    EXPECT_LE(off.manhattanLength(), 2) << "centre " << dialog.frameGeometry().center().x() << ","
                                        << dialog.frameGeometry().center().y();
    dialog.reject();
}
