/*
 * Writes each line with a local timestamp to standard error and, when a path was given, appends it
 * to that file, creating its folder first.
 */
#include "UpdaterLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

void UpdaterLog::line(const QString &text) const
{
    const QByteArray entry =
        (QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QStringLiteral(" - ") + text)
            .toUtf8()
        + '\n';
    std::fputs(entry.constData(), stderr);
    if (m_path.isEmpty())
        return;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QFile file(m_path);
    if (file.open(QIODevice::Append))
        file.write(entry);
}
