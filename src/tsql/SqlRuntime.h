#pragma once

struct sqlite3;

// The SQL functions that give the translated statements SQL Server's value
// rules: conversions (Cast, Convert and every write into a typed column),
// arithmetic with SQL Server's result types, DateAdd/DateDiff, the text
// functions under the collation, and exact Sum/Avg. SqlTranslator emits
// the calls; the names below are the contract between the two.
namespace SqlRuntime {

// mssql_convert(value, kind, precision, scale, source kind, source scale,
//               dateformat, style, target name)
//   style -1: an implicit conversion on write (varchar refuses to truncate
//   anything but blanks); target name is 'table.column' for the message.
constexpr const char *convertFunction = "mssql_convert";
// mssql_arith(op, a, b, kind, precision, scale, expression text)
constexpr const char *arithmeticFunction = "mssql_arith";
// mssql_dateadd(part, amount, date, dateformat) / mssql_datediff(part, a, b, dateformat)
constexpr const char *dateAddFunction = "mssql_dateadd";
constexpr const char *dateDiffFunction = "mssql_datediff";

void registerConversions(sqlite3 *db);
void registerTextFunctions(sqlite3 *db);
void registerAggregates(sqlite3 *db);

} // namespace SqlRuntime
