#pragma once

#include <QDateTime>
#include <QString>

struct sqlite3;

// The SQL Server behaviour the embedded store adds to SQLite: GetDate(),
// Format(date, pattern), the varchar collation and the varchar width check,
// and (SqlRuntime) conversions, arithmetic, dates, text functions, Sum/Avg.
namespace SqlFunctions {

void registerAll(sqlite3 *db);

// Date-times are kept as local 'yyyy-MM-dd HH:mm:ss[.zzz]' text (SqlDates):
// it sorts and compares as the dates do.
QString storedDateTime(const QDateTime &when);
QDateTime parseStoredDateTime(const QString &text); // invalid when it is no date-time

// A bit column given a text, as SQL Server converts it.
bool textIsTrue(const QString &text);

// The varchar collation: case-insensitive, accent-sensitive, trailing blanks
// ignored (SQL Server's default). Negative, zero or positive.
int compareText(QStringView a, QStringView b);

} // namespace SqlFunctions
