/*
 * Sorts the register rows of one terminal number into rows the current run may remove and rows of
 * other programs, and words the notice about the latter. settle takes the rows lookup reads and
 * returns the Ordem values to delete through deleteRow; notice names the computers and operators
 * of the kept rows.
 */
#include "TerminalRegister.h"

#include "storage/SqlValues.h"

namespace TerminalRegister {

Settled settle(const QList<Row> &rows, const Run &run)
{
    Settled out;
    for (const Row &row : rows) {
        // This run's own row is neither stale nor another program's, so it is skipped.
        if (!run.stamp.isEmpty() && row.instancia == run.stamp)
            continue;
        // A row of the folder's last run counts only when its computer column matches too,
        // compared in the 60-character form.
        const bool lastRun = !row.instancia.isEmpty() && row.instancia == run.previousStamp
                             && row.computador == computerColumn(run.computador);
        // Rows written before the stamp existed: on this folder's first
        // stamped start one of this branch is taken for its own, as the
        // earlier versions did at every start.
        const bool unstampedOwn =
            row.instancia.isEmpty() && run.previousStamp.isEmpty() && row.codFilial == run.codFilial;
        // E.g. previous stamp A on computer PC1: a row with stamp A on PC1 goes to staleOrdens;
        // one with stamp A on PC2, or with stamp B, goes to others.
        if (lastRun || unstampedOwn)
            out.staleOrdens << row.ordem;
        else
            out.others << row;
    }
    return out;
}

QString notice(const QString &codTerminal, const QList<Row> &others)
{
    QStringList where;
    for (const Row &row : others) {
        // An empty computer column is taken as a row written by an earlier module version.
        const QString computer = row.computador.isEmpty()
                                     ? QStringLiteral("em um computador com uma versão anterior do módulo")
                                     : QStringLiteral("no computador %1").arg(row.computador);
        where << (row.codUsuario.isEmpty() ? computer
                                           : QStringLiteral("%1, operador %2").arg(computer, row.codUsuario));
    }
    return QStringLiteral("O terminal %1 já está registrado %2. Dois computadores usam o mesmo número de terminal: "
                          "corrija o número do terminal em Configurações em um deles. Os registros dos dois foram "
                          "mantidos.")
        .arg(codTerminal, where.join(QStringLiteral("; ")));
}

QString computerColumn(const QString &computerName) { return computerName.left(60); }

QString lookup(const QString &codTerminal)
{
    return QStringLiteral(" SELECT Ordem, Cod_Filial, Cod_Usuario, Computador, Instancia FROM QN_Terminais WHERE "
                          "Cod_Terminal = ")
           + SqlValues::wholeNumber(codTerminal, QStringLiteral("terminal"));
}

QString deleteRow(const QString &ordem)
{
    return QStringLiteral(" Delete From QN_Terminais Where Ordem = ")
           + SqlValues::wholeNumber(ordem, QStringLiteral("registro"));
}

} // namespace TerminalRegister
