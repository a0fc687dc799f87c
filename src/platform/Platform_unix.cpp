/*
 * Linux versions of the platform calls: the host name from QSysInfo, a TZ value naming the zone
 * file, fontconfig read ahead on a thread of its own, and a per-user XDG autostart entry;
 * registering and removing both go through autostartLocation, so they touch the same file.
 */
#include "Platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSysInfo>

#include <stdexcept>

#include <fontconfig/fontconfig.h>

namespace Platform {

QString computerName() { return QSysInfo::machineHostName(); }

void keepLocalTimeZone()
{
    // A TZ already set is left as it is; without the zone file there is nothing to name.
    if (qEnvironmentVariableIsSet("TZ") || !QFile::exists(QStringLiteral("/etc/localtime")))
        return;
    qputenv("TZ", ":/etc/localtime");
}

FontConfigurationReadAhead::FontConfigurationReadAhead()
    : m_thread([] {
          // The configuration read is kept for the process: Qt's own call
          // finds it done.
          FcInit();
      })
{
}

QString autostartLocation()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/autostart/marvendo.desktop");
}

static QString desktopQuoted(const QString &path)
{
    QString escaped = path;
    // Backslashes first: done after the quotes, the backslashes just added before them would be
    // doubled again.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    escaped.replace(QLatin1Char('`'), QStringLiteral("\\`")).replace(QLatin1Char('$'), QStringLiteral("\\$"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

void registerAutostart(const QString &executablePath)
{
    const QString file = autostartLocation();
    QDir().mkpath(QFileInfo(file).absolutePath());
    // QSaveFile writes a temporary file and replaces the entry only on commit, so a failed write
    // leaves an earlier entry as it was.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error(out.errorString().toStdString());
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=Marvendo\nExec=%1\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(desktopQuoted(executablePath));
    out.write(entry.toUtf8());
    if (!out.commit())
        throw std::runtime_error(out.errorString().toStdString());
}

void unregisterAutostart() { QFile::remove(autostartLocation()); }

} // namespace Platform
