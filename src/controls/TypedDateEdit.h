// A date picker that also takes a date typed whole, as the date box does:
// "20261101", "2026-11-01", "2026-1-5" or "2026/11/1" (read as ParseDateText reads
// dates). The picker's own section-by-section editing would drop the digits of a
// date typed in one go, and a picker showing no date (its special value) has no
// section to type into at all. The first digit typed after the box takes the
// focus starts the text afresh; the date is taken when the operator presses Enter
// or leaves the box, and a text that is not a date then falls back to the date
// shown before.
#pragma once

#include <QDateEdit>

namespace temvora {

class TypedDateEdit : public QDateEdit {
    Q_OBJECT

public:
    explicit TypedDateEdit(QWidget* parent = nullptr);
    explicit TypedDateEdit(const QDate& date, QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    QDateTime dateTimeFromText(const QString& text) const override;

private:
    bool fresh_ = true; // the next typed character replaces the shown date
};

} // namespace temvora
