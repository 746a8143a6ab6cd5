// The data-scope marker of every shipped grid and report definition, derived from
// what each definition's source gives: a source whose rows are assets with their
// department and category (fAssetId, fDepartId and fStyleId among its columns)
// takes the group's exclusions on those columns (1); one whose rows name an asset
// without both (a bill line, a depreciation row) takes them through the asset (2);
// one without an asset is not marked (0). A definition added later is judged the
// same way.
#include "TestDb.h"

#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace temvora;

namespace {

class DefinitionScopeTest : public test::DbTest {
protected:
    void expectEveryAssetSourceScoped()
    {
        struct Definition {
            QString no, source;
            int marker;
        };
        std::vector<Definition> definitions;
        Recordset rs = db().query(QStringLiteral("SELECT Rs_No, Rs_rptSearchSql, Rs_DataScope FROM T_RptSet ORDER BY Rs_No"));
        ASSERT_TRUE(rs.isOpen()) << rs.error().toStdString();
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            definitions.push_back({rs.text(0).trimmed(), rs.text(1).trimmed(), int(rs.integer(QStringLiteral("Rs_DataScope")))});
        ASSERT_GT(definitions.size(), 40u);
        int assetSources = 0;
        for (const Definition& d : definitions) {
            SCOPED_TRACE(d.no.toStdString() + " over " + d.source.toStdString());
            if (d.source.isEmpty()) {
                EXPECT_EQ(d.marker, 0);
                continue;
            }
            // The source as the report centre reads it, without rows.
            QSet<QString> columns;
            const bool read = db().select(QStringLiteral("SELECT * FROM ") + d.source + QStringLiteral(" where 1=2"), {},
                                          [&](QSqlQuery& q) {
                                              const QSqlRecord r = q.record();
                                              for (int i = 0; i < r.count(); ++i)
                                                  columns.insert(r.fieldName(i).toLower());
                                              return true;
                                          });
            ASSERT_TRUE(read) << db().lastError().toStdString();
            const bool asset = columns.contains(QStringLiteral("fassetid"));
            const bool own = asset && columns.contains(QStringLiteral("fdepartid")) && columns.contains(QStringLiteral("fstyleid"));
            assetSources += asset ? 1 : 0;
            EXPECT_EQ(d.marker, own ? 1 : asset ? 2 : 0)
                << (!asset ? "marked, but the source names no asset"
                           : own ? "rows of assets outside the data scope, or scoped past their own columns"
                                 : "rows of assets outside the data scope");
        }
        // The asset list, the depreciation rows of both kinds, both stock-check
        // grids, the will-quit list, the lending, return and scrapping lines and
        // the four application rows at least.
        EXPECT_GE(assetSources, 14);
    }
};

class FormalDefinitionScopeTest : public DefinitionScopeTest {};

class DemoDefinitionScopeTest : public DefinitionScopeTest {
protected:
    dbsetup::DatabaseKind kind() const override { return dbsetup::DatabaseKind::Demo; }
};

} // namespace

TEST_P(FormalDefinitionScopeTest, EveryDefinitionOfAssetsIsScoped)
{
    if (IsSkipped())
        return;
    expectEveryAssetSourceScoped();
}

TEST_P(DemoDefinitionScopeTest, EveryDefinitionOfAssetsIsScoped)
{
    if (IsSkipped())
        return;
    expectEveryAssetSourceScoped();
}

TEMVORA_INSTANTIATE_DB_TEST(FormalDefinitionScopeTest);
TEMVORA_INSTANTIATE_DB_TEST(DemoDefinitionScopeTest);
