#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>

// SQL Server's datetime on the embedded store. A date-time is stored as
// local text 'yyyy-MM-dd HH:mm:ss', with '.zzz' only when the milliseconds
// are not zero: one text per instant, so that texts compare and sort as
// the instants do (and an index on the column serves ranges).
namespace SqlDates {

// SET DATEFORMAT: the order of the parts of a numeric date text.
enum class Order { mdy, dmy, ymd, ydm, myd, dym };
std::optional<Order> orderNamed(QStringView name);
QString nameOf(Order order);

struct Reading {
    enum Status { NoDate, OutOfRange, Date } status = NoDate;
    QDateTime value;
};

// Reads a text as SQL Server reads it into a datetime: numeric dates with
// one- or two-digit day and month and a four-digit year, in the session's
// order (a leading year keeps the order of day and month), ISO 8601 with
// 'T', an optional time 'h:m', 'h:m:s' or 'h:m:s.fff'. The stored form is
// read as year-month-day whatever the order when storedFirst is set: the
// value then came from a column or a bound date-time, never from a person.
Reading read(QStringView text, Order order, bool storedFirst);
// The order a text is read in as a datetime2 (DateDiff's arguments): a
// year-first date with '-' is year-month-day whatever the session's order;
// any other text follows the session.
Order datetime2Order(QStringView text, Order order);

// The stored form; milliseconds rounded to datetime's steps of 1/300 s.
QString stored(const QDateTime &when);
QDateTime roundedToTicks(const QDateTime &when);
// The stored form alone (fast); invalid for any other text.
QDateTime fromStored(QStringView text);
QDateTime fromStored(QByteArrayView utf8);
bool hasStoredShape(QStringView text);

// Reads the stored form of many date-times in turn (the rows of a result)
// as fromStored does, cheaper: a local date-time built from its date and
// time asks the C library to resolve it (mktime) each time, while on a day
// whose offset from UTC stays the same the instant is plain arithmetic and
// one localtime call builds the same date-time. A reader kept from one run
// of a statement to the next builds each distinct date-time once: a poll
// reads the same sales again every few seconds.
class StoredReader {
public:
    QDateTime read(QByteArrayView utf8);

private:
    QDate m_day;
    std::optional<qint64> m_offsetMs; // of m_day, none when the clock changes near it
    QHash<qint64, QDateTime> m_known; // by local milliseconds since the epoch
};
// A number as a datetime: days since 1900-01-01, as SQL Server reads 0.
QDateTime fromDays(double days);

QDateTime dateAdd(const QString &part, long long amount, const QDateTime &when);
long long dateDiff(const QString &part, const QDateTime &from, const QDateTime &to);

// Convert(varchar, date, style) for the styles the embedded store knows.
QString withStyle(const QDateTime &when, int style);
// The order a style implies when a text is read into a date.
std::optional<Order> orderOfStyle(int style);

} // namespace SqlDates
