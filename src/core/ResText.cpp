// The string table, the run's language and the relabelling of forms.
#include "core/ResText.h"

#include "core/Messages.h"
#include "core/SystemSettings.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTabBar>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <mutex>

namespace temvora {

namespace {

// Built during static initialisation, so code that runs before main in another file cannot count
// on it being filled yet.
const QString ExpendableWord = QStringLiteral("低值易耗品");

// Guards languageSlot(). A function's own static is built on first use, so the lock also works for
// callers that run before main.
std::mutex& languageMutex()
{
    static std::mutex m;
    return m;
}

// Empty until RunLanguage() decides or SetRunLanguage() sets a value; both hold languageMutex()
// while they touch it.
std::optional<UiLanguage>& languageSlot()
{
    static std::optional<UiLanguage> language;
    return language;
}

// The index maps an id to its position in entries, so entries must not be reordered or shortened
// once the index is built.
struct Table {
    std::vector<ResEntry> entries;
    QHash<int, size_t> index;
};

// Loaded on the first call and kept until the program ends, so references into it stay valid. The
// language guarantees that concurrent first calls build it once. If the resource cannot be opened,
// the empty table is kept as well: there is no second attempt, and every lookup then finds
// nothing.
const Table& table()
{
    static const Table t = [] {
        Table result;
        QFile f(QStringLiteral(":/temvora/strings.tsv"));
        if (!f.open(QIODevice::ReadOnly)) {
            qWarning("The string table is missing from the program's resources.");
            return result;
        }
        std::vector<int> bad;
        result.entries = ParseResTable(QString::fromUtf8(f.readAll()), &bad);
        for (int line : bad)
            qWarning("String table line %d does not parse and is skipped.", line);
        for (size_t i = 0; i < result.entries.size(); ++i)
            result.index.insert(result.entries[i].id, i);
        return result;
    }();
    return t;
}

// Takes off one outer pair of quotes and leaves quotes inside the text as they are. The size test
// keeps a field that is a single quote from counting as both the opening and the closing one.
QString unquote(const QString& field)
{
    if (field.size() >= 2 && field.startsWith(QLatin1Char('"')) && field.endsWith(QLatin1Char('"')))
        return field.mid(1, field.size() - 2);
    return field;
}

// --- the walk over a form's controls ----------------------------------------------

enum class Walk { Form, UserControl };

// State of one pass over a form or user control. Actions and widgets go into seen when first met,
// so one that can be reached twice, such as an action in both a menu and a toolbar, is relabelled
// by whichever route comes first.
struct Relabeller {
    Walk mode;
    QSet<const QObject*> seen;

    // In a user control the word stays as it is; there, only the table lookup changes captions.
    QString replaced(const QString& text) const
    {
        return mode == Walk::Form ? ReplaceExpendableWord(text) : text;
    }

    // Skips the setter when nothing changes, since setting a line edit's text again would move its
    // cursor and clear its undo history.
    void setIfChanged(const QString& now, const QString& next, const std::function<void(const QString&)>& set)
    {
        if (now != next)
            set(next);
    }

    // The caption itself is both the source of the id and the fallback, unlike toolbar(), which
    // takes the id from the action's Tag. Submenus are followed recursively, and the test of seen
    // ends the recursion if a menu is met again.
    void menuAction(QAction* action)
    {
        if (!action || seen.contains(action))
            return;
        seen.insert(action);
        if (action->isSeparator()) {
            return; // separators are never looked up; their caption holds no word
        }
        const QString caption = action->text();
        QString next = LoadResText(caption, caption);
        next = replaced(next);
        if (next != caption)
            action->setText(next);
        if (QMenu* sub = action->menu()) {
            // Marks the submenu too, so that control() does not go through it again when it is
            // also a child widget of the form.
            seen.insert(sub);
            for (QAction* a : sub->actions())
                menuAction(a);
        }
    }

    // Looks at the toolbar's own actions and does not descend into a menu attached to one of them.
    void toolbar(QToolBar* bar)
    {
        for (QAction* a : bar->actions()) {
            if (seen.contains(a) || a->isSeparator())
                continue;
            seen.insert(a);
            const QString caption = a->text();
            QString next = LoadResText(a->property("Tag").toString(), caption);
            next = replaced(next);
            if (next != caption)
                a->setText(next);
        }
    }

    static QString tagOf(const QWidget* w) { return w->property("Tag").toString(); }

    // Relabels one control; returns whether its children are controls of the same
    // form that the walk must visit.
    bool control(QWidget* w)
    {
        if (seen.contains(w))
            return false;
        seen.insert(w);
        if (auto* bar = qobject_cast<QMenuBar*>(w)) {
            for (QAction* a : bar->actions())
                menuAction(a);
            return false;
        }
        if (auto* menu = qobject_cast<QMenu*>(w)) {
            // This call usually relabels the entries too, because the action leads back to this
            // menu. The loop after it matters when the action was already in seen, for instance
            // from a toolbar: the call then returns at once and the entries would be missed.
            menuAction(menu->menuAction());
            for (QAction* a : menu->actions())
                menuAction(a);
            return false;
        }
        if (auto* bar = qobject_cast<QToolBar*>(w)) {
            toolbar(bar);
            return true; // widgets placed on the toolbar
        }
        if (auto* tool = qobject_cast<QToolButton*>(w)) {
            // The buttons of a toolbar show their action's caption.
            if (qobject_cast<QToolBar*>(tool->parentWidget()))
                return false;
        }
        // Has to be tested before the general button branch below, because a radio button is also
        // a QAbstractButton and would be relabelled there even in a user control.
        const bool optionOrText = qobject_cast<QRadioButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                                  qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w);
        if (mode == Walk::UserControl && optionOrText)
            return false;
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            // Push and tool buttons, check boxes and radio buttons.
            const QString caption = button->text();
            setIfChanged(caption, replaced(LoadResText(tagOf(w), caption)),
                         [button](const QString& t) { button->setText(t); });
            return false;
        }
        if (auto* label = qobject_cast<QLabel*>(w)) {
            const QString caption = label->text();
            setIfChanged(caption, replaced(LoadResText(tagOf(w), caption)),
                         [label](const QString& t) { label->setText(t); });
            return false;
        }
        // Returns true, unlike the label and button branches, because a group box holds further
        // controls of the form that need relabelling themselves.
        if (auto* frame = qobject_cast<QGroupBox*>(w)) {
            const QString caption = frame->title();
            setIfChanged(caption, replaced(LoadResText(tagOf(w), caption)),
                         [frame](const QString& t) { frame->setTitle(t); });
            return true;
        }
        // A text field holds content, not a caption, so no id is looked up and only the word is
        // replaced.
        if (auto* line = qobject_cast<QLineEdit*>(w)) {
            setIfChanged(line->text(), replaced(line->text()), [line](const QString& t) { line->setText(t); });
            return false;
        }
        if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
            const QString text = plain->toPlainText();
            if (text.contains(ExpendableWord))
                plain->setPlainText(replaced(text));
            return false;
        }
        if (auto* rich = qobject_cast<QTextEdit*>(w)) {
            const QString text = rich->toPlainText();
            // The text is set only when the word occurs, because setPlainText drops the formatting
            // and the undo history of the whole document.
            if (text.contains(ExpendableWord))
                rich->setPlainText(replaced(text));
            return false;
        }
        // Composite widgets keep their inner parts to themselves; child windows of
        // an MDI area are forms of their own.
        if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
            qobject_cast<QAbstractItemView*>(w) || qobject_cast<QTabBar*>(w) || qobject_cast<QAbstractSlider*>(w) ||
            qobject_cast<QCalendarWidget*>(w) || qobject_cast<QProgressBar*>(w) || qobject_cast<QMdiArea*>(w))
            return false;
        // Any other widget counts as a plain container, so the walk goes on into its children.
        return true;
    }

    // Walks depth first below parent; parent itself is not relabelled. Menus are picked out before
    // the isWindow() test because a QMenu is a popup window and would be skipped by it.
    void children(QWidget* parent)
    {
        for (QObject* child : parent->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            if (auto* menu = qobject_cast<QMenu*>(w)) {
                control(menu); // a popup menu of the form (a window of its own in Qt)
                continue;
            }
            if (!w || w->isWindow())
                continue; // dialogs and windows owned by the form are forms of their own
            // A marked user control is left out with everything inside it, in both modes;
            // ApplyLanguageToControl() handles its content in a call of its own.
            if (w->property(UserControlProperty).toBool())
                continue;
            if (control(w))
                children(w);
        }
    }
};

} // namespace

// Only Chinese in simplified script gives Chinese; Chinese in traditional script gives English.
// The territory decides only when the locale names no script: China, Singapore or no territory
// count as simplified.
UiLanguage LanguageForLocale(const QLocale& locale)
{
    if (locale.language() != QLocale::Chinese)
        return UiLanguage::English;
    if (locale.script() == QLocale::SimplifiedHanScript)
        return UiLanguage::Chinese;
    if (locale.script() == QLocale::AnyScript) {
        const QLocale::Territory t = locale.territory();
        return (t == QLocale::China || t == QLocale::Singapore || t == QLocale::AnyTerritory)
                   ? UiLanguage::Chinese
                   : UiLanguage::English;
    }
    return UiLanguage::English;
}

// Decides once and keeps the answer, so a later change of the environment variable has no effect.
// A bare "zh" is taken as Chinese directly, while "zh_" or "zh-" with a suffix goes through
// LanguageForLocale() and can come out as English. A value that matches no branch, such as "de",
// falls back to the system's locale.
UiLanguage RunLanguage()
{
    std::lock_guard<std::mutex> lock(languageMutex());
    std::optional<UiLanguage>& slot = languageSlot();
    if (!slot) {
        const QString env = qEnvironmentVariable("TEMVORA_LANG").trimmed().toLower();
        if (env == QLatin1String("zh") || env.startsWith(QLatin1String("zh_")) ||
            env.startsWith(QLatin1String("zh-")))
            slot = env == QLatin1String("zh") ? UiLanguage::Chinese : LanguageForLocale(QLocale(env));
        else if (env == QLatin1String("en") || env.startsWith(QLatin1String("en_")))
            slot = UiLanguage::English;
        else
            slot = LanguageForLocale(QLocale::system());
    }
    return *slot;
}

// Called before the first RunLanguage(), it keeps the environment and the system's locale from
// being consulted. It changes only the stored value: the default locale, Qt's translator and forms
// already labelled follow when ApplyRunLocale(), InstallQtTranslations() and ApplyLanguage() run
// again.
void SetRunLanguage(UiLanguage language)
{
    std::lock_guard<std::mutex> lock(languageMutex());
    languageSlot() = language;
}

// Returns the entries in ascending order of id. When an id occurs twice, the later line replaces
// the earlier one without being reported as bad.
std::vector<ResEntry> ParseResTable(const QString& text, std::vector<int>* badLines)
{
    QHash<int, ResEntry> byId;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // A carriage return left in place would end up in the last field and hide its closing
        // quote from unquote().
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        bool ok = false;
        const int id = fields.value(0).trimmed().toInt(&ok);
        // Exactly three fields are required, so a tab inside a text makes the whole line bad.
        if (fields.size() != 3 || !ok || id < 1 || id > 32767) {
            if (badLines)
                badLines->push_back(int(i + 1));
            continue;
        }
        byId.insert(id, ResEntry{id, unquote(fields[1]), unquote(fields[2])});
    }
    std::vector<ResEntry> entries;
    entries.reserve(size_t(byId.size()));
    for (const ResEntry& e : std::as_const(byId))
        entries.push_back(e);
    // A QHash has no defined order, so the sort is what makes the result the same on every run.
    std::sort(entries.begin(), entries.end(), [](const ResEntry& a, const ResEntry& b) { return a.id < b.id; });
    return entries;
}

const std::vector<ResEntry>& ResTable()
{
    return table().entries;
}

// No value means the id is not in the table; an entry whose text is blank still comes back as an
// empty string.
std::optional<QString> FindResString(int id, UiLanguage language)
{
    const Table& t = table();
    const auto it = t.index.constFind(id);
    if (it == t.index.constEnd())
        return std::nullopt;
    const ResEntry& e = t.entries[*it];
    return language == UiLanguage::Chinese ? e.chinese : e.english;
}

std::optional<QString> FindResString(int id)
{
    return FindResString(id, RunLanguage());
}

// For ids the program expects to exist: a missing one is logged and gives an empty string, where
// LoadResText() falls back silently.
QString ResString(int id)
{
    const std::optional<QString> text = FindResString(id);
    if (!text) {
        qWarning("String table id %d is not in the table.", id);
        return {};
    }
    return *text;
}

// The default comes back when source gives no positive id, when its number overflows, or when the
// table lacks the id, so a caption without an entry stays as it is.
QString LoadResText(const QString& source, const QString& defaultText)
{
    bool overflow = false;
    const int id = ResourceIdOf(source, &overflow);
    if (overflow || id <= 0)
        return defaultText;
    return FindResString(id).value_or(defaultText);
}

// The territory is fixed for each language, so number and date formats do not follow the regional
// settings of the machine.
QLocale RunLocale()
{
    return RunLanguage() == UiLanguage::English ? QLocale(QLocale::English, QLocale::UnitedStates)
                                                : QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
}

void ApplyRunLocale()
{
    QLocale::setDefault(RunLocale());
}

// Can be called again after a change of language: the earlier translator is removed first, so
// translators do not pile up. False means there is no application object yet or the translation
// file did not load; in the second case no translator of this function remains installed.
bool InstallQtTranslations()
{
    static QTranslator* installed = nullptr;
    if (!QCoreApplication::instance())
        return false;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    if (RunLanguage() == UiLanguage::English)
        return true; // Qt's own texts are English
    auto* t = new QTranslator;
    if (!t->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        qWarning("Qt's Chinese translations (qtbase_zh_CN.qm) are not installed; its dialogs stay English.");
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    // Remembered only after a successful load, so the next call never removes or deletes a
    // translator that was already freed.
    installed = t;
    return true;
}

// Judges by the text of entry 5000 in the run's language, not by RunLanguage() itself, so a
// missing entry gives false.
bool DeriveIsEnglish()
{
    return ResString(5000).trimmed().toLower() == QLatin1String("english");
}

// The replacement name is read at each call, so the settings must be loaded before forms are
// relabelled.
QString ReplaceExpendableWord(const QString& text)
{
    if (!text.contains(ExpendableWord))
        return text;
    QString t = text;
    t.replace(ExpendableWord, SystemSettings.ExpendableDspName);
    return t;
}

// Covers the controls below form and then its own title. The title gets only the word replacement,
// with no lookup in the table. Each call starts with an empty seen, so a repeated call visits
// everything again.
void ApplyLanguage(QWidget* form)
{
    if (!form)
        return;
    Relabeller r{Walk::Form, {}};
    r.children(form);
    const QString title = form->windowTitle();
    const QString next = ReplaceExpendableWord(title);
    if (next != title)
        form->setWindowTitle(next);
}

// Relabels what lies inside the control, not the control itself or its window title. Radio buttons
// and text fields are left alone.
void ApplyLanguageToControl(QWidget* control)
{
    if (!control)
        return;
    Relabeller r{Walk::UserControl, {}};
    r.children(control);
}

} // namespace temvora
