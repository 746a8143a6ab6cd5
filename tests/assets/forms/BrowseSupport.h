// Shared by the asset browse tests: the demonstration database signed in as the
// restricted operator "demo", a few assets of our own, and a stand-in for the
// entry form that records how the lists opened it.
#pragma once

#include "MessageRecorder.h"
#include "TestDb.h"

#include "core/Globals.h"
#include "core/ResText.h"
#include "core/SystemSettings.h"
#include "formkit/FormRegistry.h"
#include "reportdef/ReportScope.h"
#include "security/Rights.h"

#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace temvora::test {

// What the entry form looked like when the list showed it.
struct EntrySnapshot {
    int shown = 0;
    QVariant oprClass;
    QString assetId;
    QString tag;
    QString caption;
    std::map<QString, bool> enabled;  // by control name
    std::map<QString, bool> visible;
};

// A dialog with the controls the lists set, registered as the entry form while
// the test runs; it closes itself once shown.
class EntryStandIn : public QDialog {
public:
    explicit EntryStandIn(EntrySnapshot* snapshot, QWidget* parent) : QDialog(parent), snapshot_(snapshot)
    {
        auto* layout = new QVBoxLayout(this);
        auto* frame = new QGroupBox(this);
        frame->setObjectName(QStringLiteral("Frame1"));
        layout->addWidget(frame);
        for (const char* name : {"txtfMoney", "txtfRemain", "txtfFixYears", "dtpfAccountDate", "dtpfOrderDate"}) {
            auto* box = new QLineEdit(this);
            box->setObjectName(QLatin1String(name));
            layout->addWidget(box);
        }
        auto* attrs = new QWidget(this);
        attrs->setObjectName(QStringLiteral("fpSpread1"));
        layout->addWidget(attrs);
        for (const char* name : {"imgAssetAdd", "imgAssetEdit", "imgAssetDelete", "imgUpLoad", "imgPicDelete"}) {
            auto* b = new QPushButton(QLatin1String(name), this);
            b->setObjectName(QLatin1String(name));
            layout->addWidget(b);
        }
        auto* bar = new QToolBar(this);
        bar->setObjectName(QStringLiteral("Toolbar1"));
        for (const char* key : {"save", "barcodeprint"})
            bar->addAction(QLatin1String(key))->setObjectName(QLatin1String(key));
        layout->addWidget(bar);
    }
    int exec() override
    {
        snapshot_->shown++;
        snapshot_->oprClass = property("inPPFormOprClass");
        snapshot_->assetId = property("inPPAssetID").toString();
        snapshot_->tag = property("Tag").toString();
        snapshot_->caption = windowTitle();
        for (QWidget* w : findChildren<QWidget*>()) {
            if (w->objectName().isEmpty())
                continue;
            snapshot_->enabled[w->objectName()] = w->isEnabled();
            snapshot_->visible[w->objectName()] = !w->isHidden();
        }
        for (QAction* a : findChild<QToolBar*>(QStringLiteral("Toolbar1"))->actions())
            snapshot_->enabled[a->objectName()] = a->isEnabled();
        return QDialog::Rejected;
    }

private:
    EntrySnapshot* snapshot_;
};

// Registers the stand-in under the entry form's name for the life of the object.
class EntryFormScope {
public:
    EntryFormScope()
    {
        FormRegistry::instance().add(QStringLiteral("frm_Bus_AssetsStockNew"), FormKind::Modal,
                                     [this](QWidget* parent) { return new EntryStandIn(&snapshot, parent); });
    }
    ~EntryFormScope() { FormRegistry::instance().remove(QStringLiteral("frm_Bus_AssetsStockNew")); }
    EntrySnapshot snapshot;
};

class BrowseDbTest : public DbTest {
protected:
    void TearDown() override
    {
        IsEnglish = false;
        SetRunLanguage(UiLanguage::Chinese);
        DepartRestrictSql.clear();
        StyleRestrictSql.clear();
        CurrentUserId.clear();
        CurrentUserName.clear();
        SystemSettings = SystemSettingsRecord{};
        AssetStyleStandard.clear();
        DbTest::TearDown();
    }
    bool ready() { return !IsSkipped() && !HasFatalFailure(); }
    // Adds an asset of our own; parent empty for a main asset.
    void addAsset(const QString& id, const QString& barcode, const QString& parent = QString(),
                  const QString& departId = QString(), const QString& styleId = QString())
    {
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tAssetsStock (fAssetId, fBarCode, fModSpec, fParentAssetID, "
                                             "fAssetType, fDepartId, fStyleId, fMoney) VALUES (?, ?, ?, ?, ?, ?, ?, 10)"),
                              {id, barcode, QStringLiteral("资产") + id, parent,
                               parent.isEmpty() ? QStringLiteral("1") : QStringLiteral("2"), departId, styleId}))
            << db().lastError().toStdString();
    }
    int count(const QString& sql, const QVariantList& values = {})
    {
        return db().scalar(sql, values).toInt();
    }
};

// The demonstration database, signed in as its restricted operator.
class DemoBrowseTest : public BrowseDbTest {
protected:
    dbsetup::DatabaseKind kind() const override { return dbsetup::DatabaseKind::Demo; }
    void actAsDemo()
    {
        const QString stored =
            db().scalar(QStringLiteral("SELECT ReDepart FROM usr_gp WHERE usr_gp_id = 'Operators'")).toString();
        QString error;
        DepartRestrictSql = BuildRestrictClause(db(), stored, RestrictKind::Department, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_FALSE(DepartRestrictSql.isEmpty());
        CurrentUserId = QStringLiteral("admin"); // every button shown; the scope is the demo group's
    }
    // The ids of the departments the demo group may not see, read independently.
    QStringList hiddenDepartments()
    {
        Recordset rs = db().query(QStringLiteral("SELECT fDepartId FROM tDepartment WHERE fDepartName IN "
                                                 "('财务部', '会计科', '出纳科')"));
        QStringList ids;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            ids << rs.text(0);
        return ids;
    }
    int visibleAssets()
    {
        const QStringList hidden = hiddenDepartments();
        QString marks;
        QVariantList values;
        for (const QString& id : hidden) {
            marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(",?");
            values << id;
        }
        return count(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock WHERE fDepartId IS NULL OR fDepartId NOT IN (")
                         + marks + QLatin1Char(')'),
                     values);
    }
    // How many rows of a statement belong to a hidden department.
    int hiddenRows(const BoundStatement& statement)
    {
        Recordset rs = db().query(statement.text, statement.values);
        EXPECT_TRUE(rs.isOpen()) << rs.error().toStdString();
        static const QStringList hidden = {QStringLiteral("财务部"), QStringLiteral("会计科"), QStringLiteral("出纳科")};
        const QString column = rs.hasField(QStringLiteral("fDepartName")) ? QStringLiteral("fDepartName")
                                                                          : QStringLiteral("dfdepartname");
        EXPECT_TRUE(rs.hasField(column));
        int n = 0;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            if (hidden.contains(rs.text(column)))
                ++n;
        return n;
    }
    int rowsOf(const BoundStatement& statement)
    {
        Recordset rs = db().query(statement.text, statement.values);
        EXPECT_TRUE(rs.isOpen()) << rs.error().toStdString() << " " << statement.text.toStdString();
        return rs.recordCount();
    }
};

} // namespace temvora::test
