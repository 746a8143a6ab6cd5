// The asset summary's and the asset browse's own keys, on both engines: from the
// search panel's boxes, its date box, a combo box or the grid, Ctrl+Insert,
// F2, Ctrl+Delete and Ctrl+End do what their buttons do and leave the control as
// it was (a text box would take Ctrl+Insert as "copy", Ctrl+Delete as "cut a word").
#include "BrowseSupport.h"
#include "FormKeysCheck.h"

#include "assets/forms/frm_Bus_AssetsBrowse.h"
#include "assets/forms/frm_Bus_AssetsView.h"

namespace temvora::test {
namespace {

class ListKeysTest : public BrowseDbTest {
protected:
    void SetUp() override
    {
        BrowseDbTest::SetUp();
        if (!ready())
            return;
        CurrentUserId = QStringLiteral("admin");
        addAsset(QStringLiteral("LK-1"), QStringLiteral("LKB1"));
    }
    EntryFormScope entry; // the add and update commands open it
};

} // namespace

TEST_P(ListKeysTest, AssetListsTakeTheirKeysFromEveryControl)
{
    if (!ready())
        return;
    const std::vector<Key> keys{As(CtrlInsert, "add"), As(F2, "update"), As(CtrlDelete, "delete"), As(CtrlEnd, "exit")};
    CheckFormKeys({{"asset summary", [] { return new frm_Bus_AssetsView; }, keys},
                   {"asset browse", [] { return new frm_Bus_AssetsBrowse; }, keys}});
}

TEMVORA_INSTANTIATE_DB_TEST(ListKeysTest);

} // namespace temvora::test
