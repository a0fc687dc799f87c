// End to end: a salesperson signs in on the real window, opens an
// attendance, the real timer lists the sales, the finalization records them
// and the report lands as a PDF on the branch's grouping printer (a CUPS
// queue that copies each job), after which the default printer is back.
#include "support/AppFixture.h"

#include "app/Application.h"
#include "platform/Platform.h"
#include "printing/DefaultPrinter.h"
#include "printing_common/PdfText.h"
#include "printing_common/PrintQueues.h"
#include "ui/Widgets.h"

#include <QDir>
#include <QLabel>
#include <QTableView>
#include <QTest>

namespace {

using PrintQueues::jobsIn;
using PrintQueues::newJobIn;

} // namespace

class AttendancePrintTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        Application::setUp();
        REQUIRE_PRINT_SYSTEM(PrintQueues::schedulerRunning(), "cupsd is not running (scripts/cups-test-env.sh start)");
    }

    void wholeLoop_printsOnTheGroupingPrinter()
    {
        AppFixture app;
        app.sql(
            QStringLiteral("INSERT INTO QN_Parametros_Impressoras (Ordem_Filial, Computador, Impressora_Agrupamento, "
                           "Exibe_Preview) VALUES (11, :pc, 'MarvendoA', 0)"),
            {{QStringLiteral(":pc"), Platform::computerName()}});
        AppFixture::Sale s;
        s.sequencia = 4101;
        s.valor = 1234.56;
        s.qtde = 3;
        app.addSale(s);
        Altera_DefaultPrinter(QStringLiteral("MarvendoB"));
        QCOMPARE(currentDefaultPrinterName(), QStringLiteral("MarvendoB"));
        const QStringList before = jobsIn(QStringLiteral("MarvendoA"));

        FrmPrincipal &form = app.start();
        app.signIn(QStringLiteral("12"), QStringLiteral("Abc12"));
        // Read by the sign-in.
        QCOMPARE(form.session().Impressora_Padrao, QStringLiteral("MarvendoB"));
        QTest::keyClick(form.focusWidget(), Qt::Key_F5);
        // The real 3-second timer finds the sale.
        QTRY_COMPARE_WITH_TIMEOUT(control<QTableView>(form, "DBGrid1")->model()->rowCount(), 1, 8000);
        QCOMPARE(control<QLabel>(form, "LblValorTotal")->text(), QStringLiteral("R$ 1.234,56"));
        QTest::keyClicks(control<QLineEdit>(form, "EdtObs"), QStringLiteral("retira amanha"));
        Q_EMIT control<ClickLabel>(form, "PnlAguardando")->clicked();

        QString job;
        QTRY_VERIFY_WITH_TIMEOUT(!(job = newJobIn(QStringLiteral("MarvendoA"), before)).isEmpty(), 30000);
        const QString pdf = QStringLiteral("/var/spool/marvendo-copy/MarvendoA/") + job;
        QTRY_VERIFY_WITH_TIMEOUT(PdfText::pageCount(pdf) == 1, 10000);
        QVERIFY(app.settle()); // the finalization follows the job to its end
        const QString text = PdfText::all(pdf);
        QVERIFY2(text.contains(QStringLiteral("Agrupamento Nº: 1")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Vendedor: 12 - 12-JOAO")));
        QVERIFY(text.contains(QStringLiteral("CIMENTO CP II 50KG")));
        QVERIFY(text.contains(QStringLiteral("RETIRA AMANHA")));
        QVERIFY(text.contains(QStringLiteral("1.234,56")));
        QVERIFY(text.contains(QStringLiteral("UM MIL, DUZENTOS E TRINTA E QUATRO REAIS E CINQUENTA E SEIS CENTAVOS")));
        QVERIFY(text.contains(QStringLiteral("Sem Valor Fiscal!")));

        QCOMPARE(currentDefaultPrinterName(), QStringLiteral("MarvendoB"));
        QCOMPARE(app.scalar(QStringLiteral("SELECT Observacao FROM Movimento WHERE Sequencia = 4101")).toString(),
                 QStringLiteral("Agrup.: 1 Obs.: RETIRA AMANHA"));
        QVERIFY(app.messages().texts().isEmpty());
        QVERIFY(control<ClickLabel>(form, "PnlAcionamento")->isVisible());
    }
};

QTEST_MAIN(AttendancePrintTest)
#include "tst_attendance_print.moc"
