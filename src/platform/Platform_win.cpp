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

FontConfigurationReadAhead::FontConfigurationReadAhead() = default;

// The user's own Run key: the executable updates itself, so it is writable by
// the user, and a machine-wide entry would start it in every user's session.
static const wchar_t *kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

QString autostartLocation()
{
    return QStringLiteral("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\Marvendo");
}

void registerAutostart(const QString &executablePath)
{
    HKEY key = nullptr;
    LONG rc = RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS)
        throw std::runtime_error("Não foi possível abrir a chave de inicialização do registro.");
    // Quoted: an unquoted path with spaces would let Windows try its prefixes.
    const std::wstring value =
        (QLatin1Char('"') + QString(executablePath).replace(QLatin1Char('/'), QLatin1Char('\\')) + QLatin1Char('"'))
            .toStdWString();
    rc = RegSetValueExW(key, L"Marvendo", 0, REG_SZ, reinterpret_cast<const BYTE *>(value.c_str()),
                        DWORD((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS)
        throw std::runtime_error("Não foi possível gravar o valor de inicialização no registro.");
}

void unregisterAutostart()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    RegDeleteValueW(key, L"Marvendo");
    RegCloseKey(key);
}

} // namespace Platform
