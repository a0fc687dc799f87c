#include "Platform.h"

#include <windows.h>

#include <stdexcept>

namespace Platform {

QString computerName()
{
    wchar_t buffer[256];
    DWORD size = 256;
    if (!GetComputerNameW(buffer, &size))
        return {};
    return QString::fromWCharArray(buffer, int(size));
}

void keepLocalTimeZone() {}

static const wchar_t *kRunKey = L"SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\RUN";

QString autostartLocation()
{
    return QStringLiteral("HKLM\\SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\RUN\\Marvendo");
}

void registerAutostart(const QString &executablePath)
{
    HKEY key = nullptr;
    LONG rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_ALL_ACCESS, &key);
    if (rc != ERROR_SUCCESS)
        throw std::runtime_error("Não foi possível abrir a chave de inicialização do registro.");
    const std::wstring value = QString(executablePath).replace(QLatin1Char('/'), QLatin1Char('\\')).toStdWString();
    rc = RegSetValueExW(key, L"Marvendo", 0, REG_SZ, reinterpret_cast<const BYTE *>(value.c_str()),
                        DWORD((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS)
        throw std::runtime_error("Não foi possível gravar o valor de inicialização no registro.");
}

void unregisterAutostart()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return;
    RegDeleteValueW(key, L"Marvendo");
    RegCloseKey(key);
}

} // namespace Platform
