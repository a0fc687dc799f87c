#pragma once

#include "SqlTranslator.h"
#include "StoreEngine.h"

#include <QHash>

struct sqlite3;

// The embedded store: a real SQLite file that runs the module's T-SQL with
// the meaning it has on SQL Server (see SqlTranslator for what is rewritten).
// Several processes may share one file: WAL mode and a busy time-out.
class EmbeddedEngine : public StoreEngine {
public:
    explicit EmbeddedEngine(const QString &filePath, int busyTimeoutMs = 5000);
    ~EmbeddedEngine() override;

    void open() override;
    void close() override;
    bool isOpen() const override;
    SqlResult execute(const QString &sql, const QList<SqlParam> &params) override;
    void beginBranchTransaction(const QString &branchKey) override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;

    QString filePath() const { return m_path; }

    // The SQL functions and collation the translated statements rely on;
    // public so that a bare sqlite3 connection can be set up the same way.
    static void registerFunctions(sqlite3 *db);

private:
    QList<SqlColumn> columnsOf(const QString &table);
    void forgetSchemaIfChanged();

    QString m_path;
    int m_busyTimeoutMs;
    sqlite3 *m_db = nullptr;
    bool m_inTransaction = false;
    bool m_openedBefore = false;
    SqlSession m_session; // SET DATEFORMAT lasts as long as the connection
    QHash<QString, QList<SqlColumn>> m_columns;
    int m_schemaVersion = -1;
};
