// Amounts of money as whole cents, the precision of the register's money columns
// (NUMERIC(18,2) on the server). The monthly run adds amounts month after month;
// in binary doubles 14 x 158.33 would not come to 2216.62, in cents it does.
#pragma once

#include <QString>
#include <QVariant>
#include <QtGlobal>

namespace temvora {

class Money {
public:
    constexpr Money() = default;
    static constexpr Money fromCents(qint64 cents) { return Money(cents); }
    // A stored value: a number, or the text of one ("158.33", "-0.2", " 12 ");
    // null, empty and text that is no number give 0. The file database keeps money
    // as binary doubles, so 158.33 arrives as 158.3299999...; it is taken as the
    // cent amount it stands for.
    static Money fromValue(const QVariant& value);
    static Money fromText(QStringView text);

    constexpr qint64 cents() const { return cents_; }
    // "158.33", "-0.06", "0.00".
    QString toString() const;

    constexpr Money operator+(Money o) const { return Money(cents_ + o.cents_); }
    constexpr Money operator-(Money o) const { return Money(cents_ - o.cents_); }
    constexpr Money& operator+=(Money o)
    {
        cents_ += o.cents_;
        return *this;
    }
    constexpr Money& operator-=(Money o)
    {
        cents_ -= o.cents_;
        return *this;
    }
    friend constexpr bool operator==(Money a, Money b) { return a.cents_ == b.cents_; }
    friend constexpr auto operator<=>(Money a, Money b) { return a.cents_ <=> b.cents_; }

private:
    explicit constexpr Money(qint64 cents) : cents_(cents) {}
    qint64 cents_ = 0;
};

} // namespace temvora
