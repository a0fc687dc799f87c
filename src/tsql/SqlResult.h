#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// A value bound to a ":name" placeholder of a statement.
struct SqlParam {
    QString name;
    QVariant value;
};

// Rows of one statement, kept in memory: queries are forward-only on the
// server, and the callers walk and re-walk them.
// Value types follow SQL Server's meaning whatever the engine:
// NULL -> invalid QVariant, bit -> bool, int -> qlonglong, decimal -> double,
// datetime -> QDateTime, varchar -> QString.
struct SqlResult {
    QStringList columns;
    QList<QVariantList> rows;
    int rowsAffected = -1;
};
