#pragma once

#include "ReportCanvas.h"

#include <QDateTime>
#include <QList>
#include <QPageLayout>
#include <QString>

class QPagedPaintDevice;

// One listed sale, as the sequence consultation screen shows it.
struct SequenceListLine {
    QString sequencia;
    QString efetivadoEm;
    QString vendedor;
    QString cliente;
    double valor = 0;
    QString atendimento;
    QString situacao;
};

// The sequence consultation's list on A4 portrait, 10 mm margins: on every
// page a header with the store, the filter that listed the rows and the page
// count, then one line per sale, and after the last line the totals.
class SequenceListReport {
public:
    QString loja;   // the store line
    QString filtro; // the filter, as one line
    QList<SequenceListLine> lines;
    LayoutLog *layoutLog = nullptr;

    // Draws the list; throws std::runtime_error when the device cannot be
    // painted on. Returns the number of pages.
    int print(QPagedPaintDevice &device, const QDateTime &printedAt = QDateTime::currentDateTime());
    int pageCount() const;

    static QPageLayout pageLayout();

private:
    int run(ReportCanvas *canvas, int pages) const;
    void drawHeader(ReportCanvas &c, int page, int pages) const;
    void drawLine(ReportCanvas &c, const SequenceListLine &line) const;
    void drawTotals(ReportCanvas &c) const;

    QDateTime m_printedAt;
};
