// Reading T_SystemSet into SystemSettings.
#include "core/SystemSettings.h"

#include "core/Globals.h"
#include "core/MessageHook.h"

#include <QRegularExpression>
#include <cmath>

namespace temvora {

namespace {

// Loads the organisation settings from their stored texts, driven by one table that ties each key
// to a member of the record and to the way its text is read. LoadSystemSettings walks that table
// with one query a key and assigns straight into SystemSettings, sending numbers through
// ParseSettingNumber first. LoadedSettingKeys lists the same table, so the two orders cannot drift
// apart. MainConnection must be set before the load, and a failure ends it after a message box.
enum class MemberKind { Text, Flag, YesFlag, Number };

// One line of the table. The kind tells which of the three member pointers is set; the other two
// stay null and must not be followed, so lines are built through the helpers below.
struct Member {
    const QString* key;
    MemberKind kind;
    QString SystemSettingsRecord::*text = nullptr;
    bool SystemSettingsRecord::*flag = nullptr;
    int SystemSettingsRecord::*number = nullptr;
};

// Keeps the address of the key, not a copy: pass a constant that outlives the table, as the
// SettingKey names do, never a temporary.
Member textMember(const QString& key, QString SystemSettingsRecord::*m) { return {&key, MemberKind::Text, m, nullptr, nullptr}; }
Member flagMember(const QString& key, bool SystemSettingsRecord::*m, MemberKind k = MemberKind::Flag) { return {&key, k, nullptr, m, nullptr}; }
Member numberMember(const QString& key, int SystemSettingsRecord::*m) { return {&key, MemberKind::Number, nullptr, nullptr, m}; }

const std::vector<Member>& members()
{
    using R = SystemSettingsRecord;
    // Built on the first call and kept. A new setting needs a line here to be loaded; UseNAV alone
    // is read as a YesFlag.
    static const std::vector<Member> list = {
        textMember(SettingKey::ExpendableDspName, &R::ExpendableDspName),
        textMember(SettingKey::ExpendableMode, &R::ExpendableMode),
        flagMember(SettingKey::UseNAV, &R::UseNAV, MemberKind::YesFlag),
        numberMember(SettingKey::DepartmentSort, &R::DepartmentSort),
        numberMember(SettingKey::StoreSiteSort, &R::StoreSiteSort),
        numberMember(SettingKey::KeeperSort, &R::KeeperSort),
        flagMember(SettingKey::WarrantyReminder, &R::WarrantyReminder),
        numberMember(SettingKey::WarrantyReminderMode, &R::WarrantyReminderMode),
        numberMember(SettingKey::WarrantyReminderDay, &R::WarrantyReminderDay),
        numberMember(SettingKey::WarrantyReminderYue, &R::WarrantyReminderYue),
        flagMember(SettingKey::MoneyModify, &R::MoneyModify),
        flagMember(SettingKey::DateModify, &R::DateModify),
        numberMember(SettingKey::AdvancedSearch, &R::AdvancedSearch),
        flagMember(SettingKey::RunAssetsBrowse, &R::RunAssetsBrowse),
    };
    return list;
}

void stop(const QString& description)
{
    ShowMessage(description, AppTitle, MsgIcon::None, MsgButtons::Ok);
}

} // namespace

QStringList LoadedSettingKeys()
{
    QStringList keys;
    for (const Member& m : members())
        keys << *m.key;
    return keys;
}

bool ParseSettingNumber(const QString& text, int* value)
{
    // Takes "12", "+3.", "-0.5" and ".5"; refuses an empty text, "1e3", "1,000" and a lone point.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    const QString t = text.trimmed();
    if (!number.match(t).hasMatch())
        return false;
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4. The range is tested after
    // rounding, so 32767.4 passes as 32767 while 32767.5 becomes 32768 and is refused.
    const double rounded = std::nearbyint(t.toDouble());
    if (!std::isfinite(rounded) || rounded < -32768.0 || rounded > 32767.0)
        return false;
    if (value)
        *value = int(rounded);
    return true;
}

bool LoadSystemSettings()
{
    if (!MainConnection) {
        stop(IsEnglish ? QStringLiteral("The database connection is not open.")
                       : QStringLiteral("数据库连接没有打开。"));
        return false;
    }
    for (const Member& m : members()) {
        const Recordset rs =
            MainConnection->query(QStringLiteral("SELECT S_Value FROM T_SystemSet WHERE S_EName = ?"), {*m.key});
        if (!rs.isOpen()) {
            stop(rs.error());
            return false;
        }
        if (rs.eof())
            continue; // no row: the member keeps its value
        const QString text = rs.text(0);
        switch (m.kind) {
        case MemberKind::Text: SystemSettings.*m.text = text; break;
        case MemberKind::Flag: SystemSettings.*m.flag = text == QLatin1String("True"); break;
        case MemberKind::YesFlag: SystemSettings.*m.flag = text == QLatin1String("Yes"); break;
        case MemberKind::Number: {
            // Parsed into a local first, so a bad text leaves the member as it was.
            int n = 0;
            if (!ParseSettingNumber(text, &n)) {
                stop((IsEnglish ? QStringLiteral("Type mismatch") : QStringLiteral("类型不匹配")) +
                     QStringLiteral(" (T_SystemSet %1 = \"%2\")").arg(*m.key, text));
                return false;
            }
            SystemSettings.*m.number = n;
            break;
        }
        }
    }
    return true;
}

} // namespace temvora
