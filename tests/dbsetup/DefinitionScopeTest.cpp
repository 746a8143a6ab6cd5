// The data-scope marker of every shipped grid and report definition, derived from
// what each definition's source gives: a source whose rows are assets with their
// department and category (fAssetId, fDepartId and fStyleId among its columns) is
// marked, so the group's exclusions reach it; one without them is not, since the
// exclusions name those columns. A definition added later is judged the same way.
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
            bool marked;
        };
        std::vector<Definition> definitions;
        Recordset rs = db().query(QStringLiteral("SELECT Rs_No, Rs_rptSearchSql, Rs_DataScope FROM T_RptSet ORDER BY Rs_No"));
        ASSERT_TRUE(rs.isOpen()) << rs.error().toStdString();
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            definitions.push_back({rs.text(0).trimmed(), rs.text(1).trimmed(), rs.integer(QStringLiteral("Rs_DataScope")) != 0});
        ASSERT_GT(definitions.size(), 40u);
        int assetSources = 0;
        for (const Definition& d : definitions) {
            SCOPED_TRACE(d.no.toStdString() + " over " + d.source.toStdString());
            if (d.source.isEmpty()) {
                EXPECT_FALSE(d.marked);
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
            const bool assets = columns.contains(QStringLiteral("fassetid")) && columns.contains(QStringLiteral("fdepartid"))
                             && columns.contains(QStringLiteral("fstyleid"));
            assetSources += assets ? 1 : 0;
            EXPECT_EQ(d.marked, assets) << (assets ? "rows of assets outside the data scope"
                                                   : "marked, but the source has no asset department and category");
        }
        // The asset list, the depreciation rows, both stock-check grids, the
        // will-quit list and the three application rows at least.
        EXPECT_GE(assetSources, 8);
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
