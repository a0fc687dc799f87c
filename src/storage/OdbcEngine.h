#pragma once

#include "ConnectionProfile.h"
#include "StoreEngine.h"

#include <QString>

// SQL Server through ODBC (QODBC). Statements go to the server unchanged;
// every wait is bounded (login time-out, per-statement query time-out).
class OdbcEngine : public StoreEngine {
public:
    struct Options {
        QString driver; // empty: best installed SQL Server driver
        int loginTimeoutSeconds = 5;
        int queryTimeoutSeconds = 15;
        bool trustServerCertificate = false; // a site's choice for self-signed servers
    };

    OdbcEngine(const ConnectionProfile &profile, const Options &options);
    ~OdbcEngine() override;

    void open() override;
    void close() override;
    bool isOpen() const override;
    SqlResult execute(const QString &sql, const QList<SqlParam> &params) override;
    void beginBranchTransaction(const QString &branchKey) override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;

    // Installed ODBC drivers, best SQL Server driver first.
    static QString bestDriver();
    // The connection string (holds the password: never log it).
    static QString connectionString(const ConnectionProfile &profile, const QString &driver,
                                    bool trustServerCertificate = false);

private:
    ConnectionProfile m_profile;
    Options m_options;
    QString m_connectionName;
    bool m_inTransaction = false;
};
