/*
 * Runs two terminals against one store file by starting this test executable again as a helper
 * process. In one test a helper holds a branch transaction; a connection with short patience must
 * fail, while one with the usual patience waits. In the other test two helpers number attendances
 * at the same time, and the numbers must come out with no gap and no repeat.
 */
#include "tst_concurrency.h"

#include "ScratchStore.h"

#include "storage/DbError.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

namespace {

void createAttendanceTable(ScratchStore &store)
{
    // Builds the table column by column with Alter Table, the same way the module does.
    store.exec(QStringLiteral("Create Table QN_Atendimento_Agrupado( Ordem int identity(1,1) PRIMARY KEY not null )"));
    for (const char *column : {"Atendimento Integer", "Cod_Filial Integer", "Operador Integer", "Obs Varchar(100)"})
        store.exec(QStringLiteral("Alter Table QN_Atendimento_Agrupado add %1").arg(QLatin1String(column)));
}

void startHelper(QProcess &process, const QString &mode, const QString &file, int value)
{
    // The helper's stderr is forwarded to this process, while its stdout stays readable for the
    // "locked" signal.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // main dispatches on these three arguments, so the value reaches the helper as its number
    // argument.
    process.start(QCoreApplication::applicationFilePath(), {mode, file, QString::number(value)});
}

} // namespace

void ConcurrencyTest::branchTransactionWaitsForTheOtherTerminal()
{
    ScratchStore store;
    createAttendanceTable(store);
    QProcess holder;
    startHelper(holder, QStringLiteral("--lock-holder"), store.file(), 1500);
    // The helper prints "locked" once it holds the lock, so everything after this runs while the
    // other transaction is still open.
    QVERIFY(holder.waitForReadyRead(10000));
    QCOMPARE(holder.readAllStandardOutput().trimmed(), QByteArray("locked"));

    // A terminal whose patience is shorter than the other's transaction gives up with the engine's text.
    StoreConnection impatient(std::make_unique<EmbeddedEngine>(store.file(), 100));
    // The 100 passed to EmbeddedEngine is this connection's patience. It is shorter than the 1500
    // handed to the holder.
    impatient.open();
    try {
        impatient.beginBranchTransaction(QStringLiteral("1"));
        QFAIL("took the lock held by the other process");
    } catch (const DbError &e) {
        QVERIFY2(e.message().contains(QLatin1String("locked")), qPrintable(e.message()));
    }
    // A failed begin must leave no transaction open on this connection.
    QVERIFY(!impatient.inTransaction());

    // The usual patience waits until the other commits, then sees its row.
    store.connection.beginBranchTransaction(QStringLiteral("1"));
    // The table was empty before the holder ran, so a count of 1 shows that the holder's committed
    // row is visible here.
    QCOMPARE(store.count(QStringLiteral("From QN_Atendimento_Agrupado")), 1);
    store.connection.commit();
    QVERIFY(holder.waitForFinished(10000));
    QCOMPARE(holder.exitCode(), 0);
}

void ConcurrencyTest::numberingIsSerializedAcrossProcesses()
{
    ScratchStore store;
    createAttendanceTable(store);
    const int perProcess = 25;
    QProcess first;
    QProcess second;
    startHelper(first, QStringLiteral("--numbering-helper"), store.file(), perProcess);
    startHelper(second, QStringLiteral("--numbering-helper"), store.file(), perProcess);
    QVERIFY(first.waitForFinished(60000));
    QVERIFY(second.waitForFinished(60000));
    QCOMPARE(first.exitCode(), 0);
    QCOMPARE(second.exitCode(), 0);

    auto q = store.open(QStringLiteral("Select Atendimento From QN_Atendimento_Agrupado Order by Ordem"));
    QList<qlonglong> numbers;
    for (; !q->eof(); q->next())
        numbers << q->value(QStringLiteral("Atendimento")).toLongLong();
    QList<qlonglong> expected;
    for (int i = 1; i <= 2 * perProcess; ++i)
        expected << i;
    // With 25 per helper, the numbers in insert order must be exactly 1 to 50. A repeated or
    // missing number would show the two processes numbering at once.
    QCOMPARE(numbers, expected);
}
