#include "SqlFunctions.h"

#include "TsqlError.h"
#include "SqlDates.h"
#include "SqlRuntime.h"
#include "SqlTranslator.h"

#include <QCollator>
#include <QLocale>

#include <sqlite3.h>

namespace SqlFunctions {

namespace {

QStringView withoutTrailingBlanks(QStringView s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return s.left(n);
}

const QCollator &textCollator()
{
    // Case-insensitive in QCollator means ICU's secondary strength: case
    // is ignored, accents are not.
    thread_local const QCollator collator = [] {
        QCollator c{QLocale(QLocale::Portuguese, QLocale::Brazil)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

int collate(void *, int lengthA, const void *a, int lengthB, const void *b)
{
    return compareText(QStringView(static_cast<const char16_t *>(a), lengthA / 2),
                       QStringView(static_cast<const char16_t *>(b), lengthB / 2));
}

QString argumentText(sqlite3_value *v)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

void resultText(sqlite3_context *ctx, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text64(ctx, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// GetDate(): the store's local time, in datetime's steps of 1/300 s.
void getDate(sqlite3_context *ctx, int, sqlite3_value **)
{
    resultText(ctx, storedDateTime(QDateTime::currentDateTime()));
}

// Format(date, pattern) with Qt's pattern letters (dd, MM, yyyy, HH, mm, ss);
// NULL or a value that is no date-time gives NULL, as SQL Server does.
void format(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // The polling runs this on every row it scans: the stored text already
    // holds the digits, so the module's one pattern needs no date parsing.
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const auto *pattern = reinterpret_cast<const char *>(sqlite3_value_text(argv[1]));
    if (qstrcmp(pattern, "dd/MM/yyyy") == 0 && sqlite3_value_bytes(argv[0]) >= 10 && text[4] == '-' && text[7] == '-') {
        const char out[10] = {text[8], text[9], '/', text[5], text[6], '/', text[0], text[1], text[2], text[3]};
        bool digits = true;
        for (char c : out)
            digits = digits && (c == '/' || (c >= '0' && c <= '9'));
        if (digits) {
            sqlite3_result_text(ctx, out, 10, SQLITE_TRANSIENT);
            return;
        }
    }
    const QDateTime when = parseStoredDateTime(argumentText(argv[0]));
    if (!when.isValid()) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, when.toString(argumentText(argv[1])));
}

// varchar_fits(value, width, table, column): refuses a text longer than
// its column, as SQL Server does; trailing blanks beyond the width are
// dropped there without complaint, so they do not count here.
void varcharFits(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_int(ctx, 1);
        return;
    }
    const auto *text = sqlite3_value_text(argv[0]);
    int bytes = sqlite3_value_bytes(argv[0]);
    while (bytes > 0 && text[bytes - 1] == ' ')
        --bytes;
    sqlite3_int64 characters = 0;
    for (int i = 0; i < bytes; ++i) {
        if ((text[i] & 0xC0) != 0x80)
            ++characters;
    }
    if (characters <= sqlite3_value_int64(argv[1])) {
        sqlite3_result_int(ctx, 1);
        return;
    }
    const QString message = QStringLiteral("String or binary data would be truncated in table '%1', column '%2'.")
                                .arg(argumentText(argv[2]), argumentText(argv[3]));
    const QByteArray utf8 = message.toUtf8();
    sqlite3_result_error(ctx, utf8.constData(), int(utf8.size()));
}

void check(sqlite3 *db, int rc)
{
    if (rc != SQLITE_OK)
        throw TsqlError(QString::fromUtf8(sqlite3_errmsg(db)));
}

} // namespace

void registerAll(sqlite3 *db)
{
    const int pure = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    // Deterministic lets SQLite evaluate it once per statement, as SQL Server
    // evaluates GETDATE() once per query, instead of once per scanned row.
    check(db, sqlite3_create_function_v2(db, "getdate", 0, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, getDate,
                                         nullptr, nullptr, nullptr));
    check(db, sqlite3_create_function_v2(db, "format", 2, pure, nullptr, format, nullptr, nullptr, nullptr));
    check(db, sqlite3_create_function_v2(db, SqlTranslator::widthCheckFunction, 4, pure, nullptr, varcharFits, nullptr,
                                         nullptr, nullptr));
    check(db, sqlite3_create_collation_v2(db, SqlTranslator::textCollation, SQLITE_UTF16_ALIGNED, nullptr, collate,
                                          nullptr));
    SqlRuntime::registerConversions(db);
    SqlRuntime::registerTextFunctions(db);
    SqlRuntime::registerAggregates(db);
}

QString storedDateTime(const QDateTime &when) { return SqlDates::stored(when.toLocalTime()); }

QDateTime parseStoredDateTime(const QString &text)
{
    // The stored form itself is read without Qt's ISO parser.
    const QDateTime stored = SqlDates::fromStored(text);
    if (stored.isValid())
        return stored;
    QString iso = text.trimmed();
    if (iso.size() > 10 && iso.at(10) == QLatin1Char(' '))
        iso[10] = QLatin1Char('T');
    return QDateTime::fromString(iso, Qt::ISODateWithMs);
}

bool textIsTrue(const QString &text)
{
    const QString t = text.trimmed();
    return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t.toDouble() != 0.0;
}

int compareText(QStringView a, QStringView b)
{
    a = withoutTrailingBlanks(a);
    b = withoutTrailingBlanks(b);
    if (a == b)
        return 0;
    return textCollator().compare(a, b);
}

} // namespace SqlFunctions
