/*
 * Replaces SQLite's like, upper, lower and len with SQL Server's behaviour for this connection.
 * Each function turns its arguments into text through textOf, works on QString, and returns
 * through SqliteArgs or sqlite3_result_*. like is registered for two and three arguments, so both
 * LIKE and LIKE ... ESCAPE reach the same code, and any NULL argument gives NULL. Registration
 * errors become a TsqlError carrying SQLite's message.
 */
#include "SqlRuntime.h"
#include "SqliteArgs.h"

#include <charconv>

namespace {

// A value as SQL Server shows it when it is used as text.
QString textOf(sqlite3_value *v)
{
    // std::to_chars with no format writes the shortest text that reads back as the same double,
    // e.g. 0.1 becomes "0.1" rather than a long expansion.
    if (sqlite3_value_type(v) == SQLITE_FLOAT) {
        char buffer[64];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, sqlite3_value_double(v)).ptr;
        return QString::fromLatin1(buffer, int(end - buffer));
    }
    return SqliteArgs::text(v);
}

// The plain comparison first skips case folding for the common case of identical characters.
bool sameLetter(QChar a, QChar b) { return a == b || a.toCaseFolded() == b.toCaseFolded(); }

// SQL Server's LIKE: % any run, _ one character, [abc] [a-z] [^a] sets,
// letters compared without case (accents count), as the collation does.
bool likeMatch(QStringView pattern, QStringView value, QChar escape)
{
    // starP is the pattern position just after the last %, and starV is the value position where
    // that % started matching. On a mismatch the % swallows one more character and matching
    // resumes, e.g. "a%c" against "abbc" retries after "b" and after "bb".
    qsizetype p = 0, v = 0;
    qsizetype starP = -1, starV = 0;
    while (v < value.size()) {
        if (p < pattern.size()) {
            const QChar c = pattern.at(p);
            if (c == QLatin1Char('%')) {
                starP = ++p;
                starV = v;
                continue;
            }
            // An escape makes the following pattern character a literal. When the escape is the
            // last pattern character, it falls through and is compared as an ordinary letter.
            if (!escape.isNull() && c == escape && p + 1 < pattern.size()) {
                if (sameLetter(pattern.at(p + 1), value.at(v))) {
                    p += 2;
                    ++v;
                    continue;
                }
            } else if (c == QLatin1Char('_')) {
                ++p;
                ++v;
                continue;
            } else if (c == QLatin1Char('[')) {
                // The search starts at p + 2, so a ']' right after '[' is a set member. With no
                // closing ']', '[' is compared as a literal character.
                const qsizetype close = pattern.indexOf(QLatin1Char(']'), p + 2);
                if (close > p) {
                    QStringView set = pattern.mid(p + 1, close - p - 1);
                    const bool negated = set.startsWith(QLatin1Char('^'));
                    if (negated)
                        set = set.mid(1);
                    bool in = false;
                    for (qsizetype k = 0; k < set.size() && !in; ++k) {
                        // A '-' between two set characters makes a range, compared by case-folded
                        // UTF-16 code unit, e.g. "a-z" accepts 'Q' because it folds to 'q'.
                        if (k + 2 < set.size() && set.at(k + 1) == QLatin1Char('-')) {
                            const QChar x = value.at(v).toCaseFolded();
                            in = x >= set.at(k).toCaseFolded() && x <= set.at(k + 2).toCaseFolded();
                            k += 2;
                        } else {
                            in = sameLetter(set.at(k), value.at(v));
                        }
                    }
                    // The position matches when the character is in a plain set or outside a
                    // negated one.
                    if (in != negated) {
                        p = close + 1;
                        ++v;
                        continue;
                    }
                } else if (sameLetter(c, value.at(v))) {
                    ++p;
                    ++v;
                    continue;
                }
            } else if (sameLetter(c, value.at(v))) {
                ++p;
                ++v;
                continue;
            }
        }
        // A mismatch with no earlier % fails the whole match. Otherwise the match backtracks to
        // the last %.
        if (starP < 0)
            return false;
        p = starP;
        v = ++starV;
    }
    // Once the value is used up, only trailing % may remain, e.g. "ab%" matches "ab".
    while (p < pattern.size() && pattern.at(p) == QLatin1Char('%'))
        ++p;
    return p == pattern.size();
}

// like(pattern, value[, escape]): X LIKE Y calls like(Y, X). Blanks that
// end the value do not count, those of the pattern do.
void like(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
    }
    const QString pattern = textOf(argv[0]);
    QString value = textOf(argv[1]);
    const QString escape = argc > 2 ? SqliteArgs::text(argv[2]) : QString();
    const QChar esc = escape.isEmpty() ? QChar() : escape.at(0);
    bool match = likeMatch(pattern, value, esc);
    // The retry runs only when the value ends in blanks, e.g. 'abc  ' LIKE 'abc' fails first and
    // then matches on "abc". Blanks in the pattern are never dropped.
    if (!match) {
        qsizetype n = value.size();
        while (n > 0 && value.at(n - 1) == QLatin1Char(' '))
            --n;
        match = n != value.size() && likeMatch(pattern, QStringView(value).left(n), esc);
    }
    sqlite3_result_int(ctx, match ? 1 : 0);
}

// SQLite's upper() and lower() know ASCII letters only.
void upper(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        sqlite3_result_null(ctx);
    else
        SqliteArgs::resultText(ctx, textOf(argv[0]).toUpper());
}

void lower(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        sqlite3_result_null(ctx);
    else
        SqliteArgs::resultText(ctx, textOf(argv[0]).toLower());
}

// Len(): characters without the trailing blanks.
void len(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // Counts UTF-16 code units after dropping the trailing blanks, e.g. "ab  " gives 2. Leading
    // blanks still count.
    const QString text = textOf(argv[0]);
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
        --n;
    sqlite3_result_int64(ctx, n);
}

void check(sqlite3 *db, int rc)
{
    if (rc != SQLITE_OK)
        throw TsqlError(QString::fromUtf8(sqlite3_errmsg(db)));
}

} // namespace

namespace SqlRuntime {

void registerTextFunctions(sqlite3 *db)
{
    // Deterministic and innocuous allow SQLite to reuse results and to call these functions from
    // indexes, views and triggers.
    const int pure = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    check(db, sqlite3_create_function_v2(db, "like", 2, pure, nullptr, like, nullptr, nullptr, nullptr));
    check(db, sqlite3_create_function_v2(db, "like", 3, pure, nullptr, like, nullptr, nullptr, nullptr));
    check(db, sqlite3_create_function_v2(db, "upper", 1, pure, nullptr, upper, nullptr, nullptr, nullptr));
    check(db, sqlite3_create_function_v2(db, "lower", 1, pure, nullptr, lower, nullptr, nullptr, nullptr));
    check(db, sqlite3_create_function_v2(db, "len", 1, pure, nullptr, len, nullptr, nullptr, nullptr));
}

} // namespace SqlRuntime
