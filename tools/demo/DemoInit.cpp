#include "DemoCommands.h"

#include "DemoSeed.h"

#include "grouping/GroupingSql.h"
#include "platform/DataPaths.h"
#include "platform/Platform.h"
#include "storage/DbQuery.h"
#include "storage/DbError.h"
#include "storage/EmbeddedEngine.h"
#include "storage/LocalParametersTemplate.h"
#include "storage/StoreConnection.h"
#include "storage/StoreScript.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

namespace {

QString storeFile() { return DataPaths::parametersFolder() + QStringLiteral("Loja-demo.db"); }

void removeStore(const QString &path)
{
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
        const QString file = path + QLatin1String(suffix);
        if (QFile::exists(file) && !QFile::remove(file))
            throw DbError(QStringLiteral("Não foi possível apagar %1.").arg(file));
    }
}

// Returns how many sales the demo operator's poll lists right now.
int buildStore(const QString &path)
{
    QDir().mkpath(DataPaths::parametersFolder());
    removeStore(path);
    StoreConnection connection(std::make_unique<EmbeddedEngine>(path));
    connection.open();
    StoreScript::run(connection, StoreScript::erpSchema());
    DemoSeed::seed(connection, QDateTime::currentDateTime(), Platform::computerName());

    DbQuery poll(connection);
    poll.setSql(
        GroupingSql::polling(QString::number(DemoSeed::kOrdemFilial), QString::number(DemoSeed::kCodVendedora)));
    poll.open();
    const int listed = poll.recordCount();
    connection.close();
    return listed;
}

void writeSettings(const QString &path)
{
    QSettings ini(DataPaths::settingsFile(), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Store/Engine"), QStringLiteral("embedded"));
    ini.setValue(QStringLiteral("Store/EmbeddedFile"), path);
    ini.setValue(QStringLiteral("SignIn/PasswordTable"), DemoSeed::kPasswordTable);
    ini.sync();
    if (ini.status() != QSettings::NoError)
        throw DbError(QStringLiteral("Não foi possível gravar %1.").arg(DataPaths::settingsFile()));
}

// The profile that Geral names gets the demo branch and terminal.
void writeParameters()
{
    LocalParametersTemplate::writeIfMissing(DataPaths::parametersFile());
    const QString name = QStringLiteral("marvendo-demo-parametros");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(DataPaths::parametersFile());
        if (!db.open())
            throw DbError(db.lastError().text());
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE Rede SET Cod_Filial = :filial, Cod_Terminal = :terminal "
                                 "WHERE ID IN (SELECT ID_Rede_Padrao FROM Geral)"));
        q.bindValue(QStringLiteral(":filial"), QString::number(DemoSeed::kCodFilial));
        q.bindValue(QStringLiteral(":terminal"), 1);
        if (!q.exec())
            throw DbError(q.lastError().text());
        if (q.numRowsAffected() < 1)
            throw DbError(QStringLiteral("%1 não tem perfil de rede padrão.").arg(DataPaths::parametersFile()));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void report(const QString &path, int listed)
{
    QTextStream out(stdout);
    out << "Loja de demonstração pronta.\n"
        << "  pasta de dados:      " << QDir::toNativeSeparators(DataPaths::root()) << '\n'
        << "  banco da loja:       " << QDir::toNativeSeparators(path) << '\n'
        << "  configurações:       " << QDir::toNativeSeparators(DataPaths::settingsFile()) << '\n'
        << "  parâmetros locais:   " << QDir::toNativeSeparators(DataPaths::parametersFile()) << " (filial "
        << DemoSeed::kCodFilial << ", terminal 1)\n"
        << "  computador:          " << Platform::computerName() << " (relatório em visualização)\n\n"
        << "Operadores (código / senha):\n";
    for (const DemoSeed::Operator &op : DemoSeed::operators())
        out << QStringLiteral("  %1 / %2  %3: %4\n")
                   .arg(op.codigo, 3)
                   .arg(op.senha, -5)
                   .arg(op.apelido, -9)
                   .arg(op.direitos);
    out << "\nA FERNANDA (" << DemoSeed::kCodVendedora << ") tem hoje " << listed
        << " sequências efetivadas e não agrupadas na filial " << DemoSeed::kCodFilial << ".\n"
        << "Consultas: atendimentos dos últimos cinco dias, com sequências desefetivadas e refeitas.\n"
        << "Reimpressão: a FERNANDA reimprime direto; quem não tem o direito (JULIANA) pede a liberação\n"
        << "de um supervisor: ROBERTO, código 1, senha 1234.\n";
}

} // namespace

namespace DemoCommands {

int init()
{
    const QString path = storeFile();
    const int listed = buildStore(path);
    writeSettings(path);
    writeParameters();
    report(path, listed);
    return 0;
}

} // namespace DemoCommands
