#pragma once

#include "DbError.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <QList>

#include <functional>
#include <utility>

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

// Another program holds a lock on the parameters file: worth another try
// once it lets go, unlike every other failure of the file.
class LocalFileLocked : public DbError {
public:
    using DbError::DbError;
};

// The terminal's local parameters file (DM.UniSQLite): repair of the profile
// table, reading of the chosen profile and the "Configurações" tab's writes.
// Its schema is the template's (resources/sql/parametros_template.sql).
class LocalParameters {
public:
    // Opens (or reopens) the named connection on the file.
    explicit LocalParameters(QSqlDatabase db);

    // Every statement on the file is read once, front to back: a
    // forward-only query keeps one row, where a scrollable one caches rows by
    // the hundred.
    static QSqlQuery forwardOnly(const QSqlDatabase &db);

    bool VerificaExisteTabelaLocal(const QString &Tabela);
    void Cria_Campo_Local(const QString &Tabela, const QString &Campo, const QString &Tipo);

    struct Outcome {
        bool createdRede = false; // the program must end after the start-up
        LocalProfile profile;
    };
    // Throws DbError on any failure, LocalFileLocked when another program
    // holds the file (nothing has been read then, and a new try starts over).
    // onRedeCreated shows the message while the start-up waits.
    Outcome CarregaParametrosLocais(const AppSettings &settings,
                                    const std::function<void(const QString &)> &onRedeCreated);

    // The profile row id takes the changed (column, value) pairs; a row that
    // is not there yet is created. Throws DbError.
    using ColumnValues = QList<std::pair<QString, QString>>;
    void writeProfile(const QString &id, const ColumnValues &changed, bool rowExists);
    // Geral's first row, which the start-up reads, names profile id; Geral
    // or its column is made as the template has them when missing.
    void pointDefaultProfileAt(const QString &id);
    // The template's CREATE TABLE statement of table; empty when it has none.
    static QString templateDefinition(const QString &table);

    QSqlDatabase database() const { return m_db; }

    // How long one statement waits on another program's lock before it
    // fails: short, as the file is read on the window's thread.
    static constexpr int kBusyTimeoutMs = 100;

private:
    void exec(const QString &sql);
    QSqlDatabase m_db;
};
