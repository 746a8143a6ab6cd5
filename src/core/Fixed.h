// Exact decimal amounts: a whole number of the smallest unit of Places decimals
// (cents for money, 1/10000 for stock quantities). Every computation of money
// or quantity runs on these, so sums and shares come out as the decimal
// arithmetic gives them (14 x 158.33 is 2216.62; 1 x 1.00 + 1 x 1.01 over 2 is
// 1.005, which rounds to 1.01) and both engines store the same figures. Every
// rounding is half away from zero. A binary double stands only where the file
// database hands a value over: it is taken as the decimal it stands for (its
// shortest text), so an amount the double keeps comes out as it went in.
#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>
#include <QtGlobal>
#include <compare>
#include <optional>
#include <vector>

namespace temvora {

namespace fixed {

constexpr qint64 PowerOfTen(int places)
{
    qint64 p = 1;
    for (int i = 0; i < places; ++i)
        p *= 10;
    return p;
}

// num / den rounded half away from zero (den != 0).
qint64 DivideRounded(__int128 num, __int128 den);

// How strict a typed amount is read.
struct TypedRule {
    bool negative = true;  // a leading "-" is allowed
    bool plus = false;     // a leading "+" is allowed
    int maxWholeDigits = 0; // digits before the point (leading zeros not counted); 0: what NUMERIC(18, places) holds
};

// A typed amount in units of places decimals: blanks around it allowed, digits
// with at most places decimals and the sign the rule allows; the empty text is 0.
// nullopt for anything else.
std::optional<qint64> ParseTyped(QStringView text, int places, const TypedRule& rule);
// A stored amount (a number, or the text of one as the server gives NUMERIC, exact
// however many places it carries; an exponent form by its value) in units of
// places decimals; null, empty and unreadable values are 0.
qint64 StoredUnits(const QVariant& value, int places);
qint64 TextUnits(QStringView text, int places);
// The same of a text, nullopt when it reads as no number.
std::optional<qint64> ReadUnits(QStringView text, int places);
qint64 DoubleUnits(double value, int places); // non-finite is 0
// The double nearest an amount (a binary double can hold no more).
double UnitsDouble(qint64 units, int places);
// The decimal a double stands for, as plain text (no exponent, no trailing zeros,
// "0" for zero and for what is no finite number): its fifteen-digit text where
// that reads back as it, so the noise of a binary sum never shows (0.1 + 0.2 is
// "0.3"); else its shortest text that reads back as it, where that has at most six
// decimals (12345678901234.56, which fifteen digits would cut to
// 12345678901234.6); else the fifteen-digit text.
QString DoubleText(double value);
// Whether the double nearest an amount stands for that amount (DoubleUnits and
// DoubleText give it back): what a column of binary doubles keeps exactly.
bool DoubleKeeps(qint64 units, int places);
// The double of a plain decimal text ("-12.50") when that double stands for the
// text's value exactly, else nullopt (more digits than a double holds, or no
// plain decimal).
std::optional<double> KeptDouble(QLatin1StringView decimal);
// "158.33" (every place written) or, plain, "2.5" (trailing zeros dropped, "0"
// for zero, never "-0").
QString UnitsText(qint64 units, int places, bool plain);
// The same of a sum or product past what 64 bits hold (a column's total).
QString WideUnitsText(__int128 units, int places, bool plain);

} // namespace fixed

template <int Places>
class Fixed {
    static_assert(Places >= 0 && Places <= 6, "a decimal amount has at most six places");

public:
    static constexpr int places = Places;
    static constexpr qint64 scale = fixed::PowerOfTen(Places);

    constexpr Fixed() = default;
    static constexpr Fixed fromUnits(qint64 units) { return Fixed(units); }
    static constexpr Fixed fromCents(qint64 cents)
        requires(Places == 2)
    {
        return Fixed(cents);
    }
    // A stored value; the file database keeps money as binary doubles, so 158.33
    // arrives as 158.3299999... and is taken as the amount it stands for.
    static Fixed fromValue(const QVariant& value) { return Fixed(fixed::StoredUnits(value, Places)); }
    static Fixed fromText(QStringView text) { return Fixed(fixed::TextUnits(text, Places)); }
    static Fixed fromDouble(double value) { return Fixed(fixed::DoubleUnits(value, Places)); }
    // A text that reads as a number (exactly where it is decimal), else nullopt.
    static std::optional<Fixed> read(QStringView text)
    {
        const std::optional<qint64> units = fixed::ReadUnits(text, Places);
        return units ? std::optional<Fixed>(Fixed(*units)) : std::nullopt;
    }
    // A typed amount, refused (nullopt) when it is no amount of this many places.
    static std::optional<Fixed> parse(QStringView text, const fixed::TypedRule& rule = {})
    {
        const std::optional<qint64> units = fixed::ParseTyped(text, Places, rule);
        return units ? std::optional<Fixed>(Fixed(*units)) : std::nullopt;
    }

    constexpr qint64 units() const { return units_; }
    constexpr qint64 cents() const
        requires(Places == 2)
    {
        return units_;
    }
    double toDouble() const { return fixed::UnitsDouble(units_, Places); }
    // The value an amount is bound as in a statement: its exact decimal text,
    // which both engines take into a numeric column as the amount (a double
    // would lose the cents of an amount beyond fifteen digits on the server).
    QVariant toValue() const { return QVariant(toString()); }
    // Whether a column of binary doubles (the file database) keeps this amount.
    bool keptByDouble() const { return fixed::DoubleKeeps(units_, Places); }
    QString toString() const { return fixed::UnitsText(units_, Places, false); }
    QString toPlainString() const { return fixed::UnitsText(units_, Places, true); }

    // The same amount in another number of places, rounded where places are lost.
    template <int Other>
    Fixed<Other> rescaled() const
    {
        if constexpr (Other >= Places)
            return Fixed<Other>::fromUnits(units_ * fixed::PowerOfTen(Other - Places));
        else
            return Fixed<Other>::fromUnits(fixed::DivideRounded(units_, fixed::PowerOfTen(Places - Other)));
    }

    // This amount a number of times (a price times a quantity), to this many places.
    template <int Q>
    Fixed times(Fixed<Q> quantity) const
    {
        return Fixed(fixed::DivideRounded(__int128(units_) * quantity.units(), Fixed<Q>::scale));
    }
    // The same product to To places, rounded once (a three-place price times a
    // quantity, to the cent).
    template <int To, int Q>
    Fixed<To> timesTo(Fixed<Q> quantity) const
    {
        static_assert(Places + Q >= To, "a product has the places of its factors");
        return Fixed<To>::fromUnits(
            fixed::DivideRounded(__int128(units_) * quantity.units(), fixed::PowerOfTen(Places + Q - To)));
    }
    // part / whole of this amount (part and whole in any one unit), to this many
    // places; whole 0 gives 0.
    Fixed share(qint64 part, qint64 whole) const
    {
        return whole == 0 ? Fixed() : Fixed(fixed::DivideRounded(__int128(units_) * part, whole));
    }
    // This amount in pieces in proportion to weights (amounts of any one type
    // summing to whole): every piece its rounded share, the last the remainder,
    // so the pieces add up to the amount exactly.
    template <int W>
    std::vector<Fixed> sharedBy(const std::vector<Fixed<W>>& weights, Fixed<W> whole) const
    {
        std::vector<Fixed> pieces;
        pieces.reserve(weights.size());
        Fixed rest = *this;
        for (size_t k = 0; k < weights.size(); ++k) {
            pieces.push_back(k + 1 == weights.size() ? rest : share(weights[k].units(), whole.units()));
            rest -= pieces.back();
        }
        return pieces;
    }
    // (a x qa + b x qb) / (qa + qb): the average of two amounts weighted by their
    // quantities; a total quantity of 0 keeps a.
    template <int Q>
    static Fixed weightedAverage(Fixed a, Fixed<Q> qa, Fixed b, Fixed<Q> qb)
    {
        const __int128 total = __int128(qa.units()) + qb.units();
        if (total == 0)
            return a;
        return Fixed(fixed::DivideRounded(__int128(qa.units()) * a.units_ + __int128(qb.units()) * b.units_, total));
    }

    constexpr Fixed operator-() const { return Fixed(-units_); }
    constexpr Fixed operator+(Fixed o) const { return Fixed(units_ + o.units_); }
    constexpr Fixed operator-(Fixed o) const { return Fixed(units_ - o.units_); }
    constexpr Fixed& operator+=(Fixed o)
    {
        units_ += o.units_;
        return *this;
    }
    constexpr Fixed& operator-=(Fixed o)
    {
        units_ -= o.units_;
        return *this;
    }
    friend constexpr bool operator==(Fixed a, Fixed b) { return a.units_ == b.units_; }
    friend constexpr auto operator<=>(Fixed a, Fixed b) { return a.units_ <=> b.units_; }

private:
    explicit constexpr Fixed(qint64 units) : units_(units) {}
    qint64 units_ = 0;
};

// Money of the register and the stock (NUMERIC(18,2)), stock quantities
// (NUMERIC(18,4)) and a batch's goods-in price (three places).
using Money = Fixed<2>;
using Quantity = Fixed<4>;
using BatchPrice = Fixed<3>;

} // namespace temvora
