#pragma once

#include "storage/DbQuery.h"
#include "storage/EmbeddedEngine.h"
#include "storage/StoreConnection.h"

#include <QTemporaryDir>

#include <memory>

// A fresh embedded store file, reached as the program reaches it.
struct ScratchStore {
    QTemporaryDir dir;
    StoreConnection connection;

    explicit ScratchStore(int busyTimeoutMs = 5000)
    {
        connection.setEngine(std::make_unique<EmbeddedEngine>(file(), busyTimeoutMs));
        connection.open();
    }
    QString file() const { return dir.filePath(QStringLiteral("store.db")); }

    // Opens the statement and returns the query, positioned on its first row.
    std::unique_ptr<DbQuery> open(const QString &sql)
    {
        auto q = std::make_unique<DbQuery>(connection);
        q->setSql(sql);
        q->open();
        return q;
    }
    void exec(const QString &sql) { connection.execute(sql); }
    int count(const QString &fromWhere)
    {
        return int(open(QStringLiteral("Select Count(*) as n ") + fromWhere)->value(QStringLiteral("n")).toLongLong());
    }
};

// Runs the numbering of the next attendance of branch 1 times times, each in
// its own branch transaction, as the finalization does (helper process mode).
int runNumberingHelper(const QString &file, int times);
// Takes the branch transaction, inserts a row, says "locked" on stdout, waits
// holdMs and commits (helper process mode).
int runLockHolder(const QString &file, int holdMs);
