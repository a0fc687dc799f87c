#pragma once

#include "EmbeddedStatement.h"
#include "PreparedBatches.h"
#include "SqlTranslator.h"
#include "SqlResult.h"
#include "TsqlError.h"

#include <QHash>

#include <memory>

struct sqlite3;

// The embedded T-SQL engine: a real SQLite file that runs SQL Server's
// dialect as the module writes it, with the meaning it has on SQL Server
// (SqlTranslator says what is rewritten, SqlRuntime which value rules the
// registered functions keep). It knows nothing of the program's store
// connection; storage/EmbeddedEngine puts it behind one.
// Several processes may share one file: WAL mode and a busy time-out.
// A text run before runs again as it was translated and prepared, while
// the schema stays the same. Every failure is a TsqlError.
class TsqlDatabase {
public:
    // The program opens only a store that exists; the demo tool and the
    // tests build theirs.
    enum class Missing { Create, Refuse };
    explicit TsqlDatabase(const QString &filePath, int busyTimeoutMs = 5000, Missing missing = Missing::Create);
    ~TsqlDatabase();
    TsqlDatabase(const TsqlDatabase &) = delete;
    TsqlDatabase &operator=(const TsqlDatabase &) = delete;

    void open();
    void close();
    bool isOpen() const;
    // Runs one statement text (a batch of T-SQL statements).
    SqlResult execute(const QString &sql, const QList<SqlParam> &params = {});
    // A transaction holding the file's write lock from its start (BEGIN
    // IMMEDIATE): with one lock per file, writers queue and never deadlock.
    void beginImmediate();
    void commit();
    void rollback();
    bool inTransaction() const;

    QString filePath() const { return m_path; }

    // The SQL functions and collation the translated statements rely on;
    // public so that a bare sqlite3 connection can be set up the same way.
    static void registerFunctions(sqlite3 *db);

    // Process-wide settings of the SQLite library, for every connection the
    // process makes (Qt's included): to be called before the first one.
    static void configureLibrary();

private:
    struct FileIdentity {
        bool exists = false;
        quint64 device = 0;
        quint64 inode = 0;
        bool operator==(const FileIdentity &) const = default;
    };
    FileIdentity fileIdentity() const;
    void openFolder();
    void closeFolder();
    QList<SqlColumn> columnsOf(const QString &table);
    // The file as opened is still the one at its path: a store deleted or
    // replaced under the program must not take writes that nobody sees.
    // Checked before each statement outside a transaction, and when a
    // transaction begins and commits.
    void checkSameFile() const;
    // True when the schema changed since the last look (translations dropped).
    bool forgetSchemaIfChanged();
    void forgetSchema();
    // A kept batch of one statement, run without a look at the schema:
    // false when SQLite had to compile it again (the schema changed), so
    // that it is translated afresh; other failures throw.
    bool runAlone(PreparedBatch &batch, const QList<SqlParam> &params, SqlResult &result);
    [[noreturn]] void failed(const TsqlError &e, bool lost);
    static int authorize(void *self, int action, const char *, const char *, const char *, const char *);
    void runPrepared(PreparedBatch &batch, const QList<SqlParam> &params, SqlResult &result);
    void translateAndRun(const QString &sql, const QList<QList<SqlToken>> &statements, bool guarded,
                         const QList<SqlParam> &params, SqlResult &result);

    QString m_path;
    QByteArray m_encodedPath;
    QByteArray m_encodedName; // looked up in m_folder before every statement
    int m_folder = -1;        // the store's folder, as opened
    int m_busyTimeoutMs;
    sqlite3 *m_db = nullptr;
    bool m_inTransaction = false;
    bool m_openedBefore = false;
    Missing m_missing = Missing::Create;
    FileIdentity m_fileId; // of the file as opened
    SqlSession m_session;  // SET DATEFORMAT lasts as long as the connection
    QHash<QString, QList<SqlColumn>> m_columns;
    int m_schemaVersion = -1;
    bool m_refuseRecompile = false; // while a kept statement runs alone
    bool m_recompileRefused = false;
    std::unique_ptr<EmbeddedStatement> m_schemaVersionQuery;
    std::unique_ptr<EmbeddedStatement> m_beginRead, m_beginWrite, m_commitOwn; // the engine's own transactions
    PreparedBatches m_batches;
};
