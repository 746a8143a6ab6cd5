// The national-standard asset card: which of the seven layouts an asset's class
// takes (its top category), the layouts as data run by one builder over a sheet,
// and the extension values carried between the asset's extension columns and
// the card.
#pragma once

#include <QDate>
#include <QFont>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace temvora {

class Recordset;
class SpreadModel;

// The card type of a top category's barcode head; 99 (name unchanged) for a
// head outside the national classification.
int StandardCardTypeOfHead(const QString& head, const QString& barcode, QString& name);
// The top category's id in a class path ("A.<top>[.<below>...]"): the first
// segment after "A.", up to the next "." or the end ("" when there is none).
QString TopCategoryIdOfPath(const QString& path);
// The card type of the class styleId (0..10, or 99 after a message: a class
// outside the national classification, a missing class or a failed read). With
// message given, the message goes there and no box is shown.
int GetStandardCategory(const QString& styleId, const QString& barcode, QString& name, QString* message = nullptr);

// The value-column pair of a card type: (3, 5) for land and buildings, else (2, 4).
struct ExtendPair {
    int first = 2;
    int second = 4;
};
ExtendPair ExtendPairOf(int cardType);

// The column widths (character units) and row heights (points; rows 1..n at
// 0..n-1) of a card type's sheet, with room for every caption in font; empty for
// a type without a layout.
struct StandardCardSizes {
    std::vector<double> widths;
    std::vector<double> heights;
};
StandardCardSizes StandardCardSizesOf(int cardType, const QFont& font);

// Saved extension texts that overlay the record source's row: lower-case column
// name -> text. The record source itself is read-only; the card keeps what it
// saved here so a later printout shows it.
using CardRowOverlay = QHash<QString, QString>;

// Lays the card of type 0..10 out on sheet from the current row of rs (reading
// the class row, the photo and the class's extension attributes on
// MainConnection) and fills the extension cells. False with *error when a read
// failed or the type has no layout; the sheet keeps what was built by then.
bool BuildStandardCard(SpreadModel& sheet, const Recordset& rs, int cardType, QString* error,
                       const CardRowOverlay* overlay = nullptr);

// The extension columns of the asset's class as the card carries them: the
// attribute's caption and the checked column name (fExtend01..fExtend30 in that
// spelling); attributes naming no such column are left out. False with *error
// when the read failed.
struct ExtendAttribute {
    QString caption;
    QString column;
};
bool ReadExtendAttributes(const QString& styleId, std::vector<ExtendAttribute>* out, QString* error);

// Writes into sheet the extension values of the current row (the overlay's
// texts over the row's).
bool FillExtendCells(SpreadModel& sheet, const Recordset& rs, int first, int second, QString* error,
                     const CardRowOverlay* overlay = nullptr);
// Stores the texts of the sheet's extension cells into the asset's row in one
// UPDATE of one transaction and puts them into *saved. False with *error (the
// row as it was) when the write failed.
bool SaveExtendCells(const SpreadModel& sheet, const Recordset& rs, int first, int second, CardRowOverlay* saved,
                     QString* error);

// The current row of a recordset as the card builders read it: by name, null
// as empty text, dates stored as text or as dates. The columns named at
// construction are read from the row at once, in one walk along it; any other
// is read when asked for. The row must stay current while the object lives.
class CardRowValues {
public:
    explicit CardRowValues(const Recordset& rs, const QStringList& columns = {});
    ~CardRowValues();
    QVariant value(const QString& column) const;
    bool isNull(const QString& column) const;
    QString text(const QString& column) const; // "" for null
    QString trimmed(const QString& column) const { return text(column).trimmed(); }
    QDate date(const QString& column) const;

private:
    struct Columns;
    const Recordset& rs_;
    std::shared_ptr<const Columns> read_; // the columns read at construction
    std::vector<QVariant> values_;        // and their values
};

// "yyyy-m-d"; "" for no date.
QString StandardCardDate(const QDate& day);

} // namespace temvora
