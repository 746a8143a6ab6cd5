// The interface texts in two languages. The string table (resources/strings.tsv,
// compiled into the program) holds each id with a Chinese and an English text;
// one language is chosen for the whole run: Simplified Chinese for a Simplified
// Chinese system locale, English for every other (TEMVORA_LANG=zh or en overrides
// the locale). Forms mark a caption as a table text with its id in square
// brackets, in a menu caption or in the dynamic property "Tag" of a control
// ("系统设置(&S)[10701]", "#height#width[20229]"), and call ApplyLanguage from
// their load; code fetches message texts by id with ResString.
#pragma once

#include <QLocale>
#include <QString>
#include <optional>
#include <vector>

class QWidget;

namespace temvora {

enum class UiLanguage { Chinese, English };

// Simplified Chinese (zh with the simplified script, as zh_CN and zh_SG are) gives
// Chinese; every other locale English.
UiLanguage LanguageForLocale(const QLocale& locale);
// The language of the run: TEMVORA_LANG ("zh"/"en", case ignored) when set, else
// the system locale. Fixed at the first call.
UiLanguage RunLanguage();
// Fixes the run's language (tests; the start-up never calls it).
void SetRunLanguage(UiLanguage language);

// --- the table ---------------------------------------------------------------------
struct ResEntry {
    int id = 0;
    QString chinese;
    QString english;
};
// Every entry of the table, by ascending id.
const std::vector<ResEntry>& ResTable();
// Reads a table in the format of resources/strings.tsv (for checks of the file).
// Lines that do not parse are reported in *badLines (1-based) and skipped.
std::vector<ResEntry> ParseResTable(const QString& text, std::vector<int>* badLines = nullptr);

// The text of id in the run's language; nullopt when the table lacks the id.
std::optional<QString> FindResString(int id);
std::optional<QString> FindResString(int id, UiLanguage language);
// The text of id in the run's language. An id that the table lacks is a
// programming error: it is reported as a warning and gives "".
QString ResString(int id);

// The table text whose id the marker in source names (ResourceIdOf), in the run's
// language; defaultText when the id is 0 or less, beyond 32767 or not in the
// table. The whole caption is replaced: text around the marker is not kept.
QString LoadResText(const QString& source, const QString& defaultText);

// Whether the run is in English: text 5000, trimmed and in lower case, is
// "english". The start-up stores this in IsEnglish.
bool DeriveIsEnglish();

// The locale of the run's language: zh_CN in Chinese, en_US in English.
QLocale RunLocale();

// Makes the run's language the default locale (zh_CN in Chinese, en_US in
// English), whatever the workstation's own: what Qt shows by locale, such as the
// calendars' month and day names and the file dialogs' dates, then speaks the
// language its translated buttons speak. Widgets made before keep their locale.
void ApplyRunLocale();

// Loads Qt's own translations (the texts of standard buttons, message boxes, file,
// folder and print dialogs) for the run's language: Chinese loads qtbase_zh_CN
// from Qt's translations folder, English needs none. Installing again replaces
// the previous translation. False when the Chinese file is not there (Qt's
// dialogs then stay English).
bool InstallQtTranslations();

// Every "低值易耗品" replaced by SystemSettings.ExpendableDspName.
QString ReplaceExpendableWord(const QString& text);

// --- relabelling -----------------------------------------------------------------
// A widget whose dynamic property "UserControl" is true is an embedded user
// control (a search panel, a picker): ApplyLanguage does not walk into it; the
// host relabels it with ApplyLanguageToControl.
inline constexpr const char* UserControlProperty = "UserControl";

// Relabels a form, its controls in creation order (inside frames and tab pages
// too, not inside user controls):
// - menu items (QAction in a menu bar or menu): caption = LoadResText(caption,
//   caption), separators untouched; then the word replacement;
// - push buttons, labels, check boxes, group boxes (frames), radio buttons:
//   caption = LoadResText(Tag, caption); then the word replacement;
// - toolbars: each action's caption = LoadResText(the action's Tag, caption);
//   then the word replacement;
// - text boxes (line edits, plain and rich text edits): the word replacement in
//   their text;
// - anything else unchanged.
// Finally the word replacement in the window title, which is never looked up.
void ApplyLanguage(QWidget* form);
// The same walk over the controls of one user control, with menu items, buttons,
// labels, check boxes, frames and toolbars relabelled, radio buttons and text boxes
// left alone, and no word replacement.
void ApplyLanguageToControl(QWidget* control);

} // namespace temvora
