#pragma once

#include "StoreEngine.h"

#include <functional>
#include <memory>

class DbError;

// The engine behind the store connection with the rules for a broken link.
// Used from one thread at a time: StoreConnection runs it on its worker.
//
// A connection whose link broke (DbError::linkBroken) is closed at once and
// reopened before the next statement, one try per statement. Outside a
// transaction a read that failed on the broken link runs once more on the
// new connection; a write is never repeated. A link that breaks inside a
// transaction loses the whole transaction: its later statements and its
// commit fail without reaching the store.
class StoreLink {
public:
    enum class Rerun { Never, OnceAfterReopen };
    enum class LinkEvent { Lost, Reopened, ReopenFailed };
    using LinkObserver = std::function<void(LinkEvent, const QString &detail)>;

    void setEngine(std::unique_ptr<StoreEngine> engine);
    bool hasEngine() const { return m_engine != nullptr; }
    void setLinkObserver(LinkObserver observer) { m_observer = std::move(observer); }

    void open();
    void close();
    bool isConnected() const;
    bool linkBroken() const { return m_linkBroken; }

    // rerun: OnceAfterReopen only for statements that change nothing.
    SqlResult execute(const QString &sql, const QList<SqlParam> &params, Rerun rerun);

    void beginBranchTransaction(const QString &branchKey);
    void commit();
    void rollback();
    bool inTransaction() const;

private:
    StoreEngine &engine() const;
    void reopenIfBroken();
    void linkLost(const DbError &error, bool inTransaction);
    void notify(LinkEvent event, const QString &detail) const;

    std::unique_ptr<StoreEngine> m_engine;
    LinkObserver m_observer;
    bool m_opened = false; // opened on purpose and not closed since
    bool m_linkBroken = false;
    bool m_transactionLost = false; // the link broke inside the open transaction
};
