// A fresh database with the base data an attached asset names (a category, a
// storage site, a department, a property-right unit, keepers), the signed-in
// operator, and helpers to drive the modal pickers and dialogs of the
// attached-asset forms from a test.
#pragma once

#include "MessageRecorder.h"
#include "TestDb.h"
#include "basedata/frm_Bas_TreeSelect.h"
#include "basedata/CodeTreeView.h"
#include "core/Globals.h"
#include "core/ResText.h"
#include "core/SystemSettings.h"
#include "formkit/ToolbarMode.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QTimer>
#include <QToolBar>
#include <functional>
#include <memory>

namespace temvora::test {

class AttachDbTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        boxes = std::make_unique<MessageRecorder>();
        IsEnglish = false;
        SetRunLanguage(UiLanguage::Chinese);
        AssetStyleStandard = QStringLiteral("NORMAL");
        SystemSettings.UseNAV = false;
        CurrentUserId = QStringLiteral("U7");
        CurrentUserName = QStringLiteral("赵敏");
        for (const char* sql : {
                 "INSERT INTO tStyle (fStyleID, fStyleNo, fStyleName, fParentID, fParentIDPath, fRemain, fFixYears) "
                 "VALUES ('C1', '01', '计算机', 'A', 'A.C1', '0.05', '6')",
                 "INSERT INTO tStyle (fStyleID, fStyleNo, fStyleName, fParentID, fParentIDPath) "
                 "VALUES ('C2', '02', '打印机', 'A', 'A.C2')",
                 "INSERT INTO tStoreSite (fStoreID, fStoreSiteNo, fStoreSiteName, fParentID, fParentIDPath) "
                 "VALUES ('S1', '01', '三楼机房', 'A', 'A.')",
                 "INSERT INTO tDepartment (fDepartID, fDepartNo, fDepartName, fParentID, fParentIDPath) "
                 "VALUES ('D1', '01', '信息中心', 'A', 'A.')",
                 "INSERT INTO tPropertyRight (fPropertyRightID, fPropertyRightNo, fPropertyRightName, fParentID, "
                 "fParentIDPath) VALUES ('R1', '01', '本部', 'A', 'A.')",
                 "INSERT INTO tKeeper (fKeepID, fKeeperNo, fKeeperName) VALUES ('K1', '01', '王芳')"})
            ASSERT_TRUE(db().exec(QString::fromUtf8(sql))) << db().lastError().toStdString();
    }
    void TearDown() override
    {
        boxes.reset();
        DbTest::TearDown();
    }

    // Runs action on the tree picker that the next click opens, then lets it end
    // with the toolbar key ("select", "cancel", "exit").
    static void onPicker(const QString& node, const char* key)
    {
        QTimer::singleShot(0, [node, key] {
            auto* picker = qobject_cast<frm_Bas_TreeSelect*>(QApplication::activeModalWidget());
            ASSERT_NE(picker, nullptr);
            if (!node.isEmpty())
                picker->tree()->selectNode(picker->tree()->findNode(node));
            QAction* button = ToolbarButton(picker->toolbar(), QString::fromLatin1(key));
            ASSERT_NE(button, nullptr);
            button->trigger();
        });
    }

    int assetRows(const QString& where = QString(), const QVariantList& params = {})
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock") +
                               (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where),
                           params)
            .toInt();
    }

    std::unique_ptr<MessageRecorder> boxes;
};

// A small JPG picture of one colour.
inline QByteArray JpegBytes(const QColor& colour, int w = 40, int h = 30)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

} // namespace temvora::test
