#pragma once

#include <QString>
#include <QVariant>

// Statement texts of the attendance loop, each in one place.
namespace GroupingSql {
// " and <column> in the server's current day", as a range an index can serve.
QString todayOnTheServer(const QString &column);
// The sequences of today that the operator effectivated and that are not grouped.
QString polling(const QString &ordemFilial, const QString &codOperador);
// Bound :instancia: only this program's own register row.
QString terminalStatus(int status, const QString &codTerminal, const QString &codFilial);
QString nextNumber(const QString &codFilial);
// The finalization's statements take the attendance number and the sale's
// sequence as bound parameters, so that their texts repeat from one sale
// and one finalization to the next and the store prepares each only once.
// Bound :numero, and :obs with the observation as typed.
QString insertAtendimento(const QString &codFilial, const QString &codOperador);
// Bound :sequencia (sequenceValue), and :observacao with "Agrup.: N Obs.: <obs>".
QString markSequence(const QString &ordemFilial);
// Bound :numero and :sequencia (sequenceValue).
QString linkSequence(const QString &codFilial);
// A sale's sequence as bound: a whole number (DbError otherwise), an int
// where it fits, the type of the column it is compared with.
QVariant sequenceValue(const QString &sequencia);
// Rows when attendance :numero of branch :filial links sale :sequencia.
QString pendingCheck();
QString zerar(const QString &ordemFilial, const QString &ordemOperador);
} // namespace GroupingSql
