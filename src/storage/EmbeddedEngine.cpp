#include "EmbeddedEngine.h"

#include "DbError.h"
#include "SqlFunctions.h"
#include "SqlTranslator.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include <sqlite3.h>

namespace {

// SQLite's own words, except for a store another terminal or program keeps
// locked past the wait: the operator must read what happened and what to do.
DbError engineError(sqlite3 *db, const QString &text)
{
    const int code = sqlite3_extended_errcode(db) & 0xff;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        return DbError(
            QStringLiteral("O banco de dados da loja está bloqueado por outro terminal ou programa que "
                           "o está gravando (database is locked). Aguarde alguns segundos e tente de novo."));
    return DbError(text);
}

// SQL Server's catalogue, as far as the module reads it. Temporary, so that
// the store file's own schema stays as the ERP script made it.
const char *const catalogueViews = R"sql(
CREATE TEMP VIEW IF NOT EXISTS sysobjects AS
  SELECT name COLLATE NOCASE AS name, rowid AS id,
         CASE type WHEN 'table' THEN 'U' ELSE 'V' END AS xtype
  FROM main.sqlite_master
  WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite\_%' ESCAPE '\';
CREATE TEMP VIEW IF NOT EXISTS syscolumns AS
  SELECT c.name COLLATE NOCASE AS name, m.rowid AS id, c.cid + 1 AS colid
  FROM main.sqlite_master AS m, pragma_table_info(m.name, 'main') AS c
  WHERE m.type IN ('table', 'view');
)sql";

class Statement {
public:
    explicit Statement(sqlite3_stmt *stmt) : m_stmt(stmt) {}
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    sqlite3_stmt *get() const { return m_stmt; }

private:
    sqlite3_stmt *m_stmt;
};

// What a result column means on SQL Server, from its declared type.
enum class ColumnKind { Unknown, Boolean, Integer, Real, DateTime, Text };

ColumnKind kindOfDeclaredType(const char *declared)
{
    if (!declared)
        return ColumnKind::Unknown;
    QString type = QString::fromUtf8(declared).toLower();
    const qsizetype paren = type.indexOf(QLatin1Char('('));
    if (paren >= 0)
        type.truncate(paren);
    type = type.trimmed();
    if (type.endsWith(QLatin1String(SqlTranslator::realSuffix)))
        type.chop(qsizetype(qstrlen(SqlTranslator::realSuffix)));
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

QVariant byStorageClass(sqlite3_stmt *stmt, int col)
{
    switch (sqlite3_column_type(stmt, col)) {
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

QVariant columnValue(sqlite3_stmt *stmt, int col, ColumnKind kind)
{
    const int storage = sqlite3_column_type(stmt, col);
    if (storage == SQLITE_NULL)
        return {};
    const bool numeric = storage == SQLITE_INTEGER || storage == SQLITE_FLOAT;
    switch (kind) {
    case ColumnKind::Boolean:
        if (numeric)
            return sqlite3_column_double(stmt, col) != 0.0;
        return SqlFunctions::textIsTrue(columnText(stmt, col));
    case ColumnKind::Integer:
        if (storage == SQLITE_INTEGER)
            return qlonglong(sqlite3_column_int64(stmt, col));
        break;
    case ColumnKind::Real:
        if (numeric)
            return sqlite3_column_double(stmt, col);
        break;
    case ColumnKind::DateTime:
        if (storage == SQLITE_TEXT) {
            const QDateTime when = SqlFunctions::parseStoredDateTime(columnText(stmt, col));
            if (when.isValid())
                return when;
        }
        break;
    case ColumnKind::Text:
        if (storage != SQLITE_BLOB)
            return columnText(stmt, col);
        break;
    case ColumnKind::Unknown:
        break;
    }
    return byStorageClass(stmt, col);
}

void bindValue(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    const int type = value.metaType().id();
    // A null QString is still a text ('' is not NULL); an invalid date is no date.
    const bool isNull = !value.isValid() || (type != QMetaType::QString && value.isNull())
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
    if (rc != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errstr(rc)));
}

void bindParameters(sqlite3_stmt *stmt, const QList<SqlParam> &params)
{
    const int count = sqlite3_bind_parameter_count(stmt);
    for (int i = 1; i <= count; ++i) {
        const char *rawName = sqlite3_bind_parameter_name(stmt, i);
        const QString name = rawName ? QString::fromUtf8(rawName) : QString();
        const QString bare = name.mid(1);
        const SqlParam *found = nullptr;
        for (const SqlParam &p : params) {
            const QString pName = p.name.startsWith(QLatin1Char(':')) ? p.name.mid(1) : p.name;
            if (!bare.isEmpty() && pName.compare(bare, Qt::CaseInsensitive) == 0) {
                found = &p;
                break;
            }
        }
        if (!found)
            throw DbError(QStringLiteral("No value given for the parameter %1.")
                              .arg(name.isEmpty() ? QStringLiteral("?") : name));
        bindValue(stmt, i, found->value);
    }
}

bool hasRow(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *raw = nullptr;
    const bool row = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) == SQLITE_OK && sqlite3_step(raw) == SQLITE_ROW;
    sqlite3_finalize(raw);
    return row;
}

// The planner picks the (branch, date) index for the poll only with
// statistics: a store with indexes but no statistics (new, seeded, copied)
// gets a bounded ANALYZE, later opens refresh what grew. A busy store skips
// it and the next open tries again, so this never refuses the store.
void refreshStatistics(sqlite3 *db)
{
    sqlite3_exec(db, "PRAGMA analysis_limit=400", nullptr, nullptr, nullptr);
    if (hasRow(db, "SELECT 1 FROM main.sqlite_stat1 LIMIT 1"))
        sqlite3_exec(db, "PRAGMA optimize", nullptr, nullptr, nullptr);
    else if (hasRow(db, "SELECT 1 FROM main.sqlite_master WHERE type = 'index' AND sql IS NOT NULL LIMIT 1"))
        sqlite3_exec(db, "ANALYZE", nullptr, nullptr, nullptr);
}

void runPlain(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(db));
        sqlite3_free(error);
        throw engineError(db, message);
    }
}

void runStatement(sqlite3 *db, sqlite3_stmt *stmt, const QList<SqlParam> &params, SqlResult &result)
{
    bindParameters(stmt, params);
    const int columns = sqlite3_column_count(stmt);
    QStringList names;
    QList<ColumnKind> kinds;
    for (int c = 0; c < columns; ++c) {
        names << QString::fromUtf8(sqlite3_column_name(stmt, c));
        kinds << kindOfDeclaredType(sqlite3_column_decltype(stmt, c));
    }
    QList<QVariantList> rows;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << columnValue(stmt, c, kinds.at(c));
        rows << std::move(row);
    }
    if (rc != SQLITE_DONE)
        throw engineError(db, QString::fromUtf8(sqlite3_errmsg(db)));
    if (columns > 0) {
        result.columns = names;
        result.rows = std::move(rows);
    }
    result.rowsAffected = sqlite3_stmt_readonly(stmt) ? -1 : sqlite3_changes(db);
}

// The file could not be read or written (a share gone): the embedded
// store's counterpart of a dropped link.
// The identity of the file at path; empty when there is none.
QByteArray fileIdentity(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return QByteArray::number(quint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino));
#else
    // An open file cannot be deleted or replaced on Windows.
    return QFileInfo::exists(path) ? QByteArrayLiteral("present") : QByteArray();
#endif
}

bool fileUnreachable(sqlite3 *db)
{
    const int primary = sqlite3_errcode(db) & 0xFF;
    return primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN;
}

} // namespace

EmbeddedEngine::EmbeddedEngine(const QString &filePath, int busyTimeoutMs, Missing missing)
    : m_path(filePath), m_busyTimeoutMs(busyTimeoutMs), m_missing(missing)
{
}

void EmbeddedEngine::checkSameFile() const
{
    if (fileIdentity(m_path) != m_fileId)
        throw DbError(QStringLiteral("O arquivo do banco embutido foi removido ou substituído enquanto o programa o "
                                     "usava: ")
                          + m_path,
                      DbError::Kind::LinkBroken);
}

EmbeddedEngine::~EmbeddedEngine() { close(); }

void EmbeddedEngine::open()
{
    if (m_db)
        return;
    // A reopen takes the store that was there: a vanished file (a share
    // gone, a file moved) must not come back as an empty store.
    const bool mayCreate = !m_openedBefore && m_missing == Missing::Create;
    const int create = mayCreate ? SQLITE_OPEN_CREATE : 0;
    if (!mayCreate && !QFileInfo::exists(m_path))
        throw DbError(QStringLiteral("Arquivo do banco não encontrado: ") + m_path
                          + QStringLiteral(" (o programa não cria um banco vazio no lugar; confira Store/EmbeddedFile "
                                           "em Marvendo.ini)"),
                      m_openedBefore ? DbError::Kind::LinkBroken : DbError::Kind::Statement);
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(m_path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | create, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        throw DbError(message + QStringLiteral(" (") + m_path + QLatin1Char(')'));
    }
    m_db = db;
    try {
        sqlite3_busy_timeout(m_db, m_busyTimeoutMs);
        // WAL lets one terminal read while another writes; NORMAL sync is
        // still safe in WAL mode and spares an fsync per commit.
        runPlain(m_db, "PRAGMA journal_mode=WAL");
        runPlain(m_db, "PRAGMA synchronous=NORMAL");
        registerFunctions(m_db);
        runPlain(m_db, catalogueViews);
        refreshStatistics(m_db);
    } catch (...) {
        close();
        throw;
    }
    m_openedBefore = true;
    m_fileId = fileIdentity(m_path);
}

void EmbeddedEngine::close()
{
    if (!m_db)
        return;
    // Best effort: statistics only steer the planner.
    sqlite3_exec(m_db, "PRAGMA optimize", nullptr, nullptr, nullptr);
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_inTransaction = false;
    m_session = SqlSession{};
    m_columns.clear();
    m_schemaVersion = -1;
}

bool EmbeddedEngine::isOpen() const { return m_db != nullptr; }

SqlResult EmbeddedEngine::execute(const QString &sql, const QList<SqlParam> &params)
{
    if (!m_db)
        throw DbError(QStringLiteral("The embedded store is not open."), DbError::Kind::LinkBroken);
    checkSameFile();
    const QList<QList<SqlToken>> statements = SqlTranslator::statements(sql);
    const auto toRun = std::count_if(statements.cbegin(), statements.cend(), SqlTranslator::runsSomething);

    // A batch runs whole or not at all, as one failing statement must change nothing.
    const bool guarded = toRun > 1;
    if (guarded)
        runPlain(m_db, "SAVEPOINT marvendo_batch");

    SqlResult result;
    const SchemaLookup lookup = [this](const QString &table) { return columnsOf(table); };
    try {
        // One statement at a time: each is translated against the schema
        // the statements before it left.
        for (const QList<SqlToken> &statement : statements) {
            forgetSchemaIfChanged();
            const QByteArray text = SqlTranslator::translateStatement(statement, m_session, lookup).toUtf8();
            const char *tail = text.constData();
            const char *const end = tail + text.size();
            while (tail < end) {
                sqlite3_stmt *raw = nullptr;
                const char *next = nullptr;
                if (sqlite3_prepare_v2(m_db, tail, int(end - tail), &raw, &next) != SQLITE_OK)
                    throw engineError(m_db, QString::fromUtf8(sqlite3_errmsg(m_db)));
                tail = next;
                if (!raw)
                    continue; // blanks or comments only
                const Statement stmt(raw);
                runStatement(m_db, stmt.get(), params, result);
            }
        }
    } catch (const DbError &e) {
        const bool lost = fileUnreachable(m_db);
        if (guarded && !sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK TO marvendo_batch; RELEASE marvendo_batch", nullptr, nullptr, nullptr);
        if (sqlite3_get_autocommit(m_db))
            m_inTransaction = false; // SQLite ended the whole transaction (disk full, I/O)
        if (lost)
            throw DbError(e.message(), DbError::Kind::LinkBroken);
        throw;
    }
    if (guarded)
        runPlain(m_db, "RELEASE marvendo_batch");
    return result;
}

void EmbeddedEngine::forgetSchemaIfChanged()
{
    // Another terminal may have changed the schema too: SQLite's own counter says.
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(m_db, "PRAGMA schema_version", -1, &raw, nullptr) != SQLITE_OK)
        throw engineError(m_db, QString::fromUtf8(sqlite3_errmsg(m_db)));
    const Statement stmt(raw);
    const int version = sqlite3_step(raw) == SQLITE_ROW ? sqlite3_column_int(raw, 0) : -1;
    if (version != m_schemaVersion) {
        m_columns.clear();
        m_schemaVersion = version;
    }
}

QList<SqlColumn> EmbeddedEngine::columnsOf(const QString &table)
{
    const QString key = table.toLower();
    const auto cached = m_columns.constFind(key);
    if (cached != m_columns.cend())
        return *cached;
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT name, type, pk FROM pragma_table_info(?1)", -1, &raw, nullptr) != SQLITE_OK)
        throw engineError(m_db, QString::fromUtf8(sqlite3_errmsg(m_db)));
    const Statement stmt(raw);
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(raw, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    QList<SqlColumn> columns;
    while (sqlite3_step(raw) == SQLITE_ROW) {
        const QString type = columnText(raw, 1);
        // The translator writes identity keys as INTEGER PRIMARY KEY AUTOINCREMENT.
        columns.append({columnText(raw, 0), type, sqlite3_column_int(raw, 2) == 1 && type == QLatin1String("INTEGER")});
    }
    m_columns.insert(key, columns);
    return columns;
}

void EmbeddedEngine::beginBranchTransaction(const QString &)
{
    // IMMEDIATE takes the file's write lock at once, waiting (busy time-out)
    // while another terminal holds it: every numbering is serialized, and
    // with one lock per file no two terminals can deadlock.
    if (inTransaction())
        throw DbError(QStringLiteral("A transaction is already open on the embedded store."));
    if (!m_db)
        throw DbError(QStringLiteral("The embedded store is not open."), DbError::Kind::LinkBroken);
    checkSameFile();
    runPlain(m_db, "BEGIN IMMEDIATE");
    m_inTransaction = true;
}

void EmbeddedEngine::commit()
{
    if (!inTransaction())
        throw DbError(QStringLiteral("No transaction is open on the embedded store."));
    try {
        runPlain(m_db, "COMMIT");
    } catch (const DbError &) {
        if (sqlite3_get_autocommit(m_db))
            m_inTransaction = false; // SQLite ended the whole transaction (disk full, I/O)
        throw;
    }
    m_inTransaction = false;
}

void EmbeddedEngine::rollback()
{
    if (m_db && !sqlite3_get_autocommit(m_db))
        runPlain(m_db, "ROLLBACK");
    m_inTransaction = false;
}

bool EmbeddedEngine::inTransaction() const { return m_db && m_inTransaction && !sqlite3_get_autocommit(m_db); }

void EmbeddedEngine::registerFunctions(sqlite3 *db) { SqlFunctions::registerAll(db); }
