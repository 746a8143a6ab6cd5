// The list export and its caption rewrite lists.
#include "grid/ExcelExport.h"

#include "core/Connection.h"
#include "core/Gbk.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/NumberText.h"
#include "core/Recordset.h"
#include "grid/SaveFileDialog.h"
#include "grid/WorkbookWriter.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace temvora {

namespace {

// One step of a rewrite list: fragment -> replacement (empty: removed).
struct Step {
    // Both texts are UTF-8 literals. A fragment holding " as " describes whole select items and
    // marks their columns for removal; any other fragment is part of a column name that becomes a
    // caption. MapExportColumns tells the two kinds apart by that test alone.
    const char* fragment;
    const char* replacement;
};

using StepList = std::vector<Step>;

// Two report codes share these steps, so a changed caption here changes the export of both.
const StepList& assetSteps()
{
    // The spacing and commas inside a fragment count when MapExportCaptions looks for it in a
    // SELECT: "fassetid  as dfassetid," matches only with its two blanks. MapExportColumns reads
    // just the alias out of such a fragment, so there the spacing makes no difference.
    static const StepList s = {
        {"fassetid  as dfassetid,", ""}, {"dfbarcode", "条码"}, {"dfstylename", "资产分类"}, {"dfmodspec", "资产名称"},
        {"dfserial", "序号"}, {"dfmoney", "金额"}, {"dforderdate", "购置日期"}, {"dfaccountdate", "入帐日期"},
        {"dfdepartname", "使用部门"}, {"dfnumber", "数量"}, {"dfstoresitename", "存放地"}, {"dfaddbatchno", "批号"},
        {"dfremark", "备注"}, {"dfparentassetid", "所属资产"}, {"dfparentassetbarcode", "所属资产"},
        {"dfquitname", "报废名称"}, {"dfusestatus", "使用状态"}, {"fbudgetyear as dfbudgetyear,", ""},
        {",fquitid  as dfquitid", ""}, {"dfoldassetid", "资产原编码"}, {"dfspecmod", "规格型号"},
        {"dfkeepername", "保管人"}, {"doldassetid", "资产原编码"}, {"dfassetstatusname", "当前状态"},
        {"dffixyears", "使用年限"}, {"dfenddepreciationtime", "待报废日期"}, {"dfpurchaseno", "采购编号"},
        {"dfpropertyrightname", "产权单位"}, {"dfusername", "制单人"}, {"dfactiveusername", "使用人"},
        {"dfuseofassetname", "资产用途"}, {"dfmanufname", "生产商"}, {"dfmanuflicence", "生产许可证"},
        {"dfmanufusefullife", "生产许可证有效期"}, {"dfsupplyflicence", "经营许可证"},
        {"dfsupplyusefullife", "经营许可证有效期"}, {"dftradetype", "供应商贸易方式"}, {"dfservice", "保修天数"},
        {"dfwarrantydate", "保修到期日期"}, {"dfpurchasemodename", "购置方式"}, {"dfnav", "资产净值"},
        {"dfremainmonth", "剩余折旧月份"}, {"dftotaldepreciation", "累计折旧"}, {"dfruntimeenvironment", "运行环境"},
        {"dftemperature", "温度"}, {"dfrelativetemperature", "相对湿度"}, {"dfischeckdevice", "是否计量检定设备"},
        {"dfsuppliername", "供应商"}, {"dfmedicaldevlicence", "医疗器械注册证"},
        {"dfmedicalmanuflicence", "医疗器械生产企业许可证"}, {"dfproductcode", "产品标准号"}, {"dfstatusflag", "借用状态"},
    };
    return s;
}

const QHash<QString, StepList>& stepLists()
{
    // The steps of one list run in order, each on the result of the one before, and match parts of
    // names. A name that begins with another must therefore stand first: under RS07000004
    // "dfmonths" becomes "总折旧年月" because it precedes "dfmonth"; the other way round it would end
    // as "折旧年月s". The same holds for "dfstatus_" before "dfstatus" under RS05000032.
    static const QHash<QString, StepList> lists = {
        {"RS05000010", assetSteps()},
        {"RS05000041", assetSteps()},
        {"RS05000015",
         {{"fid as dfid,fassetid as dfassetid,flendid as dflendid,", ""}, {"dfserial", "序列号"},
          {"fstoresiteid as dfstoresiteid,", ""}, {"dfbarcode", "条码"}, {"dfmodspec", "资产名称"},
          {"dfstylename", "类别名称"}, {"dfdepartmentname", "使用部门"}, {",fstyleid as dfstyleid", ""},
          {"dffixyears", "使用年限"}, {"dfperson", "借用人"}, {"dflenddate", "借用日期"},
          {"dfreturnplandate", "预计归还日期"}, {"dfreturnflag", "是否已归还"}, {"dfusername", "登记人姓名"},
          {"dfdate", "登记日期"}, {",freturndate as dfreturndate,fuserid as dfuserid", ""},
          {"fstoresitename as dfstoresitename,", ""}}},
        {"RS05000018",
         {{"fid as dfid,fassetid as dfassetid,", ""}, {"dfbarcode", "条码"}, {"flendlist as dflendlist,", ""},
          {"dfserial", "序列号"}, {"dfmodspec", "资产名称"}, {"dffixyears", "使用年限"}, {"dfperson", "借用人"},
          {"dfreturndate", "归还日期"}, {"dfreturnflag", "是否已归还"}, {"fuserid as dfuserid", ""},
          {",fdepartmentname as dfdepartmentname,flenddate as dflenddate,", ""}, {"dfusername", "登记人"},
          {"dfdate", "登记日期"}, {",freturnplandate as dfreturnplandate", ""}}},
        {"RS05000023", {{"dfkeeperid", "自动生成编号"}, {"dfkeepername", "保管员姓名"}, {"dfkeeperno", "编号"}}},
        {"RS05000024",
         {{"fstoreid as dfstoreid,", ""}, {"dfstoresiteno", "编号"}, {"dfstoresitename", "名称"}, {"dfremark", "备注"}}},
        {"RS05000025",
         {{"fstyleid as dfstyleid,", ""}, {"dfstylename", "名称"}, {"fstyleno as dfstyleno,", ""},
          {"dfunit", "计量单位"}, {"dfmodspec", "型号规格"}, {"dffixyears", "使用年限"}, {"dfremain", "残值率"},
          {"dfdepartid", "默认使用部门"}, {"dfsiteid", "默认存放地点"}, {"dfkeeperid", "默认保管员"},
          {"dfbarcodehead", "条码简写"}, {"dfremark", "备注信息"},
          {",fparentidpath as dfparentidpath,fparentid as dfparentid,fbarcodemaxid as dfbarcodemaxid,freschar1 as "
           "dfreschar1,freschar2 as dfreschar2",
           ""}}},
        {"RS05000026",
         {{"fdepartid as dfdepartid,", ""}, {"dfdepartname", "名称"}, {"dfdepartno", "编号"}, {"dfshortname", "简称"}}},
        {"RS05000027", {{"fquitid as dfquitid,", ""}, {"dfquitname", "名称"}, {"dfquitno", "编号"}}},
        {"RS05000028",
         {{"fpurchasemodeid as dfpurchasemodeid,", ""}, {"dfpurchasemodename", "名称"}, {"dfpurchasemodeno", "编号"}}},
        {"RS05000029",
         {{"fcheckid as dfcheckid,", ""}, {"dfname", "本次盘点说明"}, {"dfmaintitle", "盘主题"}, {"dfdate", "盘点日期"},
          {"dfdefaultend", "预计结束日期"}, {"dfoverdate", "盘点结束日期"}, {",fusername as dfusername ", " "}}},
        {"RS05000032",
         {{"dfsubcheckid", "盘点明细ID"}, {"dfbarcode", "条码"}, {"dfmodspec", "资产名称"},
          {"dfstoresiteno_theory", "应存放地编号"}, {"dfstoresitename_theory", "应存放地"},
          {"dfstoresiteno_actual", "实存放地编号"}, {"dfstoresitename_actual", "实存放地"}, {"dfstatus_", "盈亏情况"},
          {"dfcheckdispose_", "盘点处理"}, {"dfcheckresult_", "处理结果"}, {"dfcheckmemo", "备注"},
          {"dfoldassetid", "资产原编码"}, {"dfstoreid_theory", "应存放地ID"}, {"dfstoreid_actual", "实存放地ID"},
          {"dfcheckid", "盘点单ID"}, {"dfassetid", "资产ID"}, {"dfcheckdispose", "盘点处理状态"},
          {"dfcheckresult", "处理结果状态"}, {"dfstatus", "盈亏情况状态"}}},
        {"RS05000034",
         {{"fsubcheckid as dfsubcheckid,fassetid as dfassetid,fcheckid as dfcheckid,fstoreid_theory as "
           "dfstoreid_theory,",
           ""},
          {"dfbarcode", "资产条码"}, {"dfmodspec", "资产名称"}, {"dfstoresiteno_theory", "应存放地点编号"},
          {"dfstoresitename_theory", "应存放地点名称"}}},
        {"RS05000035",
         {{"fid as dfid,", ""}, {"dfbarcode", "资产条码"}, {"fassetid as dfassetid,", ""}, {"dfdepartname", "使用部门"},
          {"dfmovedate", "转移时间"}, {"dfstoresitename", "存放地点"}, {"dfdate", "登记日期"},
          {"dfkeepername", "保管人"}, {",fdepartid as dfdepartid,fusername as dfusername,fsiteid as dfsiteid", ""},
          {",fkeeperid as dfkeeperid,fuserid as dfuserid ", ""}, {"dfstyleno", "资产分类编号"},
          {"dfstylename", "资产分类名称"}}},
        {"RS05000039",
         {{"fid as dfid,", ""}, {"dfbarcode", "资产条码"}, {"ffid as dffid,", ""}, {"dfmodspec", "资产名称"},
          {"dfstylename", "资产分类"}, {"dfmoney", "资产原值"}, {"dfstoresitename", "存放地点"}, {"dfisexit", "是否报废"},
          {"fassetid as dfassetid,", ""}, {"dfmemo", "备注"}, {",fcost as dfcost", ""}}},
        {"RS05000040",
         {{"x.fid as dfid,", ""}, {"dfdate", "录单日期"}, {"x.fquitid as dfquitid,", ""}, {"dquitno", "报废编号"},
          {"dquitname", "报废方式"}, {"x.fuserid as dfuserid,", ""}, {"dfusername", "录单人"}, {"dfisover", "结案"},
          {"dfmemo", "备注"}}},
        {"RS06000004",
         {{"dname", "用户名"}, {"duserid", "编号"},
          {",usr_gp_id as dusr_gp_id,crtn_dte as dcrtn_dte,cre_by as dcre_by,lst_pwd_chg_dte as "
           "dlst_pwd_chg_dte,pwd_chg_req_flg as pwdd_chg_req_flg,rowguid as drowguid",
           ""}}},
        {"RS07000004",
         {{"x.fid as dfid,", ""}, {"dfmonthdepreciation", "月折旧"}, {"dftotaldepreciation", "累计折旧"},
          {"dfmonths", "总折旧年月"}, {"dfmonth", "折旧年月"}, {"dfassetid", "资产ID"}, {"dfmodspec", "资产名称"},
          {"dfbarcode", "条码"}, {"dfserial", "资产序号"}, {"dfmoney", "资产原值"}, {"dfremain", "残值率"},
          {"dfusername", "制单人"}, {"dfstylename", "资产分类"}, {"dfdepartname", "使用部门"},
          {"dfstoresitename", "存放地"}}},
    };
    return lists;
}

// The plain column names of the warranty reminder list ("OTHER") and their captions.
const std::vector<std::pair<const char*, const char*>>& otherNames()
{
    // These are whole column names, unlike the fragments above: both users match the complete
    // name, so no entry can catch part of a longer one and the order of the pairs has no effect.
    static const std::vector<std::pair<const char*, const char*>> names = {
        {"fbarcode", "条码"}, {"fstylename", "资产分类"}, {"fmodspec", "资产名称"}, {"fserial", "序列号"},
        {"fmoney", "金额"}, {"forderdate", "购置日期"}, {"faccountdate", "入帐日期"}, {"fdepartname", "使用部门"},
        {"fnumber", "数量"}, {"fstoresitename", "存放地"}, {"fremark", "备注"}, {"fparentassetbarcode", "所属资产"},
        {"fquitname", "报废名称"}, {"fusestatus", "使用状态"}, {"foldassetid", "资产原编码"}, {"fspecmod", "规格型号"},
        {"fkeepername", "保管人"}, {"fassetstatusname", "当前状态"}, {"ffixyears", "使用年限"},
        {"fenddepreciationtime", "待报废日期"}, {"fpurchaseno", "采购编号"}, {"fpropertyrightname", "产权单位"},
        {"fusername", "制单人"}, {"factiveusername", "使用人"}, {"fuseofassetname", "资产用途"},
        {"fmanufname", "生产商"}, {"fmanuflicence", "生产许可证"}, {"fmanufusefullife", "生产许可证有效期"},
        {"fsupplyflicence", "经营许可证"}, {"fsupplyusefullife", "经营许可证有效期"}, {"ftradetype", "供应商贸易方式"},
        {"fservice", "保修天数"}, {"fwarrantydate", "过保日期"}, {"fpurchasemodename", "购置方式"},
        {"fnav", "资产净值"}, {"fremainmonth", "剩余折旧月份"}, {"ftotaldepreciation", "累计折旧"},
        {"fruntimeenvironment", "运行环境"}, {"ftemperature", "温度"}, {"frelativetemperature", "相对湿度"},
        {"fischeckdevice", "是否计量检定设备"}, {"fsuppliername", "供应商"}, {"fmedicaldevlicence", "医疗器械注册证"},
        {"fmedicalmanuflicence", "医疗器械生产企业许可证"}, {"fproductcode", "产品标准号"}, {"fstatusflag", "借用状态"},
    };
    return names;
}

// Compared with the trimmed report code, case included; "other" would be looked up among the step
// lists instead.
const QString OtherCode = QStringLiteral("OTHER");

// The aliases a fragment of "expr as alias" items names (lower case).
QStringList aliasesIn(const QString& fragment)
{
    // For "fid as dfid,fassetid as dfassetid," the result is dfid and dfassetid. The word boundary
    // before "as" keeps a name that merely ends in these letters from counting as the keyword.
    QStringList out;
    static const QRegularExpression item(QStringLiteral("\\bas\\s+(\\w+)"));
    for (auto it = item.globalMatch(fragment); it.hasNext();)
        out << it.next().captured(1).toLower();
    return out;
}

// The password digest of the user list never leaves the database.
bool isPasswordColumn(const QString& lowerName)
{
    // Compares whole names, so the caller must pass the name trimmed and in lower case. Other
    // columns with "pwd" inside their names are not matched here.
    return lowerName == u"dpwd" || lowerName == u"pwd";
}

} // namespace

// There are three ways through: the fixed names of "OTHER", the definition's captions for a code
// without a list, and the step list with its removals. Each entry keeps the column's index in the
// query result, which stays valid when columns are left out. Under RS05000027 the fields dfquitid,
// dfquitname, dfquitno give {1, "名称"} and {2, "编号"}.
std::vector<ExportColumn> MapExportColumns(const QStringList& fieldNames, const QString& reportCode,
                                           const QHash<QString, QString>& definitionCaptions)
{
    std::vector<ExportColumn> out;
    const QString code = reportCode.trimmed();
    if (code == OtherCode) {
        for (int i = 0; i < fieldNames.size(); ++i) {
            // A name without a match stays as its own caption. This way drops no column and does
            // not consult definitionCaptions.
            QString caption = fieldNames[i];
            for (const auto& [name, text] : otherNames())
                if (caption.trimmed().compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
                    caption = QString::fromUtf8(text);
                    break;
                }
            out.push_back({i, caption});
        }
        return out;
    }
    const auto list = stepLists().find(code);
    if (list == stepLists().end()) {
        // A definition without a list of its own is headed as its grid is: by
        // each column's caption in the run's language, never by its raw id.
        for (int i = 0; i < fieldNames.size(); ++i)
            out.push_back({i, definitionCaptions.value(fieldNames[i].trimmed().toLower(), fieldNames[i])});
        return out;
    }
    // Columns the list takes out of the select list are left out of the workbook.
    QStringList dropped;
    // First pass, over the removal steps only. The names of all columns to drop must be known
    // before the second pass below decides on any column.
    for (const Step& s : *list) {
        const QString fragment = QString::fromUtf8(s.fragment);
        if (!fragment.contains(QStringLiteral(" as ")))
            continue;
        // An alias that the replacement selects again is not a removal, so it stays in the
        // workbook.
        const QStringList kept = aliasesIn(QString::fromUtf8(s.replacement));
        for (const QString& a : aliasesIn(fragment))
            if (!kept.contains(a))
                dropped << a;
    }
    for (int i = 0; i < fieldNames.size(); ++i) {
        const QString lower = fieldNames[i].trimmed().toLower();
        // Dropping compares complete lower-case names, so removing "dfid" leaves "dfidx" alone.
        // The user list's removal step does not name the password column, hence the separate test
        // for that code.
        if (dropped.contains(lower) || (code == u"RS06000004" && isPasswordColumn(lower)))
            continue;
        // The caption starts as the raw name and passes through all the caption steps. If it comes
        // out unchanged apart from case, no step applied, and the definition's caption is tried
        // before the raw name is kept.
        QString caption = fieldNames[i].trimmed();
        for (const Step& s : *list) {
            const QString fragment = QString::fromUtf8(s.fragment);
            if (fragment.contains(QStringLiteral(" as ")))
                continue;
            // Case is ignored because the result's names may arrive in another case than the list
            // spells them: "DFBARCODE" and "dfbarcode" both get "条码".
            caption.replace(fragment, QString::fromUtf8(s.replacement), Qt::CaseInsensitive);
        }
        // A raw column id left by the list is no header for a reader.
        if (caption.compare(fieldNames[i].trimmed(), Qt::CaseInsensitive) == 0)
            caption = definitionCaptions.value(lower, caption);
        out.push_back({i, caption});
    }
    return out;
}

QString MapExportCaptions(const QString& sql, const QString& reportCode)
{
    // Works on a copy, so the caller's text is untouched. Unlike MapExportColumns it matches case
    // exactly, and a fragment that is not found simply has no effect.
    QString out = sql;
    const QString code = reportCode.trimmed();
    if (code == OtherCode) {
        for (const auto& [name, caption] : otherNames()) {
            // The boundaries keep "fbarcode" from matching inside "dfbarcode". The names consist
            // of letters only, so they need no escaping in the pattern.
            const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(QLatin1String(name)));
            // The name is kept and gains an alias: "SELECT fbarcode" becomes "SELECT fbarcode as
            // 条码". The inserted name is not matched again, since one replace call goes over the
            // text once.
            out.replace(word, QStringLiteral("%1 as %2").arg(QLatin1String(name), QString::fromUtf8(caption)));
        }
        return out;
    }
    const auto list = stepLists().find(code);
    if (list == stepLists().end())
        return out;
    // Under RS05000027, "fquitid as dfquitid,fquitname as dfquitname,fquitno as dfquitno" becomes
    // "fquitname as 名称,fquitno as 编号". A removal fragment takes one comma with it, after the item
    // or before it, so that the remaining select list still reads correctly.
    for (const Step& s : *list)
        out.replace(QString::fromUtf8(s.fragment), QString::fromUtf8(s.replacement));
    if (code == u"RS06000004") {
        // Takes the item with the comma before it, which covers a middle or last position:
        // "dname,pwd as dpwd" becomes "dname". The blank required after "pwd" leaves
        // pwd_chg_req_flg alone.
        static const QRegularExpression leading(QStringLiteral(",\\s*pwd\\s+as\\s+\\w+"));
        // Covers the item in first place, where no comma precedes it and the one after it has to
        // go instead.
        static const QRegularExpression trailing(QStringLiteral("\\bpwd\\s+as\\s+\\w+\\s*,"));
        out.remove(leading);
        out.remove(trailing);
    }
    return out;
}

QHash<QString, QString> DefinitionCaptions(Connection& db, const QString& reportCode)
{
    QHash<QString, QString> captions;
    const QString code = reportCode.trimmed();
    // Neither a blank code nor "OTHER" is looked up, so these cases cost no query.
    if (code.isEmpty() || code == OtherCode)
        return captions;
    // The order of the selected columns matters: the loop below reads them by position, 0 the
    // column id, 1 the Chinese and 2 the English caption.
    const Recordset rs = db.query(QStringLiteral("SELECT Rsd_ClassName, Rsd_ChineseName, Rsd_EnglishName FROM "
                                                 "T_RptSetDet WHERE Rsd_FNo = ?"),
                                  {code});
    if (!rs.isOpen())
        return captions; // the list's own captions still serve
    for (int r = 0; r < rs.recordCount(); ++r) {
        const QString caption = (IsEnglish ? rs.textAt(r, 2) : rs.textAt(r, 1)).trimmed();
        // A blank caption is not stored, so that a lookup falls back to the caller's default
        // instead of giving an empty header. When an id occurs in several rows, the row read last
        // wins.
        if (!caption.isEmpty())
            captions.insert(rs.textAt(r, 0).trimmed().toLower(), caption);
    }
    return captions;
}

namespace {

bool isNumericType(int type)
{
    // Bool is not listed, so such values take the text branch of the export rather than becoming 0
    // or 1 in a number cell.
    switch (type) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// The page texts of the export, in the spreadsheet program's codes.
QString pageFont()
{
    // The quoted part holds the face and its style, and "&10" sets the size. Text put directly
    // after this must not begin with a digit, because the digit would be read as part of the size.
    return QStringLiteral("&\"楷体_GB2312,常规\"&10");
}

} // namespace

ExportOutcome WriteExportWorkbook(Connection& db, const QString& sql, const QString& reportCode, const QString& path,
                                  QString* error)
{
    // Wraps the text in a BoundStatement so that both forms share one implementation.
    return WriteExportWorkbook(db, BoundStatement(sql), reportCode, path, error);
}

// The steps run in a fixed order: run the statement, note the column names and types, read the
// rows, plan the columns, then write and close the workbook. Failures before the writing starts
// return Failed with the database's error text, if the caller gave a place for it.
ExportOutcome WriteExportWorkbook(Connection& db, const BoundStatement& statement, const QString& reportCode,
                                  const QString& path, QString* error)
{
    const QString& sql = statement.text;
    QSqlQuery query(db.database());
    // Must be set before the statement runs; Qt applies it when the query is executed.
    query.setForwardOnly(true);
    bool ran = false;
    // A statement without values is executed directly, so its text is not searched for
    // placeholders.
    if (statement.values.isEmpty()) {
        ran = query.exec(sql);
    } else if (query.prepare(sql)) {
        // Values are bound by position, so their order must be that of the placeholders in the
        // text.
        for (const QVariant& v : statement.values)
            query.addBindValue(v);
        ran = query.exec();
    }
    // ran is also still false when prepare failed, so this one check covers preparing and
    // executing.
    if (!ran) {
        if (error)
            *error = query.lastError().text();
        return ExportOutcome::Failed;
    }
    const QSqlRecord record = query.record();
    // The declared type of each result field, under the same index as names and
    // ExportColumn::field. The rows need it because a single value may arrive as text although its
    // column is numeric.
    std::vector<int> fieldTypes;
    QStringList names;
    for (int i = 0; i < record.count(); ++i) {
        names << record.fieldName(i);
        fieldTypes.push_back(record.field(i).metaType().id());
    }
    const Recordset rs = Recordset::fromQuery(query);
    if (!rs.isOpen()) {
        if (error)
            *error = rs.error();
        return ExportOutcome::Failed;
    }
    // Checked ahead of creating the writer and of the caption query, so an empty result ends here
    // without either.
    if (rs.recordCount() == 0)
        return ExportOutcome::NoRows;

    // The plan may hold fewer columns than the result. From here on c counts workbook columns and
    // columns[c].field gives the result field to read.
    const std::vector<ExportColumn> columns = MapExportColumns(names, reportCode, DefinitionCaptions(db, reportCode));
    WorkbookWriter book(path);
    book.addSheet(QStringLiteral("sheet1"));
    WorkbookStyle headerStyle;
    headerStyle.fontName = QStringLiteral("黑体");
    headerStyle.bold = true;
    // The widest text of each workbook column so far, measured by GbkLength and starting with its
    // caption.
    std::vector<int> widths(columns.size(), 0);
    for (size_t c = 0; c < columns.size(); ++c) {
        // Row 0 is the header, which is why record r goes to row r + 1 below.
        book.writeText(0, int(c), columns[c].caption, headerStyle);
        widths[c] = GbkLength(columns[c].caption);
    }
    for (int r = 0; r < rs.recordCount(); ++r) {
        for (size_t c = 0; c < columns.size(); ++c) {
            const int f = columns[c].field;
            const QVariant v = rs.valueAt(r, f);
            // A null leaves its cell unwritten and does not count towards the column's width.
            if (!v.isValid() || v.isNull())
                continue;
            const int out = int(c);
            QString shown;
            if (v.typeId() == QMetaType::QDate) {
                book.writeDate(r + 1, out, v.toDate());
                // Not written to the cell: the pattern only stands in for the length of a
                // displayed date when the width is measured.
                shown = QStringLiteral("yyyy-mm-dd");
            } else if (v.typeId() == QMetaType::QDateTime) {
                book.writeDateTime(r + 1, out, v.toDateTime());
                shown = QStringLiteral("yyyy-mm-dd hh:mm:ss");
            } else if (isNumericType(v.typeId()) || (isNumericType(fieldTypes[size_t(f)]) && v.canConvert<double>())) {
                // A server's amount of more digits than a double keeps comes as
                // its text, and goes out as that text.
                shown = Recordset::toText(v);
                // canConvert asks only whether the type can be converted, so a text in a numeric
                // column gets here whatever it says. ExactNumber then decides: with a result the
                // cell becomes a number, without one the text is written unchanged.
                const std::optional<double> d = isNumericType(v.typeId()) ? std::optional<double>(v.toDouble())
                                                                          : ExactNumber(shown);
                if (d)
                    book.writeNumber(r + 1, out, *d);
                else
                    book.writeText(r + 1, out, shown);
            } else {
                shown = Recordset::toText(v);
                // The plain text is written only when writeIsoDateText returns false, so the cell
                // is filled by one of the two calls.
                if (!book.writeIsoDateText(r + 1, out, shown))
                    book.writeText(r + 1, out, shown);
            }
            widths[c] = std::max(widths[c], GbkLength(shown));
        }
    }
    // Possible only after the last row, when the maxima are final. Two units are added as margin
    // and the sum is kept between 6 and 80: a measure of 1 gives 6, 10 gives 12 and 200 gives 80.
    for (size_t c = 0; c < columns.size(); ++c)
        book.setColumnWidth(int(c), std::clamp(widths[c] + 2, 6, 80));
    const QString font = pageFont();
    // "&R" opens the right-hand section, and the line break puts the text on the header's second
    // line.
    book.setHeader(QStringLiteral("&R") + font + QStringLiteral("\n单位："));
    // "&L", "&C" and "&R" open the left, centre and right sections. Each section starts without
    // the font of the one before, so the font code is repeated in all three. "&P" and "&N" are
    // filled in as page number and page count.
    book.setFooter(QStringLiteral("&L") + font + QStringLiteral("制表人：") + QStringLiteral("&C") + font
                   + QStringLiteral("制表日期：") + QStringLiteral("&R") + font + QStringLiteral("第&P页 共&N页"));
    // Written is reported only when close succeeds; otherwise close has been given the caller's
    // error pointer for its message.
    return book.close(error) ? ExportOutcome::Written : ExportOutcome::Failed;
}

void ExportToExcel(const QString& sql, const QString& reportCode, const ExportProgress& progress)
{
    ExportToExcel(BoundStatement(sql), reportCode, progress);
}

// Leaving at the dialog or for want of a connection happens before progress(true), so the host is
// not told of a start that has no end.
void ExportToExcel(const BoundStatement& sql, const QString& reportCode, const ExportProgress& progress)
{
    SaveFileRequest request;
    request.filters = {SaveFileDialog::allFilesFilter(), SaveFileDialog::excelFilter()};
    request.selectedFilter = 1;
    const auto path = SaveFileDialog::choose(request);
    if (!path)
        return;
    if (!MainConnection) {
        ShowMessage(QStringLiteral("数据库连接错误！"));
        return;
    }
    QString error;
    // An empty std::function must not be called, as that throws; the default argument is such an
    // empty one.
    if (progress)
        progress(true);
    const ExportOutcome outcome = WriteExportWorkbook(*MainConnection, sql, reportCode, *path, &error);
    // Comes after every outcome the writer returns, failures and empty results included, so each
    // true is followed by its false.
    if (progress)
        progress(false);
    switch (outcome) {
    case ExportOutcome::NoRows:
        ShowMessage(QStringLiteral("没有记录!"));
        break;
    case ExportOutcome::Failed:
        // error may still be empty when the failing step supplied no text; the general message
        // then takes its place.
        ShowMessage(error.isEmpty() ? QStringLiteral("导出不成功！") : error);
        break;
    case ExportOutcome::Written:
        ShowMessage(QStringLiteral("数据已成功导出！"));
        break;
    }
}

} // namespace temvora
