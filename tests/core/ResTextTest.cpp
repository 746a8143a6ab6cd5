// The string table and the relabelling of forms: every id the program quotes is in
// the table with its exact texts in both languages, the table covers every id of
// its ranges, the run's language follows the locale, LoadResText keeps the caption
// for anything that is no valid marker, and ApplyLanguage relabels each kind of
// control as the forms expect.
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/ResText.h"
#include "core/SystemSettings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace temvora;

namespace {

// One expected row: the id and the text that a lookup of it must return in each language. The test
// compares with ==, so case, spacing and punctuation count.
struct Quoted {
    int id;
    QString chinese;
    QString english;
};

// The texts the program's forms and messages quote, exactly as they must read.
const std::vector<Quoted>& quotedTexts()
{
    // Built on the first call and returned by reference. A blank at the end of a text, as in
    // "Search " for 30411, is part of the expected value, and so is the case of letters: 20212
    // reads "Scrap value" and 20312 "Scrap Value". The list is a selection: 10105, for example,
    // lies in a range of idRanges() but is not quoted here, so its wording is not pinned.
    static const std::vector<Quoted> list = {
    {5000, QStringLiteral("chinese"), QStringLiteral("english")},
    {10101, QStringLiteral("部门编号"), QStringLiteral("Department No.")},
    {10102, QStringLiteral("部门名称"), QStringLiteral("Department Name")},
    {10103, QStringLiteral("部门简称"), QStringLiteral("Shortname")},
    {10104, QStringLiteral("上级部门"), QStringLiteral("Superior Visor")},
    {10106, QStringLiteral("展开所有部门结构"), QStringLiteral("Expand All")},
    {10301, QStringLiteral("系统ID"), QStringLiteral("System ID")},
    {10302, QStringLiteral("编号"), QStringLiteral("Number")},
    {10303, QStringLiteral("名称"), QStringLiteral("Name")},
    {10501, QStringLiteral("系统ID"), QStringLiteral("System ID")},
    {10502, QStringLiteral("购置编号"), QStringLiteral("Payment No.")},
    {10503, QStringLiteral("购置名称"), QStringLiteral("Payment Name")},
    {10601, QStringLiteral("系统ID"), QStringLiteral("System ID")},
    {10602, QStringLiteral("编号"), QStringLiteral("Number")},
    {10603, QStringLiteral("名称"), QStringLiteral("Name")},
    {10701, QStringLiteral("系统设置(&S)"), QStringLiteral("System Setting")},
    {10703, QStringLiteral("导出"), QStringLiteral("Export")},
    {10706, QStringLiteral("语言"), QStringLiteral("Language")},
    {10707, QStringLiteral("中文"), QStringLiteral("Chinese")},
    {10708, QStringLiteral("英文"), QStringLiteral("English")},
    {10709, QStringLiteral("系统退出"), QStringLiteral("Exit the System")},
    {10710, QStringLiteral("基础资料(&B)"), QStringLiteral("Basic Information")},
    {10712, QStringLiteral("资产类型"), QStringLiteral("Category")},
    {10714, QStringLiteral("购置方式"), QStringLiteral("Payment Method")},
    {10716, QStringLiteral("报废方式"), QStringLiteral("Disposal Method")},
    {10718, QStringLiteral("业务操作(&O)"), QStringLiteral("Operation")},
    {10719, QStringLiteral("资产汇总"), QStringLiteral("Assets Search")},
    {10720, QStringLiteral("资产新增"), QStringLiteral("Assets Addition")},
    {10721, QStringLiteral("资产报废"), QStringLiteral("Disposal")},
    {10722, QStringLiteral("资产转移"), QStringLiteral("Assets Move")},
    {10723, QStringLiteral("借用"), QStringLiteral("Check Out")},
    {10726, QStringLiteral("维修"), QStringLiteral("Maintenance")},
    {10731, QStringLiteral("资产盘点(&C)"), QStringLiteral("Inventory")},
    {10737, QStringLiteral("系统报表(&R)"), QStringLiteral("System Report")},
    {10738, QStringLiteral("综合查询"), QStringLiteral("General Query")},
    {10745, QStringLiteral("窗体(&W)"), QStringLiteral("Windows")},
    {20201, QStringLiteral("基本信息"), QStringLiteral("Basic Information")},
    {20202, QStringLiteral("分类名称"), QStringLiteral("Category")},
    {20203, QStringLiteral("资产名称"), QStringLiteral("Item Description")},
    {20204, QStringLiteral("存放地点"), QStringLiteral("Location")},
    {20205, QStringLiteral("使用部门"), QStringLiteral("Department")},
    {20206, QStringLiteral("购入日期"), QStringLiteral("Purchase Date")},
    {20207, QStringLiteral("购入方式"), QStringLiteral("Payment Method")},
    {20208, QStringLiteral("保管人"), QStringLiteral("Depositary")},
    {20209, QStringLiteral("资产原值"), QStringLiteral("Purchasing Price")},
    {20210, QStringLiteral("入帐日期"), QStringLiteral("Account Date")},
    {20211, QStringLiteral("资产条码"), QStringLiteral("Barcode")},
    {20212, QStringLiteral("残值率"), QStringLiteral("Scrap value")},
    {20213, QStringLiteral("月折旧"), QStringLiteral("Monthly Depreciation")},
    {20214, QStringLiteral("发票编号"), QStringLiteral("Invoice No.")},
    {20215, QStringLiteral("资产序号"), QStringLiteral("Serials No.")},
    {20216, QStringLiteral("供应商"), QStringLiteral("Supplier")},
    {20217, QStringLiteral("采购编号"), QStringLiteral("Po No.")},
    {20218, QStringLiteral("使用年限"), QStringLiteral("Depreciation Year")},
    {20219, QStringLiteral("保修天数"), QStringLiteral("Wrranty")},
    {20221, QStringLiteral("维修周期"), QStringLiteral("Maintenance Cycle ")},
    {20222, QStringLiteral("单条新增"), QStringLiteral("Single Addition")},
    {20223, QStringLiteral("批量新增"), QStringLiteral("Batch Addition")},
    {20224, QStringLiteral("请选择新增方式"), QStringLiteral("Addition Mode")},
    {20225, QStringLiteral("资产备注（200字以内）"), QStringLiteral("Assets Remark(Within 200 words)")},
    {20226, QStringLiteral("扩展属性（双击可编辑）"), QStringLiteral("Expanding attribute ")},
    {20229, QStringLiteral("资产信息"), QStringLiteral("Assets Information")},
    {20230, QStringLiteral("展开所有资产信息"), QStringLiteral("Expand All")},
    {20301, QStringLiteral("基本信息"), QStringLiteral("Basic Information")},
    {20312, QStringLiteral("残值率"), QStringLiteral("Scrap Value")},
    {20410, QStringLiteral("资产父类"), QStringLiteral("Assets Father")},
    {20411, QStringLiteral("名称缩写"), QStringLiteral("Name Abbreviation")},
    {20601, QStringLiteral("归还"), QStringLiteral("Check In")},
    {20701, QStringLiteral("借用单"), QStringLiteral("Bill of Check Out")},
    {20702, QStringLiteral("资产条码"), QStringLiteral("Barcode")},
    {20705, QStringLiteral("部门"), QStringLiteral("Department")},
    {20708, QStringLiteral("借用人"), QStringLiteral("Lender")},
    {20709, QStringLiteral("借用日期"), QStringLiteral("Date Of Check Out")},
    {20710, QStringLiteral("预计归还日期"), QStringLiteral("Pre-Return Date")},
    {20711, QStringLiteral("录入人"), QStringLiteral("Bill Man")},
    {20714, QStringLiteral("备注"), QStringLiteral("Remark")},
    {21003, QStringLiteral("型号规格"), QStringLiteral("Item Description")},
    {21004, QStringLiteral("计量单位"), QStringLiteral("Unit")},
    {21101, QStringLiteral("盘点查询条件"), QStringLiteral("Basic Information")},
    {21102, QStringLiteral("盘点主题"), QStringLiteral("Inventory Theme")},
    {21103, QStringLiteral("盘点说明"), QStringLiteral("Inventory Description")},
    {21104, QStringLiteral("盘点人"), QStringLiteral("User")},
    {21105, QStringLiteral("开始盘点日"), QStringLiteral("From")},
    {21106, QStringLiteral("实际结束日"), QStringLiteral("To")},
    {21107, QStringLiteral("盘点状态"), QStringLiteral("Status")},
    {21110, QStringLiteral("盘点列表"), QStringLiteral("Result")},
    {21201, QStringLiteral("资产盘点"), QStringLiteral("Inventory")},
    {21202, QStringLiteral("基本信息"), QStringLiteral("Basic Information")},
    {21203, QStringLiteral("盘点主题"), QStringLiteral("Inventory Theme")},
    {21204, QStringLiteral("本次盘点说明"), QStringLiteral("Inventory Description")},
    {21205, QStringLiteral("盘点人"), QStringLiteral("User")},
    {21206, QStringLiteral("盘点日期"), QStringLiteral("Inventory Date")},
    {21207, QStringLiteral("结案"), QStringLiteral("Check")},
    {21208, QStringLiteral("盘点明细"), QStringLiteral("Search Result")},
    {21209, QStringLiteral("导出数据至采集器"), QStringLiteral("Export to terminal")},
    {21210, QStringLiteral("从采集器导入数据"), QStringLiteral("Introducing from terminal")},
    {21211, QStringLiteral("盘点"), QStringLiteral("Inventory")},
    {30201, QStringLiteral("分类名称"), QStringLiteral("Category")},
    {30202, QStringLiteral("存放地点"), QStringLiteral("Location")},
    {30203, QStringLiteral("保管员"), QStringLiteral("Depositary")},
    {30209, QStringLiteral("资产名称"), QStringLiteral("Item Description")},
    {30210, QStringLiteral("使用部门"), QStringLiteral("Department")},
    {30212, QStringLiteral("资产条码"), QStringLiteral("Barcode")},
    {30213, QStringLiteral("使用状态"), QStringLiteral("Status")},
    {30215, QStringLiteral("定单号"), QStringLiteral("PO Number")},
    {30216, QStringLiteral("资产类型"), QStringLiteral("Assets Type")},
    {30218, QStringLiteral("购置日期"), QStringLiteral("Purchase Date")},
    {30219, QStringLiteral("日期生效"), QStringLiteral("Inure Date")},
    {30220, QStringLiteral("请填写转移日期"), QStringLiteral("Please input the transfer date")},
    {30221, QStringLiteral("请输入存放地"), QStringLiteral("Please enter the store")},
    {30222, QStringLiteral("请填写借用日期"), QStringLiteral("Please input the lend date")},
    {30223, QStringLiteral("请填写维修日期"), QStringLiteral("Please input the repair date")},
    {30302, QStringLiteral("用户ID"), QStringLiteral("User ID")},
    {30303, QStringLiteral("用户组"), QStringLiteral("User Group")},
    {30304, QStringLiteral("创建日期"), QStringLiteral("Date Created")},
    {30305, QStringLiteral("最活一次密码更改日期"), QStringLiteral("Last Date")},
    {30306, QStringLiteral("姓名"), QStringLiteral("Name")},
    {30307, QStringLiteral("创建人"), QStringLiteral("Creator")},
    {30314, QStringLiteral("权限标志"), QStringLiteral("Jurisdiction Tag")},
    {30401, QStringLiteral("新增"), QStringLiteral("Add")},
    {30402, QStringLiteral("修改"), QStringLiteral("Modify")},
    {30403, QStringLiteral("保存"), QStringLiteral("Save")},
    {30404, QStringLiteral("取消"), QStringLiteral("Cancel")},
    {30405, QStringLiteral("删除"), QStringLiteral("Delete")},
    {30406, QStringLiteral("退出"), QStringLiteral("Exit")},
    {30407, QStringLiteral("编辑"), QStringLiteral("Edit")},
    {30411, QStringLiteral("查询"), QStringLiteral("Search ")},
    {30412, QStringLiteral("打印"), QStringLiteral("Print")},
    {30413, QStringLiteral("浏览"), QStringLiteral("Scan")},
    {30414, QStringLiteral("复制"), QStringLiteral("Copy")},
    {30415, QStringLiteral("效果"), QStringLiteral("Impact")},
    {30416, QStringLiteral("刷新"), QStringLiteral("Refresh")},
    {30501, QStringLiteral("用 户 名"), QStringLiteral("User Name")},
    {30502, QStringLiteral("用户旧密码"), QStringLiteral("Old Password")},
    {30503, QStringLiteral("用户新密码"), QStringLiteral("New Password")},
    {30504, QStringLiteral("确认新密码"), QStringLiteral("Confirm Password")},
    {30505, QStringLiteral("密    码"), QStringLiteral("Password")},
    {30507, QStringLiteral("用户编号"), QStringLiteral("User ID")},
    {30601, QStringLiteral("无数据可供修改"), QStringLiteral("No Data to modify")},
    {30602, QStringLiteral("请填写编号"), QStringLiteral("Please Enter the Number")},
    {30603, QStringLiteral("请填写名称"), QStringLiteral("Please Enter the Name")},
    {30604, QStringLiteral("根节点不可被删除"), QStringLiteral("Root-Node can't be delete")},
    {30605, QStringLiteral("重复"), QStringLiteral("Repeat")},
    {30606, QStringLiteral("无资产"), QStringLiteral("No Assets")},
    {30607, QStringLiteral("请输入借用人姓名"), QStringLiteral("Please Enter the Lender's Name")},
    {30609, QStringLiteral("添加成功"), QStringLiteral("Addition is completed")},
    {30610, QStringLiteral("修改成功"), QStringLiteral("Edition is completed")},
    {30611, QStringLiteral("是否确定删除？"), QStringLiteral("To be deleted or not?")},
    {30614, QStringLiteral("请输入部门"), QStringLiteral("Please choose the Department")},
    {30622, QStringLiteral("请选择一种报废方式"), QStringLiteral("Please choose the disposal method")},
    {30623, QStringLiteral("请填写报废日期"), QStringLiteral("Please Enter the date")},
    {30629, QStringLiteral("请填写分类名称"), QStringLiteral("Please Enter the Assort Name")},
    {30630, QStringLiteral("请填写资产名称"), QStringLiteral("Please Enter the Description")},
    {30631, QStringLiteral("请输入资产原值"), QStringLiteral("Please Enter the asset ")},
    {30632, QStringLiteral("请填写残值率"), QStringLiteral("Please Enter the Scrap value")},
    {30633, QStringLiteral("是否继续新增？"), QStringLiteral("Go on Adding?")},
    {30634, QStringLiteral("请填写盘点名称"), QStringLiteral("Please Enter the Name")},
    {30635, QStringLiteral("请填写盘点日期"), QStringLiteral("Please Enter the Date")},
    {30642, QStringLiteral("请先保存数据再进行操作"), QStringLiteral("Please save the data first")},
    {30645, QStringLiteral("请输入原始密码"), QStringLiteral("Plase enter the old password")},
    {30646, QStringLiteral("原始密码错误"), QStringLiteral("Old password error")},
    {30647, QStringLiteral("请输入新密码"), QStringLiteral("Please enter the new password")},
    {30648, QStringLiteral("请确认密码"), QStringLiteral("Confirm the password")},
    {30649, QStringLiteral("保存完毕"), QStringLiteral("Save has been completed")},
    {30652, QStringLiteral("操作已取消"), QStringLiteral("The operation has been canceled ")},
    {30657, QStringLiteral("请添加用户ID"), QStringLiteral("Please enter the userId ")},
    {30658, QStringLiteral("请选择用户组"), QStringLiteral("Please choose the usergroup")},
    {30665, QStringLiteral("此用户已存在"), QStringLiteral("Username has been existed")},
    {30666, QStringLiteral("单据有且仅有唯一借用人信息"), QStringLiteral("All the documentary should be marked with the unique name-lender's name")},
    };
    return list;
}

// The id ranges of the table: every id in them has both texts.
const std::vector<std::pair<int, int>>& idRanges()
{
    // Both ends of a pair belong to the range, so {5000, 5000} stands for one id and {10101,
    // 10106} for six. Ids in the gaps, such as 10747 or 30664, are not checked. The sizes add up
    // to the 393 that the coverage test expects, so a changed range needs a changed total there.
    static const std::vector<std::pair<int, int>> ranges = {
        {5000, 5000},   {10101, 10106}, {10201, 10204}, {10301, 10303}, {10501, 10503}, {10601, 10603},
        {10701, 10746}, {10748, 10754}, {20201, 20236}, {20301, 20320}, {20401, 20412}, {20501, 20507},
        {20601, 20609}, {20701, 20717}, {20801, 20808}, {20901, 20908}, {21001, 21016}, {21101, 21115},
        {21201, 21212}, {21301, 21308}, {21401, 21410}, {21501, 21508}, {30101, 30103}, {30201, 30225},
        {30301, 30316}, {30401, 30420}, {30501, 30507}, {30601, 30654}, {30657, 30663}, {30665, 30666},
    };
    return ranges;
}

// Sets the language state for the length of one test and puts it back in the destructor, which
// also runs when a failed ASSERT leaves the test early. The ApplyLanguage tests create it before
// their widgets, so the widgets are destroyed before the state goes back.
class LanguageScope {
public:
    // The initialiser list copies the flag and the display word before the body changes anything.
    // The word itself is not set here; a test that needs a certain one assigns it afterwards and
    // relies on the destructor to bring back the old one.
    explicit LanguageScope(UiLanguage language) : savedEnglish_(IsEnglish), savedWord_(SystemSettings.ExpendableDspName)
    {
        SetRunLanguage(language);
        IsEnglish = language == UiLanguage::English;
    }
    ~LanguageScope()
    {
        IsEnglish = savedEnglish_;
        SystemSettings.ExpendableDspName = savedWord_;
        // The run language has no saved value: it goes to Chinese whatever it was before, which is
        // also where the other tests that switch it leave it.
        SetRunLanguage(UiLanguage::Chinese);
    }

private:
    bool savedEnglish_;
    QString savedWord_;
};

} // namespace

TEST(StringTable, HoldsEveryQuotedTextExactly)
{
    // The language is passed to each lookup, so the result does not hang on the run language and
    // the test needs no SetRunLanguage.
    for (const Quoted& q : quotedTexts()) {
        const auto zh = FindResString(q.id, UiLanguage::Chinese);
        const auto en = FindResString(q.id, UiLanguage::English);
        // A missing text must end the test here, since the next lines dereference both results. A
        // wrong text is reported by EXPECT and the loop goes on, so one run can list several
        // differences.
        ASSERT_TRUE(zh && en) << "id " << q.id << " is missing";
        EXPECT_EQ(*zh, q.chinese) << q.id;
        EXPECT_EQ(*en, q.english) << q.id;
    }
}

TEST(StringTable, CoversEveryIdOfItsRangesInBothLanguages)
{
    int count = 0;
    for (const auto& [from, to] : idRanges()) {
        for (int id = from; id <= to; ++id, ++count) {
            const auto zh = FindResString(id, UiLanguage::Chinese);
            const auto en = FindResString(id, UiLanguage::English);
            ASSERT_TRUE(zh && en) << "id " << id << " is missing";
            for (const QString& t : {*zh, *en}) {
                // The text is trimmed for this check, so one of nothing but blanks fails too,
                // while a blank at the end of a real text is allowed.
                EXPECT_FALSE(t.trimmed().isEmpty()) << id;
                // size() counts UTF-16 units. The English text of 30666 in quotedTexts() is
                // exactly 71 long, so it sits on this limit and one more character would fail.
                EXPECT_LE(t.size(), 71) << id;
                // Tab and line feed separate the fields and lines that ParseResTable reads, so
                // neither belongs inside a text.
                EXPECT_FALSE(t.contains(QLatin1Char('\n')) || t.contains(QLatin1Char('\t'))) << id;
            }
        }
    }
    // Checks the range list itself: 1 for 5000, 6 for 10101 to 10106, 4 for 10201 to 10204 and so
    // on give 393. A range dropped or shortened by mistake would otherwise just make the loops
    // check less.
    EXPECT_EQ(count, 393);
    // The table may hold more ids than the ranges name, so its size has a lower bound here and no
    // exact value.
    EXPECT_GE(int(ResTable().size()), 393);
}

TEST(StringTable, FileParsesWithoutBadLines)
{
    // A ":/" path is looked up in Qt's resource system, not on disk, so open() fails if the
    // resource is not registered in the test program.
    QFile f(QStringLiteral(":/temvora/strings.tsv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    std::vector<int> bad;
    // The parsed entries are dropped; what counts is the list of rejected line numbers. The parser
    // goes on after a bad line, so without this check a typing error in the table could pass as an
    // id that is simply absent.
    ParseResTable(QString::fromUtf8(f.readAll()), &bad);
    EXPECT_TRUE(bad.empty()) << "first bad line: " << (bad.empty() ? 0 : bad.front());
}

TEST(StringTable, ParserKeepsQuotedBlanksAndLetsTheLastLineWin)
{
    std::vector<int> bad;
    const auto entries = ParseResTable(QStringLiteral("# comment\r\n\n12\t甲\t\"Search \"\r\n"
                                                      "12\t乙\tSecond\nnot a line\n40000\ta\tb\n7\tonly two\n"),
                                       &bad);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].chinese, QStringLiteral("乙"));
    EXPECT_EQ(entries[0].english, QStringLiteral("Second"));
    EXPECT_EQ(bad, (std::vector<int>{5, 6, 7}));
    // The second argument may be left out when bad lines are of no interest. Quotes around a field
    // are removed and the blanks inside them kept, at the start as well as at the end.
    const auto quoted = ParseResTable(QStringLiteral("1\t\"  x\"\t\"Search \""));
    ASSERT_EQ(quoted.size(), 1u);
    EXPECT_EQ(quoted[0].chinese, QStringLiteral("  x"));
    EXPECT_EQ(quoted[0].english, QStringLiteral("Search "));
}

TEST(RunLanguage, SimplifiedChineseOnlyGivesChinese)
{
    struct Case { const char* locale; UiLanguage expected; };
    // The language code zh does not decide alone: zh_CN and zh_SG use simplified characters and
    // get Chinese, while zh_TW and zh_HK use traditional ones and get English, like the languages
    // that have no texts of their own.
    const Case cases[] = {
        {"zh_CN", UiLanguage::Chinese}, {"zh_SG", UiLanguage::Chinese}, {"zh_TW", UiLanguage::English},
        {"zh_HK", UiLanguage::English}, {"en_US", UiLanguage::English}, {"de_DE", UiLanguage::English},
        {"ja_JP", UiLanguage::English}, {"C", UiLanguage::English},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LanguageForLocale(QLocale(QString::fromLatin1(c.locale))), c.expected) << c.locale;
}

TEST(RunLanguage, IsEnglishFollowsTextFiveThousand)
{
    // DeriveIsEnglish takes no argument and answers from the run language in force, so each check
    // needs its SetRunLanguage before it. Text 5000 is the word "english" or "chinese" in
    // quotedTexts(), which makes it usable as a test for the language.
    SetRunLanguage(UiLanguage::English);
    EXPECT_TRUE(DeriveIsEnglish());
    SetRunLanguage(UiLanguage::Chinese);
    EXPECT_FALSE(DeriveIsEnglish());
    // A third interface language (German) gets the English texts and IsEnglish.
    SetRunLanguage(LanguageForLocale(QLocale(QStringLiteral("de_DE"))));
    EXPECT_TRUE(DeriveIsEnglish());
    SetRunLanguage(UiLanguage::Chinese);
}

TEST(LoadResText, MarkersAndFallbacks)
{
    // source is the string that carries the marker; chinese and english are the results expected
    // under each run language. Where both hold keep, the caption passed in must come back
    // unchanged.
    struct Case { QString source; QString chinese; QString english; };
    const QString keep = QStringLiteral("保持");
    // The id is the number between the brackets, and text around them is ignored:
    // "|save|[30411]|enabled|" gives text 30411. Zero, a negative number, letters, a missing or
    // misplaced bracket and an empty source lead to the fallback. 12345 is well formed, but no
    // range of idRanges() contains it.
    const Case cases[] = {
        {QStringLiteral("#height#width[20229]"), QStringLiteral("资产信息"), QStringLiteral("Assets Information")},
        {QStringLiteral("系统设置(&S)[10701]"), QStringLiteral("系统设置(&S)"), QStringLiteral("System Setting")},
        {QStringLiteral("|save|[30411]|enabled|"), QStringLiteral("查询"), QStringLiteral("Search ")},
        {QStringLiteral("[0]"), keep, keep},
        {QStringLiteral("[-5]"), keep, keep},
        {QStringLiteral("[abc]"), keep, keep},
        {QStringLiteral("[10701"), keep, keep},
        {QStringLiteral("]10701["), keep, keep},
        {QStringLiteral("[12345]"), keep, keep},   // not in the table
        {QStringLiteral("[40000]"), keep, keep},   // beyond what a marker can carry
        {QString(), keep, keep},
    };
    // Each source is tried under both languages in turn, which also shows that a switch takes
    // effect on the next call.
    for (const Case& c : cases) {
        SetRunLanguage(UiLanguage::Chinese);
        EXPECT_EQ(LoadResText(c.source, keep), c.chinese) << c.source.toStdString();
        SetRunLanguage(UiLanguage::English);
        EXPECT_EQ(LoadResText(c.source, keep), c.english) << c.source.toStdString();
    }
    SetRunLanguage(UiLanguage::Chinese);
}

TEST(ApplyLanguage, RelabelsEachKindOfControl)
{
    LanguageScope english(UiLanguage::English);
    // Must come after the scope, which has saved the old word, and before ApplyLanguage, which
    // puts this word in place of 低值易耗品.
    SystemSettings.ExpendableDspName = QStringLiteral("耗材");

    QMainWindow form;
    // The title carries both the word and a marker, so the result shows which of the two is acted
    // on: the word changes and "[10701]" stays.
    form.setWindowTitle(QStringLiteral("低值易耗品清单[10701]"));
    // A menu holds its marker in the title itself, while the controls below hold theirs in the Tag
    // property, apart from the caption.
    QMenu* top = form.menuBar()->addMenu(QStringLiteral("系统设置(&S)[10701]"));
    QAction* plain = top->addAction(QStringLiteral("数据备份(&B)"));
    // A separator is also an action of the menu, so the relabelling may meet it among the actions
    // and has to leave it a separator.
    QAction* separator = top->addSeparator();
    QMenu* consumables = form.menuBar()->addMenu(QStringLiteral("低值易耗品(&E)"));

    auto* central = new QWidget(&form);
    form.setCentralWidget(central);
    // The captions "框", "任意", "x", "y" and "z" are fillers that have nothing in common with the
    // expected texts, so a match after the call must come from the marker in Tag.
    auto* frame = new QGroupBox(QStringLiteral("框"), central);
    frame->setProperty("Tag", QStringLiteral("[20201]"));
    auto* label = new QLabel(QStringLiteral("任意"), frame);
    label->setObjectName(QStringLiteral("Label1"));
    // Tag is a dynamic property, and here it holds other parts beside the marker. ApplyLanguage
    // has to read the id out of it without rewriting it, because the second run further down needs
    // the marker again.
    label->setProperty("Tag", QStringLiteral("#height#width[20229]"));
    auto* untagged = new QLabel(QStringLiteral("低值易耗品分类"), frame);
    auto* button = new QPushButton(QStringLiteral("x"), central);
    button->setProperty("Tag", QStringLiteral("[30406]"));
    auto* check = new QCheckBox(QStringLiteral("y"), central);
    check->setProperty("Tag", QStringLiteral("[21016]"));
    auto* option = new QRadioButton(QStringLiteral("z"), central);
    option->setProperty("Tag", QStringLiteral("[20222]"));
    // Holds both the word and a valid marker. If the marker were used the text would become "Add";
    // the expected 新的耗材 shows that just the word was exchanged.
    auto* text = new QLineEdit(QStringLiteral("新的低值易耗品"), central);
    text->setProperty("Tag", QStringLiteral("[30401]"));
    auto* combo = new QComboBox(central);
    // setEditText has an effect on editable combo boxes only, so this has to come first.
    combo->setEditable(true);
    combo->setEditText(QStringLiteral("低值易耗品"));
    auto* bar = form.addToolBar(QStringLiteral("Toolbar1"));
    QAction* add = bar->addAction(QStringLiteral("新增"));
    add->setProperty("Tag", QStringLiteral("[30401]"));
    QAction* noTag = bar->addAction(QStringLiteral("低值易耗品设置"));

    // An embedded user control is left to ApplyLanguageToControl.
    auto* panel = new QWidget(central);
    // This property makes ApplyLanguage pass over the panel and its children. The label has a
    // marker and the text box has the word, so either kind of change inside the panel would be
    // noticed.
    panel->setProperty(UserControlProperty, true);
    auto* panelLabel = new QLabel(QStringLiteral("p"), panel);
    panelLabel->setProperty("Tag", QStringLiteral("[21102]"));
    auto* panelText = new QLineEdit(QStringLiteral("低值易耗品"), panel);

    ApplyLanguage(&form);

    // The whole title is replaced, "(&S)" included, because the English text of 10701 has no
    // accelerator.
    EXPECT_EQ(top->title(), QStringLiteral("System Setting"));
    EXPECT_EQ(plain->text(), QStringLiteral("数据备份(&B)"));   // no marker: kept
    EXPECT_TRUE(separator->isSeparator());
    // Here the word alone is exchanged, so the accelerator "(&E)" survives.
    EXPECT_EQ(consumables->title(), QStringLiteral("耗材(&E)"));
    EXPECT_EQ(frame->title(), QStringLiteral("Basic Information"));
    EXPECT_EQ(label->text(), QStringLiteral("Assets Information"));
    EXPECT_EQ(label->property("Tag").toString(), QStringLiteral("#height#width[20229]")); // anchors stay
    EXPECT_EQ(untagged->text(), QStringLiteral("耗材分类"));
    EXPECT_EQ(button->text(), QStringLiteral("Exit"));
    // 21016 is not among quotedTexts(), so this line is where its English text is pinned.
    EXPECT_EQ(check->text(), QStringLiteral("Completed"));
    EXPECT_EQ(option->text(), QStringLiteral("Single Addition"));
    EXPECT_EQ(text->text(), QStringLiteral("新的耗材"));          // text boxes are never looked up
    EXPECT_EQ(combo->currentText(), QStringLiteral("低值易耗品")); // combo boxes unchanged
    EXPECT_EQ(add->text(), QStringLiteral("Add"));
    EXPECT_EQ(noTag->text(), QStringLiteral("耗材设置"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("耗材清单[10701]")); // the title is never looked up
    EXPECT_EQ(panelLabel->text(), QStringLiteral("p"));
    EXPECT_EQ(panelText->text(), QStringLiteral("低值易耗品"));

    // A second run: the menu marker is gone, the tag markers give the same result.
    ApplyLanguage(&form);
    EXPECT_EQ(top->title(), QStringLiteral("System Setting"));
    EXPECT_EQ(label->text(), QStringLiteral("Assets Information"));

    // The panel gets its own call. Its label is looked up by Tag, whereas its text box keeps the
    // word, unlike the text box placed directly on the form.
    ApplyLanguageToControl(panel);
    EXPECT_EQ(panelLabel->text(), QStringLiteral("Inventory Theme"));
    EXPECT_EQ(panelText->text(), QStringLiteral("低值易耗品")); // no word replacement inside
}

TEST(ApplyLanguage, ChineseRunAndEmptyDisplayWord)
{
    LanguageScope chinese(UiLanguage::Chinese);
    // An empty word is a valid setting: 低值易耗品分类 loses its first five characters and 分类 is left.
    // The scope brings the old word back.
    SystemSettings.ExpendableDspName.clear();
    QWidget form;
    auto* label = new QLabel(QStringLiteral("whatever"), &form);
    label->setProperty("Tag", QStringLiteral("#height#width[20229]"));
    auto* word = new QLabel(QStringLiteral("低值易耗品分类"), &form);
    auto* option = new QRadioButton(QStringLiteral("o"), &form);
    option->setProperty("Tag", QStringLiteral("[20222]"));
    ApplyLanguage(&form);
    EXPECT_EQ(label->text(), QStringLiteral("资产信息"));
    EXPECT_EQ(word->text(), QStringLiteral("分类")); // an empty display word removes the word
    EXPECT_EQ(option->text(), QStringLiteral("单条新增"));

    // Inside a user control option buttons are left alone.
    option->setText(QStringLiteral("o"));
    ApplyLanguageToControl(&form);
    EXPECT_EQ(option->text(), QStringLiteral("o"));
}

TEST(ApplyLanguage, SkipsChildWindowsOfTheForm)
{
    LanguageScope english(UiLanguage::English);
    QWidget form;
    // Qt::Window makes the widget a window of its own, although the form stays its parent and
    // deletes it. A plain search through the form's children would find the label inside it, so
    // ApplyLanguage has to stop at the window.
    auto* dialog = new QWidget(&form, Qt::Window);
    auto* inDialog = new QLabel(QStringLiteral("d"), dialog);
    inDialog->setProperty("Tag", QStringLiteral("[30406]"));
    ApplyLanguage(&form);
    EXPECT_EQ(inDialog->text(), QStringLiteral("d"));
    // Passed as the form itself, the same window is relabelled, so a child window needs its own
    // call.
    ApplyLanguage(dialog);
    EXPECT_EQ(inDialog->text(), QStringLiteral("Exit"));
}
