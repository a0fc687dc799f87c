/*
 * Writes a finalized attendance to the store. Inside one branch transaction it takes the next
 * number, inserts the attendance row, then for each sale tries a conditional mark and, only when
 * the mark hit a row, links the sale to the number. Sales whose mark hit nothing come back as
 * taken. With no sale marked the transaction is never committed; otherwise the callback runs and
 * then the commit.
 */
#include "AttendanceRecorder.h"

#include "GroupingSql.h"
#include "storage/DbQuery.h"
#include "storage/StoreConnection.h"

int AttendanceRecorder::nextNumber(DbQuery &q, const QString &codFilial)
{
    q.close();
    q.clearSql();
    q.addSql(GroupingSql::nextNumber(codFilial));
    q.open();
    const QString prox = q.isEmpty() ? QString() : q.text(QStringLiteral("prox"));
    // An empty result or blank "prox" gives 1; a latest of "41" gives 42.
    return prox.isEmpty() ? 1 : prox.toInt() + 1;
}

AttendanceRecorder::Outcome AttendanceRecorder::record(StoreConnection &connection, DbQuery &numberQuery, DbQuery &q,
                                                       const Attendance &a, const BeforeCommit &beforeCommit)
{
    Outcome outcome;
    // Serializes the numbering of the branch across terminals.
    BranchTransaction transaction(connection, a.codFilial);
    // The number is read after the transaction opens, so two terminals of one branch never read
    // the same latest row.
    const int numero = nextNumber(numberQuery, a.codFilial);

    q.close();
    q.clearSql();
    q.addSql(GroupingSql::insertAtendimento(a.codFilial, a.operador));
    q.bind(QStringLiteral(":numero"), numero);
    q.bind(QStringLiteral(":obs"), a.obs);
    q.execute();

    // With number 7 and obs "x" this is "Agrup.: 7 Obs.: x".
    const QString observacao = QStringLiteral("Agrup.: ") + QString::number(numero) + QStringLiteral(" Obs.: ") + a.obs;
    const QString mark = GroupingSql::markSequence(a.ordemFilial);
    const QString link = GroupingSql::linkSequence(a.codFilial);
    for (const QString &seq : a.sequences) {
        const QVariant sequencia = GroupingSql::sequenceValue(seq);
        q.close();
        q.clearSql();
        q.addSql(mark);
        q.bind(QStringLiteral(":observacao"), observacao);
        q.bind(QStringLiteral(":sequencia"), sequencia);
        q.execute();
        // The mark only touches a sale still at Ordem_Vendedor2 = 0, so zero rows means another
        // terminal marked it first; it gets no link row.
        if (q.rowsAffected() == 0) {
            outcome.taken << seq;
            continue;
        }
        outcome.recorded << seq;
        q.close();
        q.clearSql();
        q.addSql(link);
        q.bind(QStringLiteral(":numero"), numero);
        q.bind(QStringLiteral(":sequencia"), sequencia);
        q.execute();
    }
    // An attendance whose sales were all taken is not recorded: the
    // transaction rolls back as it goes out of scope.
    if (outcome.recorded.isEmpty())
        return outcome;
    // If the callback throws, the commit is not reached and no number is returned.
    if (beforeCommit)
        beforeCommit(numero, outcome.recorded.first());
    transaction.commit();
    outcome.numero = numero;
    return outcome;
}
