/*
 * Test helper processes, each on its own connection to the store file: one numbers attendances of
 * branch 1 in a loop of branch transactions, the other holds a branch transaction for a while.
 * Either returns 2 after printing a DbError's message on stderr, else 0.
 */
#include "ScratchStore.h"

#include "storage/DbError.h"

#include <QThread>

#include <cstdio>

namespace {

// A helper process's own connection, waiting long on the other's locks.
struct HelperStore : StoreConnection {
    // The 30000 ms busy time-out lets a helper wait out the other process's locks rather than
    // fail.
    explicit HelperStore(const QString &file) : StoreConnection(std::make_unique<EmbeddedEngine>(file, 30000))
    {
        open();
    }
};

} // namespace

int runNumberingHelper(const QString &file, int times)
{
    try {
        HelperStore connection(file);
        for (int i = 0; i < times; ++i) {
            BranchTransaction tx(connection, QStringLiteral("1"));
            DbQuery q(connection);
            q.addSql(
                QStringLiteral("Select Top 1 Atendimento as prox From QN_Atendimento_Agrupado Where Cod_Filial = 1 "
                               "Order by Ordem Desc"));
            q.open();
            // No row gives empty text, so numbering starts at 1; a last attendance "41" gives 42.
            const int next = q.text(QStringLiteral("prox")).isEmpty() ? 1 : q.text(QStringLiteral("prox")).toInt() + 1;
            connection.execute(QStringLiteral(" SET DATEFORMAT dmy INSERT INTO QN_Atendimento_Agrupado ( Atendimento, "
                                              "Cod_Filial, Operador, Obs  )  VALUES (%1,1,7,'')")
                                   .arg(next));
            tx.commit();
        }
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 2;
    }
    return 0;
}

int runLockHolder(const QString &file, int holdMs)
{
    try {
        HelperStore connection(file);
        BranchTransaction tx(connection, QStringLiteral("1"));
        connection.execute(
            QStringLiteral("INSERT INTO QN_Atendimento_Agrupado ( Atendimento, Cod_Filial ) VALUES (1, 1)"));
        // Printed only after the insert ran in the transaction, and flushed, so the reader sees it
        // before the wait begins.
        std::printf("locked\n");
        std::fflush(stdout);
        QThread::msleep(holdMs);
        tx.commit();
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 2;
    }
    return 0;
}
