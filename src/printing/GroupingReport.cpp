#include "GroupingReport.h"

#include "Extensos.h"
#include "Masks.h"
#include "ReportFonts.h"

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

// Draws elements at millimetre positions relative to the current band.
// Fonts keep their point sizes: positions are converted to device units
// here, so nothing scales the painter (and with it the fonts).
class GroupingReport::Canvas {
public:
    struct Face {
        QFont font;
        QFontMetricsF metrics;
        double ascent;
        double widest;
        Face(const QFont &f, QPaintDevice *device)
            : font(f, device), metrics(font, device), ascent(metrics.ascent()), widest(metrics.maxWidth())
        {
            m_ascii.fill(-1);
        }

        // Figures are measured thousands of times: with kerning off, an
        // ASCII text is as wide as its characters' advances together.
        double advance(const QString &text) const
        {
            double width = 0;
            for (const QChar c : text) {
                const char16_t u = c.unicode();
                if (u >= m_ascii.size())
                    return metrics.horizontalAdvance(text);
                if (m_ascii[u] < 0)
                    m_ascii[u] = metrics.horizontalAdvance(c);
                width += m_ascii[u];
            }
            return width;
        }

    private:
        mutable std::array<double, 128> m_ascii;
    };

    Canvas(QPainter &painter, QPagedPaintDevice &device)
        : m_painter(painter), m_device(device), m_dpmm(device.logicalDpiY() / 25.4),
          normal(ReportFonts::arial(10), &device), bold(ReportFonts::arial(10, true), &device),
          bold9(ReportFonts::arial(9, true), &device), bold7(ReportFonts::arial(7, true), &device),
          small6(ReportFonts::arial(6), &device), tahoma(ReportFonts::tahoma(10), &device)
    {
        QPen pen(Qt::black);
        pen.setWidthF(0.2 * m_dpmm);
        m_painter.setPen(pen);
    }

    void setBandTop(int tenths) { m_bandTop = tenths / 10.0; }

    bool newPage() { return m_device.newPage(); }

    // An auto-sized label: grows to the right of its left edge.
    void label(double left, double top, const QString &text, const Face &face)
    {
        if (text.isEmpty())
            return;
        use(face);
        m_painter.drawText(QPointF(x(left), y(top) + face.ascent), text);
    }

    // A right-aligned element keeps its right edge; longer text grows left.
    void right(double left, double top, double width, const QString &text, const Face &face)
    {
        if (text.isEmpty())
            return;
        use(face);
        const double w = face.advance(text);
        m_painter.drawText(QPointF(x(left + width) - w, y(top) + face.ascent), text);
    }

    // A fixed-width label: text beyond its width is cut off.
    void fixed(double left, double top, double width, const QString &text, const Face &face)
    {
        if (text.isEmpty())
            return;
        use(face);
        const QPointF origin(x(left), y(top) + face.ascent);
        const double room = width * m_dpmm;
        if (text.size() * face.widest <= room || face.advance(text) <= room) {
            m_painter.drawText(origin, text);
            return;
        }
        m_painter.save();
        m_painter.setClipRect(QRectF(x(left), y(top), width * m_dpmm, face.metrics.height()));
        m_painter.drawText(origin, text);
        m_painter.restore();
        m_current = nullptr;
    }

    void rect(double left, double top, double width, double height)
    {
        m_painter.drawRect(QRectF(x(left), y(top), width * m_dpmm, height * m_dpmm));
    }

    // A horizontal line shape with pen width 2: drawn across its middle.
    void hline(double left, double top, double width, double height)
    {
        const QPen keep = m_painter.pen();
        QPen pen = keep;
        pen.setWidthF(0.4 * m_dpmm);
        m_painter.setPen(pen);
        const double middle = y(top + height / 2);
        m_painter.drawLine(QPointF(x(left), middle), QPointF(x(left + width), middle));
        m_painter.setPen(keep);
    }

private:
    double x(double mm) const { return mm * m_dpmm; }
    double y(double mm) const { return (m_bandTop + mm) * m_dpmm; }
    void use(const Face &face)
    {
        if (m_current != &face) {
            m_painter.setFont(face.font);
            m_current = &face;
        }
    }

    QPainter &m_painter;
    QPagedPaintDevice &m_device;
    double m_dpmm;
    double m_bandTop = 0;
    const Face *m_current = nullptr;

public:
    const Face normal;
    const Face bold;
    const Face bold9;
    const Face bold7;
    const Face small6;
    const Face tahoma;
};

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
    Canvas canvas(painter, device);
    const int pages = run(&canvas);
    if (!painter.end())
        throw std::runtime_error("A impressão do relatório falhou.");
    return pages;
}

// One run of the report. Without a canvas it only lays the bands out
// (the counting pass); the report events happen in both passes alike.
int GroupingReport::run(Canvas *canvas)
{
    // Start of the run: no footer until the summary has printed.
    m_Imprime_Rodape = false;
    m_somaPeso = m_somaTotal = m_somaDesconto = m_somaFinal = 0;

    int page = 1;
    int y = 0;
    const auto startPage = [&] {
        if (canvas)
            canvas->setBandTop(y);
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
            canvas->setBandTop(FimPaginaTop);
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
            canvas->setBandTop(y);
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

void GroupingReport::drawTitulo(Canvas &c, int page) const
{
    const auto &L = labels;
    c.rect(1.9, 1.9, 129.9, 22.8);
    c.rect(133.3, 1.9, 53.2, 22.8);
    c.label(3.2, 2.9, QStringLiteral("Loja:"), c.bold);
    c.label(17.5, 2.9, L.QRLblLoja1, c.normal);
    c.label(17.5, 8.2, L.QRLblLojaEnd, c.normal);
    c.label(17.5, 13.5, L.QRLblLojaCidadeUF, c.normal);
    c.label(17.5, 19.1, L.QRLblLojaFones, c.normal);
    c.label(135.5, 2.9, QStringLiteral("Agrupamento Nº:"), c.bold);
    c.label(165.6, 2.9, L.QRLlbCodAgrupamento, c.tahoma);
    c.label(135.5, 8.5, QStringLiteral("Pág.:"), c.bold);
    c.right(145.5, 8.5, 6.3, QString::number(page), c.normal);
    c.label(153.5, 8.5, QStringLiteral("/"), c.bold);
    c.label(156.6, 8.5, L.QRLblTotalPag1, c.normal);
    c.label(135.5, 14.0, QStringLiteral("Vendedor:"), c.bold);
    c.label(154.3, 14.0, L.QRLblOperador, c.normal);
    c.label(135.5, 19.1, QStringLiteral("Data Impressão:"), c.bold);
    c.label(163.5, 19.1, L.QRLblDt, c.normal);

    c.rect(1.9, 26.7, 184.7, 40.7);
    c.label(3.4, 28.0, QStringLiteral("Nome/Razão:"), c.bold);
    c.label(27.3, 28.0, L.QRLblCliente, c.normal);
    c.label(3.4, 33.3, QStringLiteral("Fantasia.......:"), c.bold);
    c.label(27.3, 33.3, L.QRLblClienteFantasia, c.normal);
    c.label(3.2, 38.6, QStringLiteral("CNPJ/CPF.....:"), c.bold);
    c.label(27.3, 38.6, L.QRLblClienteCNPJCPF, c.normal);
    c.label(59.5, 38.6, QStringLiteral("I.E./R.G.:"), c.bold);
    c.label(75.4, 38.6, L.QRLblClienteIERG, c.normal);
    c.label(111.1, 38.6, QStringLiteral("Fones:"), c.bold);
    c.label(123.8, 38.6, L.QRLblClienteFones, c.normal);
    c.label(3.2, 43.9, QStringLiteral("Endereço......:"), c.bold);
    c.label(27.3, 43.9, L.QRLblClienteEnd, c.normal);
    c.label(140.8, 43.9, QStringLiteral("Cep:"), c.bold);
    c.label(150.0, 43.9, L.QRLblClienteCep, c.normal);
    c.label(3.2, 49.2, QStringLiteral("Bairro...........:"), c.bold);
    c.label(27.3, 49.2, L.QRLblClienteBairro, c.normal);
    c.label(85.2, 49.2, QStringLiteral("Cidade:"), c.bold);
    c.label(100.0, 49.2, L.QRLblClienteCidade, c.normal);
    c.label(142.9, 49.2, QStringLiteral("UF:"), c.bold);
    c.label(150.3, 49.2, L.QRLblClienteUF, c.normal);
    c.label(3.2, 55.0, QStringLiteral("Ponto de Ref.:"), c.bold);
    c.fixed(28.6, 55.0, 154.0, L.QRLblClienteRef1, c.normal);
    c.label(3.4, 61.4, QStringLiteral("Obs: "), c.bold);
    c.fixed(13.5, 61.4, 171.7, L.QRLblObs, c.normal);

    c.hline(0.8, 69.1, 188.4, 1.1);
    c.label(5.8, 70.6, QStringLiteral("Qtda"), c.bold);
    c.label(20.9, 70.6, QStringLiteral("Und"), c.bold);
    c.label(30.2, 70.6, QStringLiteral("Nome"), c.bold);
    c.label(141.8, 70.6, QStringLiteral("Vlr Unit R$"), c.bold);
    c.label(166.7, 70.6, QStringLiteral("Vlr Final R$"), c.bold);
    c.hline(0.8, 74.6, 188.4, 1.1);
}

void GroupingReport::drawPageHeader(Canvas &c, int page) const
{
    c.rect(1.9, 0.3, 184.7, 4.8);
    c.label(3.2, 0.5, QStringLiteral("Loja:"), c.bold);
    c.label(17.5, 0.5, labels.QRLblLojaPag2, c.normal);
    c.label(160.3, 0.5, QStringLiteral("Pág.:"), c.bold);
    c.right(170.4, 0.5, 6.3, QString::number(page), c.normal);
    c.label(178.3, 0.5, QStringLiteral("/"), c.bold);
    c.label(181.5, 0.5, labels.QRLblTotalPag2, c.normal);
}

void GroupingReport::drawDetalhes(Canvas &c, const ProdutoLinha &row) const
{
    c.right(6.3, 0.3, 7.7, formatMask(row.Qtda, MaskQtda), c.normal);
    c.right(14.8, 0.3, 13.0, row.Nome_1, c.normal);
    c.fixed(30.2, 0.3, 105.0, row.Nome, c.normal);
    c.right(136.8, 0.5, 22.8, formatMask(row.Preco_Unitario, MaskPreco), c.normal);
    c.right(179.1, 0.5, 7.7, formatMask(row.Final, MaskPreco), c.normal);
}

// The footer; with no canvas (counting pass) only its events happen.
void GroupingReport::printFimPagina(Canvas *canvas)
{
    // The words come from the printed total, read back as a number.
    const QString valorTotal = formatMask(m_somaFinal, MaskSoma);
    m_QRLblValorExtenso = Extenso_Valor(parseMasked(valorTotal));
    if (!canvas)
        return;

    Canvas &c = *canvas;
    c.rect(12.7, 2.9, 20.4, 5.6);
    c.rect(68.8, 2.9, 22.2, 5.6);
    c.rect(116.2, 2.9, 22.2, 5.6);
    c.rect(164.8, 2.9, 22.5, 5.6);
    c.label(2.6, 4.0, QStringLiteral("Peso:"), c.bold9);
    c.label(13.8, 4.0, formatMask(m_somaPeso, MaskQtda), c.bold9);
    c.label(37.0, 4.0, QStringLiteral("Valor Sem Desc.: R$"), c.bold9);
    c.right(69.8, 4.0, 16.4, formatMask(m_somaTotal, MaskSoma), c.bold9);
    c.label(95.2, 4.0, QStringLiteral("Desconto: R$"), c.bold9);
    c.right(117.5, 4.0, 16.9, formatMask(m_somaDesconto, MaskSoma), c.bold9);
    c.label(141.6, 4.0, QStringLiteral("Valor Total: R$"), c.bold9);
    c.label(166.4, 4.0, valorTotal, c.bold9);
    c.rect(2.4, 10.1, 185.2, 4.8);
    c.label(4.2, 11.1, m_QRLblValorExtenso, c.bold7);
    c.label(2.4, 15.6, QStringLiteral("Impresso em:"), c.small6);
    c.label(16.1, 15.9, dateTimeText(m_printedAt), c.small6);
    c.label(79.9, 15.6, QStringLiteral("Sem Valor Fiscal!"), c.bold);
    c.label(163.2, 15.6, labels.QRLabel13, c.small6);
}
