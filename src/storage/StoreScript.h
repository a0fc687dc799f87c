#pragma once

#include <QString>
#include <QStringList>

class StoreConnection;

// A T-SQL script of ours (the ERP's tables, fixtures), run batch by batch
// through the store connection, so that it builds the same database on SQL
// Server and on the embedded store.
class StoreScript {
public:
    // Batches are separated by lines that hold only GO (any case).
    static QStringList batches(const QString &script);

    // Runs every batch in order; stops at the first failure with the
    // engine's text and the line where the failing batch starts.
    static void run(StoreConnection &connection, const QString &script);
    static void runFile(StoreConnection &connection, const QString &path);

    // The ERP's tables, as a user would build a test ERP on SQL Server.
    static QString erpSchema();
};
