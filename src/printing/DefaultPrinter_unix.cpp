#include "DefaultPrinter.h"

#include <cups/cups.h>

#include <QByteArray>

#include <dlfcn.h>

namespace {

// libcups and the libraries it pulls in are loaded at the first printer
// question, not with the program, so they do not delay the window. Without
// libcups there are no printers: nothing to switch, no default to restore.
struct Cups {
    decltype(&cupsGetDests2) getDests2 = nullptr;
    decltype(&cupsFreeDests) freeDests = nullptr;
    decltype(&cupsSetDests2) setDests2 = nullptr;

    static const Cups *library()
    {
        static const Cups cups;
        return cups.getDests2 && cups.freeDests && cups.setDests2 ? &cups : nullptr;
    }

private:
    Cups()
    {
        void *handle = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return;
        getDests2 = reinterpret_cast<decltype(getDests2)>(dlsym(handle, "cupsGetDests2"));
        freeDests = reinterpret_cast<decltype(freeDests)>(dlsym(handle, "cupsFreeDests"));
        setDests2 = reinterpret_cast<decltype(setDests2)>(dlsym(handle, "cupsSetDests2"));
    }
};

// The destinations as CUPS lists them (queues, classes, lpoptions instances).
class Destinations {
public:
    Destinations() : m_cups(Cups::library())
    {
        if (m_cups)
            m_count = m_cups->getDests2(CUPS_HTTP_DEFAULT, &m_dests);
    }
    ~Destinations()
    {
        if (m_cups)
            m_cups->freeDests(m_count, m_dests);
    }
    Destinations(const Destinations &) = delete;
    Destinations &operator=(const Destinations &) = delete;

    int count() const { return m_count; }
    cups_dest_t &at(int i) { return m_dests[i]; }
    void save() { m_cups->setDests2(CUPS_HTTP_DEFAULT, m_count, m_dests); }

    // "name" or "name/instance", as Qt and lpstat show it.
    static QString listedName(const cups_dest_t &d)
    {
        QString name = QString::fromUtf8(d.name);
        if (d.instance)
            name += QLatin1Char('/') + QString::fromUtf8(d.instance);
        return name;
    }

private:
    const Cups *m_cups;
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
