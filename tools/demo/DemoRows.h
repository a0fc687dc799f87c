#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class StoreConnection;

using DemoFields = QList<QPair<QString, QVariant>>;

// INSERT INTO table ( columns ) VALUES ( :parameters ): every value is bound,
// so names with apostrophes ("D'Ávila") go in as they are; a given Ordem
// goes in under IDENTITY_INSERT.
void insertRow(StoreConnection &connection, const QString &table, const DemoFields &fields);
