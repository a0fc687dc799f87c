/*
 * Sets the Windows user default by writing the profile's "device" entry for a printer found among
 * local and connected printers. The default is read back through GetDefaultPrinterW.
 */
#include "DefaultPrinter.h"

#include <windows.h>
#include <winspool.h>

#include <vector>

void Altera_DefaultPrinter(const QString &PrinterName)
{
    if (PrinterName.isEmpty())
        return;
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    DWORD needed = 0;
    DWORD returned = 0;
    // This first call only asks for the buffer size. A needed size of zero leaves nothing to
    // match, so nothing changes.
    EnumPrintersW(flags, nullptr, 4, nullptr, 0, &needed, &returned);
    if (needed == 0)
        return;
    std::vector<BYTE> buffer(needed);
    if (!EnumPrintersW(flags, nullptr, 4, buffer.data(), needed, &needed, &returned))
        return;
    const auto *printers = reinterpret_cast<const PRINTER_INFO_4W *>(buffer.data());
    for (DWORD i = 0; i < returned; ++i) {
        const QString name = QString::fromWCharArray(printers[i].pPrinterName);
        if (name != PrinterName)
            continue;
        // NT-family systems report no driver or port for a listed printer:
        // the profile value is the printer's name followed by a comma.
        const QString value = name + QLatin1Char(',');
        WriteProfileStringW(L"windows", L"device", reinterpret_cast<const wchar_t *>(value.utf16()));
    }
}

QString currentDefaultPrinterName()
{
    DWORD size = 0;
    // This first call only fills size with the length needed. A size of zero gives an empty name.
    GetDefaultPrinterW(nullptr, &size);
    if (size == 0)
        return {};
    std::vector<wchar_t> name(size);
    if (!GetDefaultPrinterW(name.data(), &size))
        return {};
    return QString::fromWCharArray(name.data());
}
