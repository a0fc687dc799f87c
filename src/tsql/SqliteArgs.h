#pragma once

#include "TsqlError.h"
#include "SqlDecimal.h"

#include <QString>

#include <sqlite3.h>

// Helpers shared by the application-defined SQL functions.
namespace SqliteArgs {

inline QString text(sqlite3_value *v)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

inline void resultText(sqlite3_context *ctx, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text64(ctx, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

inline void resultError(sqlite3_context *ctx, const TsqlError &error)
{
    const QByteArray utf8 = error.message().toUtf8();
    sqlite3_result_error(ctx, utf8.constData(), int(utf8.size()));
}

// A number held by a value as an exact decimal; nullopt for a text that is
// no number (the caller raises the error its conversion calls for).
inline std::optional<SqlDecimal> decimal(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return SqlDecimal::fromInteger(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return SqlDecimal::fromDouble(sqlite3_value_double(v));
    default:
        return SqlDecimal::fromText(text(v));
    }
}

// Runs a function body, turning a TsqlError into the statement's error.
template <typename Body>
void guarded(sqlite3_context *ctx, Body body)
{
    try {
        body();
    } catch (const TsqlError &e) {
        resultError(ctx, e);
    }
}

} // namespace SqliteArgs
