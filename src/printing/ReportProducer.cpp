#include "ReportProducer.h"

#include "DefaultPrinter.h"
#include "Masks.h"
#include "ReportSql.h"
#include "storage/DbQuery.h"
#include "ui/Guard.h"

#include <QAction>
#include <QPdfWriter>
#include <QGuiApplication>
#include <QPrintPreviewDialog>
#include <QScreen>
#include <QPrinter>

#include <memory>
#include <stdexcept>

namespace {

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
        if (columns.at(i).compare(QLatin1String("Nome"), Qt::CaseInsensitive) == 0 && ++seen == 2)
            return i;
    }
    return -1;
}

} // namespace

ReportProducer::ReportProducer(const ReportSetup &setup, const QString &telefoneSuporte)
    : m_setup(setup), m_telefoneSuporte(telefoneSuporte)
{
}

void ReportProducer::produce(const ReportSetup &setup, DbQuery &clienteQuery, DbQuery &produtosQuery,
                             const ReportRequest &request, QWidget *parent)
{
    // Restored on every path, when there is a default to restore.
    DefaultPrinterSwitch printer(setup.impressoraAgrupamento, setup.impressoraPadrao);
    m_setup = setup;
    const ClienteInfo cliente = Busca_Cliente(clienteQuery, request.sequences.value(0));
    Abre_Produtos(produtosQuery, request.sequences.join(QLatin1Char(',')));
    Preenche_Relatorio(request.atendimento, cliente, request.operador, request.obs);
    Executa_Relatorio(parent);
}

ClienteInfo ReportProducer::Busca_Cliente(DbQuery &q, const QString &sequencia) const
{
    openStatement(q, ReportSql::clienteStatement(m_setup.filial.Ordem, sequencia));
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
    c.CNPJ_CPF = q.text(QStringLiteral("Fisica_Juridica")) == QLatin1String("F")
                     ? q.text(QStringLiteral("CPF"))
                     : q.text(QStringLiteral("CNPJ"));
    return c;
}

void ReportProducer::Abre_Produtos(DbQuery &q, const QString &sequenceList)
{
    openStatement(q, ReportSql::produtosStatement(m_setup.filial.Ordem, sequenceList));
    const int unitColumn = unitNameColumn(q);
    m_report.rows.clear();
    for (q.first(); !q.eof(); q.next()) {
        ProdutoLinha row;
        row.Codigo = q.text(QStringLiteral("Codigo"));
        row.Qtda = q.number(QStringLiteral("Qtda"));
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

void ReportProducer::Preenche_Relatorio(const QString &atendimento, const ClienteInfo &cliente,
                                        const QString &operador, const QString &obs)
{
    const FilialInfo &f = m_setup.filial;
    ReportLabels &L = m_report.labels;
    L.QRLlbCodAgrupamento = atendimento;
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
    L.QRLblDt = shortDateText(QDate::currentDate());
    L.QRLblObs = obs;
    L.QRLabel13 = QStringLiteral("Quintrel - ") + m_telefoneSuporte;
    m_report.prepare();
}

void ReportProducer::Executa_Relatorio(QWidget *parent)
{
    if (m_setup.exibePreview == QLatin1String("True"))
        showPreview(parent);
    else
        printDirect();
}

void ReportProducer::printDirect()
{
    // Resolved afresh: the switch may have changed the default just now.
    const QString printerName = currentDefaultPrinterName();
    if (printerName.isEmpty())
        throw std::runtime_error("Nenhuma impressora padrão está definida no sistema.");
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(printerName);
    printer.setCopyCount(1);
    printer.setDocName(QStringLiteral("Agrupamento ") + m_report.labels.QRLlbCodAgrupamento);
    m_report.print(printer);
    if (printer.printerState() == QPrinter::Error)
        throw std::runtime_error("A impressora \"" + printerName.toStdString()
                                 + "\" recusou o relatório.");
}

void ReportProducer::showPreview(QWidget *parent)
{
    auto *preview = new QPrintPreviewDialog(parent);
    preview->setObjectName(QStringLiteral("PreviewRelatorio"));
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setModal(false);
    // Bound by name now, so that a print started later from the preview goes
    // to the grouping printer even after the start-up default is restored.
    const QString printerName = currentDefaultPrinterName();
    if (!printerName.isEmpty())
        preview->printer()->setPrinterName(printerName);
    preview->printer()->setDocName(QStringLiteral("Agrupamento ")
                                   + m_report.labels.QRLlbCodAgrupamento);

    // The preview outlives this call: it draws from its own copy.
    auto report = std::make_shared<GroupingReport>(m_report);
    QObject::connect(preview, &QPrintPreviewDialog::paintRequested, preview,
                     [report, preview](QPrinter *printer) {
                         guarded(preview, [&] { report->print(*printer); });
                     });
    if (auto *fitWidth = preview->findChild<QAction *>(QStringLiteral("fitWidthAction")))
        fitWidth->trigger();
    // Fills the work area even where no window manager maximizes windows.
    if (QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        preview->setGeometry(screen->availableGeometry());
    preview->showMaximized();
}

void ReportProducer::writePdf(const QString &path)
{
    QPdfWriter writer(path);
    writer.setCreator(QStringLiteral("Marvendo"));
    writer.setTitle(QStringLiteral("Agrupamento ") + m_report.labels.QRLlbCodAgrupamento);
    m_report.print(writer);
}
