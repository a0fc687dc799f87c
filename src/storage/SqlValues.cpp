/*
 * Checks that spliced values are whole decimal numbers and throws DbError naming the field
 * otherwise; valid input comes back unchanged.
 */
#include "SqlValues.h"

#include "DbError.h"

#include <QStringList>

namespace SqlValues {

static bool isWhole(const QString &v)
{
    // A lone "-" keeps start at 0 and fails on its own sign. At most 18 digits always fits a
    // signed 64-bit integer.
    int start = (v.startsWith(QLatin1Char('-')) && v.size() > 1) ? 1 : 0;
    if (v.size() - start == 0 || v.size() - start > 18)
        return false;
    for (int i = start; i < v.size(); ++i) {
        if (!v.at(i).isDigit() || v.at(i).unicode() > 127)
            return false;
    }
    return true;
}

QString wholeNumber(const QString &value, const QString &what)
{
    if (!isWhole(value))
        throw DbError(QStringLiteral("Valor inválido para %1: '%2' (esperado um número inteiro).").arg(what, value));
    return value;
}

QString numberList(const QString &value, const QString &what)
{
    // Each part is checked as it stands: "1,,2", "1, 2" and an empty value all throw.
    const auto parts = value.split(QLatin1Char(','));
    for (const QString &p : parts)
        wholeNumber(p, what);
    return value;
}

} // namespace SqlValues
