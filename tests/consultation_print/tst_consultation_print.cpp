// End to end: a salesperson with the reprint right loads yesterday's
// attendance on the "Consultas" tab and reprints it; the list lands as a PDF
// on the branch's grouping printer (a CUPS queue that copies each job) and
// the default printer is back, also after a reprint that failed.
#include "support/AppFixture.h"

#include "app/Application.h"
#include "platform/Platform.h"
#include "printing/DefaultPrinter.h"
#include "printing_common/PdfText.h"
#include "printing_common/PrintQueues.h"

#include <QDateEdit>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// The queue name is used in the printer parameters row, in the job lookups and in the spool path
// where the copied PDF is read.
const QString kQueue = QStringLiteral("Marvendo-Grupo");

using PrintQueues::jobsIn;
using PrintQueues::newJobIn;

} // namespace

// Every check runs in one slot because each step builds on the database and form state left by the
// step before.
class ConsultationPrintTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        Application::setUp();
        // Needs a running CUPS scheduler; the message says how to start one.
        REQUIRE_PRINT_SYSTEM(PrintQueues::schedulerRunning(), "cupsd is not running (scripts/cups-test-env.sh start)");
    }

    void reprint_printsTheListedSequencesOnTheGroupingPrinter()
    {
        AppFixture app;
        // Registers this computer's grouping printer with preview off, so the reprint sends its
        // job straight to the queue.
        app.sql(
            QStringLiteral("INSERT INTO QN_Parametros_Impressoras (Ordem_Filial, Computador, Impressora_Agrupamento, "
                           "Exibe_Preview) VALUES (11, :pc, :queue, 0)"),
            {{QStringLiteral(":pc"), Platform::computerName()}, {QStringLiteral(":queue"), kQueue}});
        // The same date is used for the sales, the grouping rows and both date filters, so the
        // query on the tab finds exactly this data.
        const QDate yesterday = QDate::currentDate().addDays(-1);
        // 7301 stands; 7302 was cancelled and redone as 7303 with another product.
        const auto sale = [&](int seq, double valor, int cliente) {
            AppFixture::Sale s;
            s.sequencia = seq;
            s.valor = valor;
            s.ordemCliente = cliente;
            s.efetivado = QDateTime(yesterday, QTime(9, 0));
            app.addSale(s);
        };
        // The printed total must be 1234.56 + 50 = 1284.56: 7301 plus its redo 7303, leaving out
        // the 99 of the cancelled 7302.
        sale(7301, 1234.56, 32);
        sale(7302, 99, 31);
        sale(7303, 50, 31);
        app.sql(QStringLiteral("UPDATE Movimento SET Desefetivado_Financeiro = 1 WHERE Sequencia = 7302"));
        // Referencia_Interna points 7303 back at the cancelled 7302, and the next update gives
        // 7303 another product.
        app.sql(QStringLiteral("UPDATE Movimento SET Referencia_Interna = '7302' WHERE Sequencia = 7303"));
        app.sql(QStringLiteral("UPDATE Movimento_Prod_Serv SET Ordem_Prod_Serv = 2 WHERE Ordem_Movimento = "
                               "(SELECT Ordem FROM Movimento WHERE Sequencia = 7303)"));
        // A known default is set before printing so the checks below can tell that it was put
        // back.
        Altera_DefaultPrinter(QStringLiteral("MarvendoB"));
        // Jobs already in the queue are recorded so that newJobIn reports only the job made by
        // this reprint.
        const QStringList before = jobsIn(kQueue);

        FrmPrincipal &form = app.start();
        app.signIn(QStringLiteral("12"), QStringLiteral("Abc12"));
        // The operator, the grouping number 73 and the note are all checked for in the PDF text.
        app.sql(QStringLiteral("INSERT INTO QN_Atendimento_Agrupado (Atendimento, Cod_Filial, Operador, Obs) "
                               "VALUES (73, 1, 12, 'ENTREGA NA SEXTA')"));
        // Only 7301 and 7302 are linked to grouping 73, and the sequence list must show both.
        for (int seq : {7301, 7302})
            app.sql(QStringLiteral(" SET DATEFORMAT dmy; INSERT INTO QN_Agrupamento_Sequencias ( Ordem_Atendimento, "
                                   "Sequencia, Data_Hora, Cod_Filial ) VALUES ( 73, %1, '%2 10:00:00', 1 )")
                        .arg(seq)
                        .arg(yesterday.toString(QStringLiteral("dd/MM/yyyy"))));
        control<QTabWidget>(form, "PageControl1")->setCurrentWidget(control<QWidget>(form, "TabAtendimentos"));
        control<QDateEdit>(form, "Dt1")->setDate(yesterday);
        control<QDateEdit>(form, "Dt2")->setDate(yesterday);
        control<QPushButton>(form, "BitBtn8")->click();
        auto *atendimentos = control<QListWidget>(form, "LBoxAtendimentos");
        // Exactly one grouping matches yesterday's date range; selecting it fills the sequence
        // list.
        QCOMPARE(atendimentos->count(), 1);
        atendimentos->setCurrentRow(0);
        QCOMPARE(control<QListWidget>(form, "LBoxFiltraSeqEfetivadas")->count(), 2);

        // A reprint that fails on the way puts the default printer back.
        app.sql(QStringLiteral("DROP TABLE Unidades_Venda"));
        // With the table gone the reprint fails, shows exactly one message, and the default
        // printer must still be MarvendoB.
        control<QPushButton>(form, "BtnReimpressao")->click();
        QCOMPARE(app.messages().texts().size(), 1);
        QCOMPARE(currentDefaultPrinterName(), QStringLiteral("MarvendoB"));
        // The table is rebuilt with two units so the next reprint can run; the messages are
        // cleared so the empty check at the end holds.
        app.sql(QStringLiteral("CREATE TABLE Unidades_Venda (Ordem int identity(1,1) PRIMARY KEY not null, "
                               "Nome varchar(5) not null)"));
        app.sql(QStringLiteral("INSERT INTO Unidades_Venda (Nome) VALUES ('UN')"));
        app.sql(QStringLiteral("INSERT INTO Unidades_Venda (Nome) VALUES ('KG')"));
        app.messages().clear();
        app.activate();

        control<QPushButton>(form, "BtnReimpressao")->click();
        QString job;
        // Polls for up to 30 seconds until a job that was not in the snapshot appears.
        QTRY_VERIFY_WITH_TIMEOUT(!(job = newJobIn(kQueue, before)).isEmpty(), 30000);
        const QString pdf = QStringLiteral("/var/spool/marvendo-copy/") + kQueue + QLatin1Char('/') + job;
        // Waits until the copied PDF can be read with one page, since it may still be written
        // after the job shows up.
        QTRY_VERIFY_WITH_TIMEOUT(PdfText::pageCount(pdf) == 1, 10000);
        const QString text = PdfText::all(pdf);
        // On failure the whole extracted text is printed to help find what differs.
        QVERIFY2(text.contains(QStringLiteral("Agrupamento Nº: 73")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Vendedor: 12 - Joao da Silva")));
        QVERIFY(text.contains(QStringLiteral("Data Impressão: ")
                              + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
        QVERIFY(text.contains(QStringLiteral("5002 - OBRAS NORTE LTDA")));
        QVERIFY(text.contains(QStringLiteral("ENTREGA NA SEXTA")));
        QVERIFY(text.contains(QStringLiteral("CIMENTO CP II 50KG")));
        QVERIFY(text.contains(QStringLiteral("AREIA MEDIA")));
        QVERIFY(text.contains(QStringLiteral("1.284,56"))); // 7301 and its redo 7303, not the cancelled 7302
        QCOMPARE(currentDefaultPrinterName(), QStringLiteral("MarvendoB"));
        QVERIFY(app.messages().texts().isEmpty());

        // A double click whose second press comes after the first reprint
        // has already ended (a quick print system) prints once.
        QVERIFY(app.settle());
        const QStringList afterOne = jobsIn(kQueue);
        auto *button = control<QPushButton>(form, "BtnReimpressao");
        // A single click must add exactly one job after the queue has settled.
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(app.settle());
        QCOMPARE(jobsIn(kQueue).size(), afterOne.size() + 1);
        QTest::mouseDClick(button, Qt::LeftButton);
        QTest::mouseRelease(button, Qt::LeftButton);
        QVERIFY(app.settle());
        // After the double click and the extra release, the job count is compared with the same
        // value as after the single click.
        QCOMPARE(jobsIn(kQueue).size(), afterOne.size() + 1);
        QVERIFY(app.messages().texts().isEmpty());
    }
};

// Builds the application object and runs the private slots in order, initTestCase first.
QTEST_MAIN(ConsultationPrintTest)
#include "tst_consultation_print.moc"
