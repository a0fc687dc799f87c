/*
 * Lays out and paints the sequence list on A4 portrait pages. run walks the header, one band per
 * line and the totals, keeping a vertical position in tenths of a millimetre and starting a new
 * page whenever the next band would pass the body height. Without a canvas it only counts pages.
 * print runs it twice: first to count the pages shown in every header, then to draw. One column
 * table places the titles, the lines and the total.
 */
#include "SequenceListReport.h"

#include "Masks.h"

#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>

#include <stdexcept>

namespace {

// Heights in tenths of a millimetre, so that page breaks are whole numbers.
constexpr int BodyHeight = 2770;
constexpr int HeaderHeight = 260;
constexpr int LineHeight = 45;
constexpr int TotalsHeight = 140;

const QString MaskValor = QStringLiteral("##,##0.00");

struct Column {
    double left;
    double width;
    Qt::Alignment align;
    const char *title;
};

// 190 mm across: sequence, effectivation, salesperson, customer, value,
// attendance, situation.
const Column kColumns[] = {
    {0.5, 17.0, Qt::AlignRight, "Sequência"},  {19.5, 27.0, Qt::AlignLeft, "Efetivada em"},
    {48.0, 35.0, Qt::AlignLeft, "Vendedor"},   {84.5, 37.5, Qt::AlignLeft, "Cliente"},
    {123.5, 22.0, Qt::AlignRight, "Valor R$"}, {147.0, 12.0, Qt::AlignRight, "Atend."},
    {161.0, 28.5, Qt::AlignLeft, "Situação"},
};

ReportCanvas::Box cell(const Column &col, double top)
{
    ReportCanvas::Box b;
    b.left = col.left;
    b.top = top;
    b.width = col.width;
    b.floorPt = 6.5;
    b.align = col.align;
    return b;
}

} // namespace

QPageLayout SequenceListReport::pageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}

// Passes 0 pages because nothing is drawn; the result is the number of the last page.
int SequenceListReport::pageCount() const { return run(nullptr, 0); }

int SequenceListReport::print(QPagedPaintDevice &device, const QDateTime &printedAt)
{
    // The pages are counted before painting starts, so each header can show the total.
    const int pages = pageCount();
    device.setPageLayout(pageLayout());
    QPainter painter;
    if (!painter.begin(&device))
        throw std::runtime_error("Não foi possível iniciar a impressão do relatório.");
    // Kept in a member because drawHeader is const and reads it for every page.
    m_printedAt = printedAt;
    ReportCanvas canvas(painter, device, layoutLog);
    run(&canvas, pages);
    if (!painter.end())
        throw std::runtime_error("A impressão do relatório falhou.");
    return pages;
}

// Lays the pages out; draws them when there is a canvas.
int SequenceListReport::run(ReportCanvas *canvas, int pages) const
{
    int page = 1;
    int y = 0;
    const auto startPage = [&] {
        if (canvas) {
            canvas->setBandTop(y / 10.0);
            drawHeader(*canvas, page, pages);
        }
        y += HeaderHeight;
    };
    // At y = 2740 a line would end at 2785, past 2770, so a new page starts and the line goes at
    // 260, under the new header.
    const auto makeRoom = [&](int height) {
        if (y + height <= BodyHeight)
            return;
        // In a counting pass only the page number and position advance.
        if (canvas && !canvas->newPage())
            throw std::runtime_error("Não foi possível iniciar uma nova página do relatório.");
        ++page;
        y = 0;
        startPage();
    };
    startPage();
    for (const SequenceListLine &line : lines) {
        makeRoom(LineHeight);
        if (canvas) {
            canvas->setBandTop(y / 10.0);
            drawLine(*canvas, line);
        }
        y += LineHeight;
    }
    // The totals are always drawn. With no lines, the single page holds the header and the totals,
    // and pageCount returns 1. Totals that do not fit go alone onto a new page, with its header.
    makeRoom(TotalsHeight);
    if (canvas) {
        canvas->setBandTop(y / 10.0);
        drawTotals(*canvas);
    }
    return page;
}

void SequenceListReport::drawHeader(ReportCanvas &c, int page, int pages) const
{
    c.rect(0.5, 0.5, 189.0, 17.0);
    c.label(2.0, 1.5, QStringLiteral("Loja:"), c.bold);
    ReportCanvas::Box store;
    store.left = 14.0;
    store.top = 1.5;
    store.width = 140.0;
    c.fit(store, loja, c.normal);
    c.label(158.0, 1.5, QStringLiteral("Pág.:"), c.bold);
    // pages comes from the counting pass, so the first page reads "1 / N".
    c.label(168.0, 1.5, QStringLiteral("%1 / %2").arg(page).arg(pages), c.normal);
    c.label(2.0, 6.8, QStringLiteral("Consulta de Sequências"), c.bold);
    c.label(120.0, 6.8, QStringLiteral("Impresso em:"), c.bold);
    c.label(144.0, 6.8, dateTimeText(m_printedAt), c.normal);
    ReportCanvas::Box filter;
    filter.left = 2.0;
    filter.top = 12.1;
    filter.width = 186.0;
    filter.floorPt = 6.5;
    c.fit(filter, QStringLiteral("Filtro: ") + filtro, c.normal);
    c.hline(0.5, 18.8, 189.0, 1.1);
    for (const Column &col : kColumns) {
        ReportCanvas::Box title = cell(col, 20.3);
        c.fit(title, QString::fromUtf8(col.title), c.bold9);
    }
    c.hline(0.5, 24.4, 189.0, 1.1);
}

void SequenceListReport::drawLine(ReportCanvas &c, const SequenceListLine &line) const
{
    const QString texts[] = {
        line.sequencia,   line.efetivadoEm, line.vendedor, line.cliente, formatMask(line.valor, MaskValor),
        line.atendimento, line.situacao};
    // The seven texts follow kColumns in order, each placed 0.3 mm into the band.
    for (int i = 0; i < 7; ++i)
        c.fit(cell(kColumns[i], 0.3), texts[i], c.normal);
}

void SequenceListReport::drawTotals(ReportCanvas &c) const
{
    // The sum is computed at draw time from every listed line, across all pages.
    double sum = 0;
    for (const SequenceListLine &line : lines)
        sum += line.valor;
    c.hline(0.5, 0.5, 189.0, 1.1);
    c.label(2.0, 2.5, QStringLiteral("Sequências listadas:"), c.bold);
    c.label(40.0, 2.5, QString::number(lines.size()), c.normal);
    c.label(88.0, 2.5, QStringLiteral("Valor total: R$"), c.bold);
    // Keeps the value column's right alignment, then widens the cell to the left to 116 mm. Its
    // right edge, 116 + 29.5 = 145.5, matches the column's 123.5 + 22.
    ReportCanvas::Box total = cell(kColumns[4], 2.5);
    total.left = 116.0;
    total.width = 29.5;
    c.fit(total, formatMask(sum, MaskValor), c.bold);
    c.label(2.0, 8.5, QStringLiteral("Sem Valor Fiscal!"), c.bold);
}
