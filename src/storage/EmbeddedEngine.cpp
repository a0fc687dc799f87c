/*
 * Fits the embedded T-SQL database to the store engine interface. Each call forwards to the
 * database, and asDbError turns its errors into DbError: a lost store becomes LinkBroken and
 * anything else a statement error. The branch key is ignored, and a branch transaction is an
 * immediate transaction on the file.
 */
#include "EmbeddedEngine.h"

#include "DbError.h"

#include "tsql/TsqlError.h"

namespace {

template <typename Call>
auto asDbError(Call call)
{
    try {
        return call();
    } catch (const TsqlError &e) {
        throw DbError(e.message(), e.storeLost() ? DbError::Kind::LinkBroken : DbError::Kind::Statement);
    }
}

} // namespace

EmbeddedEngine::EmbeddedEngine(const QString &filePath, int busyTimeoutMs, Missing missing)
    : m_db(filePath, busyTimeoutMs, missing)
{
}

void EmbeddedEngine::open()
{
    asDbError([&] { m_db.open(); });
}

void EmbeddedEngine::close() { m_db.close(); }

bool EmbeddedEngine::isOpen() const { return m_db.isOpen(); }

SqlResult EmbeddedEngine::execute(const QString &sql, const QList<SqlParam> &params)
{
    return asDbError([&] { return m_db.execute(sql, params); });
}

void EmbeddedEngine::beginBranchTransaction(const QString &)
{
    asDbError([&] { m_db.beginImmediate(); });
}

void EmbeddedEngine::commit()
{
    asDbError([&] { m_db.commit(); });
}

void EmbeddedEngine::rollback()
{
    asDbError([&] { m_db.rollback(); });
}

bool EmbeddedEngine::inTransaction() const { return m_db.inTransaction(); }
