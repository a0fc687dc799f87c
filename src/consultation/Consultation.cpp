/*
 * Drives the Consultas tab. It filters attendances by branch, date range and operator code, and
 * splits an attendance's sequences into standing and cancelled. A cancelled one that was redone
 * also adds the redoing sequence to the standing list. It shows a selected sequence's status and
 * reprints the grouping, asking for a supervisor's release when the operator may not reprint at
 * once. Every button, selection and Enter key goes through react(), which hands the named
 * coroutine to the shared reactions runner. m_query holds list results while m_lookup answers the
 * per-sequence and per-user lookups, and m_cliente and m_produtos are passed to the report
 * producer. m_ordemLiberador carries the release user's Ordem from Edit1Exit to Image2Click, with
 * -1 meaning none. The products window and the sequence search window are created on first use and
 * kept.
 */
#include "Consultation.h"

#include "ConsultasTab.h"
#include "ConsultationRules.h"
#include "ConsultationSql.h"
#include "FrmConsultaSequencias.h"
#include "FrmProdutos.h"
#include "printing/ReportProducer.h"
#include "session/DM.h"
#include "session/ReportSetup.h"
#include "session/SessaoTerminal.h"
#include "storage/AppSettings.h"
#include "ui/Guard.h"
#include "ui/Messages.h"
#include "ui/Reactions.h"
#include "ui/Widgets.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

namespace {

// Lists are single-selection, so this is the one selected entry; an empty result is how callers
// tell that nothing is selected.
QString selectedText(const QListWidget *list)
{
    const QList<QListWidgetItem *> selected = list->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

void clearList(QListWidget *list)
{
    // Clearing would emit itemSelectionChanged, which starts the selection reactions; blocking
    // keeps a clear from running lookups.
    const QSignalBlocker quiet(list);
    list->clear();
}

// No entry is current either, so that the first arrow key selects the first
// entry and taking the focus selects nothing.
void noCurrentEntry(QListWidget *list)
{
    const QSignalBlocker quiet(list);
    // The current index is also dropped with signals blocked, so the reset starts no reaction.
    list->setCurrentIndex(QModelIndex());
}

bool isEnter(const QEvent *event)
{
    // Callers pass only KeyPress or KeyRelease events, so the cast to QKeyEvent holds.
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}


} // namespace

// The object is parented to the tab page, so it is destroyed with it; all four queries share the
// DM's one connection.
Consultation::Consultation(SessaoTerminal &sessao, DM &dm, ConsultasTab &tab, const AppSettings &settings, Hooks hooks)
    : QObject(tab.TabAtendimentos), m_sessao(sessao), m_tab(tab), m_settings(settings), m_hooks(std::move(hooks)),
      m_connection(dm.UniConnection1), m_query(dm.UniConnection1), m_lookup(dm.UniConnection1),
      m_cliente(dm.UniConnection1), m_produtos(dm.UniConnection1)
{
    // Codes enter the statements as whole numbers: only digits are typed or pasted.
    digitsOnly(m_tab.EdtVendedor);
    digitsOnly(m_tab.Edit1);
    wire();
}

// The runner gets the reaction's name and a callable that starts the coroutine on this object.
void Consultation::react(const char *name, QCoro::Task<> (Consultation::*reaction)())
{
    m_hooks.reactions->run(QLatin1String(name), [this, reaction] { return (this->*reaction)(); });
}

void Consultation::wire()
{
    // Builds a slot that routes a signal through react(); the names are string literals, so
    // capturing the pointer is enough.
    const auto on = [this](const char *name, QCoro::Task<> (Consultation::*reaction)()) {
        return [this, name, reaction] { react(name, reaction); };
    };
    connect(m_tab.BitBtn8, &QPushButton::clicked, this, on("BitBtn8Click", &Consultation::BitBtn8Click));
    connect(m_tab.BtnReimpressao, &QPushButton::clicked, this,
            on("BtnReimpressaoClick", &Consultation::BtnReimpressaoClick));
    // ImgBuscaSeqClick and Image3Click are not coroutines, so they go through runPlain.
    connect(m_tab.ImgBuscaSeq, &ClickLabel::clicked, this, [this] {
        m_hooks.reactions->runPlain(QStringLiteral("ImgBuscaSeqClick"), [this] { ImgBuscaSeqClick(); });
    });
    // The lists react to selection changes rather than clicks, so arrow keys load entries too; the
    // code's own clears and fills block these signals.
    connect(m_tab.LBoxAtendimentos, &QListWidget::itemSelectionChanged, this,
            on("LBoxAtendimentosClick", &Consultation::LBoxAtendimentosClick));
    connect(m_tab.LBoxFiltraSeqEfetivadas, &QListWidget::itemSelectionChanged, this,
            on("LBoxFiltraSeqEfetivadasClick", &Consultation::LBoxFiltraSeqEfetivadasClick));
    connect(m_tab.LBoxFiltraSeqEfetivadas, &QListWidget::itemDoubleClicked, this,
            on("LBoxFiltraSeqEfetivadasDblClick", &Consultation::LBoxFiltraSeqEfetivadasDblClick));
    connect(m_tab.LBoxFiltraSeqDesefetivadas, &QListWidget::itemSelectionChanged, this,
            on("LBoxFiltraSeqDesefetivadasClick", &Consultation::LBoxFiltraSeqDesefetivadasClick));
    // Edit1 is watched here as well as in the event filter, which handles Enter separately.
    connect(m_tab.Edit1, &ExitLineEdit::exited, this, [this] {
        // Hiding the panel moves the focus too; that is no exit.
        if (m_tab.PnlAutorizaReimpressao->isVisible())
            react("Edit1Exit", &Consultation::Edit1Exit);
    });
    connect(m_tab.Image2, &ClickLabel::clicked, this, on("Image2Click", &Consultation::Image2Click));
    connect(m_tab.Image3, &ClickLabel::clicked, this,
            [this] { m_hooks.reactions->runPlain(QStringLiteral("Image3Click"), [this] { Image3Click(); }); });

    // The tab page is filtered for its Show event; the two lists and the two release fields are
    // filtered for Enter.
    m_tab.TabAtendimentos->installEventFilter(this);
    m_tab.LBoxAtendimentos->installEventFilter(this);
    m_tab.LBoxFiltraSeqEfetivadas->installEventFilter(this);
    m_tab.Edit1->installEventFilter(this);
    m_tab.Edit2->installEventFilter(this);
}

bool Consultation::eventFilter(QObject *watched, QEvent *event)
{
    // Returning false lets the page still receive its Show after the focus has been moved.
    if (watched == m_tab.TabAtendimentos && event->type() == QEvent::Show) {
        TabAtendimentosShow();
        return false;
    }
    const bool enterDown = event->type() == QEvent::KeyPress && isEnter(event);
    const bool enterUp = event->type() == QEvent::KeyRelease && isEnter(event);
    // Any event other than an Enter press or release passes straight through.
    if (!enterDown && !enterUp)
        return QObject::eventFilter(watched, event);

    // Enter reloads the selected attendance and moves the focus to the reprint button. The press
    // is consumed even when nothing is selected.
    if (watched == m_tab.LBoxAtendimentos && enterDown) {
        // With no entry selected Enter does nothing.
        if (!selectedText(m_tab.LBoxAtendimentos).isEmpty()) {
            react("LBoxAtendimentosClick", &Consultation::LBoxAtendimentosClick);
            m_tab.BtnReimpressao->setFocus(Qt::OtherFocusReason);
        }
        return true;
    }
    // Enter on a standing sequence opens its products, as a double-click does.
    if (watched == m_tab.LBoxFiltraSeqEfetivadas && enterDown) {
        if (!selectedText(m_tab.LBoxFiltraSeqEfetivadas).isEmpty())
            react("LBoxFiltraSeqEfetivadasDblClick", &Consultation::LBoxFiltraSeqEfetivadasDblClick);
        return true;
    }
    // The release panel reacts when Enter is let go, so that the key that
    // moved the focus to the password does not also confirm it.
    if (watched == m_tab.Edit1 && enterUp && !m_tab.Edit1->text().isEmpty()) {
        m_tab.Edit2->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (watched == m_tab.Edit2 && enterUp && !m_tab.Edit2->text().isEmpty()) {
        react("Image2Click", &Consultation::Image2Click);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

QCoro::Task<> Consultation::openStatement(DbQuery &query, QString statement)
{
    // Each statement replaces the query's previous one; awaiting the open lets the caller read the
    // rows right after.
    query.close();
    query.clearSql();
    query.addSql(statement);
    co_await query.openTask();
}

void Consultation::setStatus(const QString &text) { m_tab.StatusBar2->setText(text); }

// The counters are read from the list sizes, so they must follow every fill or clear.
void Consultation::showCounters()
{
    m_tab.LblFiltroTotalSeqEfet->setText(QString::number(m_tab.LBoxFiltraSeqEfetivadas->count()));
    m_tab.LblFiltroTotalSeqDesefet->setText(QString::number(m_tab.LBoxFiltraSeqDesefetivadas->count()));
}

void Consultation::TabAtendimentosShow() { m_tab.Dt1->setFocus(Qt::OtherFocusReason); }

QCoro::Task<> Consultation::BitBtn8Click()
{
    setStatus(QString());
    clearList(m_tab.LBoxAtendimentos);
    clearList(m_tab.LBoxFiltraSeqEfetivadas);
    clearList(m_tab.LBoxFiltraSeqDesefetivadas);
    // Nothing found shows "0" rather than the previous filter's counts.
    m_tab.LblFiltroTotalAtendimentos->setText(QStringLiteral("0"));
    showCounters();

    {

        // The operator text may be empty; the validator set up in the constructor allows only
        // digits into it.
        const QString statement = ConsultationSql::filter(m_sessao.Cod_Filial, m_tab.Dt1->date(), m_tab.Dt2->date(),
                                                          m_tab.EdtVendedor->text());

        co_await openStatement(m_query, statement);
    }
    {
        // Adding items with signals blocked keeps the fill from starting LBoxAtendimentosClick.
        const QSignalBlocker quiet(m_tab.LBoxAtendimentos);
        for (m_query.first(); !m_query.eof(); m_query.next())
            m_tab.LBoxAtendimentos->addItem(m_query.text(QStringLiteral("Atendimento")));
    }
    noCurrentEntry(m_tab.LBoxAtendimentos);
    m_tab.LblFiltroTotalAtendimentos->setText(QString::number(m_tab.LBoxAtendimentos->count()));
    // The focus lands on the list, so the next Enter or arrow key acts on the results.
    m_tab.LBoxAtendimentos->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<> Consultation::LBoxAtendimentosClick()
{
    setStatus(QString());
    clearList(m_tab.LBoxFiltraSeqEfetivadas);
    clearList(m_tab.LBoxFiltraSeqDesefetivadas);
    showCounters();
    // With no selection both sequence lists stay empty and the counters show 0.
    const QString numero = selectedText(m_tab.LBoxAtendimentos);
    if (!numero.isEmpty()) {
        {
            const QString statement = ConsultationSql::header(numero, m_sessao.Cod_Filial);
            co_await openStatement(m_query, statement);
        }
        // Without its header row the attendance has no known operator: the
        // previous attendance's must never be printed on this one.
        m_sessao.Operador_Atendimento =
            m_query.isEmpty()
                ? QString()
                : m_query.text(QStringLiteral("Codigo")) + QStringLiteral(" - ") + m_query.text(QStringLiteral("Nome"));
        m_sessao.Obs_Atendimento = m_query.isEmpty() ? QString() : m_query.text(QStringLiteral("Obs"));

        {

            // m_query is reused, so the header's operator and notes must be read before this
            // statement replaces its row.
            const QString statement = ConsultationSql::sequences(m_sessao.Cod_Filial, numero);

            co_await openStatement(m_query, statement);
        }
        // The blockers stay in scope across every co_await in the loop, so filling the lists never
        // starts a selection reaction.
        const QSignalBlocker quietStanding(m_tab.LBoxFiltraSeqEfetivadas);
        const QSignalBlocker quietCancelled(m_tab.LBoxFiltraSeqDesefetivadas);
        // m_query is walked while each lookup runs on m_lookup; reusing m_query here would lose
        // the loop's position. For example, a cancelled 101 redone as 205 puts 101 among the
        // cancelled and 205 among the standing.
        for (m_query.first(); !m_query.eof(); m_query.next()) {
            const QString sequencia = m_query.text(QStringLiteral("Sequencia"));
            {
                const QString statement = ConsultationSql::standing(m_sessao.Filial.Ordem, sequencia);
                co_await openStatement(m_lookup, statement);
            }
            if (!m_lookup.isEmpty()) {
                m_tab.LBoxFiltraSeqEfetivadas->addItem(sequencia);
                continue;
            }
            m_tab.LBoxFiltraSeqDesefetivadas->addItem(sequencia);
            {
                const QString statement = ConsultationSql::redoOf(sequencia, m_sessao.Filial.Ordem);
                co_await openStatement(m_lookup, statement);
            }
            if (!m_lookup.isEmpty()) {
                m_lookup.first();
                m_tab.LBoxFiltraSeqEfetivadas->addItem(m_lookup.text(QStringLiteral("Sequencia")));
            }
        }
    }
    // Neither list keeps a current entry, so the first arrow key selects the first one.
    noCurrentEntry(m_tab.LBoxFiltraSeqEfetivadas);
    noCurrentEntry(m_tab.LBoxFiltraSeqDesefetivadas);
    showCounters();
    m_tab.BtnReimpressao->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<> Consultation::LBoxFiltraSeqEfetivadasClick()
{
    // An empty selection, as after a list is cleared, leaves the status bar unchanged.
    const QString sequencia = selectedText(m_tab.LBoxFiltraSeqEfetivadas);
    if (sequencia.isEmpty())
        co_return;
    {
        const QString statement = ConsultationSql::effectivationDate(m_sessao.Filial.Ordem, sequencia);
        co_await openStatement(m_lookup, statement);
    }
    m_lookup.first();
    // The date is read only when a row came back; otherwise an empty QDateTime goes to the rule.
    setStatus(ConsultationRules::effectivationStatus(
        !m_lookup.isEmpty(),
        m_lookup.isEmpty() ? QDateTime() : m_lookup.dateTime(QStringLiteral("Data_Efetivado_Financeiro"))));
}

QCoro::Task<> Consultation::LBoxFiltraSeqDesefetivadasClick()
{
    const QString sequencia = selectedText(m_tab.LBoxFiltraSeqDesefetivadas);
    if (sequencia.isEmpty())
        co_return;
    {
        const QString statement = ConsultationSql::redoLookup(m_sessao.Filial.Ordem, sequencia);
        co_await openStatement(m_lookup, statement);
    }
    m_lookup.first();
    setStatus(ConsultationRules::redoStatus(
        !m_lookup.isEmpty(), m_lookup.isEmpty() ? QString() : m_lookup.text(QStringLiteral("Sequencia"))));
}

QCoro::Task<> Consultation::LBoxFiltraSeqEfetivadasDblClick()
{
    const QString sequencia = selectedText(m_tab.LBoxFiltraSeqEfetivadas);
    if (sequencia.isEmpty())
        co_return;
    co_await openProductView(sequencia);
}

// The products window is made once and then refilled; when fill reports false the window is not
// shown and false is returned.
QCoro::Task<bool> Consultation::openProductView(QString sequencia)
{
    if (!m_produtosView)
        m_produtosView = new FrmProdutos(m_connection, *m_hooks.reactions, m_hooks.window);
    if (!co_await m_produtosView->fill(m_sessao.Filial.Ordem, sequencia))
        co_return false;
    m_produtosView->show();
    m_produtosView->raise();
    co_return true;
}

// This walks up from the page to the first QTabWidget ancestor and makes the page current. It then
// narrows the filter to that single day for all operators.
QCoro::Task<> Consultation::openAttendance(QString atendimento, QDate day)
{
    for (QWidget *w = m_tab.TabAtendimentos; w; w = w->parentWidget()) {
        if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            tabs->setCurrentWidget(m_tab.TabAtendimentos);
            break;
        }
    }
    m_tab.Dt1->setDate(day);
    m_tab.Dt2->setDate(day);
    m_tab.EdtVendedor->clear();
    co_await BitBtn8Click();
    // Selecting it queues its load right after this reaction.
    const QList<QListWidgetItem *> found = m_tab.LBoxAtendimentos->findItems(atendimento, Qt::MatchExactly);
    // setCurrentItem fires itemSelectionChanged, which queues LBoxAtendimentosClick through
    // react(); it is not awaited here.
    if (!found.isEmpty())
        m_tab.LBoxAtendimentos->setCurrentItem(found.first()); // loads it
    if (m_hooks.window) {
        m_hooks.window->raise();
        m_hooks.window->activateWindow();
    }
}

QCoro::Task<> Consultation::BtnReimpressaoClick()
{
    // Nothing can be reprinted when the attendance has no standing sequences.
    if (m_tab.LBoxFiltraSeqEfetivadas->count() == 0)
        co_return;
    // Operators the rule allows reprint at once; everyone else must go through the release panel.
    if (ConsultationRules::reprintsAtOnce(m_sessao.Operador)) {
        co_await Reimprime_Agrupamento();
        co_return;
    }
    m_tab.Edit1->clear();
    m_tab.Label29->clear();
    // -1 marks that no release user has been looked up yet.
    m_ordemLiberador = -1;
    m_tab.PnlAutorizaReimpressao->move(3, 5);
    m_tab.PnlAutorizaReimpressao->show();
    m_tab.PnlAutorizaReimpressao->raise();
    m_tab.Edit2->clear();
    m_tab.Edit1->setFocus(Qt::OtherFocusReason);
}

// An empty or unknown code resets m_ordemLiberador to -1, which releaseInputRefusal then sees when
// confirming.
QCoro::Task<> Consultation::Edit1Exit()
{
    const QString codigo = m_tab.Edit1->text();
    if (codigo.isEmpty()) {
        m_ordemLiberador = -1;
        m_tab.Label29->clear();
        co_return;
    }
    {
        const QString statement = ConsultationSql::staffByCode(codigo);
        co_await openStatement(m_lookup, statement);
    }
    if (m_lookup.isEmpty()) {
        m_ordemLiberador = -1;
        m_tab.Label29->clear();
        co_return;
    }
    m_lookup.first();
    // The user's Ordem and nickname are kept for Image2Click, which checks that user's rights and
    // password.
    m_ordemLiberador = m_lookup.text(QStringLiteral("Ordem")).toInt();
    m_tab.Label29->setText(m_lookup.text(QStringLiteral("Apelido")));
}

void Consultation::clearRelease()
{
    m_tab.Edit1->clear();
    m_tab.Label29->clear();
    m_ordemLiberador = -1;
    m_tab.Edit2->clear();
}

QCoro::Task<> Consultation::Image2Click()
{
    // The refusal is written even when empty, which clears the previous message.
    const QString refusal = ConsultationRules::releaseInputRefusal(m_ordemLiberador, m_tab.Edit2->text());
    m_tab.SBarUsrLiberacao->setText(refusal);
    if (!refusal.isEmpty())
        co_return;

    {

        const QString statement = ConsultationSql::releaseRights(m_ordemLiberador);

        co_await openStatement(m_lookup, statement);
    }
    ConsultationRules::ReleaseCandidate candidate;
    // When no row came back, only found is set and the other fields keep their defaults.
    candidate.found = !m_lookup.isEmpty();
    if (candidate.found) {
        m_lookup.first();
        candidate.senha = m_lookup.text(QStringLiteral("Senha"));
        candidate.administrador = m_lookup.boolean(QStringLiteral("Administrador"));
        candidate.reimprime = m_lookup.boolean(QStringLiteral("Reemprime_Agrupamento_Seq"));
    }
    // The typed password is checked against the candidate using the password table from the
    // settings, together with whether that table is valid.
    const auto outcome = ConsultationRules::decideRelease(candidate, m_tab.Edit2->text(), m_settings.passwordTable,
                                                          m_settings.passwordTableValid());
    switch (outcome) {
    case ConsultationRules::Release::Granted:
        co_await Reimprime_Agrupamento();
        co_return;
    case ConsultationRules::Release::Silent:
        co_return;
    case ConsultationRules::Release::PasswordUnreadable:
        Messages::error(m_hooks.window, QStringLiteral("Não foi possível conferir a senha deste usuário: a tabela de "
                                                       "senhas não está configurada neste terminal. Consulte o "
                                                       "administrador do sistema."));
        co_return;
    case ConsultationRules::Release::NotAuthorized:
        // clearRelease leaves SBarUsrLiberacao alone, so this message stays while the fields are
        // emptied for a new try.
        m_tab.SBarUsrLiberacao->setText(ConsultationRules::releaseStatus(outcome));
        clearRelease();
        m_tab.Edit1->setFocus(Qt::OtherFocusReason);
        co_return;
    }
}

void Consultation::Image3Click()
{
    // Hiding the panel happens first, so the focus move that follows is not taken as an exit from
    // Edit1.
    m_tab.PnlAutorizaReimpressao->hide();
    clearRelease();
}

QCoro::Task<> Consultation::Reimprime_Agrupamento()
{
    // The request takes the selected attendance, every standing sequence in list order, and the
    // operator and notes saved by the last LBoxAtendimentosClick.
    ReportRequest request;
    request.atendimento = selectedText(m_tab.LBoxAtendimentos);
    for (int i = 0; i < m_tab.LBoxFiltraSeqEfetivadas->count(); ++i)
        request.sequences << m_tab.LBoxFiltraSeqEfetivadas->item(i)->text();
    request.operador = m_sessao.Operador_Atendimento;
    request.obs = m_sessao.Obs_Atendimento;
    // The hook is optional and is called only when it was supplied.
    if (m_hooks.leaveStayOnTop)
        m_hooks.leaveStayOnTop();
    // The printer switch inside is undone on every path; a failure leaves
    // the panel and the lists as they were.
    const ReportSetup setup = reportSetup(m_sessao);
    co_await m_hooks.report->produce(setup, m_cliente, m_produtos, request, m_hooks.window);
    m_tab.PnlAutorizaReimpressao->hide();
}

void Consultation::ImgBuscaSeqClick()
{
    // On first use the search window gets hooks back into this object, so it can open the products
    // window and jump to an attendance in this tab.
    if (!m_sequencias) {
        FrmConsultaSequencias::Hooks hooks;
        hooks.window = m_hooks.window;
        hooks.report = m_hooks.report;
        hooks.leaveStayOnTop = m_hooks.leaveStayOnTop;
        hooks.reactions = m_hooks.reactions;
        hooks.openProducts = [this](const QString &sequencia) { return openProductView(sequencia); };
        hooks.openInConsultas = [this](const QString &atendimento, const QDate &day) {
            return openAttendance(atendimento, day);
        };
        m_sequencias = new FrmConsultaSequencias(m_connection, m_sessao, std::move(hooks), m_hooks.window);
    }
    m_sequencias->show();
    m_sequencias->raise();
}
