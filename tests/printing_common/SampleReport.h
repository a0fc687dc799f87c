/*
 * Fills the report's header and footer labels with fixed, believable values so the report tests
 * and the benchmark lay out the same text. sampleLabels builds a new ReportLabels on every call
 * and returns it by value, so a caller can change its copy freely.
 */
#pragma once

// The labels of a believable report, shared by the report tests and the
// report benchmark.

#include "printing/ReportData.h"

inline ReportLabels sampleLabels()
{
    ReportLabels L;
    L.QRLblLoja1 = QStringLiteral("1 - MARVENDO MATRIZ LTDA");
    L.QRLblLojaEnd = QStringLiteral("RUA DAS FLORES, 100 - CENTRO");
    L.QRLblLojaCidadeUF = QStringLiteral("CAMPINAS/SP");
    L.QRLblLojaFones = QStringLiteral("(19) 3222-1000 / (19) 3222-1001");
    L.QRLblLojaPag2 = QStringLiteral("MARVENDO MATRIZ LTDA");
    L.QRLlbCodAgrupamento = QStringLiteral("58");
    L.QRLblOperador = QStringLiteral("12 - 12-JOANA");
    L.QRLblDt = QStringLiteral("05/03/2025");
    L.QRLblCliente = QStringLiteral("77 - MARIA DA SILVA");
    L.QRLblClienteCNPJCPF = QStringLiteral("123.456.789-09");
    L.QRLblClienteFones = QStringLiteral("(19) 99999-0000 / ");
    L.QRLblObs = QStringLiteral("CLIENTE BALCAO");
    L.QRLabel13 = QStringLiteral("Quintrel - (11) 4000-1234");
    return L;
}
