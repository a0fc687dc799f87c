/*
 * Builds TsqlError values that carry SQL Server's own wording and error number, so a failure in
 * the embedded store reads like the server's. Each factory fills its message template with the
 * names or values it is given and passes the text to make, which appends the number. unsupported
 * is the exception: it goes straight to TsqlError and carries no number, since no server error
 * corresponds to it.
 */
#pragma once

#include "TsqlError.h"

// The errors the embedded store raises where SQL Server raises them, with
// SQL Server's words and numbers, so that a message reads the same on both.
namespace SqlServerErrors {

// The number follows the text in parentheses, e.g. make(8134, "Divide by zero error encountered.")
// gives "Divide by zero error encountered. (SQL Server error 8134)".
inline TsqlError make(int number, const QString &text)
{
    return TsqlError(QStringLiteral("%1 (SQL Server error %2)").arg(text).arg(number));
}

inline TsqlError divideByZero() { return make(8134, QStringLiteral("Divide by zero error encountered.")); }

inline TsqlError arithmeticOverflow(const QString &type)
{
    return make(8115, QStringLiteral("Arithmetic overflow error converting expression to data type %1.").arg(type));
}

// The arguments fill the template in the order from, value, to, e.g. conversionFailed("abc",
// "varchar", "int") gives "Conversion failed when converting the varchar value 'abc' to data type
// int." plus the number 245.
inline TsqlError conversionFailed(const QString &value, const QString &from, const QString &to)
{
    return make(
        245,
        QStringLiteral("Conversion failed when converting the %1 value '%2' to data type %3.").arg(from, value, to));
}

inline TsqlError numericConversion(const QString &from)
{
    return make(8114, QStringLiteral("Error converting data type %1 to numeric.").arg(from));
}

inline TsqlError dateConversion()
{
    return make(241, QStringLiteral("Conversion failed when converting date and/or time from character string."));
}

inline TsqlError dateOutOfRange()
{
    return make(242, QStringLiteral("The conversion of a varchar data type to a datetime data type resulted in an "
                                    "out-of-range value."));
}

// Same wording as the error varchar_fits raises through sqlite3_result_error, except that this one
// has the "(SQL Server error 2628)" suffix.
inline TsqlError truncated(const QString &table, const QString &column)
{
    return make(
        2628,
        QStringLiteral("String or binary data would be truncated in table '%1', column '%2'.").arg(table, column));
}

inline TsqlError invalidOperand(const QString &type, const QString &op)
{
    return make(8117, QStringLiteral("Operand data type %1 is invalid for %2 operator.").arg(type, op));
}

inline TsqlError explicitIdentity(const QString &table)
{
    return make(544, QStringLiteral("Cannot insert explicit value for identity column in table '%1' when "
                                    "IDENTITY_INSERT is set to OFF.")
                         .arg(table));
}

inline TsqlError noIdentity(const QString &table)
{
    return make(
        8106,
        QStringLiteral("Table '%1' does not have the identity property. Cannot perform SET operation.").arg(table));
}

// The first argument names the table that already has IDENTITY_INSERT on, the second the table the
// new SET asked for.
inline TsqlError identityInsertAlreadyOn(const QString &on, const QString &table)
{
    return make(8107, QStringLiteral("IDENTITY_INSERT is already ON for table '%1'. Cannot perform SET operation for "
                                     "table '%2'.")
                          .arg(on, table));
}

// What the embedded store does not do: named, never answered differently.
inline TsqlError unsupported(const QString &construct)
{
    return TsqlError(QStringLiteral("The embedded store does not support %1.").arg(construct));
}

} // namespace SqlServerErrors
