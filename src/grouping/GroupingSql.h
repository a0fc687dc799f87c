#pragma once

#include <QString>

// Statement texts of the attendance loop, each in one place.
namespace GroupingSql {
// " and <column> in the server's current day", as a range an index can serve.
QString todayOnTheServer(const QString &column);
// The sequences of today that the operator effectivated and that are not grouped.
QString polling(const QString &ordemFilial, const QString &codOperador);
QString terminalStatus(int status, const QString &codTerminal, const QString &codFilial);
QString nextNumber(const QString &codFilial);
// Bound parameter :obs carries the observation as typed.
QString insertAtendimento(int numero, const QString &codFilial, const QString &codOperador);
// Bound parameter :observacao carries "Agrup.: N Obs.: <obs>".
QString markSequence(const QString &ordemFilial, const QString &sequencia);
QString linkSequence(int numero, const QString &sequencia, const QString &codFilial);
QString zerar(const QString &ordemFilial, const QString &ordemOperador);
} // namespace GroupingSql
