#include "DefaultPrinter.h"

DefaultPrinterSwitch::DefaultPrinterSwitch(const QString &impressoraAgrupamento,
                                           const QString &impressoraPadrao)
    : m_impressoraPadrao(impressoraPadrao)
{
    if (!impressoraAgrupamento.isEmpty())
        Altera_DefaultPrinter(impressoraAgrupamento);
}

DefaultPrinterSwitch::~DefaultPrinterSwitch()
{
    // With no default at start-up there is nothing to put back.
    if (!m_impressoraPadrao.isEmpty())
        Altera_DefaultPrinter(m_impressoraPadrao);
}
