// Bound statements of the asset detail report and the will-quit list and browse.
#include "depreciation/AssetDetailQueries.h"

#include "basedata/CodeTreeFilter.h"
#include "core/Dialect.h"
#include "security/Rights.h"

namespace temvora {

namespace {

// "A" stands for the root: every row whose path is set.
QString subtreePathOf(const QString& nodePath)
{
    return nodePath == QLatin1String("A") ? QString() : nodePath;
}

// The node's column first, then the two filters of the other trees.
void appendTreeTerms(BoundStatement& s, ReportDimension d, const QString& nodePath, const ReportFilters& f)
{
    const std::pair<const char*, QString> style{"fStyleIdPath", f.stylePath};
    const std::pair<const char*, QString> depart{"fDepartIdPath", f.departPath};
    const std::pair<const char*, QString> site{"fStoreIdPath", f.storeSitePath};
    std::pair<const char*, QString> terms[3];
    switch (d) {
    case ReportDimension::Department: terms[0] = {depart.first, nodePath}; terms[1] = style; terms[2] = site; break;
    case ReportDimension::StoreSite: terms[0] = {site.first, nodePath}; terms[1] = style; terms[2] = depart; break;
    default: terms[0] = {style.first, nodePath}; terms[1] = depart; terms[2] = site; break;
    }
    for (const auto& [column, path] : terms) {
        s.append(QStringLiteral(" and "));
        s.append(CodeTreeFilter::SubtreeFragment(QString::fromLatin1(column), subtreePathOf(path)));
    }
}

// " And <depart> And <style>" on the view's own columns, or "" without a scope.
QString scopeTerms()
{
    return RestrictConditions(QString());
}

} // namespace

BoundStatement BuildAssetDetailWhere(const Dialect& dialect, const AssetDetailRequest& r)
{
    BoundStatement s(QStringLiteral(" where 1=1"));
    if (r.start.isValid())
        s.append(QStringLiteral(" and fHappenDate >= ")).bind(dialect.dateParam(r.start));
    if (r.end.isValid())
        s.append(QStringLiteral(" and fHappenDate < ")).bind(dialect.dateParam(r.end));
    appendTreeTerms(s, r.dimension, r.nodePath, r.filters);
    s.append(scopeTerms());
    return s;
}

BoundStatement AssetDetailStatement(const BoundStatement& where)
{
    BoundStatement s(QStringLiteral(
        "Select fStyleName,fModSpec,sum(fAddNum) as fAddNumTotal,sum(fAddMoney) as fAddMoneyTotal,"
        "sum(fDeNum) as fDeNumTotal,sum(fDeMoney) as fDeMoneyTotal From rpt_AssetDetail "));
    s.append(where);
    s.append(QStringLiteral(" Group by fModSpec,fStyleName"));
    return s;
}

BoundStatement WillQuitBrowseWhere(const WillQuitBrowseRequest& r)
{
    BoundStatement s(QStringLiteral(" where 1=1"));
    appendTreeTerms(s, r.dimension, r.nodePath, r.filters);
    s.append(QStringLiteral(" and fEndDepreciationTime >= ")).bind(r.first.toString(QStringLiteral("yyyy-MM")));
    s.append(QStringLiteral(" and fEndDepreciationTime <= ")).bind(r.last.toString(QStringLiteral("yyyy-MM")));
    s.append(QStringLiteral(" and fUseStatus <> '3'"));
    s.append(scopeTerms());
    s.append(QStringLiteral(" and fAssetType='1'"));
    s.append(QString::fromLatin1(WillQuitOrder));
    return s;
}

BoundStatement WillQuitPanelWhere(const BoundStatement& panelTerms)
{
    BoundStatement s;
    if (!panelTerms.isEmpty()) {
        s.append(QStringLiteral(" where ("));
        s.append(panelTerms);
        s.append(QStringLiteral(")"));
        s.append(scopeTerms());
    } else {
        s = WillQuitScopeWhere();
    }
    s.append(QString::fromLatin1(WillQuitOrder));
    return s;
}

BoundStatement WillQuitAdvancedWhere(const BoundStatement& condition)
{
    if (condition.isEmpty())
        return WillQuitScopeWhere();
    // The dialog's terms may hold an "or": they go in parentheses, so that the
    // scope holds for every one of them.
    QString terms = condition.text.trimmed();
    if (terms.startsWith(QLatin1String("where "), Qt::CaseInsensitive))
        terms = terms.mid(6);
    BoundStatement s(QStringLiteral(" where (") + terms + QStringLiteral(")"), condition.values);
    s.append(scopeTerms());
    return s;
}

BoundStatement WillQuitScopeWhere()
{
    const QString terms = scopeTerms();
    if (terms.trimmed().isEmpty())
        return {};
    // The terms start with " And ": the first one follows " where 1=1".
    return BoundStatement(QStringLiteral(" where 1=1") + terms);
}

BoundStatement WillQuitLabelStatement(const BoundStatement& where)
{
    BoundStatement s(QStringLiteral("select * from v_WillQuit "));
    s.append(where);
    return s;
}

} // namespace temvora
