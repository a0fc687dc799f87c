#include "DM.h"

#include "platform/DataPaths.h"

#include <QSqlDatabase>

QString DM::localConnectionName() { return QStringLiteral("UniSQLite"); }

DM::DM(StoreConnection::Threading threading) : UniConnection1(threading)
{
    // Not opened here: the start-up opens it after the file has been ensured,
    // so that an early open never creates an empty file in its place.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), localConnectionName());
    db.setDatabaseName(DataPaths::parametersFile());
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
