#pragma once

#include <QString>

// A SQL Server data type as the embedded store reasons about it: enough to
// pick the conversion on write and the result type of arithmetic.
struct SqlType {
    enum Kind { Unknown, Int, BigInt, Bit, Decimal, Float, Text, DateTime, Date };
    Kind kind = Unknown;
    int precision = 0; // decimal precision; text width (0: no width)
    int scale = 0;

    static SqlType unknown() { return {}; }
    static SqlType integer() { return {Int, 10, 0}; }
    static SqlType decimal(int p, int s) { return {Decimal, p, s}; }
    static SqlType text(int width = 0) { return {Text, width, 0}; }
    static SqlType dateTime() { return {DateTime, 0, 0}; }

    // From a declared column type or a Cast target: "decimal_real(18,2)",
    // "varchar(5)", "int", "datetime"; Unknown for anything else.
    static SqlType fromDeclared(const QString &declared);

    bool isKnown() const { return kind != Unknown; }
    bool isExactNumber() const { return kind == Int || kind == BigInt || kind == Bit || kind == Decimal; }
    bool isNumber() const { return isExactNumber() || kind == Float; }
    // An exact number as the decimal SQL Server widens it to in arithmetic.
    SqlType asDecimal() const;
    QString name() const; // SQL Server's name, for messages

    // Result type of a op b (+ - * / %) by SQL Server's rules; throws
    // SQL Server's error for operands the operator refuses.
    static SqlType arithmetic(QChar op, const SqlType &a, const SqlType &b);
};
