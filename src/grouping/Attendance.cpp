#include "Attendance.h"

#include "AttendanceRecorder.h"
#include "AttendanceRules.h"
#include "GroupingSql.h"
#include "PendingReport.h"
#include "PrincipalTab.h"
#include "SequenceListModel.h"
#include "printing/Masks.h"
#include "printing/ReportProducer.h"
#include "session/DM.h"
#include "session/ReportSetup.h"
#include "session/SessaoTerminal.h"
#include "storage/DbError.h"
#include "ui/FormBuilder.h"
#include "ui/Guard.h"
#include "ui/Messages.h"
#include "ui/Reactions.h"
#include "ui/Widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QTimer>

namespace {

void paintShape(QFrame *shape, const QColor &fill)
{
    QPalette p = shape->palette();
    p.setColor(QPalette::Window, fill);
    shape->setPalette(p);
}

void fontColour(QLabel *label, const QColor &colour)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

} // namespace

Attendance::Attendance(SessaoTerminal &sessao, DM &dm, PrincipalTab &tab, Hooks hooks)
    : QObject(tab.TabPrincipal), m_sessao(sessao), m_dm(dm), m_tab(tab), m_hooks(std::move(hooks)),
      m_list(dm.UniConnection1), m_timer(new QTimer(this))
{
    m_timer->setObjectName(QStringLiteral("TimerBuscaSeq"));
    m_timer->setInterval(3000);
    // A tick while another reaction runs is dropped: the timer ticks again.
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_hooks.reactions->run(
            QStringLiteral("TimerBuscaSeqTimer"), [this] { return TimerBuscaSeqTimer(); }, Reactions::WhenBusy::Drop);
    });
    m_model = new SequenceListModel(this);
    m_tab.DBGrid1->setModel(m_model);
    m_tab.DBGrid1->setColumnWidth(0, 80);
    m_tab.DBGrid1->setColumnWidth(2, 70);
    // Digits and the decimal comma only, typed or pasted.
    m_tab.EdtValorPago->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,]*")), m_tab.EdtValorPago));
    m_tab.ShapeTroco->setAutoFillBackground(true);
    resetTotalsDisplay();
    m_tab.LblTroco->clear();
}

void Attendance::stop() { m_timer->stop(); }

void Attendance::signedOut()
{
    m_timer->stop();
    m_lampBusy = false;
    showLamp();
    m_tab.PnlAcionamento->setText(QStringLiteral("NOVO ATENDIMENTO ( F5 )"));
    m_tab.LblAvisoPnlAcionamento->setText(QStringLiteral("TERMINAL LIVRE !"));
    m_tab.PnlAcionamento->setDesignColour(DesignColour::Green);
    clearList();
    // Nothing of this operator's attendance is left for the next one.
    m_sessao.Modo_Finalizar = false;
    m_sessao.Ultima_Qtde_Sequencias = 0;
    showWaitingPanel(false);
    showFreeTerminal();
    const QColor background = m_hooks.window ? m_hooks.window->palette().color(QPalette::Window) : Qt::white;
    paintShape(m_tab.ShapeTroco, background);
    fontColour(m_tab.LblTroco, Qt::black);
}

void Attendance::clearList()
{
    m_list.close();
    m_list.clearSql();
    m_listFilial.clear();
    m_listOperador.clear();
    m_model->clear();
}

void Attendance::buildList()
{
    m_listFilial = m_sessao.Filial.Ordem;
    m_listOperador = m_hooks.operatorCode();
    m_list.close();
    m_list.clearSql();
    m_list.addSql(GroupingSql::polling(m_listFilial, m_listOperador));
}

// A tick sends the poll to the store and returns to the event loop: the
// window goes on while the store answers, and the tick resumes with it.
QCoro::Task<> Attendance::TimerBuscaSeqTimer()
{
    m_pollRunning = true;
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_pollRunning};
    m_timer->stop();
    m_lampBusy = true;
    showLamp();

    const bool sameOwner = m_listFilial == m_sessao.Filial.Ordem && m_listOperador == m_hooks.operatorCode();
    const bool refreshing = m_list.isOpen() && !m_list.isEmpty() && sameOwner;
    try {
        if (refreshing) {
            co_await m_list.refreshTask();
        } else {
            m_tab.LblValorTotal->setText(QStringLiteral("0"));
            m_tab.LblTotalItens->setText(QStringLiteral("0"));
            buildList();
            co_await m_list.openTask();
        }
    } catch (...) {
        pollFailed();
        throw;
    }
    showPoll(refreshing);
}

// An error ends the tick where it arose: the timer stays off and the busy
// picture on. Nothing of the list it could not read stays on screen, and the
// panel cancels on a click; F5 polls again.
void Attendance::pollFailed()
{
    clearList();
    resetTotalsDisplay();
    leaveFinalizationMode();
    m_tab.PnlAguardando->show();
}

void Attendance::showPoll(bool refreshing)
{
    m_model->setRows(m_list.result());
    if (refreshing) {
        Atualiza_Totais();
    } else {
        if (!m_list.isEmpty())
            Atualiza_Totais();
        m_tab.PnlAguardando->show();
        m_tab.PnlAcionamento->hide();
    }
    // The mode follows the list: a sale that arrived after the last
    // finalization is offered for finalizing too.
    if (!m_list.isEmpty())
        enterFinalizationMode();
    m_timer->start();
    m_lampBusy = false;
    showLamp();
}

void Attendance::showBusyOverlay(bool busy)
{
    m_overlay = busy;
    showLamp();
}

void Attendance::showLamp()
{
    const bool busy = m_overlay || m_lampBusy;
    m_tab.ImgVerde->setVisible(!busy);
    m_tab.ImgLaranja->setVisible(busy);
}

void Attendance::Atualiza_Totais()
{
    AttendanceRules::Totals t;
    m_list.first();
    do {
        t.valor += m_list.number(QStringLiteral("Preco_Final_Somado"));
        t.qtde += m_list.number(QStringLiteral("Qtde_Total_Prod"));
        t.peso += m_list.number(QStringLiteral("Peso_Final"));
        m_list.next();
    } while (!m_list.eof());
    showTotals(t.valor, t.qtde, t.peso);
    showChange(t.valor);

    if (AttendanceRules::restoreOnGrowth(m_list.recordCount(), m_sessao.Ultima_Qtde_Sequencias,
                                         m_tab.CBoxAtivaRestaurar->isChecked())
        && m_hooks.restoreWindow)
        m_hooks.restoreWindow();
}

void Attendance::showTotals(double valor, double qtde, double peso)
{
    m_tab.LblValorTotal->setText(formatMask(valor, QStringLiteral("R$ ###,##0.00")));
    m_tab.LblTotalItens->setText(AttendanceRules::quantityText(qtde));
    m_tab.LblPesoTotal->setText(formatMask(peso, QStringLiteral("###,##0.00")));
}

void Attendance::showChange(double valor)
{
    const auto change = AttendanceRules::change(m_tab.EdtValorPago->text(), valor);
    const bool alert = change.look == AttendanceRules::Change::Look::Alert;
    const QColor background = m_hooks.window ? m_hooks.window->palette().color(QPalette::Window) : Qt::white;
    paintShape(m_tab.ShapeTroco, alert ? designColour(DesignColour::Red) : background);
    fontColour(m_tab.LblTroco, alert ? Qt::white : Qt::black);
    m_tab.LblTroco->setText(change.text);
}

void Attendance::showWaitingPanel(bool modoFinalizar)
{
    const auto look = AttendanceRules::waitingPanel(modoFinalizar);
    m_tab.PnlAguardando->setText(look.caption);
    m_tab.Label31->setText(look.notice);
    m_tab.PnlAguardando->setDesignColour(look.colour);
}

void Attendance::enterFinalizationMode()
{
    m_sessao.Modo_Finalizar = true;
    showWaitingPanel(true);
}

void Attendance::showFreeTerminal()
{
    m_tab.PnlAcionamento->show();
    m_tab.PnlAguardando->hide();
    m_tab.EdtValorPago->clear();
    m_tab.LblTroco->clear();
    m_tab.LblValorTotal->setText(QStringLiteral("0"));
    m_tab.LblTotalItens->setText(QStringLiteral("0"));
    m_tab.LblPesoTotal->setText(QStringLiteral("0"));
}

void Attendance::resetTotalsDisplay()
{
    const QColor background = m_hooks.window ? m_hooks.window->palette().color(QPalette::Window) : Qt::white;
    m_tab.EdtValorPago->clear();
    m_tab.LblValorTotal->setText(QStringLiteral("0"));
    m_tab.LblTotalItens->setText(QStringLiteral("0"));
    m_tab.LblPesoTotal->setText(QStringLiteral("0"));
    m_tab.LblTroco->setText(QStringLiteral("0"));
    paintShape(m_tab.ShapeTroco, background);
    fontColour(m_tab.LblTroco, Qt::black);
}

QCoro::Task<> Attendance::setTerminalStatus(int status)
{
    try {
        DbQuery &q = m_dm.UniQuery1;
        q.close();
        q.clearSql();
        q.addSql(GroupingSql::terminalStatus(status, m_sessao.Cod_Terminal, m_sessao.Cod_Filial));
        q.bind(QStringLiteral(":instancia"), m_sessao.Instancia_Terminal);
        co_await q.executeTask();
    } catch (const DbError &e) {
        if (m_hooks.log)
            m_hooks.log(e.message());
    }
}

QCoro::Task<> Attendance::PnlAcionamentoClick()
{
    // The finalization works on its own snapshot; an opening now would only
    // restart polling under it.
    // No operator, no attendance: the poll would have no one to look for.
    if (m_finalizing || (m_hooks.signedIn && !m_hooks.signedIn()))
        co_return;
    m_tab.PnlAcionamento->hide();
    m_tab.PnlAguardando->show();
    // The caption says what a click will do with what is listed.
    if (!m_list.isEmpty())
        enterFinalizationMode();
    co_await setTerminalStatus(1);
    m_timer->start();
}

QCoro::Task<> Attendance::PnlAguardandoClick()
{
    if (m_finalizing)
        co_return;
    m_timer->stop();
    co_await setTerminalStatus(0);
    switch (AttendanceRules::panelClick(m_sessao.Modo_Finalizar, !m_list.isEmpty())) {
    case AttendanceRules::PanelClick::Cancel:
        showFreeTerminal();
        co_return;
    case AttendanceRules::PanelClick::Nothing:
        co_return;
    case AttendanceRules::PanelClick::Finalize:
        co_await finalize();
        co_return;
    }
}

QCoro::Task<> Attendance::panelClicked(bool acionamento)
{
    if (m_staleClicks)
        co_return;
    if (acionamento)
        co_await PnlAcionamentoClick();
    else
        co_await PnlAguardandoClick();
}

QCoro::Task<> Attendance::BtnZeraSequenciasClick()
{
    DbQuery &q = m_dm.UniQuery2;
    q.close();
    q.clearSql();
    q.addSql(GroupingSql::zerar(m_sessao.Filial.Ordem, m_sessao.Operador.Ordem));
    co_await q.executeTask();
}

QCoro::Task<> Attendance::finalize()
{
    m_finalizing = true;
    struct Done {
        Attendance &a;
        ~Done()
        {
            a.m_finalizing = false;
            // Clicks already queued when it ends go by before the panels answer again.
            a.m_staleClicks = true;
            QTimer::singleShot(0, &a, [&a = a] { a.m_staleClicks = false; });
        }
    } done{*this};

    // Taken before the first wait: what the operator types meanwhile does
    // not change what the finalization records.
    Snapshot snapshot;
    for (m_list.first(); !m_list.eof(); m_list.next())
        snapshot.sequences << m_list.text(QStringLiteral("Sequencia"));
    snapshot.operador = m_hooks.operatorCode();
    snapshot.operadorNome = m_hooks.operatorName();
    snapshot.obs = m_tab.EdtObs->text();

    m_tab.DBGrid1->hide();
    m_sessao.Ultima_Qtde_Sequencias = 0;
    if (m_hooks.leaveStayOnTop)
        m_hooks.leaveStayOnTop();

    AttendanceRecorder::Outcome recorded;
    try {
        recorded = co_await recordAttendance(snapshot);
    } catch (...) {
        // Nothing of the attendance stays; the operator can finalize again.
        m_tab.DBGrid1->show();
        m_tab.PnlAguardando->show();
        throw;
    }
    const int numero = recorded.numero;
    if (numero != 0)
        Log::info(
            QStringLiteral("Agrupamento %1 gravado: sequências %2").arg(numero).arg(recorded.recorded.join(", ")));
    leaveFinalizationMode();
    if (!recorded.taken.isEmpty())
        Messages::info(m_hooks.window, takenNotice(recorded));
    // The report lists exactly what this attendance holds.
    snapshot.sequences = recorded.recorded;

    try {
        if (numero != 0)
            co_await printReport(numero, snapshot);
    } catch (...) {
        // The attendance is recorded; only the paper failed.
        resetTotalsDisplay();
        Messages::error(m_hooks.window, QStringLiteral("O agrupamento %1 foi gravado, mas a impressão falhou:\n%2")
                                            .arg(numero)
                                            .arg(errorText(std::current_exception())));
    }
    // Submitted, or its failure shown: nothing left for the next start to tell.
    PendingReport::clear();

    m_tab.EdtObs->clear();
    m_tab.PnlAcionamento->show();
    m_tab.DBGrid1->show();
    m_tab.EdtObs->setFocus();
    try {
        co_await m_list.refreshTask(); // the grouped sequences no longer qualify
        m_model->setRows(m_list.result());
    } catch (...) {
        // Never leave the grouped sequences on screen as if still open.
        m_list.close();
        m_model->clear();
        throw;
    }
}

QString Attendance::takenNotice(const AttendanceRecorder::Outcome &outcome)
{
    const QString taken = outcome.taken.join(QStringLiteral(", "));
    if (outcome.numero == 0)
        return QStringLiteral("As sequências %1 já foram agrupadas em outro terminal. Nenhum atendimento foi gravado.")
            .arg(taken);
    return QStringLiteral("As sequências %1 já foram agrupadas em outro terminal e ficaram fora do agrupamento %2.")
        .arg(taken)
        .arg(outcome.numero);
}

QCoro::Task<AttendanceRecorder::Outcome> Attendance::recordAttendance(Snapshot snapshot)
{
    AttendanceRecorder::Attendance a;
    a.codFilial = m_sessao.Cod_Filial;
    a.ordemFilial = m_sessao.Filial.Ordem;
    a.operador = snapshot.operador;
    a.obs = snapshot.obs;
    a.sequences = snapshot.sequences;
    // The transaction runs whole on the store's thread, with query objects
    // made there: no window event lands between its steps, and the window
    // is not held meanwhile. The pending note is on disk before the commit.
    StoreConnection &connection = m_dm.UniConnection1;
    AttendanceRecorder::Outcome outcome;
    const std::function<void()> work = [&connection, &outcome, a] {
        DbQuery number(connection);
        DbQuery writes(connection);
        outcome = AttendanceRecorder::record(connection, number, writes, a, [&a](int numero, const QString &sequencia) {
            const QString unwritten = PendingReport::write({numero, a.codFilial, sequencia});
            if (!unwritten.isEmpty())
                throw std::runtime_error(
                    QStringLiteral("Não foi possível anotar o agrupamento %1 antes de gravá-lo: %2")
                        .arg(numero)
                        .arg(unwritten)
                        .toStdString());
        });
    };
    co_await connection.runTogetherTask(work);
    m_tab.PnlAguardando->hide();
    co_return outcome;
}

void Attendance::leaveFinalizationMode()
{
    m_tab.PnlAguardando->hide();
    showWaitingPanel(false);
    m_sessao.Modo_Finalizar = false;
}

QCoro::Task<> Attendance::printReport(int numero, Snapshot snapshot)
{
    ReportRequest request;
    request.atendimento = QString::number(numero);
    request.sequences = snapshot.sequences;
    request.operador = snapshot.operador + QStringLiteral(" - ") + snapshot.operadorNome;
    request.obs = snapshot.obs;
    // Once the print system holds the job, a later end needs no notice.
    request.submitted = [] { PendingReport::clear(); };
    resetTotalsDisplay();
    const ReportSetup setup = reportSetup(m_sessao);
    co_await m_hooks.report->produce(setup, m_dm.UniQuery2, m_dm.UniQryProdutos, request, m_hooks.window);
}
