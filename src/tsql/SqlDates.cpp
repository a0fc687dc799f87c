/*
 * Reads and writes SQL Server's datetime values as QDateTime. Text typed in a statement goes
 * through read, which tries the stored form first when storedFirst is set, then ISO 8601 with 'T',
 * then numeric dates under the session's Order. Every successful parse ends in dateReading, which
 * enforces the 1753..9999 range and rounds to datetime's 1/300 s steps through roundedToTicks. The
 * stored text is written by stored and read back by fromStored or a StoredReader, which caches
 * results per instant and the UTC offset per day. dateAdd, dateDiff, withStyle and fromDays build
 * DATEADD, DATEDIFF, CONVERT and numeric day values on the same QDateTime values.
 */
#include "SqlDates.h"

#include "SqlServerErrors.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace SqlDates {

namespace {

// Day 0 for fromDays; dateDiff also counts hours and minutes from here, and since this is a
// midnight the hour and minute boundaries fall where the clock's do.
const QDate sqlServerEpoch(1900, 1, 1);

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Reads 1..maxDigits digits at i; -1 when there are none.
int digitsAt(QStringView s, qsizetype &i, int maxDigits, int *count = nullptr)
{
    int value = 0;
    int n = 0;
    // Stops after maxDigits even when more digits follow, so "12345" with maxDigits 4 yields 1234
    // and leaves i on '5'. Leading zeros count toward the width: "007" gives 7 with count 3.
    while (i < s.size() && n < maxDigits && isDigit(s.at(i))) {
        value = value * 10 + (s.at(i).unicode() - '0');
        ++i;
        ++n;
    }
    if (count)
        *count = n;
    // -1 tells "no digit" apart from a real 0 such as "00".
    return n == 0 ? -1 : value;
}

// [h]h:[m]m[:[s]s[.fff]] from i to the end of s.
bool readTime(QStringView s, qsizetype i, int &hour, int &minute, int &second, int &msec)
{
    // Seconds and milliseconds are optional in the text, so they default to zero.
    second = 0;
    msec = 0;
    // No range check here: "25:00" parses, and QTime's validity check in dateReading turns it into
    // OutOfRange.
    hour = digitsAt(s, i, 2);
    if (hour < 0 || i >= s.size() || s.at(i) != QLatin1Char(':'))
        return false;
    ++i;
    minute = digitsAt(s, i, 2);
    if (minute < 0)
        return false;
    if (i < s.size() && s.at(i) == QLatin1Char(':')) {
        ++i;
        second = digitsAt(s, i, 2);
        if (second < 0)
            return false;
        if (i < s.size() && s.at(i) == QLatin1Char('.')) {
            ++i;
            int count = 0;
            msec = digitsAt(s, i, 3, &count);
            if (msec < 0)
                return false;
            // Scales the fraction by its number of digits: ".5" reads 5 and becomes 500, ".05"
            // reads 5 with count 2 and becomes 50.
            for (; count < 3; ++count)
                msec *= 10;
        }
    }
    // The whole rest of the text must be consumed, so "10:00 PM" fails at the blank after the
    // minutes.
    return i == s.size();
}

Reading dateReading(int year, int month, int day, int hour, int minute, int second, int msec)
{
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, msec);
    // An impossible date such as 2023-02-30 and a valid date outside datetime's years both give
    // OutOfRange rather than NoDate.
    if (!date.isValid() || !time.isValid() || year < 1753 || year > 9999)
        return {Reading::OutOfRange, {}};
    // For example 5 ms becomes 7 ms, the nearest 1/300 s step.
    return {Reading::Date, roundedToTicks(QDateTime(date, time))};
}

bool dayBeforeMonth(Order order) { return order == Order::dmy || order == Order::ydm || order == Order::dym; }

// 'a/b/c' with '/', '-' or '.' between, then an optional time after a blank.
Reading readNumeric(QStringView s, Order order)
{
    qsizetype i = 0;
    int parts[3];
    int widths[3];
    QChar separator;
    // Three numbers of up to four digits. The first separator may be '/', '-' or '.', and the
    // second must repeat it, so "1/2-2000" is rejected.
    for (int p = 0; p < 3; ++p) {
        parts[p] = digitsAt(s, i, 4, &widths[p]);
        if (parts[p] < 0)
            return {};
        if (p < 2) {
            if (i >= s.size())
                return {};
            const QChar c = s.at(i);
            if (p == 0 && c != QLatin1Char('/') && c != QLatin1Char('-') && c != QLatin1Char('.'))
                return {};
            if (p == 0)
                separator = c;
            else if (c != separator)
                return {};
            ++i;
        }
    }
    int hour = 0, minute = 0, second = 0, msec = 0;
    // A time needs at least one blank before it; any number of blanks is skipped.
    if (i < s.size()) {
        if (s.at(i) != QLatin1Char(' '))
            return {};
        while (i < s.size() && s.at(i) == QLatin1Char(' '))
            ++i;
        if (!readTime(s, i, hour, minute, second, msec))
            return {};
    }
    // The year is the four-digit part; day and month keep the session's order.
    int yearAt = -1;
    // yearAt becomes the index of the only four-digit part, or 3 when two parts have four digits.
    // A three-digit part rejects the text, and no four-digit part at all (a two-digit year) leaves
    // yearAt at -1.
    for (int p = 0; p < 3; ++p) {
        if (widths[p] == 4)
            yearAt = yearAt < 0 ? p : 3;
        else if (widths[p] > 2)
            return {};
    }
    // The year may come first or last, never in the middle.
    if (yearAt < 0 || yearAt == 3 || yearAt == 1)
        return {};
    // first and second_ are the non-year parts in text order. "03/04/2020" under dmy gives first 3
    // and second_ 4, hence 3 April; under mdy it is 4 March. "2020-03-04" under dmy is likewise
    // day 3, month 4.
    const int first = yearAt == 0 ? parts[1] : parts[0];
    const int second_ = yearAt == 0 ? parts[2] : parts[1];
    const bool dayFirst = dayBeforeMonth(order);
    return dateReading(parts[yearAt], dayFirst ? second_ : first, dayFirst ? first : second_, hour, minute, second,
                       msec);
}

// yyyy-mm-ddThh:mm[:ss[.fff]], the same under every DATEFORMAT.
Reading readIso(QStringView s)
{
    // Fixed positions: four digits, '-', two digits, '-', two digits and 'T', then a time starting
    // at index 11. Sixteen characters is the shortest, "yyyy-mm-ddThh:mm".
    if (s.size() < 16 || s.at(10) != QLatin1Char('T') || s.at(4) != QLatin1Char('-') || s.at(7) != QLatin1Char('-'))
        return {};
    for (int k : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (!isDigit(s.at(k)))
            return {};
    }
    int hour, minute, second, msec;
    if (!readTime(s, 11, hour, minute, second, msec))
        return {};
    // The digits were checked above, so each toInt succeeds; a month of 13 still reaches
    // dateReading and comes back OutOfRange.
    return dateReading(s.mid(0, 4).toInt(), s.mid(5, 2).toInt(), s.mid(8, 2).toInt(), hour, minute, second, msec);
}

long long secondsSinceEpoch(const QDateTime &when)
{
    // The milliseconds are truncated. Dates before 1900 give negative counts, which is why
    // dateDiff divides with floorDiv.
    return sqlServerEpoch.daysTo(when.date()) * 86400LL + when.time().msecsSinceStartOfDay() / 1000;
}

long long msecsSinceEpoch(const QDateTime &when)
{
    return sqlServerEpoch.daysTo(when.date()) * 86400000LL + when.time().msecsSinceStartOfDay();
}

// Rounds toward negative infinity, not toward zero: floorDiv(-1, 3600) is 0 - 1 = -1. The last
// second of 1899-12-31 therefore lands in hour -1 and not in the same hour as 1900-01-01 00:00.
long long floorDiv(long long a, long long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

QString canonicalPart(const QString &part)
{
    // Matching is case-insensitive; "y" means dayofyear while "yy" and "yyyy" mean year.
    const QString p = part.toLower();
    static const QList<QStringList> names{{QStringLiteral("year"), QStringLiteral("yy"), QStringLiteral("yyyy")},
                                          {QStringLiteral("quarter"), QStringLiteral("qq"), QStringLiteral("q")},
                                          {QStringLiteral("month"), QStringLiteral("mm"), QStringLiteral("m")},
                                          {QStringLiteral("dayofyear"), QStringLiteral("dy"), QStringLiteral("y")},
                                          {QStringLiteral("day"), QStringLiteral("dd"), QStringLiteral("d")},
                                          {QStringLiteral("week"), QStringLiteral("wk"), QStringLiteral("ww")},
                                          {QStringLiteral("weekday"), QStringLiteral("dw"), QStringLiteral("w")},
                                          {QStringLiteral("hour"), QStringLiteral("hh")},
                                          {QStringLiteral("minute"), QStringLiteral("mi"), QStringLiteral("n")},
                                          {QStringLiteral("second"), QStringLiteral("ss"), QStringLiteral("s")},
                                          {QStringLiteral("millisecond"), QStringLiteral("ms")}};
    // Each list starts with the canonical name that dateAdd and dateDiff compare against.
    for (const QStringList &aliases : names) {
        if (aliases.contains(p))
            return aliases.first();
    }
    // Any alias not in the table, "ns" for example, throws.
    throw SqlServerErrors::unsupported(QStringLiteral("the date part '%1'").arg(part));
}

} // namespace

std::optional<Order> orderNamed(QStringView name)
{
    // Compares case-insensitively against nameOf, so "DMY" finds Order::dmy; an unknown name gives
    // nullopt.
    for (Order o : {Order::mdy, Order::dmy, Order::ymd, Order::ydm, Order::myd, Order::dym}) {
        if (name.compare(nameOf(o), Qt::CaseInsensitive) == 0)
            return o;
    }
    return std::nullopt;
}

QString nameOf(Order order)
{
    switch (order) {
    case Order::mdy:
        return QStringLiteral("mdy");
    case Order::dmy:
        return QStringLiteral("dmy");
    case Order::ymd:
        return QStringLiteral("ymd");
    case Order::ydm:
        return QStringLiteral("ydm");
    case Order::myd:
        return QStringLiteral("myd");
    case Order::dym:
        return QStringLiteral("dym");
    }
    // Reached only for a value outside the six enumerators.
    return {};
}

Order datetime2Order(QStringView text, Order order)
{
    const QStringView s = text.trimmed();
    // Four digits and a '-' force year-month-day: "2020-03-04" is 4 March even under dmy, while
    // "2020/03/04" follows the session's order.
    if (s.size() >= 5 && s.at(4) == QLatin1Char('-') && isDigit(s.at(0)) && isDigit(s.at(1)) && isDigit(s.at(2))
        && isDigit(s.at(3)))
        return Order::ymd;
    return order;
}

Reading read(QStringView text, Order order, bool storedFirst)
{
    const QStringView s = text.trimmed();
    // A stored text read this way takes its date as year-month-day whatever the order. Typed by a
    // person under dmy, the same text would go to readNumeric and mean 3 April.
    if (storedFirst && hasStoredShape(s))
        return {Reading::Date, fromStored(s)};
    // A 'T' at index 10 sends the text to the ISO reader and never to the numeric one.
    if (s.size() >= 11 && s.at(10) == QLatin1Char('T'))
        return readIso(s);
    return readNumeric(s, order);
}

namespace {

// These overloads let the templates below read QStringView and QByteArrayView alike. uchar keeps
// bytes above 127 from turning negative, so they never pass as digits.
int code(QChar c) { return c.unicode(); }
int code(char c) { return uchar(c); }

template <typename View>
bool storedShape(View s)
{
    // 'd' marks a digit position and every other character must match exactly. The 19-character
    // form has no fraction, and the 23-character form has '.' and three digits.
    static constexpr char shape[] = "dddd-dd-dd dd:dd:dd.ddd";
    if (s.size() != 19 && s.size() != 23)
        return false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const int c = code(s.at(i));
        if (shape[i] == 'd' ? c < '0' || c > '9' : c != shape[i])
            return false;
    }
    return true;
}

// Read digit by digit: every date-time column of every row read comes here.
// False for a text of another shape.
template <typename View>
bool storedParts(View s, QDate &date, QTime &time)
{
    if (!storedShape(s))
        return false;
    // Reads a fixed-width number; storedShape has already guaranteed that every position read is a
    // digit.
    const auto number = [&s](int at, int digits) {
        int value = 0;
        for (int i = at; i < at + digits; ++i)
            value = value * 10 + code(s.at(i)) - '0';
        return value;
    };
    // The date or time may be invalid (month 13, hour 25); callers check validity themselves.
    date = QDate(number(0, 4), number(5, 2), number(8, 2));
    time = QTime(number(11, 2), number(14, 2), number(17, 2), s.size() == 23 ? number(20, 3) : 0);
    return true;
}

template <typename View>
QDateTime storedDateTime(View s)
{
    QDate date;
    QTime time;
    return storedParts(s, date, time) ? QDateTime(date, time) : QDateTime();
}

// The day's offset from UTC in milliseconds when the clock does not change
// on it: the same at noon of the day before, of the day and of the day after.
std::optional<qint64> steadyOffset(QDate day)
{
    // Compares the offsets at noon on the day before, the day itself and the day after. Any
    // difference among the three, or an invalid noon, gives nullopt, and the caller falls back to
    // a full local conversion.
    std::optional<qint64> offset;
    for (int d = -1; d <= 1; ++d) {
        const QDateTime noon(day.addDays(d), QTime(12, 0));
        if (!noon.isValid() || (offset && *offset != noon.offsetFromUtc() * 1000LL))
            return std::nullopt;
        offset = noon.offsetFromUtc() * 1000LL;
    }
    return offset;
}

} // namespace

bool hasStoredShape(QStringView s) { return storedShape(s); }

QDateTime fromStored(QStringView s) { return storedDateTime(s); }

QDateTime fromStored(QByteArrayView utf8) { return storedDateTime(utf8); }

QDateTime StoredReader::read(QByteArrayView utf8)
{
    QDate date;
    QTime time;
    // A text of any other shape gives a default, invalid QDateTime.
    if (!storedParts(utf8, date, time))
        return {};
    // Invalid parts skip the cache and the offset arithmetic below.
    if (!date.isValid() || !time.isValid())
        return QDateTime(date, time);
    constexpr qint64 msPerDay = 86400000;
    // Local wall-clock milliseconds counted as if they were UTC, for example 1970-01-02
    // 00:00:01.500 gives 86401500. They serve as the cache key and as the base for the offset
    // arithmetic.
    const qint64 localMs =
        (date.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * msPerDay + time.msecsSinceStartOfDay();
    // The cache outlives the current day, so a row repeated later, even after other days, is found
    // again.
    const auto known = m_known.constFind(localMs);
    if (known != m_known.cend())
        return *known;
    // The offset is recomputed only when the day changes, so consecutive rows of one day share a
    // single steadyOffset call.
    if (date != m_day) {
        m_day = date;
        m_offsetMs = steadyOffset(date);
    }
    const QDateTime when =
        m_offsetMs ? QDateTime::fromMSecsSinceEpoch(localMs - *m_offsetMs, Qt::LocalTime) : QDateTime(date, time);
    // Bounded: a reader that met many days starts again.
    if (m_known.size() >= 4096)
        m_known.clear();
    // The entry is stored after any clear, so the cache is never empty right after a miss.
    m_known.insert(localMs, when);
    return when;
}

namespace {

// The nearest of datetime's steps of 1/300 s: 0, 3, 7, 10, 13, ... 1000.
int msecOnTick(int msec)
{
    // Rounds to the nearest tick, half up: 2 ms gives tick 1 and comes back as 3 ms, 1 ms gives 0.
    // 999 ms gives 300 ticks and comes back as 1000, a whole second, which callers must carry.
    const int ticks = (msec * 3 + 5) / 10;
    return (ticks * 10 + 1) / 3;
}

// The stored form written digit by digit: Qt's date patterns cost more than
// the statement that stores the value.
QString storedText(QDate date, QTime time, int msec)
{
    // No terminating zero: the length, 19 or 23, is passed explicitly.
    char text[23];
    const auto put = [&text](int at, int value, int digits) {
        // Writes exactly the given number of digits with leading zeros; higher digits are dropped,
        // which is why stored only uses this path for four-digit years.
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            text[at + i] = char('0' + value % 10);
    };
    put(0, date.year(), 4);
    text[4] = '-';
    put(5, date.month(), 2);
    text[7] = '-';
    put(8, date.day(), 2);
    text[10] = ' ';
    put(11, time.hour(), 2);
    text[13] = ':';
    put(14, time.minute(), 2);
    text[16] = ':';
    put(17, time.second(), 2);
    // No fraction for zero milliseconds, so each instant has exactly one text.
    if (msec == 0)
        return QString::fromLatin1(text, 19);
    text[19] = '.';
    put(20, msec, 3);
    return QString::fromLatin1(text, 23);
}

} // namespace

QDateTime roundedToTicks(const QDateTime &when)
{
    if (!when.isValid())
        return when;
    // The milliseconds are dropped, then the rounded amount is added back with addMSecs, so a
    // rounded 1000 carries forward: 23:59:59.999 becomes 00:00:00.000 of the next day.
    const QTime whole(when.time().hour(), when.time().minute(), when.time().second());
    return QDateTime(when.date(), whole).addMSecs(msecOnTick(when.time().msec()));
}

QString stored(const QDateTime &when)
{
    // Rounding within the second keeps a valid local time's date and time
    // as they are: no date-time to rebuild.
    if (when.isValid() && when.timeSpec() == Qt::LocalTime) {
        const QDate date = when.date();
        const QTime time = when.time();
        const int msec = msecOnTick(time.msec());
        if (msec < 1000 && date.year() >= 1000 && date.year() <= 9999)
            return storedText(date, time, msec);
    }
    const QDateTime t = roundedToTicks(when);
    // The fraction is written only when the rounded milliseconds are nonzero.
    return t.time().msec() == 0 ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                : t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QDateTime fromDays(double days)
{
    // The module's statements name the same day number (0 above all) in
    // every poll: a local date-time costs the C library a mktime.
    thread_local double lastDays = std::numeric_limits<double>::quiet_NaN();
    thread_local QDateTime lastValue;
    if (days == lastDays)
        return lastValue;
    // Floor, not truncation, so -0.25 gives whole -1 and fraction 0.75: 1899-12-31 18:00.
    const double whole = std::floor(days);
    // A fraction that rounds to 86400000 ms carries into the next day through addMSecs.
    const long long msecs = std::llround((days - whole) * 86400000.0);
    lastValue = roundedToTicks(QDateTime(sqlServerEpoch.addDays((long long)whole), QTime(0, 0)).addMSecs(msecs));
    lastDays = days;
    return lastValue;
}

QDateTime dateAdd(const QString &part, long long amount, const QDateTime &when)
{
    // Unknown parts throw before any arithmetic.
    const QString p = canonicalPart(part);
    QDateTime result;
    if (p == QLatin1String("year"))
        result = when.addYears(int(amount));
    else if (p == QLatin1String("quarter"))
        result = when.addMonths(int(amount * 3));
    else if (p == QLatin1String("month"))
        result = when.addMonths(int(amount));
    else if (p == QLatin1String("week"))
        result = when.addDays(amount * 7);
    else if (p == QLatin1String("day") || p == QLatin1String("dayofyear") || p == QLatin1String("weekday"))
        result = when.addDays(amount);
    else if (p == QLatin1String("hour"))
        result = when.addSecs(amount * 3600);
    else if (p == QLatin1String("minute"))
        result = when.addSecs(amount * 60);
    else if (p == QLatin1String("second"))
        result = when.addSecs(amount);
    else
        result = roundedToTicks(when.addMSecs(amount));
    // Also catches a result whose date is invalid, since an invalid QDate has year 0.
    if (result.date().year() < 1753 || result.date().year() > 9999)
        throw SqlServerErrors::make(517, QStringLiteral("Adding a value to a 'datetime' column caused an overflow."));
    return result;
}

long long dateDiff(const QString &part, const QDateTime &from, const QDateTime &to)
{
    // SQL Server counts the boundaries of the part crossed between the two.
    const QString p = canonicalPart(part);
    // Year, quarter, month, day and week compare dates only, so 2019-12-31 23:59 to 2020-01-01
    // 00:00 is one year.
    const QDate a = from.date(), b = to.date();
    if (p == QLatin1String("year"))
        return b.year() - a.year();
    if (p == QLatin1String("quarter"))
        return (b.year() * 4 + (b.month() - 1) / 3) - (a.year() * 4 + (a.month() - 1) / 3);
    if (p == QLatin1String("month"))
        return (b.year() * 12 + b.month()) - (a.year() * 12 + a.month());
    if (p == QLatin1String("day") || p == QLatin1String("dayofyear") || p == QLatin1String("weekday"))
        return a.daysTo(b);
    if (p == QLatin1String("week")) // weeks start on Sunday, whatever DATEFIRST says
        return (b.addDays(-(b.dayOfWeek() % 7)).toJulianDay() - a.addDays(-(a.dayOfWeek() % 7)).toJulianDay()) / 7;
    if (p == QLatin1String("hour"))
        return floorDiv(secondsSinceEpoch(to), 3600) - floorDiv(secondsSinceEpoch(from), 3600);
    if (p == QLatin1String("minute"))
        return floorDiv(secondsSinceEpoch(to), 60) - floorDiv(secondsSinceEpoch(from), 60);
    // Seconds truncate the milliseconds, so 10:00:00.999 to 10:00:01.000 counts 1.
    if (p == QLatin1String("second"))
        return secondsSinceEpoch(to) - secondsSinceEpoch(from);
    // Millisecond is the only canonical part left here.
    return msecsSinceEpoch(to) - msecsSinceEpoch(from);
}

QString withStyle(const QDateTime &when, int style)
{
    switch (style) {
    case 0:
    case 100: {
        // mon dd yyyy hh:miAM, day and hour padded with a blank
        static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        // Hour 0 shows as 12 AM and hour 13 as 1 PM.
        const int hour12 = when.time().hour() % 12 == 0 ? 12 : when.time().hour() % 12;
        // A width of 2 pads with blanks, while the minutes are padded with zeros, for example "Jan
        // 5 2024  9:07AM".
        return QStringLiteral("%1 %2 %3 %4:%5%6")
            .arg(QLatin1String(months[when.date().month() - 1]))
            .arg(when.date().day(), 2)
            .arg(when.date().year())
            .arg(hour12, 2)
            .arg(when.time().minute(), 2, 10, QLatin1Char('0'))
            .arg(when.time().hour() < 12 ? QLatin1String("AM") : QLatin1String("PM"));
    }
    case 101:
        return when.toString(QStringLiteral("MM/dd/yyyy"));
    case 103:
        return when.toString(QStringLiteral("dd/MM/yyyy"));
    case 104:
        return when.toString(QStringLiteral("dd.MM.yyyy"));
    case 108:
        return when.toString(QStringLiteral("HH:mm:ss"));
    case 112:
        return when.toString(QStringLiteral("yyyyMMdd"));
    case 23:
        return when.toString(QStringLiteral("yyyy-MM-dd"));
    case 120:
        return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case 121:
        return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    case 126:
        // The fraction is written only when it is nonzero.
        return when.time().msec() == 0 ? when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
                                       : when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    default:
        // Any style not listed throws.
        throw SqlServerErrors::unsupported(QStringLiteral("Convert style %1 for dates").arg(style));
    }
}

std::optional<Order> orderOfStyle(int style)
{
    switch (style) {
    case 101:
        return Order::mdy;
    case 103:
    case 104:
        return Order::dmy;
    case 23:
    case 120:
    case 121:
    case 126:
        return Order::ymd;
    default:
        // Styles 0, 100, 108, 112 and unknown ones give nullopt, leaving the caller with its own
        // order.
        return std::nullopt;
    }
}

} // namespace SqlDates
