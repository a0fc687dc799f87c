#pragma once

#include <QString>

// The report's two statements, as the module sends them. The branch key and
// the sequences are spliced in as checked whole numbers (DbError otherwise).
namespace ReportSql {
// The customer of a sequence of the branch (Busca_Cliente).
QString clienteStatement(const QString &ordemFilial, const QString &sequencia);
// The consolidated product lines of the listed sequences (Abre_Produtos);
// sequenceList is whole numbers joined by ",".
QString produtosStatement(const QString &ordemFilial, const QString &sequenceList);
} // namespace ReportSql
