#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class DbQuery;
class StoreConnection;

// Additive upkeep of the module's own tables in the store database: a missing
// table is created with its key only, then each missing column is added.
class ModuleTables {
public:
    ModuleTables(StoreConnection &connection, DbQuery &query);

    // The catalogue probes as the module sends them.
    static QString tableProbe(const QString &Tabela);
    static QStringList columnProbe(const QString &Tabela, const QString &Campo);
    // Every column of the four tables at once.
    static QString catalogueProbe();

    bool VerificaExisteTabela(const QString &Tabela);
    void Cria_Campo(const QString &Tabela, const QString &Campo, const QString &Tipo);
    void CriaTabelasModulo();

private:
    QList<bool> wholeTables();

    StoreConnection &m_connection;
    DbQuery &m_query; // DM.UniQuery1
};
