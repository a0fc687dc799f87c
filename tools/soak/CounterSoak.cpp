/*
 * Plays a counter session against the demo store: the main window is driven only with synthesized
 * keys and clicks, while a second StoreConnection writes new sales as the ERP would. run builds
 * everything in order (message answerer, writer connection, branch and seller ordens, the window
 * with its DM and Form2, then the window's own connection wrapped in an ObservedEngine), signs in
 * and plays the rounds. Each round finalizes the listed sales and compares the store's attendance
 * rows with the grid and the printed label; outages and sign-outs are interleaved by round number.
 * Every failed expectation goes through check into m_problems, which run returns.
 */
#include "CounterSoak.h"

#include "DemoSeed.h"
#include "salewriter/SaleWriter.h"
#include "support/ObservedEngine.h"
#include "support/TestEnv.h"

#include "app/FrmPrincipal.h"
#include "maintenance/Form2.h"
#include "printing/ReportProducer.h"
#include "session/DM.h"
#include "storage/AppSettings.h"
#include "storage/DbError.h"
#include "storage/EmbeddedEngine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QTableView>
#include <QTest>
#include <QTextStream>
#include <QTimer>

namespace {

constexpr int kTerminal = 1;  // the demo's parameters file
constexpr int kTickMs = 9000; // three polls

// One stream on stdout is shared by every report line and flushed after each, so progress shows
// while the soak runs.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

} // namespace

CounterSoak::CounterSoak(const QString &storePath, int rounds) : m_storePath(storePath), m_rounds(rounds) {}

CounterSoak::~CounterSoak() = default;

// A failed check is recorded and printed at once but does not stop the soak; run ends its loop
// once ten problems are recorded.
void CounterSoak::check(bool ok, const QString &what)
{
    if (ok)
        return;
    m_problems << what;
    out() << "  ! " << what << '\n';
    out().flush();
}

// The condition is tested before any wait, so one already true returns at once. Each 50 ms qWait
// processes events, letting the window's timers and polls run between tests; false means ms passed
// without the condition holding.
bool CounterSoak::waitFor(const std::function<bool()> &condition, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        QTest::qWait(50);
    }
    return true;
}

// Visible print previews are closed and processEvents lets the closes take effect, before key
// brings the main window to the front.
void CounterSoak::closePreviews()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QPrintPreviewDialog *>(w) && w->isVisible())
            w->close();
    QCoreApplication::processEvents();
}

// The operator brings the window back to the front before each key.
void CounterSoak::key(int k)
{
    closePreviews();
    // A window that cannot be activated within 3 s is recorded as a problem, but the key is still
    // sent.
    if (QApplication::activeWindow() != m_form.get()) {
        m_form->activateWindow();
        if (!QTest::qWaitForWindowActive(m_form.get(), 3000))
            check(false, QStringLiteral("the window could not be brought to the front"));
    }
    QTest::keyClick(m_form->windowHandle(), Qt::Key(k));
}

void CounterSoak::click(const char *panel, bool doubleClick)
{
    auto *w = control<QWidget>(*m_form, panel);
    check(w->isVisible(), QStringLiteral("%1 is not there to click").arg(QLatin1String(panel)));
    // The click lands on the panel's centre, mapped to form coordinates because the events go to
    // the form's window handle; it is sent even when the panel is hidden, after that problem is
    // recorded.
    const QPoint at = w->mapTo(m_form.get(), w->rect().center());
    if (doubleClick)
        QTest::mouseDClick(m_form->windowHandle(), Qt::LeftButton, {}, at);
    else
        QTest::mouseClick(m_form->windowHandle(), Qt::LeftButton, {}, at);
}

void CounterSoak::signIn()
{
    key(Qt::Key_F3); // nothing happens on the sign-in panel; the focus stays
    auto *code = control<QLineEdit>(*m_form, "EdtCodUsuario");
    code->setFocus();
    // The seller code from DemoSeed goes into the code field and Return moves on; then the
    // password field gets its text and its own Return.
    QTest::keyClicks(code, QString::number(DemoSeed::kCodVendedora));
    QTest::keyClick(code, Qt::Key_Return);
    QTest::keyClicks(control<QLineEdit>(*m_form, "EdtSenha"), QStringLiteral("2468"));
    QTest::keyClick(control<QLineEdit>(*m_form, "EdtSenha"), Qt::Key_Return);
    check(!control<QWidget>(*m_form, "PnlLogin")->isVisible(), QStringLiteral("sign-in refused"));
}

void CounterSoak::addSales(int count)
{
    SaleWriter writer(*m_writer);
    for (int i = 0; i < count; ++i) {
        Sale sale;
        sale.ordemFilial = m_ordemFilial;
        sale.ordemVendedor = m_ordemVendedor;
        sale.ordemCliFor = DemoSeed::customerOrdens().first();
        // Numbers come through the writer's connection, so each sale takes the branch's next
        // Sequencia as the store sees it at that moment.
        sale.sequencia = writer.nextSequencia(m_ordemFilial);
        sale.efetivadoEm = QDateTime::currentDateTime();
        sale.data = sale.efetivadoEm;
        // Sale i takes price-list entry i modulo the list's size and quantity 1 + i: a count of 3
        // writes quantities 1, 2 and 3. Other fields keep Sale's defaults, so each sale is
        // effectivated and gets a financial account.
        const auto price = DemoSeed::priceList().at(i % DemoSeed::priceList().size());
        sale.linhas.append({price.first, double(1 + i), price.second});
        writer.write(sale);
    }
}

QStringList CounterSoak::listed() const
{
    QStringList seqs;
    const auto *model = control<QTableView>(*m_form, "DBGrid1")->model();
    // Column 0 of the grid's rows, as text, in displayed order; round compares this list with
    // linked(), so the order matters.
    for (int row = 0; row < model->rowCount(); ++row)
        seqs << model->index(row, 0).data().toString();
    return seqs;
}

QStringList CounterSoak::linked(int atendimento)
{
    QStringList seqs;
    const SqlResult r = m_writer->execute(QStringLiteral("Select Sequencia From QN_Agrupamento_Sequencias Where "
                                                         "Ordem_Atendimento = %1 And Cod_Filial = %2 Order By Ordem")
                                              .arg(atendimento)
                                              .arg(DemoSeed::kCodFilial));
    for (const auto &row : r.rows)
        seqs << row.value(0).toString();
    return seqs;
}

int CounterSoak::scalar(const QString &sql)
{
    const SqlResult r = m_writer->execute(sql);
    // No rows reads as 0, so a check expecting a status of 0 also passes when the terminal row is
    // missing.
    return r.rows.isEmpty() ? 0 : r.rows.first().value(0).toInt();
}

void CounterSoak::round(int n)
{
    auto caption = [this] { return control<QLabel>(*m_form, "PnlAguardando")->text(); };
    const QString finalizar = QStringLiteral("FINALIZAR SEQUENCIA(S)");
    // Sales still listed from before mean F5 must show FINALIZAR at once, without waiting for a
    // poll.
    const bool leftOver = !listed().isEmpty();
    // Rounds add 1, 2 and 3 sales in turn: n = 4 adds 2.
    addSales(1 + n % 3);
    key(Qt::Key_F5);
    check(scalar(QStringLiteral("Select Status_Terminal From QN_Terminais Where Cod_Terminal = %1").arg(kTerminal))
              == 1,
          QStringLiteral("round %1: F5 left the terminal free").arg(n));
    if (leftOver)
        check(caption() == finalizar,
              QStringLiteral("round %1: sales listed but F5 shows \"%2\"").arg(n).arg(caption()));
    // Waits up to kTickMs for the visible panel to show FINALIZAR with at least the sales just
    // added listed.
    if (!waitFor(
            [&] {
                return caption() == finalizar && control<QWidget>(*m_form, "PnlAguardando")->isVisible()
                       && listed().size() >= 1 + n % 3;
            },
            kTickMs)) {
        check(false, QStringLiteral("round %1: the sales never showed under FINALIZAR").arg(n));
        return;
    }
    // The grid is not polled again before shown is read, so the check against linked() expects
    // this late sale to be left out of the attendance.
    if (n % 3 == 1) {
        addSales(1); // effectivated between the last poll and the click
        ++m_stats.salesBeforeClick;
    }
    if (n % 3 == 2) {
        // Effectivated while the finalization runs (at its first yield).
        QTimer::singleShot(0, [this] {
            addSales(1);
            ++m_stats.salesWhileFinalizing;
        });
    }
    const QStringList shown = listed();
    const int before = scalar(QStringLiteral("Select Count(*) From QN_Atendimento_Agrupado"));
    // Odd rounds double-click; the count of attendances must still grow by exactly one.
    const bool twice = n % 2 == 1;
    click("PnlAguardando", twice);
    m_stats.doubleClicks += twice ? 1 : 0;
    QCoreApplication::processEvents();
    closePreviews();
    ++m_stats.finalizations;

    const int after = scalar(QStringLiteral("Select Count(*) From QN_Atendimento_Agrupado"));
    check(after == before + 1,
          QStringLiteral("round %1: %2 attendances recorded for one finalization").arg(n).arg(after - before));
    // The branch's newest attendance is taken as the one just recorded; its number must equal the
    // printed label and its linked sequences the list shown before the click.
    const int numero =
        scalar(QStringLiteral("Select Top 1 Atendimento From QN_Atendimento_Agrupado Where Cod_Filial = %1 "
                              "Order By Ordem Desc")
                   .arg(DemoSeed::kCodFilial));
    check(m_form->report()->report().labels.QRLlbCodAgrupamento == QString::number(numero),
          QStringLiteral("round %1: printed attendance %2, recorded %3")
              .arg(n)
              .arg(m_form->report()->report().labels.QRLlbCodAgrupamento)
              .arg(numero));
    check(linked(numero) == shown, QStringLiteral("round %1: printed %2, linked %3")
                                       .arg(n)
                                       .arg(shown.join(QLatin1Char(',')))
                                       .arg(linked(numero).join(QLatin1Char(','))));
    // After finalizing, the terminal must be free, the poll timer stopped and the NOVO ATENDIMENTO
    // panel visible.
    check(scalar(QStringLiteral("Select Status_Terminal From QN_Terminais Where Cod_Terminal = %1").arg(kTerminal))
              == 0,
          QStringLiteral("round %1: terminal busy after the finalization").arg(n));
    check(!control<QTimer>(*m_form, "TimerBuscaSeq")->isActive(), QStringLiteral("round %1: still polling").arg(n));
    check(control<QWidget>(*m_form, "PnlAcionamento")->isVisible(),
          QStringLiteral("round %1: \"NOVO ATENDIMENTO\" not shown").arg(n));
    out() << QStringLiteral("round %1: attendance %2 with %3 sequence(s)%4\n")
                 .arg(n)
                 .arg(numero)
                 .arg(shown.size())
                 .arg(twice ? QStringLiteral(", double click") : QString());
    out().flush();
}

void CounterSoak::outage(int n)
{
    auto status = [this] { return control<QLabel>(*m_form, "StatusBar1")->text(); };
    // F5 starts the wait, then the window's link is cut and the store file renamed away, so
    // reconnecting cannot find it.
    key(Qt::Key_F5);
    m_engine->dropLinkNow();
    QFile::rename(m_storePath, m_storePath + QStringLiteral(".away"));
    ++m_stats.outages;
    check(
        waitFor([&] { return status().startsWith(QStringLiteral("Sem conexão")); }, kTickMs),
        QStringLiteral("outage %1: the status bar never said the store is out of reach (\"%2\")").arg(n).arg(status()));
    // Reconnecting must not create a new empty file at the store's path.
    check(!QFile::exists(m_storePath), QStringLiteral("outage %1: an empty store was created").arg(n));
    QTest::qWait(500);
    QFile::rename(m_storePath + QStringLiteral(".away"), m_storePath);
    // The poll stopped with its message; F5 is the visible way on.
    key(Qt::Key_F5);
    // Success is the status bar turning, within kTickMs, to a text starting with Reconectado.
    const bool back = waitFor([&] { return status().startsWith(QStringLiteral("Reconectado")); }, kTickMs);
    check(back, QStringLiteral("outage %1: no reconnection (\"%2\")").arg(n).arg(status()));
    m_stats.reconnections += back ? 1 : 0;
    // The first message caught during the outage is logged, then all are cleared, so run's final
    // check sees only messages outside outages.
    out() << QStringLiteral("outage %1: %2, then \"%3\"\n").arg(n).arg(m_messages->texts().value(0)).arg(status());
    m_messages->clear();
}

QStringList CounterSoak::run()
{
    m_messages = std::make_unique<ModalAnswerer>();
    // This connection is the ERP's side, separate from the window's own, and stays open for the
    // whole run.
    m_writer = std::make_unique<StoreConnection>(std::make_unique<EmbeddedEngine>(m_storePath, 30000));
    m_writer->open();
    m_ordemFilial = scalar(QStringLiteral("Select Ordem From Filiais Where Codigo = %1").arg(DemoSeed::kCodFilial));
    m_ordemVendedor =
        scalar(QStringLiteral("Select Ordem From Funcionarios Where Codigo = %1").arg(DemoSeed::kCodVendedora));

    const AppSettings settings = AppSettings::loadDefault();
    m_form = std::make_unique<FrmPrincipal>(settings);
    m_dm = std::make_unique<DM>();
    m_form2 = std::make_unique<Form2>();
    m_form->attach(m_dm.get(), m_form2.get());
    m_form->show();
    QTest::qWaitForWindowExposed(m_form.get(), 5000);

    // The window's own connection, observed so that the link can be cut.
    auto engine =
        std::make_unique<ObservedEngine>(std::make_unique<EmbeddedEngine>(m_storePath, settings.busyTimeoutMs));
    // The raw pointer is kept for dropLinkNow; ownership passes to UniConnection1.
    m_engine = engine.get();
    m_dm->UniConnection1.setEngine(std::move(engine));
    m_dm->UniConnection1.open();

    signIn();
    // Outages come before rounds 3, 8, 13 and so on; sign-outs follow rounds 2, 6, 10 and so on.
    for (int n = 0; n < m_rounds && m_problems.size() < 10; ++n) {
        if (n % 5 == 3)
            outage(n);
        round(n);
        if (n % 4 == 2) {
            key(Qt::Key_F6);
            ++m_stats.signOuts;
            check(control<QWidget>(*m_form, "PnlLogin")->isVisible(), QStringLiteral("sign-out refused"));
            // Signing out must delete the terminal row and reset the total shown to 0.
            check(scalar(QStringLiteral("Select Count(*) From QN_Terminais Where Cod_Terminal = %1").arg(kTerminal))
                      == 0,
                  QStringLiteral("sign-out left the terminal row"));
            check(control<QLabel>(*m_form, "LblValorTotal")->text() == QLatin1String("0"),
                  QStringLiteral("sign-out left the totals"));
            key(Qt::Key_F5); // nobody signed in: nothing happens
            check(!control<QTimer>(*m_form, "TimerBuscaSeq")->isActive(),
                  QStringLiteral("F5 without an operator polls"));
            signIn();
        }
    }
    check(m_messages->texts().isEmpty(),
          QStringLiteral("unexpected messages: %1").arg(m_messages->texts().join(QStringLiteral(" | "))));

    // Closing: F4, Enter; the terminal row goes.
    key(Qt::Key_F4);
    key(Qt::Key_Return);
    // F4 then Return must both request the end and remove the terminal row.
    check(m_form->endRequested(), QStringLiteral("closing did not end the program"));
    check(scalar(QStringLiteral("Select Count(*) From QN_Terminais Where Cod_Terminal = %1").arg(kTerminal)) == 0,
          QStringLiteral("closing left the terminal row"));

    out() << QStringLiteral("\n%1 finalizations (%2 by double click), %3 sales effectivated between poll and click, "
                            "%4 while finalizing, %5 sign-outs, %6 outages, %7 reconnections\n")
                 .arg(m_stats.finalizations)
                 .arg(m_stats.doubleClicks)
                 .arg(m_stats.salesBeforeClick)
                 .arg(m_stats.salesWhileFinalizing)
                 .arg(m_stats.signOuts)
                 .arg(m_stats.outages)
                 .arg(m_stats.reconnections);
    out().flush();
    // Form2 and the window go before the DM they were attached to.
    m_form2.reset();
    m_form.reset();
    m_dm.reset();
    return m_problems;
}
