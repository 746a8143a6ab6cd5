// The organisation-wide settings: the rows of T_SystemSet (one row per named
// setting, the value as text) read once at start-up into the record
// SystemSettings, which the whole program reads from then on. The settings forms
// change the record after they have saved their rows.
#pragma once

#include <QString>
#include <QStringList>

namespace temvora {

// Names of the T_SystemSet rows (S_EName).
namespace SettingKey {
inline const QString ExpendableDspName = QStringLiteral("ExpendableDspName");
inline const QString ExpendableMode = QStringLiteral("ExpendableMode");
inline const QString UseNAV = QStringLiteral("UseNAV");
inline const QString DepartmentSort = QStringLiteral("DepartmentSort");
inline const QString StoreSiteSort = QStringLiteral("StoreSiteSort");
inline const QString KeeperSort = QStringLiteral("KeeperSort");
inline const QString WarrantyReminder = QStringLiteral("WarrantyReminder");
inline const QString WarrantyReminderMode = QStringLiteral("WarrantyReminderMode");
inline const QString WarrantyReminderDay = QStringLiteral("WarrantyReminderDay");
inline const QString WarrantyReminderYue = QStringLiteral("WarrantyReminderYue");
inline const QString MoneyModify = QStringLiteral("MoneyModify");
inline const QString DateModify = QStringLiteral("DateModify");
inline const QString AdvancedSearch = QStringLiteral("AdvancedSearch");
inline const QString RunAssetsBrowse = QStringLiteral("RunAssetsBrowse");
inline const QString Tools1Name = QStringLiteral("Tools1Name");
inline const QString AcceptanceReport = QStringLiteral("AcceptanceReport");
} // namespace SettingKey

// The in-memory record of the first fourteen keys. Booleans are stored as the
// exact texts "True"/"False" ("Yes" switches UseNAV on); readers of the sort
// settings and of AdvancedSearch test for 1, every other value meaning "by name"
// and "the new search".
struct SystemSettingsRecord {
    QString ExpendableDspName;     // display word for "低值易耗品"
    QString ExpendableMode;        // "1" batch stock model, else the general model
    bool UseNAV = false;           // net asset value
    int DepartmentSort = 0;        // 1 by number, else by name
    int StoreSiteSort = 0;
    int KeeperSort = 0;
    bool WarrantyReminder = false; // count assets near warranty end at start-up
    int WarrantyReminderMode = 0;  // 1 days, else months
    int WarrantyReminderDay = 0;
    int WarrantyReminderYue = 0;
    bool MoneyModify = false;
    bool DateModify = false;
    int AdvancedSearch = 0;        // 1 old advanced search, else the new one
    bool RunAssetsBrowse = false;  // open the asset browse right after login
};

// Filled by LoadSystemSettings, changed by the settings forms when they save.
inline SystemSettingsRecord SystemSettings;

// The query of the warranty reminder list, built once after the login from the
// reminder settings and the signed-in user's restrictions.
inline QString WarrantyReminderSql;

// The keys LoadSystemSettings reads, in its order.
QStringList LoadedSettingKeys();

// Reads the fourteen keys on MainConnection, one query each, in the order of
// LoadedSettingKeys(). A key with a row sets its member (text: the stored text,
// Null as ""; Boolean: exactly "True", for UseNAV exactly "Yes"; number: the text
// as a whole number in -32768..32767); a key without a row leaves its member as
// it is. Any error (the query fails, a stored number is empty or not a whole
// number in range) stops the reading with a box showing the error (title
// "Ardentis"): the keys read before keep their new values, the keys after it
// their old ones. Returns false when it stopped so.
bool LoadSystemSettings();

// The value as the whole number a 16-bit setting holds: trimmed decimal text, a
// fraction rounded half to even; false for empty text, other text or a number
// outside -32768..32767.
bool ParseSettingNumber(const QString& text, int* value);

} // namespace temvora
