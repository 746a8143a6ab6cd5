// Field lookup, value-editor set-up and value picking.
#include "search/ValueEditorSetup.h"

#include "controls/uclMultiState.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "core/SystemSettings.h"
#include "search/TreePickerHook.h"
#include "search/frm_Comm_PowerSearch.h"

#include <QComboBox>

namespace temvora {

// Serves the value box of a condition row in steps: find the field by its shown name, set the
// editor up for it, then pick a value. SetupFieldEditor() stores the field's picker key in the
// editor's Tag property, and PickFieldValue() later reads it from there to choose a picker, so
// set-up must come first. The pointer returned here points into the caller's vector and lasts only
// while that vector is unchanged.
const ConditionField* FindFieldByName(const std::vector<ConditionField>& fields, const QString& name)
{
    for (const ConditionField& f : fields)
        if (f.displayName == name)
            return &f;
    return nullptr;
}

QStringList FieldListItems(const ConditionField& field, bool keeperOrder, QString* error)
{
    QStringList items;
    if (field.comboFillMode == 0) {
        // Splitting an empty text would give one empty entry, hence the test; "A,,B" still gives
        // three entries, the middle one empty.
        if (!field.comboText.isEmpty())
            items = field.comboText.split(QLatin1Char(','));
        return items;
    }
    if (field.comboFillMode != 1)
        return items;
    // Trimmed so that leading blanks don't fail the prefix test below. A semicolon anywhere is
    // refused, even a closing one, as in "SELECT a FROM b;".
    QString sql = field.comboText.trimmed();
    // A stored list query runs only as one plain SELECT.
    if (!sql.startsWith(QStringLiteral("select "), Qt::CaseInsensitive) || sql.contains(QLatin1Char(';'))) {
        if (error)
            *error = (IsEnglish ? QStringLiteral("Invalid list query: ") : QStringLiteral("列表查询无效：")) + field.displayName;
        return items;
    }
    const QString alias = field.className.toLower();
    // The order is appended as plain text, so a keeper list's stored query must not end in an
    // ORDER BY of its own.
    if (keeperOrder && (alias == u"dfactiveusername" || alias == u"dfkeepername"))
        sql += SystemSettings.KeeperSort == 1 ? QStringLiteral(" order by fKeeperNo") : QStringLiteral(" order by fKeeperName");
    if (!MainConnection) {
        if (error)
            *error = QStringLiteral("The database connection is not open.");
        return items;
    }
    Recordset rs = MainConnection->query(sql);
    if (!rs.isOpen()) {
        if (error)
            *error = rs.error();
        return items;
    }
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        items << rs.text(0);
    return items;
}

void SetupFieldEditor(uclMultiState& editor, const ConditionField* f, bool keeperOrder, QWidget* parent)
{
    if (!f) {
        ShowMessage(IsEnglish ? QStringLiteral("Not fint relation class!") : QStringLiteral("初始化多态控件时找不到对应项的类！"));
        return;
    }
    editor.setDisplayMode(f->displayMode);
    editor.setProperty("Tag", f->pickerKey);
    editor.TagName = f->returnClass;
    if (f->displayMode == uclMultiState::ListMode) {
        editor.inPPCombobox->clear();
        QString error;
        editor.inPPCombobox->addItems(FieldListItems(*f, keeperOrder, &error));
        // Filling the list selects its first entry; this undoes it, so no value counts as chosen
        // until the user picks one.
        editor.inPPCombobox->setCurrentIndex(-1);
        if (!error.isEmpty())
            ShowError(error, QString(), parent);
    }
}

QString TreeUpdateColumn(TreeKind kind)
{
    switch (kind) {
    case TreeKind::Category:
        return QStringLiteral("fStyleId");
    case TreeKind::Department:
        return QStringLiteral("fDepartId");
    case TreeKind::StoreSite:
        return QStringLiteral("fStoreSiteId");
    case TreeKind::PropertyRight:
        return QStringLiteral("fPropertyRightID");
    case TreeKind::ConsumableCategory:
    case TreeKind::None:
        break;
    }
    return QString();
}

// True means that the key belongs to a picker, not that a value was chosen: a cancelled record
// picker, or one whose statement fails to open, also returns true.
bool PickFieldValue(uclMultiState& editor, QWidget* parent, bool setUpdateColumn)
{
    const QString tag = editor.property("Tag").toString();
    if (const TreeKind tree = TreeKindOfPickerKey(tag); tree != TreeKind::None) {
        const TreePickResult r = OpenTreePicker(tree, QString(), parent);
        editor.setTextName(r.name);
        editor.setTextID(r.id);
        if (setUpdateColumn)
            editor.TagID = TreeUpdateColumn(tree);
        return true;
    }
    if (tag.size() == 10 && tag.contains(QStringLiteral("rs"), Qt::CaseInsensitive)) {
        frm_Comm_PowerSearch picker(parent);
        picker.inPPSearchString = QStringLiteral("Select * from tDepartment ");
        if (!picker.openStatement())
            return true;
        picker.exec();
        // Only the name is copied, because this picker supplies no id here; the editor's TextID
        // stays as it was.
        if (picker.selected() && !picker.outPPDataSet.eof())
            editor.setTextName(picker.outPPDataSet.text(QStringLiteral("fDepartName")));
        return true;
    }
    return false;
}

} // namespace temvora
