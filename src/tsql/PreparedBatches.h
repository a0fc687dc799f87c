#pragma once

#include "EmbeddedStatement.h"
#include "SqlDates.h"

#include <QHash>
#include <QString>

#include <list>
#include <memory>
#include <vector>

// A statement text as the embedded store translated and prepared it: a later
// call of the same text, under the same DATEFORMAT, runs it again as it is.
struct PreparedBatch {
    struct Step {
        SqlDates::Order dateOrder; // the session's once the statement's own SET DATEFORMAT ran
        std::unique_ptr<EmbeddedStatement> statement;
    };
    std::vector<Step> steps;
    SqlDates::Order dateOrderAfter = SqlDates::Order::mdy;
    bool guarded = false;   // several statements: they run whole or not at all
    bool readsOnly = false; // every statement only reads rows
    // Every statement reads rows, inserts, updates or deletes: the batch may
    // run inside a transaction of the engine's own.
    bool plainWrites = false;
};

// The most recently used batches, at most capacity of them. A translation
// holds only for the schema it was made against: the owner clears the
// cache whenever the schema changes.
class PreparedBatches {
public:
    explicit PreparedBatches(int capacity = 64);

    // The batch for sql starting under dateOrder, now the most recently
    // used; nullptr when there is none.
    PreparedBatch *find(const QString &sql, SqlDates::Order dateOrder);
    // Keeps batch, dropping (finalizing) the least recently used beyond capacity.
    void insert(const QString &sql, SqlDates::Order dateOrder, PreparedBatch batch);
    void clear();
    int size() const { return int(m_entries.size()); }

private:
    struct Key {
        QString sql;
        SqlDates::Order dateOrder;
        bool operator==(const Key &other) const { return dateOrder == other.dateOrder && sql == other.sql; }
    };
    friend size_t qHash(const Key &key, size_t seed) { return qHashMulti(seed, key.sql, int(key.dateOrder)); }
    using Entries = std::list<std::pair<Key, PreparedBatch>>;

    int m_capacity;
    Entries m_entries; // the most recently used first
    QHash<Key, Entries::iterator> m_index;
};
