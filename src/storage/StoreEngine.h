#pragma once

#include "tsql/SqlResult.h"

#include <QString>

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
