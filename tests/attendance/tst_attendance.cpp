/*
 * Drives the main attendance form through its terminal cycle against a fixture database. F5 claims
 * the terminal and starts polling, each tick refreshes the sale list and totals, and a click on
 * the waiting panel either cancels or finalizes the listed sequences into a grouped attendance and
 * prints its report. The Counter fixture seeds printer parameters so reports go to a preview,
 * signs in, and wraps key presses, panel clicks and status reads. Each test builds its own
 * Counter, then checks labels, timer state, terminal status and the rows written to
 * QN_Atendimento_Agrupado, Movimento and QN_Agrupamento_Sequencias; SQLite triggers inject write
 * failures.
 */
#include "support/AppFixture.h"

#include "app/Application.h"
#include "platform/DataPaths.h"
#include "grouping/Attendance.h"
#include "platform/Platform.h"
#include "printing/ReportProducer.h"
#include "ui/Guard.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTableView>
#include <QFontMetrics>
#include <QTest>

namespace {

// An attendance fixture: JOAO (code 12) signed in on terminal 7 of branch 1,
// reports shown in a preview so that no printer is needed.
struct Counter : AppFixture {
    // Seeds one printer-parameter row for this machine before any form starts, so the finalization
    // report goes to a QPrintPreviewDialog instead of a printer.
    Counter()
    {
        // The computer name is bound as a parameter from Platform::computerName(), so the row
        // matches the machine the test runs on.
        sql(QStringLiteral("INSERT INTO QN_Parametros_Impressoras (Ordem_Filial, Computador, Impressora_Agrupamento, "
                           "Exibe_Preview) VALUES (11, :pc, '', 1)"),
            {{QStringLiteral(":pc"), Platform::computerName()}});
    }
    // Tests call this before f5(): it starts the form and signs in as operator code 12, then
    // returns the form so controls can be looked up on it.
    FrmPrincipal &open()
    {
        FrmPrincipal &f = start();
        signIn(QStringLiteral("12"), QStringLiteral("Abc12"));
        return f;
    }
    void f5()
    {
        // The key goes to the focused widget when there is one, so F5 travels the path a real key
        // press takes; the form itself is the fallback when nothing has focus. settle() then lets
        // queued work finish before any check.
        QTest::keyClick(form().focusWidget() ? form().focusWidget() : &form(), Qt::Key_F5);
        settle();
    }
    void clickPanel()
    {
        // Emits clicked directly, without a synthesized mouse event. The panel's action depends on
        // state: it cancels while waiting with an empty list and finalizes once sequences are
        // listed.
        Q_EMIT control<ClickLabel>(form(), "PnlAguardando")->clicked();
        settle();
    }
    QString label(const char *name) { return find<QLabel>(QLatin1String(name))->text(); }
    int status()
    {
        // Reads terminal 7's status. The tests expect 1 after F5 claims the terminal and 0 once it
        // is free again.
        return scalar(QStringLiteral("SELECT Status_Terminal FROM QN_Terminais WHERE Cod_Terminal = 7")).toInt();
    }
    void closePreviews()
    {
        // Closes every print preview left open among the top-level widgets, so one finalization's
        // dialog does not linger into later steps.
        for (auto *p : QApplication::topLevelWidgets())
            if (qobject_cast<QPrintPreviewDialog *>(p))
                p->close();
    }
    // Builds a sale from the four given values and leaves the other Sale fields at their defaults.
    // A null QVariant weight stores NULL in the weight column.
    void sale(int seq, double valor, double qtde, const QVariant &peso)
    {
        Sale s;
        s.sequencia = seq;
        s.valor = valor;
        s.qtde = qtde;
        s.peso = peso;
        addSale(s);
    }
};

// Fill colour of the change box. totals_andChange expects (193, 0, 0) exactly when the amount paid
// does not exceed the total.
QColor shapeColour(Counter &c) { return control<QFrame>(c.form(), "ShapeTroco")->palette().color(QPalette::Window); }
// Text colour of the change label, expected white in the same shortfall cases as the box fill.
QColor trocoColour(Counter &c) { return control<QLabel>(c.form(), "LblTroco")->palette().color(QPalette::WindowText); }

} // namespace

class AttendanceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before any test slot, so the application is set up before the first Counter opens
    // a form.
    void initTestCase() { Application::setUp(); }

    void noSale_keepsWaiting()
    {
        Counter c;
        FrmPrincipal &form = c.open();
        // The preset 9,99 shows that a tick with an empty list leaves the weight label alone,
        // while value and item count read 0.
        control<QLabel>(form, "LblPesoTotal")->setText(QStringLiteral("9,99"));
        c.f5();
        QCOMPARE(c.status(), 1);
        QVERIFY(control<QTimer>(form, "TimerBuscaSeq")->isActive());
        // One poll with no sales: the panel stays in its waiting state and the green indicator
        // stays shown.
        c.tick();
        QCOMPARE(c.label("LblValorTotal"), QStringLiteral("0"));
        QCOMPARE(c.label("LblTotalItens"), QStringLiteral("0"));
        QCOMPARE(c.label("LblPesoTotal"), QStringLiteral("9,99"));
        QVERIFY(control<ClickLabel>(form, "PnlAguardando")->isVisible());
        QVERIFY(!control<ClickLabel>(form, "PnlAcionamento")->isVisible());
        QCOMPARE(control<ClickLabel>(form, "PnlAguardando")->text(), QStringLiteral("AGUARDANDO / CANCELAR"));
        QVERIFY(control<QTimer>(form, "TimerBuscaSeq")->isActive());
        QVERIFY(control<QLabel>(form, "ImgVerde")->isVisible() && !control<QLabel>(form, "ImgLaranja")->isVisible());

        // Cancel before any sequence: free again, nothing written.
        control<QLineEdit>(form, "EdtObs")->setText(QStringLiteral("BALCAO"));
        c.clickPanel();
        QCOMPARE(c.status(), 0);
        QVERIFY(!control<QTimer>(form, "TimerBuscaSeq")->isActive());
        QVERIFY(control<ClickLabel>(form, "PnlAcionamento")->isVisible());
        QVERIFY(!control<ClickLabel>(form, "PnlAguardando")->isVisible());
        QCOMPARE(c.label("LblTroco"), QString());
        QCOMPARE(c.label("LblValorTotal"), QStringLiteral("0"));
        QCOMPARE(c.label("LblPesoTotal"), QStringLiteral("0"));
        // The observation survives a cancel. A finalization clears it (see finalize_twoSequences).
        QCOMPARE(control<QLineEdit>(form, "EdtObs")->text(), QStringLiteral("BALCAO"));
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM QN_Atendimento_Agrupado")).toInt(), 0);
    }

    // Both sales add up to 10,00 + 32,30 = 42,30. Paid 50 gives 50 − 42,30 = 7,70. Paid 40 gives
    // −2,30, with the minus sign placed before the currency. An empty field shows a plain "0", and
    // a lone comma leaves the label empty.
    void totals_andChange_data()
    {
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("troco");
        QTest::addColumn<bool>("shortfall");
        QTest::newRow("nothing typed") << ""
                                       << "0" << false;
        QTest::newRow("50") << "50"
                            << "R$ 7,70" << false;
        QTest::newRow("exact") << "42,30"
                               << "R$ 0,00" << true;
        QTest::newRow("short") << "40"
                               << "-R$ 2,30" << true;
        QTest::newRow("comma alone") << ","
                                     << "" << false;
    }
    // Change up to R$ 999.999.999,99 shows whole in a smaller face; more is
    // cut with an ellipsis, never clipped.
    void largeChange_keepsToItsBox()
    {
        Counter c;
        FrmPrincipal &form = c.open();
        c.sale(3636, 10.00, 1, 0.5);
        c.f5();
        auto *paid = control<QLineEdit>(form, "EdtValorPago");
        auto *troco = control<FitLabel>(form, "LblTroco");
        QTest::keyClicks(paid, QStringLiteral("1000000009,99"));
        c.tick();
        QCOMPARE(c.label("LblTroco"), QStringLiteral("R$ 999.999.999,99"));
        QCOMPARE(troco->fittedText(), troco->text());
        QVERIFY(troco->fittedFont().pixelSize() < troco->font().pixelSize());
        QVERIFY(QFontMetrics(troco->fittedFont()).horizontalAdvance(troco->fittedText())
                <= troco->contentsRect().width());
        paid->clear();
        // 100.000.000.000.000 − 10 gives a change longer than the 17 characters of "R$
        // 999.999.999,99". The fitted text must end in an ellipsis and still fit the contents
        // width.
        QTest::keyClicks(paid, QStringLiteral("100000000000000"));
        c.tick();
        QVERIFY(troco->text().size() > 17);
        QVERIFY2(troco->fittedText().endsWith(QChar(0x2026)), qPrintable(troco->fittedText()));
        QVERIFY(QFontMetrics(troco->fittedFont()).horizontalAdvance(troco->fittedText())
                <= troco->contentsRect().width());
        // The totals' boxes do the same.
        auto *total = control<FitLabel>(form, "LblValorTotal");
        // The total label is set directly, with no sale behind it, to check the same fitting on a
        // totals box.
        total->setText(QStringLiteral("R$ 999.999.999,99"));
        QCOMPARE(total->fittedText(), total->text());
    }

    void totals_andChange()
    {
        QFETCH(QString, paid);
        QFETCH(QString, troco);
        QFETCH(bool, shortfall);
        Counter c;
        FrmPrincipal &form = c.open();
        // Two sales on different sequences: items add to 1 + 2,5 = 3,5 and weight to 0,5 + 1 =
        // 1,50, shown with two decimals.
        c.sale(3636, 10.00, 1, 0.5);
        c.sale(3637, 32.30, 2.5, 1);
        c.f5();
        QTest::keyClicks(control<QLineEdit>(form, "EdtValorPago"), paid);
        c.tick();
        QCOMPARE(c.label("LblValorTotal"), QStringLiteral("R$ 42,30"));
        QCOMPARE(c.label("LblTotalItens"), QStringLiteral("3,5"));
        QCOMPARE(c.label("LblPesoTotal"), QStringLiteral("1,50"));
        QCOMPARE(control<ClickLabel>(form, "PnlAguardando")->text(), QStringLiteral("FINALIZAR SEQUENCIA(S)"));
        // Listing sequences also switches the panel caption and the status label's text.
        QCOMPARE(control<ClickLabel>(form, "Label31")->text(), QStringLiteral("TERMINAL OCULPADO !"));
        QCOMPARE(control<ClickLabel>(form, "PnlAguardando")->designColour(), 193);
        QCOMPARE(control<QTableView>(form, "DBGrid1")->model()->rowCount(), 2);
        // The grid lists sequence 3637 ahead of 3636. finalize_twoSequences relies on that order
        // when it checks the link rows.
        QCOMPARE(control<QTableView>(form, "DBGrid1")->model()->index(0, 0).data().toString(), QStringLiteral("3637"));
        QCOMPARE(c.label("LblTroco"), troco);
        QCOMPARE(shapeColour(c) == QColor(193, 0, 0), shortfall);
        QCOMPARE(trocoColour(c) == QColor(Qt::white), shortfall);
        QVERIFY(control<QTimer>(form, "TimerBuscaSeq")->isActive()); // a typing slip never stops polling
        QVERIFY(c.messages().texts().isEmpty());
    }

    void paidField_acceptsDigitsAndComma()
    {
        Counter c;
        FrmPrincipal &form = c.open();
        // Letters, the point and the minus sign are rejected as typed, so "1a2.,-5" leaves "12,5".
        QTest::keyClicks(control<QLineEdit>(form, "EdtValorPago"), QStringLiteral("1a2.,-5"));
        QCOMPARE(control<QLineEdit>(form, "EdtValorPago")->text(), QStringLiteral("12,5"));
    }

    void finalize_twoSequences()
    {
        Counter c;
        FrmPrincipal &form = c.open();
        // The number follows the branch's latest row, not its highest number.
        c.sql(QStringLiteral(
            "INSERT INTO QN_Atendimento_Agrupado (Atendimento, Cod_Filial, Operador, Obs) VALUES (60, 1, 12, 'A')"));
        // Branch 1 gets 60 and then 57, and branch 2 gets 900. The expected new number is 57 + 1 =
        // 58, not 61 or 901.
        c.sql(QStringLiteral(
            "INSERT INTO QN_Atendimento_Agrupado (Atendimento, Cod_Filial, Operador, Obs) VALUES (57, 1, 12, 'B')"));
        c.sql(QStringLiteral(
            "INSERT INTO QN_Atendimento_Agrupado (Atendimento, Cod_Filial, Operador, Obs) VALUES (900, 2, 14, 'C')"));
        c.sale(3636, 10.00, 1, 0.5);
        AppFixture::Sale other;
        other.sequencia = 3637;
        other.valor = 32.30;
        other.ordemCliente = 31;
        c.addSale(other);
        c.f5();
        c.tick();
        // The observation field uppercases text as it is typed.
        QTest::keyClicks(control<QLineEdit>(form, "EdtObs"), QStringLiteral("cliente balcao"));
        QCOMPARE(control<QLineEdit>(form, "EdtObs")->text(), QStringLiteral("CLIENTE BALCAO"));
        c.clickPanel();

        // Picks the newest attendance row by the highest Ordem, because Atendimento alone does not
        // identify it here.
        const SqlResult at =
            c.sql(QStringLiteral("SELECT Atendimento, Cod_Filial, Operador, Obs FROM QN_Atendimento_Agrupado "
                                 "WHERE Ordem = (SELECT MAX(Ordem) FROM QN_Atendimento_Agrupado)"));
        QCOMPARE(at.rows[0], (QVariantList{58, 1, 12, QStringLiteral("CLIENTE BALCAO")}));
        const SqlResult mov =
            c.sql(QStringLiteral("SELECT Observacao, Ordem_Vendedor2 FROM Movimento ORDER BY Sequencia"));
        for (const auto &row : mov.rows) {
            // Each grouped Movimento row gets the text "Agrup.: <number> Obs.: <observation>" and
            // Ordem_Vendedor2 = 1. stalled_thenResumed shows that this mark drops a sale from the
            // open list.
            QCOMPARE(row[0].toString(), QStringLiteral("Agrup.: 58 Obs.: CLIENTE BALCAO"));
            QCOMPARE(row[1].toInt(), 1);
        }
        const SqlResult links = c.sql(QStringLiteral("SELECT Ordem_Atendimento, Sequencia, Data_Hora, Cod_Filial FROM "
                                                     "QN_Agrupamento_Sequencias ORDER BY Ordem"));
        // One link per sequence, written in grid order (3637, then 3636). Each carries attendance
        // 58, today's date and branch 1.
        QCOMPARE(links.rows.size(), 2);
        QCOMPARE(links.rows[0][1].toInt(), 3637);
        QCOMPARE(links.rows[1][1].toInt(), 3636);
        for (const auto &row : links.rows) {
            QCOMPARE(row[0].toInt(), 58);
            QCOMPARE(row[2].toDateTime().date(), QDate::currentDate());
            QCOMPARE(row[3].toInt(), 1);
        }
        // The report's labels carry the attendance number, the client, the operator and the
        // observation as entered.
        const ReportLabels &labels = form.report()->report().labels;
        QCOMPARE(labels.QRLlbCodAgrupamento, QStringLiteral("58"));
        QCOMPARE(labels.QRLblCliente, QStringLiteral("5001 - CARLOS PEREIRA"));
        QCOMPARE(labels.QRLblOperador, QStringLiteral("12 - 12-JOAO"));
        QCOMPARE(labels.QRLblObs, QStringLiteral("CLIENTE BALCAO"));

        QVERIFY(!QFileInfo::exists(DataPaths::pendingReportFile())); // printed: nothing pending

        // Back to free, ready for the next customer.
        QCOMPARE(c.status(), 0);
        QVERIFY(control<ClickLabel>(form, "PnlAcionamento")->isVisible());
        QVERIFY(!control<ClickLabel>(form, "PnlAguardando")->isVisible());
        QVERIFY(control<QTableView>(form, "DBGrid1")->isVisible());
        QCOMPARE(control<ClickLabel>(form, "PnlAguardando")->text(), QStringLiteral("AGUARDANDO / CANCELAR"));
        QCOMPARE(control<ClickLabel>(form, "Label31")->text(), QStringLiteral("TERMINAL OCULTADO!"));
        // Finalizing restores the panel's design colour from the finalize value 193 checked in
        // totals_andChange to 28527.
        QCOMPARE(control<ClickLabel>(form, "PnlAguardando")->designColour(), 28527);
        // The session leaves finalize mode, so the next F5 starts a fresh attendance.
        QVERIFY(!form.session().Modo_Finalizar);
        for (const char *name : {"LblValorTotal", "LblTotalItens", "LblPesoTotal", "LblTroco"})
            QCOMPARE(c.label(name), QStringLiteral("0"));
        QCOMPARE(control<QLineEdit>(form, "EdtObs")->text(), QString());
        // Focus returns to the observation field for the next customer.
        QCOMPARE(form.focusWidget(), control<QLineEdit>(form, "EdtObs"));
        QVERIFY(!control<QTimer>(form, "TimerBuscaSeq")->isActive());
        QCOMPARE(control<QTableView>(form, "DBGrid1")->model()->rowCount(), 0);
        // The form stops staying on top but remains visible.
        QVERIFY(!(form.windowFlags() & Qt::WindowStaysOnTopHint));
        QVERIFY(form.isVisible());
        QVERIFY(c.messages().texts().isEmpty());
        c.closePreviews();
    }

    void observation_storedAsTyped_data()
    {
        QTest::addColumn<QString>("obs");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("observacao");
        // An empty observation still produces the prefix, ending in "Obs.: ".
        QTest::newRow("empty") << QString() << QString() << QStringLiteral("Agrup.: 1 Obs.: ");
        // The quote and semicolons must reach the Obs column exactly as typed.
        QTest::newRow("apostrophe") << QStringLiteral("D'AVILA; DROP TABLE X --")
                                    << QStringLiteral("D'AVILA; DROP TABLE X --")
                                    << QStringLiteral("Agrup.: 1 Obs.: D'AVILA; DROP TABLE X --");
        // Shown reversed on the list ("EXITO") if the override were kept.
        QTest::newRow("bidirectional override")
            << QString::fromUtf8("\xE2\x80\xAEOTIXE\xE2\x80\x8B\xEF\xBB\xBF\xE2\x80\xA8X") << QStringLiteral("OTIXEX")
            << QStringLiteral("Agrup.: 1 Obs.: OTIXEX");
        QString emoji;
        for (int i = 0; i < 60; ++i)
            emoji += QString::fromUtf8("\xF0\x9F\x98\x80");
        // left(100) counts UTF-16 units, so both expected values stop at the first 100 QChars of
        // the typed string.
        QTest::newRow("60 emoji") << emoji << emoji.left(100) << QStringLiteral("Agrup.: 1 Obs.: ") + emoji.left(100);
    }
    void observation_storedAsTyped()
    {
        QFETCH(QString, obs);
        QFETCH(QString, stored);
        QFETCH(QString, observacao);
        Counter c;
        FrmPrincipal &form = c.open();
        c.sale(10, 5, 1, QVariant()); // a NULL weight counts as 0
        c.f5();
        c.tick();
        // A NULL weight sums as 0 and is shown as 0,00.
        QCOMPARE(c.label("LblPesoTotal"), QStringLiteral("0,00"));
        control<QLineEdit>(form, "EdtObs")->setText(obs);
        c.clickPanel();
        QCOMPARE(c.scalar(QStringLiteral("SELECT Obs FROM QN_Atendimento_Agrupado")).toString(), stored);
        QCOMPARE(c.scalar(QStringLiteral("SELECT Observacao FROM Movimento")).toString(), observacao);
        // With the table empty, the first attendance number is 1.
        QCOMPARE(c.scalar(QStringLiteral("SELECT Atendimento FROM QN_Atendimento_Agrupado")).toInt(), 1);
        c.closePreviews();
    }

    void failedWrite_leavesNoPartialRows_data()
    {
        QTest::addColumn<QString>("trigger");
        // Each row aborts at a different step: the attendance insert, the Movimento update of
        // sequence 21, or the link insert for sequence 21. The row names place 21 second, after a
        // write for the other sale has already run.
        QTest::newRow("attendance row") << QStringLiteral(
            "CREATE TRIGGER fail BEFORE INSERT ON QN_Atendimento_Agrupado BEGIN SELECT RAISE(ABORT, 'injected'); END");
        QTest::newRow("second mark") << QStringLiteral("CREATE TRIGGER fail BEFORE UPDATE ON Movimento WHEN "
                                                       "NEW.Sequencia = 21 BEGIN SELECT RAISE(ABORT, 'injected'); END");
        QTest::newRow("second link") << QStringLiteral(
            "CREATE TRIGGER fail BEFORE INSERT ON QN_Agrupamento_Sequencias WHEN NEW.Sequencia = 21 BEGIN SELECT "
            "RAISE(ABORT, 'injected'); END");
    }
    void failedWrite_leavesNoPartialRows()
    {
        QFETCH(QString, trigger);
        Counter c;
        FrmPrincipal &form = c.open();
        c.sale(21, 5, 1, 1);
        c.sale(22, 7, 1, 1);
        c.f5();
        c.tick();
        c.sql(trigger);
        c.clickPanel();
        // The failure reaches the operator as exactly one message containing the trigger's text.
        QCOMPARE(c.messages().texts().size(), 1);
        QVERIFY(c.messages().texts().first().contains(QStringLiteral("injected")));
        // No table keeps any write, including the write for the other sale, so every step of the
        // finalization is undone together.
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM QN_Atendimento_Agrupado")).toInt(), 0);
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM QN_Agrupamento_Sequencias")).toInt(), 0);
        QCOMPARE(c.scalar(QStringLiteral(
                              "SELECT COUNT(*) FROM Movimento WHERE Ordem_Vendedor2 <> 0 OR Observacao IS NOT NULL"))
                     .toInt(),
                 0);
        // The operator can finalize again.
        QVERIFY(control<QTableView>(form, "DBGrid1")->isVisible());
        QVERIFY(control<ClickLabel>(form, "PnlAguardando")->isVisible());
        QCOMPARE(control<ClickLabel>(form, "PnlAguardando")->text(), QStringLiteral("FINALIZAR SEQUENCIA(S)"));
        c.sql(QStringLiteral("DROP TRIGGER fail"));
        // With the trigger dropped, a second click groups both sales. The number is still 1
        // because the failed try left no attendance row.
        c.clickPanel();
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM QN_Agrupamento_Sequencias")).toInt(), 2);
        QCOMPARE(c.scalar(QStringLiteral("SELECT Atendimento FROM QN_Atendimento_Agrupado")).toInt(), 1);
        c.closePreviews();
    }

    void failedReport_keepsTheAttendance()
    {
        Counter c;
        FrmPrincipal &form = c.open();
        c.sale(80, 9, 1, 1);
        c.f5();
        c.tick();
        // The report's products statement fails once the writes are committed.
        c.sql(QStringLiteral("DROP TABLE Unidades_Venda"));
        c.clickPanel();
        QCOMPARE(c.messages().texts().size(), 1);
        // The single message reports that attendance 1 was saved. The form still goes back to the
        // free state and leaves finalize mode.
        QVERIFY(c.messages().texts().first().startsWith(QStringLiteral("O agrupamento 1 foi gravado")));
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM QN_Agrupamento_Sequencias")).toInt(), 1);
        QCOMPARE(c.scalar(QStringLiteral("SELECT Ordem_Vendedor2 FROM Movimento")).toInt(), 1);
        QVERIFY(control<ClickLabel>(form, "PnlAcionamento")->isVisible());
        QVERIFY(control<QTableView>(form, "DBGrid1")->isVisible());
        QVERIFY(!form.session().Modo_Finalizar);
        QCOMPARE(control<ClickLabel>(form, "PnlAguardando")->text(), QStringLiteral("AGUARDANDO / CANCELAR"));
        QCOMPARE(c.label("LblValorTotal"), QStringLiteral("0"));
    }

    void stalled_thenResumed()
    {
        Counter c;
        FrmPrincipal &form = c.open();
        c.sale(30, 12.5, 1, 2);
        c.f5();
        c.tick();
        QCOMPARE(control<ClickLabel>(form, "PnlAguardando")->text(), QStringLiteral("FINALIZAR SEQUENCIA(S)"));
        QTest::keyClicks(control<QLineEdit>(form, "EdtValorPago"), QStringLiteral("20"));
        // Marking the sale as grouped makes the next tick find an empty list. Totals drop to R$
        // 0,00, 0 and 0,00, the change to 0, and the panel still offers to finalize.
        c.sql(QStringLiteral("UPDATE Movimento SET Ordem_Vendedor2 = 1")); // grouped elsewhere
        c.tick();
        QCOMPARE(c.label("LblValorTotal"), QStringLiteral("R$ 0,00"));
        QCOMPARE(c.label("LblTotalItens"), QStringLiteral("0"));
        QCOMPARE(c.label("LblPesoTotal"), QStringLiteral("0,00"));
        QCOMPARE(c.label("LblTroco"), QStringLiteral("0"));
        QCOMPARE(control<ClickLabel>(form, "PnlAguardando")->text(), QStringLiteral("FINALIZAR SEQUENCIA(S)"));
        // Finalizing an empty list only frees the terminal: polling stops, nothing is written, and
        // the panel keeps its finalize colour.
        c.clickPanel();
        QCOMPARE(c.status(), 0);
        QVERIFY(!control<QTimer>(form, "TimerBuscaSeq")->isActive());
        QVERIFY(control<ClickLabel>(form, "PnlAguardando")->isVisible());
        QCOMPARE(control<ClickLabel>(form, "PnlAguardando")->designColour(), 193);
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM QN_Atendimento_Agrupado")).toInt(), 0);
        // F5 then resumes in finalize mode, with status 1 and polling on again.
        c.f5();
        QVERIFY(control<QTimer>(form, "TimerBuscaSeq")->isActive());
        QCOMPARE(c.status(), 1);
        QVERIFY(form.session().Modo_Finalizar);
    }

    void zerar_marksEveryOpenSaleOfTheOperator()
    {
        Counter c;
        FrmPrincipal &form = c.open();
        c.sale(40, 1, 1, 1);
        AppFixture::Sale old;
        old.sequencia = 41;
        old.efetivado = QDateTime::currentDateTime().addDays(-3);
        // Sale 41 is three days old and sale 42 belongs to operator 23; neither shows in the grid,
        // which lists only sale 40.
        c.addSale(old);
        AppFixture::Sale someoneElse;
        someoneElse.sequencia = 42;
        someoneElse.ordemVendedor = 23;
        c.addSale(someoneElse);
        c.f5();
        c.tick();
        QCOMPARE(control<QTableView>(form, "DBGrid1")->model()->rowCount(), 1);
        // The button marks both of this operator's open sales, including the old one missing from
        // the grid, and leaves the other operator's sale at 0.
        control<QPushButton>(form, "BtnZeraSequencias")->click();
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM Movimento WHERE Ordem_Vendedor2 = 1")).toInt(), 2);
        QCOMPARE(c.scalar(QStringLiteral("SELECT Ordem_Vendedor2 FROM Movimento WHERE Sequencia = 42")).toInt(), 0);
        // The next poll finds nothing open, so the grid empties.
        c.tick();
        QCOMPARE(control<QTableView>(form, "DBGrid1")->model()->rowCount(), 0);
        QCOMPARE(control<ClickLabel>(form, "PnlAguardando")->text(), QStringLiteral("FINALIZAR SEQUENCIA(S)"));
        QVERIFY(c.messages().texts().isEmpty());
    }

    void restoreRule()
    {
        Counter c;
        FrmPrincipal &form = c.open();
        // With the restore box checked, a minimized form comes back up when its list grows to a
        // size not reached before.
        control<QCheckBox>(form, "CBoxAtivaRestaurar")->setChecked(true);
        c.sale(50, 1, 1, 1);
        c.sale(51, 1, 1, 1);
        c.f5();
        c.tick();
        // Minimizes the form and waits for that. It then adds a sale and polls, and returns
        // whether the form came back up; it returns false at once if minimizing never took effect.
        auto growsAndRestores = [&](int seq) -> bool {
            form.showMinimized();
            if (!QTest::qWaitFor([&] { return form.isMinimized(); }))
                return false;
            c.sale(seq, 1, 1, 1);
            c.tick();
            return !form.isMinimized();
        };
        QVERIFY(growsAndRestores(52)); // 2 -> 3
        // Setting Referencia_Interna on sale 52 hides it, so the list drops from 3 to 2.
        c.sql(QStringLiteral("UPDATE Movimento SET Referencia_Interna = '1' WHERE Sequencia = 52"));
        c.tick(); // 3 -> 2
        c.sql(QStringLiteral("UPDATE Movimento SET Referencia_Interna = '' WHERE Sequencia = 52"));
        form.showMinimized();
        QTRY_VERIFY(form.isMinimized());
        // Clearing the reference brings 52 back. A count of 3 was already reached in this
        // attendance, so the form stays minimized.
        c.tick(); // back to 3: seen before, no restore
        QVERIFY(form.isMinimized());
        form.showNormal();
        c.activate();
        c.clickPanel(); // finalize: the count starts again
        c.closePreviews();
        c.f5();
        // After a finalization the highest count starts again, so the first sale of the new
        // attendance restores the form once more.
        QVERIFY(growsAndRestores(53));
        control<QCheckBox>(form, "CBoxAtivaRestaurar")->setChecked(false);
        // With the box unchecked, growth no longer restores the form.
        QVERIFY(!growsAndRestores(54));
        form.showNormal();
    }

    void signOut_neverPassesTheListOn()
    {
        Counter c;
        FrmPrincipal &form = c.open();
        c.sale(60, 8, 1, 1);
        c.f5();
        c.tick();
        QCOMPARE(control<QTableView>(form, "DBGrid1")->model()->rowCount(), 1);
        // Signing out stops polling and frees the terminal before anyone else signs in.
        Q_EMIT control<ClickLabel>(form, "PnlDeslogar")->clicked();
        QVERIFY(!control<QTimer>(form, "TimerBuscaSeq")->isActive());
        QVERIFY(control<ClickLabel>(form, "PnlAcionamento")->isVisible()); // a free terminal for the next operator
        // Operator 1 signs in and opens an attendance. The grid starts empty even though sale 60
        // is still unmarked.
        c.signIn(QStringLiteral("1"), QStringLiteral("123"));
        c.f5();
        c.tick();
        QCOMPARE(control<QTableView>(form, "DBGrid1")->model()->rowCount(), 0);
        c.clickPanel(); // would group JOAO's sale if the list had been carried over
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM QN_Atendimento_Agrupado")).toInt(), 0);
        // Sale 60 stays open, with Ordem_Vendedor2 at 0.
        QCOMPARE(c.scalar(QStringLiteral("SELECT Ordem_Vendedor2 FROM Movimento WHERE Sequencia = 60")).toInt(), 0);
    }

    // F5 for the next customer while the list is printed waits for the
    // finalization to end whole, then opens the next attendance; a second
    // click on the panel during it is dropped.
    void f5_duringFinalization_waitsForIt()
    {
        Counter c;
        // With the store on its own thread, events keep running while the finalization waits, so
        // the timer below can fire during it.
        c.useStoreThread(); // the finalization waits on the store: the keys come in meanwhile
        FrmPrincipal &form = c.open();
        c.sale(70, 3, 1, 1);
        c.f5();
        c.tick();
        // A zero-interval timer fires on each pass of the event loop. pressed++ == 0 makes it
        // inject the keys only on the first pass that sees finalizing() true.
        QTimer during;
        int pressed = 0;
        int statusDuring = -1;
        connect(&during, &QTimer::timeout, &form, [&] {
            if (form.attendance()->finalizing() && pressed++ == 0) {
                // F5 goes to the window handle, and the panel click is emitted right after it,
                // both during the finalization.
                QTest::keyClick(form.windowHandle(), Qt::Key_F5);
                Q_EMIT control<ClickLabel>(form, "PnlAguardando")->clicked();
                // Status 0 at this point means the terminal was already freed while the F5 was
                // still waiting.
                statusDuring = c.status();
            }
        });
        during.start(0);
        c.clickPanel();
        // settle() must report that all pending work finished before the checks run.
        QVERIFY(c.settle());
        during.stop();
        QVERIFY(pressed > 0);
        QCOMPARE(statusDuring, 0);
        // One link and one attendance show that the second click was dropped and did not finalize
        // again.
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM QN_Agrupamento_Sequencias")).toInt(), 1);
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM QN_Atendimento_Agrupado")).toInt(), 1);
        // The waiting F5 ran after the finalization ended: polling is on, status is 1, and the
        // panel shows the waiting caption.
        QVERIFY(control<QTimer>(form, "TimerBuscaSeq")->isActive());
        QCOMPARE(c.status(), 1);
        QCOMPARE(control<ClickLabel>(form, "PnlAguardando")->text(), QStringLiteral("AGUARDANDO / CANCELAR"));
        c.closePreviews();
    }
};

// QTEST_MAIN creates the application object and runs every private slot of AttendanceTest. The
// .moc include is needed because this Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(AttendanceTest)
#include "tst_attendance.moc"
