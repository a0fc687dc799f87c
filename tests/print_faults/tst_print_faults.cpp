// Print failures are never silent: a finalization on the real window whose
// grouping printer rejects jobs, is stopped, is missing or whose device
// fails. Each time the attendance is recorded, the operator reads what
// happened, the "Log" tab keeps it, and the user's default printer is back.
// Every row works on a queue of its own, created and removed by the row.
#include "support/AppFixture.h"

#include "app/Application.h"
#include "platform/DataPaths.h"
#include "platform/Platform.h"
#include "printing/DefaultPrinter.h"
#include "printing_common/PrintQueues.h"
#include "ui/Widgets.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QProcess>
#include <QTableView>
#include <QTest>

#include <memory>

namespace {

// The queue each row creates and removes; its name appears quoted in the expected texts of the
// "stopped" and "missing" rows, so renaming it means changing those texts too.
const QString Queue = QStringLiteral("Marvendo-Falhas");
// The default printer set before each finalization and expected back afterwards; initTestCase
// skips, or fails under CI, when this queue is absent.
const QString Original = QStringLiteral("MarvendoB");

// True only when the program starts, finishes within 30 seconds, exits normally and returns 0. A
// program that cannot start or times out gives false, so the QVERIFY around a call fails the row
// instead of hanging it.
bool run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The row's queue: a copying raw queue that aborts a job its device fails.
void createQueue()
{
    // Drops any queue of this name left by an earlier row or run; the result is ignored because
    // usually there is none.
    run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), Queue});
    // Every step is verified, so a row whose queue could not be set up fails here, before its
    // fault is induced. The copying device URI names the queue, and abort-job makes a device
    // failure end the job.
    QVERIFY(run(QStringLiteral("lpadmin"),
                {QStringLiteral("-p"), Queue, QStringLiteral("-v"), QStringLiteral("marvendo-copy:/") + Queue,
                 QStringLiteral("-m"), QStringLiteral("raw"), QStringLiteral("-o"),
                 QStringLiteral("printer-error-policy=abort-job")}));
    // Enabled and accepting, the queue starts each row in a working state that the row's program
    // then breaks in one way.
    QVERIFY(run(QStringLiteral("cupsenable"), {Queue}));
    QVERIFY(run(QStringLiteral("cupsaccept"), {Queue}));
}

// Built in the test before createQueue runs, so its destructor removes the queue on every exit
// from the slot, including a failed QVERIFY.
struct RemoveQueue {
    ~RemoveQueue() { run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), Queue}); }
};

} // namespace

class PrintFaultsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // libcups reads HOME once per thread: one HOME for every row.
        m_home = std::make_unique<TempDataHome>();
        // With LPDEST and PRINTER unset, the default read back comes from the user's settings in
        // the private HOME and not from the environment.
        qunsetenv("LPDEST");
        qunsetenv("PRINTER");
        Application::setUp();
        REQUIRE_PRINT_SYSTEM(PdfText::run(QStringLiteral("lpstat"), {QStringLiteral("-r")})
                                 .contains(QStringLiteral("scheduler is running")),
                             "cupsd is not running (scripts/cups-test-env.sh start)");
        REQUIRE_PRINT_SYSTEM(QPrinterInfo::availablePrinterNames().contains(Original),
                             "test queues missing (scripts/cups-test-env.sh start)");
    }

    // Each row gives the command that breaks the fresh queue, the texts expected in both the
    // message and the Log tab, and whether the outcome is reported as a failure or as a job left
    // waiting.
    void fault_isReported_attendanceKept_defaultBack_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("said"); // in the message and the log line
        QTest::addColumn<bool>("failed");      // reported as failed, else as waiting

        // cupsreject -r keeps the queue but refuses jobs; the reason given after -r must come back
        // verbatim in both texts.
        QTest::newRow("rejecting jobs") << QStringLiteral(
            "cupsreject") << QStringList{QStringLiteral("-r"), QStringLiteral("fila fechada no teste"), Queue}
                                        << QStringList{QStringLiteral("não está aceitando trabalhos"),
                                                       QStringLiteral("fila fechada no teste")}
                                        << true;
        // A disabled queue still exists and takes the job, and this is the only row with failed
        // false: it is reported as waiting, not as failed.
        QTest::newRow("stopped") << QStringLiteral("cupsdisable")
                                 << QStringList{QStringLiteral("-r"), QStringLiteral("parada no teste"), Queue}
                                 << QStringList{QStringLiteral("aguardando na impressora \"Marvendo-Falhas\""),
                                                QStringLiteral("parada no teste")}
                                 << false;
        // Removes the queue the row just created; the later removal by RemoveQueue then finds
        // nothing, and its result is ignored.
        QTest::newRow("missing") << QStringLiteral("lpadmin") << QStringList{QStringLiteral("-x"), Queue}
                                 << QStringList{QStringLiteral("\"Marvendo-Falhas\" não existe no sistema")} << true;
        // Points the queue at another device, so the job is taken and then aborted under the
        // abort-job policy; "falha de teste" is expected in both texts.
        QTest::newRow("device failing") << QStringLiteral("lpadmin")
                                        << QStringList{QStringLiteral("-p"), Queue, QStringLiteral("-v"),
                                                       QStringLiteral("marvendo-fail:/")}
                                        << QStringList{QStringLiteral("não imprimiu o trabalho"),
                                                       QStringLiteral("falha de teste")}
                                        << true;
    }

    void fault_isReported_attendanceKept_defaultBack()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        QFETCH(QStringList, said);
        QFETCH(bool, failed);

        AppFixture app;
        // The job is watched for 3 seconds; the waits below allow up to 20 seconds for the report
        // to appear.
        app.setSetting(QStringLiteral("Print/JobWatchSeconds"), 3);
        // Makes the row's queue the grouping printer for branch 11 on this computer, with
        // Exibe_Preview 0.
        app.sql(
            QStringLiteral("INSERT INTO QN_Parametros_Impressoras (Ordem_Filial, Computador, Impressora_Agrupamento, "
                           "Exibe_Preview) VALUES (11, :pc, :fila, 0)"),
            {{QStringLiteral(":pc"), Platform::computerName()}, {QStringLiteral(":fila"), Queue}});
        // The one sale, sequence 5101, that the final database checks look up.
        AppFixture::Sale s;
        s.sequencia = 5101;
        app.addSale(s);
        const RemoveQueue removeQueue;
        createQueue();
        // The queue is broken before the app starts, so the finalization meets the fault on its
        // first print.
        QVERIFY(run(program, args));
        // Set after the fault, so the row checks that exactly this default comes back.
        Altera_DefaultPrinter(Original);
        QCOMPARE(currentDefaultPrinterName(), Original);

        FrmPrincipal &form = app.start();
        app.signIn(QStringLiteral("12"), QStringLiteral("Abc12"));
        // F5 from the focused widget, then up to 8 seconds for the grid to show the single sale.
        QTest::keyClick(form.focusWidget(), Qt::Key_F5);
        QTRY_COMPARE_WITH_TIMEOUT(control<QTableView>(form, "DBGrid1")->model()->rowCount(), 1, 8000);
        // The click starts the finalization; any message within 20 seconds ends the wait, and
        // settle lets the log catch up before it is read.
        Q_EMIT control<ClickLabel>(form, "PnlAguardando")->clicked();
        QTRY_VERIFY_WITH_TIMEOUT(!app.messages().texts().isEmpty(), 20000);
        QVERIFY(app.settle());

        const QString message = app.messages().texts().join(QLatin1Char('\n'));
        const QString log = control<QPlainTextEdit>(form, "MmLog")->toPlainText();
        // The failure headline must appear exactly when the row is marked failed, so the stopped
        // row must not claim a failure.
        QCOMPARE(message.contains(QStringLiteral("O agrupamento 1 foi gravado, mas a impressão falhou")), failed);
        QVERIFY2(log.contains(QStringLiteral("agrupamento 1"), Qt::CaseInsensitive), qPrintable(log));
        // Every expected text must reach both the operator's message and the Log tab, not just one
        // of them.
        for (const QString &text : said) {
            QVERIFY2(message.contains(text), qPrintable(message));
            QVERIFY2(log.contains(text), qPrintable(log));
        }

        // The attendance was recorded despite the fault: one grouped attendance row, and the
        // sale's Ordem_Vendedor2 set to 1.
        QCOMPARE(app.scalar(QStringLiteral("SELECT COUNT(*) FROM QN_Atendimento_Agrupado")).toInt(), 1);
        QCOMPARE(app.scalar(QStringLiteral("SELECT Ordem_Vendedor2 FROM Movimento WHERE Sequencia = 5101")).toInt(), 1);
        // The default is back and no printer journal is left, so a later start has nothing to put
        // back.
        QCOMPARE(currentDefaultPrinterName(), Original);
        QVERIFY(!QFile::exists(DataPaths::printerJournalFile()));
        QVERIFY(control<ClickLabel>(form, "PnlAcionamento")->isVisible());
    }

private:
    // Kept for the whole run because libcups reads HOME only once per thread.
    std::unique_ptr<TempDataHome> m_home;
};

QTEST_MAIN(PrintFaultsTest)
#include "tst_print_faults.moc"
