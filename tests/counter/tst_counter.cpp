// The counter in real use: sales arriving while finalizing, double clicks,
// one reaction per key, the store's link broken under the program, the
// window system's close and the system's termination signal.
#include "support/AppFixture.h"
#include "support/ObservedEngine.h"

#include "app/Application.h"
#include "grouping/Attendance.h"
#include "platform/Platform.h"
#include "printing/ReportProducer.h"
#include "ui/FormBuilder.h"
#include "ui/Guard.h"
#include "ui/Widgets.h"

#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <csignal>

namespace {

// JOAO (code 12) signed in on terminal 7 of branch 1; reports in a preview.
struct Counter : AppFixture {
    // Adds this computer's printer-parameter row with an empty printer and Exibe_Preview set to 1,
    // so each finalization shows its report in a preview dialog.
    Counter()
    {
        sql(QStringLiteral("INSERT INTO QN_Parametros_Impressoras (Ordem_Filial, Computador, Impressora_Agrupamento, "
                           "Exibe_Preview) VALUES (11, :pc, '', 1)"),
            {{QStringLiteral(":pc"), Platform::computerName()}});
    }
    // Previews left open would remain as top-level widgets after the fixture ends, so they are
    // closed here before the next test starts.
    ~Counter() { closePreviews(); }
    // Every scenario below starts from an open form with the operator already signed in.
    FrmPrincipal &open()
    {
        FrmPrincipal &f = start();
        signIn(QStringLiteral("12"), QStringLiteral("Abc12"));
        return f;
    }
    // Keys and clicks as the window system delivers them.
    void key(Qt::Key k)
    {
        // The form is activated first so that the key, sent to the window rather than to a widget,
        // goes through the same routing by focus as a real key press.
        activate();
        QTest::keyClick(form().windowHandle(), k);
    }
    QPoint centreOf(const char *name)
    {
        auto *w = control<QWidget>(form(), name);
        // The centre is mapped into the form's coordinates because the mouse events below go to
        // the form's window.
        return w->mapTo(&form(), w->rect().center());
    }
    // Emits clicked directly, skipping mouse events, unlike the window-level clicks in
    // clicksDuringTheFinalization.
    void clickPanel() { Q_EMIT control<ClickLabel>(form(), "PnlAguardando")->clicked(); }
    void sale(int seq, double valor = 10)
    {
        Sale s;
        s.sequencia = seq;
        s.valor = valor;
        addSale(s);
    }
    int count(const QString &sql) { return scalar(sql).toInt(); }
    QString label(const char *name) { return control<QLabel>(form(), name)->text(); }
    int status() { return count(QStringLiteral("SELECT Status_Terminal FROM QN_Terminais WHERE Cod_Terminal = 7")); }
    int terminalRows() { return count(QStringLiteral("SELECT COUNT(*) FROM QN_Terminais WHERE Cod_Terminal = 7")); }
    int listed() { return control<QTableView>(form(), "DBGrid1")->model()->rowCount(); }
    QString caption() { return control<ClickLabel>(form(), "PnlAguardando")->text(); }
    bool polling() { return control<QTimer>(form(), "TimerBuscaSeq")->isActive(); }
    bool shown(const char *name) { return control<QWidget>(form(), name)->isVisible(); }
    // The sequences linked to an attendance, newest first as printed.
    QStringList linked(int atendimento)
    {
        QStringList seqs;
        // Ordering by Ordem gives the newest sequence first, as the later checks expect: sales 21
        // then 22 come back as "22", "21".
        const SqlResult r = sql(QStringLiteral("SELECT Sequencia FROM QN_Agrupamento_Sequencias WHERE "
                                               "Ordem_Atendimento = %1 ORDER BY Ordem")
                                    .arg(atendimento));
        for (const auto &row : r.rows)
            seqs << row.value(0).toString();
        return seqs;
    }
    void closePreviews()
    {
        // Only preview dialogs are closed; other top-level widgets, the form among them, stay
        // open.
        for (auto *p : QApplication::topLevelWidgets())
            if (qobject_cast<QPrintPreviewDialog *>(p))
                p->close();
    }
};

// Posts a click at a point of the window once a report's preview shows:
// a click the operator made while the report was being produced.
class ClickWhilePrinting : public QObject {
public:
    // Installed on the whole application so that it sees the Show event of the preview dialog, a
    // widget that exists only during the finalization.
    ClickWhilePrinting(QWindow *window, QPoint at) : m_window(window), m_at(at) { qApp->installEventFilter(this); }
    ~ClickWhilePrinting() override { qApp->removeEventFilter(this); }
    bool posted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // posted limits the click to one press and release, even if more than one preview is
        // shown.
        if (!posted && event->type() == QEvent::Show && qobject_cast<QPrintPreviewDialog *>(watched)) {
            posted = true;
            const QPointF global = m_window->mapToGlobal(m_at);
            // The press and the release are posted rather than sent, so they wait in the queue
            // until control returns to the event loop, as a click made during the work would; the
            // release carries no held buttons.
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                QCoreApplication::postEvent(
                    m_window,
                    new QMouseEvent(type, QPointF(m_at), global, Qt::LeftButton,
                                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier));
        }
        // Returns false so that the Show event still reaches the dialog.
        return false;
    }

private:
    QWindow *m_window;
    QPoint m_at;
};

} // namespace

class CounterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before every test in this class.
    void initTestCase() { Application::setUp(); }

    void saleArrivingBeforeTheClick_isFinalizedNext()
    {
        Counter c;
        FrmPrincipal &form = c.open();
        c.sale(100);
        c.key(Qt::Key_F5);
        c.tick();
        QCOMPARE(c.caption(), QStringLiteral("FINALIZAR SEQUENCIA(S)"));
        // This sale is effectivated after the last tick, so the finalization links only sale 100,
        // which that tick had listed.
        c.sale(101, 25); // effectivated between the last tick and the click
        c.clickPanel();
        c.closePreviews(); // the operator closes the preview
        QCOMPARE(c.linked(1), QStringList{QStringLiteral("100")});
        QCOMPARE(form.report()->report().labels.QRLlbCodAgrupamento, QStringLiteral("1"));
        QCOMPARE(c.listed(), 1); // the refresh after the print finds the new sale
        QVERIFY(c.shown("PnlAcionamento"));
        // Status_Terminal goes back to 0 once the finalization is recorded.
        QCOMPARE(c.status(), 0);

        // The next F5 offers it for finalizing at once, and every tick keeps the offer.
        c.key(Qt::Key_F5);
        // F5 sets the status to 1 and, with sale 101 already waiting, offers finalizing without
        // waiting for a tick.
        QCOMPARE(c.status(), 1);
        QCOMPARE(c.caption(), QStringLiteral("FINALIZAR SEQUENCIA(S)"));
        QCOMPARE(control<ClickLabel>(form, "PnlAguardando")->designColour(), 193);
        c.tick();
        QCOMPARE(c.caption(), QStringLiteral("FINALIZAR SEQUENCIA(S)"));
        // The total counts only sale 101, shown in reais with a comma.
        QCOMPARE(c.label("LblValorTotal"), QStringLiteral("R$ 25,00"));
        c.clickPanel();
        QCOMPARE(c.linked(2), QStringList{QStringLiteral("101")});
        QCOMPARE(c.status(), 0);
        QVERIFY(c.shown("PnlAcionamento"));
        // After the second finalization polling is stopped and no message was shown.
        QVERIFY(!c.polling());
        QVERIFY(c.messages().texts().isEmpty());
    }

    void clicksDuringTheFinalization_areDropped_data()
    {
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("double click on FINALIZAR") << true;
        QTest::newRow("click queued while the report is produced") << false;
    }
    void clicksDuringTheFinalization_areDropped()
    {
        QFETCH(bool, doubleClick);
        Counter c;
        FrmPrincipal &form = c.open();
        c.sale(200);
        c.key(Qt::Key_F5);
        c.tick();
        const QPoint at = c.centreOf("PnlAguardando");
        // "NOVO ATENDIMENTO" takes the same place once the finalization ends.
        QVERIFY(control<QWidget>(form, "PnlAcionamento")
                    ->geometry()
                    .contains(control<QWidget>(form, "PnlAcionamento")->parentWidget()->mapFrom(&form, at)));
        // A double click sends its second click to the same point, where NOVO ATENDIMENTO appears
        // once the finalization ends; the queued case posts the click while the preview is on
        // screen.
        if (doubleClick) {
            QTest::mouseDClick(form.windowHandle(), Qt::LeftButton, {}, at);
        } else {
            ClickWhilePrinting queued(form.windowHandle(), at);
            QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, at);
            QVERIFY(queued.posted);
        }
        // Delivers any click still in the queue before the checks.
        QCoreApplication::processEvents();
        // One attendance, status 0 and no polling show that the second click did not press
        // PnlAcionamento, which sets the status to 1 and starts polling.
        QCOMPARE(c.count(QStringLiteral("SELECT COUNT(*) FROM QN_Atendimento_Agrupado")), 1);
        QCOMPARE(c.linked(1), QStringList{QStringLiteral("200")});
        QCOMPARE(c.status(), 0);
        QVERIFY(!c.polling());
        QVERIFY(c.shown("PnlAcionamento"));
        QVERIFY(!c.shown("PnlAguardando"));
        // The panel answers a new, deliberate click.
        c.closePreviews();
        // After the previews are closed, a new click at the same point starts a new attendance.
        c.activate();
        QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, at);
        QCOMPARE(c.status(), 1);
        QVERIFY(c.polling());
    }

    // Each row focuses a different kind of widget, some on other tabs, since a focused widget may
    // also take the function key; an empty focus clears it.
    void functionKeys_reactOncePerPress_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("tab");
        QTest::newRow("line edit") << "EdtObs"
                                   << "TabPrincipal";
        QTest::newRow("paid amount") << "EdtValorPago"
                                     << "TabPrincipal";
        QTest::newRow("grid") << "DBGrid1"
                              << "TabPrincipal";
        QTest::newRow("check box") << "CBoxAtivaRestaurar"
                                   << "TabPrincipal";
        QTest::newRow("button") << "BitBtn5"
                                << "TabPrincipal";
        QTest::newRow("date picker") << "Dt1"
                                     << "TabAtendimentos";
        QTest::newRow("memo") << "MmLog"
                              << "TabSheet1";
        QTest::newRow("nothing focused") << ""
                                         << "TabPrincipal";
    }
    void functionKeys_reactOncePerPress()
    {
        QFETCH(QString, focus);
        QFETCH(QString, tab);
        Counter c;
        FrmPrincipal &form = c.open();
        control<QTabWidget>(form, "PageControl1")->setTabVisible(3, true);
        control<QTabWidget>(form, "PageControl1")->setCurrentWidget(form.findChild<QWidget *>(tab));
        // The observed store counts statements from here on; a count of 1 per key shows the key
        // was handled once, not once by the widget and once by the form.
        ObservedEngine &store = c.observeStore();
        if (focus.isEmpty()) {
            if (QWidget *w = QApplication::focusWidget())
                w->clearFocus();
            QVERIFY(!QApplication::focusWidget());
        } else {
            auto *w = form.findChild<QWidget *>(focus);
            QVERIFY(w);
            w->setFocus(Qt::OtherFocusReason);
            // QTRY_COMPARE spins the event loop until focus arrives, since the window system may
            // deliver the change later.
            QTRY_COMPARE(QApplication::focusWidget(), w);
        }
        c.key(Qt::Key_F5);
        QCOMPARE(store.count(QStringLiteral("Status_Terminal = 1")), 1);
        QCOMPARE(c.status(), 1);
        c.key(Qt::Key_F6);
        // F6 signs out: one delete of the terminal row and the login panel shown.
        QCOMPARE(store.count(QStringLiteral("Delete From QN_Terminais")), 1);
        QCOMPARE(c.terminalRows(), 0);
        QVERIFY(c.shown("PnlLogin"));

        // F4: the confirmation, and nothing sent until Enter sends one delete.
        QSignalSpy ended(&form, &FrmPrincipal::programEnded);
        // F4 only opens the confirmation and moves focus to BtnConfirmaSaida; the delete count
        // stays at the one from F6.
        c.key(Qt::Key_F4);
        QCOMPARE(QApplication::focusWidget(), control<QPushButton>(form, "BtnConfirmaSaida"));
        QCOMPARE(store.count(QStringLiteral("Delete From QN_Terminais")), 1);
        QCOMPARE(ended.count(), 0);
        // Return on the focused confirmation sends the second delete and ends the program once.
        c.key(Qt::Key_Return);
        QCOMPARE(store.count(QStringLiteral("Delete From QN_Terminais")), 2);
        QCOMPARE(ended.count(), 1);
        QVERIFY(c.messages().texts().isEmpty());
    }

    void storeLinkBroken_isReopened()
    {
        Counter c;
        FrmPrincipal &form = c.open();
        ObservedEngine &store = c.observeStore();
        c.sale(300);
        c.key(Qt::Key_F5);

        // Dropped under the program: the tick's read reconnects and runs once more.
        store.dropLinkNow();
        // The tick's read fails on the dropped link, the store is opened again (two opens in all)
        // and the read runs once more, so the sale is still listed and polling goes on.
        c.tick();
        QCOMPARE(c.listed(), 1);
        QCOMPARE(store.opens(), 2);
        QVERIFY(c.polling());
        QVERIFY2(c.label("StatusBar1").startsWith(QStringLiteral("Reconectado")), qPrintable(c.label("StatusBar1")));
        QVERIFY(control<QPlainTextEdit>(form, "MmLog")->toPlainText().contains(QStringLiteral("conexão")));

        // The store's file gone: one reopen per statement, never an empty new file.
        store.dropLinkNow();
        // With the file renamed away, reopening must not create an empty store at the same path,
        // checked by the path staying absent.
        QVERIFY(QFile::rename(c.storePath(), c.storePath() + QStringLiteral(".away")));
        c.tick();
        // The tick's statement caused one more open and one message; the failed poll then stops
        // polling.
        QCOMPARE(store.opens(), 3);
        QVERIFY(!QFile::exists(c.storePath()));
        QCOMPARE(c.messages().texts().size(), 1);
        QVERIFY(!c.polling()); // a failed poll stops, as ever
        QVERIFY2(c.label("StatusBar1").startsWith(QStringLiteral("Sem conexão")), qPrintable(c.label("StatusBar1")));

        // Back: F5 resumes, the next tick lists the sale again.
        QVERIFY(QFile::rename(c.storePath() + QStringLiteral(".away"), c.storePath()));
        c.messages().clear();
        // With the file back, F5 opens the store again (four opens) and restarts polling.
        c.key(Qt::Key_F5);
        QCOMPARE(store.opens(), 4);
        QVERIFY(c.polling());
        c.tick();
        QCOMPARE(c.listed(), 1);
        QCOMPARE(c.status(), 1);

        // Closing after another drop removes the row.
        store.dropLinkNow();
        QSignalSpy ended(&form, &FrmPrincipal::programEnded);
        c.key(Qt::Key_F4);
        c.key(Qt::Key_Return);
        QCOMPARE(ended.count(), 1);
        QCOMPARE(c.terminalRows(), 0);
        QVERIFY(c.messages().texts().isEmpty());
    }

    void linkBrokenInsideTheFinalization_recordsNothing()
    {
        Counter c;
        c.open();
        ObservedEngine &store = c.observeStore();
        c.sale(21);
        c.sale(22);
        c.key(Qt::Key_F5);
        c.tick();
        // The link drops just before the sequence insert, after the attendance insert and the
        // update of Movimento were sent; the zero counts below show none of the three was left in
        // the store.
        store.dropLinkBefore(QStringLiteral("INSERT INTO QN_Agrupamento_Sequencias"));
        c.clickPanel();
        QCOMPARE(c.messages().texts().size(), 1);
        QVERIFY2(c.messages().texts().first().contains(QStringLiteral("nada dela foi gravado")),
                 qPrintable(c.messages().texts().first()));
        QCOMPARE(c.count(QStringLiteral("SELECT COUNT(*) FROM QN_Atendimento_Agrupado")), 0);
        QCOMPARE(c.count(QStringLiteral("SELECT COUNT(*) FROM QN_Agrupamento_Sequencias")), 0);
        QCOMPARE(c.count(QStringLiteral("SELECT COUNT(*) FROM Movimento WHERE Ordem_Vendedor2 <> 0")), 0);
        // Nothing of it was sent again.
        QCOMPARE(store.count(QStringLiteral("INSERT INTO QN_Atendimento_Agrupado")), 1);
        QCOMPARE(store.count(QStringLiteral("Update Movimento")), 1);
        QCOMPARE(store.count(QStringLiteral("INSERT INTO QN_Agrupamento_Sequencias")), 1);

        // Still listed and offered: the next click records it on a new connection.
        QCOMPARE(c.caption(), QStringLiteral("FINALIZAR SEQUENCIA(S)"));
        QVERIFY(c.shown("PnlAguardando"));
        c.messages().clear();
        // The panel still offers finalizing; this click records it on a new connection, again as
        // attendance 1 since the failed one left nothing.
        c.clickPanel();
        QCOMPARE(c.linked(1), (QStringList{QStringLiteral("22"), QStringLiteral("21")}));
        QVERIFY(c.messages().texts().isEmpty());
    }

    void windowSystemClose_asksFirst()
    {
        Counter c;
        FrmPrincipal &form = c.open();
        c.sale(400);
        c.key(Qt::Key_F5);
        c.tick();
        QSignalSpy ended(&form, &FrmPrincipal::programEnded);
        // close() returning false means the close was refused: the window stays, the confirmation
        // panel shows and the terminal keeps status 1.
        QVERIFY(!form.windowHandle()->close()); // Alt+F4, the taskbar's close
        QVERIFY(form.isVisible());
        QVERIFY(c.shown("PnlConfirmaFechamento"));
        QCOMPARE(c.status(), 1);
        QCOMPARE(ended.count(), 0);
        // Return confirms the close, ending the program and removing the terminal row.
        c.key(Qt::Key_Return);
        QCOMPARE(ended.count(), 1);
        QCOMPARE(c.terminalRows(), 0);
    }

    void terminationSignal_closesWithoutAsking()
    {
        Counter c;
        FrmPrincipal &form = c.open();
        QCOMPARE(c.terminalRows(), 1);
        QSignalSpy ended(&form, &FrmPrincipal::programEnded);
        ::raise(SIGTERM);
        // QTRY_COMPARE runs the event loop until programEnded arrives; the signal skips the
        // confirmation panel yet still deletes the terminal row.
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(c.terminalRows(), 0);
        QVERIFY(!c.shown("PnlConfirmaFechamento"));
        QVERIFY(c.messages().texts().isEmpty());
    }

    void signOut_leavesAFreeTerminal_andF5WaitsForAnOperator()
    {
        Counter c;
        FrmPrincipal &form = c.open();
        c.sale(500, 42.3);
        c.key(Qt::Key_F5);
        QTest::keyClicks(control<QLineEdit>(form, "EdtValorPago"), QStringLiteral("40"));
        c.tick();
        // The change is paid minus total: 40 - 42.30 = -2.30, shown as -R$ 2,30.
        QCOMPARE(c.label("LblTroco"), QStringLiteral("-R$ 2,30"));
        // Signing out resets the totals to "0", clears the change and the paid amount, brings back
        // PnlAcionamento with its waiting caption and leaves finalize mode.
        c.key(Qt::Key_F6);
        for (const char *name : {"LblValorTotal", "LblTotalItens", "LblPesoTotal"})
            QCOMPARE(c.label(name), QStringLiteral("0"));
        QCOMPARE(c.label("LblTroco"), QString());
        QCOMPARE(control<QLineEdit>(form, "EdtValorPago")->text(), QString());
        QVERIFY(control<QWidget>(form, "PnlAcionamento")->isVisibleTo(&form));
        QVERIFY(!control<QWidget>(form, "PnlAguardando")->isVisibleTo(&form));
        QCOMPARE(c.caption(), QStringLiteral("AGUARDANDO / CANCELAR"));
        QVERIFY(!form.session().Modo_Finalizar);

        // No operator: F5 sends nothing and starts nothing.
        ObservedEngine &store = c.observeStore();
        // With no operator signed in, F5 sends no status update, starts no polling and leaves the
        // panels as they were.
        c.key(Qt::Key_F5);
        QCOMPARE(store.count(QStringLiteral("Status_Terminal")), 0);
        QVERIFY(!c.polling());
        QVERIFY(control<QWidget>(form, "PnlAcionamento")->isVisibleTo(&form));
        QVERIFY(!control<QWidget>(form, "ImgLaranja")->isVisibleTo(&form));
        QVERIFY(c.messages().texts().isEmpty());
    }

    void statusText_keepsItsRightEdge_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wraps");
        QTest::newRow("short") << "Conectado" << false;
        QTest::newRow("store failure") << "Erro ao conectar ao sql server!" << false;
        QTest::newRow("longer than the window")
            << "Erro ao conectar aos parametros local! O arquivo não pôde ser aberto nesta pasta de dados" << true;
    }
    void statusText_keepsItsRightEdge()
    {
        QFETCH(QString, text);
        QFETCH(bool, wraps);
        QWidget window;
        window.resize(320, 100);
        QLabel *label = FormBuilder::label(&window, "LblStatus", 235, 16, QStringLiteral("CONECTADO"), true);
        const int right = label->geometry().right();
        // Keeps the right edge where it was: the arguments are the exclusive right edge and the
        // widest width that keeps the left edge at 16 or more.
        FormBuilder::keepRightEdge(label, text, right + 1, right + 1 - 16);
        QCOMPARE(label->geometry().right(), right);
        QVERIFY(label->geometry().left() >= 16);
        // A text wider than that width wraps, which shows as a height above one line plus 2
        // pixels.
        QCOMPARE(label->height() > QFontMetrics(label->font()).height() + 2, wraps);
        QCOMPARE(label->text(), text);
    }

    void qtDialogs_speakPortuguese()
    {
        QPrintPreviewDialog preview;
        QVERIFY2(preview.windowTitle() != QLatin1String("Print Preview"), qPrintable(preview.windowTitle()));
        // The title must match Qt's own translation of "Print Preview" and differ from the English
        // text, so a Portuguese translator is in place after initTestCase.
        QCOMPARE(QCoreApplication::translate("QPrintPreviewDialog", "Print Preview"), preview.windowTitle());
    }
};

QTEST_MAIN(CounterTest)
#include "tst_counter.moc"
