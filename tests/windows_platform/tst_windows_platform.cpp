// The start-with-the-system value in the user's own Run key, read back from
// the registry; the computer's name; the data folder that the demo and the
// tests move with XDG_DATA_HOME.
#include "platform/DataPaths.h"
#include "platform/Platform.h"
#include "updater/FileSwap.h"

#include <QtTest>

#include <windows.h>

namespace {

const wchar_t *const kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The Run key's "Marvendo" value; a null string when there is none.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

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

    // The updater's swap with MoveFileEx: the running version kept as the
    // previous one, the new one moved in; and a current file held open by
    // another program (no delete sharing) stays whole when the swap fails.
    void fileSwap_keepsThePrevious_failsWhole()
    {
        QTemporaryDir dir;
        const QString current = dir.filePath(QStringLiteral("marvendo.exe"));
        const QString previous = dir.filePath(QStringLiteral("marvendo.anterior"));
        const QString fresh = dir.filePath(QStringLiteral(".marvendo.novo"));
        write(current, "v1");
        write(previous, "v0");
        write(fresh, "v2");
        QStringList steps;
        QString why;
        QVERIFY2(FileSwap::install(fresh, current, previous, &why, [&](const char *s) { steps << QString::fromLatin1(s); }),
                 qPrintable(why));
        QCOMPARE(readAll(current), QByteArray("v2"));
        QCOMPARE(readAll(previous), QByteArray("v1"));
        QVERIFY(!QFileInfo::exists(fresh));
        QCOMPARE(steps, QStringList({QStringLiteral("previous-linked"), QStringLiteral("previous-kept"), QStringLiteral("swapped")}));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2); // no second name left behind

        QVERIFY2(FileSwap::restore(previous, current, &why), qPrintable(why));
        QCOMPARE(readAll(current), QByteArray("v1"));

        write(fresh, "v3");
        const HANDLE held = CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(current).utf16()),
                                        GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        QVERIFY(held != INVALID_HANDLE_VALUE);
        const bool swapped = FileSwap::install(fresh, current, previous, &why);
        CloseHandle(held);
        QVERIFY(!swapped);
        QVERIFY(!why.isEmpty());
        QCOMPARE(readAll(current), QByteArray("v1"));
    }
};

QTEST_GUILESS_MAIN(WindowsPlatformTest)
#include "tst_windows_platform.moc"
