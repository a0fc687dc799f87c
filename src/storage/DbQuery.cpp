/*
 * Runs statements through a store connection and keeps their whole result in memory with a row
 * cursor. Statement text is collected line by line with named parameters. The synchronous and
 * coroutine paths pass the same rerun choice: reads may run once more after a reopen, commands
 * never. Fields are found by column name through columnIndex, which caches name addresses. The
 * typed readers convert a cell, turning NULL into an empty value and unparseable text into
 * DbError.
 */
#include "DbQuery.h"

#include "DbError.h"
#include "StoreConnection.h"

#include <QLocale>

DbQuery::DbQuery(StoreConnection &connection) : m_connection(connection) {}

void DbQuery::close()
{
    // The name cache is dropped as well, since its indexes belong to the old result.
    m_open = false;
    m_result = SqlResult{};
    m_row = 0;
    m_lookups.clear();
}

void DbQuery::clearSql()
{
    m_lines.clear();
    m_params.clear();
}

void DbQuery::addSql(const QString &line) { m_lines << line; }

void DbQuery::setSql(const QString &text)
{
    // The old rows and cursor never outlive a change of statement.
    close();
    clearSql();
    addSql(text);
}

void DbQuery::bind(const QString &name, const QVariant &value)
{
    // Rebinding an existing name replaces its value in place and keeps the parameter order; a new
    // name is appended.
    for (auto &p : m_params) {
        if (p.name == name) {
            p.value = value;
            return;
        }
    }
    m_params.append({name, value});
}

void DbQuery::run(StoreConnection::Rerun rerun)
{
    close();
    // close comes first, so if the connection throws, the query is left closed with an empty
    // result.
    m_result = m_connection.execute(sql(), m_params, rerun);
}

// Rows only read: such a statement may run again after a reconnection.
void DbQuery::open()
{
    run(StoreConnection::Rerun::OnceAfterReopen);
    m_open = true;
    m_row = 0;
}

void DbQuery::execute() { run(StoreConnection::Rerun::Never); }

void DbQuery::refresh()
{
    const int keep = m_row;
    open();
    // Example: with the cursor at 7 and 5 rows back, the cursor lands at 5, which is eof.
    m_row = qMin(keep, int(m_result.rows.size()));
}

QCoro::Task<> DbQuery::openTask() { return runTask(StoreConnection::Rerun::OnceAfterReopen, false, true); }

QCoro::Task<> DbQuery::executeTask() { return runTask(StoreConnection::Rerun::Never, false, false); }

QCoro::Task<> DbQuery::refreshTask() { return runTask(StoreConnection::Rerun::OnceAfterReopen, true, true); }

QCoro::Task<> DbQuery::runTask(StoreConnection::Rerun rerun, bool keepRow, bool opens)
{
    // Text and parameters are copied before suspending, so the statement that runs is the one set
    // when the task began.
    const int keep = keepRow ? m_row : 0;
    const QString text = sql();
    const QList<SqlParam> params = m_params;
    close();
    SqlResult result = co_await m_connection.executeTask(text, params, rerun);
    // Closed again on resuming, so that this result replaces whatever the query held meanwhile; an
    // error from the await leaves it closed.
    close();
    m_result = std::move(result);
    if (opens) {
        m_open = true;
        m_row = qMin(keep, int(m_result.rows.size()));
    }
}

void DbQuery::first() { m_row = 0; }

void DbQuery::next()
{
    // The cursor stops one past the last row, where eof holds.
    if (m_row < m_result.rows.size())
        ++m_row;
}

bool DbQuery::eof() const { return !m_open || m_row >= m_result.rows.size(); }

int DbQuery::columnIndex(const QString &name) const
{
    // Callers read fields by name on every row, mostly through the same
    // string each time: a name seen before is found by its address (and
    // checked by its text, as an address may be reused by another text).
    for (const auto &[data, index] : m_lookups) {
        // The text check rejects an address that now holds a different name.
        if (data == name.constData() && m_result.columns.at(index) == name)
            return index;
    }
    // The length and then the exact spelling settle most names before the
    // slower case-blind comparison.
    for (int i = 0; i < m_result.columns.size(); ++i) {
        const QString &column = m_result.columns.at(i);
        // Example: "preco" against the column "Preco" has the same length and is not equal, so it
        // matches case-blind.
        if (column.size() == name.size() && (column == name || column.compare(name, Qt::CaseInsensitive) == 0)) {
            // The cache stops at its 16 inline slots; names beyond that are found by this scan
            // every time.
            if (m_lookups.size() < m_lookups.capacity())
                m_lookups.append({name.constData(), i});
            return i;
        }
    }
    return -1;
}

bool DbQuery::hasField(const QString &name) const { return columnIndex(name) >= 0; }

const QVariant &DbQuery::value(const QString &name) const
{
    static const QVariant none;
    const int col = columnIndex(name);
    // An unknown name throws even on an empty result, while a known name past the last row reads
    // as invalid.
    if (col < 0)
        throw DbError(QStringLiteral("Campo '%1' não encontrado.").arg(name));
    if (eof())
        return none;
    const QVariantList &row = m_result.rows.at(m_row);
    // Cells missing from a short row read as invalid.
    return col < row.size() ? row.at(col) : none;
}

QString DbQuery::valueText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float: {
        // Shortest decimal form with the Brazilian decimal comma.
        QString s = QString::number(v.toDouble(), 'g', 15);
        s.replace(QLatin1Char('.'), QLatin1Char(','));
        return s;
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // A date-time at exactly midnight shows as a date alone.
        if (dt.time() == QTime(0, 0))
            return dt.toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    default:
        return v.toString();
    }
}

QString DbQuery::text(const QString &name) const { return valueText(value(name)); }

double DbQuery::number(const QString &name) const
{
    const QVariant &v = value(name);
    if (!v.isValid() || v.isNull())
        return 0.0;
    if (v.metaType().id() == QMetaType::QString) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (!ok)
            throw DbError(QStringLiteral("'%1' is not a valid number").arg(v.toString()));
        return d;
    }
    return v.toDouble();
}

bool DbQuery::boolean(const QString &name) const
{
    const QVariant &v = value(name);
    if (!v.isValid() || v.isNull())
        return false;
    if (v.metaType().id() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        // Text counts as true for "true" in any case or any nonzero integer; "false", "0" and
        // "yes" read false.
        return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || (s.toLongLong() != 0);
    }
    return v.toBool();
}

QDateTime DbQuery::dateTime(const QString &name) const
{
    const QVariant &v = value(name);
    if (!v.isValid() || v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().startOfDay();
    const QString s = v.toString();
    // Formats are tried in order and the first valid parse wins; text that matches none throws.
    for (const char *fmt : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd",
                            "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy"}) {
        const QDateTime dt = QDateTime::fromString(s, QLatin1String(fmt));
        if (dt.isValid())
            return dt;
    }
    throw DbError(QStringLiteral("'%1' is not a valid date and time").arg(s));
}
