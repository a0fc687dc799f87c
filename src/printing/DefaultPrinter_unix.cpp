/*
 * Switches and reads the CUPS user default by loading the destination list through CupsLibrary,
 * marking one entry as default and writing the list back. Each call builds its own Destinations,
 * which frees the list when it goes out of scope.
 */
#include "DefaultPrinter.h"

#include "CupsLibrary.h"

namespace {

// The destinations as CUPS lists them (queues, classes, lpoptions instances).
class Destinations {
public:
    // Without libcups there are no printers: nothing to switch, no default
    // to restore.
    Destinations() : m_cups(CupsLibrary::get())
    {
        if (m_cups)
            m_count = m_cups->cupsGetDests2(CUPS_HTTP_DEFAULT, &m_dests);
    }
    ~Destinations()
    {
        if (m_cups)
            m_cups->cupsFreeDests(m_count, m_dests);
    }
    Destinations(const Destinations &) = delete;
    Destinations &operator=(const Destinations &) = delete;

    int count() const { return m_count; }
    cups_dest_t &at(int i) { return m_dests[i]; }
    void save() { m_cups->cupsSetDests2(CUPS_HTTP_DEFAULT, m_count, m_dests); }

    // "name" or "name/instance", as Qt and lpstat show it.
    static QString listedName(const cups_dest_t &d)
    {
        QString name = QString::fromUtf8(d.name);
        if (d.instance)
            name += QLatin1Char('/') + QString::fromUtf8(d.instance);
        return name;
    }

private:
    const CupsLibrary *m_cups;
    cups_dest_t *m_dests = nullptr;
    int m_count = 0;
};

} // namespace

void Altera_DefaultPrinter(const QString &PrinterName)
{
    if (PrinterName.isEmpty())
        return;
    Destinations dests;
    bool found = false;
    // This first pass only checks that some listed name matches. An unknown name therefore returns
    // before any is_default flag is touched, and nothing is saved.
    for (int i = 0; i < dests.count(); ++i)
        found = found || Destinations::listedName(dests.at(i)) == PrinterName;
    if (!found)
        return;
    for (int i = 0; i < dests.count(); ++i)
        dests.at(i).is_default = Destinations::listedName(dests.at(i)) == PrinterName;
    dests.save();
}

QString currentDefaultPrinterName()
{
    Destinations dests;
    for (int i = 0; i < dests.count(); ++i) {
        if (dests.at(i).is_default)
            return Destinations::listedName(dests.at(i));
    }
    return {};
}
