#pragma once

#include "ReportCanvas.h"
#include "ReportData.h"

#include <QDateTime>
#include <QPageLayout>

class QPagedPaintDevice;
class QPainter;

// The grouping report: A4 portrait, 10 mm margins, bands drawn at their
// millimetre positions. Title band on page 1, page header from page 2 on,
// one detail line per row, an empty summary, and the page footer with the
// sums and the total in words, which prints only once the summary has
// printed (in effect on the last page).
class GroupingReport {
public:
    ReportLabels labels;
    QList<ProdutoLinha> rows;
    // When set, the drawing pass records where every text went.
    LayoutLog *layoutLog = nullptr;

    // Counting pass: runs the report without drawing and sets the page
    // totals (QRLblTotalPag1/2). Returns the number of pages.
    int prepare();

    // Drawing pass on a printer or PDF writer; gives the device the report's
    // page layout first. Throws std::runtime_error when the device cannot be
    // painted on. Returns the number of pages drawn.
    int print(QPagedPaintDevice &device, const QDateTime &printedAt = QDateTime::currentDateTime());

    static QPageLayout pageLayout();

    // State after the last run (counting or drawing).
    bool Imprime_Rodape() const { return m_Imprime_Rodape; }
    QString QRLblValorExtenso() const { return m_QRLblValorExtenso; }

private:
    int run(ReportCanvas *canvas);
    void drawTitulo(ReportCanvas &c, int page) const;
    void drawPageHeader(ReportCanvas &c, int page) const;
    void drawDetalhes(ReportCanvas &c, const ProdutoLinha &row) const;
    void printFimPagina(ReportCanvas *canvas);

    bool m_Imprime_Rodape = false;
    QString m_QRLblValorExtenso;
    double m_somaPeso = 0;
    double m_somaTotal = 0;
    double m_somaDesconto = 0;
    double m_somaFinal = 0;
    QDateTime m_printedAt;
};
