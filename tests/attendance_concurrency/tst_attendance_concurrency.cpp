// Two terminals of one branch finalizing at once on one embedded store:
// every attendance gets its own number. The terminals are two processes of
// this executable in worker mode.
#include "session/DM.h"
#include "grouping/AttendanceRecorder.h"
#include "storage/EmbeddedEngine.h"
#include "storage/ModuleTables.h"
#include "storage/StoreScript.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Each worker records this many attendances, so the first test expects twice it (200) and the
// second expects it (100).
constexpr int kPerTerminal = 100;

// Worker: finalizes its own sequences first + 0 .. first + count - 1.
int runWorker(const QString &store, int first, int count)
{
    // Each worker opens its own connection to the shared store file, so the two processes meet
    // only in the store.
    StoreConnection connection(std::make_unique<EmbeddedEngine>(store, 30000));
    connection.open();
    // Both queries share the worker's connection and go to every record call, one as the number
    // query and one as the writes query.
    DbQuery number(connection), writes(connection);
    // One attendance per sale: with first 1000 and count 100 the loop records sequences 1000 to
    // 1099, one call each.
    for (int i = 0; i < count; ++i) {
        AttendanceRecorder::Attendance a;
        a.codFilial = QStringLiteral("1");
        a.ordemFilial = QStringLiteral("11");
        a.operador = QStringLiteral("12");
        // The observation carries the worker's first sequence, so the rows of the two workers can
        // be told apart in the store.
        a.obs = QStringLiteral("TERMINAL %1").arg(first);
        a.sequences = {QString::number(first + i)};
        // An exception thrown by record leaves the loop and reaches main, which turns it into exit
        // code 1.
        AttendanceRecorder::record(connection, number, writes, a).numero;
    }
    return 0;
}

// A store with the module's tables and sales 1000, 1001, ... of branch 11.
std::unique_ptr<StoreConnection> storeWithSales(const QString &path, int sales)
{
    // Builds the store at path in three steps: the ERP schema, then the module's tables, then the
    // sales.
    auto store = std::make_unique<StoreConnection>(std::make_unique<EmbeddedEngine>(path));
    StoreConnection &connection = *store;
    connection.open();
    StoreScript::run(connection, StoreScript::erpSchema());
    DbQuery q(connection);
    // The module's tables are created only after the ERP schema has run.
    ModuleTables(connection, q).CriaTabelasModulo();
    // With sales 200 this inserts sequences 1000 to 1199, each of branch Ordem 11, dated now and
    // of type 'VND'.
    for (int seq = 1000; seq < 1000 + sales; ++seq)
        connection.execute(QStringLiteral("INSERT INTO Movimento (Ordem_Filial, Sequencia, Data, Tipo_Operacao) "
                                          "VALUES (11, %1, GetDate(), 'VND')")
                               .arg(seq));
    // The caller owns the returned connection, and its use of the store ends when the connection
    // is destroyed.
    return store;
}

} // namespace

class AttendanceConcurrencyTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Two workers on disjoint sales must together use each number after the seeded 57 exactly
    // once.
    void twoTerminals_neverShareANumber()
    {
        QTemporaryDir dir;
        const QString store = dir.filePath(QStringLiteral("loja.db"));
        {
            // The braces end the setup connection's life before either worker starts.
            const auto connection = storeWithSales(store, 2 * kPerTerminal);
            // The latest row of the branch decides the next number.
            connection->execute(
                QStringLiteral("INSERT INTO QN_Atendimento_Agrupado (Atendimento, Cod_Filial) VALUES (57, 1)"));
        }

        QProcess a, b;
        const QString self = QCoreApplication::applicationFilePath();
        // Worker a takes sequences 1000 to 1099 and worker b takes 1100 to 1199, so the two never
        // list the same sale.
        a.start(self, {QStringLiteral("--worker"), store, QStringLiteral("1000"), QString::number(kPerTerminal)});
        b.start(self, {QStringLiteral("--worker"), store, QString::number(1000 + kPerTerminal),
                       QString::number(kPerTerminal)});
        // Each worker gets up to 240000 ms, which is four minutes.
        QVERIFY(a.waitForFinished(240000));
        QVERIFY(b.waitForFinished(240000));
        // On failure the message is the worker's standard error, where main writes the exception
        // text.
        QVERIFY2(a.exitCode() == 0, a.readAllStandardError().constData());
        QVERIFY2(b.exitCode() == 0, b.readAllStandardError().constData());

        StoreConnection check(std::make_unique<EmbeddedEngine>(store));
        check.open();
        // The condition Atendimento > 57 leaves out the seeded row.
        const SqlResult r = check.execute(
            QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT Atendimento), MIN(Atendimento), MAX(Atendimento) FROM "
                           "QN_Atendimento_Agrupado WHERE Cod_Filial = 1 AND Atendimento > 57"));
        QCOMPARE(r.rows[0][0].toInt(), 2 * kPerTerminal);
        QCOMPARE(r.rows[0][1].toInt(), 2 * kPerTerminal);
        // The checks find 200 rows, 200 distinct numbers, a minimum of 58 and a maximum of 257 (57
        // + 200), so the numbers fill 58 to 257 with no gap and no repeat.
        QCOMPARE(r.rows[0][2].toInt(), 58);
        QCOMPARE(r.rows[0][3].toInt(), 57 + 2 * kPerTerminal);
        // The join pairs each sequence link with the attendance of the same number and branch, and
        // 200 pairs means every sale is linked to a recorded attendance.
        const SqlResult links = check.execute(
            QStringLiteral("SELECT COUNT(*) FROM QN_Agrupamento_Sequencias s JOIN QN_Atendimento_Agrupado a ON "
                           "a.Atendimento = s.Ordem_Atendimento AND a.Cod_Filial = s.Cod_Filial"));
        QCOMPARE(links.rows[0][0].toInt(), 2 * kPerTerminal);
    }

    // Two terminals listing the same sales finalize them one after the
    // other: each sale is linked once, and an attendance whose sales were
    // all taken is not recorded.
    void sameSales_linkedOnce()
    {
        QTemporaryDir dir;
        const QString store = dir.filePath(QStringLiteral("loja.db"));
        // Only the file is wanted here: the returned connection is destroyed at once, before the
        // workers start.
        storeWithSales(store, kPerTerminal);
        QProcess a, b;
        const QString self = QCoreApplication::applicationFilePath();
        // Both workers get the same range, 1000 to 1099, so each sale is wanted by both.
        for (QProcess *p : {&a, &b})
            p->start(self, {QStringLiteral("--worker"), store, QStringLiteral("1000"), QString::number(kPerTerminal)});
        QVERIFY(a.waitForFinished(240000));
        QVERIFY(b.waitForFinished(240000));
        QVERIFY2(a.exitCode() == 0, a.readAllStandardError().constData());
        QVERIFY2(b.exitCode() == 0, b.readAllStandardError().constData());

        StoreConnection check(std::make_unique<EmbeddedEngine>(store));
        check.open();
        const SqlResult links =
            check.execute(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT Sequencia) FROM QN_Agrupamento_Sequencias"));
        // The two workers make 200 record calls, yet there are 100 links for 100 distinct
        // sequences and 100 attendances, so each sale sits in exactly one attendance.
        QCOMPARE(links.rows[0][0].toInt(), kPerTerminal);
        QCOMPARE(links.rows[0][1].toInt(), kPerTerminal);
        QCOMPARE(check.execute(QStringLiteral("SELECT COUNT(*) FROM QN_Atendimento_Agrupado")).rows[0][0].toInt(),
                 kPerTerminal);
        // Each sale's observation names the attendance that holds it.
        const SqlResult mismatched = check.execute(QStringLiteral(
            "SELECT COUNT(*) FROM Movimento m JOIN QN_Agrupamento_Sequencias s ON s.Sequencia = m.Sequencia "
            "WHERE m.Observacao NOT LIKE 'Agrup.: ' || s.Ordem_Atendimento || ' Obs.:%'"));
        QCOMPARE(mismatched.rows[0][0].toInt(), 0);
    }
};

// The same executable is both the test runner and the worker: exactly five arguments with
// "--worker" first select worker mode, and anything else runs the tests.
int main(int argc, char *argv[])
{
    if (argc == 5 && QByteArray(argv[1]) == "--worker") {
        QCoreApplication app(argc, argv);
        try {
            // atoi turns text that is not a number into 0.
            return runWorker(QString::fromLocal8Bit(argv[2]), atoi(argv[3]), atoi(argv[4]));
        } catch (const std::exception &e) {
            // The message goes to standard error, which the test reads to explain a nonzero exit.
            fprintf(stderr, "worker: %s\n", e.what());
            return 1;
        }
    }
    QCoreApplication app(argc, argv);
    AttendanceConcurrencyTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_attendance_concurrency.moc"
