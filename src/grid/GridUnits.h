// Units of the grid and its printed pages. Column widths are in the grid's
// character units, row heights in points, page margins in twips (1/1440 inch).
// One character unit is 120 twips (6 pt): at that size every sheet of fixed layout
// (up to 89 units portrait, 129 landscape) fits an A4 page with its left margin.
#pragma once

namespace temvora {

// A length on the printed page, in twips.
struct Twips {
    double value = 0;

    constexpr Twips() = default;
    constexpr explicit Twips(double twips) : value(twips) {}

    static constexpr double PerInch = 1440.0;
    static constexpr double PerPoint = 20.0;
    static constexpr double PerCharUnit = 120.0;

    static constexpr Twips fromPoints(double points) { return Twips(points * PerPoint); }
    static constexpr Twips fromCharUnits(double units) { return Twips(units * PerCharUnit); }
    static constexpr Twips fromMillimetres(double mm) { return Twips(mm * PerInch / 25.4); }

    constexpr double points() const { return value / PerPoint; }
    constexpr double charUnits() const { return value / PerCharUnit; }
    // Device pixels at the given resolution (dots per inch).
    constexpr double pixels(double dpi) const { return value * dpi / PerInch; }

    constexpr Twips operator+(Twips o) const { return Twips(value + o.value); }
    constexpr Twips operator-(Twips o) const { return Twips(value - o.value); }
    constexpr Twips& operator+=(Twips o) { value += o.value; return *this; }
    constexpr auto operator<=>(const Twips&) const = default;
};

} // namespace temvora
