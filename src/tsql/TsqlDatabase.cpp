#include "TsqlDatabase.h"

#include "TsqlError.h"
#include "SqlFunctions.h"
#include "SqlTranslator.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <sqlite3.h>

namespace {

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

bool hasRow(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *raw = nullptr;
    const bool row = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) == SQLITE_OK && sqlite3_step(raw) == SQLITE_ROW;
    sqlite3_finalize(raw);
    return row;
}

// The planner picks the (branch, date) index for the poll, and the
// salesperson's index for "Zerar", only with statistics: a store with indexes
// but none (new, seeded, copied) is analysed whole once. A bounded ANALYZE
// samples the first rows of each index, all of one branch in a store kept in
// branch order, and takes a branch for a few hundred rows. Later opens refresh
// what grew. A busy store skips it and the next open tries again, so this
// never refuses the store.
void refreshStatistics(sqlite3 *db)
{
    if (hasRow(db, "SELECT 1 FROM main.sqlite_stat1 LIMIT 1")) {
        sqlite3_exec(db, "PRAGMA analysis_limit=400; PRAGMA optimize", nullptr, nullptr, nullptr);
    } else if (hasRow(db, "SELECT 1 FROM main.sqlite_master WHERE type = 'index' AND sql IS NOT NULL LIMIT 1")) {
        sqlite3_exec(db, "PRAGMA analysis_limit=0; ANALYZE", nullptr, nullptr, nullptr);
    }
}

void runPlain(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(db));
        sqlite3_free(error);
        throw embeddedError(db, message);
    }
}

// A read transaction around statements that only read, ended by end() or
// when it goes out of scope. Its two commands are prepared once: the
// snapshot is taken at every poll.
class ReadSnapshot {
public:
    ReadSnapshot(sqlite3 *db, sqlite3_stmt *begin, sqlite3_stmt *commit, bool wanted)
        : m_db(wanted ? db : nullptr), m_commit(commit)
    {
        if (!m_db)
            return;
        const int rc = sqlite3_step(begin);
        sqlite3_reset(begin);
        if (rc != SQLITE_DONE)
            throw embeddedError(m_db);
    }
    ~ReadSnapshot() { end(); }
    ReadSnapshot(const ReadSnapshot &) = delete;
    ReadSnapshot &operator=(const ReadSnapshot &) = delete;

    void end()
    {
        // Nothing was written: ending it cannot fail in a way that matters.
        if (m_db && !sqlite3_get_autocommit(m_db)) {
            sqlite3_step(m_commit);
            sqlite3_reset(m_commit);
        }
        m_db = nullptr;
    }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_commit;
};

// A write transaction around a known batch of plain writes, begun before
// the schema check: the check then reads in the transaction the writes take
// anyway instead of taking a read lock of its own. IMMEDIATE: the write lock
// is waited for at the start (busy time-out), never asked for by a reader
// that would have to give up. Rolled back unless committed.
class WriteTransaction {
public:
    WriteTransaction(sqlite3 *db, sqlite3_stmt *begin, sqlite3_stmt *commit, bool wanted)
        : m_db(wanted ? db : nullptr), m_commit(commit)
    {
        if (!m_db)
            return;
        const int rc = sqlite3_step(begin);
        sqlite3_reset(begin);
        if (rc != SQLITE_DONE) {
            const TsqlError error = embeddedError(m_db);
            m_db = nullptr;
            throw error;
        }
    }
    ~WriteTransaction()
    {
        if (m_db && !sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    WriteTransaction(const WriteTransaction &) = delete;
    WriteTransaction &operator=(const WriteTransaction &) = delete;

    void commit()
    {
        if (!m_db)
            return;
        const int rc = sqlite3_step(m_commit);
        sqlite3_reset(m_commit);
        if (rc != SQLITE_DONE)
            throw embeddedError(m_db);
        m_db = nullptr;
    }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_commit;
};

bool isPlainWrite(sqlite3_stmt *statement)
{
    const QByteArray sql = QByteArray(sqlite3_sql(statement)).trimmed().left(7).toUpper();
    return sql.startsWith("INSERT") || sql.startsWith("UPDATE") || sql.startsWith("DELETE")
           || sql.startsWith("REPLACE");
}

// The file could not be read or written (a share gone): the embedded
// store's counterpart of a dropped link.
bool fileUnreachable(sqlite3 *db)
{
    const int primary = sqlite3_errcode(db) & 0xFF;
    return primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN;
}

} // namespace

// The identity (device and inode) of the file named as the store in the
// folder it was opened in; none when there is no such file. Looked up
// from the folder: SQLite pairs the store with its -wal and -shm files by
// name in that folder, so a store deleted or replaced there is what must
// not take writes; a folder moved whole keeps its files together.
TsqlDatabase::FileIdentity TsqlDatabase::fileIdentity() const
{
#ifdef Q_OS_UNIX
    struct stat st {};
    const int found = m_folder >= 0 ? ::fstatat(m_folder, m_encodedName.constData(), &st, 0)
                                    : ::stat(m_encodedPath.constData(), &st);
    if (found != 0)
        return {};
    return {true, quint64(st.st_dev), quint64(st.st_ino)};
#else
    // An open file cannot be deleted or replaced on Windows.
    return {QFileInfo::exists(m_path), 0, 0};
#endif
}

void TsqlDatabase::openFolder()
{
    closeFolder();
#ifdef Q_OS_UNIX
#ifdef O_PATH
    constexpr int kFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif
    // A folder, never the store: closing a descriptor of the store would
    // drop SQLite's locks on it.
    m_folder = ::open(QFile::encodeName(QFileInfo(m_path).absolutePath()).constData(), kFlags);
#endif
}

void TsqlDatabase::closeFolder()
{
#ifdef Q_OS_UNIX
    if (m_folder >= 0)
        ::close(m_folder);
#endif
    m_folder = -1;
}

TsqlDatabase::TsqlDatabase(const QString &filePath, int busyTimeoutMs, Missing missing)
    : m_path(filePath), m_encodedPath(QFile::encodeName(filePath)),
      m_encodedName(QFile::encodeName(QFileInfo(filePath).fileName())), m_busyTimeoutMs(busyTimeoutMs),
      m_missing(missing)
{
}

void TsqlDatabase::checkSameFile() const
{
    if (fileIdentity() != m_fileId)
        throw TsqlError(QStringLiteral("O arquivo do banco embutido foi removido ou substituído enquanto o programa o "
                                       "usava: ")
                            + m_path,
                        TsqlError::Kind::StoreLost);
}

TsqlDatabase::~TsqlDatabase() { close(); }

void TsqlDatabase::open()
{
    if (m_db)
        return;
    // A reopen takes the store that was there: a vanished file (a share
    // gone, a file moved) must not come back as an empty store.
    const bool mayCreate = !m_openedBefore && m_missing == Missing::Create;
    const int create = mayCreate ? SQLITE_OPEN_CREATE : 0;
    if (!mayCreate && !QFileInfo::exists(m_path))
        throw TsqlError(
            QStringLiteral("Arquivo do banco não encontrado: ") + m_path
                + QStringLiteral(" (o programa não cria um banco vazio no lugar; confira Store/EmbeddedFile "
                                 "em Marvendo.ini)"),
            m_openedBefore ? TsqlError::Kind::StoreLost : TsqlError::Kind::Statement);
    sqlite3 *db = nullptr;
    // One thread at a time uses a connection (each thread opens its own):
    // SQLite's per-call connection lock would only add to every column read.
    const int rc = sqlite3_open_v2(m_path.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | create, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        throw TsqlError(message + QStringLiteral(" (") + m_path + QLatin1Char(')'));
    }
    m_db = db;
    try {
        sqlite3_busy_timeout(m_db, m_busyTimeoutMs);
        // WAL lets one terminal read while another writes; NORMAL sync is
        // still safe in WAL mode and spares an fsync per commit.
        runPlain(m_db, "PRAGMA journal_mode=WAL");
        runPlain(m_db, "PRAGMA synchronous=NORMAL");
        registerFunctions(m_db);
        sqlite3_set_authorizer(m_db, &TsqlDatabase::authorize, this);
        runPlain(m_db, catalogueViews);
        refreshStatistics(m_db);
    } catch (...) {
        close();
        throw;
    }
    m_openedBefore = true;
    openFolder();
    m_fileId = fileIdentity();
}

void TsqlDatabase::close()
{
    if (!m_db)
        return;
    // Prepared statements would keep the connection open.
    m_batches.clear();
    m_schemaVersionQuery.reset();
    m_beginRead.reset();
    m_beginWrite.reset();
    m_commitOwn.reset();
    // Best effort: statistics only steer the planner.
    sqlite3_exec(m_db, "PRAGMA optimize", nullptr, nullptr, nullptr);
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    closeFolder();
    m_inTransaction = false;
    m_session = SqlSession{};
    m_columns.clear();
    m_schemaVersion = -1;
}

bool TsqlDatabase::isOpen() const { return m_db != nullptr; }

SqlResult TsqlDatabase::execute(const QString &sql, const QList<SqlParam> &params)
{
    if (!m_db)
        throw TsqlError(QStringLiteral("The embedded store is not open."), TsqlError::Kind::StoreLost);
    // Inside a branch transaction the commit checks the file for all its
    // statements at once: looking at the path costs a system call.
    if (!inTransaction())
        checkSameFile();
    PreparedBatch *prepared = m_batches.find(sql, m_session.dateOrder);
    if (prepared && prepared->steps.size() == 1 && !prepared->guarded) {
        // One statement is its own snapshot and transaction, and a schema
        // changed since its translation stops it before it runs (authorize):
        // no look at the schema first.
        SqlResult result;
        if (runAlone(*prepared, params, result))
            return result;
        prepared = nullptr; // translated afresh below
    }
    // A known batch of several reads takes one snapshot for the schema check
    // and itself: each snapshot taken costs system calls.
    const bool snapshotWanted = prepared && prepared->readsOnly && sqlite3_get_autocommit(m_db);
    const bool writeWanted = prepared && prepared->plainWrites && sqlite3_get_autocommit(m_db);
    if ((snapshotWanted || writeWanted) && !m_beginRead) {
        m_beginRead = EmbeddedStatement::prepare(m_db, "BEGIN");
        m_beginWrite = EmbeddedStatement::prepare(m_db, "BEGIN IMMEDIATE");
        m_commitOwn = EmbeddedStatement::prepare(m_db, "COMMIT");
    }
    ReadSnapshot snapshot(m_db, snapshotWanted ? m_beginRead->handle() : nullptr,
                          snapshotWanted ? m_commitOwn->handle() : nullptr, snapshotWanted);
    WriteTransaction writes(m_db, writeWanted ? m_beginWrite->handle() : nullptr,
                            writeWanted ? m_commitOwn->handle() : nullptr, writeWanted);
    if (forgetSchemaIfChanged()) {
        prepared = nullptr;
        snapshot.end();
    }
    QList<QList<SqlToken>> statements;
    if (!prepared)
        statements = SqlTranslator::statements(sql);

    // A batch runs whole or not at all, as one failing statement must change nothing.
    const bool guarded = prepared
                             ? prepared->guarded
                             : std::count_if(statements.cbegin(), statements.cend(), SqlTranslator::runsSomething) > 1;
    if (guarded)
        runPlain(m_db, "SAVEPOINT marvendo_batch");

    SqlResult result;
    try {
        if (prepared)
            runPrepared(*prepared, params, result);
        else
            translateAndRun(sql, statements, guarded, params, result);
    } catch (const TsqlError &e) {
        const bool lost = fileUnreachable(m_db);
        if (guarded && !sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK TO marvendo_batch; RELEASE marvendo_batch", nullptr, nullptr, nullptr);
        failed(e, lost);
    }
    if (guarded)
        runPlain(m_db, "RELEASE marvendo_batch");
    snapshot.end();
    writes.commit();
    return result;
}

void TsqlDatabase::failed(const TsqlError &e, bool lost)
{
    if (sqlite3_get_autocommit(m_db))
        m_inTransaction = false; // SQLite ended the whole transaction (disk full, I/O)
    if (lost) {
        m_batches.clear();
        throw TsqlError(e.message(), TsqlError::Kind::StoreLost);
    }
    throw e;
}

bool TsqlDatabase::runAlone(PreparedBatch &batch, const QList<SqlParam> &params, SqlResult &result)
{
    m_refuseRecompile = true;
    m_recompileRefused = false;
    const auto allow = qScopeGuard([this] { m_refuseRecompile = false; });
    try {
        runPrepared(batch, params, result);
        return true;
    } catch (const TsqlError &e) {
        if (!m_recompileRefused)
            failed(e, fileUnreachable(m_db));
    }
    // Refused before it ran anything: translated again against the schema as it is now.
    forgetSchema();
    return false;
}

// SQLite compiles a prepared statement again when the schema changed (here
// or in another terminal) or its plan went stale. The text it would compile
// was translated against the old schema's column types, so a statement
// the engine keeps is refused then, and translated again.
int TsqlDatabase::authorize(void *self, int, const char *, const char *, const char *, const char *)
{
    auto *db = static_cast<TsqlDatabase *>(self);
    if (!db->m_refuseRecompile)
        return SQLITE_OK;
    db->m_recompileRefused = true;
    return SQLITE_DENY;
}

void TsqlDatabase::runPrepared(PreparedBatch &batch, const QList<SqlParam> &params, SqlResult &result)
{
    for (PreparedBatch::Step &step : batch.steps) {
        m_session.dateOrder = step.dateOrder;
        step.statement->run(params, result);
    }
    m_session.dateOrder = batch.dateOrderAfter;
}

void TsqlDatabase::translateAndRun(const QString &sql, const QList<QList<SqlToken>> &statements, bool guarded,
                                   const QList<SqlParam> &params, SqlResult &result)
{
    const SqlDates::Order startOrder = m_session.dateOrder;
    const int startSchema = m_schemaVersion;
    bool identityInsertOff = m_session.identityInsert.isEmpty();
    PreparedBatch batch;
    batch.guarded = guarded;
    const SchemaLookup lookup = [this](const QString &table) { return columnsOf(table); };
    // One statement at a time: each is translated against the schema the
    // statements before it left.
    for (const QList<SqlToken> &statement : statements) {
        const QByteArray text = SqlTranslator::translateStatement(statement, m_session, lookup).toUtf8();
        const char *tail = text.constData();
        const char *const end = tail + text.size();
        while (tail < end) {
            const char *next = nullptr;
            std::unique_ptr<EmbeddedStatement> prepared = EmbeddedStatement::prepare(m_db, tail, end, &next);
            tail = next;
            if (!prepared)
                continue; // blanks or comments only
            prepared->run(params, result);
            batch.steps.push_back({m_session.dateOrder, std::move(prepared)});
        }
        forgetSchemaIfChanged();
        identityInsertOff = identityInsertOff && m_session.identityInsert.isEmpty();
    }
    batch.dateOrderAfter = m_session.dateOrder;
    batch.readsOnly = std::all_of(batch.steps.cbegin(), batch.steps.cend(),
                                  [](const PreparedBatch::Step &step) { return step.statement->readsRows(); });
    batch.plainWrites =
        !batch.readsOnly && std::all_of(batch.steps.cbegin(), batch.steps.cend(), [](const PreparedBatch::Step &step) {
            return step.statement->readsRows() || isPlainWrite(step.statement->handle());
        });
    // A batch that changed the schema was translated against schemas that
    // are gone, and one that met IDENTITY_INSERT against a session setting
    // the cache does not key on: they are translated afresh each time.
    if (m_schemaVersion == startSchema && identityInsertOff)
        m_batches.insert(sql, startOrder, std::move(batch));
}

void TsqlDatabase::forgetSchema()
{
    m_columns.clear();
    m_batches.clear();
    m_schemaVersion = -1;
}

bool TsqlDatabase::forgetSchemaIfChanged()
{
    // Another terminal may have changed the schema too: SQLite's own counter says.
    if (!m_schemaVersionQuery)
        m_schemaVersionQuery = EmbeddedStatement::prepare(m_db, "PRAGMA schema_version");
    sqlite3_stmt *query = m_schemaVersionQuery->handle();
    const auto rewind = qScopeGuard([query] { sqlite3_reset(query); });
    const int version = sqlite3_step(query) == SQLITE_ROW ? sqlite3_column_int(query, 0) : -1;
    if (version == m_schemaVersion)
        return false;
    m_columns.clear();
    m_batches.clear();
    m_schemaVersion = version;
    return true;
}

QList<SqlColumn> TsqlDatabase::columnsOf(const QString &table)
{
    const QString key = table.toLower();
    const auto cached = m_columns.constFind(key);
    if (cached != m_columns.cend())
        return *cached;
    const auto statement = EmbeddedStatement::prepare(m_db, "SELECT name, type, pk FROM pragma_table_info(?1)");
    sqlite3_stmt *raw = statement->handle();
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(raw, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    const auto text = [raw](int col) {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(raw, col)),
                                 sqlite3_column_bytes(raw, col));
    };
    QList<SqlColumn> columns;
    while (sqlite3_step(raw) == SQLITE_ROW) {
        const QString type = text(1);
        // The translator writes identity keys as INTEGER PRIMARY KEY AUTOINCREMENT.
        columns.append({text(0), type, sqlite3_column_int(raw, 2) == 1 && type == QLatin1String("INTEGER")});
    }
    m_columns.insert(key, columns);
    return columns;
}

void TsqlDatabase::beginImmediate()
{
    // IMMEDIATE takes the file's write lock at once, waiting (busy time-out)
    // while another terminal holds it: every numbering is serialized, and
    // with one lock per file no two terminals can deadlock.
    if (inTransaction())
        throw TsqlError(QStringLiteral("A transaction is already open on the embedded store."));
    if (!m_db)
        throw TsqlError(QStringLiteral("The embedded store is not open."), TsqlError::Kind::StoreLost);
    checkSameFile();
    runPlain(m_db, "BEGIN IMMEDIATE");
    m_inTransaction = true;
}

void TsqlDatabase::commit()
{
    if (!inTransaction())
        throw TsqlError(QStringLiteral("No transaction is open on the embedded store."));
    try {
        checkSameFile();
    } catch (const TsqlError &) {
        rollback(); // the writes stay in the file that is gone, never committed
        throw;
    }
    try {
        runPlain(m_db, "COMMIT");
    } catch (const TsqlError &) {
        if (sqlite3_get_autocommit(m_db))
            m_inTransaction = false; // SQLite ended the whole transaction (disk full, I/O)
        throw;
    }
    m_inTransaction = false;
}

void TsqlDatabase::rollback()
{
    if (m_db && !sqlite3_get_autocommit(m_db))
        runPlain(m_db, "ROLLBACK");
    m_inTransaction = false;
}

bool TsqlDatabase::inTransaction() const { return m_db && m_inTransaction && !sqlite3_get_autocommit(m_db); }

void TsqlDatabase::registerFunctions(sqlite3 *db) { SqlFunctions::registerAll(db); }

void TsqlDatabase::configureLibrary()
{
    // No page cache set aside in bulk at each open (twenty pages a
    // connection, written through at once): pages are taken as they are read.
    sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
}
