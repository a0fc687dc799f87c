/*
 * Picks the store engine from the settings. One choice is the embedded file engine, told to refuse
 * a missing file. The other is an ODBC engine inside a bounded engine, whose factory builds it on
 * its own thread.
 */
#include "AppSettings.h"
#include "BoundedEngine.h"
#include "ConnectionProfile.h"
#include "EmbeddedEngine.h"
#include "OdbcEngine.h"
#include "StoreConnection.h"

std::unique_ptr<StoreEngine> StoreConnection::makeEngine(const AppSettings &settings, const ConnectionProfile &profile)
{
    if (settings.engine == AppSettings::Engine::Embedded)
        return std::make_unique<EmbeddedEngine>(settings.embeddedFile, settings.busyTimeoutMs,
                                                EmbeddedEngine::Missing::Refuse);
    OdbcEngine::Options options;
    options.driver = settings.odbcDriver;
    options.loginTimeoutSeconds = settings.loginTimeoutSeconds;
    options.queryTimeoutSeconds = settings.queryTimeoutSeconds;
    options.trustServerCertificate = settings.trustServerCertificate;
    // A silent server is given up on a few seconds after its own time-out.
    constexpr std::chrono::seconds margin(5);
    return std::make_unique<BoundedEngine>(
        [profile, options] { return std::make_unique<OdbcEngine>(profile, options); },
        std::chrono::seconds(settings.queryTimeoutSeconds) + margin,
        std::chrono::seconds(settings.loginTimeoutSeconds) + margin);
}
