/*
 * Opens the store the demo tool works on. This is either its own embedded file in the data folder,
 * or a SQL Server database whose profile is read from the parameters file the way start-up reads
 * it. connect builds the engine for the chosen target, optionally wiping the embedded file first,
 * and returns a connection that is already open. describe names the same target for printing.
 */
#include "DemoTarget.h"

#include "platform/DataPaths.h"
#include "storage/AppSettings.h"
#include "storage/ConnectionProfile.h"
#include "storage/DbError.h"
#include "storage/EmbeddedEngine.h"
#include "storage/LocalParameters.h"
#include "storage/LocalParametersTemplate.h"
#include "storage/StoreConnection.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>

namespace {

// Deletes the store and any -wal, -shm and -journal files beside it. Missing files are skipped,
// but a file that exists and cannot be removed stops the run with a DbError.
void removeStore(const QString &path)
{
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
        const QString file = path + QLatin1String(suffix);
        if (QFile::exists(file) && !QFile::remove(file))
            throw DbError(QStringLiteral("Não foi possível apagar %1.").arg(file));
    }
}

// The profile Geral names in the data folder's parameters file, read as the
// start-up reads it.
ConnectionProfile sqlServerProfile(const AppSettings &settings)
{
    const QString file = DataPaths::parametersFile();
    // writeIfMissing returns true when it had to create the file from the template. That file
    // holds no usable profile yet, so the run stops and asks for the profile to be filled in.
    if (LocalParametersTemplate::writeIfMissing(file))
        throw DbError(QStringLiteral("Parâmetros criados em %1: preencha o perfil do SQL Server (tabela Rede: "
                                     "Endereco, Instancia_Porta, Usuario, Senha, Nome_Banco) e rode de novo.")
                          .arg(QDir::toNativeSeparators(file)));
    const QString name = QStringLiteral("marvendo-demo-perfil");
    LocalProfile profile;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        LocalParameters parameters(db);
        profile = parameters.CarregaParametrosLocais(settings, {}).profile;
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!profile.found)
        throw DbError(QStringLiteral("%1 não tem o perfil de rede padrão.").arg(QDir::toNativeSeparators(file)));
    return ConnectionProfile::fromServer(profile.Servidor, profile.Usuario, profile.Senha, profile.Nome_Banco);
}

} // namespace

QString DemoTarget::embeddedFile() { return DataPaths::parametersFolder() + QStringLiteral("Loja-demo.db"); }

// fresh applies only to the embedded file: true wipes it for a new seed, and false requires it to
// exist. On SQL Server, fresh is ignored.
std::unique_ptr<StoreConnection> DemoTarget::connect(bool fresh) const
{
    AppSettings settings = AppSettings::loadDefault();
    std::unique_ptr<StoreEngine> engine;
    if (sqlServer) {
        settings.engine = AppSettings::Engine::SqlServer;
        engine = StoreConnection::makeEngine(settings, sqlServerProfile(settings));
    } else {
        const QString path = embeddedFile();
        // The data folder is created first so that a new store file can be written into it.
        QDir().mkpath(DataPaths::parametersFolder());
        if (fresh)
            removeStore(path);
        else if (!QFile::exists(path))
            throw DbError(QStringLiteral("Loja de demonstração não encontrada: rode \"marvendo-demo init\" antes."));
        engine = std::make_unique<EmbeddedEngine>(path, settings.busyTimeoutMs);
    }
    auto connection = std::make_unique<StoreConnection>(std::move(engine));
    connection->open();
    return connection;
}

QString DemoTarget::describe() const
{
    if (!sqlServer)
        return QDir::toNativeSeparators(embeddedFile());
    return QStringLiteral("SQL Server (perfil de %1)").arg(QDir::toNativeSeparators(DataPaths::parametersFile()));
}
