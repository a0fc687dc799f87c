/*
 * A side window that lists sequences by period, option, sequence and seller. The Filtrar click
 * builds a parameterised statement, awaits it on the window's own query, and filterAnswered fills
 * the model, the totals and the status. m_busy spans that wait and blocks a second filter and the
 * report. Enter or double click hands the current row's sequence to the openProducts hook, and F2
 * hands its attendance to openInConsultas. The report is built from the listed rows and
 * m_listedFilter, not from the fields as they stand.
 */
#include "FrmConsultaSequencias.h"

#include "SequenceSearchSql.h"
#include "SideWindow.h"
#include "printing/ReportProducer.h"
#include "printing/SequenceListReport.h"
#include "session/ReportSetup.h"
#include "session/SessaoTerminal.h"
#include "ui/FormBuilder.h"
#include "ui/Guard.h"
#include "ui/Reactions.h"

#include <QDate>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include <memory>

using namespace FormBuilder;

namespace {


// Describes the keys handled in eventFilter and the grid's doubleClicked connection.
const QString OpenKeyHint = QStringLiteral("Enter ou duplo clique: produtos da sequência    F2: abrir o atendimento "
                                           "em \"Consultas\"");

} // namespace

// The query runs on the connection passed in, separate from any other window's query. The hooks
// are moved into the window.
FrmConsultaSequencias::FrmConsultaSequencias(StoreConnection &connection, SessaoTerminal &sessao, Hooks hooks,
                                             QWidget *owner)
    : QWidget(owner), m_sessao(sessao), m_hooks(std::move(hooks)), m_query(connection)
{
    SideWindow::setUp(this, "FrmConsultaSequencias", 571, 504);

    auto *fechar = make<QPushButton>(this, "BitBtn1", 482, 8, 81, 25);
    fechar->setText(QStringLiteral("Fechar"));
    connect(fechar, &QPushButton::clicked, this, &QWidget::close);

    label(this, "Label14", 16, 50, QStringLiteral("Data1"));
    Dt1 = make<QDateEdit>(this, "Dt1", 16, 66, 97, 24);
    label(this, "Label15", 123, 50, QStringLiteral("Data2"));
    Dt2 = make<QDateEdit>(this, "Dt2", 123, 66, 97, 24);
    for (QDateEdit *d : {Dt1, Dt2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    label(this, "Label2", 241, 53, QStringLiteral("Sequência"));
    EdtSeq = make<QLineEdit>(this, "EdtSeq", 241, 69, 66, 21);
    label(this, "Label1", 329, 52, QStringLiteral("Vendedor"));
    EdtVnd = make<QLineEdit>(this, "EdtVnd", 329, 68, 63, 21);
    digitsOnly(EdtSeq);
    digitsOnly(EdtVnd);
    auto *filtrar = make<QPushButton>(this, "BitBtn2", 482, 66, 81, 25);
    filtrar->setText(QStringLiteral("Filtrar"));
    // The busy test runs before react, so a click during a pending filter only changes the status
    // and starts nothing.
    connect(filtrar, &QPushButton::clicked, this, [this] {
        // One filter at a time: a second click while the first waits is told so.
        if (m_busy)
            setStatus(QStringLiteral("Aguarde: a consulta anterior ainda não respondeu."));
        else
            react("FrmConsultaSequencias.BitBtn2Click", &FrmConsultaSequencias::BitBtn2Click);
    });

    // Todas starts checked, and currentFilter also falls back to Todas when neither of the other
    // two options is checked.
    RadioButton1 = make<QRadioButton>(this, "RadioButton1", 16, 96);
    RadioButton1->setText(QStringLiteral("Todas"));
    RadioButton1->setChecked(true);
    RadioButton2 = make<QRadioButton>(this, "RadioButton2", 96, 96);
    RadioButton2->setText(QStringLiteral("Desefetivadas"));
    RadioButton3 = make<QRadioButton>(this, "RadioButton3", 206, 96);
    RadioButton3->setText(QStringLiteral("Sem Agrupamento"));

    m_model = new SequenceRowsModel(this);
    DBGrid1 = make<QTableView>(this, "DBGrid1", 16, 119, 547, 234);
    DBGrid1->setModel(m_model);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->verticalHeader()->setDefaultSectionSize(18);
    DBGrid1->setWordWrap(false);
    DBGrid1->setTextElideMode(Qt::ElideRight);
    // Seven widths, one per model column. The last section stretches, so the grid's spare width
    // goes to it.
    const int widths[] = {58, 100, 86, 86, 60, 38, 92};
    for (int i = 0; i < 7; ++i)
        DBGrid1->setColumnWidth(i, widths[i]);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    // The filter lets Enter and F2 reach eventFilter before the table view handles them.
    DBGrid1->installEventFilter(this);
    connect(DBGrid1, &QTableView::doubleClicked, this,
            [this] { react("FrmConsultaSequencias.openProducts", &FrmConsultaSequencias::openProducts); });

    label(this, "Label5", 16, 359, QStringLiteral("Sequências:"), true);
    LblTotalSequencias = label(this, "LblTotalSequencias", 92, 359, QStringLiteral("0"), true);
    LblTotalSequencias->resize(120, 16);
    label(this, "Label6", 330, 359, QStringLiteral("Valor total:"), true);
    LblTotalValor = label(this, "LblTotalValor", 400, 359, QStringLiteral("R$ 0,00"), true);
    LblTotalValor->resize(163, 16);
    LblTotalValor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel *counter : {LblTotalSequencias, LblTotalValor}) {
        QPalette purple = counter->palette();
        purple.setColor(QPalette::WindowText, QColor(128, 0, 128));
        counter->setPalette(purple);
    }
    auto *hint = label(this, "Label7", 16, 381, OpenKeyHint);
    hint->resize(547, 16);

    StatusBar1 = make<QLabel>(this, "StatusBar1", 16, 404, 547, 58);
    StatusBar1->setWordWrap(true);
    StatusBar1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    StatusBar1->setFrameShape(QFrame::StyledPanel);

    auto *relatorio = make<QPushButton>(this, "BitBtn3", 482, 471, 81, 25);
    relatorio->setText(QStringLiteral("Relatório"));
    connect(relatorio, &QPushButton::clicked, this,
            [this] { react("FrmConsultaSequencias.BitBtn3Click", &FrmConsultaSequencias::BitBtn3Click); });
}

// Placement runs on every show, but the dates reset to today only on a real show, never on the
// reshow that stayOnTop triggers.
void FrmConsultaSequencias::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    SideWindow::placeAtWorkAreaCorner(this);
    // Shown again after leaving or taking back the top: the dates stay those
    // of the listed rows.
    if (m_reshowing)
        return;
    Dt1->setDate(QDate::currentDate());
    Dt2->setDate(QDate::currentDate());
}

bool FrmConsultaSequencias::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true consumes Enter and F2, so the view never also handles them.
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            react("FrmConsultaSequencias.openProducts", &FrmConsultaSequencias::openProducts);
            return true;
        }
        if (key == Qt::Key_F2) {
            react("FrmConsultaSequencias.openInConsultas", &FrmConsultaSequencias::openInConsultas);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Text fields are trimmed. RadioButton2 is tested before RadioButton3, so Desefetivadas wins if
// both ever read checked.
SequenceFilter FrmConsultaSequencias::currentFilter() const
{
    SequenceFilter f;
    f.first = Dt1->date();
    f.last = Dt2->date();
    f.option = RadioButton2->isChecked()   ? SequenceFilter::Option::Desefetivadas
               : RadioButton3->isChecked() ? SequenceFilter::Option::SemAgrupamento
                                           : SequenceFilter::Option::Todas;
    f.sequencia = EdtSeq->text().trimmed();
    f.vendedor = EdtVnd->text().trimmed();
    return f;
}

const QList<SequenceRow> &FrmConsultaSequencias::listedRows() const { return m_model->rows(); }

void FrmConsultaSequencias::setStatus(const QString &text) { StatusBar1->setText(text); }

// Computed from the model's rows, so the counters always match what is listed.
void FrmConsultaSequencias::showTotals()
{
    const SequenceSearch::Totals t = SequenceSearch::totals(m_model->rows());
    LblTotalSequencias->setText(QString::number(t.count));
    LblTotalValor->setText(SequenceSearch::sumText(t));
}

// Yields null when there is no current index (row -1) or when the index is past the rows after
// they were replaced.
const SequenceRow *FrmConsultaSequencias::currentRow() const
{
    const int row = DBGrid1->currentIndex().row();
    return row >= 0 && row < m_model->rows().size() ? &m_model->rows().at(row) : nullptr;
}

// A Data1 later than Data2 clears the list and totals without querying; m_listedFilter keeps its
// old value.
QCoro::Task<> FrmConsultaSequencias::BitBtn2Click()
{
    const SequenceFilter filter = currentFilter();
    if (filter.first > filter.last) {
        setStatus(QStringLiteral("A Data1 é posterior à Data2: nenhuma sequência no período."));
        m_model->setRows({});
        showTotals();
        co_return;
    }
    const SequenceSearchSql::Statement s = SequenceSearchSql::list(m_sessao.Filial.Ordem, m_sessao.Cod_Filial, filter);
    // Closing and clearing first drops the previous rows and SQL before the new text and its named
    // parameters are bound.
    m_query.close();
    m_query.clearSql();
    m_query.addSql(s.text);
    for (const SqlParam &p : s.params)
        m_query.bind(p.name, p.value);
    // m_busy is set only after the statement is built, so a failure in list() never leaves the
    // window stuck busy.
    m_busy = true;
    setStatus(QStringLiteral("Consultando..."));
    // The error is held rather than propagated, so filterAnswered always runs and clears m_busy.
    std::exception_ptr error;
    try {
        co_await m_query.openTask();
    } catch (...) {
        error = std::current_exception();
    }
    filterAnswered(filter, error);
}

// The rethrow happens inside guarded, which reports it. A failure while reading discards the rows
// already read and shows an empty list. m_listedFilter and the listed signal follow every answer,
// failed ones included.
void FrmConsultaSequencias::filterAnswered(const SequenceFilter &filter, std::exception_ptr error)
{
    m_busy = false;
    QList<SequenceRow> rows;
    const bool ok = guarded(this, [&] {
        if (error)
            std::rethrow_exception(error);
        for (m_query.first(); !m_query.eof(); m_query.next())
            rows.append(SequenceRow::read(m_query));
    });
    m_model->setRows(ok ? rows : QList<SequenceRow>());
    m_listedFilter = filter;
    showTotals();
    setStatus(ok ? (rows.isEmpty() ? QStringLiteral("Nenhuma sequência encontrada.") : QString())
                 : QStringLiteral("A consulta falhou."));
    // Selecting and focusing the first row lets Enter or F2 act at once without a click.
    if (!rows.isEmpty()) {
        DBGrid1->setCurrentIndex(m_model->index(0, 0));
        DBGrid1->setFocus(Qt::OtherFocusReason);
    }
    Q_EMIT listed();
}

// Runs the member coroutine through Reactions under the given name.
void FrmConsultaSequencias::react(const char *name, QCoro::Task<> (FrmConsultaSequencias::*reaction)())
{
    m_hooks.reactions->run(QLatin1String(name), [this, reaction] { return (this->*reaction)(); });
}

// The sequence text is copied before the await, since row points into the model's list, which an
// answer arriving meanwhile replaces. A missing hook does nothing and leaves the status cleared.
QCoro::Task<> FrmConsultaSequencias::openProducts()
{
    const SequenceRow *row = currentRow();
    if (!row)
        co_return;
    const QString refusal = SequenceSearch::productViewRefusal(*row);
    if (!refusal.isEmpty()) {
        setStatus(refusal);
        co_return;
    }
    setStatus(QString());
    const QString sequencia = row->sequencia;
    if (m_hooks.openProducts && !co_await m_hooks.openProducts(sequencia))
        setStatus(QStringLiteral("Sequência %1: nenhum produto a mostrar.").arg(sequencia));
}

QCoro::Task<> FrmConsultaSequencias::openInConsultas()
{
    const SequenceRow *row = currentRow();
    if (!row)
        co_return;
    const QString refusal = SequenceSearch::consultasRefusal(*row);
    if (!refusal.isEmpty()) {
        setStatus(refusal);
        co_return;
    }
    const QString atendimento = row->atendimento;
    // The grouping day is preferred. Without a valid one, the sequence's own date is passed.
    const QDate day = row->agrupadoEm.isValid() ? row->agrupadoEm.date() : row->data.date();
    // This status is set before the await, and it is set even when no hook is present.
    setStatus(QStringLiteral("Atendimento %1 aberto em \"Consultas\".").arg(atendimento));
    if (m_hooks.openInConsultas)
        co_await m_hooks.openInConsultas(atendimento, day);
}

// Returns early when the flag already matches, avoiding a needless hide and reshow.
void FrmConsultaSequencias::stayOnTop(bool on)
{
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) == on)
        return;
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    // Changing the flags of a shown window hides it.
    if (wasVisible) {
        // m_reshowing makes showEvent keep the listed dates during this show.
        m_reshowing = true;
        show();
        m_reshowing = false;
    }
}

QCoro::Task<> FrmConsultaSequencias::BitBtn3Click()
{
    if (m_busy) {
        setStatus(QStringLiteral("Aguarde: a consulta ainda não respondeu."));
        co_return;
    }
    if (m_model->rows().isEmpty()) {
        setStatus(QStringLiteral("Nada a imprimir: filtre as sequências primeiro."));
        co_return;
    }
    // The report is shared with the draw lambda, so it lives as long as any copy of draw.
    auto report = std::make_shared<SequenceListReport>();
    report->loja = m_sessao.Cod_Filial + QStringLiteral(" - ") + m_sessao.Filial.Razao_Social;
    report->filtro = m_listedFilter.description();
    for (const SequenceRow &r : m_model->rows())
        report->lines.append({r.sequencia, SequenceSearch::efetivadoText(r), SequenceSearch::vendedorText(r),
                              SequenceSearch::clienteText(r), r.valor, r.atendimento, SequenceSearch::situation(r)});

    const ReportSetup setup = reportSetup(m_sessao);
    // Preview happens only when the setting's text is exactly "True".
    const bool preview = setup.exibePreview == QLatin1String("True");
    if (m_hooks.leaveStayOnTop)
        m_hooks.leaveStayOnTop();
    // Out of the preview's way while it is up.
    if (preview)
        stayOnTop(false);
    QWidget *shown = nullptr;
    // Arguments are named first: GCC 12 mishandles temporaries in an awaited call.
    const QString docName = QStringLiteral("Consulta de Sequências");
    const QString documento = QStringLiteral("O relatório da consulta de sequências");
    const ReportProducer::Draw draw = [report](QPagedPaintDevice &device) { report->print(device); };
    // A throwing producer restores the window to the top before the error goes on to Reactions.
    try {
        shown = co_await m_hooks.report->produceDocument(setup, docName, documento, draw, m_hooks.window);
    } catch (...) {
        stayOnTop(true);
        throw;
    }
    // With a preview window up, the top returns when that window is destroyed; otherwise it
    // returns at once.
    if (shown)
        connect(shown, &QObject::destroyed, this, [this] { stayOnTop(true); });
    else
        stayOnTop(true);
    setStatus(preview ? QString() : QStringLiteral("Relatório enviado à impressora."));
}
