#include "DM.h"

#include "platform/DataPaths.h"

#include <QSqlDatabase>

namespace {
constexpr int kCloseBoundMs = 5000;
}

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
    // The program's end never waits on a store that does not answer.
    if (!UniConnection1.closeWithin(kCloseBoundMs))
        qWarning("Marvendo: o banco de dados da loja não respondeu ao encerramento em %d s; o programa termina sem "
                 "esperar por ele.",
                 kCloseBoundMs / 1000);
    {
        QSqlDatabase db = QSqlDatabase::database(localConnectionName(), false);
        db.close();
    }
    QSqlDatabase::removeDatabase(localConnectionName());
}

QSqlDatabase DM::UniSQLite() const { return QSqlDatabase::database(localConnectionName(), false); }
