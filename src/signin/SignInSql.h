#pragma once

#include <QString>

// Statement texts of the sign-in, the terminal register and the sign-out.
namespace SignInSql {
QString operatorQuery(const QString &codigo);
// Bound parameters :filial and :usuario (the columns hold text).
QString branchQuery();
// The terminal's own row is the one this run marked: bound :instancia
// (and :versao, :computador on the insert).
QString terminalLookup(const QString &codTerminal);
QString terminalInsert(const QString &codTerminal, const QString &codigo, const QString &codFilial);
QString terminalDelete(const QString &codFilial, const QString &codTerminal);
} // namespace SignInSql
