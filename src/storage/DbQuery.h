#pragma once

#include "StoreConnection.h"

#include <QDateTime>
#include <QStringList>
#include <QVarLengthArray>

#include <exception>
#include <functional>

// The query object, used as the module uses its data-access queries:
// close, clear the statement, add a line, then open (rows) or execute.
// Rows are held in memory; refresh() re-runs the same statement in place.
class DbQuery {
public:
    explicit DbQuery(StoreConnection &connection);

    void close();
    void clearSql();
    void addSql(const QString &line);
    void setSql(const QString &text);
    // One line is handed on as it is, without a copy.
    QString sql() const { return m_lines.size() == 1 ? m_lines.first() : m_lines.join(QLatin1Char('\n')); }

    // Values that come from a person go in as parameters, never as text.
    void bind(const QString &name, const QVariant &value);

    void open();    // runs the statement and keeps its rows (a read)
    void execute(); // runs a command (never repeated)
    void refresh(); // re-runs the statement as it stands, keeps the cursor near

    // The read, the command or the refresh run on the store's thread,
    // awaited by a reaction: the query holds the answer when the reaction
    // resumes (an error is thrown there). A query is used by one reaction at
    // a time, on the thread that made it.
    QCoro::Task<> openTask();
    QCoro::Task<> executeTask();
    QCoro::Task<> refreshTask();

    bool isOpen() const { return m_open; }
    int recordCount() const { return m_open ? int(m_result.rows.size()) : 0; }
    bool isEmpty() const { return recordCount() == 0; }
    int rowsAffected() const { return m_result.rowsAffected; }

    void first();
    void next();
    bool eof() const;
    int position() const { return m_row; }

    bool hasField(const QString &name) const;
    const QVariant &value(const QString &name) const; // invalid when NULL or past the end; valid until the next run
    QString text(const QString &name) const;          // NULL reads as ""
    double number(const QString &name) const;         // NULL reads as 0
    bool boolean(const QString &name) const;          // NULL reads as false
    QDateTime dateTime(const QString &name) const;    // NULL reads as invalid

    const SqlResult &result() const { return m_result; }

    // Text of a value as the module shows it (Brazilian formats).
    static QString valueText(const QVariant &v);

private:
    int columnIndex(const QString &name) const;
    void run(StoreConnection::Rerun rerun);
    QCoro::Task<> runTask(StoreConnection::Rerun rerun, bool keepRow, bool opens);

    StoreConnection &m_connection;
    QStringList m_lines;
    QList<SqlParam> m_params;
    SqlResult m_result;
    bool m_open = false;
    int m_row = 0;
    mutable QVarLengthArray<std::pair<const QChar *, int>, 16> m_lookups; // names read, by address
};
