// The label template document: one XML document (root TavixLabelDefine) that
// describes a label page and the texts, barcodes, QR codes and pictures on it.
// It is stored as text in tLabelDefine.fDefineXml and read by every printer
// language generator, so its element names, their order and value forms are a
// stored contract: every value is the text of an element, no element carries
// attributes, and the text is written without declaration and without any
// whitespace between elements (a load followed by xml() gives back the very bytes
// this class wrote).
//
// Plain class on QtXml, without widgets: the designer control holds one, and the
// generators read the same document through records().
#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QString>
#include <QStringList>

namespace temvora::labels {

// The record kinds a template holds. Box and Line records are kept through load
// and save but never shown or written by the designer.
enum class ObjectKind { Text, Barcode, QRCode, Picture };

// "Text", "Barcode", "QRCode", "Picture".
QString KindTag(ObjectKind kind);
// The list element of a kind: the tag followed by "List".
QString ListTag(ObjectKind kind);

// --- numbers of the template ------------------------------------------------------
// Millimetres on screen: 56.7 twips a millimetre.
inline constexpr double kTwipsPerMm = 56.7;

// The number a stored text stands for: its leading number (blanks before it
// skipped; sign, digits, one decimal point, exponent), 0 when it has none.
double LabelNumber(const QString& text);
// Whether the whole text (blanks around it allowed) is a number.
bool IsLabelNumber(const QString& text);
// The nearest whole number, a half going to the even neighbour (2.5 -> 2,
// 3.5 -> 4). Values beyond the 64-bit range are clamped.
qint64 RoundHalfEven(double value);
// The whole number a stored text stands for: RoundHalfEven(LabelNumber(text)).
qint64 WholeNumber(const QString& text);
// Millimetres to twips as the screen shows them: the millimetres taken to the
// whole number first, then times 56.7, taken to the whole twip (100 -> 5670,
// 60 -> 3402). Clamped to the 32-bit range.
int ConvertMmToTwip(double millimetres);
// A position in twips as whole millimetres: twips / 56.7 to the nearest whole
// number, ties to even (680 -> 12, 500 -> 9, 700 -> 12).
qint64 TwipsToWholeMm(double twips);

// Font points of a text's Size index: 1..12 give 6, 8, 9, 10, 11, 12, 14, 16, 18,
// 20, 8, 22; any other index gives 8.
int TextSizeToPoints(int size);

// The file a stored PicturePath names. One rule for the designer and every
// generator:
//  - "logo.jpg" in any letter case (when logoRule is set) is logo.jpg in the
//    program folder;
//  - a path written for Windows (a drive letter "d:" or a backslash) names the
//    file of its last component in the program folder ("d:\pics\aaa.jpg" ->
//    <program folder>/aaa.jpg), since such a drive never exists here;
//  - any other path is used as it stands (relative paths from the current folder).
// An empty path stays empty.
QString ResolvePicturePath(const QString& stored, bool logoRule = true);

// The element holding a record's text, barcode data or picture file.
inline const QString ContentElement = QStringLiteral("Content");

// --- the document -------------------------------------------------------------------
class LabelTemplate {
public:
    // The text of the blank template: Label (Name empty, Width 100, Height 60,
    // Gap 3, StartPrintFrom Bottom) and empty TextList, BarcodeList, QRCodeList
    // and PictureList.
    static QString BlankXml();

    // Replaces the document with the blank template.
    void createBlank();
    // Replaces the document with the parsed text. Whitespace between elements is
    // dropped. Hidden Text, Barcode and QRCode records (Visible "false" in any
    // case) are removed, and every Text, Barcode, QRCode and Picture whose Top and
    // Left are both numbers gets them rewritten as whole millimetres. A text that
    // is not well-formed XML leaves no document: false, with *error set.
    bool load(const QString& text, QString* error = nullptr);
    bool isLoaded() const { return loaded_; }
    // Drops the document.
    void clear();

    // The XML of the root element, without declaration or whitespace; empty when
    // no document is loaded.
    QString xml() const;

    QDomDocument& document() { return doc_; }
    const QDomDocument& document() const { return doc_; }
    QDomElement root() const { return doc_.documentElement(); }
    // The Label element (null when missing).
    QDomElement label() const;
    // The list element of a kind under the root (null when missing).
    QDomElement list(ObjectKind kind) const;
    // The records of a kind in document order, hidden ones included.
    QList<QDomElement> records(ObjectKind kind) const;
    int count(ObjectKind kind) const { return int(records(kind).size()); }
    QDomElement record(ObjectKind kind, int index) const;

    // Appends a new record with the default children of its kind, in their order
    // (Text: Visible, Content "New Text", Size "2", Top, Left, DataField "-1";
    // Barcode: Visible, Content, Type "Code128", Top, Left, Width "12", Height "9",
    // WideBarWidth "4", Dimension "0.25", HumanReadable "False", DataField "-1";
    // QRCode: Visible, Content, Type "QRCode", Top "0", Left "0", Height "12",
    // Dimension "0.25", DataField "-1"). A missing list is created as the root's
    // last child. Pictures are never created: a null element for that kind.
    QDomElement append(ObjectKind kind);
    // Deleting: Visible becomes "False"; the record leaves at the next load.
    static void hide(QDomElement record);
    // Visible "false" in any letter case.
    static bool isHidden(const QDomElement& record);

    // Binds one record of values: the Content of a record whose DataField is not
    // "-1" and whose field number n is 0 or more is overwritten with values[n],
    // when n is below the last index of values (Text and Barcode) or at most that
    // index (QRCode: the spare last slot binds an empty value). Nothing is bound
    // when values is empty. True when the record was bound.
    static bool bind(QDomElement record, ObjectKind kind, const QStringList& values);
    // bind() for every Text, Barcode and QRCode record.
    void bindAll(const QStringList& values);

    // The text of a child element ("" when missing).
    static QString child(const QDomElement& record, const QString& name);
    static bool hasChild(const QDomElement& record, const QString& name);
    // Sets the text of a child element, which must exist; an empty value leaves
    // the element empty (written in its short form). False when there is no such
    // child.
    static bool setChild(QDomElement record, const QString& name, const QString& value);
    // Appends the child with that text when it is missing.
    static void ensureChild(QDomElement record, const QString& name, const QString& value);

private:
    QDomElement appendChild(QDomElement parent, const QString& name, const QString& value);

    QDomDocument doc_;
    bool loaded_ = false;
};

} // namespace temvora::labels
