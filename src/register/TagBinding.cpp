/*
 * Moves values between a form's tagged widgets and either a recordset's columns or an asset
 * record, in both directions. The four public walkers share one path: list the child widgets, keep
 * those whose tag carries the caller's word, sort them by kindOf, then read or write through the
 * small helpers above them. Saving to columns gathers into a ColumnValues and leaves the SQL to
 * the caller, while saving to a record writes straight into it. Both saves and the record load
 * stop at the first failure, so the work done for earlier widgets stays done; the column load
 * passes over columns it can't find.
 */
#include "register/TagBinding.h"

#include "controls/ComboPicker.h"
#include "controls/TAVIXuclDataSelect.h"
#include "controls/uclButtonTextBox.h"
#include "core/DateText.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "core/NumberText.h"
#include "core/Recordset.h"
#include "core/TextValues.h"
#include "formkit/ControlsByTag.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace temvora {

namespace {

enum class Kind { Other, Text, Combo, Check, DatePicker, DateBox, TreePicker, ComboPicker_, Image };

// The first matching class wins, so the order of the tests counts: ComboPicker is asked before
// uclButtonTextBox, and a class that is both would be a combo picker. A new control class needs a
// branch here and a case in each walker's switch, or the walkers pass it over without a message.
Kind kindOf(const QWidget* w)
{
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w))
        return Kind::Text;
    if (qobject_cast<const QComboBox*>(w))
        return Kind::Combo;
    if (qobject_cast<const QCheckBox*>(w))
        return Kind::Check;
    if (qobject_cast<const QDateTimeEdit*>(w))
        return Kind::DatePicker;
    if (qobject_cast<const TAVIXuclDataSelect*>(w))
        return Kind::DateBox;
    if (qobject_cast<const ComboPicker*>(w))
        return Kind::ComboPicker_;
    // qobject_cast also accepts the base class itself, so the meta object tells the plain box from
    // its derived pickers. A subclass declared without Q_OBJECT shares the base's meta object and
    // counts as the plain box.
    if (qobject_cast<const uclButtonTextBox*>(w) && w->metaObject() != &uclButtonTextBox::staticMetaObject)
        return Kind::TreePicker;
    if (qobject_cast<const QLabel*>(w))
        return Kind::Image;
    return Kind::Other;
}

// A name of three characters or fewer gives an empty string, which the walkers then look up like
// any other name.
QString bindingName(const QWidget* w) { return w->objectName().mid(3); }

// Reads combo boxes too, though setTextOfBox has no branch for them: loading must choose an entry
// of the list, so each load does that itself. Other widgets give an empty string.
QString textOfBox(const QWidget* w)
{
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (auto* e = qobject_cast<const QPlainTextEdit*>(w))
        return e->toPlainText();
    if (auto* e = qobject_cast<const QTextEdit*>(w))
        return e->toPlainText();
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return c->currentText();
    if (auto* d = qobject_cast<const TAVIXuclDataSelect*>(w))
        return d->text();
    return QString();
}

void setTextOfBox(QWidget* w, const QString& text)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        e->setPlainText(text);
    else if (auto* e = qobject_cast<QTextEdit*>(w))
        e->setPlainText(text);
    else if (auto* d = qobject_cast<TAVIXuclDataSelect*>(w))
        d->setText(text);
}

// The picker's date, or an invalid one when it shows "no date".
QDate pickerDate(const QDateTimeEdit* d)
{
    // Qt shows the special text in place of the minimum date. Without such a text the minimum date
    // is an ordinary date and is returned as it is.
    if (!d->specialValueText().isEmpty() && d->date() == d->minimumDate())
        return QDate();
    return d->date();
}

// A property that was never set reads as an empty string, which the callers treat as "not bound".
QString pickerProperty(const QWidget* w, const char* name) { return w->property(name).toString(); }

// The columns a tree or combo picker binds: its id's and its name's.
struct PickerColumns {
    QString id, name;
};
PickerColumns pickerColumns(const QWidget* w) { return {pickerProperty(w, "TagID"), pickerProperty(w, "TagName")}; }

// A date picker shows the text's day; a text that is no date leaves it as it was.
void showDateText(QWidget* w, const QString& text)
{
    const QDate d = ParseDateText(text);
    if (d.isValid())
        qobject_cast<QDateTimeEdit*>(w)->setDate(d);
}

// The tool tip takes the path even when the picture can't be loaded, because SaveControlsToRecord
// reads the path back from there. An empty path or a failed load sets a null pixmap, which clears
// the previous picture.
void setImage(QLabel* label, const QString& path)
{
    label->setToolTip(path);
    QPixmap pm;
    if (!path.isEmpty())
        pm.load(path);
    label->setPixmap(pm);
}

// An invalid date becomes a null that still has the date type, so "no date" reaches the caller's
// statement as a null. A valid one takes the form the connection's dialect wants, or stays a plain
// QDate while there is no connection.
QVariant dateValue(const QDate& d)
{
    if (!d.isValid())
        return QVariant(QMetaType::fromType<QDate>());
    return MainConnection ? MainConnection->dialect().dateParam(d) : QVariant(d);
}

// Doubles and flags are spelled out here because QVariant's own text differs: a true flag would
// read "true" instead of "True".
QString fieldText(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
        return PlainNumber(v.toDouble());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}

QString unknownColumnText(const QString& column)
{
    return (IsEnglish ? QStringLiteral("The data has no column ") : QStringLiteral("数据中没有列 ")) + column;
}

} // namespace

// Columns and values are parallel lists, so they must grow together. Names match without regard to
// case, and a repeated column replaces its value in place: setting "fName" and then "FNAME" leaves
// one entry, spelled "fName", with the second value. A column is therefore not named twice in the
// caller's statement.
void ColumnValues::set(const QString& column, const QVariant& value)
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].compare(column, Qt::CaseInsensitive) == 0) {
            values[i] = value;
            return;
        }
    }
    columns << column;
    values << value;
}

QVariant ColumnValues::value(const QString& column) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(column, Qt::CaseInsensitive) == 0)
            return values[i];
    return QVariant();
}

QString RecordFieldText(const cls_Bus_AssetsStockPro& record, const QString& name)
{
    return fieldText(record.Value(name));
}

// The row is asked only which columns exist; its values are not read. On false, out still holds
// what earlier controls gave, so the caller must not use it. A null form gives false without a
// message.
bool SaveControlsToFields(QWidget* form, const Recordset& row, ColumnValues& out, const QString& word)
{
    if (!form)
        return false;
    // The search goes through all levels, so controls inside frames and tabs are found, and so are
    // the inner widgets Qt builds into combo boxes and date edits. The tag test below sorts those
    // out.
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (!TagHasWord(TagOf(w), word))
            continue;
        const Kind kind = kindOf(w);
        if (kind == Kind::Other || kind == Kind::Image)
            continue;
        QString column = bindingName(w);
        QVariant value;
        switch (kind) {
        case Kind::Text:
        case Kind::Combo:
            value = TextParam(textOfBox(w));
            break;
        // A text that gives no valid date is stored as a null instead of stopping the save.
        case Kind::DateBox:
            value = dateValue(ParseDateText(textOfBox(w)));
            break;
        case Kind::Check:
            value = qobject_cast<QCheckBox*>(w)->isChecked() ? 1 : 0;
            break;
        case Kind::DatePicker:
            value = dateValue(pickerDate(qobject_cast<QDateTimeEdit*>(w)));
            break;
        case Kind::TreePicker:
        case Kind::ComboPicker_:
            // A picker stores its id here and not its name. Without a TagID it binds nothing, and
            // the continue moves on to the next widget before the column check, which would
            // otherwise fail on the empty name.
            column = pickerProperty(w, "TagID");
            if (column.isEmpty())
                continue;
            value = TextParam(pickerProperty(w, "TextID"));
            break;
        default:
            continue;
        }
        // Checked before the value is added, so out can't gain a column the row lacks. The message
        // names the control because a mistyped control name is where a wrong column comes from.
        if (!row.hasField(column)) {
            ShowMessage(unknownColumnText(column) + QLatin1Char('\n') + w->objectName());
            return false;
        }
        out.set(column, value);
    }
    return true;
}

void LoadFieldsToControls(QWidget* form, const Recordset& row, const QString& word)
{
    if (!form)
        return;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (!TagHasWord(TagOf(w), word))
            continue;
        const Kind kind = kindOf(w);
        const QString column = bindingName(w);
        switch (kind) {
        case Kind::Text:
        case Kind::DateBox:
            if (row.hasField(column))
                setTextOfBox(w, row.text(column));
            break;
        case Kind::Combo:
            // A text the list does not hold leaves the box as it was.
            if (row.hasField(column)) {
                auto* c = qobject_cast<QComboBox*>(w);
                const QString t = row.text(column);
                if (c->isEditable())
                    c->setCurrentText(t);
                else if (const int at = c->findText(t, Qt::MatchExactly | Qt::MatchCaseSensitive); at >= 0)
                    c->setCurrentIndex(at);
            }
            break;
        case Kind::Check:
            // A flag may arrive as a number or as a word: 1 or -1 ticks the box through the first
            // test, "True" in whatever case through the second, and 0 clears it.
            if (row.hasField(column))
                qobject_cast<QCheckBox*>(w)->setChecked(LeadingNumber(row.value(column)) != 0
                                                        || row.text(column).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
            break;
        case Kind::DatePicker:
            if (row.hasField(column))
                showDateText(w, row.text(column));
            break;
        case Kind::TreePicker:
        case Kind::ComboPicker_: {
            const PickerColumns tags = pickerColumns(w);
            // The id is always written, and a missing id column empties it, so a picker can't keep
            // the id of the row shown before. The name changes only when its column exists.
            w->setProperty("TextID", !tags.id.isEmpty() && row.hasField(tags.id) ? row.text(tags.id) : QString());
            if (!tags.name.isEmpty() && row.hasField(tags.name))
                w->setProperty("TextName", row.text(tags.name));
            break;
        }
        default:
            break;
        }
    }
}

namespace {

void fieldFailure(const QString& description, const QWidget* w)
{
    ShowMessage(description + QStringLiteral("[Field:") + w->objectName() + QLatin1Char(']'));
}

// With bindingName this makes the whole path from control to field: txtfModSpec gives fModSpec,
// and that gives dfModSpec.
QString fieldName(const QString& bound) { return QStringLiteral("d") + bound; }

} // namespace

// Values go into the record one control at a time and are not taken back on a failure, so after
// false the record is a mix of new and old fields. The error text comes from SetValue; a null form
// gives false without a box.
bool SaveControlsToRecord(QWidget* form, cls_Bus_AssetsStockPro& record, const QString& word)
{
    if (!form)
        return false;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        const QString tag = TagOf(w);
        if (!TagHasWord(tag, word))
            continue;
        const Kind kind = kindOf(w);
        const QString field = fieldName(bindingName(w));
        QString error;
        bool ok = true;
        switch (kind) {
        case Kind::Text:
        case Kind::Combo:
        case Kind::DateBox: {
            const QString text = textOfBox(w);
            // A number box gives its leading number as its digits read, so an
            // amount reaches the record to the cent whatever its length.
            const QString digits = LeadingNumberDigits(text);
            // A "|num|" box with no leading number, such as an empty one, stores "0". Without that
            // word the text goes in whole, and SetValue decides whether the field takes it.
            ok = TagHasWord(tag, QStringLiteral("|num|"))
                     ? record.SetValue(field, digits.isEmpty() ? QStringLiteral("0") : digits, &error)
                     : record.SetValue(field, text, &error);
            break;
        }
        case Kind::Check:
            ok = record.SetValue(field, qobject_cast<QCheckBox*>(w)->isChecked(), &error);
            break;
        case Kind::DatePicker: {
            const QDate d = pickerDate(qobject_cast<QDateTimeEdit*>(w));
            // "No date" goes to the record as an empty text, whereas SaveControlsToFields uses a
            // typed null for it.
            ok = record.SetValue(field, d.isValid() ? QVariant(d) : QVariant(QString()), &error);
            break;
        }
        case Kind::TreePicker:
        case Kind::ComboPicker_: {
            const PickerColumns tags = pickerColumns(w);
            if (!tags.id.isEmpty())
                ok = record.SetValue(tags.id, pickerProperty(w, "TextID"), &error);
            // The name is tried only after the id was accepted; otherwise a good name would reset
            // ok and hide the id's failure.
            if (ok && !tags.name.isEmpty())
                ok = record.SetValue(tags.name, pickerProperty(w, "TextName"), &error);
            break;
        }
        case Kind::Image:
            ok = record.SetValue(field, w->toolTip(), &error);
            break;
        case Kind::Other:
            break;
        }
        if (!ok) {
            fieldFailure(error, w);
            return false;
        }
    }
    return true;
}

bool LoadRecordToControls(QWidget* form, const cls_Bus_AssetsStockPro& record, const QString& word)
{
    if (!form)
        return false;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        const QString tag = TagOf(w);
        // A control tagged with both words is still saved by SaveControlsToRecord, which doesn't
        // look for "|clsnone|", but loading leaves its content alone.
        if (TagHasWord(tag, QStringLiteral("|clsnone|")) || !TagHasWord(tag, word))
            continue;
        const Kind kind = kindOf(w);
        if (kind == Kind::Other)
            continue;
        const QString field = fieldName(bindingName(w));
        // Asks for the field before it is read, because RecordFieldText gives an empty text for an
        // unknown name and the mistake would look like an empty field.
        auto need = [&](const QString& name) {
            if (cls_Bus_AssetsStockPro::HasField(name))
                return true;
            fieldFailure((IsEnglish ? QStringLiteral("The asset record has no field ")
                                    : QStringLiteral("资产记录没有字段 "))
                             + name,
                         w);
            return false;
        };
        switch (kind) {
        case Kind::Text:
        case Kind::DateBox:
            if (!need(field))
                return false;
            setTextOfBox(w, RecordFieldText(record, field));
            break;
        case Kind::Combo:
            if (!need(field))
                return false;
            SelectComboItem(qobject_cast<QComboBox*>(w), RecordFieldText(record, field));
            break;
        case Kind::Check:
            if (!need(field))
                return false;
            qobject_cast<QCheckBox*>(w)->setChecked(record.Value(field).toBool());
            break;
        case Kind::DatePicker:
            if (!need(field))
                return false;
            showDateText(w, RecordFieldText(record, field));
            break;
        case Kind::TreePicker:
        case Kind::ComboPicker_: {
            const PickerColumns tags = pickerColumns(w);
            if (!tags.id.isEmpty()) {
                if (!need(tags.id))
                    return false;
                w->setProperty("TextID", RecordFieldText(record, tags.id));
            }
            // A combo picker takes its name from the entry its id selects.
            if (kind == Kind::TreePicker && !tags.name.isEmpty()) {
                if (!need(tags.name))
                    return false;
                w->setProperty("TextName", RecordFieldText(record, tags.name));
            }
            break;
        }
        case Kind::Image:
            if (!need(field))
                return false;
            setImage(qobject_cast<QLabel*>(w), RecordFieldText(record, field));
            break;
        case Kind::Other:
            break;
        }
    }
    return true;
}

void CopyAssetRecord(cls_Bus_AssetsStockPro& target, const cls_Bus_AssetsStockPro& source)
{
    // Entries must be in lower case, since each field name is lowered before the lookup; one with
    // a capital would never match and its field would be copied. A field added to the record is
    // copied too unless it is listed here.
    static const QStringList kept = {
        QStringLiteral("dfassetname"),           QStringLiteral("dfassettypename"),
        QStringLiteral("dfstartdepreciationtime"), QStringLiteral("dfnextdepreciationtime"),
        QStringLiteral("dfenddepreciationtime"), QStringLiteral("dfaddbatchno"),
        QStringLiteral("dfoldassetid"),          QStringLiteral("dfspecmod"),
        QStringLiteral("dfpicture"),             QStringLiteral("dfpicture2"),
        QStringLiteral("dfpicture3"),            QStringLiteral("dfpicture4"),
        QStringLiteral("dfpicture5")};
    for (const AssetFieldInfo& f : cls_Bus_AssetsStockPro::Fields()) {
        const QString name = QLatin1String(f.name);
        if (!kept.contains(name.toLower()))
            target.SetValue(name, source.Value(name));
    }
}

} // namespace temvora
