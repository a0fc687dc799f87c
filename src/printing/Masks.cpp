/*
 * Formats numbers by picture masks and reads them back. parsePicture splits a mask into prefix,
 * digit rules and suffix, and fixedText rounds the value as decimal text. formatMask trims and
 * pads that text to the picture, groups it with dots and writes a comma as the point, and
 * parseMasked undoes the separators.
 */
#include "Masks.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

bool isPlaceholder(QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('#'); }

struct Picture {
    QString prefix;
    QString suffix;
    bool grouping = false;
    int minIntegerDigits = 0;
    int decimals = 0;         // placeholders after the point
    int requiredDecimals = 0; // up to the last "0" after the point
};

Picture parsePicture(const QString &mask)
{
    Picture p;
    int first = -1;
    int last = -1;
    for (int i = 0; i < mask.size(); ++i) {
        if (isPlaceholder(mask.at(i))) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0) {
        p.prefix = mask;
        return p;
    }
    // A point or comma right before the first placeholder belongs to the digits.
    while (first > 0 && (mask.at(first - 1) == QLatin1Char('.') || mask.at(first - 1) == QLatin1Char(',')))
        --first;
    p.prefix = mask.left(first);
    p.suffix = mask.mid(last + 1);

    bool afterPoint = false;
    for (int i = first; i <= last; ++i) {
        const QChar c = mask.at(i);
        if (c == QLatin1Char('.')) {
            afterPoint = true;
        } else if (c == QLatin1Char(',')) {
            p.grouping = true;
        } else if (isPlaceholder(c)) {
            if (afterPoint) {
                ++p.decimals;
                // requiredDecimals marks the position of the last "0": "#.0#" gives decimals 2 and
                // requiredDecimals 1.
                if (c == QLatin1Char('0'))
                    p.requiredDecimals = p.decimals;
            } else if (c == QLatin1Char('0')) {
                ++p.minIntegerDigits;
            }
        }
    }
    return p;
}

QString grouped(const QString &digits)
{
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        // A dot goes wherever the remaining digits number a multiple of three, so "1234567"
        // becomes 1.234.567.
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char('.');
        out += digits.at(i);
    }
    return out;
}

} // namespace

QString fixedText(double value, int decimals)
{
    // The shortest text that reads back as the value: 1.005 stays 1.005
    // instead of its binary neighbour 1.00499..., so its half rounds up.
    QString digits = QString::number(std::fabs(value), 'f', QLocale::FloatingPointShortest);
    qsizetype point = digits.indexOf(QLatin1Char('.'));
    if (point < 0) {
        point = digits.size();
        digits += QLatin1Char('.');
    }
    digits += QString(decimals + 1, QLatin1Char('0'));

    // Rounding looks only at the first dropped digit. The appended zeros guarantee that this digit
    // exists.
    const bool roundUp = digits.at(point + 1 + decimals) >= QLatin1Char('5');
    digits.truncate(point + 1 + decimals);
    if (roundUp) {
        qsizetype i = digits.size() - 1;
        for (; i >= 0; --i) {
            if (digits.at(i) == QLatin1Char('.'))
                continue;
            // The carry runs left across nines and skips the point. A carry out of the first digit
            // prepends 1, so 9.995 at two decimals gives 10.00.
            if (digits.at(i) == QLatin1Char('9')) {
                digits[i] = QLatin1Char('0');
            } else {
                digits[i] = QChar(digits.at(i).unicode() + 1);
                break;
            }
        }
        if (i < 0)
            digits.prepend(QLatin1Char('1'));
    }
    if (decimals == 0)
        digits.chop(1);
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

QString formatMask(double value, const QString &mask)
{
    const Picture p = parsePicture(mask);

    // The sign is dropped here and put back in front of the prefix at the end.
    const QString fixed = fixedText(std::fabs(value), p.decimals);

    const qsizetype point = fixed.indexOf(QLatin1Char('.'));
    QString integer = point < 0 ? fixed : fixed.left(point);
    QString fraction = point < 0 ? QString() : fixed.mid(point + 1);

    // Leading zeros go, and a zero integer vanishes when the mask has no "0" before the point. So
    // 0.5 with "##,###.00" gives ",50".
    while (integer.size() > 1 && integer.startsWith(QLatin1Char('0')))
        integer.remove(0, 1);
    if (integer == QLatin1String("0") && p.minIntegerDigits == 0)
        integer.clear();
    while (integer.size() < p.minIntegerDigits)
        integer.prepend(QLatin1Char('0'));
    // Trailing zeros are dropped only beyond the last required "0".
    while (fraction.size() > p.requiredDecimals && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);

    QString text = p.prefix + (p.grouping ? grouped(integer) : integer);
    if (!fraction.isEmpty())
        text += QLatin1Char(',') + fraction;
    text += p.suffix;

    // The minus is written only when some digit of the rounded text is non-zero, so -0.001 at two
    // decimals shows no sign.
    const bool negative = value < 0 && std::any_of(fixed.begin(), fixed.end(), [](QChar c) {
                              return c >= QLatin1Char('1') && c <= QLatin1Char('9');
                          });
    return negative ? QLatin1Char('-') + text : text;
}

double parseMasked(const QString &text, bool *ok)
{
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit() || c == QLatin1Char('-'))
            digits += c;
        else if (c == QLatin1Char(','))
            digits += QLatin1Char('.');
    }
    // Dots are skipped as thousands separators. A leading comma becomes "0.", so ",50" reads 0.5.
    if (digits.startsWith(QLatin1Char('.')))
        digits.prepend(QLatin1Char('0'));
    return digits.toDouble(ok);
}

QString shortDateText(const QDate &date) { return date.toString(QStringLiteral("dd/MM/yyyy")); }

QString dateTimeText(const QDateTime &dateTime) { return dateTime.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")); }
