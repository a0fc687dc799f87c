#include "DefaultPrinter.h"

#include "PrinterJournal.h"

DefaultPrinterSwitch::DefaultPrinterSwitch(const QString &impressoraAgrupamento, const QString &impressoraPadrao)
    : m_impressoraPadrao(impressoraPadrao)
{
    if (impressoraAgrupamento.isEmpty())
        return;
    if (!m_impressoraPadrao.isEmpty())
        PrinterJournal::write(m_impressoraPadrao);
    m_switched = true;
    Altera_DefaultPrinter(impressoraAgrupamento);
}

DefaultPrinterSwitch::~DefaultPrinterSwitch()
{
    // With no default at start-up there is nothing to put back.
    if (m_impressoraPadrao.isEmpty())
        return;
    Altera_DefaultPrinter(m_impressoraPadrao);
    // A restore the print system did not take stays journalled for the next start.
    if (m_switched && currentDefaultPrinterName() == m_impressoraPadrao)
        PrinterJournal::remove();
}
