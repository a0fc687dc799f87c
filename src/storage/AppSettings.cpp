/*
 * Builds the site's settings from an INI file through QSettings. load starts from the member
 * defaults and reads each key over them, keeping the default where a key is missing or, for
 * numeric keys, unusable. Numbers pass through one of two checks: bounded clamps them into a
 * range, while the update limits only reject non-positive values and have no ceiling.
 * passwordTableValid is a separate check that load does not call.
 */
#include "AppSettings.h"

#include "platform/DataPaths.h"

#include <QSet>
#include <QSettings>

namespace {

// A number of the settings file within a sane range: a non-number, 0 where
// 0 would mean "wait forever", or a negative value takes the default; a
// value past the range takes its end.
int bounded(const QSettings &ini, const QString &key, int fallback, int lowest, int highest)
{
    bool ok = false;
    // The value is read as text and trimmed, so " 30" is accepted, while "abc" or an absent key
    // leave ok false and the fallback wins.
    const int value = ini.value(key).toString().trimmed().toInt(&ok);
    if (!ok || value < lowest)
        return fallback;
    // Example: LoginTimeout=900 with the range 1..300 gives 300, and 0 or -5 gives the fallback 5.
    return qMin(value, highest);
}

} // namespace

AppSettings AppSettings::load(const QString &path)
{
    AppSettings s;
    s.sourcePath = path;
    s.embeddedFile = DataPaths::parametersFolder() + QStringLiteral("Loja.db");
    QSettings ini(path, QSettings::IniFormat);

    const QString engine = ini.value(QStringLiteral("Store/Engine")).toString().trimmed().toLower();
    // Any other text, a missing key included, selects SQL Server; "Embedded" in any case and with
    // surrounding spaces still counts.
    s.engine = engine == QLatin1String("embedded") ? Engine::Embedded : Engine::SqlServer;
    // The default Loja.db in the parameters folder is set before this read so that it serves as
    // the fallback.
    s.embeddedFile = ini.value(QStringLiteral("Store/EmbeddedFile"), s.embeddedFile).toString();
    s.odbcDriver = ini.value(QStringLiteral("Store/OdbcDriver")).toString();
    s.loginTimeoutSeconds = bounded(ini, QStringLiteral("Store/LoginTimeout"), s.loginTimeoutSeconds, 1, 300);
    s.queryTimeoutSeconds = bounded(ini, QStringLiteral("Store/QueryTimeout"), s.queryTimeoutSeconds, 1, 3600);
    s.trustServerCertificate =
        ini.value(QStringLiteral("Store/TrustServerCertificate"), s.trustServerCertificate).toBool();
    s.busyTimeoutMs = bounded(ini, QStringLiteral("Store/BusyTimeoutMs"), s.busyTimeoutMs, 1, 600000);
    s.printJobWatchSeconds = bounded(ini, QStringLiteral("Print/JobWatchSeconds"), s.printJobWatchSeconds, 1, 600);
    s.parametersLockWaitSeconds =
        bounded(ini, QStringLiteral("Parameters/LockWaitSeconds"), s.parametersLockWaitSeconds, 1, 300);

    s.passwordTable = ini.value(QStringLiteral("SignIn/PasswordTable")).toString();
    s.defaultProfilePassword =
        ini.value(QStringLiteral("Defaults/ProfilePassword"), s.defaultProfilePassword).toString();

    s.supportPortalUrl = ini.value(QStringLiteral("Maker/SupportPortal"), s.supportPortalUrl).toString();
    s.makerWebAddress = ini.value(QStringLiteral("Maker/WebAddress"), s.makerWebAddress).toString();
    s.makerPhones = ini.value(QStringLiteral("Maker/Phones"), s.makerPhones).toString();
    s.makerSupportPhone = ini.value(QStringLiteral("Maker/SupportPhone"), s.makerSupportPhone).toString();

    s.updateServer = ini.value(QStringLiteral("Update/Server"), s.updateServer).toString();
    s.updatePublicKey = ini.value(QStringLiteral("Update/PublicKey")).toString();
    // 0 or a non-number would mean no limit at all: the default holds then.
    auto limit = [&ini](const QString &key, int fallback) {
        bool ok = false;
        const int value = ini.value(key).toString().trimmed().toInt(&ok);
        // Example: TimeoutSeconds=0 keeps 30, while 100000 is taken as it is, since no upper bound
        // applies here.
        return ok && value > 0 ? value : fallback;
    };
    s.updateTimeoutSeconds = limit(QStringLiteral("Update/TimeoutSeconds"), s.updateTimeoutSeconds);
    s.updateMinimumRate = limit(QStringLiteral("Update/MinimumRateBytesPerSecond"), s.updateMinimumRate);
    s.updateSlowGraceSeconds = limit(QStringLiteral("Update/SlowGraceSeconds"), s.updateSlowGraceSeconds);
    s.updateInfoDeadlineSeconds = limit(QStringLiteral("Update/InfoDeadlineSeconds"), s.updateInfoDeadlineSeconds);
    return s;
}

AppSettings AppSettings::loadDefault() { return load(DataPaths::settingsFile()); }

bool AppSettings::passwordTableValid() const
{
    // All ten characters must differ: "0123456789" passes, "0123456788" has nine distinct and
    // fails, and an empty table fails on its length.
    if (passwordTable.size() != 10)
        return false;
    QSet<QChar> seen;
    for (QChar c : passwordTable)
        seen.insert(c);
    return seen.size() == 10;
}
