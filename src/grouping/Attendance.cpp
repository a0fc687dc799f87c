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
      m_list(dm.UniConnection1)
{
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

void Attendance::yieldEvents() { QApplication::processEvents(); }

void Attendance::signedOut()
{
    m_tab.PnlAcionamento->setText(QStringLiteral("NOVO ATENDIMENTO ( F5 )"));
    m_tab.LblAvisoPnlAcionamento->setText(QStringLiteral("TERMINAL LIVRE !"));
    m_tab.PnlAcionamento->setDesignColour(DesignColour::Green);
    clearList();
    m_clickWaiting = false;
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
    ++m_stops;
}

void Attendance::buildList()
{
    m_listFilial = m_sessao.Filial.Ordem;
    m_listOperador = m_hooks.operatorCode();
    m_list.close();
    m_list.clearSql();
    m_list.addSql(GroupingSql::polling(m_listFilial, m_listOperador));
}

// A tick sends the poll to the store and returns: the window goes on while
// the store answers, and pollAnswered() finishes the tick.
void Attendance::TimerBuscaSeqTimer()
{
    // No overlapping ticks: the running one re-arms the timer.
    if (m_pollRunning)
        return;
    m_pollRunning = true;
    const quint64 stopsAtStart = m_stops;
    m_hooks.timerBuscaSeq->stop();
    m_tab.ImgVerde->hide();
    m_tab.ImgLaranja->show();

    const bool sameOwner = m_listFilial == m_sessao.Filial.Ordem && m_listOperador == m_hooks.operatorCode();
    const bool refreshing = m_list.isOpen() && !m_list.isEmpty() && sameOwner;
    auto answered = [this, stopsAtStart, refreshing](std::exception_ptr error) {
        pollAnswered(stopsAtStart, refreshing, error);
    };
    try {
        if (refreshing) {
            m_list.refreshAsync(this, answered);
        } else {
            m_tab.LblValorTotal->setText(QStringLiteral("0"));
            m_tab.LblTotalItens->setText(QStringLiteral("0"));
            buildList();
            m_list.openAsync(this, answered);
        }
    } catch (...) {
        m_pollRunning = false;
        throw;
    }
}

void Attendance::pollAnswered(quint64 stopsAtStart, bool refreshing, std::exception_ptr error)
{
    if (m_stops == stopsAtStart) {
        // An error ends the tick where it arose: the timer stays off and the
        // busy picture on, until the attendance is opened again.
        guarded(m_hooks.window, [&] {
            if (error)
                std::rethrow_exception(error);
            showPoll(refreshing);
        });
    } else {
        // A sign-out while the store was answering: the list is no longer
        // this operator's, and the polling stays stopped.
        m_tab.ImgVerde->show();
        m_tab.ImgLaranja->hide();
    }
    m_pollRunning = false;
    runWaitingClick();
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
    m_hooks.timerBuscaSeq->start();
    m_tab.ImgVerde->show();
    m_tab.ImgLaranja->hide();
}

// A click on the attendance panel while the store was answering the poll
// waits for the answer: a finalization never works on a list being refreshed.
void Attendance::runWaitingClick()
{
    if (!m_clickWaiting)
        return;
    m_clickWaiting = false;
    guarded(m_hooks.window, [this] { PnlAguardandoClick(); });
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

void Attendance::setTerminalStatus(int status)
{
    try {
        DbQuery &q = m_dm.UniQuery1;
        q.close();
        q.clearSql();
        q.addSql(GroupingSql::terminalStatus(status, m_sessao.Cod_Terminal, m_sessao.Cod_Filial));
        q.execute();
    } catch (const DbError &e) {
        if (m_hooks.log)
            m_hooks.log(e.message());
    }
}

void Attendance::PnlAcionamentoClick()
{
    // The finalization works on its own snapshot; an opening now would only
    // restart polling under it.
    // No operator, no attendance: the poll would have no one to look for.
    if (m_finalizing || (m_hooks.signedIn && !m_hooks.signedIn()))
        return;
    m_tab.PnlAcionamento->hide();
    m_tab.PnlAguardando->show();
    // The caption says what a click will do with what is listed.
    if (!m_list.isEmpty())
        enterFinalizationMode();
    setTerminalStatus(1);
    m_hooks.timerBuscaSeq->start();
}

void Attendance::PnlAguardandoClick()
{
    if (m_finalizing)
        return;
    if (m_pollRunning) {
        m_clickWaiting = true;
        return;
    }
    m_hooks.timerBuscaSeq->stop();
    ++m_stops;
    setTerminalStatus(0);
    switch (AttendanceRules::panelClick(m_sessao.Modo_Finalizar, !m_list.isEmpty())) {
    case AttendanceRules::PanelClick::Cancel:
        showFreeTerminal();
        return;
    case AttendanceRules::PanelClick::Nothing:
        return;
    case AttendanceRules::PanelClick::Finalize:
        finalize();
        return;
    }
}

void Attendance::BtnZeraSequenciasClick()
{
    DbQuery &q = m_dm.UniQuery2;
    q.close();
    q.clearSql();
    q.addSql(GroupingSql::zerar(m_sessao.Filial.Ordem, m_sessao.Operador.Ordem));
    q.execute();
}

void Attendance::finalize()
{
    m_finalizing = true;
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_finalizing};

    // Taken before any window event can run: a sign-out or a typed text
    // during the finalization does not change what it records.
    Snapshot snapshot;
    for (m_list.first(); !m_list.eof(); m_list.next())
        snapshot.sequences << m_list.text(QStringLiteral("Sequencia"));
    snapshot.operador = m_hooks.operatorCode();
    snapshot.operadorNome = m_hooks.operatorName();
    snapshot.obs = m_tab.EdtObs->text();

    m_tab.DBGrid1->hide();

    m_sessao.Ultima_Qtde_Sequencias = 0;
    yieldEvents();
    if (m_hooks.leaveStayOnTop)
        m_hooks.leaveStayOnTop();
    yieldEvents();

    AttendanceRecorder::Outcome recorded;
    try {
        recorded = recordAttendance(snapshot);
    } catch (...) {
        // Nothing of the attendance stays; the operator can finalize again.
        m_tab.DBGrid1->show();
        m_tab.PnlAguardando->show();
        throw;
    }
    const int numero = recorded.numero;
    if (numero != 0) {
        const QString unwritten = PendingReport::write(numero);
        if (!unwritten.isEmpty() && m_hooks.log)
            m_hooks.log(QStringLiteral("Não foi possível anotar o agrupamento %1 como pendente de impressão: %2")
                            .arg(numero)
                            .arg(unwritten));
    }
    yieldEvents();
    leaveFinalizationMode();
    if (!recorded.taken.isEmpty())
        Messages::info(m_hooks.window, takenNotice(recorded));
    // The report lists exactly what this attendance holds.
    snapshot.sequences = recorded.recorded;

    try {
        if (numero != 0)
            printReport(numero, snapshot);
    } catch (const std::exception &e) {
        // The attendance is recorded; only the paper failed.
        const auto *db = dynamic_cast<const DbError *>(&e);
        const QString text = db ? db->message() : QString::fromLocal8Bit(e.what());
        resetTotalsDisplay();
        Messages::error(
            m_hooks.window,
            QStringLiteral("O agrupamento %1 foi gravado, mas a impressão falhou:\n%2").arg(numero).arg(text));
    }
    // Printed, or its failure shown: nothing left for the next start to tell.
    PendingReport::clear();

    m_tab.EdtObs->clear();
    m_tab.PnlAcionamento->show();
    m_tab.DBGrid1->show();
    m_tab.EdtObs->setFocus();
    try {
        m_list.refresh(); // the grouped sequences no longer qualify
        m_model->setRows(m_list.result());
    } catch (...) {
        // Never leave the grouped sequences on screen as if still open.
        m_list.close();
        m_model->clear();
        throw;
    }
    dropQueuedClicks();
}

// Clicks made while the report was produced wait in the queue; they were
// aimed at the finalization panel, not at what now stands in its place
// ("NOVO ATENDIMENTO"). They are delivered now, while the finalization
// still refuses them.
void Attendance::dropQueuedClicks()
{
    QCoreApplication::sendPostedEvents();
    yieldEvents();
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

AttendanceRecorder::Outcome Attendance::recordAttendance(const Snapshot &snapshot)
{
    AttendanceRecorder::Attendance a;
    a.codFilial = m_sessao.Cod_Filial;
    a.ordemFilial = m_sessao.Filial.Ordem;
    a.operador = snapshot.operador;
    a.obs = snapshot.obs;
    a.sequences = snapshot.sequences;
    // The transaction runs whole on the store's thread: no window event
    // lands between its steps, and the window is not held meanwhile.
    AttendanceRecorder::Outcome outcome;
    m_dm.UniConnection1.runTogether(
        [&] { outcome = AttendanceRecorder::record(m_dm.UniConnection1, m_dm.UniQuery3, m_dm.UniQuery2, a); });
    m_tab.PnlAguardando->hide();
    return outcome;
}

void Attendance::leaveFinalizationMode()
{
    m_tab.PnlAguardando->hide();
    showWaitingPanel(false);
    m_sessao.Modo_Finalizar = false;
}

void Attendance::printReport(int numero, const Snapshot &snapshot)
{
    ReportRequest request;
    request.atendimento = QString::number(numero);
    request.sequences = snapshot.sequences;
    request.operador = snapshot.operador + QStringLiteral(" - ") + snapshot.operadorNome;
    request.obs = snapshot.obs;
    resetTotalsDisplay();
    m_hooks.report->produce(reportSetup(m_sessao), m_dm.UniQuery2, m_dm.UniQryProdutos, request, m_hooks.window);
}
