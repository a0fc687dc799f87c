#include "DM.h"

#include "platform/DataPaths.h"
#include "storage/LocalParameters.h"

#include <QSqlDatabase>

QString DM::localConnectionName() { return QStringLiteral("UniSQLite"); }

DM::DM(StoreConnection::Threading threading) : UniConnection1(threading)
{
    // Not opened here: the start-up opens it after the file has been ensured,
    // so that an early open never creates an empty file in its place.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), localConnectionName());
    db.setDatabaseName(DataPaths::parametersFile());
    // The file is read on the window's thread: a lock another program holds
    // fails fast, and the start-up tries again without freezing the window.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(LocalParameters::kBusyTimeoutMs));
}

void DM::loadDriverAhead()
{
    // The plug-in stays loaded once the throwaway connection is gone.
    const QString name = QStringLiteral("UniSQLite-ahead");
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    QSqlDatabase::removeDatabase(name);
}

DM::~DM()
{
    // The store's connection closes with its own bounded wait.
    {
        QSqlDatabase db = QSqlDatabase::database(localConnectionName(), false);
        db.close();
    }
    QSqlDatabase::removeDatabase(localConnectionName());
}

QSqlDatabase DM::UniSQLite() const { return QSqlDatabase::database(localConnectionName(), false); }
