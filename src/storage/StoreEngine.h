#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// A value bound to a ":name" placeholder of a statement.
struct SqlParam {
    QString name;
    QVariant value;
};

// Rows of one statement, kept in memory: queries are forward-only on the
// server, and the callers walk and re-walk them.
// Value types follow SQL Server's meaning whatever the engine:
// NULL -> invalid QVariant, bit -> bool, int -> qlonglong, decimal -> double,
// datetime -> QDateTime, varchar -> QString.
struct SqlResult {
    QStringList columns;
    QList<QVariantList> rows;
    int rowsAffected = -1;
};

// One engine behind the store connection. Implementations throw DbError.
class StoreEngine {
public:
    virtual ~StoreEngine() = default;

    virtual void open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // Runs one statement text as the module writes it (T-SQL).
    virtual SqlResult execute(const QString &sql, const QList<SqlParam> &params) = 0;

    // A transaction that serializes the attendance numbering of one branch
    // across terminals.
    virtual void beginBranchTransaction(const QString &branchKey) = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;
};
