#pragma once

#include "storage/StoreEngine.h"

#include <QStringList>

#include <condition_variable>
#include <memory>
#include <mutex>

// A real engine as the program sees it, with a window on it for the tests:
// it records every statement the program sends, and it can drop the link
// under the program the way a server does: the real connection closes (an
// open transaction goes with it) and the statement then fails on it. It can
// also keep statements waiting, as a server busy elsewhere does; they run
// for real once let through. The program runs it on its store thread.
class ObservedEngine : public StoreEngine {
public:
    explicit ObservedEngine(std::unique_ptr<StoreEngine> inner);

    // Statements sent so far that contain the fragment (case-insensitive).
    int count(const QString &fragment) const;
    QStringList statements() const;
    int opens() const { return m_opens; }

    void dropLinkNow();
    // Drops the link just before the next statement containing the fragment.
    void dropLinkBefore(const QString &fragment);

    // Statements from now on wait until letThrough().
    void holdStatements();
    void letThrough();
    // Statements waiting now.
    int held() const;

    void open() override;
    void close() override;
    bool isOpen() const override;
    SqlResult execute(const QString &sql, const QList<SqlParam> &params) override;
    void beginBranchTransaction(const QString &branchKey) override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;

private:
    std::unique_ptr<StoreEngine> m_inner;
    mutable std::mutex m_mutex;
    std::condition_variable m_gate;
    bool m_holding = false;
    int m_held = 0;
    QStringList m_statements;
    QString m_dropBefore;
    int m_opens = 0;
};
