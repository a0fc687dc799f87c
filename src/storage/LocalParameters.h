#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>

class AppSettings;

// The connection profile and terminal read from the parameters file.
struct LocalProfile {
    QString ID_Rede_Padrao;
    QString Servidor; // Endereco + "\\" + Instancia_Porta
    QString Usuario;
    QString Senha;
    QString Nome_Banco;
    QString Cod_Filial;
    QString Cod_Terminal;
    bool found = false; // the profile row was read
};

// The terminal's local parameters file (DM.UniSQLite): repair of the profile
// table and reading of the chosen profile.
class LocalParameters {
public:
    // Opens (or reopens) the named connection on the file.
    explicit LocalParameters(QSqlDatabase db);

    bool VerificaExisteTabelaLocal(const QString &Tabela);
    void Cria_Campo_Local(const QString &Tabela, const QString &Campo, const QString &Tipo);

    struct Outcome {
        bool createdRede = false; // the program must end after the start-up
        LocalProfile profile;
    };
    // Throws DbError on any failure. onRedeCreated shows the message while
    // the start-up waits.
    Outcome CarregaParametrosLocais(const AppSettings &settings,
                                    const std::function<void(const QString &)> &onRedeCreated);

    QSqlDatabase database() const { return m_db; }

private:
    void exec(const QString &sql);
    QSqlDatabase m_db;
};
