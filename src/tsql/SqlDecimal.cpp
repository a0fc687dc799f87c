/*
 * Holds a fixed-point decimal as a sign, an unsigned Digits magnitude and a scale, meaning
 * magnitude / 10^scale, with 10^38 as the bound checked for SQL Server's 38-digit numeric. parse
 * reads text, and with exponents also the shortest text std::to_chars gives for a double.
 * Arithmetic aligns scales through rescaled, which rounds half away from zero, and throws
 * arithmeticOverflow("numeric") when a magnitude would pass the bound. Results go out as text,
 * double or long long.
 */
#include "SqlDecimal.h"

#include "SqlServerErrors.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

using Digits = SqlDecimal::Digits;

Digits powerOfTen(int n)
{
    Digits p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// 10^38: the largest decimal SQL Server holds has 38 digits.
const Digits limit = powerOfTen(SqlDecimal::maxPrecision);

Digits scaledUp(Digits digits, int by)
{
    for (int i = 0; i < by && digits != 0; ++i) {
        // A magnitude of 10^37 or more would reach 10^38 when multiplied by 10, so for example
        // 10^37 scaled up by 1 throws. A zero ends the loop early and widens to any scale.
        if (digits >= limit / 10)
            throw SqlServerErrors::arithmeticOverflow(QStringLiteral("numeric"));
        digits *= 10;
    }
    return digits;
}

QString digitText(Digits digits)
{
    if (digits == 0)
        return QStringLiteral("0");
    // Prepends the least significant digit first.
    QString text;
    while (digits != 0) {
        text.prepend(QLatin1Char(char('0' + int(digits % 10))));
        digits /= 10;
    }
    return text;
}

} // namespace

SqlDecimal SqlDecimal::fromInteger(long long value)
{
    const bool negative = value < 0;
    // Negating value+1 and adding 1 back avoids overflowing on the most negative long long:
    // -9223372036854775808 becomes 9223372036854775807 + 1.
    const Digits digits = negative ? Digits(-(value + 1)) + 1 : Digits(value);
    return SqlDecimal(negative, digits, 0);
}

SqlDecimal SqlDecimal::fromDouble(double value)
{
    if (!std::isfinite(value))
        throw SqlServerErrors::arithmeticOverflow(QStringLiteral("numeric"));
    char buffer[64];
    // to_chars gives the shortest text that reads back as the same double, for example "0.1" or
    // "1e+20", which parse then reads with exponents allowed.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    const auto parsed = parse(QString::fromLatin1(buffer, int(result.ptr - buffer)), true);
    if (!parsed)
        throw SqlServerErrors::arithmeticOverflow(QStringLiteral("numeric"));
    return *parsed;
}

std::optional<SqlDecimal> SqlDecimal::fromText(QStringView text) { return parse(text, false); }

std::optional<SqlDecimal> SqlDecimal::parse(QStringView text, bool allowExponent)
{
    text = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        negative = text.at(i++) == QLatin1Char('-');
    Digits digits = 0;
    int scale = 0;
    int significant = 0;
    bool anyDigit = false;
    bool afterPoint = false;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Only the first '.' is accepted; a second one ends the digits and the text is rejected
        // below.
        if (c == QLatin1Char('.') && !afterPoint) {
            afterPoint = true;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        anyDigit = true;
        // Leading zeros are not significant: "0.000123" counts 3, while trailing zeros count.
        if (digits != 0 || c != QLatin1Char('0'))
            ++significant;
        if (significant > maxPrecision)
            return std::nullopt;
        digits = digits * 10 + Digits(c.unicode() - '0');
        if (afterPoint)
            ++scale;
    }
    if (!anyDigit)
        return std::nullopt;
    if (i < text.size() && allowExponent && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        bool ok = false;
        // The whole rest must be an integer, its sign included; "1e+20" gives exponent 20.
        const int exponent = text.mid(i + 1).toInt(&ok);
        if (!ok)
            return std::nullopt;
        i = text.size();
        scale -= exponent;
        // A negative scale moves into the magnitude: "1e+20" becomes digits 10^20 at scale 0, or
        // throws past 10^38.
        if (scale < 0) {
            digits = scaledUp(digits, -scale);
            scale = 0;
        }
        // More than 38 fractional digits, as in 1e-40, reads as zero at scale 0.
        if (scale > maxPrecision)
            return SqlDecimal(negative, 0, 0).rescaled(0);
    }
    // Trailing text such as "12abc" rejects the whole input, while "5." reads as 5.
    if (i != text.size())
        return std::nullopt;
    return SqlDecimal(negative, digits, scale);
}

int SqlDecimal::integralDigits() const
{
    // Counts the digits of the whole part: 123.45 gives 3, and 0.5 gives 0.
    Digits whole = m_digits / powerOfTen(m_scale);
    int n = 0;
    while (whole != 0) {
        ++n;
        whole /= 10;
    }
    return n;
}

SqlDecimal SqlDecimal::rescaled(int scale, bool truncate) const
{
    if (scale >= m_scale)
        return SqlDecimal(m_negative, scaledUp(m_digits, scale - m_scale), scale);
    const Digits divisor = powerOfTen(m_scale - scale);
    Digits kept = m_digits / divisor;
    const Digits dropped = m_digits % divisor;
    // Rounds half away from zero on the magnitude: 1.25 at scale 1 becomes 1.3, and -1.25 becomes
    // -1.3. With truncate the dropped digits are simply lost.
    if (!truncate && dropped * 2 >= divisor)
        ++kept;
    return SqlDecimal(m_negative, kept, scale);
}

SqlDecimal SqlDecimal::operator-() const { return SqlDecimal(!m_negative, m_digits, m_scale); }

void SqlDecimal::align(SqlDecimal &a, SqlDecimal &b)
{
    // Both operands go to the larger scale, which can throw when widening one of them overflows.
    const int scale = qMax(a.m_scale, b.m_scale);
    a = a.rescaled(scale);
    b = b.rescaled(scale);
}

SqlDecimal SqlDecimal::add(const SqlDecimal &x, const SqlDecimal &y)
{
    SqlDecimal a = x, b = y;
    align(a, b);
    // With differing signs the smaller magnitude is subtracted from the larger, which also gives
    // the sign: 1.5 + -2.25 aligns to 150 and 225, giving -0.75.
    if (a.isNegative() == b.isNegative()) {
        const Digits sum = a.m_digits + b.m_digits;
        if (sum >= limit)
            throw SqlServerErrors::arithmeticOverflow(QStringLiteral("numeric"));
        return SqlDecimal(a.isNegative(), sum, a.m_scale);
    }
    if (a.m_digits >= b.m_digits)
        return SqlDecimal(a.isNegative(), a.m_digits - b.m_digits, a.m_scale);
    return SqlDecimal(b.isNegative(), b.m_digits - a.m_digits, a.m_scale);
}

SqlDecimal SqlDecimal::multiply(const SqlDecimal &a, const SqlDecimal &b)
{
    if (a.m_digits == 0 || b.m_digits == 0)
        return SqlDecimal(false, 0, a.m_scale + b.m_scale);
    // The maximum magnitude divided by b's magnitude bounds a so that the product cannot wrap
    // around.
    if (a.m_digits > (~Digits(0)) / b.m_digits)
        throw SqlServerErrors::arithmeticOverflow(QStringLiteral("numeric"));
    Digits product = a.m_digits * b.m_digits;
    int scale = a.m_scale + b.m_scale;
    // Digits beyond 38 are fractional ones SQL Server drops as well.
    while (product >= limit && scale > 0) {
        // Drops one fractional digit at a time, rounding half up, until the product is below
        // 10^38.
        product = (product + 5) / 10;
        --scale;
    }
    // With no fraction left to drop, the whole part itself has too many digits.
    if (product >= limit)
        throw SqlServerErrors::arithmeticOverflow(QStringLiteral("numeric"));
    return SqlDecimal(a.isNegative() != b.isNegative(), product, scale);
}

SqlDecimal SqlDecimal::divide(const SqlDecimal &a, const SqlDecimal &b, int scale)
{
    // a/b = (A / 10^sa) / (B / 10^sb): long division of A*10^sb by B, one
    // decimal digit at a time, so no intermediate exceeds 10 * B.
    Digits divisor = b.m_digits;
    Digits numerator = a.m_digits;
    // Example: 1 / 3 at scale 2 gives shift 2; quotient 0 and rest 1 become 3 and then 33, so
    // 0.33, truncated. A negative shift instead drops digits from the numerator.
    int shift = b.m_scale - a.m_scale + scale; // decimal digits still to bring down
    while (shift < 0) {
        numerator /= 10;
        ++shift;
    }
    Digits quotient = numerator / divisor;
    Digits rest = numerator % divisor;
    for (int i = 0; i < shift; ++i) {
        // Checked before multiplying by 10, so the quotient cannot pass the bound unnoticed.
        if (quotient > limit / 10)
            throw SqlServerErrors::arithmeticOverflow(QStringLiteral("numeric"));
        // rest < divisor < 10^38, so rest * 10 fits in 128 bits.
        rest *= 10;
        quotient = quotient * 10 + rest / divisor;
        rest %= divisor;
    }
    return SqlDecimal(a.isNegative() != b.isNegative(), quotient, scale);
}

SqlDecimal SqlDecimal::remainder(const SqlDecimal &x, const SqlDecimal &y)
{
    SqlDecimal a = x, b = y;
    align(a, b);
    // The result takes the sign of the dividend: -7 % 3 gives -1.
    return SqlDecimal(a.isNegative(), a.m_digits % b.m_digits, a.m_scale);
}

QString SqlDecimal::toString() const
{
    QString digits = digitText(m_digits);
    if (m_scale > 0) {
        // Pads zeros so a digit precedes the point: 5 at scale 3 becomes "0005", then "0.005".
        if (digits.size() <= m_scale)
            digits.prepend(QString(m_scale - digits.size() + 1, QLatin1Char('0')));
        digits.insert(digits.size() - m_scale, QLatin1Char('.'));
    }
    return isNegative() ? QLatin1Char('-') + digits : digits;
}

double SqlDecimal::toDouble() const
{
    // strtod rounds the exact text correctly; arithmetic on doubles would not.
    return std::strtod(toString().toLatin1().constData(), nullptr);
}

std::optional<long long> SqlDecimal::toInteger() const
{
    // The fraction is truncated toward zero: -2.7 gives -2.
    const Digits whole = m_digits / powerOfTen(m_scale);
    // A magnitude of 2^63 is allowed only for negatives.
    if (whole > Digits(9223372036854775807ULL) + (isNegative() ? 1 : 0))
        return std::nullopt;
    if (isNegative())
        return whole == Digits(9223372036854775807ULL) + 1 ? (-9223372036854775807LL - 1) : -(long long)whole;
    return (long long)whole;
}
