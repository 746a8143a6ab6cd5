// The label template document.
#include "labels/LabelTemplate.h"

#include "core/AppPaths.h"
#include "core/NumberText.h"

#include <QDomNodeList>
#include <QRegularExpression>
#include <QTextStream>
#include <cmath>
#include <limits>

namespace temvora::labels {

QString KindTag(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Text:
        return QStringLiteral("Text");
    case ObjectKind::Barcode:
        return QStringLiteral("Barcode");
    case ObjectKind::QRCode:
        return QStringLiteral("QRCode");
    case ObjectKind::Picture:
        return QStringLiteral("Picture");
    }
    return QString();
}

QString ListTag(ObjectKind kind)
{
    return KindTag(kind) + QStringLiteral("List");
}

double LabelNumber(const QString& text)
{
    return LeadingNumber(text);
}

bool IsLabelNumber(const QString& text)
{
    return IsNumeric(text);
}

qint64 RoundHalfEven(double value)
{
    // NaN would pass both range checks below and reach the integer cast, which is undefined for
    // it.
    if (std::isnan(value))
        return 0;
    const double r = std::nearbyint(value); // the default rounding mode: half to even
    constexpr double lo = double(std::numeric_limits<qint64>::min());
    // A little below 2^63, so the cast to qint64 stays defined; anything at or above it comes back
    // as 9.2e18.
    constexpr double hi = 9.2e18;
    if (r <= lo)
        return std::numeric_limits<qint64>::min();
    if (r >= hi)
        return qint64(hi);
    return qint64(r);
}

qint64 WholeNumber(const QString& text)
{
    return RoundHalfEven(LabelNumber(text));
}

int ConvertMmToTwip(double millimetres)
{
    // Rounding the millimetres first changes the result: 2.5 becomes 2 and then 113 twips, while
    // 2.5 * 56.7 in one step would give 142.
    const double twips = double(RoundHalfEven(millimetres)) * kTwipsPerMm;
    const qint64 r = RoundHalfEven(twips);
    if (r > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (r < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(r);
}

qint64 TwipsToWholeMm(double twips)
{
    return RoundHalfEven(twips / kTwipsPerMm);
}

int TextSizeToPoints(int size)
{
    // Size counts from 1, so Size 7 reads points[6], which is 14. The values do not rise
    // throughout: Size 11 gives 8.
    static const int points[] = {6, 8, 9, 10, 11, 12, 14, 16, 18, 20, 8, 22};
    if (size >= 1 && size <= 12)
        return points[size - 1];
    return 8;
}

QString ResolvePicturePath(const QString& stored, bool logoRule)
{
    if (stored.isEmpty())
        return stored;
    // This test comes first because a bare "logo.jpg" has neither drive nor backslash and would
    // otherwise be returned as a path relative to the current folder.
    if (logoRule && stored.toLower() == QLatin1String("logo.jpg"))
        return ProgramFolder() + QStringLiteral("/logo.jpg");
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (stored.contains(QLatin1Char('\\')) || drive.match(stored).hasMatch()) {
        QString name = stored;
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // Without any slash lastIndexOf gives -1, so mid(0) keeps the whole name; that is how
        // "d:aaa.jpg" arrives at the next test with its drive still on it.
        name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
        if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
            name = name.mid(2); // "d:aaa.jpg"
        // A path ending in a separator, such as "d:\pics\", has no last component and therefore
        // names no file.
        if (name.isEmpty())
            return QString();
        return ProgramFolder() + QLatin1Char('/') + name;
    }
    return stored;
}

// --- the document -------------------------------------------------------------------

QString LabelTemplate::BlankXml()
{
    return QStringLiteral("<TavixLabelDefine><Label><Name/><Width>100</Width><Height>60</Height><Gap>3</Gap>"
                          "<StartPrintFrom>Bottom</StartPrintFrom></Label><TextList/><BarcodeList/>"
                          "<QRCodeList/><PictureList/></TavixLabelDefine>");
}

void LabelTemplate::createBlank()
{
    load(BlankXml());
}

void LabelTemplate::clear()
{
    doc_ = QDomDocument();
    loaded_ = false;
}

// Works in three steps: parse, drop hidden records, then normalise positions. The old document is
// cleared before parsing, so a failed load leaves the template empty instead of keeping the
// previous one.
bool LabelTemplate::load(const QString& text, QString* error)
{
    clear();
    QDomDocument parsed;
    QString message;
    int line = 0;
    int column = 0;
    if (!parsed.setContent(text, &message, &line, &column) || parsed.documentElement().isNull()) {
        if (error)
            *error = message.isEmpty() ? QStringLiteral("XML") : QStringLiteral("%1 (%2:%3)").arg(message).arg(line).arg(column);
        return false;
    }
    doc_ = parsed;
    loaded_ = true;

    // Pictures are left out of this pass, so a picture marked hidden stays in the document.
    for (ObjectKind kind : {ObjectKind::Text, ObjectKind::Barcode, ObjectKind::QRCode}) {
        QDomElement listElement = list(kind);
        if (listElement.isNull())
            continue;
        // records() returns a list built beforehand, so removing an element does not break the
        // walk over its siblings.
        for (const QDomElement& r : records(kind)) {
            if (isHidden(r))
                listElement.removeChild(r);
        }
    }
    for (ObjectKind kind : {ObjectKind::Text, ObjectKind::Barcode, ObjectKind::QRCode, ObjectKind::Picture}) {
        for (QDomElement r : records(kind)) {
            const QString top = child(r, QStringLiteral("Top"));
            const QString left = child(r, QStringLiteral("Left"));
            // Both coordinates must be numbers or neither is touched. The empty Top and Left that
            // append() gives a new Text or Barcode therefore survive a save and load, while "12.5"
            // becomes "12" and "13.5" becomes "14".
            if (!hasChild(r, QStringLiteral("Top")) || !hasChild(r, QStringLiteral("Left")) || !IsLabelNumber(top) ||
                !IsLabelNumber(left))
                continue;
            setChild(r, QStringLiteral("Left"), QString::number(WholeNumber(left)));
            setChild(r, QStringLiteral("Top"), QString::number(WholeNumber(top)));
        }
    }
    return true;
}

QString LabelTemplate::xml() const
{
    if (!loaded_)
        return QString();
    QString out;
    QTextStream stream(&out);
    // Saving from the root leaves out whatever stands before it, such as an XML declaration, and
    // the indent of -1 suppresses line breaks between elements.
    root().save(stream, -1);
    stream.flush();
    return out;
}

// With no document loaded root() is null, and a lookup on a null element gives null again, so
// callers can test the result alone.
QDomElement LabelTemplate::label() const
{
    return root().firstChildElement(QStringLiteral("Label"));
}

QDomElement LabelTemplate::list(ObjectKind kind) const
{
    return root().firstChildElement(ListTag(kind));
}

// Takes only direct children of the list element, and gives an empty list when that element is
// missing. The elements are handles on the document's nodes, so a change made through one changes
// the template.
QList<QDomElement> LabelTemplate::records(ObjectKind kind) const
{
    QList<QDomElement> out;
    const QDomElement l = list(kind);
    const QString tag = KindTag(kind);
    for (QDomElement e = l.firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag))
        out.append(e);
    return out;
}

// The index counts hidden records too, so hiding one does not shift the others; indexes move only
// when a load removes it. An index out of range gives a null element.
QDomElement LabelTemplate::record(ObjectKind kind, int index) const
{
    const QList<QDomElement> all = records(kind);
    if (index < 0 || index >= all.size())
        return QDomElement();
    return all[index];
}

// An empty value gets no text node, so the element is written in its short form, as in <Top/>.
QDomElement LabelTemplate::appendChild(QDomElement parent, const QString& name, const QString& value)
{
    QDomElement e = doc_.createElement(name);
    if (!value.isEmpty())
        e.appendChild(doc_.createTextNode(value));
    parent.appendChild(e);
    return e;
}

// Gives a null element when no document is loaded. The record is filled while still detached and
// joins its list at the end.
QDomElement LabelTemplate::append(ObjectKind kind)
{
    if (!loaded_ || kind == ObjectKind::Picture)
        return QDomElement();
    QDomElement listElement = list(kind);
    if (listElement.isNull()) {
        listElement = doc_.createElement(ListTag(kind));
        root().appendChild(listElement);
    }
    QDomElement r = doc_.createElement(KindTag(kind));
    struct Child {
        const char* name;
        const char* value;
    };
    // The order in these tables is the order in which the children are written, and that order is
    // part of the stored format.
    static const Child text[] = {{"Visible", "True"}, {"Content", "New Text"}, {"Size", "2"},
                                 {"Top", ""},         {"Left", ""},            {"DataField", "-1"}};
    static const Child barcode[] = {{"Visible", "True"}, {"Content", ""},       {"Type", "Code128"},
                                    {"Top", ""},         {"Left", ""},          {"Width", "12"},
                                    {"Height", "9"},     {"WideBarWidth", "4"}, {"Dimension", "0.25"},
                                    {"HumanReadable", "False"}, {"DataField", "-1"}};
    // Unlike the other two kinds, a QR code starts with numeric coordinates, so load() normalises
    // it even if it was never moved. It has a Height but no Width.
    static const Child qr[] = {{"Visible", "True"}, {"Content", ""},       {"Type", "QRCode"},
                               {"Top", "0"},        {"Left", "0"},         {"Height", "12"},
                               {"Dimension", "0.25"}, {"DataField", "-1"}};
    auto fill = [&](const Child* first, const Child* last) {
        for (const Child* c = first; c != last; ++c)
            appendChild(r, QString::fromLatin1(c->name), QString::fromLatin1(c->value));
    };
    switch (kind) {
    case ObjectKind::Text:
        fill(std::begin(text), std::end(text));
        break;
    case ObjectKind::Barcode:
        fill(std::begin(barcode), std::end(barcode));
        break;
    case ObjectKind::QRCode:
        fill(std::begin(qr), std::end(qr));
        break;
    case ObjectKind::Picture:
        break;
    }
    listElement.appendChild(r);
    return r;
}

// Relies on the record having a Visible child, which append() always writes, because setChild()
// does not create one.
void LabelTemplate::hide(QDomElement record)
{
    setChild(record, QStringLiteral("Visible"), QStringLiteral("False"));
}

// A record without a Visible child reads as an empty text and so counts as shown.
bool LabelTemplate::isHidden(const QDomElement& record)
{
    return child(record, QStringLiteral("Visible")).toLower() == QLatin1String("false");
}

bool LabelTemplate::bind(QDomElement record, ObjectKind kind, const QStringList& values)
{
    if (values.isEmpty() || kind == ObjectKind::Picture || record.isNull())
        return false;
    const QString field = child(record, QStringLiteral("DataField"));
    if (field == QLatin1String("-1"))
        return false;
    // A DataField that is missing or holds no number reads as 0, the first value; only a negative
    // number leaves the record unbound.
    const qint64 n = WholeNumber(field);
    const qint64 upper = values.size() - 1;
    // With 5 values upper is 4: a Text or Barcode can take fields 0 to 3, a QRCode 0 to 4.
    const bool inRange = kind == ObjectKind::QRCode ? n <= upper : n < upper;
    if (n < 0 || !inRange)
        return false;
    setChild(record, QStringLiteral("Content"), values[qsizetype(n)]);
    return true;
}

void LabelTemplate::bindAll(const QStringList& values)
{
    for (ObjectKind kind : {ObjectKind::Text, ObjectKind::Barcode, ObjectKind::QRCode})
        for (const QDomElement& r : records(kind))
            bind(r, kind, values);
}

QString LabelTemplate::child(const QDomElement& record, const QString& name)
{
    return record.firstChildElement(name).text();
}

bool LabelTemplate::hasChild(const QDomElement& record, const QString& name)
{
    return !record.firstChildElement(name).isNull();
}

// The record is passed by value, but the copy refers to the same node, so the edit reaches the
// document.
bool LabelTemplate::setChild(QDomElement record, const QString& name, const QString& value)
{
    QDomElement e = record.firstChildElement(name);
    if (e.isNull())
        return false;
    // Nothing to do only when the text already has the exact form written below: no child node for
    // an empty value, else a single one. Equal text split over several nodes is rebuilt.
    if (e.text() == value && (value.isEmpty() ? !e.hasChildNodes() : e.childNodes().size() == 1))
        return true;
    while (e.hasChildNodes())
        e.removeChild(e.firstChild());
    // The new node comes from the element's own document, which lets this static method work on a
    // record of any template.
    if (!value.isEmpty())
        e.appendChild(e.ownerDocument().createTextNode(value));
    return true;
}

// Leaves an existing child alone even when it is empty. A new one goes last in the record,
// whatever place append() gives that name.
void LabelTemplate::ensureChild(QDomElement record, const QString& name, const QString& value)
{
    if (record.isNull() || hasChild(record, name))
        return;
    QDomElement e = record.ownerDocument().createElement(name);
    if (!value.isEmpty())
        e.appendChild(record.ownerDocument().createTextNode(value));
    record.appendChild(e);
}

} // namespace temvora::labels
