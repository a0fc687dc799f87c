#pragma once

#include <QString>

// The user's system default printer. The grouping report prints on the
// default printer, so a production switches the branch's grouping printer
// in as default and puts the start-up default back afterwards.
// Linux: the CUPS user default (~/.cups/lpoptions; libcups reads HOME once
// per thread). Windows: the "device" entry of the user's profile.

// Makes the printer whose listed name equals PrinterName exactly (whole
// text, case-sensitive) the user's default. An empty or unknown name
// changes nothing and reports nothing.
void Altera_DefaultPrinter(const QString &PrinterName);

// The user's current default printer as the system lists it; empty when
// there is none.
QString currentDefaultPrinterName();

// Holds the switch for one production: the grouping printer becomes the
// default (when named) and the start-up default comes back when the scope
// ends, also when the production failed on the way (when named). The default
// to come back is journalled before the switch (PrinterJournal) and the
// journal goes once the restore has taken: a crash in between is undone by
// the next start. Throws when the journal cannot be written (no switch then).
class DefaultPrinterSwitch {
public:
    DefaultPrinterSwitch(const QString &impressoraAgrupamento, const QString &impressoraPadrao);
    ~DefaultPrinterSwitch();
    DefaultPrinterSwitch(const DefaultPrinterSwitch &) = delete;
    DefaultPrinterSwitch &operator=(const DefaultPrinterSwitch &) = delete;

private:
    QString m_impressoraPadrao;
    bool m_switched = false;
};
