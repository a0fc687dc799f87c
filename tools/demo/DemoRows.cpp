/*
 * Inserts one row, binding each field as ":column" and building the insert statement from the
 * column names in the same order.
 */
#include "DemoRows.h"

#include "salewriter/SaleWriter.h"

#include "storage/DbQuery.h"

#include <QStringList>

void insertRow(StoreConnection &connection, const QString &table, const DemoFields &fields)
{
    QStringList columns;
    DbQuery q(connection);
    q.close();
    q.clearSql();
    for (const auto &[column, value] : fields) {
        columns << column;
        q.bind(QLatin1Char(':') + column, value);
    }
    q.addSql(SaleWriter::insertStatement(table, columns));
    q.execute();
}
