// The key filter of text and combo boxes. A control names its input class in the
// first character of its dynamic property "DataField" and its limit in GBK bytes in
// "MaxLength"; the filter holds for every way text arrives (typed keys, input-method
// commits, paste, drops) because it judges each edit by the text it would leave:
//
//   class (first character)   characters the edit may insert
//   1, 3                      digits, and "." while the result holds one "." at most
//   2, 4                      digits
//   6                         digits and "-", anywhere, any number
//   7                         anything but the apostrophe, ".", "," and ";"
//   any other character       anything but the apostrophe
//   (empty)                   anything
//
// A deletion always passes. With a MaxLength above 0, an edit whose result is
// longer than that many GBK bytes is refused, so a double-byte character that would
// pass the limit by one byte is refused too. A box takes such an edit cut instead
// (FitEditToLimit): the inserted text up to the last character that fits, so a
// long paste leaves its beginning, and the status line says it was cut. Text a
// program sets is not filtered.
#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace temvora {

enum class InputClass {
    Any,           // no data field: only the length limit applies
    Decimal,       // 1, 3
    Digits,        // 2, 4
    Signed,        // 6
    NoPunctuation, // 7
    NoApostrophe,  // any other first character
};

InputClass InputClassOf(const QString& dataField);

// Whether an edit that turns before into after is accepted in a box with that data
// field and byte limit (0 or less: no limit).
bool FilterKeyPress(const QString& dataField, int maxBytes, const QString& before, const QString& after);

// An edit that FilterKeyPress refuses only for its length, cut to the limit: the
// inserted text keeps its beginning up to the last character that fits. cursor
// is where the cut insert ends. Nothing when the edit passes as it is or is
// refused for a character its class does not take.
struct FittedEdit {
    QString text;
    int cursor = 0;
    int offered = 0; // characters the edit inserted
    int kept = 0;    // of them, what fits
};
std::optional<FittedEdit> FitEditToLimit(const QString& dataField, int maxBytes, const QString& before,
                                         const QString& after);

// Puts the filter on one control: a QLineEdit, an editable QComboBox, a
// QPlainTextEdit or a QTextEdit (combo boxes have no length limit; Tab leaves a
// multi-line box for the next field). The control's
// "DataField" and "MaxLength" are read at every edit, so a form may change them
// later. Other controls are left alone; installing twice is harmless.
void InstallKeyFilter(QWidget* control);
// InstallKeyFilter on every text and combo box of form.
void InstallKeyFilters(QWidget* form);

} // namespace temvora
