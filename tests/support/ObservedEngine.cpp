/*
 * Wraps another StoreEngine and passes each call through to it, while recording what the program
 * sends. execute() appends every statement to m_statements under m_mutex and counts itself in
 * m_held. While holdStatements() is in force it blocks on m_gate until letThrough(), so a test
 * thread can check held() meanwhile. dropLinkBefore() arms a one-time close of the inner engine
 * just before a matching statement, which then runs on the closed link.
 */
#include "ObservedEngine.h"

ObservedEngine::ObservedEngine(std::unique_ptr<StoreEngine> inner) : m_inner(std::move(inner)) {}

QStringList ObservedEngine::statements() const
{
    std::lock_guard lock(m_mutex);
    return m_statements;
}

// Each statement counts once however often the fragment occurs in it.
int ObservedEngine::count(const QString &fragment) const
{
    std::lock_guard lock(m_mutex);
    int n = 0;
    for (const QString &sql : m_statements)
        n += sql.contains(fragment, Qt::CaseInsensitive) ? 1 : 0;
    return n;
}

void ObservedEngine::dropLinkNow() { m_inner->close(); }

void ObservedEngine::dropLinkBefore(const QString &fragment) { m_dropBefore = fragment; }

void ObservedEngine::holdStatements()
{
    std::lock_guard lock(m_mutex);
    m_holding = true;
}

void ObservedEngine::letThrough()
{
    {
        std::lock_guard lock(m_mutex);
        m_holding = false;
    }
    // Notifies after the lock is released, so woken statements can take the mutex at once.
    m_gate.notify_all();
}

int ObservedEngine::held() const
{
    std::lock_guard lock(m_mutex);
    return m_held;
}

void ObservedEngine::open()
{
    // Counts every open() call, including reopens after a drop.
    ++m_opens;
    m_inner->open();
}

void ObservedEngine::close() { m_inner->close(); }
bool ObservedEngine::isOpen() const { return m_inner->isOpen(); }

SqlResult ObservedEngine::execute(const QString &sql, const QList<SqlParam> &params)
{
    {
        std::unique_lock lock(m_mutex);
        m_statements << sql;
        ++m_held;
        // The predicate is checked again on each wake, so spurious wakeups do not release a
        // statement, and a statement arriving after letThrough() does not wait at all.
        m_gate.wait(lock, [this] { return !m_holding; });
        --m_held;
    }
    if (!m_dropBefore.isEmpty() && sql.contains(m_dropBefore, Qt::CaseInsensitive)) {
        // Cleared so only the first matching statement drops the link. The statement is still
        // passed to the closed inner engine, where it fails.
        m_dropBefore.clear();
        dropLinkNow();
    }
    return m_inner->execute(sql, params);
}

void ObservedEngine::beginBranchTransaction(const QString &branchKey) { m_inner->beginBranchTransaction(branchKey); }
void ObservedEngine::commit() { m_inner->commit(); }
void ObservedEngine::rollback() { m_inner->rollback(); }
bool ObservedEngine::inTransaction() const { return m_inner->inTransaction(); }
