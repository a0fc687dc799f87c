/*
 * Registers the SQLite functions that translated T-SQL calls for casts, arithmetic, DATEADD and
 * DATEDIFF, each following SQL Server's typing, rounding and errors. Each call carries the target
 * or operand type as kind, precision and scale arguments, plus the session's DATEFORMAT as text.
 * convert dispatches on the target kind to the to* helpers, and arithmetic picks integer, decimal,
 * float, date or text rules from the declared type, or from the runtime storage classes when that
 * type is unknown. Dates travel as stored text, and decimals as doubles after exact SqlDecimal
 * work.
 */
#include "SqlDates.h"
#include "SqlRuntime.h"
#include "SqlServerErrors.h"
#include "SqlType.h"
#include "SqliteArgs.h"

#include <charconv>
#include <cmath>
#include <limits>

using SqliteArgs::guarded;
using SqliteArgs::resultText;

namespace {

// The kind travels as the integer value of the SqlType::Kind enumerator.
SqlType::Kind kindArg(sqlite3_value *v) { return SqlType::Kind(sqlite3_value_int(v)); }

SqlDates::Order orderArg(sqlite3_value *v)
{
    // An unrecognised order name falls back to mdy.
    return SqlDates::orderNamed(SqliteArgs::text(v)).value_or(SqlDates::Order::mdy);
}

// DateDiff reads a text argument as datetime2.
SqlDates::Order datetime2Order(sqlite3_value *v, SqlDates::Order order)
{
    return sqlite3_value_type(v) == SQLITE_TEXT ? SqlDates::datetime2Order(SqliteArgs::text(v), order) : order;
}

// Names the source type for SQL Server's error text, judged from the storage class.
QString sourceName(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QStringLiteral("int");
    case SQLITE_FLOAT:
        return QStringLiteral("numeric");
    default:
        return QStringLiteral("varchar");
    }
}

QString shortest(double value)
{
    char buffer[64];
    // to_chars with no format gives the shortest text that reads back as the same double, so 0.1
    // prints as '0.1'.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return QString::fromLatin1(buffer, int(end - buffer));
}

long long toInteger(sqlite3_value *v, const SqlType &target)
{
    long long value = 0;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        value = sqlite3_value_int64(v);
        break;
    case SQLITE_FLOAT: {
        // Fractions are cut toward zero, so 2.9 becomes 2 and -2.9 becomes -2.
        const double d = std::trunc(sqlite3_value_double(v));
        // The bound keeps the value inside long long's range before the cast; NaN fails both
        // comparisons and is reported as overflow too.
        if (!(d >= -9.2e18 && d <= 9.2e18))
            throw SqlServerErrors::arithmeticOverflow(target.name());
        value = (long long)d;
        break;
    }
    default: {
        const QString text = SqliteArgs::text(v).trimmed();
        if (text.isEmpty())
            return 0; // SQL Server reads '' as 0
        bool ok = false;
        value = text.toLongLong(&ok);
        if (!ok)
            throw SqlServerErrors::conversionFailed(SqliteArgs::text(v), QStringLiteral("varchar"), target.name());
    }
    }
    // Only Int checks the 32-bit range: '3000000000' overflows as int but passes as bigint.
    if (target.kind == SqlType::Int
        && (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()))
        throw SqlServerErrors::arithmeticOverflow(target.name());
    return value;
}

int toBit(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return sqlite3_value_int64(v) != 0;
    case SQLITE_FLOAT:
        return sqlite3_value_double(v) != 0.0;
    default: {
        const QString text = SqliteArgs::text(v).trimmed();
        // Accepts 'true' and 'false' in any case, blank, or an integer text; '2' gives 1 and 'yes'
        // fails.
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return 1;
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || text.isEmpty())
            return 0;
        bool ok = false;
        const long long n = text.toLongLong(&ok);
        if (!ok)
            throw SqlServerErrors::conversionFailed(SqliteArgs::text(v), QStringLiteral("varchar"),
                                                    QStringLiteral("bit"));
        return n != 0;
    }
    }
}

SqlDecimal toDecimal(sqlite3_value *v, const SqlType &target)
{
    const auto value = SqliteArgs::decimal(v);
    if (!value)
        throw SqlServerErrors::numericConversion(sourceName(v));
    // Rounds to the target scale first and then checks the integral digits: 123.456 into
    // decimal(5,2) becomes 123.46, whose three integral digits fit the 3 allowed.
    const SqlDecimal rounded = value->rescaled(target.scale);
    if (rounded.integralDigits() > target.precision - target.scale)
        throw SqlServerErrors::make(
            8115, QStringLiteral("Arithmetic overflow error converting %1 to data type numeric.").arg(sourceName(v)));
    return rounded;
}

QDateTime toDateTime(sqlite3_value *v, SqlDates::Order order)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        // Numbers are read as a day count through SqlDates::fromDays.
        return SqlDates::fromDays(sqlite3_value_double(v));
    default: {
        // The text is read under the given DATEFORMAT; a reading out of range and a text that is
        // no date raise different errors.
        const SqlDates::Reading reading = SqlDates::read(SqliteArgs::text(v), order, true);
        if (reading.status == SqlDates::Reading::OutOfRange)
            throw SqlServerErrors::dateOutOfRange();
        if (reading.status == SqlDates::Reading::NoDate)
            throw SqlServerErrors::dateConversion();
        return reading.value;
    }
    }
}

QString toText(sqlite3_value *v, SqlType::Kind sourceKind, int sourceScale, int style)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        // A decimal shows all the digits of its scale: 2.50, not 2.5.
        if (sourceKind == SqlType::Decimal)
            return SqlDecimal::fromDouble(sqlite3_value_double(v)).rescaled(sourceScale).toString();
        return shortest(sqlite3_value_double(v));
    default:
        // Stored date text is formatted with the CONVERT style, or 0 when none was given; text
        // that is not a stored date passes unchanged.
        if (sourceKind == SqlType::DateTime || sourceKind == SqlType::Date) {
            const QDateTime when = SqlDates::fromStored(SqliteArgs::text(v));
            if (when.isValid())
                return SqlDates::withStyle(when, style < 0 ? 0 : style);
        }
        return SqliteArgs::text(v);
    }
}

// Fits a text to a varchar(width). On write only blanks may be cut, as
// SQL Server does; Cast and Convert cut whatever is over.
QString fittedText(QString text, int width, bool onWrite, const QString &target)
{
    // A width of 0 or less means no limit.
    if (width <= 0 || text.size() <= width)
        return text;
    // For example, 'ab  ' written into varchar(2) passes as 'ab', while 'abc' raises truncation
    // with target split at its first '.'.
    if (onWrite) {
        for (qsizetype i = width; i < text.size(); ++i) {
            if (text.at(i) != QLatin1Char(' ')) {
                const qsizetype dot = target.indexOf(QLatin1Char('.'));
                throw SqlServerErrors::truncated(target.left(dot), target.mid(dot + 1));
            }
        }
    }
    text.truncate(width);
    return text;
}

// A text that already fits its varchar: the conversion would hand back the
// same bytes, so it passes as it is (the common write). Width in UTF-16
// units, as QString counts it on the long path.
bool textFitsAsItIs(sqlite3_value *v, SqlType::Kind sourceKind, int width)
{
    if (sqlite3_value_type(v) != SQLITE_TEXT || sourceKind == SqlType::DateTime || sourceKind == SqlType::Date)
        return false;
    if (width <= 0)
        return true;
    const auto *bytes = sqlite3_value_text(v);
    const int size = sqlite3_value_bytes(v);
    int units = 0;
    // Each byte that is not a continuation byte starts a character, and a four-byte lead (0xF0 and
    // up) is a surrogate pair of two UTF-16 units. The loop stops once the count passes width.
    for (int i = 0; i < size && units <= width; ++i) {
        if ((bytes[i] & 0xC0) != 0x80)
            units += bytes[i] >= 0xF0 ? 2 : 1;
    }
    return units <= width;
}

// mssql_convert(value, kind, precision, scale, source kind, source scale, dateformat, style, target)
void convert(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // NULL converts to NULL for every target, before any other argument is read.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    guarded(ctx, [&] {
        sqlite3_value *v = argv[0];
        const SqlType target{kindArg(argv[1]), sqlite3_value_int(argv[2]), sqlite3_value_int(argv[3])};
        const int style = sqlite3_value_int(argv[7]);
        // Style -1 marks a write into a column rather than a CAST or CONVERT.
        const bool onWrite = style == -1;
        switch (target.kind) {
        case SqlType::Int:
        case SqlType::BigInt:
            sqlite3_result_int64(ctx, toInteger(v, target));
            break;
        case SqlType::Bit:
            sqlite3_result_int(ctx, toBit(v));
            break;
        case SqlType::Decimal:
            sqlite3_result_double(ctx, toDecimal(v, target).toDouble());
            break;
        case SqlType::Float:
            // Text is parsed as a number after trimming blanks; any other storage class is read as
            // SQLite's double.
            if (sqlite3_value_type(v) == SQLITE_TEXT) {
                bool ok = false;
                const double d = SqliteArgs::text(v).trimmed().toDouble(&ok);
                if (!ok)
                    throw SqlServerErrors::make(8114, QStringLiteral("Error converting data type varchar to float."));
                sqlite3_result_double(ctx, d);
            } else {
                sqlite3_result_double(ctx, sqlite3_value_double(v));
            }
            break;
        case SqlType::Text: {
            // A varchar with no length defaults to 30 in Cast and Convert. On write, a width of 0
            // means no limit, as fittedText treats width <= 0.
            const int width = target.precision > 0 || onWrite ? target.precision : 30;
            if (textFitsAsItIs(v, kindArg(argv[4]), width)) {
                // The original value is returned, so no text is decoded or copied into a QString.
                sqlite3_result_value(ctx, v);
                break;
            }
            resultText(ctx, fittedText(toText(v, kindArg(argv[4]), sqlite3_value_int(argv[5]), style), width, onWrite,
                                       SqliteArgs::text(argv[8])));
            break;
        }
        case SqlType::DateTime:
        case SqlType::Date: {
            // A CONVERT style that implies a date order wins over the session's DATEFORMAT.
            const auto styleOrder = SqlDates::orderOfStyle(style);
            QDateTime when = toDateTime(v, styleOrder.value_or(orderArg(argv[6])));
            if (target.kind == SqlType::Date)
                when = QDateTime(when.date(), QTime(0, 0));
            resultText(ctx, SqlDates::stored(when));
            break;
        }
        case SqlType::Unknown:
            sqlite3_result_value(ctx, v);
            break;
        }
    });
}

long long integerOperand(sqlite3_value *v, const SqlType &type)
{
    // Int operands are read with int's range check, so an out-of-range operand overflows before
    // the operation; every other kind reads as bigint.
    return toInteger(v, type.kind == SqlType::Int ? SqlType::integer() : SqlType{SqlType::BigInt, 19, 0});
}

void integerArithmetic(sqlite3_context *ctx, QChar op, sqlite3_value *a, sqlite3_value *b, const SqlType &type)
{
    const long long x = integerOperand(a, type), y = integerOperand(b, type);
    long long r = 0;
    bool overflow = false;
    switch (op.unicode()) {
    case '+':
        // The overflow builtins detect 64-bit wrap; for int the 32-bit range is checked
        // afterwards.
        overflow = __builtin_add_overflow(x, y, &r);
        break;
    case '-':
        overflow = __builtin_sub_overflow(x, y, &r);
        break;
    case '*':
        overflow = __builtin_mul_overflow(x, y, &r);
        break;
    default:
        if (y == 0)
            throw SqlServerErrors::divideByZero();
        // The lowest long long divided by -1 is the one quotient that overflows 64 bits, and
        // computing it is undefined in C++, so it is reported as overflow instead.
        overflow = y == -1 && x == std::numeric_limits<long long>::min();
        // C++ division truncates toward zero, as T-SQL does: -7 / 2 is -3 and -7 % 2 is -1.
        r = overflow ? 0 : (op == QLatin1Char('/') ? x / y : x % y);
    }
    const bool int32 = type.kind == SqlType::Int;
    if (overflow || (int32 && (r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max())))
        throw SqlServerErrors::arithmeticOverflow(int32 ? QStringLiteral("int") : QStringLiteral("bigint"));
    sqlite3_result_int64(ctx, r);
}

SqlDecimal decimalOperand(sqlite3_value *v)
{
    const auto d = SqliteArgs::decimal(v);
    if (!d)
        throw SqlServerErrors::numericConversion(QStringLiteral("varchar"));
    return *d;
}

// scale < 0: the exact result, for operands whose declared types are not known.
void decimalArithmetic(sqlite3_context *ctx, QChar op, sqlite3_value *a, sqlite3_value *b, const SqlType &type)
{
    const SqlDecimal x = decimalOperand(a), y = decimalOperand(b);
    SqlDecimal r;
    switch (op.unicode()) {
    case '+':
        r = SqlDecimal::add(x, y);
        break;
    case '-':
        r = SqlDecimal::add(x, -y);
        break;
    case '*':
        r = SqlDecimal::multiply(x, y);
        break;
    default:
        if (y.isZero())
            throw SqlServerErrors::divideByZero();
        r = op == QLatin1Char('/') ? SqlDecimal::divide(x, y, type.scale) : SqlDecimal::remainder(x, y);
    }
    if (type.kind == SqlType::Decimal) {
        // The result is rounded to the declared scale, passing whether it is a quotient, and then
        // its integral digits are checked. For example, 99.99 * 2 as decimal(4,2) gives 199.98,
        // three integral digits against 2 allowed, and overflows.
        r = r.rescaled(type.scale, op == QLatin1Char('/'));
        if (r.integralDigits() > type.precision - type.scale)
            throw SqlServerErrors::arithmeticOverflow(QStringLiteral("numeric"));
    }
    sqlite3_result_double(ctx, r.toDouble());
}

void floatArithmetic(sqlite3_context *ctx, QChar op, sqlite3_value *a, sqlite3_value *b)
{
    const double x = sqlite3_value_double(a), y = sqlite3_value_double(b);
    // Zero divisors raise an error instead of giving infinity or NaN as plain doubles would.
    if ((op == QLatin1Char('/') || op == QLatin1Char('%')) && y == 0.0)
        throw SqlServerErrors::divideByZero();
    switch (op.unicode()) {
    case '+':
        sqlite3_result_double(ctx, x + y);
        break;
    case '-':
        sqlite3_result_double(ctx, x - y);
        break;
    case '*':
        sqlite3_result_double(ctx, x * y);
        break;
    case '/':
        sqlite3_result_double(ctx, x / y);
        break;
    default:
        sqlite3_result_double(ctx, std::fmod(x, y));
    }
}

void dateArithmetic(sqlite3_context *ctx, QChar op, sqlite3_value *a, sqlite3_value *b)
{
    // A text operand is a date, and a number is a count of days.
    const bool aIsDate = sqlite3_value_type(a) == SQLITE_TEXT;
    const bool bIsDate = sqlite3_value_type(b) == SQLITE_TEXT;
    const auto days = [](const QDateTime &t) {
        // Days since 1900-01-01 with the time as a fraction: 1900-01-02 12:00 is 1.5.
        return double(QDate(1900, 1, 1).daysTo(t.date())) + t.time().msecsSinceStartOfDay() / 86400000.0;
    };
    // Stored text is read in ymd order, whatever the session's DATEFORMAT.
    const double x = aIsDate ? days(toDateTime(a, SqlDates::Order::ymd)) : sqlite3_value_double(a);
    const double y = bIsDate ? days(toDateTime(b, SqlDates::Order::ymd)) : sqlite3_value_double(b);
    resultText(ctx, SqlDates::stored(SqlDates::fromDays(op == QLatin1Char('+') ? x + y : x - y)));
}

// What the operands are when the translator could not tell their types.
SqlType typeAtRunTime(QChar op, sqlite3_value *a, sqlite3_value *b, sqlite3_value *expression)
{
    const int ta = sqlite3_value_type(a), tb = sqlite3_value_type(b);
    // Two texts joined with + concatenate, as SQL Server does for varchar.
    if (ta == SQLITE_TEXT && tb == SQLITE_TEXT && op == QLatin1Char('+'))
        return SqlType::text();
    if (ta == SQLITE_FLOAT || tb == SQLITE_FLOAT) {
        // Exact for + - *; a quotient's scale depends on declared types.
        if (op == QLatin1Char('/') || op == QLatin1Char('%'))
            throw SqlServerErrors::unsupported(
                QStringLiteral("a division whose operand types it cannot tell: %1 (Cast the operands to decimal(p,s))")
                    .arg(SqliteArgs::text(expression)));
        // Unknown sends the operands to decimalArithmetic, which then skips the final rescale.
        return SqlType::unknown();
    }
    // Anything else, integers or non-numeric text, is treated as bigint.
    return SqlType{SqlType::BigInt, 19, 0};
}

// mssql_arith(op, a, b, kind, precision, scale, expression text)
void arithmetic(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_value *a = argv[1], *b = argv[2];
    if (sqlite3_value_type(a) == SQLITE_NULL || sqlite3_value_type(b) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    guarded(ctx, [&] {
        // The operator comes as the first character of a text; anything other than + - * / is
        // computed as %.
        const QChar op = SqliteArgs::text(argv[0]).at(0);
        SqlType type{kindArg(argv[3]), sqlite3_value_int(argv[4]), sqlite3_value_int(argv[5])};
        if (!type.isKnown())
            type = typeAtRunTime(op, a, b, argv[6]);
        switch (type.kind) {
        case SqlType::Text:
            resultText(ctx, SqliteArgs::text(a) + SqliteArgs::text(b));
            break;
        case SqlType::DateTime:
        case SqlType::Date:
            dateArithmetic(ctx, op, a, b);
            break;
        case SqlType::Float:
            floatArithmetic(ctx, op, a, b);
            break;
        case SqlType::Int:
        case SqlType::BigInt:
        // bit operands follow the integer rules with bigint's range.
        case SqlType::Bit:
            integerArithmetic(ctx, op, a, b, type);
            break;
        case SqlType::Decimal:
        case SqlType::Unknown:
            decimalArithmetic(ctx, op, a, b, type);
            break;
        }
    });
}

// mssql_dateadd(part, amount, date, dateformat)
void dateAdd(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL || sqlite3_value_type(argv[2]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    guarded(ctx, [&] {
        // The amount must fit int.
        const long long amount = toInteger(argv[1], SqlType::integer());
        const QDateTime when = toDateTime(argv[2], orderArg(argv[3]));
        resultText(ctx, SqlDates::stored(SqlDates::dateAdd(SqliteArgs::text(argv[0]), amount, when)));
    });
}

// mssql_datediff(part, from, to, dateformat)
void dateDiff(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL || sqlite3_value_type(argv[2]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    guarded(ctx, [&] {
        const SqlDates::Order order = orderArg(argv[3]);
        // Each date text may be read as datetime2 under its own order, so the two arguments can be
        // read differently.
        sqlite3_result_int64(ctx, SqlDates::dateDiff(SqliteArgs::text(argv[0]),
                                                     toDateTime(argv[1], datetime2Order(argv[1], order)),
                                                     toDateTime(argv[2], datetime2Order(argv[2], order))));
    });
}

// Turns a failed registration into a TsqlError carrying SQLite's message.
void check(sqlite3 *db, int rc)
{
    if (rc != SQLITE_OK)
        throw TsqlError(QString::fromUtf8(sqlite3_errmsg(db)));
}

} // namespace

namespace SqlRuntime {

void registerConversions(sqlite3 *db)
{
    const int pure = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    // Nine, seven and four are the argument counts that calls must match; a call with another
    // count finds no function.
    check(db, sqlite3_create_function_v2(db, convertFunction, 9, pure, nullptr, convert, nullptr, nullptr, nullptr));
    check(db,
          sqlite3_create_function_v2(db, arithmeticFunction, 7, pure, nullptr, arithmetic, nullptr, nullptr, nullptr));
    check(db, sqlite3_create_function_v2(db, dateAddFunction, 4, pure, nullptr, dateAdd, nullptr, nullptr, nullptr));
    check(db, sqlite3_create_function_v2(db, dateDiffFunction, 4, pure, nullptr, dateDiff, nullptr, nullptr, nullptr));
}

} // namespace SqlRuntime
