#include "Attendance.h"

#include "AttendanceRecorder.h"
#include "GroupingSql.h"
#include "SequenceListModel.h"
#include "app/DM.h"
#include "app/MainWidgets.h"
#include "app/SessaoTerminal.h"
#include "printing/DefaultPrinter.h"
#include "printing/Masks.h"
#include "printing/ReportProducer.h"
#include "storage/DbError.h"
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

constexpr int kRed = 193;
constexpr int kOlive = 28527;
constexpr int kYieldEveryMs = 20;
constexpr int kObsMaxLength = 100; // QN_Atendimento_Agrupado.Obs

const QString kFinalizar = QStringLiteral("FINALIZAR SEQUENCIA(S)");
const QString kAguardando = QStringLiteral("AGUARDANDO / CANCELAR");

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

// The paid amount as typed: digits and at most one decimal comma.
bool readPaid(const QString &text, double &value)
{
    static const QRegularExpression shape(QStringLiteral("^(\\d+,?\\d*|,\\d+)$"));
    if (!shape.match(text).hasMatch())
        return false;
    QString t = text;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    bool ok = false;
    value = t.toDouble(&ok);
    return ok;
}

QString quantityText(double q)
{
    QString s = QString::number(q, 'f', 6);
    while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.'))))
        s.chop(1);
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

} // namespace

Attendance::Attendance(SessaoTerminal &sessao, DM &dm, MainWidgets &w, Hooks hooks)
    : QObject(w.TabPrincipal), m_sessao(sessao), m_dm(dm), m_w(w), m_hooks(std::move(hooks)),
      m_list(dm.UniConnection1)
{
    m_model = new SequenceListModel(this);
    m_w.DBGrid1->setModel(m_model);
    m_w.DBGrid1->setColumnWidth(0, 80);
    m_w.DBGrid1->setColumnWidth(2, 70);
    // Digits and the decimal comma only, typed or pasted.
    m_w.EdtValorPago->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,]*")), m_w.EdtValorPago));
    // The observation's column holds 100 characters.
    m_w.EdtObs->setMaxLength(kObsMaxLength);
    m_w.ShapeTroco->setAutoFillBackground(true);
    resetTotalsDisplay();
    m_w.LblTroco->clear();
}

void Attendance::yieldEvents()
{
    QApplication::processEvents();
    m_lastYield = QDateTime::currentMSecsSinceEpoch();
}

void Attendance::maybeYield()
{
    if (QDateTime::currentMSecsSinceEpoch() - m_lastYield >= kYieldEveryMs)
        yieldEvents();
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

void Attendance::openList()
{
    m_listFilial = m_sessao.Filial.Ordem;
    m_listOperador = m_w.EdtCodUsuario->text();
    m_list.close();
    m_list.clearSql();
    m_list.addSql(GroupingSql::polling(m_listFilial, m_listOperador));
    m_list.open();
}

void Attendance::TimerBuscaSeqTimer()
{
    // A tick that fires while another runs (its events are let through)
    // does nothing: the running one re-arms the timer.
    if (m_pollRunning)
        return;
    m_pollRunning = true;
    struct Running {
        bool &flag;
        ~Running() { flag = false; }
    } running{m_pollRunning};

    const quint64 stopsAtStart = m_stops;
    m_hooks.timerBuscaSeq->stop();
    m_w.ImgVerde->hide();
    m_w.ImgLaranja->show();
    yieldEvents();

    const bool sameOwner =
        m_listFilial == m_sessao.Filial.Ordem && m_listOperador == m_w.EdtCodUsuario->text();
    if (m_list.isOpen() && !m_list.isEmpty() && sameOwner) {
        m_list.refresh();
        m_model->setRows(m_list.result());
        Atualiza_Totais();
    } else {
        m_w.LblValorTotal->setText(QStringLiteral("0"));
        m_w.LblTotalItens->setText(QStringLiteral("0"));
        openList();
        m_model->setRows(m_list.result());
        if (!m_list.isEmpty()) {
            Atualiza_Totais();
            if (m_stops == stopsAtStart) {
                m_sessao.Modo_Finalizar = true;
                m_w.PnlAguardando->setText(kFinalizar);
                m_w.Label31->setText(QStringLiteral("TERMINAL OCULPADO !"));
                m_w.PnlAguardando->setDesignColour(kRed);
            }
        }
        if (m_stops == stopsAtStart) {
            m_w.PnlAguardando->show();
            m_w.PnlAcionamento->hide();
        }
    }

    // A click on the panel or a sign-out handled inside this tick stopped
    // the polling: it stays stopped.
    if (m_stops == stopsAtStart)
        m_hooks.timerBuscaSeq->start();
    m_w.ImgVerde->show();
    m_w.ImgLaranja->hide();
}

void Attendance::Atualiza_Totais()
{
    double valor = 0, qtde = 0, peso = 0;
    m_list.first();
    do {
        maybeYield();
        valor += m_list.number(QStringLiteral("Preco_Final_Somado"));
        qtde += m_list.number(QStringLiteral("Qtde_Total_Prod"));
        peso += m_list.number(QStringLiteral("Peso_Final"));
        m_list.next();
    } while (!m_list.eof());
    yieldEvents();
    showTotals(valor, qtde, peso);
    showChange(valor);

    const int n = m_list.recordCount();
    if (n > m_sessao.Ultima_Qtde_Sequencias) {
        m_sessao.Ultima_Qtde_Sequencias = n;
        if (m_w.CBoxAtivaRestaurar->isChecked() && m_hooks.restoreWindow)
            m_hooks.restoreWindow();
    }
}

void Attendance::showTotals(double valor, double qtde, double peso)
{
    m_w.LblValorTotal->setText(formatMask(valor, QStringLiteral("R$ ###,##0.00")));
    m_w.LblTotalItens->setText(quantityText(qtde));
    m_w.LblPesoTotal->setText(formatMask(peso, QStringLiteral("###,##0.00")));
}

void Attendance::showChange(double valor)
{
    const QColor background = m_hooks.window ? m_hooks.window->palette().color(QPalette::Window) : Qt::white;
    const QString paidText = m_w.EdtValorPago->text();
    if (paidText.isEmpty() || valor <= 0) {
        paintShape(m_w.ShapeTroco, background);
        fontColour(m_w.LblTroco, Qt::black);
        m_w.LblTroco->setText(QStringLiteral("0"));
        return;
    }
    double paid = 0;
    if (!readPaid(paidText, paid)) {
        // A typing slip shows no change; the attendance goes on.
        paintShape(m_w.ShapeTroco, background);
        fontColour(m_w.LblTroco, Qt::black);
        m_w.LblTroco->clear();
        return;
    }
    const double troco = paid - valor;
    m_w.LblTroco->setText(formatMask(troco, QStringLiteral("R$ ###,##0.00")));
    if (troco > 0.0049) {
        paintShape(m_w.ShapeTroco, background);
        fontColour(m_w.LblTroco, Qt::black);
    } else {
        paintShape(m_w.ShapeTroco, designColour(kRed));
        fontColour(m_w.LblTroco, Qt::white);
    }
}

void Attendance::resetTotalsDisplay()
{
    const QColor background = m_hooks.window ? m_hooks.window->palette().color(QPalette::Window) : Qt::white;
    m_w.EdtValorPago->clear();
    m_w.LblValorTotal->setText(QStringLiteral("0"));
    m_w.LblTotalItens->setText(QStringLiteral("0"));
    m_w.LblPesoTotal->setText(QStringLiteral("0"));
    m_w.LblTroco->setText(QStringLiteral("0"));
    paintShape(m_w.ShapeTroco, background);
    fontColour(m_w.LblTroco, Qt::black);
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
    if (m_finalizing)
        return;
    m_w.PnlAcionamento->hide();
    m_w.PnlAguardando->show();
    setTerminalStatus(1);
    m_hooks.timerBuscaSeq->start();
}

void Attendance::PnlAguardandoClick()
{
    if (m_finalizing)
        return;
    m_hooks.timerBuscaSeq->stop();
    ++m_stops;
    setTerminalStatus(0);
    if (!m_sessao.Modo_Finalizar) {
        m_w.PnlAcionamento->show();
        m_w.PnlAguardando->hide();
        m_w.EdtValorPago->clear();
        m_w.LblTroco->clear();
        m_w.LblValorTotal->setText(QStringLiteral("0"));
        m_w.LblTotalItens->setText(QStringLiteral("0"));
        m_w.LblPesoTotal->setText(QStringLiteral("0"));
        return;
    }
    if (m_list.isEmpty())
        return;
    finalize();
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
    snapshot.operador = m_w.EdtCodUsuario->text();
    snapshot.operadorNome = m_w.LblNomeUsuario->text();
    snapshot.obs = m_w.EdtObs->text();

    m_w.DBGrid1->hide();
    // Restored on every path, when there is a default to restore.
    DefaultPrinterSwitch printer(m_sessao.Impressora_Agrupamento, m_sessao.Impressora_Padrao);

    m_sessao.Ultima_Qtde_Sequencias = 0;
    yieldEvents();
    if (m_hooks.leaveStayOnTop)
        m_hooks.leaveStayOnTop();
    yieldEvents();

    int numero = 0;
    try {
        numero = recordAttendance(snapshot);
    } catch (...) {
        // Nothing of the attendance stays; the operator can finalize again.
        m_w.DBGrid1->show();
        m_w.PnlAguardando->show();
        throw;
    }
    yieldEvents();
    leaveFinalizationMode();

    try {
        printReport(numero, snapshot);
    } catch (const std::exception &e) {
        // The attendance is recorded; only the paper failed.
        const auto *db = dynamic_cast<const DbError *>(&e);
        const QString text = db ? db->message() : QString::fromLocal8Bit(e.what());
        resetTotalsDisplay();
        Messages::error(m_hooks.window, QStringLiteral("O agrupamento %1 foi gravado, mas a impressão falhou:\n%2")
                                            .arg(numero)
                                            .arg(text));
    }

    m_w.EdtObs->clear();
    m_w.PnlAcionamento->show();
    m_w.DBGrid1->show();
    m_w.EdtObs->setFocus();
    try {
        m_list.refresh(); // the grouped sequences no longer qualify
        m_model->setRows(m_list.result());
    } catch (...) {
        // Never leave the grouped sequences on screen as if still open.
        m_list.close();
        m_model->clear();
        throw;
    }
}

int Attendance::recordAttendance(const Snapshot &snapshot)
{
    AttendanceRecorder::Attendance a;
    a.codFilial = m_sessao.Cod_Filial;
    a.ordemFilial = m_sessao.Filial.Ordem;
    a.operador = snapshot.operador;
    a.obs = snapshot.obs;
    a.sequences = snapshot.sequences;
    // No window events run while its transaction is open.
    const int numero = AttendanceRecorder::record(m_dm.UniConnection1, m_dm.UniQuery3, m_dm.UniQuery2, a);
    m_w.PnlAguardando->hide();
    return numero;
}

void Attendance::leaveFinalizationMode()
{
    m_w.PnlAguardando->hide();
    m_w.PnlAguardando->setText(kAguardando);
    m_w.Label31->setText(QStringLiteral("TERMINAL OCULTADO!"));
    m_w.PnlAguardando->setDesignColour(kOlive);
    m_sessao.Modo_Finalizar = false;
}

void Attendance::printReport(int numero, const Snapshot &snapshot)
{
    ReportProducer &report = *m_hooks.report;
    const ClienteInfo cliente = report.Busca_Cliente(m_dm.UniQuery2, snapshot.sequences.first());
    report.Abre_Produtos(m_dm.UniQryProdutos, snapshot.sequences.join(QLatin1Char(',')));
    const QString operador = snapshot.operador + QStringLiteral(" - ") + snapshot.operadorNome;
    report.Preenche_Relatorio(QString::number(numero), cliente, operador, snapshot.obs);
    resetTotalsDisplay();
    report.Executa_Relatorio(m_hooks.window);
}
