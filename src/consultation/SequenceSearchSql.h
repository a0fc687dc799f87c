#pragma once

#include "storage/StoreEngine.h"

#include <QList>
#include <QString>

struct SequenceFilter;

// The statement of the sequence consultation screen, in the module's
// SQL Server dialect. The branch keys are checked as whole numbers; what a
// person typed and the dates go in as bound parameters.
namespace SequenceSearchSql {

struct Statement {
    QString text;
    QList<SqlParam> params;
};

// The branch's sales of the poll's operation types whose Data falls from the
// first day's midnight up to, not including, the midnight after the last,
// narrowed by the option, the sequence and the salesperson's code. Newest
// first, one row per sale, with the attendance it was grouped in (the
// module's tables, by Cod_Filial; the latest when there are two) and, for a
// cancelled sale, the effectivated redo that points to it
// (Referencia_Interna compared as text).
Statement list(const QString &ordemFilial, const QString &codFilial, const SequenceFilter &filter);

} // namespace SequenceSearchSql
