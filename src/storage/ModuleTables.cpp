/*
 * Keeps the module's four tables in the store database, as listed in kTables, without ever
 * dropping or retyping anything. CriaTabelasModulo first calls wholeTables, which reads the
 * catalogue once through catalogueProbe and marks each table that already has all its listed
 * columns. Tables so marked are skipped. For any other table it creates the table when
 * VerificaExisteTabela finds none, then has Cria_Campo probe each column and add it when absent.
 * Probes run on their own DbQuery, while creates and column upkeep reuse the shared m_query.
 */
#include "ModuleTables.h"

#include "DbError.h"
#include "DbQuery.h"
#include "StoreConnection.h"

#include <iterator>

namespace {

struct Column {
    const char *name;
    const char *type;
};

struct Table {
    const char *name;
    std::initializer_list<Column> columns;
};

// The order here gives the index used by the whole list in wholeTables and CriaTabelasModulo. A
// table or column added here is picked up by both the catalogue probe and the upkeep.
const Table kTables[] = {
    {"QN_Atendimento_Agrupado",
     {{"Atendimento", "Integer"}, {"Cod_Filial", "Integer"}, {"Operador", "Integer"}, {"Obs", "Varchar(100)"}}},
    {"QN_Agrupamento_Sequencias",
     {{"Ordem_Atendimento", "Integer"},
      {"Sequencia", "Integer"},
      {"Data_Hora", "datetime"},
      {"Cod_Filial", "Integer"}}},
    {"QN_Terminais",
     {{"Cod_Terminal", "Integer"},
      {"Status_Terminal", "Integer"},
      {"Cod_Usuario", "Integer"},
      {"Cod_Filial", "Integer"},
      {"Versao_Modulo", "Varchar(15)"},
      {"Retorno", "Varchar(40)"},
      // Which program run wrote the row: two computers may be set to the
      // same terminal number.
      {"Computador", "Varchar(60)"},
      {"Instancia", "Varchar(40)"}}},
    {"QN_Executar_Comandos",
     {{"Cod_Filial", "Integer"},
      {"Cod_Terminal", "Integer"},
      {"Atualizar_Modulo_Marvendo", "Bit"},
      {"Atualizar_Modulo_Fenwix", "Bit"},
      {"Reiniciar_PC", "Bit"},
      {"Desligar_PC", "Bit"},
      {"Fechar_Orvaline9", "Bit"}}},
};

} // namespace

ModuleTables::ModuleTables(StoreConnection &connection, DbQuery &query) : m_connection(connection), m_query(query) {}

QString ModuleTables::tableProbe(const QString &Tabela)
{
    // XTYPE 'U' keeps the match to user tables, so a view or system object with the same name is
    // not taken for the table.
    return QStringLiteral("SELECT * FROM SYSOBJECTS WHERE XTYPE = 'U' AND NAME = '") + Tabela + QStringLiteral("'");
}

QStringList ModuleTables::columnProbe(const QString &Tabela, const QString &Campo)
{
    return {QStringLiteral("select tb.name as '") + Tabela + QStringLiteral("',"),
            QStringLiteral(" co.name as '") + Campo + QStringLiteral("' "),
            QStringLiteral("from syscolumns as co "),
            QStringLiteral("inner join "),
            QStringLiteral(" sysobjects as tb on (tb.id=co.id) "),
            QStringLiteral("where tb.name = '") + Tabela + QStringLiteral("'"),
            QStringLiteral(" and co.name = '") + Campo + QStringLiteral("'")};
}

bool ModuleTables::VerificaExisteTabela(const QString &Tabela)
{
    try {
        DbQuery probe(m_connection);
        probe.setSql(tableProbe(Tabela));
        probe.open();
        return !probe.isEmpty();
    } catch (const DbError &) {
        // An unreadable catalogue counts as a missing table, so CriaTabelasModulo then sends
        // CREATE TABLE for it.
        return false;
    }
}

void ModuleTables::Cria_Campo(const QString &Tabela, const QString &Campo, const QString &Tipo)
{
    // addSql appends to what the query holds, so the shared query is closed and emptied before
    // each new statement; otherwise the previous lines would be sent with it.
    m_query.close();
    m_query.clearSql();
    for (const QString &line : columnProbe(Tabela, Campo))
        m_query.addSql(line);
    m_query.open();
    // A non-empty result means the column is already there, so it is left with its current type.
    if (!m_query.isEmpty())
        return;
    m_query.close();
    m_query.clearSql();
    m_query.addSql(QStringLiteral("Alter Table ") + Tabela + QStringLiteral(" add ") + Campo + QStringLiteral(" ")
                   + Tipo);
    m_query.execute();
}

QString ModuleTables::catalogueProbe()
{
    QString names;
    for (const Table &table : kTables)
        names += (names.isEmpty() ? QStringLiteral("'") : QStringLiteral(", '")) + QLatin1String(table.name)
                 + QLatin1Char('\'');
    return QStringLiteral(
               "select tb.name as Tabela, co.name as Campo from syscolumns as co inner join sysobjects as tb "
               "on (tb.id=co.id) where tb.xtype = 'U' and tb.name in (")
           + names + QLatin1Char(')');
}

// One look at the catalogue names the tables that are already whole, so that
// a start against a provisioned store sends one statement instead of one per
// table and column. Whatever is missing, or a catalogue that cannot be read,
// takes the table-by-table upkeep below.
QList<bool> ModuleTables::wholeTables()
{
    // Every entry starts false, so a failed catalogue read returns all false and every table takes
    // the table-by-table upkeep.
    QList<bool> whole(std::size(kTables), false);
    QList<QStringList> present(std::size(kTables));
    try {
        DbQuery probe(m_connection);
        probe.setSql(catalogueProbe());
        probe.open();
        for (; !probe.eof(); probe.next()) {
            const QString table = probe.text(QStringLiteral("Tabela"));
            // Names are compared case-insensitively; each row's column is filed under its table.
            for (size_t i = 0; i < std::size(kTables); ++i)
                if (table.compare(QLatin1String(kTables[i].name), Qt::CaseInsensitive) == 0)
                    present[i] << probe.text(QStringLiteral("Campo"));
        }
    } catch (const DbError &) {
        return whole;
    }
    for (size_t i = 0; i < std::size(kTables); ++i) {
        // A table with no catalogue rows is not whole. QN_Terminais with 7 of its 8 columns is not
        // whole either, so all eight columns are probed again.
        whole[i] = !present[i].isEmpty();
        for (const Column &column : kTables[i].columns)
            whole[i] = whole[i] && present[i].contains(QLatin1String(column.name), Qt::CaseInsensitive);
    }
    return whole;
}

void ModuleTables::CriaTabelasModulo()
{
    const QList<bool> whole = wholeTables();
    for (size_t i = 0; i < std::size(kTables); ++i) {
        if (whole[i])
            continue;
        const Table &table = kTables[i];
        const QString name = QLatin1String(table.name);
        if (!VerificaExisteTabela(name)) {
            m_query.close();
            m_query.clearSql();
            // A new table gets only the identity key Ordem; its listed columns are added by the
            // loop below.
            m_query.addSql(QStringLiteral("Create Table ") + name
                           + QStringLiteral("( Ordem int identity(1,1) PRIMARY KEY not null )"));
            m_query.execute();
        }
        for (const Column &column : table.columns)
            Cria_Campo(name, QLatin1String(column.name), QLatin1String(column.type));
    }
}
