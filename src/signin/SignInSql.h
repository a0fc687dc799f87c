#pragma once

#include <QString>

// Statement texts of the sign-in, the terminal register and the sign-out.
namespace SignInSql {
QString operatorQuery(const QString &codigo);
// Bound parameters :filial and :usuario (the columns hold text).
QString branchQuery();
QString terminalLookup(const QString &codTerminal);
QString terminalInsert(const QString &codTerminal, const QString &codigo, const QString &codFilial);
QString terminalDelete(const QString &codFilial, const QString &codTerminal);
} // namespace SignInSql
