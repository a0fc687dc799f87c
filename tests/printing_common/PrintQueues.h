#pragma once

#include "PdfText.h"

#include <QDir>
#include <QStringList>
#include <QtGlobal>

// The private print system of scripts/cups-test-env.sh: its copying queues
// write each job to /var/spool/marvendo-copy/<queue>/.
namespace PrintQueues {

inline QStringList jobsIn(const QString &queue)
{
    return QDir(QStringLiteral("/var/spool/marvendo-copy/") + queue).entryList({QStringLiteral("job-*")}, QDir::Files);
}

// The first job on the queue that was not there before; empty while none is.
inline QString newJobIn(const QString &queue, const QStringList &before)
{
    for (const QString &job : jobsIn(queue))
        if (!before.contains(job))
            return job;
    return {};
}

inline bool schedulerRunning()
{
    return PdfText::run(QStringLiteral("lpstat"), {QStringLiteral("-r")})
        .contains(QStringLiteral("scheduler is running"));
}

// Under CI a missing print system is a failure, never a skip: scripts/test.sh
// sets MARVENDO_CI (CI, set by the usual CI services, counts too). On a
// developer's machine without it the print tests are skipped.
inline bool required() { return qEnvironmentVariableIsSet("MARVENDO_CI") || qEnvironmentVariableIsSet("CI"); }

} // namespace PrintQueues

// In a test slot: skip, or fail under CI, when the print system is missing.
#define REQUIRE_PRINT_SYSTEM(available, why)                                                                           \
    do {                                                                                                               \
        if (!(available)) {                                                                                            \
            if (PrintQueues::required())                                                                               \
                QFAIL(why);                                                                                            \
            QSKIP(why);                                                                                                \
        }                                                                                                              \
    } while (false)
