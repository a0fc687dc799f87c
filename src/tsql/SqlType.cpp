/*
 * Derives SQL Server value types. fromDeclared reads a catalogue's declared type text, including
 * names carrying the translator's realSuffix, into a kind with precision and scale. arithmetic
 * gives the result type of a binary operator, using asDecimal to bring integer kinds under the
 * decimal rules, and throws SQL Server's invalid operand error, worded with name and operatorName,
 * where SQL Server refuses the operands. Decimal results follow precision and scale formulas, and
 * capped keeps them within SqlDecimal::maxPrecision.
 */
#include "SqlType.h"

#include "SqlDecimal.h"
#include "SqlServerErrors.h"
#include "SqlTranslator.h"

#include <QStringList>

// Example: " Decimal(10, 2)" lowercases to decimal with arguments 10 and 2; a plain decimal takes
// the defaults 18 and 0; varchar(max) gives text width 0, as does a non-numeric argument.
// Arguments are cut off before realSuffix is chopped, since the translator writes the suffix ahead
// of the parentheses, as in decimal_real(10,2).
SqlType SqlType::fromDeclared(const QString &declared)
{
    QString type = declared.trimmed().toLower();
    QList<int> args;
    const qsizetype open = type.indexOf(QLatin1Char('('));
    if (open >= 0) {
        const qsizetype close = type.indexOf(QLatin1Char(')'), open);
        for (const QString &a : type.mid(open + 1, close - open - 1).split(QLatin1Char(',')))
            args << (a.trimmed() == QLatin1String("max") ? 0 : a.trimmed().toInt());
        type.truncate(open);
    }
    type = type.trimmed();
    if (type.endsWith(QLatin1String(SqlTranslator::realSuffix)))
        type.chop(qsizetype(qstrlen(SqlTranslator::realSuffix)));
    if (type == QLatin1String("bit"))
        return {Bit, 1, 0};
    if (type == QLatin1String("bigint"))
        return {BigInt, 19, 0};
    if (type == QLatin1String("int") || type == QLatin1String("integer") || type == QLatin1String("smallint")
        || type == QLatin1String("tinyint"))
        return integer();
    if (type == QLatin1String("decimal") || type == QLatin1String("numeric"))
        return decimal(args.value(0, 18), args.value(1, 0));
    if (type == QLatin1String("money"))
        return decimal(19, 4);
    if (type == QLatin1String("smallmoney"))
        return decimal(10, 4);
    if (type == QLatin1String("float") || type == QLatin1String("real") || type == QLatin1String("double"))
        return {Float, 53, 0};
    if (type == QLatin1String("datetime") || type == QLatin1String("smalldatetime")
        || type == QLatin1String("datetime2"))
        return dateTime();
    if (type == QLatin1String("date"))
        return {Date, 0, 0};
    // Any name ending in char or text, such as nvarchar or ntext, is text.
    if (type.endsWith(QLatin1String("char")) || type.endsWith(QLatin1String("text")))
        return text(args.value(0, 0));
    return unknown();
}

// Turns integer kinds into the decimals that hold their range, so an int beside a decimal follows
// the decimal rules as decimal(10,0).
SqlType SqlType::asDecimal() const
{
    switch (kind) {
    case Int:
        return decimal(10, 0);
    case BigInt:
        return decimal(19, 0);
    case Bit:
        return decimal(1, 0);
    default:
        return *this;
    }
}

// These names appear in invalid operand errors; decimal shows as numeric and text as varchar.
QString SqlType::name() const
{
    switch (kind) {
    case Int:
        return QStringLiteral("int");
    case BigInt:
        return QStringLiteral("bigint");
    case Bit:
        return QStringLiteral("bit");
    case Decimal:
        return QStringLiteral("numeric");
    case Float:
        return QStringLiteral("float");
    case Text:
        return QStringLiteral("varchar");
    case DateTime:
        return QStringLiteral("datetime");
    case Date:
        return QStringLiteral("date");
    case Unknown:
        break;
    }
    return QStringLiteral("unknown");
}

namespace {

// Any operator other than + - * / is named modulo.
QString operatorName(QChar op)
{
    switch (op.unicode()) {
    case '+':
        return QStringLiteral("add");
    case '-':
        return QStringLiteral("subtract");
    case '*':
        return QStringLiteral("multiply");
    case '/':
        return QStringLiteral("divide");
    default:
        return QStringLiteral("modulo");
    }
}

// Precision above 38 gives up scale, keeping the integral part whole.
SqlType capped(int precision, int scale)
{
    if (precision <= SqlDecimal::maxPrecision)
        return SqlType::decimal(precision, scale);
    const int integral = precision - scale;
    if (integral < 32)
        scale = qMin(scale, SqlDecimal::maxPrecision - integral);
    else if (scale > 6)
        scale = 6;
    return SqlType::decimal(SqlDecimal::maxPrecision, scale);
}

} // namespace

SqlType SqlType::arithmetic(QChar op, const SqlType &a, const SqlType &b)
{
    if (!a.isKnown() || !b.isKnown())
        return unknown();
    // With a date on either side, only + and - with a number or another date are allowed, in
    // either order, and the result is datetime; anything else throws naming the date side.
    const bool dateA = a.kind == DateTime || a.kind == Date, dateB = b.kind == DateTime || b.kind == Date;
    if (dateA || dateB) {
        // datetime +/- a number of days (or a datetime) is a datetime.
        const bool fits =
            (op == QLatin1Char('+') || op == QLatin1Char('-')) && (dateA ? (b.isNumber() || dateB) : a.isNumber());
        if (!fits)
            throw SqlServerErrors::invalidOperand((dateA ? a : b).name(), operatorName(op));
        return dateTime();
    }
    // text + text concatenates to a text of no given width; any other operator on two texts
    // throws.
    if (a.kind == Text && b.kind == Text) {
        if (op != QLatin1Char('+'))
            throw SqlServerErrors::invalidOperand(a.name(), operatorName(op));
        return text();
    }
    // A text beside a number is converted to the number's type at run time.
    if (a.kind == Text || b.kind == Text)
        return unknown();
    if (a.kind == Float || b.kind == Float)
        return {Float, 53, 0};
    // With no decimal and no float the result is int unless either side is bigint.
    if (a.kind != Decimal && b.kind != Decimal)
        return (a.kind == BigInt || b.kind == BigInt) ? SqlType{BigInt, 19, 0} : integer();
    // Examples with decimal(10,2) and decimal(5,4): + gives scale 4 and precision 4 + 8 + 1 = 13;
    // * gives (16, 6); / gives scale max(6, 8) = 8 and precision 8 + 4 + 8 = 20; % gives (min(8,
    // 1) + 4, 4) = (5, 4).
    const SqlType x = a.asDecimal(), y = b.asDecimal();
    const int p1 = x.precision, s1 = x.scale, p2 = y.precision, s2 = y.scale;
    switch (op.unicode()) {
    case '+':
    case '-': {
        const int scale = qMax(s1, s2);
        return capped(scale + qMax(p1 - s1, p2 - s2) + 1, scale);
    }
    case '*':
        return capped(p1 + p2 + 1, s1 + s2);
    case '/': {
        const int scale = qMax(6, s1 + p2 + 1);
        return capped(p1 - s1 + s2 + scale, scale);
    }
    default:
        return capped(qMin(p1 - s1, p2 - s2) + qMax(s1, s2), qMax(s1, s2));
    }
}
