/*
 * Keeps prepared batches keyed by statement text and starting date order, in a list ordered by
 * last use with a hash from each key to its list position. This lets find and insert reorder
 * entries in constant time.
 */
#include "PreparedBatches.h"

PreparedBatches::PreparedBatches(int capacity) : m_capacity(capacity) {}

PreparedBatch *PreparedBatches::find(const QString &sql, SqlDates::Order dateOrder)
{
    const auto found = m_index.constFind(Key{sql, dateOrder});
    if (found == m_index.cend())
        return nullptr;
    // splice moves the node to the front without invalidating the iterator stored in m_index.
    m_entries.splice(m_entries.begin(), m_entries, *found);
    return &m_entries.front().second;
}

void PreparedBatches::insert(const QString &sql, SqlDates::Order dateOrder, PreparedBatch batch)
{
    Key key{sql, dateOrder};
    const auto found = m_index.constFind(key);
    if (found != m_index.cend()) {
        m_entries.erase(*found);
        m_index.erase(found);
    }
    m_entries.emplace_front(key, std::move(batch));
    m_index.insert(std::move(key), m_entries.begin());
    while (int(m_entries.size()) > m_capacity) {
        m_index.remove(m_entries.back().first);
        m_entries.pop_back();
    }
}

void PreparedBatches::clear()
{
    m_index.clear();
    m_entries.clear();
}
