/*
 * Drives the report producer against a private CUPS scheduler with three queues, checking which
 * queue each PDF job reaches and that the user's default is back afterwards. init clears the
 * private HOME's lpoptions and makes MarvendoA the default before every test. JobFolder records a
 * queue's spool folder when built, so waitForNewJob returns only jobs that arrive later.
 * DefaultPrinterSwitch is used as a scoped guard: the grouping printer is the default inside the
 * braces, and the original given to it returns when the scope ends, also when production throws.
 */
#include "session/ReportSetup.h"
#include "printing/DefaultPrinter.h"
#include "printing/ReportProducer.h"
#include "printing_common/PrintQueues.h"
#include "storage/DbError.h"
#include "storage/DbQuery.h"
#include "storage/StoreConnection.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

const QString QueueA = QStringLiteral("MarvendoA");
const QString QueueB = QStringLiteral("MarvendoB");
const QString QueueGrupo = QStringLiteral("Marvendo-Grupo");

// The copying backend's folder of one queue: which jobs were there before,
// and the next one that arrives.
class JobFolder {
public:
    // m_before is read here, so a folder must be built before printing; built afterwards, it would
    // count the job as old and waitForNewJob would time out.
    explicit JobFolder(const QString &queue)
        : m_dir(QStringLiteral("/var/spool/marvendo-copy/") + queue), m_before(jobs())
    {
    }

    // Polls every 100 ms with QTest::qWait, which keeps events flowing, and returns the full path
    // of the first unseen job, or empty text after the timeout; a 500 ms call is how the tests
    // show that no job arrived.
    QString waitForNewJob(int timeoutMs = 30000) const
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            for (const QString &name : jobs()) {
                if (!m_before.contains(name))
                    return m_dir.filePath(name);
            }
            QTest::qWait(100);
        }
        return QString();
    }

    // Only "job-*.pdf" files count here, unlike PrintQueues::jobsIn, which lists every "job-*"
    // file.
    QStringList jobs() const { return m_dir.entryList({QStringLiteral("job-*.pdf")}, QDir::Files); }

private:
    QDir m_dir;
    QStringList m_before;
};

bool schedulerRunning()
{
    return PdfText::run(QStringLiteral("lpstat"), {QStringLiteral("-r")})
        .contains(QStringLiteral("scheduler is running"));
}

} // namespace

class TestCupsPrinting : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void altera_makesExactNameDefault_andIgnoresOthers();
    void directPrint_landsOnSwitchedPrinter_thenDefaultRestored();
    void failedProduction_stillRestoresDefault();
    void preview_printsOnGroupingPrinterAfterRestore_andCloses();

private:
    void makeReport(ReportProducer &producer);
    std::unique_ptr<TempDataHome> m_home;
    // Shared by all tests; the preview test changes a copy, not this one.
    SessaoTerminal m_sessao;
};

void TestCupsPrinting::initTestCase()
{
    // libcups reads HOME once per thread: the private HOME comes first.
    m_home = std::make_unique<TempDataHome>();
    qunsetenv("LPDEST");
    qunsetenv("PRINTER");
    // The scheduler is checked before the queues; REQUIRE_PRINT_SYSTEM skips on a developer's
    // machine and fails under CI.
    REQUIRE_PRINT_SYSTEM(schedulerRunning(), "cupsd is not running (scripts/cups-test-env.sh start)");
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    for (const QString &q : {QueueA, QueueB, QueueGrupo}) {
        REQUIRE_PRINT_SYSTEM(printers.contains(q), "test queues missing (scripts/cups-test-env.sh start)");
    }
    m_sessao.Cod_Filial = QStringLiteral("1");
    m_sessao.Filial.Ordem = QStringLiteral("1");
    m_sessao.Filial.Razao_Social = QStringLiteral("MARVENDO MATRIZ LTDA");
}

void TestCupsPrinting::init()
{
    // Each test starts with no user default of its own.
    QFile::remove(m_home->path() + QStringLiteral("/.cups/lpoptions"));
    // Each test starts from a verified MarvendoA default, which the restore checks compare
    // against.
    Altera_DefaultPrinter(QueueA);
    QCOMPARE(currentDefaultPrinterName(), QueueA);
}

void TestCupsPrinting::makeReport(ReportProducer &producer)
{
    // One line of 2 × 617.28 = 1234.56, the figure expected as "1.234,56", in words, and in the
    // preview's total.
    ProdutoLinha row;
    row.Nome = QStringLiteral("ARROZ TIPO 1 5KG");
    row.Nome_1 = QStringLiteral("UN");
    row.Qtda = 2;
    row.Preco_Unitario = 617.28;
    row.Total = row.Final = 1234.56;
    producer.report().rows = {row};
    ClienteInfo cliente;
    cliente.Codigo = QStringLiteral("77");
    cliente.Nome = QStringLiteral("MARIA DA SILVA");
    // The grouping number 58 given here is read back as "Agrupamento Nº: 58".
    producer.Preenche_Relatorio(QStringLiteral("58"), cliente, QStringLiteral("12 - 12-JOANA"),
                                QStringLiteral("CLIENTE BALCAO"));
}

void TestCupsPrinting::altera_makesExactNameDefault_andIgnoresOthers()
{
    Altera_DefaultPrinter(QueueB);
    QCOMPARE(currentDefaultPrinterName(), QueueB);
    QCOMPARE(QPrinterInfo::defaultPrinterName(), QueueB); // Qt sees it at once

    // Only an exact name changes the default: another case, a trailing blank, a prefix, an unknown
    // name and empty text all leave MarvendoB.
    for (const QString &other : {QStringLiteral("marvendob"), QStringLiteral("MarvendoA "), QStringLiteral("Marvendo"),
                                 QStringLiteral("Nenhuma"), QString()}) {
        Altera_DefaultPrinter(other);
        QCOMPARE(currentDefaultPrinterName(), QueueB);
    }
    Altera_DefaultPrinter(QueueGrupo);
    QCOMPARE(QPrinterInfo::defaultPrinterName(), QueueGrupo);
}

void TestCupsPrinting::directPrint_landsOnSwitchedPrinter_thenDefaultRestored()
{
    // Both folders are read before printing; folder A shows that nothing went to the start-up
    // default.
    JobFolder grupo(QueueGrupo);
    JobFolder a(QueueA);
    ReportProducer producer(reportSetup(m_sessao), QStringLiteral("(11) 4000-1234"));
    makeReport(producer);
    {
        // Inside the block the grouping printer is the default while Executa_Relatorio(nullptr)
        // prints with no window; leaving the block puts MarvendoA back.
        DefaultPrinterSwitch printerSwitch(QueueGrupo, QueueA);
        QCOMPARE(currentDefaultPrinterName(), QueueGrupo);
        producer.Executa_Relatorio(nullptr);
    }
    QCOMPARE(currentDefaultPrinterName(), QueueA);

    const QString job = grupo.waitForNewJob();
    QVERIFY2(!job.isEmpty(), "no job reached the grouping printer");
    // pdftotext output with blanks collapsed, so the columns of the line read as one spaced
    // string.
    QCOMPARE(PdfText::pageCount(job), 1);
    const QString text = PdfText::page(job, 1);
    QVERIFY(text.contains(QStringLiteral("Agrupamento Nº: 58")));
    QVERIFY(text.contains(QStringLiteral("2,000 UN ARROZ TIPO 1 5KG 617,28 1.234,56")));
    QVERIFY(text.contains(QStringLiteral("UM MIL, DUZENTOS E TRINTA E QUATRO REAIS E CINQUENTA E SEIS CENTAVOS")));
    QVERIFY(text.contains(QStringLiteral("Sem Valor Fiscal!")));
    QVERIFY(a.waitForNewJob(500).isEmpty());
}

void TestCupsPrinting::failedProduction_stillRestoresDefault()
{
    ReportProducer producer(reportSetup(m_sessao), QString());
    // Default-built and not opened here, the connection makes Abre_Produtos throw DbError.
    StoreConnection noStore;
    DbQuery produtos(noStore);

    // With a start-up default, it comes back although the production failed.
    QString duringProduction;
    // The switch lives inside the throwing block, so the exception unwinds through its destructor;
    // duringProduction is taken before the throw to show the switch took effect.
    QVERIFY_THROWS_EXCEPTION(DbError, {
        DefaultPrinterSwitch printerSwitch(QueueGrupo, QueueA);
        duringProduction = currentDefaultPrinterName();
        producer.Abre_Produtos(produtos, QStringLiteral("3637) or (1=1"));
    });
    QCOMPARE(duringProduction, QueueGrupo);
    QCOMPARE(currentDefaultPrinterName(), QueueA);

    // With none there is nothing to restore: the grouping printer stays.
    QVERIFY_THROWS_EXCEPTION(DbError, {
        DefaultPrinterSwitch printerSwitch(QueueGrupo, QString());
        producer.Abre_Produtos(produtos, QString());
    });
    // With an empty original nothing is put back, so the grouping printer stays; init resets it
    // for the next test.
    QCOMPARE(currentDefaultPrinterName(), QueueGrupo);
}

void TestCupsPrinting::preview_printsOnGroupingPrinterAfterRestore_andCloses()
{
    JobFolder grupo(QueueGrupo);
    JobFolder a(QueueA);
    // A copy, so the preview setting does not reach the other tests.
    SessaoTerminal sessao = m_sessao;
    sessao.Exibe_Preview = QStringLiteral("True");
    ReportProducer producer(reportSetup(sessao), QString());
    makeReport(producer);
    QWidget mainWindow;

    {
        DefaultPrinterSwitch printerSwitch(QueueGrupo, QueueA);
        // With a parent window the call returns with the preview still open, so the switch ends
        // and the default is restored before anything is printed.
        producer.Executa_Relatorio(&mainWindow);
    }
    // The call returned with the preview open and the default restored.
    QCOMPARE(currentDefaultPrinterName(), QueueA);
    // QPointer turns null when the dialog is deleted, which the last check relies on.
    QPointer<QPrintPreviewDialog> preview =
        mainWindow.findChild<QPrintPreviewDialog *>(QStringLiteral("PreviewRelatorio"));
    QVERIFY(preview);
    QVERIFY(preview->isVisible());
    QVERIFY(!preview->isModal());
    QVERIFY(preview->windowState() & Qt::WindowMaximized);
    auto *pages = preview->findChild<QPrintPreviewWidget *>();
    QVERIFY(pages);
    QCOMPARE(pages->zoomMode(), QPrintPreviewWidget::FitToWidth);
    // QTRY because the pages may be laid out after the dialog shows.
    QTRY_COMPARE(pages->pageCount(), 1);

    // Print from the preview: its print dialog is accepted as it stands.
    QStringList dialogPrinters;
    // The print dialog opened from the preview is modal and blocks trigger(), so this 50 ms timer
    // runs inside its event loop, records the dialog's printer and accepts it.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget())) {
            dialogPrinters << dialog->printer()->printerName();
            dialog->accept();
        }
    });
    answer.start(50);
    QAction *print = nullptr;
    for (QAction *action : preview->findChildren<QAction *>()) {
        if (action->text() == QLatin1String("Print")) // no translation loaded in tests
            print = action;
    }
    QVERIFY(print);
    print->trigger();
    answer.stop();

    // The dialog offered the grouping printer once, though MarvendoA is the default again by then,
    // so the preview keeps the printer it was opened with.
    QCOMPARE(dialogPrinters, QStringList{QueueGrupo});
    const QString job = grupo.waitForNewJob();
    QVERIFY2(!job.isEmpty(), "the print from the preview did not reach the grouping printer");
    QVERIFY(PdfText::page(job, 1).contains(QStringLiteral("Valor Total: R$ 1.234,56")));
    QVERIFY(a.waitForNewJob(500).isEmpty());
    // Printing from the preview closed and deleted it, which nulls the QPointer.
    QTRY_VERIFY(preview.isNull()); // printing closed and deleted it
}

QTEST_MAIN(TestCupsPrinting)
#include "tst_cups_printing.moc"
