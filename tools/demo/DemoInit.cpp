/*
 * Sets up the demo: builds and seeds the store, points the settings file at it, gives the default
 * network profile the demo branch and terminal, then prints what was made. Each step reaches its
 * files through DataPaths, so all of them land under the folder that XDG_DATA_HOME names. Any
 * failure throws DbError and stops the steps that follow.
 */
#include "DemoCommands.h"

#include "DemoSeed.h"
#include "DemoTarget.h"

#include "grouping/GroupingSql.h"
#include "platform/DataPaths.h"
#include "platform/Platform.h"
#include "storage/DbQuery.h"
#include "storage/DbError.h"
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

// Returns how many sales the demo operator's poll lists right now.
int buildStore(const DemoTarget &target)
{
    const std::unique_ptr<StoreConnection> connection = target.connect(true);
    if (target.sqlServer) {
        // A test database of the IT person's own: never over an ERP's tables.
        DbQuery existing(*connection);
        // Any table named Movimento means the database already holds the ERP's tables, so the
        // schema script below must not run over it.
        existing.setSql(QStringLiteral("Select Count(*) as n From SYSOBJECTS Where Name = 'Movimento'"));
        existing.open();
        if (existing.number(QStringLiteral("n")) > 0)
            throw DbError(QStringLiteral("O banco do perfil já tem as tabelas do ERP (Movimento): use um banco de "
                                         "teste vazio."));
    }
    // The schema has to exist before the seed can insert rows. The seed is stamped with the
    // current time and this computer's name.
    StoreScript::run(*connection, StoreScript::erpSchema());
    DemoSeed::seed(*connection, QDateTime::currentDateTime(), Platform::computerName());

    DbQuery poll(*connection);
    // Uses the same branch and seller codes the seed used, so the count shows what the demo seller
    // will see listed.
    poll.setSql(
        GroupingSql::polling(QString::number(DemoSeed::kOrdemFilial), QString::number(DemoSeed::kCodVendedora)));
    poll.open();
    const int listed = poll.recordCount();
    connection->close();
    return listed;
}

// The other keys of an existing file (ODBC driver, time-outs) stay.
void writeSettings(const DemoTarget &target)
{
    // Only the keys set below change. Other keys already in an existing file stay as they are.
    QSettings ini(DataPaths::settingsFile(), QSettings::IniFormat);
    if (target.sqlServer) {
        ini.setValue(QStringLiteral("Store/Engine"), QStringLiteral("sqlserver"));
    } else {
        ini.setValue(QStringLiteral("Store/Engine"), QStringLiteral("embedded"));
        ini.setValue(QStringLiteral("Store/EmbeddedFile"), DemoTarget::embeddedFile());
    }
    ini.setValue(QStringLiteral("SignIn/PasswordTable"), DemoSeed::kPasswordTable);
    // Without sync the write could still be pending, and status() would not show a failed write.
    ini.sync();
    if (ini.status() != QSettings::NoError)
        throw DbError(QStringLiteral("Não foi possível gravar %1.").arg(DataPaths::settingsFile()));
}

// The profile that Geral names gets the demo branch and terminal.
void writeParameters()
{
    // The template is written only when the file is missing, so an existing parameters file keeps
    // its other rows.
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
        // Zero rows means Geral names no Rede row, so there is no default profile to set.
        if (q.numRowsAffected() < 1)
            throw DbError(QStringLiteral("%1 não tem perfil de rede padrão.").arg(DataPaths::parametersFile()));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void report(const DemoTarget &target, int listed)
{
    QTextStream out(stdout);
    out << "Loja de demonstração pronta.\n"
        << "  pasta de dados:      " << QDir::toNativeSeparators(DataPaths::root()) << '\n'
        << "  banco da loja:       " << target.describe() << '\n'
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

int init(const DemoTarget &target)
{
    // The store is built first, so a refused or failed database leaves the settings and parameters
    // files untouched.
    const int listed = buildStore(target);
    writeSettings(target);
    writeParameters();
    report(target, listed);
    return 0;
}

} // namespace DemoCommands
