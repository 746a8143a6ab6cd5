// The two data routines of the editor forms: whether a value typed for a column
// that must stay unique is already taken by another row, and deleting the rows
// whose column holds a value. Both run on MainConnection; table and column names
// are identifiers written in the calling code, values are bound parameters.
#pragma once

#include <QString>
#include <optional>

namespace temvora {

// Whether a row of table has column = value; with mode 1 only rows whose
// secondColumn differs from secondValue count (that excludes the record being
// edited). A value is bound as text when its "quoted" flag is set (text values
// compare without regard to case, as every duplicate test of the program does),
// else as a number.
//
// nullopt when the test could not be made (a database error, a value that is not
// a number where a number is expected, a name that is not an identifier): the
// operator has seen the error (ShowError with the context "[DataIsExist]") and the
// caller must not save.
std::optional<bool> IsDuplicate(const QString& table, const QString& column, const QString& value, bool quoted,
                                const QString& secondColumn = QString(), const QString& secondValue = QString(),
                                bool secondQuoted = true, int mode = 0);

// Deletes the rows of table whose column equals value (bound as text). True when
// the statement ran (also when no row held the value); false after a failure,
// which the operator has seen (ShowError).
bool DeleteWhere(const QString& table, const QString& column, const QString& value);

// Whether name is a plain SQL identifier (letters, digits, "_", not starting with
// a digit), the only form table and column names take in this program.
bool IsPlainIdentifier(const QString& name);

} // namespace temvora
