#pragma once

#include "SessaoTerminal.h"
#include "printing/ReportData.h"

// The branch and printers of this terminal, as a report production takes them.
inline ReportSetup reportSetup(const SessaoTerminal &s)
{
    return {s.Cod_Filial, s.Filial, s.Exibe_Preview, s.Impressora_Agrupamento, s.Impressora_Padrao};
}
