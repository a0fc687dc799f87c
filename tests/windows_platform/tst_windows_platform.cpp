// The start-with-the-system value in the user's own Run key, read back from
// the registry; the computer's name; the data folder that the demo and the
// tests move with XDG_DATA_HOME.
#include "platform/DataPaths.h"
#include "platform/Platform.h"

#include <QtTest>

#include <windows.h>

namespace {

const wchar_t *const kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The Run key's "Marvendo" value; a null string when there is none.
QString runValue()
{
    wchar_t buffer[2048];
    DWORD size = sizeof buffer;
    if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, L"Marvendo", RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
        return {};
    return QString::fromWCharArray(buffer);
}

} // namespace

class WindowsPlatformTest : public QObject {
    Q_OBJECT

    QString m_before; // a real entry on the machine is put back at the end

private Q_SLOTS:
    void initTestCase() { m_before = runValue(); }

    void cleanupTestCase()
    {
        if (!m_before.isNull())
            RegSetKeyValueW(HKEY_CURRENT_USER, kRunKey, L"Marvendo", REG_SZ, m_before.utf16(),
                            DWORD((m_before.size() + 1) * sizeof(wchar_t)));
    }

    void autostart_writtenQuotedToTheUsersRunKey_thenRemoved()
    {
        Platform::unregisterAutostart();
        QVERIFY(runValue().isNull());
        Platform::registerAutostart(QStringLiteral("C:/Program Files/Marvendo/marvendo.exe"));
        QCOMPARE(runValue(), QStringLiteral("\"C:\\Program Files\\Marvendo\\marvendo.exe\""));
        QVERIFY(Platform::autostartLocation().startsWith(QLatin1String("HKCU\\")));
        Platform::unregisterAutostart();
        QVERIFY(runValue().isNull());
        Platform::unregisterAutostart(); // nothing left to remove: silent
    }

    void computerName_isWindowsOwn()
    {
        QVERIFY(!Platform::computerName().isEmpty());
        QCOMPARE(Platform::computerName(), qEnvironmentVariable("COMPUTERNAME"));
    }

    void dataRoot_isQuintrelUnlessXdgDataHomeMovesIt()
    {
        const QByteArray old = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", "D:\\dados\\demo");
        QCOMPARE(DataPaths::root(), QStringLiteral("D:/dados/demo/Quintrel/"));
        QCOMPARE(DataPaths::parametersFile(), QStringLiteral("D:/dados/demo/Quintrel/Banco/Parametros.db"));
        qunsetenv("XDG_DATA_HOME");
        QCOMPARE(DataPaths::root(), QStringLiteral("C:/Quintrel/"));
        if (!old.isEmpty())
            qputenv("XDG_DATA_HOME", old);
    }
};

QTEST_GUILESS_MAIN(WindowsPlatformTest)
#include "tst_windows_platform.moc"
