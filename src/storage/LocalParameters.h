#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>

class AppSettings;
struct SessaoTerminal;

// The terminal's local parameters file (DM.UniSQLite): repair of the profile
// table and reading of the chosen profile.
class LocalParameters {
public:
    // Opens (or reopens) the named connection on the file.
    explicit LocalParameters(QSqlDatabase db);

    bool VerificaExisteTabelaLocal(const QString &Tabela);
    void Cria_Campo_Local(const QString &Tabela, const QString &Campo, const QString &Tipo);

    struct Outcome {
        bool createdRede = false;  // the program must end after the start-up
        bool profileFound = false; // the profile row was read
    };
    // Throws DbError on any failure; fills the connection and terminal fields.
    // onRedeCreated shows the message while the start-up waits.
    Outcome CarregaParametrosLocais(SessaoTerminal &sessao, const AppSettings &settings,
                                    const std::function<void(const QString &)> &onRedeCreated);

    QSqlDatabase database() const { return m_db; }

private:
    void exec(const QString &sql);
    QSqlDatabase m_db;
};
