#pragma once

#include "TsqlError.h"
#include "SqlDates.h"
#include "SqlResult.h"

#include <QList>
#include <QStringList>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// SQLite's own words, except for a store another terminal or program keeps
// locked past the wait: the operator must read what happened and what to do.
TsqlError embeddedError(sqlite3 *db, const QString &text);
TsqlError embeddedError(sqlite3 *db); // the connection's last message

// One prepared statement of the embedded store, with what every run of it
// needs worked out once: its result columns' names and SQL Server types,
// its parameters' names. It runs any number of times.
class EmbeddedStatement {
public:
    // What a result column means on SQL Server, from its declared type.
    enum class ColumnKind { Unknown, Boolean, Integer, Real, DateTime, Text };

    // Prepares the first statement of [sql, end) and sets *next past it;
    // nullptr when that stretch holds only blanks or comments.
    static std::unique_ptr<EmbeddedStatement> prepare(sqlite3 *db, const char *sql, const char *end, const char **next);
    // A statement of the engine's own, that must prepare.
    static std::unique_ptr<EmbeddedStatement> prepare(sqlite3 *db, const char *sql);
    ~EmbeddedStatement();
    EmbeddedStatement(const EmbeddedStatement &) = delete;
    EmbeddedStatement &operator=(const EmbeddedStatement &) = delete;

    // Binds params by name and steps to the end. The rows replace result's
    // when the statement has columns. The statement is left reset, with no
    // bindings, however the run ends: a statement left stepping would keep
    // the store's snapshot (and its lock) open.
    void run(const QList<SqlParam> &params, SqlResult &result);

    // Reads rows and changes nothing (transaction commands change nothing
    // either, but give no rows).
    bool readsRows() const;

    sqlite3_stmt *handle() const { return m_stmt; }

private:
    EmbeddedStatement(sqlite3 *db, sqlite3_stmt *stmt);
    void bindParameters(const QList<SqlParam> &params);
    QVariant columnValue(int col, SqlDates::StoredReader &dates) const;

    sqlite3 *m_db;
    sqlite3_stmt *m_stmt;
    QStringList m_columns;
    QList<ColumnKind> m_kinds;
    SqlDates::StoredReader m_dates; // kept from run to run
    QStringList m_parameters;       // as written, ":name"; index 0 is parameter 1
};
