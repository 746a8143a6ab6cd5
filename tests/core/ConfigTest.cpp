// The configuration files as the program uses them: paths in the program folder,
// the database-type test, the shipped files, and the stored server password
// (protected under a machine key outside the program folder, older plain Base64
// values still read, BarCode.wq kept readable by its owner only).
#include "FileMode.h"
#include "core/AppPaths.h"
#include "core/Base64.h"
#include "core/ConfigFiles.h"
#include "core/Gbk.h"
#include "core/Globals.h"
#include "core/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>

using namespace temvora;

namespace {

// Sets (or, with nullopt, removes) an environment variable for one test.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<QString>& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        if (value)
            qputenv(name, value->toLocal8Bit());
        else
            qunsetenv(name);
    }
    ~ScopedEnv()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        QDir(dir_.path()).mkpath(QStringLiteral("home"));
        SetProgramFolder(home());
    }
    void TearDown() override { SetProgramFolder(QString()); }

    QString home() const { return dir_.filePath(QStringLiteral("home")); }
    QString keyFile(const char* name = "keys/machine.key") const { return dir_.filePath(QLatin1String(name)); }

    QTemporaryDir dir_;
    ScopedEnv keyEnv_{"TEMVORA_KEYFILE", dir_.filePath(QStringLiteral("keys/machine.key"))};
};

} // namespace

TEST_F(ConfigTest, PathsAreInTheProgramFolder)
{
    EXPECT_EQ(BarCodeIniPath(), home() + QStringLiteral("/BarCode.INI"));
    EXPECT_EQ(BarCodeWqPath(), home() + QStringLiteral("/BarCode.wq"));
    EXPECT_EQ(PrinterSelectIniPath(), home() + QStringLiteral("/PrinterSelect.ini"));
    IniFilePath.clear();
    PrinterIniPath.clear();
    SetConfigPaths();
    EXPECT_EQ(IniFilePath, BarCodeIniPath());
    EXPECT_EQ(PrinterIniPath, PrinterSelectIniPath());
}

TEST_F(ConfigTest, DbTypeAccessInAnyCase)
{
    struct Case { const char* decoded; bool access; };
    const Case cases[] = {{"ACCESS", true}, {"access", true}, {"Access", true},
                          {"SQLServer", false}, {"", false}, {"ACCESS2", false}};
    for (const Case& c : cases)
        EXPECT_EQ(ReadDbTypeIsAccess(QLatin1String(c.decoded)), c.access) << c.decoded;
    EXPECT_TRUE(ReadDbTypeIsAccess(Base64Decode(QStringLiteral("QUNDRVNT"))));
}

TEST_F(ConfigTest, ShippedFilesReadAsTheStartUpNeedsThem)
{
    QString source = qEnvironmentVariable("TEMVORA_SOURCE_DIR");
    if (source.isEmpty())
        source = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../..");
    const QString shipped = QDir::cleanPath(source + QStringLiteral("/dist/home"));
    const QString ini = shipped + QStringLiteral("/BarCode.INI");
    const QString wq = shipped + QStringLiteral("/BarCode.wq");
    ASSERT_TRUE(QFileInfo::exists(ini)) << ini.toStdString();
    ASSERT_TRUE(QFileInfo::exists(shipped + QStringLiteral("/PrinterSelect.ini")));

    EXPECT_EQ(ReadIniString(IniHt470::Section, IniHt470::BaudRate, ini), QStringLiteral("115200"));
    EXPECT_EQ(ReadIniString(IniHt470::Section, IniHt470::Port, ini), QStringLiteral("1"));
    EXPECT_EQ(ReadIniString(IniDbServer::Section, IniDbServer::DbName, ini), QStringLiteral("Temvora"));
    EXPECT_EQ(ReadIniString(IniDbServer::Section, IniDbServer::ServerName, ini), QString());
    // No scheme yet, so the first formal start asks for it.
    EXPECT_EQ(ReadIniString(IniDbServer::Section, IniDbServer::AssetStyle, ini), QString());
    EXPECT_FALSE(ReadIniSection(IniDbServer::Section, ini).contains(IniDbServer::AssetStyle, Qt::CaseInsensitive));
    for (const QLatin1String key : {IniAboutInfo::Title, IniAboutInfo::Description, IniAboutInfo::Tel, IniAboutInfo::Web})
        EXPECT_FALSE(ReadIniString(IniAboutInfo::Section, key, ini).isEmpty()) << key.data();
    EXPECT_TRUE(ReadIniString(IniAboutInfo::Section, IniAboutInfo::Title, ini).contains(QStringLiteral("Ardentis")));

    EXPECT_TRUE(ReadDbTypeIsAccess(Base64Decode(ReadIniString(WqServer::Section, WqServer::DbType, wq))));
    for (const QLatin1String key : {WqServer::UsrName, WqServer::UsrPwd, WqServer::TypeConfig, WqServer::Protocol})
        EXPECT_EQ(ReadIniString(WqServer::Section, key, wq), QString()) << key.data();

    // Windows text: CRLF line ends only, GBK that decodes cleanly.
    for (const QString& path : {ini, wq}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n")) << path.toStdString();
        EXPECT_TRUE(bytes.endsWith("\r\n")) << path.toStdString();
        EXPECT_EQ(GbkEncode(GbkDecode(bytes)), bytes) << path.toStdString();
    }
}

TEST_F(ConfigTest, PasswordRoundTripUnderANewOwnerOnlyKey)
{
    EXPECT_FALSE(QFileInfo::exists(keyFile()));
    const QString plain = QStringLiteral("s3cr=t 密码 €");
    bool ok = false;
    const QString stored = ProtectPassword(plain, &ok);
    ASSERT_TRUE(ok);
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_NE(Base64Decode(stored), plain);
    EXPECT_FALSE(stored.contains(QStringLiteral("s3cr")));
    // The key was made at the first protection: 32 bytes, owner only, outside the program folder.
    ASSERT_TRUE(QFileInfo::exists(keyFile()));
    EXPECT_EQ(QFileInfo(keyFile()).size(), 32);
    EXPECT_EQ(test::FileMode(keyFile()), 0600u);
    EXPECT_FALSE(QDir::cleanPath(PasswordKeyFilePath()).startsWith(ProgramFolder() + QLatin1Char('/')));

    bool legacy = true;
    EXPECT_EQ(UnprotectPassword(stored, &legacy), plain);
    EXPECT_FALSE(legacy);
    // A fresh nonce each time; the key is not replaced by the second protection.
    QFile k(keyFile());
    ASSERT_TRUE(k.open(QIODevice::ReadOnly));
    const QByteArray keyBytes = k.readAll();
    k.close();
    const QString again = ProtectPassword(plain);
    EXPECT_NE(again, stored);
    EXPECT_EQ(UnprotectPassword(again), plain);
    ASSERT_TRUE(k.open(QIODevice::ReadOnly));
    EXPECT_EQ(k.readAll(), keyBytes);

    // An empty password stays empty and needs no key.
    ok = false;
    EXPECT_EQ(ProtectPassword(QString(), &ok), QString());
    EXPECT_TRUE(ok);
    EXPECT_EQ(UnprotectPassword(QString()), QString());
}

TEST_F(ConfigTest, LegacyPlainBase64IsStillRead)
{
    for (const QString& plain : {QStringLiteral("sa"), QStringLiteral("口令Pw1"), QStringLiteral("x")}) {
        bool legacy = false;
        EXPECT_EQ(UnprotectPassword(Base64Encode(plain), &legacy), plain);
        EXPECT_TRUE(legacy);
    }
    // Reading a legacy value never creates the key.
    EXPECT_FALSE(QFileInfo::exists(keyFile()));
}

TEST_F(ConfigTest, UnreadableProtectedValueIsEmpty)
{
    const QString stored = ProtectPassword(QStringLiteral("first machine"));
    ASSERT_FALSE(stored.isEmpty());
    {
        // Another machine's key: the value is not this machine's, and is never
        // mistaken for an old plain value either.
        ScopedEnv other("TEMVORA_KEYFILE", keyFile("other/machine.key"));
        ASSERT_FALSE(ProtectPassword(QStringLiteral("second machine")).isEmpty());
        bool legacy = true;
        EXPECT_EQ(UnprotectPassword(stored, &legacy), QString());
        EXPECT_FALSE(legacy);
    }
    {
        ScopedEnv none("TEMVORA_KEYFILE", keyFile("none/machine.key"));
        EXPECT_EQ(UnprotectPassword(stored), QString());
        EXPECT_FALSE(QFileInfo::exists(keyFile("none/machine.key")));
    }
    // A damaged value does not open either.
    QByteArray bytes = Base64DecodeBytes(stored);
    bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 1);
    EXPECT_EQ(UnprotectPassword(Base64EncodeBytes(bytes)), QString());
    EXPECT_EQ(UnprotectPassword(stored), QStringLiteral("first machine"));
}

TEST_F(ConfigTest, ProtectionFailsRatherThanStoringWeakly)
{
    // A key file of the wrong size is neither used nor replaced.
    QDir().mkpath(QFileInfo(keyFile()).absolutePath());
    QFile f(keyFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("short");
    f.close();
    bool ok = true;
    EXPECT_EQ(ProtectPassword(QStringLiteral("pw"), &ok), QString());
    EXPECT_FALSE(ok);
    EXPECT_EQ(QFileInfo(keyFile()).size(), 5);
    ASSERT_TRUE(QFile::remove(keyFile()));

    // The stored form must fit the 254 bytes a read returns.
    const QString fits(145, QLatin1Char('p'));
    const QString stored = ProtectPassword(fits, &ok);
    ASSERT_TRUE(ok);
    EXPECT_LE(stored.size(), IniValueMaxBytes);
    EXPECT_EQ(ProtectPassword(fits + QLatin1Char('p'), &ok), QString());
    EXPECT_FALSE(ok);
    // And it does survive the file.
    const QString wq = BarCodeWqPath();
    ASSERT_TRUE(WriteServerPassword(wq, fits));
    EXPECT_EQ(ReadServerPassword(wq), fits);
}

TEST_F(ConfigTest, DefaultKeyLivesInTheUserConfigFolder)
{
    ScopedEnv noOverride("TEMVORA_KEYFILE", std::nullopt);
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", dir_.filePath(QStringLiteral("xdg")));
        const QString expected = dir_.filePath(QStringLiteral("xdg/temvora/machine.key"));
        EXPECT_EQ(PasswordKeyFilePath(), expected);
        ASSERT_FALSE(ProtectPassword(QStringLiteral("pw")).isEmpty());
        EXPECT_EQ(test::FileMode(expected), 0600u);
        EXPECT_EQ(test::FileMode(QFileInfo(expected).absolutePath()), 0700u);
        EXPECT_FALSE(expected.startsWith(ProgramFolder() + QLatin1Char('/')));
    }
    ScopedEnv noXdg("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(PasswordKeyFilePath(), QDir::homePath() + QStringLiteral("/.config/temvora/machine.key"));
}

TEST_F(ConfigTest, WqIsWrittenForItsOwnerOnly)
{
    const QString wq = BarCodeWqPath();
    QFile f(wq);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[SERVER]\r\nUSRNAME=c2E=\r\nUSRPWD=\r\nDBTYPE=U1FMU2VydmVy\r\n");
    f.close();
    ASSERT_EQ(::chmod(QFile::encodeName(wq).constData(), 0644), 0);

    ASSERT_TRUE(WriteWqString(WqServer::Section, WqServer::Protocol, wq, ProtocolTcpIp));
    EXPECT_EQ(test::FileMode(wq), 0600u);
    EXPECT_EQ(ReadIniString(WqServer::Section, WqServer::Protocol, wq), QStringLiteral("TCPIP"));

    ASSERT_TRUE(WriteServerPassword(wq, QStringLiteral("pg pass")));
    EXPECT_EQ(test::FileMode(wq), 0600u);
    const QString stored = ReadIniString(WqServer::Section, WqServer::UsrPwd, wq);
    EXPECT_NE(Base64Decode(stored), QStringLiteral("pg pass"));
    EXPECT_EQ(ReadServerPassword(wq), QStringLiteral("pg pass"));
    // The other values are untouched.
    EXPECT_EQ(Base64Decode(ReadIniString(WqServer::Section, WqServer::UsrName, wq)), QStringLiteral("sa"));

    // A new file is created owner-only too.
    const QString fresh = dir_.filePath(QStringLiteral("fresh.wq"));
    ASSERT_TRUE(WriteWqString(WqServer::Section, WqServer::DbType, fresh, Base64Encode(DbTypeAccess)));
    EXPECT_EQ(test::FileMode(fresh), 0600u);
}

// A password in the old plain coding is read, and the file is left exactly as
// it was: a sealed form would open only on this machine, and other workstations
// sharing the program folder read the same file. Saving seals it.
TEST_F(ConfigTest, LegacyPasswordIsReadAndLeftForTheOtherWorkstations)
{
    const QString wq = BarCodeWqPath();
    ASSERT_TRUE(WriteIniString(WqServer::Section, WqServer::UsrPwd, wq, Base64Encode(QStringLiteral("old pw"))));
    QFile f(wq);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    EXPECT_EQ(ReadServerPassword(wq), QStringLiteral("old pw"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    f.close();

    ASSERT_TRUE(WriteServerPassword(wq, QStringLiteral("old pw")));
    bool legacy = true;
    EXPECT_EQ(UnprotectPassword(ReadIniString(WqServer::Section, WqServer::UsrPwd, wq), &legacy),
              QStringLiteral("old pw"));
    EXPECT_FALSE(legacy);
    // An empty password stays empty.
    ASSERT_TRUE(WriteIniString(WqServer::Section, WqServer::UsrPwd, wq, QString()));
    EXPECT_EQ(ReadServerPassword(wq), QString());
}
