/*
 * Runs one StoreEngine under the broken-link rules. A DbError flagged linkBroken on an opened link
 * makes linkLost close the engine and mark the link broken, and also mark the transaction lost if
 * one was open. The next statement reopens through reopenIfBroken. A lost transaction stops
 * execute and commit until rollback clears it.
 */
#include "StoreLink.h"

#include "DbError.h"

namespace {

DbError transactionLostError()
{
    return DbError(QStringLiteral("A conexão com o banco caiu durante a gravação; nada dela foi gravado."),
                   DbError::Kind::LinkBroken);
}

} // namespace

// A new engine starts unopened and unbroken, so its first open is not reported as a reopen.
void StoreLink::setEngine(std::unique_ptr<StoreEngine> engine)
{
    if (m_engine)
        m_engine->close();
    m_engine = std::move(engine);
    m_opened = false;
    m_linkBroken = false;
    m_transactionLost = false;
}

StoreEngine &StoreLink::engine() const
{
    if (!m_engine)
        throw DbError(QStringLiteral("Conexão com o banco de dados não configurada."));
    return *m_engine;
}

void StoreLink::notify(LinkEvent event, const QString &detail) const
{
    if (m_observer)
        m_observer(event, detail);
}

void StoreLink::open()
{
    // Read before opening, because a successful open clears m_linkBroken. Only reopens reach the
    // observer.
    const bool reopening = m_linkBroken;
    try {
        engine().open();
    } catch (const DbError &e) {
        if (reopening)
            notify(LinkEvent::ReopenFailed, e.message());
        throw;
    }
    m_opened = true;
    m_linkBroken = false;
    if (reopening)
        notify(LinkEvent::Reopened, QString());
}

void StoreLink::close()
{
    if (m_engine)
        m_engine->close();
    m_opened = false;
    m_linkBroken = false;
    m_transactionLost = false;
}

bool StoreLink::isConnected() const { return m_engine && m_engine->isOpen(); }

void StoreLink::reopenIfBroken()
{
    // Skips links closed on purpose or never opened; a failed reopen fails the statement as
    // LinkBroken.
    if (!m_opened || !m_linkBroken)
        return;
    try {
        open();
    } catch (const DbError &e) {
        // The statement cannot run: it fails as the link does.
        throw DbError(e.message(), DbError::Kind::LinkBroken);
    }
}

void StoreLink::linkLost(const DbError &error, bool inTransaction)
{
    // The dead connection is dropped now; a transaction on it is gone with
    // it (the server rolled it back).
    m_transactionLost = inTransaction;
    m_engine->close();
    m_linkBroken = true;
    notify(LinkEvent::Lost, error.message());
}

SqlResult StoreLink::execute(const QString &sql, const QList<SqlParam> &params, Rerun rerun)
{
    StoreEngine &e = engine();
    if (m_transactionLost)
        throw transactionLostError();
    // Read before running, so linkLost knows whether a transaction died. A broken link inside a
    // transaction is never reopened here: its statements must fail.
    const bool inTx = e.inTransaction();
    if (!inTx)
        reopenIfBroken();
    try {
        return e.execute(sql, params);
    } catch (const DbError &error) {
        // A link that was never opened has nothing to reopen, so its error passes through.
        if (!error.linkBroken() || !m_opened)
            throw;
        linkLost(error, inTx);
        if (inTx)
            throw DbError(error.message() + QLatin1Char('\n') + transactionLostError().message(),
                          DbError::Kind::LinkBroken);
        // A silent server would keep the rerun waiting as long again.
        if (rerun == Rerun::Never || error.linkSilent())
            throw;
    }
    // A second try happens only outside a transaction, for OnceAfterReopen, when the server
    // answered.
    reopenIfBroken();
    try {
        return e.execute(sql, params);
    } catch (const DbError &error) {
        if (error.linkBroken())
            linkLost(error, false);
        throw;
    }
}

void StoreLink::beginBranchTransaction(const QString &branchKey)
{
    StoreEngine &e = engine();
    if (m_transactionLost)
        throw transactionLostError();
    reopenIfBroken();
    try {
        e.beginBranchTransaction(branchKey);
    } catch (const DbError &error) {
        if (error.linkBroken() && m_opened)
            linkLost(error, false);
        throw;
    }
}

void StoreLink::commit()
{
    if (m_transactionLost)
        throw transactionLostError();
    try {
        engine().commit();
    } catch (const DbError &error) {
        // The transaction ended in whatever state the server left it.
        if (error.linkBroken() && m_opened)
            linkLost(error, false);
        throw;
    }
}

void StoreLink::rollback()
{
    // A lost transaction is already gone on the server: rolling back only clears the mark.
    // BranchTransaction's destructor then succeeds.
    if (m_transactionLost) {
        m_transactionLost = false;
        return;
    }
    engine().rollback();
}

// A lost transaction still counts, so callers still roll back and clear it.
bool StoreLink::inTransaction() const { return m_transactionLost || (m_engine && m_engine->inTransaction()); }
