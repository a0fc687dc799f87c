#include "StoreConnection.h"

#include "DbError.h"

StoreConnection::StoreConnection(std::unique_ptr<StoreEngine> engine) : m_engine(std::move(engine)) {}

void StoreConnection::setEngine(std::unique_ptr<StoreEngine> engine)
{
    if (m_engine)
        m_engine->close();
    m_engine = std::move(engine);
}

StoreEngine &StoreConnection::engine() const
{
    if (!m_engine)
        throw DbError(QStringLiteral("Conexão com o banco de dados não configurada."));
    return *m_engine;
}

void StoreConnection::open() { engine().open(); }

void StoreConnection::close()
{
    if (m_engine)
        m_engine->close();
}

bool StoreConnection::isConnected() const { return m_engine && m_engine->isOpen(); }

SqlResult StoreConnection::execute(const QString &sql, const QList<SqlParam> &params)
{
    return engine().execute(sql, params);
}

void StoreConnection::beginBranchTransaction(const QString &branchKey)
{
    engine().beginBranchTransaction(branchKey);
}

void StoreConnection::commit() { engine().commit(); }
void StoreConnection::rollback() { engine().rollback(); }
bool StoreConnection::inTransaction() const { return m_engine && m_engine->inTransaction(); }

BranchTransaction::BranchTransaction(StoreConnection &connection, const QString &branchKey)
    : m_connection(connection)
{
    m_connection.beginBranchTransaction(branchKey);
}

BranchTransaction::~BranchTransaction()
{
    if (!m_done) {
        try {
            m_connection.rollback();
        } catch (...) {
            // The failure that brought us here is the one to report.
        }
    }
}

void BranchTransaction::commit()
{
    m_connection.commit();
    m_done = true;
}
