// The about box: the version line by engine, the installation's texts read from
// BarCode.INI each time, and the web address opened by a click.
#include "StartupTestSupport.h"

#include "core/ConfigFiles.h"
#include "core/Globals.h"
#include "core/IniFile.h"
#include "shell/startup/DatabaseFiles.h"
#include "shell/startup/frmAbout.h"

#include <QFile>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace temvora;

// Checks what an about box shows once it is built, so each test first sets what the form reads:
// the IsAccess flag or the ABOUTINFO section of the settings file. The address opener is state
// shared by the whole program; the tests swap in a lambda that records addresses in a local list.
// TearDown clears that opener before the base class cleans up, because the lambda refers to a list
// that ends with its test.
class AboutTest : public test::HomeTest {
protected:
    void TearDown() override
    {
        SetAboutUrlOpener({});
        test::HomeTest::TearDown();
    }
};

TEST_F(AboutTest, TheVersionLineTellsTheFileDatabase)
{
    EXPECT_EQ(AboutVersionLine(true), QStringLiteral("版本信息:") + ProgramVersionText() + QStringLiteral("(单机)"));
    EXPECT_EQ(AboutVersionLine(false), QStringLiteral("版本信息:") + ProgramVersionText());
    // The engine comes from the global flag, not from an argument, so the flag must be set before
    // each form is built.
    IsAccess = false;
    frmAbout server;
    EXPECT_TRUE(server.lblVersion->text().endsWith(ProgramVersionText()));
    IsAccess = true;
    frmAbout file;
    EXPECT_TRUE(file.lblVersion->text().endsWith(QStringLiteral("(单机)")));
}

TEST_F(AboutTest, TheInstallationsTextsAreShownAsStored)
{
    const QString ini = IniFilePath;
    ASSERT_TRUE(WriteIniString(QStringLiteral("ABOUTINFO"), QStringLiteral("Title"), ini, QStringLiteral("资产管理")));
    ASSERT_TRUE(WriteIniString(QStringLiteral("ABOUTINFO"), QStringLiteral("Description"), ini, QStringLiteral("某单位")));
    ASSERT_TRUE(WriteIniString(QStringLiteral("ABOUTINFO"), QStringLiteral("Tel"), ini, QStringLiteral("010-1234")));
    ASSERT_TRUE(WriteIniString(QStringLiteral("ABOUTINFO"), QStringLiteral("Web"), ini, QStringLiteral("https://example.org/")));
    QStringList opened;
    SetAboutUrlOpener([&](const QString& a) { opened << a; });
    frmAbout box;
    EXPECT_EQ(box.windowTitle(), QStringLiteral("关于..."));
    EXPECT_EQ(box.lblTitle->text(), QStringLiteral("资产管理"));
    EXPECT_EQ(box.lblDescription->text(), QStringLiteral("某单位"));
    EXPECT_EQ(box.Label2->text(), QStringLiteral("010-1234"));
    EXPECT_EQ(box.Label3->text(), QStringLiteral("https://example.org/"));
    box.show();
    QTest::mouseClick(box.Label3, Qt::LeftButton);
    // Comparing the whole list also proves that one click opens the address once.
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://example.org/")});
}

TEST_F(AboutTest, WithoutTheSectionTheLinesAreEmptyButTheVersionIsBuilt)
{
    QFile f(IniFilePath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file now holds DBSERVER alone, so every ABOUTINFO lookup comes back empty.
    f.write("[DBSERVER]\r\nDBNAME=Temvora\r\n");
    f.close();
    QStringList opened;
    SetAboutUrlOpener([&](const QString& a) { opened << a; });
    frmAbout box;
    for (QLabel* l : {box.lblTitle, box.lblDescription, box.Label2, box.Label3})
        EXPECT_TRUE(l->text().isEmpty());
    EXPECT_TRUE(box.lblVersion->text().startsWith(QStringLiteral("版本信息:")));
    // The handler is called directly, and with an empty address it must not reach the opener.
    box.Label3_Click();
    EXPECT_TRUE(opened.isEmpty());
}
