// The grouping report of 2,000 lines written to PDF, against the raw cost of
// the same work: a bare QPainter loop drawing the same strings, in the same
// fonts, on the same number of pages of the same PDF writer.
// Target: report / bare <= 1.5.

#include "printing/GroupingReport.h"
#include "printing_common/SampleReport.h"
#include "printing/Masks.h"
#include "printing/ReportFonts.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QPainter>

namespace {

// Builds a grouping report of Lines product rows and times writing it to PDF against a
// hand-written QPainter loop. That loop draws the same formatted strings, title labels and
// second-page header, breaking pages at the same counts, with the page layout from
// GroupingReport::pageLayout and fonts from ReportFonts. Both benchmarks build the report before
// their timed loop and create a fresh in-memory buffer and PDF writer each iteration.
constexpr int Lines = 2000;

// prepare() runs here once, so neither benchmark times it. Total and Final are Qtda times
// Preco_Unitario; for row 3, Qtda 4 and price 6.25 give 25.
GroupingReport makeReport()
{
    GroupingReport report;
    report.labels = sampleLabels();
    for (int i = 0; i < Lines; ++i) {
        ProdutoLinha row;
        row.Nome = QStringLiteral("PRODUTO DE TESTE NUMERO %1").arg(i);
        row.Nome_1 = QStringLiteral("UN");
        row.Qtda = 1 + i % 7;
        row.Preco_Unitario = 3.25 + i;
        row.Total = row.Final = row.Qtda * row.Preco_Unitario;
        row.Peso = 0.5;
        report.rows << row;
    }
    report.prepare();
    return report;
}

void BM_ReportToPdf(benchmark::State &state)
{
    GroupingReport report = makeReport();
    for (auto _ : state) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QPdfWriter writer(&out);
        benchmark::DoNotOptimize(report.print(writer));
    }
}

// The same strings at the same places, drawn by a plain loop.
void BM_BarePainterLoop(benchmark::State &state)
{
    const GroupingReport report = makeReport();
    // Five strings per row in one flat list, in the order of columns[]; the drawing loop steps by
    // 5 and reads i to i + 4.
    QStringList rowTexts;
    for (const ProdutoLinha &row : report.rows) {
        rowTexts << formatMask(row.Qtda, QStringLiteral("##,##0.000")) << row.Nome_1 << row.Nome
                 << formatMask(row.Preco_Unitario, QStringLiteral("##,##0.00"))
                 << formatMask(row.Final, QStringLiteral("##,##0.00"));
    }
    // Left edges in millimetres, turned into device units through dpmm.
    const double columns[5] = {6.3, 14.8, 30.2, 136.8, 179.1};
    const QStringList titleTexts = {
        report.labels.QRLblLoja1,     report.labels.QRLblLojaEnd,        report.labels.QRLblLojaCidadeUF,
        report.labels.QRLblLojaFones, report.labels.QRLlbCodAgrupamento, report.labels.QRLblOperador,
        report.labels.QRLblDt,        report.labels.QRLblCliente,        report.labels.QRLblObs};

    for (auto _ : state) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QPdfWriter writer(&out);
        writer.setPageLayout(GroupingReport::pageLayout());
        QPainter painter(&writer);
        // Device units per millimetre from the writer's logical resolution; at 1200 dpi about
        // 47.2.
        const double dpmm = writer.logicalDpiY() / 25.4;
        // Fonts bound to the writer, so point sizes resolve at the PDF's resolution rather than
        // the screen's.
        const QFont normal(ReportFonts::arial(10), &writer);
        const QFont bold(ReportFonts::arial(10, true), &writer);
        painter.setFont(bold);
        for (int i = 0; i < titleTexts.size(); ++i)
            painter.drawText(QPointF(17.5 * dpmm, (5 + 5 * i) * dpmm), titleTexts.at(i));
        painter.setFont(normal);
        double y = 76.7;
        int onPage = 0;
        // The first page fits 35 rows below the title block, which starts at 76.7 mm; later pages
        // fit 49 from 7.1 mm. For 2,000 rows that is 35 + 40 × 49 = 1995, then 5 rows on page 42.
        int perPage = 35;
        for (int i = 0; i < rowTexts.size(); i += 5) {
            if (onPage == perPage) {
                writer.newPage();
                painter.setFont(bold);
                painter.drawText(QPointF(17.5 * dpmm, 4 * dpmm), report.labels.QRLblLojaPag2);
                painter.setFont(normal);
                y = 7.1;
                onPage = 0;
                perPage = 49;
            }
            for (int c = 0; c < 5; ++c)
                painter.drawText(QPointF(columns[c] * dpmm, (y + 4) * dpmm), rowTexts.at(i + c));
            // Rows are 5 mm apart; the text baseline sits 4 mm below the row's top.
            y += 5.0;
            ++onPage;
        }
        // Finishes the PDF, so out.size() reads the whole document.
        painter.end();
        benchmark::DoNotOptimize(out.size());
    }
}

} // namespace

BENCHMARK(BM_BarePainterLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportToPdf)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Falls back to the offscreen platform so the benchmark runs with no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
