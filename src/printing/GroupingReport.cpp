#include "GroupingReport.h"

#include "Extensos.h"
#include "Masks.h"
#include "ReportCanvas.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>

#include <array>
#include <stdexcept>

namespace {

// Band geometry in tenths of a millimetre: page breaks are decided on
// whole numbers, so the counting pass and the drawing pass always agree.
constexpr int BodyHeight = 2770; // 297 mm less two 10 mm margins
constexpr int TituloHeight = 767;
constexpr int PageHeaderHeight = 71;
constexpr int DetalhesHeight = 50;
constexpr int SummaryHeight = 21;
constexpr int FimPaginaHeight = 206;
constexpr int FimPaginaTop = BodyHeight - FimPaginaHeight; // footer sits at the page bottom

const QString MaskQtda = QStringLiteral("##,##0.000");
const QString MaskPreco = QStringLiteral("##,##0.00");
const QString MaskSoma = QStringLiteral("##,###.00");

} // namespace

QPageLayout GroupingReport::pageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}

int GroupingReport::prepare()
{
    const int pages = run(nullptr);
    labels.QRLblTotalPag1 = QString::number(pages);
    labels.QRLblTotalPag2 = QString::number(pages);
    return pages;
}

int GroupingReport::print(QPagedPaintDevice &device, const QDateTime &printedAt)
{
    device.setPageLayout(pageLayout());
    QPainter painter;
    if (!painter.begin(&device))
        throw std::runtime_error("Não foi possível iniciar a impressão do relatório.");
    m_printedAt = printedAt;
    ReportCanvas canvas(painter, device, layoutLog);
    const int pages = run(&canvas);
    if (!painter.end())
        throw std::runtime_error("A impressão do relatório falhou.");
    return pages;
}

// One run of the report. Without a canvas it only lays the bands out
// (the counting pass); the report events happen in both passes alike.
int GroupingReport::run(ReportCanvas *canvas)
{
    // Start of the run: no footer until the summary has printed.
    m_Imprime_Rodape = false;
    m_somaPeso = m_somaTotal = m_somaDesconto = m_somaFinal = 0;

    int page = 1;
    int y = 0;
    const auto startPage = [&] {
        if (canvas)
            canvas->setBandTop(y / 10.0);
        if (page == 1) {
            if (canvas)
                drawTitulo(*canvas, page);
            y += TituloHeight;
        } else {
            if (canvas)
                drawPageHeader(*canvas, page);
            y += PageHeaderHeight;
        }
    };
    const auto endPage = [&] {
        if (!m_Imprime_Rodape)
            return;
        if (canvas)
            canvas->setBandTop(FimPaginaTop / 10.0);
        printFimPagina(canvas);
    };
    const auto makeRoom = [&](int height) {
        if (y + height <= FimPaginaTop)
            return;
        endPage();
        if (canvas && !canvas->newPage())
            throw std::runtime_error("Não foi possível iniciar uma nova página do relatório.");
        ++page;
        y = 0;
        startPage();
    };

    startPage();
    for (const ProdutoLinha &row : rows) {
        makeRoom(DetalhesHeight);
        if (canvas) {
            canvas->setBandTop(y / 10.0);
            drawDetalhes(*canvas, row);
        }
        m_somaPeso += row.Peso;
        m_somaTotal += row.Total;
        m_somaDesconto += row.Desconto_Valor;
        m_somaFinal += row.Final;
        y += DetalhesHeight;
    }
    makeRoom(SummaryHeight);
    y += SummaryHeight;
    m_Imprime_Rodape = true; // the summary has printed
    endPage();
    return page;
}

namespace {

// A text's box from its left edge to the right edge it must not pass (the
// next element's left less a gap, or its frame's right less a margin).
ReportCanvas::Box upTo(double left, double top, double rightLimit, double floorPt = 7)
{
    ReportCanvas::Box b;
    b.left = left;
    b.top = top;
    b.width = rightLimit - left;
    b.floorPt = floorPt;
    return b;
}

ReportCanvas::Box twoLines(ReportCanvas::Box b, double wrapTop, double wrapBottom)
{
    b.wrapTop = wrapTop;
    b.wrapBottom = wrapBottom;
    return b;
}

// A right-aligned element keeps its right edge and may grow left to a limit.
ReportCanvas::Box rightFrom(double leftLimit, double top, double left, double width, double floorPt = 7)
{
    ReportCanvas::Box b = upTo(leftLimit, top, left + width, floorPt);
    b.align = Qt::AlignRight;
    return b;
}

} // namespace

void GroupingReport::drawTitulo(ReportCanvas &c, int page) const
{
    const auto &L = labels;
    // Texts stay inside their frames and clear of their neighbours.
    constexpr double StoreRight = 1.9 + 129.9 - 0.5;
    constexpr double AttendanceRight = 133.3 + 53.2 - 0.5;
    constexpr double CustomerRight = 1.9 + 184.7 - 0.5;
    constexpr double Gap = 0.5;
    c.rect(1.9, 1.9, 129.9, 22.8);
    c.rect(133.3, 1.9, 53.2, 22.8);
    c.label(3.2, 2.9, QStringLiteral("Loja:"), c.bold);
    c.fit(upTo(17.5, 2.9, StoreRight), L.QRLblLoja1, c.normal);
    c.fit(upTo(17.5, 8.2, StoreRight), L.QRLblLojaEnd, c.normal);
    c.fit(upTo(17.5, 13.5, StoreRight), L.QRLblLojaCidadeUF, c.normal);
    c.fit(upTo(17.5, 19.1, StoreRight), L.QRLblLojaFones, c.normal);
    c.label(135.5, 2.9, QStringLiteral("Agrupamento Nº:"), c.bold);
    c.fit(upTo(165.6, 2.9, AttendanceRight), L.QRLlbCodAgrupamento, c.tahoma);
    c.label(135.5, 8.5, QStringLiteral("Pág.:"), c.bold);
    c.right(145.5, 8.5, 6.3, QString::number(page), c.normal);
    c.label(153.5, 8.5, QStringLiteral("/"), c.bold);
    c.fit(upTo(156.6, 8.5, AttendanceRight), L.QRLblTotalPag1, c.normal);
    c.label(135.5, 14.0, QStringLiteral("Vendedor:"), c.bold);
    // A long name takes a second line in the room between "Pág.:" and the date.
    c.fit(twoLines(upTo(154.3, 14.0, AttendanceRight), 12.7, 19.0), L.QRLblOperador, c.normal);
    c.fit(upTo(135.5, 19.1, 163.5 - Gap), QStringLiteral("Data Impressão:"), c.bold);
    c.fit(upTo(163.5, 19.1, AttendanceRight), L.QRLblDt, c.normal);

    c.rect(1.9, 26.7, 184.7, 40.7);
    c.label(3.4, 28.0, QStringLiteral("Nome/Razão:"), c.bold);
    c.fit(upTo(27.3, 28.0, CustomerRight), L.QRLblCliente, c.normal);
    c.label(3.4, 33.3, QStringLiteral("Fantasia.......:"), c.bold);
    c.fit(upTo(27.3, 33.3, CustomerRight), L.QRLblClienteFantasia, c.normal);
    c.label(3.2, 38.6, QStringLiteral("CNPJ/CPF.....:"), c.bold);
    c.fit(upTo(27.3, 38.6, 59.5 - Gap), L.QRLblClienteCNPJCPF, c.normal);
    c.fit(upTo(59.5, 38.6, 75.4 - Gap), QStringLiteral("I.E./R.G.:"), c.bold);
    c.fit(upTo(75.4, 38.6, 111.1 - Gap), L.QRLblClienteIERG, c.normal);
    c.label(111.1, 38.6, QStringLiteral("Fones:"), c.bold);
    c.fit(upTo(123.8, 38.6, CustomerRight), L.QRLblClienteFones, c.normal);
    c.label(3.2, 43.9, QStringLiteral("Endereço......:"), c.bold);
    c.fit(upTo(27.3, 43.9, 140.8 - Gap), L.QRLblClienteEnd, c.normal);
    c.label(140.8, 43.9, QStringLiteral("Cep:"), c.bold);
    c.fit(upTo(150.0, 43.9, CustomerRight), L.QRLblClienteCep, c.normal);
    c.label(3.2, 49.2, QStringLiteral("Bairro...........:"), c.bold);
    c.fit(upTo(27.3, 49.2, 85.2 - Gap), L.QRLblClienteBairro, c.normal);
    c.label(85.2, 49.2, QStringLiteral("Cidade:"), c.bold);
    c.fit(upTo(100.0, 49.2, 142.9 - Gap), L.QRLblClienteCidade, c.normal);
    c.label(142.9, 49.2, QStringLiteral("UF:"), c.bold);
    c.fit(upTo(150.3, 49.2, CustomerRight), L.QRLblClienteUF, c.normal);
    c.label(3.2, 55.0, QStringLiteral("Ponto de Ref.:"), c.bold);
    c.fit(upTo(28.6, 55.0, 28.6 + 154.0), L.QRLblClienteRef1, c.normal);
    c.label(3.4, 61.4, QStringLiteral("Obs: "), c.bold);
    // The whole observation: on two lines down to the frame when it must.
    c.fit(twoLines(upTo(13.5, 61.4, 13.5 + 171.7), 61.2, 67.2), L.QRLblObs, c.normal);

    c.hline(0.8, 69.1, 188.4, 1.1);
    c.label(5.8, 70.6, QStringLiteral("Qtda"), c.bold);
    c.label(20.9, 70.6, QStringLiteral("Und"), c.bold);
    c.label(30.2, 70.6, QStringLiteral("Nome"), c.bold);
    c.label(141.8, 70.6, QStringLiteral("Vlr Unit R$"), c.bold);
    c.label(166.7, 70.6, QStringLiteral("Vlr Final R$"), c.bold);
    c.hline(0.8, 74.6, 188.4, 1.1);
}

void GroupingReport::drawPageHeader(ReportCanvas &c, int page) const
{
    c.rect(1.9, 0.3, 184.7, 4.8);
    c.label(3.2, 0.5, QStringLiteral("Loja:"), c.bold);
    c.fit(upTo(17.5, 0.5, 160.3 - 0.5), labels.QRLblLojaPag2, c.normal);
    c.label(160.3, 0.5, QStringLiteral("Pág.:"), c.bold);
    c.right(170.4, 0.5, 6.3, QString::number(page), c.normal);
    c.label(178.3, 0.5, QStringLiteral("/"), c.bold);
    c.fit(upTo(181.5, 0.5, 186.1), labels.QRLblTotalPag2, c.normal);
}

void GroupingReport::drawDetalhes(ReportCanvas &c, const ProdutoLinha &row) const
{
    // Right-aligned figures grow left only as far as the column before them.
    c.fit(rightFrom(0, 0.3, 6.3, 7.7), formatMask(row.Qtda, MaskQtda), c.normal);
    c.fit(rightFrom(14.5, 0.3, 14.8, 13.0), row.Nome_1, c.normal);
    c.fit(upTo(30.2, 0.3, 30.2 + 105.0), row.Nome, c.normal);
    c.fit(rightFrom(135.7, 0.5, 136.8, 22.8), formatMask(row.Preco_Unitario, MaskPreco), c.normal);
    c.fit(rightFrom(160.1, 0.5, 179.1, 7.7), formatMask(row.Final, MaskPreco), c.normal);
}

// The footer; with no canvas (counting pass) only its events happen.
void GroupingReport::printFimPagina(ReportCanvas *canvas)
{
    // The words come from the printed total, read back as a number.
    const QString valorTotal = formatMask(m_somaFinal, MaskSoma);
    m_QRLblValorExtenso = Extenso_Valor(parseMasked(valorTotal));
    if (!canvas)
        return;

    ReportCanvas &c = *canvas;
    // Sums stay inside their frames: a large one takes a smaller face.
    c.rect(12.7, 2.9, 20.4, 5.6);
    c.rect(68.8, 2.9, 22.2, 5.6);
    c.rect(116.2, 2.9, 22.2, 5.6);
    c.rect(164.8, 2.9, 22.5, 5.6);
    c.label(2.6, 4.0, QStringLiteral("Peso:"), c.bold9);
    c.fit(upTo(13.8, 4.0, 12.7 + 20.4 - 0.4, 6), formatMask(m_somaPeso, MaskQtda), c.bold9);
    c.fit(upTo(37.0, 4.0, 68.8 - 0.4), QStringLiteral("Valor Sem Desc.: R$"), c.bold9);
    c.fit(rightFrom(69.2, 4.0, 69.8, 16.4, 6), formatMask(m_somaTotal, MaskSoma), c.bold9);
    c.fit(upTo(95.2, 4.0, 116.2 - 0.4), QStringLiteral("Desconto: R$"), c.bold9);
    c.fit(rightFrom(116.6, 4.0, 117.5, 16.9, 6), formatMask(m_somaDesconto, MaskSoma), c.bold9);
    c.fit(upTo(141.6, 4.0, 164.8 - 0.4), QStringLiteral("Valor Total: R$"), c.bold9);
    c.fit(upTo(166.4, 4.0, 164.8 + 22.5 - 0.4, 6), valorTotal, c.bold9);
    c.rect(2.4, 10.1, 185.2, 4.8);
    c.fit(twoLines(upTo(4.2, 11.1, 2.4 + 185.2 - 0.5, 5.5), 10.3, 14.8), m_QRLblValorExtenso, c.bold7);
    c.label(2.4, 15.6, QStringLiteral("Impresso em:"), c.small6);
    c.label(16.1, 15.9, dateTimeText(m_printedAt), c.small6);
    c.label(79.9, 15.6, QStringLiteral("Sem Valor Fiscal!"), c.bold);
    c.label(163.2, 15.6, labels.QRLabel13, c.small6);
}
