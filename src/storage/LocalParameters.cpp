/*
 * Reads and keeps up the local parameters file through Qt SQL: the Rede table of connection
 * profiles and the Geral table that names the default profile. CarregaParametrosLocais opens the
 * file, creates Rede and its columns where missing, seeds a first profile into an empty table and
 * reads the profile Geral points at. Every failure goes through raise, which turns a lock on the
 * file into LocalFileLocked and anything else into DbError, so callers can tell a busy file apart.
 * writeProfile and pointDefaultProfileAt store a profile and make it the default, creating Geral
 * from a bundled template when absent.
 */
#include "LocalParameters.h"

#include "AppSettings.h"
#include "DbError.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

QString columnText(const QSqlQuery &q, const QString &name)
{
    const QVariant v = q.value(name);
    // NULL reads as an empty string rather than as any converted text.
    return v.isNull() ? QString() : v.toString();
}

// SQLITE_BUSY and SQLITE_LOCKED, with or without their extended codes.
bool isLock(const QSqlError &e)
{
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    // Only the low byte is compared, so extended codes count too: 517 & 0xff is 5, a busy file,
    // and 262 & 0xff is 6, a locked one.
    return ok && ((code & 0xff) == 5 || (code & 0xff) == 6);
}

[[noreturn]] void raise(const QSqlError &e)
{
    // The engine's own words ("database is locked") are all a lock has to say.
    if (isLock(e))
        throw LocalFileLocked(e.databaseText().isEmpty() ? e.text() : e.databaseText());
    throw DbError(e.text());
}

} // namespace

LocalParameters::LocalParameters(QSqlDatabase db) : m_db(std::move(db)) {}

QSqlQuery LocalParameters::forwardOnly(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    // Forward-only lets the driver step through rows without keeping them for scrolling back.
    q.setForwardOnly(true);
    return q;
}

void LocalParameters::exec(const QString &sql)
{
    QSqlQuery q = forwardOnly(m_db);
    if (!q.exec(sql))
        raise(q.lastError());
}

bool LocalParameters::VerificaExisteTabelaLocal(const QString &Tabela)
{
    QSqlQuery q = forwardOnly(m_db);
    // Table names here are the program's own constants.
    if (!q.exec(QStringLiteral("SELECT EXISTS (SELECT 1 FROM ") + Tabela + QStringLiteral(")"))) {
        // A file another program holds says nothing about its tables.
        if (isLock(q.lastError()))
            raise(q.lastError());
        // Any other failure, such as a missing table, reads as absent.
        return false;
    }
    // EXISTS yields one row whatever the table holds, so success means the table exists.
    return q.next();
}

void LocalParameters::Cria_Campo_Local(const QString &Tabela, const QString &Campo, const QString &Tipo)
{
    {
        QSqlQuery probe = forwardOnly(m_db);
        // Selecting the column is the probe: success means it exists and nothing is altered.
        if (probe.exec(QStringLiteral("Select ") + Campo + QStringLiteral(" from ") + Tabela))
            return;
        if (isLock(probe.lastError()))
            raise(probe.lastError());
    }
    // Any probe failure other than a lock is taken as a missing column, and this ALTER raises in
    // its turn if it cannot run.
    exec(QStringLiteral("Alter Table ") + Tabela + QStringLiteral(" add ") + Campo + QStringLiteral(" ") + Tipo);
}

LocalParameters::Outcome
LocalParameters::CarregaParametrosLocais(const AppSettings &settings,
                                         const std::function<void(const QString &)> &onRedeCreated)
{
    Outcome outcome;
    LocalProfile &sessao = outcome.profile;
    // Closing first makes each load start from a fresh open of the file.
    m_db.close();
    if (!m_db.open())
        raise(m_db.lastError());

    if (!VerificaExisteTabelaLocal(QStringLiteral("Rede"))) {
        exec(QStringLiteral(" CREATE TABLE Rede( ID INTEGER PRIMARY KEY AUTOINCREMENT )"));
        outcome.createdRede = true;
        if (onRedeCreated)
            onRedeCreated(QStringLiteral("Tabela Rede Criada com Sucesso!"));
    }

    // Columns are added one at a time, so a file that already has some gains only the ones it
    // lacks.
    static const std::pair<const char *, const char *> columns[] = {
        {"Endereco", "VARCHAR(30)"}, {"Instancia_Porta", "VARCHAR(35)"}, {"Usuario", "VARCHAR(10)"},
        {"Senha", "VARCHAR(15)"},    {"Nome_Banco", "VARCHAR(20)"},      {"Cod_Filial", "VARCHAR(2)"},
        {"Cod_Terminal", "Int"},
    };
    for (const auto &[campo, tipo] : columns)
        Cria_Campo_Local(QStringLiteral("Rede"), QLatin1String(campo), QLatin1String(tipo));

    {
        QSqlQuery geral = forwardOnly(m_db);
        if (!geral.exec(QStringLiteral("select ID_Rede_Padrao from Geral")))
            raise(geral.lastError());
        // No Geral row leaves the default id empty, which fails the number check below.
        sessao.ID_Rede_Padrao = geral.next() ? columnText(geral, QStringLiteral("ID_Rede_Padrao")) : QString();
    }

    {
        QSqlQuery rede = forwardOnly(m_db);
        if (!rede.exec(QStringLiteral("Select * from Rede ")))
            raise(rede.lastError());
        // Only an empty table gets the seeded row with ID 1, whose password is bound from the
        // settings.
        if (!rede.next()) {
            // Named columns: the same values, in the columns that mean them.
            QSqlQuery insert = forwardOnly(m_db);
            insert.prepare(
                QStringLiteral("INSERT INTO Rede (ID, Endereco, Instancia_Porta, Usuario, Senha, Nome_Banco, "
                               "Cod_Filial) VALUES (1, 'localhost', 'XmxjavgzBmyhoik1', 'sa', ?, "
                               "'Orv_Real', '1')"));
            insert.addBindValue(settings.defaultProfilePassword);
            if (!insert.exec())
                raise(insert.lastError());
        }
    }

    QSqlQuery profile = forwardOnly(m_db);
    // ID_Rede_Padrao comes from the file; a text that is not a number fails as
    // the profile statement would.
    bool isNumber = false;
    // The number check lets the id be joined into the statement text; an empty id fails here.
    sessao.ID_Rede_Padrao.toLongLong(&isNumber);
    if (!isNumber)
        throw DbError(QStringLiteral("Perfil de rede inválido: select * from Rede Where ID = ")
                      + sessao.ID_Rede_Padrao);
    if (!profile.exec(QStringLiteral("select * from Rede Where ID = ") + sessao.ID_Rede_Padrao))
        raise(profile.lastError());
    // No matching row leaves found false and the other fields empty, without an error.
    if (profile.next()) {
        sessao.found = true;
        // Rebuilds the address\instance text that ConnectionProfile::fromServer splits.
        sessao.Servidor = columnText(profile, QStringLiteral("Endereco")) + QStringLiteral("\\")
                          + columnText(profile, QStringLiteral("Instancia_Porta"));
        sessao.Usuario = columnText(profile, QStringLiteral("Usuario"));
        sessao.Senha = columnText(profile, QStringLiteral("Senha"));
        sessao.Nome_Banco = columnText(profile, QStringLiteral("Nome_Banco"));
        sessao.Cod_Filial = columnText(profile, QStringLiteral("Cod_Filial"));
        sessao.Cod_Terminal = columnText(profile, QStringLiteral("Cod_Terminal"));
    }
    return outcome;
}

QString LocalParameters::templateDefinition(const QString &table)
{
    QFile file(QStringLiteral(":/sql/parametros_template.sql"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString script = QString::fromUtf8(file.readAll());
    // Takes the first CREATE TABLE for the name, matched case-blind, up to the next semicolon.
    const QRegularExpression create(
        QStringLiteral("CREATE TABLE %1 \\((?:[^;])*\\);").arg(QRegularExpression::escape(table)),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = create.match(script);
    // The trailing semicolon is cut off; a missing resource or table yields an empty string.
    return m.hasMatch() ? m.captured(0).chopped(1) : QString();
}

void LocalParameters::writeProfile(const QString &id, const ColumnValues &changed, bool rowExists)
{
    // Nothing changed means no statement at all, even for a row that does not yet exist.
    if (changed.isEmpty())
        return;
    // An emptied terminal number is no number: NULL, as a new row has it.
    const auto value = [](const std::pair<QString, QString> &c) {
        return c.second.isEmpty() && c.first == QLatin1String("Cod_Terminal") ? QVariant() : QVariant(c.second);
    };
    QStringList columns;
    for (const auto &c : changed)
        columns << c.first;
    QSqlQuery q = forwardOnly(m_db);
    if (rowExists) {
        // Example: the columns Endereco and Usuario give "UPDATE Rede SET Endereco = ?, Usuario =
        // ? WHERE ID = ?", with values bound in that order and the id last.
        q.prepare(QStringLiteral("UPDATE Rede SET ") + columns.join(QStringLiteral(" = ?, "))
                  + QStringLiteral(" = ? WHERE ID = ?"));
        for (const auto &c : changed)
            q.addBindValue(value(c));
        q.addBindValue(id);
    } else {
        // The id is bound first here: two columns give VALUES (?, ?, ?).
        q.prepare(QStringLiteral("INSERT INTO Rede (ID, ") + columns.join(QStringLiteral(", "))
                  + QStringLiteral(") VALUES (?") + QStringLiteral(", ?").repeated(columns.size())
                  + QStringLiteral(")"));
        q.addBindValue(id);
        for (const auto &c : changed)
            q.addBindValue(value(c));
    }
    if (!q.exec())
        raise(q.lastError());
}

void LocalParameters::pointDefaultProfileAt(const QString &id)
{
    if (!VerificaExisteTabelaLocal(QStringLiteral("Geral")))
        exec(templateDefinition(QStringLiteral("Geral")));
    // The column is added even to an existing Geral that lacks it.
    Cria_Campo_Local(QStringLiteral("Geral"), QStringLiteral("ID_Rede_Padrao"), QStringLiteral("Integer"));
    QSqlQuery count = forwardOnly(m_db);
    if (!count.exec(QStringLiteral("select count(*) from Geral")) || !count.next())
        raise(count.lastError());
    QSqlQuery q = forwardOnly(m_db);
    // An empty Geral gains a row; otherwise only its first row is updated.
    q.prepare(
        count.value(0).toInt() == 0
            ? QStringLiteral("INSERT INTO Geral (ID_Rede_Padrao) VALUES (?)")
            : QStringLiteral("UPDATE Geral SET ID_Rede_Padrao = ? WHERE rowid = (SELECT rowid FROM Geral LIMIT 1)"));
    // The id is bound as an integer, and a non-numeric id binds 0.
    q.addBindValue(id.toLongLong());
    if (!q.exec())
        raise(q.lastError());
}
