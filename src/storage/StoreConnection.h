#pragma once

#include "StoreEngine.h"

#include <memory>

class AppSettings;
struct ConnectionProfile;

// The store database connection (DM.UniConnection1). The engine behind it is
// chosen by the settings file; nothing else in the program knows which one runs.
class StoreConnection {
public:
    StoreConnection() = default;
    explicit StoreConnection(std::unique_ptr<StoreEngine> engine);

    // Builds the engine named by the settings, for the given profile.
    static std::unique_ptr<StoreEngine> makeEngine(const AppSettings &settings,
                                                   const ConnectionProfile &profile);

    void setEngine(std::unique_ptr<StoreEngine> engine);
    bool hasEngine() const { return m_engine != nullptr; }

    void open();
    void close();
    bool isConnected() const;

    SqlResult execute(const QString &sql, const QList<SqlParam> &params = {});

    void beginBranchTransaction(const QString &branchKey);
    void commit();
    void rollback();
    bool inTransaction() const;

private:
    StoreEngine &engine() const;
    std::unique_ptr<StoreEngine> m_engine;
};

// Holds a branch-serializing transaction: rolled back unless committed.
class BranchTransaction {
public:
    BranchTransaction(StoreConnection &connection, const QString &branchKey);
    ~BranchTransaction();
    BranchTransaction(const BranchTransaction &) = delete;
    BranchTransaction &operator=(const BranchTransaction &) = delete;
    void commit();

private:
    StoreConnection &m_connection;
    bool m_done = false;
};
