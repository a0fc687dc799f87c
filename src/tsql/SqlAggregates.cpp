/*
 * Replaces SQLite's sum and avg, both as plain and as window aggregates, with versions that add in
 * SqlDecimal and so keep decimal digits exact. Each row's non-null argument goes through step into
 * a Total kept in SQLite's per-group memory, and inverse takes a row back out when a window
 * slides. The final and value callbacks turn the Total into an integer, a double or NULL. Each
 * callback's work runs inside SqliteArgs::guarded.
 */
#include "SqlRuntime.h"
#include "SqlServerErrors.h"
#include "SqliteArgs.h"

#include <cstring>
#include <type_traits>

namespace {

// The running state of Sum/Avg, in SQLite's zero-filled aggregate memory.
// That memory is aligned for 8 bytes only, so the 16-byte-aligned decimal
// is copied in and out rather than placed there.
struct Total {
    bool started;
    bool onlyIntegers;
    long long count;
    int maxScale;
    unsigned char sumBytes[sizeof(SqlDecimal)];

    SqlDecimal sum() const
    {
        SqlDecimal d;
        std::memcpy(static_cast<void *>(&d), sumBytes, sizeof d);
        return d;
    }
    void setSum(const SqlDecimal &d) { std::memcpy(sumBytes, static_cast<const void *>(&d), sizeof d); }
};
static_assert(std::is_trivially_copyable_v<SqlDecimal>);

Total *state(sqlite3_context *ctx)
{
    auto *t = static_cast<Total *>(sqlite3_aggregate_context(ctx, sizeof(Total)));
    // SQLite zero-fills the block on first allocation, so count and maxScale start at 0 and only
    // the flags and the sum need setting.
    if (t && !t->started) {
        t->started = true;
        t->onlyIntegers = true;
        t->setSum(SqlDecimal());
    }
    return t;
}

SqlDecimal valueOf(sqlite3_value *v)
{
    const auto d = SqliteArgs::decimal(v);
    if (!d)
        throw SqlServerErrors::numericConversion(QStringLiteral("varchar"));
    return *d;
}

void step(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // NULLs are skipped and not counted, so an all-NULL group has count 0 and gives NULL.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    SqliteArgs::guarded(ctx, [&] {
        Total *t = state(ctx);
        if (!t)
            throw TsqlError(QStringLiteral("out of memory"));
        const SqlDecimal v = valueOf(argv[0]);
        // One text or real value turns the whole total into a double result: the sum of 1, 2 and
        // 2.5 returns 5.5.
        t->onlyIntegers = t->onlyIntegers && sqlite3_value_type(argv[0]) == SQLITE_INTEGER;
        t->maxScale = qMax(t->maxScale, v.scale());
        t->setSum(SqlDecimal::add(t->sum(), v));
        ++t->count;
    });
}

// A window leaving a row behind.
void inverse(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    SqliteArgs::guarded(ctx, [&] {
        Total *t = state(ctx);
        t->setSum(SqlDecimal::add(t->sum(), -valueOf(argv[0])));
        --t->count;
    });
}

void resultSum(sqlite3_context *ctx, const Total *t)
{
    if (!t || t->count == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    if (t->onlyIntegers) {
        // toInteger fails when the exact total does not fit 64 bits, which raises a bigint
        // overflow.
        const auto whole = t->sum().toInteger();
        if (!whole)
            throw SqlServerErrors::arithmeticOverflow(QStringLiteral("bigint"));
        sqlite3_result_int64(ctx, *whole);
        return;
    }
    sqlite3_result_double(ctx, t->sum().toDouble());
}

// Avg of integers is an integer (truncated); of decimals, at least 6 places.
void resultAverage(sqlite3_context *ctx, const Total *t)
{
    if (!t || t->count == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    const SqlDecimal average =
        SqlDecimal::divide(t->sum(), SqlDecimal::fromInteger(t->count), t->onlyIntegers ? 0 : qMax(6, t->maxScale));
    if (t->onlyIntegers)
        sqlite3_result_int64(ctx, average.toInteger().value_or(0));
    else
        sqlite3_result_double(ctx, average.toDouble());
}

// With size 0 the block is returned only if step has already allocated it, otherwise null, which
// resultSum and resultAverage treat as an empty group.
Total *existing(sqlite3_context *ctx) { return static_cast<Total *>(sqlite3_aggregate_context(ctx, 0)); }

void sumValue(sqlite3_context *ctx)
{
    SqliteArgs::guarded(ctx, [&] { resultSum(ctx, existing(ctx)); });
}
void averageValue(sqlite3_context *ctx)
{
    SqliteArgs::guarded(ctx, [&] { resultAverage(ctx, existing(ctx)); });
}

void check(sqlite3 *db, int rc)
{
    if (rc != SQLITE_OK)
        throw TsqlError(QString::fromUtf8(sqlite3_errmsg(db)));
}

} // namespace

namespace SqlRuntime {

void registerAggregates(sqlite3 *db)
{
    // Replacing SQLite's own sum() and avg(), which add doubles.
    const int pure = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    // The same callback serves as both the final and the value function, since reading the Total
    // does not change it.
    check(db, sqlite3_create_window_function(db, "sum", 1, pure, nullptr, step, sumValue, sumValue, inverse, nullptr));
    check(db, sqlite3_create_window_function(db, "avg", 1, pure, nullptr, step, averageValue, averageValue, inverse,
                                             nullptr));
}

} // namespace SqlRuntime
