// The default printer survives a crash: a process killed while the grouping
// printer is the default leaves the printer to put back in its journal, and
// the next start puts it back before it reads the default as its own.
#include "support/AppFixture.h"

#include "app/Application.h"
#include "platform/DataPaths.h"
#include "printing/DefaultPrinter.h"
#include "printing/PrinterJournal.h"
#include "printing_common/PrintQueues.h"
#include "ui/Widgets.h"

#include <QFile>
#include <QPrinterInfo>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <memory>

namespace {

const QString QueueA = QStringLiteral("MarvendoA");
const QString QueueB = QStringLiteral("MarvendoB");
const QString QueueGrupo = QStringLiteral("Marvendo-Grupo");

// Child: switches as a finalization does, then dies before the restore.
int switchAndDie()
{
    DefaultPrinterSwitch printer(QueueGrupo, QueueB);
    std::raise(SIGKILL);
    return 0;
}

} // namespace

class PrinterJournalTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // libcups reads HOME once per thread: one HOME for the whole run,
        // given to the child too.
        m_home = std::make_unique<TempDataHome>();
        qunsetenv("LPDEST");
        qunsetenv("PRINTER");
        Application::setUp();
        REQUIRE_PRINT_SYSTEM(PdfText::run(QStringLiteral("lpstat"), {QStringLiteral("-r")})
                                 .contains(QStringLiteral("scheduler is running")),
                             "cupsd is not running (scripts/cups-test-env.sh start)");
        const QStringList printers = QPrinterInfo::availablePrinterNames();
        for (const QString &q : {QueueA, QueueB, QueueGrupo}) {
            REQUIRE_PRINT_SYSTEM(printers.contains(q), "test queues missing (scripts/cups-test-env.sh start)");
        }
    }

    void killedBetweenSwitchAndRestore_nextStartRestoresTheOriginal()
    {
        AppFixture app;
        Altera_DefaultPrinter(QueueB);
        QCOMPARE(currentDefaultPrinterName(), QueueB);

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_home->path());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--switch-and-die")});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        // What the crash left: the grouping printer as the default, and the journal.
        QCOMPARE(currentDefaultPrinterName(), QueueGrupo);
        QCOMPARE(PrinterJournal::read(), QueueB);

        FrmPrincipal &form = app.start();
        QCOMPARE(form.session().Impressora_Padrao, QueueB);
        QCOMPARE(currentDefaultPrinterName(), QueueB);
        QVERIFY(!QFile::exists(DataPaths::printerJournalFile()));
    }

    // A journal whose printer was removed since is dropped; the current
    // default stands.
    void journalOfARemovedPrinter_isDropped()
    {
        AppFixture app;
        Altera_DefaultPrinter(QueueA);
        PrinterJournal::write(QStringLiteral("Marvendo-Removida"));

        FrmPrincipal &form = app.start();
        app.signIn(QStringLiteral("12"), QStringLiteral("Abc12"));
        QCOMPARE(form.session().Impressora_Padrao, QueueA);
        QCOMPARE(currentDefaultPrinterName(), QueueA);
        QVERIFY(!QFile::exists(DataPaths::printerJournalFile()));
    }

    // The default to put back is read at the first sign-in and kept for the
    // run: a default changed later (by hand, or left by a failed restore)
    // does not replace it at the next sign-in.
    void defaultPrinter_isReadOnceAtTheFirstSignIn()
    {
        AppFixture app;
        Altera_DefaultPrinter(QueueA);
        FrmPrincipal &form = app.start();
        app.signIn(QStringLiteral("12"), QStringLiteral("Abc12"));
        QCOMPARE(form.session().Impressora_Padrao, QueueA);

        Q_EMIT control<ClickLabel>(form, "PnlDeslogar")->clicked();
        QVERIFY(app.find<QWidget>(QStringLiteral("PnlLogin"))->isVisible());
        Altera_DefaultPrinter(QueueB);
        app.signIn(QStringLiteral("12"), QStringLiteral("Abc12"));
        QVERIFY(!app.find<QWidget>(QStringLiteral("PnlLogin"))->isVisible());
        QCOMPARE(form.session().Impressora_Padrao, QueueA);
    }

    // The switch writes the journal before it switches and the restore
    // removes it.
    void switchJournalsUntilTheRestore()
    {
        AppFixture app;
        Altera_DefaultPrinter(QueueA);
        {
            DefaultPrinterSwitch printer(QueueGrupo, QueueA);
            QCOMPARE(currentDefaultPrinterName(), QueueGrupo);
            QCOMPARE(PrinterJournal::read(), QueueA);
        }
        QCOMPARE(currentDefaultPrinterName(), QueueA);
        QVERIFY(!QFile::exists(DataPaths::printerJournalFile()));
    }

private:
    std::unique_ptr<TempDataHome> m_home;
};

int main(int argc, char *argv[])
{
    if (argc == 2 && QByteArray(argv[1]) == "--switch-and-die") {
        QCoreApplication app(argc, argv);
        return switchAndDie();
    }
    QApplication app(argc, argv);
    PrinterJournalTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_printer_journal.moc"
