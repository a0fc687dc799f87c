#pragma once

#include "StoreEngine.h"

#include "tsql/TsqlDatabase.h"

// The embedded store behind the store connection: the T-SQL engine on its
// file, its errors turned into the program's (a lost file is a broken link)
// and the branch transaction taken as the file's write lock.
class EmbeddedEngine : public StoreEngine {
public:
    using Missing = TsqlDatabase::Missing;
    explicit EmbeddedEngine(const QString &filePath, int busyTimeoutMs = 5000, Missing missing = Missing::Create);

    void open() override;
    void close() override;
    bool isOpen() const override;
    SqlResult execute(const QString &sql, const QList<SqlParam> &params) override;
    // One lock per file serializes every branch's numbering at once.
    void beginBranchTransaction(const QString &branchKey) override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;

    QString filePath() const { return m_db.filePath(); }

private:
    TsqlDatabase m_db;
};
