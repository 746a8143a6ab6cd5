// A fresh database with code-tree rows written straight into it, for the tests
// of the trees, the pickers and the editors.
#pragma once

#include "MessageRecorder.h"
#include "TestDb.h"
#include "basedata/CodeTree.h"
#include "core/Globals.h"
#include "core/SystemSettings.h"

#include <QString>
#include <QVariant>
#include <memory>

namespace temvora::test {

class TreeDbTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        boxes = std::make_unique<MessageRecorder>();
        CurrentUserId = QStringLiteral("admin");
        IsEnglish = false;
        AssetStyleStandard = QStringLiteral("NORMAL");
        SystemSettings.DepartmentSort = 0;
        SystemSettings.StoreSiteSort = 0;
        for (const char* table : {"tDepartment", "tStoreSite", "tPropertyRight", "tStyle", "tStyleExtendDscp"})
            ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table))));
    }
    void TearDown() override
    {
        boxes.reset();
        DbTest::TearDown();
    }

    // A node of a tree; the path is the one its shape asks for under parentPath.
    void addNode(TreeKind kind, const QString& id, const QString& name, const QString& parent,
                 const QString& path, const QString& no = QString(), const QVariant& tip = QVariant())
    {
        const CodeTreeShape& desc = TreeShapeOf(kind);
        const QString tipColumn = kind == TreeKind::Category ? QStringLiteral(", fStyleTip") : QString();
        const QString tipMark = kind == TreeKind::Category ? QStringLiteral(", ?") : QString();
        QVariantList values{id, no.isEmpty() ? id : no, name, parent, path};
        if (kind == TreeKind::Category)
            values << (tip.isValid() ? tip : QVariant(QMetaType(QMetaType::Int)));
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO %1 (%2, %3, %4, fParentID, fParentIDPath%5) "
                                             "VALUES (?, ?, ?, ?, ?%6)")
                                  .arg(desc.table, desc.idColumn, desc.noColumn, desc.nameColumn, tipColumn, tipMark),
                              values))
            << db().lastError().toStdString();
    }
    // The stored path of a node ("<none>" when the row is gone).
    QString pathOf(TreeKind kind, const QString& id)
    {
        const CodeTreeShape& desc = TreeShapeOf(kind);
        const QVariant v =
            db().scalar(QStringLiteral("SELECT fParentIDPath FROM %1 WHERE %2 = ?").arg(desc.table, desc.idColumn), {id});
        return v.isValid() ? v.toString() : QStringLiteral("<none>");
    }
    int rowCount(const QString& table)
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    }

    std::unique_ptr<MessageRecorder> boxes;
};

} // namespace temvora::test
