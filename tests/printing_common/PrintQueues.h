#pragma once

#include "PdfText.h"

#include <QDir>
#include <QStringList>

// The private print system of scripts/cups-test-env.sh: its copying queues
// write each job to /var/spool/marvendo-copy/<queue>/.
namespace PrintQueues {

inline QStringList jobsIn(const QString &queue)
{
    return QDir(QStringLiteral("/var/spool/marvendo-copy/") + queue).entryList({QStringLiteral("job-*")}, QDir::Files);
}

inline bool schedulerRunning()
{
    return PdfText::run(QStringLiteral("lpstat"), {QStringLiteral("-r")})
        .contains(QStringLiteral("scheduler is running"));
}

} // namespace PrintQueues
