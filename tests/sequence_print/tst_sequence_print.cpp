// End to end: a supervisor lists yesterday's sales on the sequence screen
// and prints the list; it lands as a PDF on the branch's grouping printer (a
// CUPS queue that copies each job), with the filter, the rows and the totals,
// and the default printer is back. A process of its own: the print system's
// library keeps the first home folder it saw.
#include "support/AppFixture.h"

#include "app/Application.h"
#include "consultation/FrmConsultaSequencias.h"
#include "platform/Platform.h"
#include "printing/DefaultPrinter.h"
#include "printing_common/PdfText.h"
#include "printing_common/PrintQueues.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString kQueue = QStringLiteral("Marvendo-Grupo");

using PrintQueues::jobsIn;
using PrintQueues::newJobIn;

} // namespace

class SequencePrintTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        Application::setUp();
        REQUIRE_PRINT_SYSTEM(PrintQueues::schedulerRunning(), "cupsd is not running (scripts/cups-test-env.sh start)");
    }

    // "Relatório" of the sequence screen prints the listed rows with the
    // filter and the totals on the grouping printer; the default is back.
    void sequenceList_printsOnTheGroupingPrinter()
    {
        AppFixture app;
        app.sql(
            QStringLiteral("INSERT INTO QN_Parametros_Impressoras (Ordem_Filial, Computador, Impressora_Agrupamento, "
                           "Exibe_Preview) VALUES (11, :pc, :queue, 0)"),
            {{QStringLiteral(":pc"), Platform::computerName()}, {QStringLiteral(":queue"), kQueue}});
        const QDate yesterday = QDate::currentDate().addDays(-1);
        for (int seq : {7401, 7402, 7403}) {
            AppFixture::Sale s;
            s.sequencia = seq;
            s.valor = seq == 7402 ? 1234.56 : 100;
            s.efetivado = QDateTime(yesterday, QTime(9, seq % 100));
            app.addSale(s);
        }
        app.sql(QStringLiteral("UPDATE Movimento SET Desefetivado_Financeiro = 1 WHERE Sequencia = 7403"));
        Altera_DefaultPrinter(QStringLiteral("MarvendoB"));
        const QStringList before = jobsIn(kQueue);

        FrmPrincipal &form = app.start();
        app.signIn(QStringLiteral("12"), QStringLiteral("Abc12"));
        QTest::keyClick(form.focusWidget(), Qt::Key_F12);
        auto *screen = form.findChild<FrmConsultaSequencias *>(QStringLiteral("FrmConsultaSequencias"));
        QVERIFY(screen);
        control<QDateEdit>(*screen, "Dt1")->setDate(yesterday);
        control<QDateEdit>(*screen, "Dt2")->setDate(yesterday);
        QSignalSpy listed(screen, &FrmConsultaSequencias::listed);
        control<QPushButton>(*screen, "BitBtn2")->click();
        QTRY_COMPARE_WITH_TIMEOUT(listed.count(), 1, 10000); // at once on the calling thread, later on the store's
        QCOMPARE(screen->listedRows().size(), 3);
        control<QPushButton>(*screen, "BitBtn3")->click();
        QVERIFY(app.settle()); // the print is followed to its end
        QVERIFY2(app.messages().texts().isEmpty(), qPrintable(app.messages().texts().join(QLatin1Char('|'))));
        QCOMPARE(control<QLabel>(*screen, "StatusBar1")->text(), QStringLiteral("Relatório enviado à impressora."));

        QString job;
        QTRY_VERIFY_WITH_TIMEOUT(!(job = newJobIn(kQueue, before)).isEmpty(), 30000);
        const QString pdf = QStringLiteral("/var/spool/marvendo-copy/") + kQueue + QLatin1Char('/') + job;
        QTRY_VERIFY_WITH_TIMEOUT(PdfText::pageCount(pdf) == 1, 10000);
        const QString text = PdfText::all(pdf);
        QVERIFY2(text.contains(QStringLiteral("Consulta de Sequências")), qPrintable(text));
        QVERIFY(text.simplified().contains(QStringLiteral("Data: ") + yesterday.toString(QStringLiteral("dd/MM/yyyy"))
                                           + QStringLiteral(" | Todas")));
        for (const char *seq : {"7401", "7402", "7403"})
            QVERIFY(text.contains(QLatin1String(seq)));
        QVERIFY(text.contains(QStringLiteral("Desefetivada")));
        QVERIFY(text.simplified().contains(QStringLiteral("Sequências listadas: 3")));
        QVERIFY(text.contains(QStringLiteral("1.434,56")));
        QCOMPARE(currentDefaultPrinterName(), QStringLiteral("MarvendoB"));
        QVERIFY2(app.messages().texts().isEmpty(), qPrintable(app.messages().texts().join(QLatin1Char('|'))));
    }
};

QTEST_MAIN(SequencePrintTest)
#include "tst_sequence_print.moc"
