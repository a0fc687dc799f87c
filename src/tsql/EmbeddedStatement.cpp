/*
 * Wraps a prepared SQLite statement so that it runs like a SQL Server one. At preparation it
 * records the result column names, a ColumnKind worked out from each declared type, and the
 * parameter names. run binds the caller's values by name, steps through every row turning each
 * cell into a QVariant of its declared kind, and fills a SqlResult. Engine errors pass through
 * embeddedError, which replaces a busy or locked store with a message the operator can act on.
 */
#include "EmbeddedStatement.h"

#include "SqlDates.h"
#include "SqlFunctions.h"
#include "SqlTranslator.h"

#include <QDateTime>
#include <QScopeGuard>

#include <sqlite3.h>

TsqlError embeddedError(sqlite3 *db, const QString &text)
{
    // Masking the extended code down to its low byte gives the primary result code, so every BUSY
    // and LOCKED variant is caught as well.
    const int code = sqlite3_extended_errcode(db) & 0xff;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        return TsqlError(
            QStringLiteral("O banco de dados da loja está bloqueado por outro terminal ou programa que "
                           "o está gravando (database is locked). Aguarde alguns segundos e tente de novo."));
    return TsqlError(text);
}

TsqlError embeddedError(sqlite3 *db) { return embeddedError(db, QString::fromUtf8(sqlite3_errmsg(db))); }

namespace {

using ColumnKind = EmbeddedStatement::ColumnKind;

ColumnKind kindOfDeclaredType(const char *declared)
{
    if (!declared)
        return ColumnKind::Unknown;
    QString type = QString::fromUtf8(declared).toLower();
    // Sizes are dropped before matching: 'NVARCHAR(50)' becomes 'nvarchar', which contains 'char'
    // and so is Text.
    const qsizetype paren = type.indexOf(QLatin1Char('('));
    if (paren >= 0)
        type.truncate(paren);
    type = type.trimmed();
    // The suffix SqlTranslator::realSuffix is removed first, so a type carrying it is judged by
    // the name in front of it.
    if (type.endsWith(QLatin1String(SqlTranslator::realSuffix)))
        type.chop(qsizetype(qstrlen(SqlTranslator::realSuffix)));
    // Order matters: bit is tested first and 'int' before the date and text tests, so 'bigint' and
    // 'smallint' are Integer; the real names must match whole.
    if (type == QLatin1String("bit"))
        return ColumnKind::Boolean;
    if (type.contains(QLatin1String("int")))
        return ColumnKind::Integer;
    for (const char *real : {"decimal", "numeric", "money", "smallmoney", "float", "real", "double"}) {
        if (type == QLatin1String(real))
            return ColumnKind::Real;
    }
    if (type.contains(QLatin1String("date")))
        return ColumnKind::DateTime;
    if (type.contains(QLatin1String("char")) || type.contains(QLatin1String("text")))
        return ColumnKind::Text;
    return ColumnKind::Unknown;
}

QString columnText(sqlite3_stmt *stmt, int col)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, col)),
                             sqlite3_column_bytes(stmt, col));
}

// Fallback when the declared kind does not decide: the value is returned as SQLite stored it.
QVariant byStorageClass(sqlite3_stmt *stmt, int col, int storage)
{
    switch (storage) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(stmt, col));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, col);
    case SQLITE_TEXT:
        return columnText(stmt, col);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, col)), sqlite3_column_bytes(stmt, col));
    default:
        return {};
    }
}

void bindValue(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    const int type = value.metaType().id();
    // A null text is NULL, as Qt's ODBC driver binds it (QVariant::isNull no
    // longer says so for a QString); an invalid date is no date.
    const bool isNull = !value.isValid() || value.isNull()
                        || (type == QMetaType::QString && static_cast<const QString *>(value.constData())->isNull())
                        || (type == QMetaType::QDateTime && !value.toDateTime().isValid())
                        || (type == QMetaType::QDate && !value.toDate().isValid());
    int rc = SQLITE_OK;
    if (isNull) {
        rc = sqlite3_bind_null(stmt, index);
    } else {
        switch (type) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob64(stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            QString text;
            // Dates are bound as text in the form SqlFunctions::storedDateTime writes, and a QDate
            // as its midnight.
            if (type == QMetaType::QDateTime)
                text = SqlFunctions::storedDateTime(value.toDateTime());
            else if (type == QMetaType::QDate)
                text = SqlFunctions::storedDateTime(value.toDate().startOfDay());
            else
                text = value.toString();
            const QByteArray utf8 = text.toUtf8();
            // A non-null pointer: '' is a value, not NULL.
            rc = sqlite3_bind_text64(stmt, index, utf8.isEmpty() ? "" : utf8.constData(), sqlite3_uint64(utf8.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
    }
    // A failed bind, such as an index out of range or a value too big, throws with SQLite's text
    // for that code.
    if (rc != SQLITE_OK)
        throw TsqlError(QString::fromUtf8(sqlite3_errstr(rc)));
}

} // namespace

std::unique_ptr<EmbeddedStatement> EmbeddedStatement::prepare(sqlite3 *db, const char *sql, const char *end,
                                                              const char **next)
{
    sqlite3_stmt *raw = nullptr;
    // SQLITE_PREPARE_PERSISTENT hints that the statement will be kept and run many times.
    if (sqlite3_prepare_v3(db, sql, int(end - sql), SQLITE_PREPARE_PERSISTENT, &raw, next) != SQLITE_OK)
        throw embeddedError(db);
    // A stretch of only blanks or comments prepares to no statement with SQLITE_OK, and next still
    // moves past it.
    if (!raw)
        return nullptr;
    return std::unique_ptr<EmbeddedStatement>(new EmbeddedStatement(db, raw));
}

std::unique_ptr<EmbeddedStatement> EmbeddedStatement::prepare(sqlite3 *db, const char *sql)
{
    const char *next = nullptr;
    auto statement = prepare(db, sql, sql + qstrlen(sql), &next);
    if (!statement)
        throw TsqlError(QStringLiteral("Nothing to run in: ") + QString::fromUtf8(sql));
    return statement;
}

EmbeddedStatement::EmbeddedStatement(sqlite3 *db, sqlite3_stmt *stmt) : m_db(db), m_stmt(stmt)
{
    const int columns = sqlite3_column_count(stmt);
    for (int c = 0; c < columns; ++c) {
        m_columns << QString::fromUtf8(sqlite3_column_name(stmt, c));
        // Declared types are read once here; an expression column has no declared type and becomes
        // Unknown.
        m_kinds << kindOfDeclaredType(sqlite3_column_decltype(stmt, c));
    }
    const int parameters = sqlite3_bind_parameter_count(stmt);
    for (int i = 1; i <= parameters; ++i)
        m_parameters << QString::fromUtf8(sqlite3_bind_parameter_name(stmt, i));
}

EmbeddedStatement::~EmbeddedStatement() { sqlite3_finalize(m_stmt); }

bool EmbeddedStatement::readsRows() const { return !m_columns.isEmpty() && sqlite3_stmt_readonly(m_stmt); }

void EmbeddedStatement::bindParameters(const QList<SqlParam> &params)
{
    for (int i = 0; i < m_parameters.size(); ++i) {
        // mid(1) drops the prefix character, ':' for ':name'. An anonymous parameter leaves an
        // empty name that no param matches, so it always throws.
        const QStringView bare = QStringView(m_parameters.at(i)).mid(1);
        const SqlParam *found = nullptr;
        for (const SqlParam &p : params) {
            // Caller names match with or without the leading ':' and ignoring case, so 'Id' and
            // ':ID' both fill ':id'; among duplicates the first one wins.
            const QStringView name = p.name.startsWith(QLatin1Char(':')) ? QStringView(p.name).mid(1) : p.name;
            if (!bare.isEmpty() && name.compare(bare, Qt::CaseInsensitive) == 0) {
                found = &p;
                break;
            }
        }
        if (!found)
            throw TsqlError(QStringLiteral("No value given for the parameter %1.")
                                .arg(m_parameters.at(i).isEmpty() ? QStringLiteral("?") : m_parameters.at(i)));
        bindValue(m_stmt, i + 1, found->value);
    }
}

QVariant EmbeddedStatement::columnValue(int col, SqlDates::StoredReader &dates) const
{
    // Conversion goes by the declared kind first and then falls back to the storage class. A value
    // that does not fit its column's kind, such as text in an int column, is returned as stored.
    const int storage = sqlite3_column_type(m_stmt, col);
    if (storage == SQLITE_NULL)
        return {};
    const bool numeric = storage == SQLITE_INTEGER || storage == SQLITE_FLOAT;
    switch (m_kinds.at(col)) {
    case ColumnKind::Boolean:
        if (numeric)
            return sqlite3_column_double(m_stmt, col) != 0.0;
        return SqlFunctions::textIsTrue(columnText(m_stmt, col));
    case ColumnKind::Integer:
        if (storage == SQLITE_INTEGER)
            return qlonglong(sqlite3_column_int64(m_stmt, col));
        break;
    case ColumnKind::Real:
        if (numeric)
            return sqlite3_column_double(m_stmt, col);
        break;
    case ColumnKind::DateTime:
        if (storage == SQLITE_TEXT) {
            const QByteArrayView text(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col)),
                                      sqlite3_column_bytes(m_stmt, col));
            // The reader kept in m_dates tries the stored format first. Text it cannot read goes
            // to the general parser, and text that neither can read stays text.
            const QDateTime stored = dates.read(text);
            if (stored.isValid())
                return stored;
            const QDateTime when = SqlFunctions::parseStoredDateTime(columnText(m_stmt, col));
            if (when.isValid())
                return when;
        }
        break;
    case ColumnKind::Text:
        if (storage != SQLITE_BLOB)
            return columnText(m_stmt, col);
        break;
    case ColumnKind::Unknown:
        break;
    }
    return byStorageClass(m_stmt, col, storage);
}

void EmbeddedStatement::run(const QList<SqlParam> &params, SqlResult &result)
{
    // The reset happens even when bindParameters throws halfway, which clears the values bound so
    // far.
    const auto rewind = qScopeGuard([this] {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    });
    bindParameters(params);
    const int columns = int(m_columns.size());
    QList<QVariantList> rows;
    int rc;
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << columnValue(c, m_dates);
        rows << std::move(row);
    }
    // Anything but DONE after the rows ends the run with an error, thrown before result is
    // touched.
    if (rc != SQLITE_DONE)
        throw embeddedError(m_db);
    if (columns > 0) {
        result.columns = m_columns;
        result.rows = std::move(rows);
    }
    // A read-only statement reports -1 rows affected; otherwise sqlite3_changes gives the rows
    // that the last insert, update or delete changed.
    result.rowsAffected = sqlite3_stmt_readonly(m_stmt) ? -1 : sqlite3_changes(m_db);
}
