/*
 * Produces the grouping report and, through produceDocument, any other document given as a Draw
 * callback. produce loads the customer of the first sequence and the product lines through two
 * DbQuery objects, fills m_report's labels, then, while a DefaultPrinterSwitch holds, either opens
 * a non-modal preview or prints directly. A direct print records its job in m_submitted, and
 * followJob watches that job after the default printer is back, turning a failed job into an
 * exception and a waiting one into a notice. Each public path replaces m_setup first, because the
 * statements and printer checks read it. Every failure is logged through m_log and rethrown
 * unchanged.
 */
#include "ReportProducer.h"

#include "DefaultPrinter.h"
#include "Masks.h"
#include "platform/DataPaths.h"
#include "PrintJobWatch.h"
#include "PrintSystem.h"
#include "ReportSql.h"
#include "storage/DbError.h"
#include "storage/DbQuery.h"
#include "ui/Guard.h"
#include "ui/Messages.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPdfWriter>
#include <QGuiApplication>
#include <QPrintPreviewDialog>
#include <QScreen>
#include <QPrinter>

#include <memory>
#include <stdexcept>

namespace {

// Closes and clears first so the query carries only this statement. The synchronous steps use
// this; the Task variants repeat the same steps but await openTask instead.
void openStatement(DbQuery &query, const QString &statement)
{
    query.close();
    query.clearSql();
    query.addSql(statement);
    query.open();
}

// The products statement has two columns named Nome: the product's and,
// second, the unit's, which the report knows as Nome_1.
int unitNameColumn(const DbQuery &query)
{
    const QStringList &columns = query.result().columns;
    int seen = 0;
    for (int i = 0; i < columns.size(); ++i) {
        // Because of &&, seen is only incremented on a match, so it counts the Nome columns. With
        // the products statement's columns, the product's Nome is at index 2 and the unit's at
        // index 8, so 8 is returned.
        if (columns.at(i).compare(QLatin1String("Nome"), Qt::CaseInsensitive) == 0 && ++seen == 2)
            return i;
    }
    // With no second Nome, takeProdutos leaves every row's Nome_1 as it was constructed.
    return -1;
}


// The configured grouping printer must be there and take jobs: the switch
// to a printer the system does not list would silently print elsewhere.
void requireGroupingPrinter(const QString &name)
{
    // An empty name means no grouping printer is configured: nothing is checked, and the current
    // default printer is what gets used.
    if (name.isEmpty())
        return;
    const PrinterStatus status = printerStatus(name);
    // A reason, when given, is appended after ": "; without one, the messages end at the printer
    // name.
    const QString reason = status.reason.isEmpty() ? QString() : QStringLiteral(": ") + status.reason;
    switch (status.state) {
    case PrinterStatus::State::Missing:
        // Each refusing state throws here, before any query runs or any default printer is
        // switched, because both production paths call this first.
        throw std::runtime_error(
            QStringLiteral("A impressora de agrupamento \"%1\" não existe no sistema.").arg(name).toStdString());
    case PrinterStatus::State::NotAccepting:
        throw std::runtime_error(QStringLiteral("A impressora de agrupamento \"%1\" não está aceitando trabalhos%2")
                                     .arg(name, reason)
                                     .toStdString());
    case PrinterStatus::State::Unreachable:
        throw std::runtime_error(QStringLiteral("O sistema de impressão não respondeu sobre a impressora \"%1\"%2")
                                     .arg(name, reason)
                                     .toStdString());
    default:
        return; // a stopped printer queues the job: its wait is reported after the print
    }
}

} // namespace

ReportProducer::ReportProducer(const ReportSetup &setup, const QString &telefoneSuporte)
    : m_setup(setup), m_telefoneSuporte(telefoneSuporte)
{
}

// setup and request are taken by value, so the coroutine frame holds its own copies across each
// co_await.
QCoro::Task<> ReportProducer::produce(ReportSetup setup, DbQuery &clienteQuery, DbQuery &produtosQuery,
                                      ReportRequest request, QWidget *parent)
{
    // m_submitted is reset so that a preview, which submits no job, is not followed as if it were
    // the previous print.
    m_setup = setup;
    m_submitted = {};
    try {
        requireGroupingPrinter(setup.impressoraAgrupamento);
        // The data first: no wait on the store while the default printer is
        // switched. Arguments are named first: GCC 12 mishandles temporaries
        // in an awaited call.
        const QString first = request.sequences.value(0);
        // For sequences "12" and "15", first is "12" (the customer comes only from the first) and
        // list is "12,15" for the products' in (...) clause.
        const QString list = request.sequences.join(QLatin1Char(','));
        const ClienteInfo cliente = co_await Busca_ClienteTask(clienteQuery, first);
        co_await Abre_ProdutosTask(produtosQuery, list);
        // The labels are filled only after both queries have been read, so a database failure
        // throws before anything is drawn.
        Preenche_Relatorio(request.atendimento, cliente, request.operador, request.obs);
        {
            // Restored on every path, when there is a default to restore.
            DefaultPrinterSwitch printer(setup.impressoraAgrupamento, setup.impressoraPadrao);
            // The block ends here so the switch's destructor restores the default before the
            // callback and the job watch run.
            Executa_Relatorio(parent);
        }
        // Called only when set; it runs after a print is handed over or a preview opens, but
        // before the job is followed.
        if (request.submitted)
            request.submitted();
        // Followed with the user's default already back, by value: the next
        // production never changes the job this one follows.
        if (m_submitted.id != 0) {
            const QString documento = QStringLiteral("O relatório do agrupamento ") + request.atendimento;
            co_await followJob(documento, m_submitted, parent);
        }
        // Logged only on success. The preview test compares exibePreview with "True" exactly, the
        // same way Executa_Relatorio does.
        Log::info(QStringLiteral("Agrupamento %1: relatório %2")
                      .arg(request.atendimento,
                           setup.exibePreview == QLatin1String("True")
                               ? QStringLiteral("mostrado na pré-visualização")
                               : QStringLiteral("enviado à impressora \"%1\"").arg(setup.impressoraAgrupamento)));
    } catch (const std::exception &e) {
        // Logs with the attendance code, then rethrows the same exception so callers still see its
        // original type.
        log(QStringLiteral("Agrupamento %1: a impressão falhou: %2").arg(request.atendimento, errorText(e)));
        throw;
    }
}

// Runs the same check, switch and follow as produce, without the queries. The returned preview
// deletes itself when closed, so the pointer is only valid while the dialog is open.
QCoro::Task<QWidget *> ReportProducer::produceDocument(ReportSetup setup, QString docName, QString documento, Draw draw,
                                                       QWidget *parent)
{
    m_setup = setup;
    m_submitted = {};
    QWidget *preview = nullptr;
    try {
        requireGroupingPrinter(setup.impressoraAgrupamento);
        {
            DefaultPrinterSwitch printer(setup.impressoraAgrupamento, setup.impressoraPadrao);
            // Reads m_setup, which was just replaced with this call's setup.
            if (m_setup.exibePreview == QLatin1String("True"))
                preview = showPreview(parent, docName, draw);
            else
                printDirect(docName, draw);
        }
        // Only printDirect sets m_submitted, so a preview is never followed.
        if (m_submitted.id != 0)
            co_await followJob(documento, m_submitted, parent);
    } catch (const std::exception &e) {
        log(QStringLiteral("%1: a impressão falhou: %2").arg(docName, errorText(e)));
        throw;
    }
    co_return preview;
}

ReportProducer::Draw ReportProducer::drawReport() const
{
    // A copy: the preview outlives the production.
    auto report = std::make_shared<GroupingReport>(m_report);
    // The lambda shares ownership of the copy, so every repaint from the preview draws the labels
    // and rows of this production, even after m_report has been refilled.
    return [report](QPagedPaintDevice &device) { report->print(device); };
}

QCoro::Task<> ReportProducer::followJob(QString documento, SubmittedJob job, QWidget *parent)
{
    // Awaits the print system's state for this job, watched for at most m_jobWatchMs (20000 unless
    // changed).
    const JobStatus status = co_await followPrintJob(job.printer, job.id, m_jobWatchMs);
    // Used when the job gives no reason; a failure message therefore always ends with some text.
    const QString reason = status.reason.isEmpty() ? QStringLiteral("sem motivo informado") : status.reason;
    switch (status.state) {
    case JobStatus::State::Done:
        co_return;
    case JobStatus::State::Failed:
        throw std::runtime_error(QStringLiteral("A impressora \"%1\" não imprimiu o trabalho %2: %3")
                                     .arg(job.printer)
                                     .arg(job.id)
                                     .arg(reason)
                                     .toStdString());
    case JobStatus::State::Waiting:
    case JobStatus::State::Unknown: {
        // Not failed: the list still comes out when the printer resumes, so
        // nobody should print it again. Why it waits is the printer's to say.
        const QString printerReason = printerStatus(job.printer).reason;
        // With printer reason "paused" and job reason "stopped", why becomes "paused; stopped". If
        // the job gave no reason, or the printer's reason already contains it, the printer's
        // reason is used alone. With no printer reason, the job's reason or the fallback is used.
        const QString why = printerReason.isEmpty() ? reason
                            : status.reason.isEmpty() || printerReason.contains(status.reason)
                                ? printerReason
                                : printerReason + QStringLiteral("; ") + status.reason;
        const QString notice = QStringLiteral("%1 está aguardando na impressora \"%2\" (%3). Ele sairá "
                                              "quando a impressora voltar; não é preciso reimprimir.")
                                   .arg(documento, job.printer, why);
        log(notice);
        // Shown without throwing, so produce goes on to log its success line.
        Messages::info(parent, notice);
        co_return;
    }
    }
}

// m_log is optional; with no sink set, notices are dropped.
void ReportProducer::log(const QString &line) const
{
    if (m_log)
        m_log(line);
}

ClienteInfo ReportProducer::Busca_Cliente(DbQuery &q, const QString &sequencia) const
{
    openStatement(q, ReportSql::clienteStatement(m_setup.filial.Ordem, sequencia));
    return clienteFrom(q);
}

// Same steps as Busca_Cliente, but it awaits openTask so the caller's event loop keeps running
// while the database answers.
QCoro::Task<ClienteInfo> ReportProducer::Busca_ClienteTask(DbQuery &q, QString sequencia) const
{
    q.close();
    q.clearSql();
    q.addSql(ReportSql::clienteStatement(m_setup.filial.Ordem, sequencia));
    co_await q.openTask();
    co_return clienteFrom(q);
}

// An empty result gives default-constructed info. Otherwise only the first row is read, even if
// the join yields several.
ClienteInfo ReportProducer::clienteFrom(DbQuery &q)
{
    ClienteInfo c;
    if (q.isEmpty())
        return c;
    q.first();
    c.Tipo = q.text(QStringLiteral("Tipo"));
    c.Codigo = q.text(QStringLiteral("Codigo"));
    c.Nome = q.text(QStringLiteral("Nome"));
    c.Fantasia = q.text(QStringLiteral("Fantasia"));
    c.Endereco = q.text(QStringLiteral("Endereco"));
    c.Numero = q.text(QStringLiteral("Numero"));
    c.Bairro = q.text(QStringLiteral("Bairro"));
    c.Cidade = q.text(QStringLiteral("Cidade"));
    c.Estado = q.text(QStringLiteral("Estado"));
    c.Cep = q.text(QStringLiteral("Cep"));
    c.Fone_1 = q.text(QStringLiteral("Fone_1"));
    c.Fone_2 = q.text(QStringLiteral("Fone_2"));
    c.Rua_Proxima_1 = q.text(QStringLiteral("Rua_Proxima_1"));
    c.Rua_Proxima_2 = q.text(QStringLiteral("Rua_Proxima_2"));
    c.RG_IE = q.text(QStringLiteral("RG_IE"));
    // Exactly "F" picks the CPF column; any other value picks the CNPJ column.
    c.CNPJ_CPF = q.text(QStringLiteral("Fisica_Juridica")) == QLatin1String("F") ? q.text(QStringLiteral("CPF"))
                                                                                 : q.text(QStringLiteral("CNPJ"));
    return c;
}

void ReportProducer::Abre_Produtos(DbQuery &q, const QString &sequenceList)
{
    openStatement(q, ReportSql::produtosStatement(m_setup.filial.Ordem, sequenceList));
    takeProdutos(q);
}

// The awaiting counterpart of Abre_Produtos; sequenceList is copied into the frame because it is
// taken by value.
QCoro::Task<> ReportProducer::Abre_ProdutosTask(DbQuery &q, QString sequenceList)
{
    q.close();
    q.clearSql();
    q.addSql(ReportSql::produtosStatement(m_setup.filial.Ordem, sequenceList));
    co_await q.openTask();
    takeProdutos(q);
}

void ReportProducer::takeProdutos(DbQuery &q)
{
    // Found once before the loop, because the columns are the same for every row.
    const int unitColumn = unitNameColumn(q);
    // The rows are replaced, not appended to, so a new production does not carry the previous
    // list.
    m_report.rows.clear();
    for (q.first(); !q.eof(); q.next()) {
        ProdutoLinha row;
        row.Codigo = q.text(QStringLiteral("Codigo"));
        row.Qtda = q.number(QStringLiteral("Qtda"));
        // The unit's name shares this column name, so it is read separately below, by index.
        row.Nome = q.text(QStringLiteral("Nome"));
        row.Preco_Unitario = q.number(QStringLiteral("Preco_Unitario"));
        row.Total = q.number(QStringLiteral("Total"));
        row.Final = q.number(QStringLiteral("Final"));
        row.Desconto_Valor = q.number(QStringLiteral("Desconto_Valor"));
        row.Utilizou_Preco_Promocional = q.boolean(QStringLiteral("Utilizou_Preco_Promocional"));
        if (unitColumn >= 0)
            row.Nome_1 = DbQuery::valueText(q.result().rows.at(q.position()).at(unitColumn));
        row.Peso = q.number(QStringLiteral("Peso"));
        m_report.rows.append(row);
    }
}

void ReportProducer::Preenche_Relatorio(const QString &atendimento, const ClienteInfo &cliente, const QString &operador,
                                        const QString &obs)
{
    const FilialInfo &f = m_setup.filial;
    ReportLabels &L = m_report.labels;
    L.QRLlbCodAgrupamento = atendimento;
    // The separators are always written, so an empty part still leaves its " - " or ", " in the
    // label.
    L.QRLblLoja1 = m_setup.codFilial + QStringLiteral(" - ") + f.Razao_Social;
    L.QRLblLojaEnd = f.Endereco + QStringLiteral(", ") + f.Numero + QStringLiteral(" - ") + f.Bairro;
    L.QRLblLojaCidadeUF = f.Cidade + QLatin1Char('/') + f.UF;
    L.QRLblLojaFones = f.Fone + QStringLiteral(" / ") + f.Fax;
    L.QRLblLojaPag2 = f.Razao_Social;
    L.QRLblCliente = cliente.Codigo + QStringLiteral(" - ") + cliente.Nome;
    L.QRLblClienteFantasia = cliente.Fantasia;
    L.QRLblClienteCNPJCPF = cliente.CNPJ_CPF;
    L.QRLblClienteIERG = cliente.RG_IE;
    L.QRLblClienteFones = cliente.Fone_1 + QStringLiteral(" / ") + cliente.Fone_2;
    L.QRLblClienteEnd = cliente.Endereco + QStringLiteral(", ") + cliente.Numero;
    L.QRLblClienteCep = cliente.Cep;
    L.QRLblClienteBairro = cliente.Bairro;
    L.QRLblClienteCidade = cliente.Cidade;
    L.QRLblClienteUF = cliente.Estado;
    L.QRLblClienteRef1 = cliente.Rua_Proxima_1;
    L.QRLblOperador = operador;
    // Today's date is taken when the labels are filled, not when a later preview repaints.
    L.QRLblDt = shortDateText(QDate::currentDate());
    L.QRLblObs = obs;
    // The footer line ends with the support telephone given to the constructor.
    L.QRLabel13 = QStringLiteral("Quintrel - ") + m_telefoneSuporte;
    // Called last, once the labels and the rows are both in place.
    m_report.prepare();
}

void ReportProducer::Executa_Relatorio(QWidget *parent)
{
    const QString docName = QStringLiteral("Agrupamento ") + m_report.labels.QRLlbCodAgrupamento;
    // Any value other than exactly "True", "true" included, prints directly.
    if (m_setup.exibePreview == QLatin1String("True"))
        showPreview(parent, docName, drawReport());
    else
        printDirect(docName, drawReport());
}

void ReportProducer::printDirect(const QString &docName, const Draw &draw)
{
    // Resolved afresh: the switch may have changed the default just now.
    const QString printerName = currentDefaultPrinterName();
    if (printerName.isEmpty())
        throw std::runtime_error("Nenhuma impressora padrão está definida no sistema.");
    // A switch the print system did not take would print elsewhere unseen.
    if (!m_setup.impressoraAgrupamento.isEmpty() && printerName != m_setup.impressoraAgrupamento)
        throw std::runtime_error(QStringLiteral("A impressora de agrupamento \"%1\" não pôde ser tornada a padrão "
                                                "(a padrão é \"%2\").")
                                     .arg(m_setup.impressoraAgrupamento, printerName)
                                     .toStdString());
    // A stopped or unreachable printer passes this check: the job queues, and followJob reports
    // the wait.
    const PrinterStatus status = printerStatus(printerName);
    if (status.state == PrinterStatus::State::NotAccepting || status.state == PrinterStatus::State::Missing)
        throw std::runtime_error(QStringLiteral("A impressora \"%1\" não está aceitando trabalhos: %2")
                                     .arg(printerName, status.reason)
                                     .toStdString());

    // The newest job id before printing, so submittedJobId can tell the new job apart from earlier
    // ones.
    const int before = latestJobId(printerName);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(printerName);
    printer.setCopyCount(1);
    printer.setDocName(docName);
    // Drawing onto the QPrinter is what hands the pages to the printer.
    draw(printer);
    if (printer.printerState() == QPrinter::Error)
        throw std::runtime_error("A impressora \"" + printerName.toStdString() + "\" recusou o relatório.");
    // The print engine does not say whether the print system took the job.
    const QString refusal = lastPrintError();
    // Recorded even when the id is 0; produce and produceDocument follow only a nonzero id.
    m_submitted = {printerName, submittedJobId(printerName, docName, before)};
    if (m_submitted.id == 0)
        throw std::runtime_error(
            QStringLiteral("A impressora \"%1\" recusou o trabalho: %2").arg(printerName, refusal).toStdString());
}

QWidget *ReportProducer::showPreview(QWidget *parent, const QString &docName, const Draw &draw)
{
    auto *preview = new QPrintPreviewDialog(parent);
    preview->setObjectName(QStringLiteral("PreviewRelatorio"));
    // The dialog deletes itself when closed; the caller never deletes it.
    preview->setAttribute(Qt::WA_DeleteOnClose);
    // Non-modal, so showMaximized returns at once and the production continues while the preview
    // stays open.
    preview->setModal(false);
    // Bound by name now, so that a print started later from the preview goes
    // to the grouping printer even after the start-up default is restored.
    const QString printerName = currentDefaultPrinterName();
    if (!printerName.isEmpty())
        preview->printer()->setPrinterName(printerName);
    preview->printer()->setDocName(docName);

    // The preview draws again whenever it likes (a zoom, its own print), long
    // after the reaction that opened it: a failure is shown without waiting.
    QObject::connect(preview, &QPrintPreviewDialog::paintRequested, preview, [draw, preview](QPrinter *printer) {
        try {
            draw(*printer);
        } catch (...) {
            Messages::errorWithoutWaiting(preview, errorText(std::current_exception()));
        }
    });
    // The action is looked up by object name; if it is not found, the zoom stays as the dialog
    // opens it.
    if (auto *fitWidth = preview->findChild<QAction *>(QStringLiteral("fitWidthAction")))
        fitWidth->trigger();
    // Fills the work area even where no window manager maximizes windows.
    if (QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        preview->setGeometry(screen->availableGeometry());
    preview->showMaximized();
    // Closed by Esc or after its print: the window under it takes the keys again.
    if (QWidget *owner = parent ? parent->window() : nullptr) {
        // With owner as the context, the connection is dropped if the owner window is destroyed
        // first, so the lambda never reaches a deleted window.
        QObject::connect(preview, &QObject::destroyed, owner, [owner] {
            if (owner->isVisible() && !owner->isMinimized()) {
                owner->raise();
                owner->activateWindow();
            }
        });
    }
    return preview;
}

// Draws the current m_report straight to the file, with no printer switch and no job to follow.
// The title matches the docName Executa_Relatorio gives a print.
void ReportProducer::writePdf(const QString &path)
{
    QPdfWriter writer(path);
    writer.setCreator(QStringLiteral("Marvendo"));
    writer.setTitle(QStringLiteral("Agrupamento ") + m_report.labels.QRLlbCodAgrupamento);
    m_report.print(writer);
}
