// The "Consultas" tab on the real window over the embedded store: the
// filter, the load of an attendance, the status texts, the reprint with its
// release panel, the product view and the sequence consultation screen.
#include "support/AppFixture.h"

#include "app/Application.h"
#include "consultation/FrmConsultaSequencias.h"
#include "platform/Platform.h"
#include "printing/ReportProducer.h"
#include "storage/DbError.h"
#include "ui/Reactions.h"
#include "ui/Widgets.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <QCoroTimer>

namespace {

// This date is computed once when the test program starts, so every seed, link and filter in a run
// uses the same day.
const QDate kYesterday = QDate::currentDate().addDays(-1);

// A terminal of branch 1 (Ordem 11) with reports in a preview, and one more
// salesperson, LUCAS (code 16, "444"), who may open the module but not
// reprint.
struct Consulta : AppFixture {
    // The printer row for this computer names no grouping printer and sets Exibe_Preview to 1.
    // Profile 4 lets its holder open and view the module but has Reemprime_Agrupamento_Seq 0.
    Consulta()
    {
        sql(QStringLiteral("INSERT INTO QN_Parametros_Impressoras (Ordem_Filial, Computador, Impressora_Agrupamento, "
                           "Exibe_Preview) VALUES (11, :pc, '', 1)"),
            {{QStringLiteral(":pc"), Platform::computerName()}});
        sql(QStringLiteral("INSERT INTO QN_Perfil (Cod_Perfil, Nome, Vendedor, Administrador, "
                           "Abrir_Modulo_Agrupamento_Seq, Visualiza_Agrupamento_Seq, Reemprime_Agrupamento_Seq, "
                           "Visualiza_Param_Agrupamento_Seq) VALUES (4, 'Sem reimpressao', 1, 0, 1, 1, 0, 0)"));
        // IDENTITY_INSERT is switched on only for this batch, so the staff row can carry the
        // explicit Ordem 25.
        sql(QStringLiteral("SET IDENTITY_INSERT Funcionarios ON; INSERT INTO Funcionarios (Ordem, Codigo, Apelido, "
                           "Nome, Senha, Inativo) VALUES (25, 16, 'LUCAS', 'Lucas Prado', '444', 0); "
                           "SET IDENTITY_INSERT Funcionarios OFF"));
        sql(QStringLiteral("INSERT INTO QN_Usuarios (Codigo, Perfil) VALUES (16, 4)"));
        // Branch 1 is listed as allowed for user 16, the code LUCAS signs in with in the tests
        // below.
        sql(QStringLiteral("INSERT INTO QN_Filiais_Permitidas (Cod_Filial, Cod_Usuario) VALUES (1, '16')"));
    }
    // Closing previews on destruction keeps a preview of one test from staying up into the next.
    ~Consulta() { closePreviews(); }

    // Signs in and shows the "Consultas" tab; the module's tables exist from here on.
    FrmPrincipal &open(const QString &code, const QString &password)
    {
        // The window is started and signed in before the tab is shown, because the tab's widgets
        // are made only when it is first wanted, as tab_madeWhenFirstWanted checks.
        FrmPrincipal &f = start();
        signIn(code, password);
        control<QTabWidget>(f, "PageControl1")->setCurrentWidget(control<QWidget>(f, "TabAtendimentos"));
        return f;
    }

    void attendance(int numero, int codFilial, int operador, const QString &obs = QString())
    {
        // The numbers are formatted into the SQL text, and only the observation is bound, as :obs.
        sql(QStringLiteral("INSERT INTO QN_Atendimento_Agrupado (Atendimento, Cod_Filial, Operador, Obs) "
                           "VALUES (%1, %2, %3, :obs)")
                .arg(numero)
                .arg(codFilial)
                .arg(operador),
            {{QStringLiteral(":obs"), obs}});
    }
    // when: 'dd/MM/yyyy HH:mm:ss', read as the module writes dates.
    void link(int numero, int sequencia, const QString &when, int codFilial = 1)
    {
        // SET DATEFORMAT dmy makes '05/03/2026 ...' read as 5 March, not 3 May. The value of when
        // goes into the text quoted as it is.
        sql(QStringLiteral(" SET DATEFORMAT dmy; INSERT INTO QN_Agrupamento_Sequencias ( Ordem_Atendimento, "
                           "Sequencia, Data_Hora, Cod_Filial ) VALUES ( %1, %2, '%3', %4 )")
                .arg(numero)
                .arg(sequencia)
                .arg(when)
                .arg(codFilial));
    }
    // The defaults give client Ordem 31 and branch Ordem 11, which is branch 1. Passing 12 puts
    // the sale in branch 2.
    void sale(int seq, double valor, const QDateTime &efetivado, int ordemCliente = 31, int ordemFilial = 11)
    {
        Sale s;
        s.sequencia = seq;
        s.valor = valor;
        s.efetivado = efetivado;
        s.ordemCliente = ordemCliente;
        s.ordemFilial = ordemFilial;
        addSale(s);
    }
    void cancel(int seq, int ordemFilial = 11)
    {
        // Only that sequence's row in that branch is cancelled; the same sequence in another
        // branch is left as it was.
        sql(QStringLiteral(
                "UPDATE Movimento SET Desefetivado_Financeiro = 1 WHERE Sequencia = %1 AND Ordem_Filial = %2")
                .arg(seq)
                .arg(ordemFilial));
    }
    void redo(int seq, int of, int ordemFilial = 11)
    {
        // Marks seq as the redo of of. For example, redo(505, 502) writes '502' into 505's
        // Referencia_Interna, and the load then shows "Refeita na Sequência: 505" for 502.
        sql(QStringLiteral("UPDATE Movimento SET Referencia_Interna = '%1' WHERE Sequencia = %2 AND Ordem_Filial = %3")
                .arg(of)
                .arg(seq)
                .arg(ordemFilial));
    }

    // Attendance 5 of yesterday by JOAO: 501 stands, 502 was cancelled and
    // redone as 505, 503 was cancelled, 504 has no sale row at all. Branch 2
    // holds a standing 504 and a redo of 503, which are none of branch 1's.
    void seedAttendance5()
    {
        attendance(5, 1, 12, QStringLiteral("ENTREGAR NA OBRA"));
        const QString when = kYesterday.toString(QStringLiteral("dd/MM/yyyy"));
        // All four sequences are linked at 10:00 of yesterday, which falls inside a filter of
        // yesterday alone.
        for (int seq : {501, 502, 503, 504})
            link(5, seq, when + QStringLiteral(" 10:00:00"));
        // Client Ordem 32 on 501 is what makes the reprint's client label read "5002 - OBRAS NORTE
        // LTDA".
        sale(501, 7.5, QDateTime(kYesterday, QTime(9, 0, 0)), 32);
        sale(502, 20, QDateTime(kYesterday, QTime(9, 10, 0)));
        sale(503, 30, QDateTime(kYesterday, QTime(9, 20, 0)));
        // Sale 505 is not linked to attendance 5; it reaches the standing list only as the redo of
        // 502.
        sale(505, 19.25, QDateTime(kYesterday, QTime(11, 30, 15)));
        cancel(502);
        cancel(503);
        redo(505, 502);
        // Branch Ordem 12 holds this 504, so branch 1 has no sale row for its linked 504.
        sale(504, 40, QDateTime(kYesterday, QTime(9, 30, 0)), 31, 12);
        sale(506, 50, QDateTime(kYesterday, QTime(12, 0, 0)), 31, 12);
        // Sale 506 of branch 2 redoes 503, and this must not make branch 1's 503 read as redone.
        redo(506, 503, 12);
    }

    // BitBtn8 runs the filter with the two dates and the salesperson just set.
    void filter(const QDate &first, const QDate &last, const QString &vendedor = QString())
    {
        control<QDateEdit>(form(), "Dt1")->setDate(first);
        control<QDateEdit>(form(), "Dt2")->setDate(last);
        control<QLineEdit>(form(), "EdtVendedor")->setText(vendedor);
        control<QPushButton>(form(), "BitBtn8")->click();
    }
    QListWidget *list(const char *name) { return control<QListWidget>(form(), name); }
    QStringList entries(const char *name)
    {
        QStringList texts;
        for (int i = 0; i < list(name)->count(); ++i)
            texts << list(name)->item(i)->text();
        return texts;
    }
    // A click on an entry, as the mouse makes it.
    void click(const char *name, int row)
    {
        QListWidget *l = list(name);
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(row)).center());
    }
    // The single click before the double click gives the same press sequence a real mouse makes.
    void doubleClick(const char *name, int row)
    {
        QListWidget *l = list(name);
        const QPoint at = l->visualItemRect(l->item(row)).center();
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, at);
    }
    QString text(const char *name) { return control<QLabel>(form(), name)->text(); }
    // The counters come in this order: attendances listed, standing sequences, cancelled
    // sequences.
    QStringList counters()
    {
        return {text("LblFiltroTotalAtendimentos"), text("LblFiltroTotalSeqEfet"), text("LblFiltroTotalSeqDesefet")};
    }
    // Filters yesterday and loads attendance 5.
    void load5()
    {
        filter(kYesterday, kYesterday);
        click("LBoxAtendimentos", entries("LBoxAtendimentos").indexOf(QStringLiteral("5")));
    }
    QFrame *panel() { return control<QFrame>(form(), "PnlAutorizaReimpressao"); }
    // This returns a reference, so a test can reset the labels before a reprint and then see
    // whether that reprint filled them.
    ReportLabels &reportLabels() { return form().report()->report().labels; }
    void closePreviews()
    {
        for (auto *p : QApplication::topLevelWidgets())
            if (qobject_cast<QPrintPreviewDialog *>(p))
                p->close();
        // Closed dialogs are deleted here rather than on a later turn of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(20); // the window system's deactivation arrives after the close
    }
};

QRect workArea(QWidget *w)
{
    // A widget that has no screen yet falls back to the primary screen's available area.
    return (w->screen() ? w->screen() : QGuiApplication::primaryScreen())->availableGeometry();
}

} // namespace

// Each test builds its own Consulta, so every test starts from a fresh fixture and signs in again.
class ConsultationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Application::setUp(); }

    void load_splitsStandingAndCancelled_withStatusTexts()
    {
        Consulta c;
        FrmPrincipal &form = c.open(QStringLiteral("12"), QStringLiteral("Abc12"));
        // Right after open, the first date has the focus.
        QCOMPARE(form.focusWidget(), control<QDateEdit>(form, "Dt1"));
        c.seedAttendance5();
        c.filter(kYesterday, kYesterday);
        QCOMPARE(c.entries("LBoxAtendimentos"), QStringList{"5"});
        // Filtering lists attendances only. The counters read 1, 0, 0 and no attendance is
        // selected, so nothing is loaded yet.
        QCOMPARE(c.counters(), (QStringList{"1", "0", "0"}));
        QCOMPARE(form.focusWidget(), c.list("LBoxAtendimentos"));
        QVERIFY(c.list("LBoxAtendimentos")->selectedItems().isEmpty());

        c.click("LBoxAtendimentos", 0);
        // The standing list holds 501 and the redo 505. The cancelled list holds 502, 503 and 504,
        // the last having no sale row in this branch.
        QCOMPARE(c.entries("LBoxFiltraSeqEfetivadas"), (QStringList{"501", "505"}));
        QCOMPARE(c.entries("LBoxFiltraSeqDesefetivadas"), (QStringList{"502", "503", "504"}));
        QCOMPARE(c.counters(), (QStringList{"1", "2", "3"}));
        // The load fills the session with the operator's code and name and with the observation,
        // then moves the focus to the reprint button.
        QCOMPARE(form.session().Operador_Atendimento, QStringLiteral("12 - Joao da Silva"));
        QCOMPARE(form.session().Obs_Atendimento, QStringLiteral("ENTREGAR NA OBRA"));
        QCOMPARE(form.focusWidget(), control<QPushButton>(form, "BtnReimpressao"));

        // A standing sequence shows its effectivation time in the status. A cancelled one shows
        // its redo in this branch if there is one, and nothing otherwise.
        const QString day = kYesterday.toString(QStringLiteral("dd/MM/yyyy"));
        const struct {
            const char *list;
            int row;
            QString status;
        } clicks[] = {
            {"LBoxFiltraSeqEfetivadas", 0, QStringLiteral("Efetivada em: ") + day + QStringLiteral(" 09:00:00")},
            {"LBoxFiltraSeqDesefetivadas", 0, QStringLiteral("Refeita na Sequência: 505")},
            {"LBoxFiltraSeqEfetivadas", 1, QStringLiteral("Efetivada em: ") + day + QStringLiteral(" 11:30:15")},
            {"LBoxFiltraSeqDesefetivadas", 1, QString()}, // cancelled; branch 2's redo is not its
            {"LBoxFiltraSeqDesefetivadas", 0, QStringLiteral("Refeita na Sequência: 505")},
            {"LBoxFiltraSeqDesefetivadas", 2, QString()}, // no sale row at all
        };
        // Clicking 502 again after other rows shows that its status is worked out afresh on each
        // click.
        for (const auto &k : clicks) {
            c.click(k.list, k.row);
            QCOMPARE(c.text("StatusBar2"), k.status);
        }

        // A new filter empties the lists and the status, and selects nothing:
        // Enter then does nothing.
        c.filter(kYesterday, kYesterday);
        QCOMPARE(c.text("StatusBar2"), QString());
        // With nothing selected, Enter loads nothing and the focus stays on the list.
        QTest::keyClick(c.list("LBoxAtendimentos"), Qt::Key_Return);
        QVERIFY(c.entries("LBoxFiltraSeqEfetivadas").isEmpty());
        QCOMPARE(form.focusWidget(), c.list("LBoxAtendimentos"));
        // The first arrow key selects the first attendance and loads it.
        QTest::keyClick(c.list("LBoxAtendimentos"), Qt::Key_Down);
        // Down from no selection lands on the first row and loads it just as a click does.
        QCOMPARE(c.entries("LBoxFiltraSeqEfetivadas"), (QStringList{"501", "505"}));
    }

    // The tab is made when first wanted: shown at once, or after F12 made it
    // off screen, its controls show with today's dates and the first date has
    // the focus; the release panel stays hidden.
    void tab_madeWhenFirstWanted_data()
    {
        // Both rows end with the same expectations; only the way the tab's controls first get made
        // differs.
        QTest::addColumn<bool>("f12First");
        QTest::newRow("tab first") << false;
        QTest::newRow("F12 first") << true;
    }

    void tab_madeWhenFirstWanted()
    {
        QFETCH(bool, f12First);
        Consulta c;
        FrmPrincipal &form = c.start();
        c.signIn(QStringLiteral("12"), QStringLiteral("Abc12"));
        // Before the tab is wanted, its first date control does not exist.
        QVERIFY(!form.findChild<QDateEdit *>(QStringLiteral("Dt1")));
        if (f12First) {
            // F12 opens the sequence screen, which makes the tab's controls while the tab itself
            // stays hidden.
            QTest::keyClick(form.focusWidget(), Qt::Key_F12);
            auto *screen = form.findChild<QWidget *>(QStringLiteral("FrmConsultaSequencias"));
            QVERIFY(screen);
            screen->close();
            QVERIFY(!control<QDateEdit>(form, "Dt1")->isVisible());
        }
        control<QTabWidget>(form, "PageControl1")->setCurrentWidget(control<QWidget>(form, "TabAtendimentos"));
        for (const char *name : {"Dt1", "Dt2", "EdtVendedor", "BitBtn8", "BtnReimpressao", "LBoxAtendimentos"})
            QVERIFY2(control<QWidget>(form, name)->isVisible(), name);
        QVERIFY(!control<QWidget>(form, "PnlAutorizaReimpressao")->isVisible());
        QCOMPARE(control<QDateEdit>(form, "Dt1")->date(), QDate::currentDate());
        QCOMPARE(control<QDateEdit>(form, "Dt2")->date(), QDate::currentDate());
        // QTRY is used because the focus reaches the first date only after the events of showing
        // the tab are handled.
        QTRY_COMPARE(form.focusWidget(), control<QDateEdit>(form, "Dt1"));
    }

    void load_withoutHeaderRow_clearsTheSelection()
    {
        Consulta c;
        FrmPrincipal &form = c.open(QStringLiteral("12"), QStringLiteral("Abc12"));
        c.seedAttendance5();
        // Operator 99 has no Funcionarios row, so attendance 8 has nothing to join for its header.
        c.attendance(8, 1, 99, QStringLiteral("DE OUTRO")); // operator 99 has no staff row
        c.link(8, 501, kYesterday.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" 15:00:00"));
        c.filter(kYesterday, kYesterday);
        // The list runs from the highest attendance number down, as in the filter test below.
        QCOMPARE(c.entries("LBoxAtendimentos"), (QStringList{"8", "5"}));
        c.click("LBoxAtendimentos", 1);
        // Attendance 5 is loaded first, so the session holds JOAO before attendance 8 is tried.
        QCOMPARE(form.session().Operador_Atendimento, QStringLiteral("12 - Joao da Silva"));
        // Enter on a selected attendance loads it and goes on to the reprint.
        c.list("LBoxAtendimentos")->setFocus();
        QTest::keyClick(c.list("LBoxAtendimentos"), Qt::Key_Return);
        QCOMPARE(form.focusWidget(), control<QPushButton>(form, "BtnReimpressao"));

        c.click("LBoxAtendimentos", 0);
        QCOMPARE(c.entries("LBoxFiltraSeqEfetivadas"), QStringList{"501"});
        // Loading 8 still fills its standing list with 501, but it clears the session's operator
        // and observation, including its own "DE OUTRO".
        QCOMPARE(form.session().Operador_Atendimento, QString());
        QCOMPARE(form.session().Obs_Atendimento, QString());
    }

    void filter_halfOpenDaysOfTheBranch()
    {
        Consulta c;
        c.open(QStringLiteral("12"), QStringLiteral("Abc12"));
        // Both days are 12 or less, so reading them month first would give other dates and change
        // which links fall in the range.
        const QDate first(2026, 3, 5), last(2026, 3, 9); // days <= 12: a month-first reading would show
        c.attendance(1, 1, 12);
        c.link(1, 101, QStringLiteral("05/03/2026 00:00:00")); // first instant: in
        c.attendance(2, 1, 13);
        c.link(2, 102, QStringLiteral("09/03/2026 23:59:59")); // in
        c.attendance(3, 1, 12);
        c.link(3, 103, QStringLiteral("10/03/2026 00:00:00")); // the next day: out
        c.attendance(4, 1, 12);
        c.link(4, 104, QStringLiteral("04/03/2026 23:59:59")); // the day before: out
        c.attendance(7, 1, 13);
        c.link(7, 107, QStringLiteral("06/03/2026 12:00:00"));
        c.attendance(7, 2, 12); // branch 2's attendance 7, by JOAO
        c.link(7, 207, QStringLiteral("06/03/2026 12:00:00"), 2);

        // Each case sets first, last and a salesperson, then expects the attendances listed in
        // that order. The range runs from first's midnight up to, but not including, the midnight
        // after last.
        const struct {
            QDate first, last;
            QString vendedor;
            QStringList listed;
        } cases[] = {
            {first, last, QString(), {"7", "2", "1"}},
            {first, last, QStringLiteral("12"), {"1"}}, // not branch 2's 7
            {first, last, QStringLiteral("13"), {"7", "2"}},
            {first, first, QString(), {"1"}},
            {last.addDays(1), last.addDays(1), QString(), {"3"}},
            {last, first, QString(), {}},
        };
        // In each case the attendance counter must equal the number of entries listed.
        for (const auto &k : cases) {
            c.filter(k.first, k.last, k.vendedor);
            QCOMPARE(c.entries("LBoxAtendimentos"), k.listed);
            QCOMPARE(c.text("LblFiltroTotalAtendimentos"), QString::number(k.listed.size()));
        }
        // The last case lists nothing, so the counters end at 0, 0, 0.
        QCOMPARE(c.counters(), (QStringList{"0", "0", "0"}));

        // The operator field takes digits only.
        auto *vendedor = control<QLineEdit>(c.form(), "EdtVendedor");
        vendedor->clear();
        // Letters and spaces are dropped as they are typed, so "1x2 " leaves "12", and no message
        // box appears.
        QTest::keyClicks(vendedor, QStringLiteral("1x2 "));
        QCOMPARE(vendedor->text(), QStringLiteral("12"));
        QVERIFY(c.messages().texts().isEmpty());
    }

    // The store keeps milliseconds (SQL Server does): a sequence recorded in
    // the last second's fraction of the last day is listed.
    void filter_lastSecondsFraction()
    {
        Consulta c;
        c.open(QStringLiteral("12"), QStringLiteral("Abc12"));
        c.attendance(9, 1, 12);
        c.link(9, 109, QStringLiteral("09/03/2026 23:59:59.500"));
        QTime stored;
        try {
            // A DbError leaves stored invalid, which also skips the test.
            stored = c.scalar(QStringLiteral("SELECT Data_Hora FROM QN_Agrupamento_Sequencias")).toDateTime().time();
        } catch (const DbError &) {
        }
        // Any value other than exactly 23:59:59.500 means the fraction was not kept, and the check
        // below would then prove nothing.
        if (stored != QTime(23, 59, 59, 500))
            QSKIP("this embedded store does not keep milliseconds yet");
        c.filter(QDate(2026, 3, 9), QDate(2026, 3, 9));
        // The time 09/03 23:59:59.500 is before 10/03 00:00, so it falls inside a filter of 9
        // March alone.
        QCOMPARE(c.entries("LBoxAtendimentos"), QStringList{"9"});
    }

    void reprint_atOnceForAdministratorAndRightHolder_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        // Code 1 signs in as the administrator, and code 12 signs in as JOAO, who holds the
        // reprint right.
        QTest::newRow("administrator") << "1"
                                       << "123";
        QTest::newRow("reprint right") << "12"
                                       << "Abc12";
    }
    // Both sign-ins print at once: no release panel appears, and the labels carry attendance 5's
    // header.
    void reprint_atOnceForAdministratorAndRightHolder()
    {
        QFETCH(QString, code);
        QFETCH(QString, password);
        Consulta c;
        FrmPrincipal &form = c.open(code, password);
        c.seedAttendance5();
        c.load5();
        // The labels are cleared first, so only this reprint can fill them.
        c.reportLabels() = ReportLabels();
        control<QPushButton>(form, "BtnReimpressao")->click();

        QVERIFY(!c.panel()->isVisible());
        const GroupingReport &report = form.report()->report();
        QCOMPARE(report.labels.QRLlbCodAgrupamento, QStringLiteral("5"));
        QCOMPARE(report.labels.QRLblOperador, QStringLiteral("12 - Joao da Silva"));
        QCOMPARE(report.labels.QRLblObs, QStringLiteral("ENTREGAR NA OBRA"));
        // The date label shows today, the day of the reprint, not yesterday's attendance date.
        QCOMPARE(report.labels.QRLblDt, QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        QCOMPARE(report.labels.QRLblCliente, QStringLiteral("5002 - OBRAS NORTE LTDA")); // 501's, listed first
        double total = 0;
        for (const ProdutoLinha &row : report.rows)
            total += row.Final;
        // The total is 7.50 for 501 plus 19.25 for 505, which is 26.75. The cancelled 502, 503 and
        // 504 add nothing.
        QCOMPARE(total, 7.5 + 19.25); // 501 and 505 only
        // After the reprint the window is not left on top.
        QVERIFY(!(form.windowFlags() & Qt::WindowStaysOnTopHint));
        QVERIFY(c.messages().texts().isEmpty());
    }

    void reprint_withoutLoadedSequences_doesNothing()
    {
        Consulta c;
        FrmPrincipal &form = c.open(QStringLiteral("16"), QStringLiteral("444"));
        c.seedAttendance5();
        // Attendance 5 is filtered but not loaded, so there are no sequences, and even LUCAS, who
        // lacks the right, sees no release panel.
        c.filter(kYesterday, kYesterday);
        control<QPushButton>(form, "BtnReimpressao")->click();
        QVERIFY(!c.panel()->isVisible());
    }

    // LUCAS may not reprint: each attempt goes through the release panel,
    // typed as a person types (code, Enter, password, Enter).
    void release_panel()
    {
        Consulta c;
        FrmPrincipal &form = c.open(QStringLiteral("16"), QStringLiteral("444"));
        c.seedAttendance5();
        c.load5();
        auto *edit1 = control<QLineEdit>(form, "Edit1");
        auto *edit2 = control<QLineEdit>(form, "Edit2");
        auto *label29 = control<QLabel>(form, "Label29");
        auto *status = control<QLabel>(form, "SBarUsrLiberacao");

        // Each attempt gives the code typed, the password typed, the nickname Label29 must show
        // after Enter on the code, the expected status text, whether it prints, and whether both
        // fields are emptied.
        const struct {
            const char *what, *code, *password, *apelido, *status;
            bool printed, cleared;
        } attempts[] = {
            {"neither right", "16", "444", "LUCAS", "Usuário sem autorizaçao", false, true},
            {"wrong password", "12", "abc12", "JOAO", "", false, false},
            {"empty stored password", "13", "x", "MARIA", "", false, false},
            {"inactive staff", "15", "555", "", "Digite o código", false, false},
            {"no password", "12", "", "JOAO", "Digite a senha", false, false},
            {"holder of the right", "12", "Abc12", "JOAO", "", true, false},
            {"administrator, scrambled password", "1", "123", "ADMIN", "", true, false},
        };
        // A refusal because the user lacks the right empties both fields and returns the focus to
        // Edit1. Other refusals keep what was typed, and "abc12" is refused even though it differs
        // from JOAO's "Abc12" only in case.
        for (const auto &a : attempts) {
            c.reportLabels() = ReportLabels();
            // A preview had the activation: focus moves need the window active.
            form.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&form));
            control<QPushButton>(form, "BtnReimpressao")->click();
            QVERIFY2(c.panel()->isVisible(), a.what);
            // In every attempt the panel opens at (3, 5) with empty fields and the focus on the
            // code.
            QCOMPARE(c.panel()->pos(), QPoint(3, 5));
            QCOMPARE(form.focusWidget(), edit1);
            QCOMPARE(label29->text(), QString());
            QTest::keyClicks(edit1, QLatin1String(a.code));
            QTest::keyClick(edit1, Qt::Key_Return);
            QCOMPARE(form.focusWidget(), edit2);
            QCOMPARE(label29->text(), QString::fromUtf8(a.apelido));
            QTest::keyClicks(edit2, QString::fromUtf8(a.password));
            // The password echoes one '#' for each character typed.
            QCOMPARE(edit2->displayText(), QString(edit2->text().size(), QLatin1Char('#')));
            // When no password was typed, the attempt is confirmed by clicking Image2 instead of
            // pressing Enter.
            if (edit2->text().isEmpty())
                Q_EMIT control<ClickLabel>(form, "Image2")->clicked();
            else
                QTest::keyClick(edit2, Qt::Key_Return);

            QCOMPARE(status->text(), QString::fromUtf8(a.status));
            QCOMPARE(c.reportLabels().QRLlbCodAgrupamento, a.printed ? QStringLiteral("5") : QString());
            QCOMPARE(c.panel()->isVisible(), !a.printed);
            if (!a.printed) {
                QCOMPARE(edit1->text().isEmpty(), a.cleared);
                // The password field is empty when the fields were cleared or when nothing was
                // typed into it.
                QCOMPARE(edit2->text().isEmpty(), a.cleared || !*a.password);
                if (a.cleared)
                    QCOMPARE(form.focusWidget(), edit1);
                // Cancel: hidden and cleared; the message stays.
                Q_EMIT control<ClickLabel>(form, "Image3")->clicked();
                QVERIFY(!c.panel()->isVisible());
                QVERIFY(edit1->text().isEmpty() && edit2->text().isEmpty() && label29->text().isEmpty());
                QCOMPARE(status->text(), QString::fromUtf8(a.status));
            }
            // Each attempt that prints opens a preview, and the preview is closed before the next
            // attempt.
            c.closePreviews();
        }
        QVERIFY(c.messages().texts().isEmpty());
    }

    // A reprint that fails shows the error and leaves the panel, its fields
    // and the lists as they were; the next attempt prints.
    void release_failedReprint_changesNothing()
    {
        Consulta c;
        // LUCAS loads attendance 5, and the administrator (code 1, password 123) releases the
        // reprint.
        FrmPrincipal &form = c.open(QStringLiteral("16"), QStringLiteral("444"));
        c.seedAttendance5();
        c.load5();
        control<QPushButton>(form, "BtnReimpressao")->click();
        auto *edit1 = control<QLineEdit>(form, "Edit1");
        auto *edit2 = control<QLineEdit>(form, "Edit2");
        QTest::keyClicks(edit1, QStringLiteral("1"));
        QTest::keyClick(edit1, Qt::Key_Return);
        QTest::keyClicks(edit2, QStringLiteral("123"));
        // Dropping the units table makes the administrator's reprint fail.
        c.sql(QStringLiteral("DROP TABLE Unidades_Venda"));
        c.reportLabels() = ReportLabels();
        QTest::keyClick(edit2, Qt::Key_Return);

        // Exactly one message is shown, and it names the missing table.
        QCOMPARE(c.messages().texts().size(), 1);
        QVERIFY2(c.messages().texts().first().contains(QStringLiteral("Unidades_Venda")),
                 qPrintable(c.messages().texts().first()));
        QVERIFY(c.panel()->isVisible());
        QCOMPARE(edit1->text(), QStringLiteral("1"));
        QCOMPARE(edit2->text(), QStringLiteral("123"));
        QCOMPARE(c.entries("LBoxFiltraSeqEfetivadas"), (QStringList{"501", "505"}));

        // The table is rebuilt with one unit, 'UN', so the same panel, still holding "1" and
        // "123", can print.
        c.sql(QStringLiteral("CREATE TABLE Unidades_Venda (Ordem int identity(1,1) PRIMARY KEY not null, "
                             "Nome varchar(5) not null)"));
        c.sql(QStringLiteral("INSERT INTO Unidades_Venda (Nome) VALUES ('UN')"));
        c.activate();
        // Clicking Image2 confirms the fields as they still stand, with no retyping.
        Q_EMIT control<ClickLabel>(form, "Image2")->clicked();
        QCOMPARE(c.reportLabels().QRLlbCodAgrupamento, QStringLiteral("5"));
        QVERIFY(!c.panel()->isVisible());
    }

    void productView()
    {
        Consulta c;
        FrmPrincipal &form = c.open(QStringLiteral("12"), QStringLiteral("Abc12"));
        c.seedAttendance5();
        // 501 holds product 1 at 7.50; a second line sells it at 5.00, and a
        // deleted line of product 2 does not count.
        const int ordem501 = c.scalar(QStringLiteral("SELECT Ordem FROM Movimento WHERE Sequencia = 501")).toInt();
        // The added line adds 5.00, so 501 totals 12.50 and the view shows "12,5". The deleted
        // line's 300 counts for nothing.
        c.sql(QStringLiteral("INSERT INTO Movimento_Prod_Serv (Ordem_Movimento, Ordem_Prod_Serv, Quantidade, "
                             "Preco_Unitario, Preco_Total_Sem_Desconto, Desconto_Valor, Preco_Final) "
                             "VALUES (%1, 1, 1, 5, 5, 0, 5)")
                  .arg(ordem501));
        c.sql(QStringLiteral("INSERT INTO Movimento_Prod_Serv (Ordem_Movimento, Ordem_Prod_Serv, Linha_Excluida, "
                             "Quantidade, Preco_Unitario, Preco_Total_Sem_Desconto, Desconto_Valor, Preco_Final) "
                             "VALUES (%1, 2, 1, 3, 100, 300, 0, 300)")
                  .arg(ordem501));
        c.load5();

        c.doubleClick("LBoxFiltraSeqEfetivadas", 0);
        auto *view = form.findChild<QWidget *>(QStringLiteral("FrmProdutos"));
        QVERIFY(view && view->isVisible());
        // The view is frameless and stays on top, placed with its frame's bottom right at the
        // corner of the work area.
        QVERIFY(view->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(view->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(view->frameGeometry().bottomRight(), workArea(view).bottomRight());
        QCOMPARE(control<QLabel>(*view, "LblCodSequencia")->text(), QStringLiteral("501"));
        QCOMPARE(control<QLabel>(*view, "LblValorSeq")->text(), QStringLiteral("12,5"));
        auto *grid = control<QTableView>(*view, "DBGrid1");
        // The grid has two rows: the fixture's product line and the line added above. The deleted
        // line is not shown.
        QCOMPARE(grid->model()->rowCount(), 2);
        // Quantities show three decimals with a decimal comma, so 1 appears as "1,000".
        QCOMPARE(grid->model()->index(0, 0).data().toString(), QStringLiteral("1,000"));
        QCOMPARE(grid->model()->index(0, 2).data().toString(), QStringLiteral("UN"));
        QVERIFY(grid->isColumnHidden(5));
        control<QPushButton>(*view, "DBNavigator1Last")->click();
        QCOMPARE(grid->currentIndex().row(), 1);
        control<QPushButton>(*view, "DBNavigator1Prior")->click();
        QCOMPARE(grid->currentIndex().row(), 0);
        // While another reaction runs (its box could be up), a move waits in
        // line and acts once it ends.
        QTimer hold;
        hold.setSingleShot(true);
        // The held reaction keeps the queue busy for 300 ms. The Next click made meanwhile leaves
        // row 0 selected until the reaction ends, and then the selection moves to row 1.
        form.reactions().run(QStringLiteral("held"), [&hold]() -> QCoro::Task<> {
            hold.start(300);
            co_await hold;
        });
        control<QPushButton>(*view, "DBNavigator1Next")->click();
        QCOMPARE(grid->currentIndex().row(), 0);
        QTRY_COMPARE(grid->currentIndex().row(), 1);
        QVERIFY(!form.reactions().busy());
        control<QPushButton>(*view, "DBNavigator1First")->click();
        QCOMPARE(grid->currentIndex().row(), 0);

        // 501 cancelled since the list was loaded: the open view keeps its
        // labels, its grid empties; Enter on 505 refills the same view.
        c.cancel(501);
        c.activate();
        c.click("LBoxFiltraSeqEfetivadas", 0);
        QTest::keyClick(c.list("LBoxFiltraSeqEfetivadas"), Qt::Key_Return);
        // The reload finds no product rows for the cancelled 501, so the grid empties while the
        // labels keep 501's "12,5".
        QCOMPARE(grid->model()->rowCount(), 0);
        QCOMPARE(control<QLabel>(*view, "LblValorSeq")->text(), QStringLiteral("12,5"));
        c.click("LBoxFiltraSeqEfetivadas", 1);
        QTest::keyClick(c.list("LBoxFiltraSeqEfetivadas"), Qt::Key_Return);
        // Enter on 505 reuses the one open view instead of making a second.
        QCOMPARE(form.findChildren<QWidget *>(QStringLiteral("FrmProdutos")).size(), 1);
        QCOMPARE(control<QLabel>(*view, "LblCodSequencia")->text(), QStringLiteral("505"));
        QCOMPARE(control<QLabel>(*view, "LblValorSeq")->text(), QStringLiteral("19,25"));

        // Esc closes and destroys it; a sequence without rows brings none up.
        QPointer<QWidget> closed = view;
        QTest::keyClick(grid, Qt::Key_Escape);
        // QTRY is used because the view is destroyed by a deferred delete after it closes.
        QTRY_VERIFY(closed.isNull());
        QVERIFY(form.isVisible());
        c.activate();
        c.click("LBoxFiltraSeqEfetivadas", 0);
        // Sale 501 now has no rows, so Enter brings up no view.
        QTest::keyClick(c.list("LBoxFiltraSeqEfetivadas"), Qt::Key_Return);
        for (QWidget *w : form.findChildren<QWidget *>(QStringLiteral("FrmProdutos")))
            QVERIFY(!w->isVisible());
        QVERIFY(c.messages().texts().isEmpty());
    }

    void sequenceScreen_oneAtATime()
    {
        Consulta c;
        FrmPrincipal &form = c.open(QStringLiteral("12"), QStringLiteral("Abc12"));
        const auto screens = [&] { return form.findChildren<QWidget *>(QStringLiteral("FrmConsultaSequencias")); };
        QTest::keyClick(form.focusWidget(), Qt::Key_F12);
        QCOMPARE(screens().size(), 1);
        QWidget *screen = screens().first();
        QVERIFY(screen->isVisible());
        // The screen sits with its frame's bottom right at the corner of the work area, and it has
        // no Panel1.
        QCOMPARE(screen->frameGeometry().bottomRight(), workArea(screen).bottomRight());
        QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("Panel1")));
        // The unusual date marks this instance, so a second F12 must give back the same screen
        // still holding it.
        control<QDateEdit>(*screen, "Dt1")->setDate(QDate(2020, 1, 1));
        c.activate();
        QTest::keyClick(form.focusWidget(), Qt::Key_F12);
        QCOMPARE(screens(), QList<QWidget *>{screen});
        // Esc does not close it.
        QTest::keyClick(control<QDateEdit>(*screen, "Dt2"), Qt::Key_Escape);
        QVERIFY(screen->isVisible());

        QPointer<QWidget> closed = screen;
        // BitBtn1 closes and destroys the screen, so the next opening makes a new one with today's
        // dates.
        control<QPushButton>(*screen, "BitBtn1")->click();
        QTRY_VERIFY(closed.isNull());
        Q_EMIT control<ClickLabel>(form, "ImgBuscaSeq")->clicked();
        QCOMPARE(screens().size(), 1);
        QCOMPARE(control<QDateEdit>(*screens().first(), "Dt1")->date(), QDate::currentDate());
        QCOMPARE(control<QDateEdit>(*screens().first(), "Dt2")->date(), QDate::currentDate());
    }

    // Yesterday's sales of attendance 5 on the screen: where each went, the
    // product view, the attendance in "Consultas", the list in a preview.
    void sequenceScreen_findsWhereEachSaleWent()
    {
        Consulta c;
        FrmPrincipal &form = c.open(QStringLiteral("12"), QStringLiteral("Abc12"));
        c.seedAttendance5();
        // Sale 507 of yesterday is in no attendance.
        c.sale(507, 3.5, QDateTime(kYesterday, QTime(15, 0, 0))); // never grouped
        // With Ordem_Vendedor2 set to 1 on 501, 502 and 503, the filter by salesperson 12 below
        // lists only 507 and 505.
        c.sql(QStringLiteral("UPDATE Movimento SET Ordem_Vendedor2 = 1 WHERE Sequencia IN (501, 502, 503)"));
        Q_EMIT control<ClickLabel>(form, "ImgBuscaSeq")->clicked();
        auto *screen = form.findChild<FrmConsultaSequencias *>(QStringLiteral("FrmConsultaSequencias"));
        QVERIFY(screen);
        auto *grid = control<QTableView>(*screen, "DBGrid1");
        auto *status = control<QLabel>(*screen, "StatusBar1");
        const auto filterBy = [&](const char *option, const QString &seq = {}, const QString &vnd = {}) {
            control<QDateEdit>(*screen, "Dt1")->setDate(kYesterday);
            control<QDateEdit>(*screen, "Dt2")->setDate(kYesterday);
            control<QRadioButton>(*screen, option)->setChecked(true);
            control<QLineEdit>(*screen, "EdtSeq")->setText(seq);
            control<QLineEdit>(*screen, "EdtVnd")->setText(vnd);
            // The spy is created before the click, so an emission made during the click itself is
            // counted too.
            QSignalSpy listed(screen, &FrmConsultaSequencias::listed);
            control<QPushButton>(*screen, "BitBtn2")->click();
            QTRY_COMPARE_WITH_TIMEOUT(listed.count(), 1, 10000); // at once on the calling thread, later on the store's
        };
        const auto column = [&](int col) {
            QStringList texts;
            for (int r = 0; r < grid->model()->rowCount(); ++r)
                texts << grid->model()->index(r, col).data().toString();
            return texts;
        };

        // The sale dates are the effectivation's (the fixture writes no other).
        filterBy("RadioButton1");
        // Sequences run from the highest down, and branch 2's 504 and 506 are not listed.
        QCOMPARE(column(0), (QStringList{"507", "505", "503", "502", "501"}));
        // Column 5 holds the attendance. Sales 505 and 507 are in none, even though 505 redoes
        // 502.
        QCOMPARE(column(5), (QStringList{"", "", "5", "5", "5"}));
        QCOMPARE(column(6), (QStringList{"Sem agrupamento", "Sem agrupamento", "Desefetivada",
                                         "Refeita na sequência 505", "Agrupada"}));
        QCOMPARE(control<QLabel>(*screen, "LblTotalSequencias")->text(), QStringLiteral("5"));
        // The total counts every listed row, cancelled ones included: 3.50 + 19.25 + 30 + 20 +
        // 7.50 = 80.25.
        QCOMPARE(control<QLabel>(*screen, "LblTotalValor")->text(), QStringLiteral("R$ 80,25"));
        filterBy("RadioButton2");
        // RadioButton2 keeps only the cancelled rows.
        QCOMPARE(column(0), (QStringList{"503", "502"}));
        filterBy("RadioButton3", {}, QStringLiteral("12"));
        QCOMPARE(column(0), (QStringList{"507", "505"}));
        filterBy("RadioButton1", QStringLiteral("501"));
        QCOMPARE(column(0), QStringList{"501"});
        // Only digits are typed.
        QTest::keyClicks(control<QLineEdit>(*screen, "EdtSeq"), QStringLiteral("5a'1"));
        // The field already holds "501" from the last filter, and typing "5a'1" adds only its
        // digits, giving "50151".
        QCOMPARE(control<QLineEdit>(*screen, "EdtSeq")->text(), QStringLiteral("50151"));

        // Enter opens the product view of the row; a cancelled one says why not.
        filterBy("RadioButton1");
        // Row 4 is 501, the lowest sequence listed.
        grid->setCurrentIndex(grid->model()->index(4, 0));
        QTest::keyClick(grid, Qt::Key_Return);
        auto *view = form.findChild<QWidget *>(QStringLiteral("FrmProdutos"));
        QVERIFY(view && view->isVisible());
        QCOMPARE(control<QLabel>(*view, "LblCodSequencia")->text(), QStringLiteral("501"));
        // Row 2 is 503, which is cancelled: the status names it, and the open view stays on 501.
        grid->setCurrentIndex(grid->model()->index(2, 0));
        QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY2(status->text().contains(QLatin1String("503 desefetivada")), qPrintable(status->text()));
        QCOMPARE(control<QLabel>(*view, "LblCodSequencia")->text(), QStringLiteral("501"));

        // F2 on a grouped row loads its attendance in "Consultas".
        control<QTabWidget>(form, "PageControl1")->setCurrentIndex(0);
        grid->setCurrentIndex(grid->model()->index(4, 0));
        QTest::keyClick(grid, Qt::Key_F2);
        QCOMPARE(control<QTabWidget>(form, "PageControl1")->currentWidget(), control<QWidget>(form, "TabAtendimentos"));
        // F2 filters and loads attendance 5, selecting its row and filling its standing list.
        QCOMPARE(c.entries("LBoxAtendimentos"), QStringList{"5"});
        QCOMPARE(c.list("LBoxAtendimentos")->currentRow(), 0);
        QCOMPARE(c.entries("LBoxFiltraSeqEfetivadas"), (QStringList{"501", "505"}));
        // Row 0 is 507, which is grouped nowhere, so F2 only sets the status.
        grid->setCurrentIndex(grid->model()->index(0, 0));
        QTest::keyClick(grid, Qt::Key_F2);
        QVERIFY2(status->text().contains(QStringLiteral("não está em nenhum atendimento")), qPrintable(status->text()));

        // "Relatório" in a preview: the screen leaves the top while it is up.
        control<QPushButton>(*screen, "BitBtn3")->click();
        QPrintPreviewDialog *preview = nullptr;
        for (auto *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<QPrintPreviewDialog *>(w); p && p->isVisible())
                preview = p;
        QVERIFY(preview);
        QCOMPARE(preview->printer()->docName(), QStringLiteral("Consulta de Sequências"));
        // While the preview is up, the screen drops its stays-on-top flag but stays visible.
        QVERIFY(!(screen->windowFlags() & Qt::WindowStaysOnTopHint));
        QVERIFY(screen->isVisible());
        c.closePreviews();
        // QTRY is used because the flag returns only after the preview is closed and its events
        // are handled.
        QTRY_VERIFY(screen->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(screen->isVisible());
        // Closing the preview keeps the filter that listed the rows.
        QCOMPARE(control<QDateEdit>(*screen, "Dt1")->date(), kYesterday); // the listed rows' filter stays
        QVERIFY2(c.messages().texts().isEmpty(), qPrintable(c.messages().texts().join(QLatin1Char('|'))));
    }
};

QTEST_MAIN(ConsultationTest)
#include "tst_consultation.moc"
