// A store that answers late: the window goes on while the poll waits, a
// click on the attendance panel waits for the list it would finalize, and a
// sign-out asked meanwhile runs once the store answers.
#include "support/AppFixture.h"
#include "support/ObservedEngine.h"

#include "app/Application.h"
#include "grouping/Attendance.h"
#include "platform/Platform.h"
#include "ui/Reactions.h"
#include "ui/Widgets.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// JOAO (code 12) signed in on terminal 7 of branch 1; reports in a preview.
struct Counter : AppFixture {
    Counter()
    {
        useStoreThread();
        sql(QStringLiteral("INSERT INTO QN_Parametros_Impressoras (Ordem_Filial, Computador, Impressora_Agrupamento, "
                           "Exibe_Preview) VALUES (11, :pc, '', 1)"),
            {{QStringLiteral(":pc"), Platform::computerName()}});
    }
    ~Counter()
    {
        for (auto *p : QApplication::topLevelWidgets())
            if (qobject_cast<QPrintPreviewDialog *>(p))
                p->close();
    }
    FrmPrincipal &open()
    {
        FrmPrincipal &f = start();
        signIn(QStringLiteral("12"), QStringLiteral("Abc12"));
        return f;
    }
    void sale(int seq)
    {
        Sale s;
        s.sequencia = seq;
        addSale(s);
    }
    void sendTick()
    {
        Attendance *attendance = form().attendance();
        form().reactions().run(QStringLiteral("TimerBuscaSeqTimer"),
                               [attendance] { return attendance->TimerBuscaSeqTimer(); });
    }
    void key(Qt::Key k)
    {
        activate();
        QTest::keyClick(form().windowHandle(), k);
    }
    int listed() { return control<QTableView>(form(), "DBGrid1")->model()->rowCount(); }
    bool shown(const char *name) { return control<QWidget>(form(), name)->isVisible(); }
    bool timerOn() { return control<QTimer>(form(), "TimerBuscaSeq")->isActive(); }
    int attendances() { return scalar(QStringLiteral("SELECT COUNT(*) FROM QN_Atendimento_Agrupado")).toInt(); }
    QStringList linked()
    {
        QStringList seqs;
        for (const auto &row : sql(QStringLiteral("SELECT Sequencia FROM QN_Agrupamento_Sequencias ORDER BY "
                                                  "Sequencia"))
                                   .rows)
            seqs << row.value(0).toString();
        return seqs;
    }
};

} // namespace

class SlowStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Application::setUp(); }

    void pollWaiting_windowTakesTyping_clickWaitsForTheList()
    {
        Counter c;
        FrmPrincipal &form = c.open();
        c.sale(21);
        c.key(Qt::Key_F5);
        c.tick();
        QCOMPARE(c.listed(), 1);
        c.sale(22);

        ObservedEngine &store = c.observeStore();
        store.holdStatements();
        c.sendTick();
        QTRY_COMPARE(store.held(), 1);
        QVERIFY(c.form().attendance()->polling());
        QVERIFY(c.shown("ImgLaranja"));
        QVERIFY(!c.shown("ImgVerde"));

        // The window goes on: typing lands at once, a repaint happens.
        auto *pago = control<QLineEdit>(form, "EdtValorPago");
        pago->setFocus();
        QTest::keyClicks(pago, QStringLiteral("50"));
        QCOMPARE(pago->text(), QStringLiteral("50"));
        QVERIFY(!form.grab().isNull());
        QVERIFY(c.form().attendance()->polling());

        // The click waits in line for the answer, then finalizes what it lists.
        Q_EMIT control<ClickLabel>(form, "PnlAguardando")->clicked();
        QCOMPARE(c.form().reactions().waiting(), 1);
        QCOMPARE(c.attendances(), 0);
        QCOMPARE(store.held(), 1);
        store.letThrough();
        QVERIFY(c.waitForPoll());
        QTRY_COMPARE(c.attendances(), 1);
        QCOMPARE(c.linked(), (QStringList{QStringLiteral("21"), QStringLiteral("22")}));
        QVERIFY(c.messages().texts().isEmpty());
        QVERIFY(!c.timerOn());
    }

    void signOutWhilePolling_runsOnceTheStoreAnswers()
    {
        Counter c;
        FrmPrincipal &form = c.open();
        c.sale(21);
        c.key(Qt::Key_F5);
        c.tick();
        QCOMPARE(c.listed(), 1);

        ObservedEngine &store = c.observeStore();
        store.holdStatements();
        c.sendTick();
        QTRY_COMPARE(store.held(), 1);
        bool busyShown = false;
        // The store comes back while the sign-out waits on it.
        QTimer::singleShot(800, &form, [&] {
            busyShown = QApplication::overrideCursor() && c.shown("ImgLaranja");
            store.letThrough();
        });
        c.key(Qt::Key_F6); // waits for the poll: nothing happens until the store answers
        QVERIFY(!c.shown("PnlLogin"));
        QTRY_VERIFY(busyShown);
        QVERIFY(c.settle());
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(c.shown("PnlLogin"));
        QVERIFY(c.waitForPoll());
        // The answer for the operator who left is not shown, and polling stays stopped.
        QCOMPARE(c.listed(), 0);
        QVERIFY(!c.timerOn());
        QVERIFY(c.shown("ImgVerde"));
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM QN_Terminais WHERE Cod_Terminal = 7")).toInt(), 0);
        QVERIFY(c.messages().texts().isEmpty());
    }

    // The program's end with a statement the store never answers: the
    // window goes, then the store's connection is left behind within its
    // bound instead of holding the end for good.
    void end_withTheStoreSilent_isBounded()
    {
        Counter c;
        c.open();
        c.sale(21);
        c.key(Qt::Key_F5);
        c.tick();
        ObservedEngine &store = c.observeStore();
        store.holdStatements();
        c.sendTick();
        QTRY_COMPARE(store.held(), 1);
        QElapsedTimer clock;
        clock.start();
        c.stop(); // window first, store last, as the program ends
        QVERIFY2(clock.elapsed() < 9000, qPrintable(QString::number(clock.elapsed())));
        // The held statement is never let through: its thread stays behind.
    }
};

QTEST_MAIN(SlowStoreTest)
#include "tst_slow_store.moc"
