#pragma once

#include <QString>

#include <optional>

// An exact decimal number of up to 38 digits, as SQL Server's decimal(p,s):
// the embedded store does its decimal arithmetic and sums with it, so that
// no binary floating-point noise reaches a result.
class SqlDecimal {
public:
    using Digits = unsigned __int128;
    static constexpr int maxPrecision = 38;

    SqlDecimal() = default;
    static SqlDecimal fromInteger(long long value);
    // The shortest decimal text that reads back as this double: a decimal
    // column's value, stored as the double nearest to it, is recovered exactly.
    static SqlDecimal fromDouble(double value);
    // [blanks][+|-]digits[.digits][blanks]; nullopt when it is no number.
    static std::optional<SqlDecimal> fromText(QStringView text);

    bool isNegative() const { return m_negative && m_digits != 0; }
    int scale() const { return m_scale; }
    int integralDigits() const; // digits left of the point, 0 for 0.x

    // Rounds half away from zero (SQL Server's rounding) or truncates to scale.
    SqlDecimal rescaled(int scale, bool truncate = false) const;

    SqlDecimal operator-() const;
    static SqlDecimal add(const SqlDecimal &a, const SqlDecimal &b);
    static SqlDecimal multiply(const SqlDecimal &a, const SqlDecimal &b);
    // The quotient truncated to scale digits; b must not be zero.
    static SqlDecimal divide(const SqlDecimal &a, const SqlDecimal &b, int scale);
    // The remainder with the sign of a, as SQL Server's %.
    static SqlDecimal remainder(const SqlDecimal &a, const SqlDecimal &b);
    bool isZero() const { return m_digits == 0; }

    QString toString() const; // all scale digits kept: 2.50
    double toDouble() const;  // the double nearest to the exact value
    // Whole part, truncated toward zero; nullopt when it does not fit 64 bits.
    std::optional<long long> toInteger() const;

private:
    SqlDecimal(bool negative, Digits digits, int scale) : m_negative(negative), m_digits(digits), m_scale(scale) {}
    static std::optional<SqlDecimal> parse(QStringView text, bool allowExponent);
    static void align(SqlDecimal &a, SqlDecimal &b);

    bool m_negative = false;
    Digits m_digits = 0;
    int m_scale = 0;
};
