#include "DemoRows.h"

#include "storage/DbQuery.h"

#include <QStringList>

void insertRow(StoreConnection &connection, const QString &table, const DemoFields &fields)
{
    QStringList columns, placeholders;
    DbQuery q(connection);
    q.close();
    q.clearSql();
    for (const auto &[column, value] : fields) {
        columns << column;
        placeholders << QLatin1Char(':') + column;
        q.bind(QLatin1Char(':') + column, value);
    }
    q.addSql(QStringLiteral("INSERT INTO %1 ( %2 ) VALUES ( %3 )")
                 .arg(table, columns.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))));
    q.execute();
}
