// The INI reader and writer: what the private-profile callers rely on (case-blind
// names, trimmed values, the 254-byte cut, "" for anything missing) and what a
// write must never do (touch any other byte of the file, leave half a file,
// widen who may read it).
#include "FileMode.h"
#include "core/Gbk.h"
#include "core/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace temvora;

namespace {

// ASSERT_TRUE needs a void function and leaves only this helper: after a failed open the test is
// marked failed but its caller runs on. The file is closed on return, so the bytes are on hand for
// the next read.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The marker text keeps a file that cannot be opened apart from an empty one, which would
// otherwise both compare as no bytes.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every test gets a fresh temporary folder, removed with the fixture, so no test sees another's
// settings. file() only builds a path in it; the file exists once a test has written it.
class IniFileTest : public ::testing::Test {
protected:
    QString file(const char* name = "BarCode.INI") const { return dir_.filePath(QLatin1String(name)); }
    QTemporaryDir dir_;
};

} // namespace

TEST_F(IniFileTest, ValueIsCutTo254BytesOnACharacterBoundary)
{
    struct Case { QString stored; QString read; };
    // This character takes two GBK bytes, so 200 of them make 400 bytes and 127 fill the limit of
    // 254 exactly. With one "a" in front, 126 of them reach byte 253 and the next would end at
    // 255, so the value stops one byte short instead of keeping half a character.
    const QString han = QStringLiteral("资");
    const Case cases[] = {
        {QString(300, QLatin1Char('a')), QString(254, QLatin1Char('a'))},
        {QString(254, QLatin1Char('b')), QString(254, QLatin1Char('b'))},
        {han.repeated(200), han.repeated(127)},                          // 254 bytes exactly
        {QStringLiteral("a") + han.repeated(200), QStringLiteral("a") + han.repeated(126)}, // 253
    };
    for (const Case& c : cases) {
        // The value is encoded before it is stored because the limit counts bytes of the file, not
        // characters of the string.
        writeBytes(file(), "[S]\r\nK=" + GbkEncode(c.stored) + "\r\n");
        EXPECT_EQ(ReadIniString(QStringLiteral("S"), QStringLiteral("K"), file()), c.read)
            << c.stored.size();
    }
}

TEST_F(IniFileTest, ChineseValueIsStoredAsGbkAndReadBack)
{
    const QString value = QStringLiteral("固定资产管理 Ardentis");
    ASSERT_TRUE(WriteIniString(QStringLiteral("ABOUTINFO"), QStringLiteral("Title"), file(), value));
    // The whole file is compared, which also fixes what a new file looks like: header first, no
    // blank line before it, and CRLF line ends.
    EXPECT_EQ(readBytes(file()), "[ABOUTINFO]\r\nTitle=" + GbkEncode(value) + "\r\n");
    EXPECT_EQ(ReadIniString(QStringLiteral("ABOUTINFO"), QStringLiteral("Title"), file()), value);
    // A Chinese section and key name work as well.
    ASSERT_TRUE(WriteIniString(QStringLiteral("资产"), QStringLiteral("名称"), file(), QStringLiteral("值")));
    EXPECT_EQ(ReadIniString(QStringLiteral("资产"), QStringLiteral("名称"), file()), QStringLiteral("值"));
}

TEST_F(IniFileTest, MissingFileReadsEmptyAndWriteCreatesIt)
{
    const QString path = file("BarCode.wq");
    // Comparing with QString() accepts a null or an empty string alike, so callers should not
    // expect to tell a missing value from an empty one.
    EXPECT_EQ(ReadIniString(QStringLiteral("SERVER"), QStringLiteral("DBTYPE"), path), QString());
    EXPECT_TRUE(ReadIniSection(QStringLiteral("SERVER"), path).isEmpty());
    ASSERT_TRUE(WriteIniString(QStringLiteral("SERVER"), QStringLiteral("DBTYPE"), path, QStringLiteral("QUNDRVNT")));
    EXPECT_EQ(readBytes(path), QByteArray("[SERVER]\r\nDBTYPE=QUNDRVNT\r\n"));
    EXPECT_EQ(test::FileMode(path), 0600u); // a new settings file is its owner's only
    EXPECT_EQ(ReadIniString(QStringLiteral("SERVER"), QStringLiteral("DBTYPE"), path), QStringLiteral("QUNDRVNT"));
    // A missing section and a missing key of an existing file read empty too.
    EXPECT_EQ(ReadIniString(QStringLiteral("DBSERVER"), QStringLiteral("DBTYPE"), path), QString());
    EXPECT_EQ(ReadIniString(QStringLiteral("SERVER"), QStringLiteral("USRPWD"), path), QString());
}

TEST_F(IniFileTest, ReadingFollowsThePrivateProfileRules)
{
    // One file holds all the awkward forms: a key above the first header, blanks around names and
    // values, matched and unmatched quotes, a repeated key, and a section name that comes back in
    // another case.
    writeBytes(file(),
               "top=before any section\r\n"
               "[DbServer]\r\n"
               "dbname =  Temvora  \r\n"
               "  SERVERNAME\t=\t(local)\r\n"
               "QUOTED=\"  padded  \"\r\n"
               "SINGLE='x'\r\n"
               "HALF=\"open\r\n"
               "EMPTY=\r\n"
               "dbname=second line of the key\r\n"
               "[ TERMINAL ]\r\n"
               "Terminal=HT470\r\n"
               "[DBSERVER]\r\n"
               "ASSETSTYLE=in the second section of the name\r\n");
    // The first "dbname" line wins over the later one, and a key found only in the second DBSERVER
    // section reads empty, so neither repeated keys nor repeated sections are merged. The key
    // above the first header cannot be reached with an empty section name either.
    struct Case { const char* section; const char* key; QString value; };
    const Case cases[] = {
        {"DBSERVER", "DBNAME", QStringLiteral("Temvora")},      // names fold case; blanks trimmed
        {"dbserver", " DbName ", QStringLiteral("Temvora")},    // the request is trimmed too
        {"DBSERVER", "SERVERNAME", QStringLiteral("(local)")},
        {"DBSERVER", "QUOTED", QStringLiteral("  padded  ")},   // one pair of quotes removed
        {"DBSERVER", "SINGLE", QStringLiteral("x")},
        {"DBSERVER", "HALF", QStringLiteral("\"open")},
        {"DBSERVER", "EMPTY", QString()},
        {"terminal", "terminal", QStringLiteral("HT470")},
        {"DBSERVER", "ASSETSTYLE", QString()},                  // only the first section counts
        {"", "top", QString()},
        {"DBSERVER", "", QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadIniString(QLatin1String(c.section), QLatin1String(c.key), file()), c.value)
            << c.section << "/" << c.key;
    // Names come back trimmed, in file order and in the file's own spelling. The repeated "dbname"
    // is listed once, a key with an empty value is still listed, and nothing is added from the
    // second section of that name.
    EXPECT_EQ(ReadIniSection(QStringLiteral("dbserver"), file()),
              QStringList({QStringLiteral("dbname"), QStringLiteral("SERVERNAME"), QStringLiteral("QUOTED"),
                           QStringLiteral("SINGLE"), QStringLiteral("HALF"), QStringLiteral("EMPTY")}));
}

TEST_F(IniFileTest, GarbledLinesAreSkippedWhenReading)
{
    // The length of -1 makes QByteArray measure the literal up to its terminating NUL, so the test
    // bytes themselves must not contain a zero.
    writeBytes(file(),
               QByteArray("[HT470]\r\n"
                          "\x01\x02\xff binary junk\r\n"
                          "no equals sign here\r\n"
                          "=no name\r\n"
                          "Port=\x80\x01 stray bytes\r\n"
                          "Port=1\r\n"
                          "BaudRate\r\n"
                          "BaudRate=115200\r\n"
                          "[TERMINAL\r\n"
                          "COMorUSB=COM\r\n",
                          -1));
    // The first Port line has a name and an equals sign but its value is not valid GBK. The whole
    // line is passed over, so the later line supplies the value, although normally the first line
    // of a key wins.
    EXPECT_EQ(ReadIniString(QStringLiteral("HT470"), QStringLiteral("Port"), file()), QStringLiteral("1"));
    EXPECT_EQ(ReadIniString(QStringLiteral("HT470"), QStringLiteral("BaudRate"), file()), QStringLiteral("115200"));
    // An unclosed header is no section: the key after it still belongs to HT470.
    EXPECT_EQ(ReadIniString(QStringLiteral("HT470"), QStringLiteral("COMorUSB"), file()), QStringLiteral("COM"));
}

TEST_F(IniFileTest, DoubleByteNamesAreNotCaseFolded)
{
    // 0x8141 and 0x8161 differ only in a trail byte that is an ASCII letter;
    // 0x815D has "]" as its trail byte.
    const QString upper = GbkDecode(QByteArray("\x81\x41"));
    // Folding case byte by byte would turn the trail byte 0x61 into 0x41 and make two different
    // characters the same key.
    const QString lower = GbkDecode(QByteArray("\x81\x61"));
    const QString bracket = GbkDecode(QByteArray("\x81\x5d"));
    // Guards the test itself: if both pairs decoded to the same replacement text, the lookups
    // below would prove nothing.
    ASSERT_NE(upper, lower);
    // The header is the bytes 5B 81 5D 5D. A plain search for the first "]" would stop inside the
    // character and cut the name to half of it, so the reader has to step over whole characters.
    writeBytes(file(), "[" + GbkEncode(bracket) + "]\r\n" + GbkEncode(upper) + "=U\r\n");
    EXPECT_EQ(ReadIniString(bracket, upper, file()), QStringLiteral("U"));
    EXPECT_EQ(ReadIniString(bracket, lower, file()), QString());
    // Without its closing bracket the line is no header, whatever its trail byte.
    // so the key after it stays in the section before.
    writeBytes(file(), "[S]\r\n[" + GbkEncode(bracket) + "\r\nK=V\r\n");
    EXPECT_EQ(ReadIniString(QStringLiteral("S"), QStringLiteral("K"), file()), QStringLiteral("V"));
}

TEST_F(IniFileTest, WriteChangesOnlyTheOneValue)
{
    // Each case is a full file before and after one write, so a change to any other byte shows up
    // as a difference.
    struct Case {
        const char* name;
        QByteArray before;
        const char* section;
        const char* key;
        const char* value;
        QByteArray after;
    };
    // This tail opens with a blank line and a comment. A key added to the section before it must
    // go above both, directly after that section's last key, and the tail must come out unchanged.
    const QByteArray other = "\r\n; terminal settings\r\n[HT470]\r\nBaudRate=115200\r\n";
    // Two cases show what is added besides the key. A new section is set off by a blank line and
    // takes the file's own line end, LF or CRLF. A last line without a line end is first given
    // one, so "k=1" and "m=2" do not run together.
    const Case cases[] = {
        {"replaced in place, spacing and comments kept",
         "; settings\r\n[DBSERVER]\r\n; the catalog\r\n  dbname = old  \r\nSERVERNAME=\r\n" + other,
         "DBSERVER", "DBNAME", "Temvora",
         "; settings\r\n[DBSERVER]\r\n; the catalog\r\n  dbname = Temvora  \r\nSERVERNAME=\r\n" + other},
        {"empty value filled",
         "[DBSERVER]\r\nSERVERNAME=\r\n" + other, "DBSERVER", "servername", "(local)",
         "[DBSERVER]\r\nSERVERNAME=(local)\r\n" + other},
        {"missing key after the last key of its section",
         "[DBSERVER]\r\nDBNAME=T\r\n; trailing note\r\n" + other, "DBSERVER", "ASSETSTYLE", "NORMAL",
         "[DBSERVER]\r\nDBNAME=T\r\nASSETSTYLE=NORMAL\r\n; trailing note\r\n" + other},
        {"missing key in a section without keys",
         "[LOGIN]\r\n[DBSERVER]\r\nDBNAME=T\r\n", "LOGIN", "UserId", "admin",
         "[LOGIN]\r\nUserId=admin\r\n[DBSERVER]\r\nDBNAME=T\r\n"},
        {"missing section at the end",
         "[DBSERVER]\r\nDBNAME=T\r\n", "EXPENDABLE", "IsOrder", "True",
         "[DBSERVER]\r\nDBNAME=T\r\n\r\n[EXPENDABLE]\r\nIsOrder=True\r\n"},
        {"LF file stays LF",
         "[A]\nk=1\n", "B", "x", "y", "[A]\nk=1\n\n[B]\nx=y\n"},
        {"last line without a line end",
         "[A]\r\nk=1", "A", "m", "2", "[A]\r\nk=1\r\nm=2\r\n"},
        {"only the first line of the key in the first section of the name",
         "[A]\r\nk=1\r\nk=2\r\n[A]\r\nk=3\r\n", "a", "K", "9", "[A]\r\nk=9\r\nk=2\r\n[A]\r\nk=3\r\n"},
        {"garbled and unknown lines kept",
         QByteArray("[A]\r\n\x01\xff junk\r\nno equals\r\nk=1\r\n", -1), "A", "k", "2",
         QByteArray("[A]\r\n\x01\xff junk\r\nno equals\r\nk=2\r\n", -1)},
        {"same value: nothing changes",
         "[A]\r\nk = 1 \r\n", "A", "k", "1", "[A]\r\nk = 1 \r\n"},
    };
    for (const Case& c : cases) {
        // The file is written anew for each case, so no case builds on the result of the one
        // before.
        writeBytes(file(), c.before);
        ASSERT_TRUE(WriteIniString(QLatin1String(c.section), QLatin1String(c.key), file(), QLatin1String(c.value)))
            << c.name;
        // The bytes are checked first and the value is then read back by name, since a write could
        // leave the expected text yet be found differently by the reader. Writing the value
        // already there still reports success.
        EXPECT_EQ(readBytes(file()), c.after) << c.name;
        EXPECT_EQ(ReadIniString(QLatin1String(c.section), QLatin1String(c.key), file()), QLatin1String(c.value))
            << c.name;
    }
}

TEST_F(IniFileTest, UnstorableWritesAreRefusedAndChangeNothing)
{
    // CRLF file with one key, put back before each case so that a refused write can be compared
    // with it byte for byte.
    const QByteArray before = "[A]\r\nk=1\r\n";
    struct Case { QString section, key, value; };
    // Each case would read back as something else. A line break in a value or section name starts
    // a new line, "k=x" would be split at its equals sign, and ";k" would become a comment. A
    // blank key is empty once trimmed, and an empty section name can hold nothing that can be
    // read.
    const Case cases[] = {
        {QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("two\r\nlines")},
        {QStringLiteral("A"), QStringLiteral("k=x"), QStringLiteral("v")},
        {QStringLiteral("A"), QStringLiteral(" "), QStringLiteral("v")},
        {QStringLiteral("A"), QStringLiteral(";k"), QStringLiteral("v")},
        {QStringLiteral(""), QStringLiteral("k"), QStringLiteral("v")},
        {QStringLiteral("A\nB"), QStringLiteral("k"), QStringLiteral("v")},
    };
    for (const Case& c : cases) {
        writeBytes(file(), before);
        EXPECT_FALSE(WriteIniString(c.section, c.key, file(), c.value)) << c.key.toStdString();
        EXPECT_EQ(readBytes(file()), before) << c.key.toStdString();
    }
    // Text after a NUL is dropped, as the C interface saw it.
    ASSERT_TRUE(WriteIniString(QStringLiteral("A"), QStringLiteral("k"), file(), QStringLiteral("ab") + QChar(0) + QStringLiteral("cd")));
    EXPECT_EQ(readBytes(file()), QByteArray("[A]\r\nk=ab\r\n"));
}

TEST_F(IniFileTest, WriteFailureReportsFalse)
{
    // Missing parent folders are not created; the write just fails.
    EXPECT_FALSE(WriteIniString(QStringLiteral("A"), QStringLiteral("k"), dir_.filePath(QStringLiteral("no/such/dir/x.ini")),
                                QStringLiteral("v")));
    // Here the path exists but is a folder. Writing reports false and reading gives an empty
    // value, the same as for a missing file.
    EXPECT_FALSE(WriteIniString(QStringLiteral("A"), QStringLiteral("k"), dir_.path(), QStringLiteral("v")));
    EXPECT_EQ(ReadIniString(QStringLiteral("A"), QStringLiteral("k"), dir_.path()), QString());
}

TEST_F(IniFileTest, WriteKeepsPermissionsAndLinksAndLeavesNoTemporaryFile)
{
    writeBytes(file(), "[A]\r\nk=1\r\n");
    // The mode 0640 differs from the 0600 a new file gets, so finding it after the write shows
    // that the existing mode was carried over and not merely set to the default.
    ASSERT_EQ(::chmod(QFile::encodeName(file()).constData(), 0640), 0);
    ASSERT_TRUE(WriteIniString(QStringLiteral("A"), QStringLiteral("k"), file(), QStringLiteral("2")));
    EXPECT_EQ(test::FileMode(file()), 0640u);
    // OwnerOnly narrows the mode even of a file that already exists and was readable by its group.
    ASSERT_TRUE(WriteIniString(QStringLiteral("A"), QStringLiteral("k"), file(), QStringLiteral("3"), IniFileAccess::OwnerOnly));
    EXPECT_EQ(test::FileMode(file()), 0600u);
    // Only the file itself is left in the folder.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList({QStringLiteral("BarCode.INI")}));

    // Through a symbolic link the target changes and the link stays.
    const QString link = file("link.ini");
    // QFile::link makes the second path a link to the first. A writer that renamed a finished file
    // over the path it was given would replace the link and leave the target at its old value, so
    // it must resolve the link first.
    ASSERT_TRUE(QFile::link(file(), link));
    ASSERT_TRUE(WriteIniString(QStringLiteral("A"), QStringLiteral("k"), link, QStringLiteral("4")));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadIniString(QStringLiteral("A"), QStringLiteral("k"), file()), QStringLiteral("4"));
}

TEST_F(IniFileTest, Utf8FileWithByteOrderMarkKeepsItsEncoding)
{
    // The mark stands directly before the "[", so it has to be skipped for the first header to be
    // recognised at all.
    writeBytes(file(), "\xEF\xBB\xBF[ABOUTINFO]\r\nTitle=" + QStringLiteral("资产").toUtf8() + "\r\n");
    EXPECT_EQ(ReadIniString(QStringLiteral("ABOUTINFO"), QStringLiteral("Title"), file()), QStringLiteral("资产"));
    ASSERT_TRUE(WriteIniString(QStringLiteral("ABOUTINFO"), QStringLiteral("Tel"), file(), QStringLiteral("电话")));
    // The added value must be UTF-8 too, six bytes here where GBK would take four. Mixing the two
    // would leave a file that no single encoding can read. The mark itself stays at the start,
    // since later reads depend on it to choose the encoding.
    EXPECT_EQ(readBytes(file()), "\xEF\xBB\xBF[ABOUTINFO]\r\nTitle=" + QStringLiteral("资产").toUtf8() + "\r\nTel="
                                     + QStringLiteral("电话").toUtf8() + "\r\n");
}
