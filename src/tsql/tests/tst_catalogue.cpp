#include "tst_catalogue.h"

#include "ScratchStore.h"

#include "storage/ModuleTables.h"

#include <QRegularExpression>
#include <QTest>

#include <sqlite3.h>

namespace {

// Any row from the probe counts as the table being present. The tests below expect names to match
// without regard to case, and views and sqlite_sequence to be left out.
bool tableExists(ScratchStore &store, const QString &table)
{
    return !store.open(ModuleTables::tableProbe(table))->isEmpty();
}

// The seven-line column probe, line by line as the module adds them.
bool columnExists(ScratchStore &store, const QString &table, const QString &column)
{
    DbQuery q(store.connection);
    for (const QString &line : ModuleTables::columnProbe(table, column))
        q.addSql(line);
    // Any row at all counts as the column existing. The probe is scoped to the named table, so a
    // same-named column in another table is not found.
    q.open();
    return !q.isEmpty();
}

void addColumnIfMissing(ScratchStore &store, const QString &table, const QString &column, const QString &type)
{
    // The ModuleTables object borrows the store's connection and this query for the single
    // Cria_Campo call only.
    DbQuery q(store.connection);
    ModuleTables(store.connection, q).Cria_Campo(table, column, type);
}

} // namespace

void CatalogueTest::sysobjectsFindsUserTables()
{
    ScratchStore store;
    QVERIFY(!tableExists(store, QStringLiteral("QN_Terminais")));
    store.exec(QStringLiteral("Create Table QN_Terminais( Ordem int identity(1,1) PRIMARY KEY not null )"));
    store.exec(QStringLiteral("Create View V_Terminais as Select Ordem From QN_Terminais"));
    QVERIFY(tableExists(store, QStringLiteral("QN_Terminais")));
    QVERIFY(tableExists(store, QStringLiteral("qn_terminais"))); // names compare as the server's collation
    QVERIFY(!tableExists(store, QStringLiteral("V_Terminais"))); // a view is no user table
    // sqlite_sequence is SQLite's own bookkeeping table, and the probe must not report it as a
    // user table.
    QVERIFY(!tableExists(store, QStringLiteral("sqlite_sequence")));
}

void CatalogueTest::syscolumnsProbeFindsColumns()
{
    ScratchStore store;
    store.exec(QStringLiteral("Create Table QN_Terminais( Ordem int identity(1,1) PRIMARY KEY not null )"));
    // Outra has a Retorno column, so the check just below shows that the probe on QN_Terminais
    // looks at its own table only.
    store.exec(QStringLiteral("Create Table Outra( Ordem int identity(1,1) PRIMARY KEY not null, Retorno int )"));
    QVERIFY(columnExists(store, QStringLiteral("QN_Terminais"), QStringLiteral("Ordem")));
    QVERIFY(!columnExists(store, QStringLiteral("QN_Terminais"), QStringLiteral("Retorno")));
    store.exec(QStringLiteral("Alter Table QN_Terminais add Retorno Varchar(40)"));
    QVERIFY(columnExists(store, QStringLiteral("QN_Terminais"), QStringLiteral("retorno")));
    // A table that does not exist yields no column rather than an error.
    QVERIFY(!columnExists(store, QStringLiteral("Nenhuma"), QStringLiteral("Ordem")));
}

void CatalogueTest::provisioningAddsOnlyWhatIsMissing()
{
    ScratchStore store;
    const QList<std::pair<QString, QString>> columns{{QStringLiteral("Atendimento"), QStringLiteral("Integer")},
                                                     {QStringLiteral("Cod_Filial"), QStringLiteral("Integer")},
                                                     {QStringLiteral("Obs"), QStringLiteral("Varchar(100)")},
                                                     {QStringLiteral("Data_Hora"), QStringLiteral("datetime")},
                                                     {QStringLiteral("Ativo"), QStringLiteral("Bit")}};
    store.exec(QStringLiteral("Create Table QN_Teste( Ordem int identity(1,1) PRIMARY KEY not null )"));
    store.exec(QStringLiteral("Alter Table QN_Teste add Obs Varchar(3)")); // an older width stays
    // Two passes over the list: the second must add nothing, so each column ends up once.
    for (int run = 0; run < 2; ++run) {
        if (!tableExists(store, QStringLiteral("QN_Teste")))
            QFAIL("table missing");
        for (const auto &[column, type] : columns)
            addColumnIfMissing(store, QStringLiteral("QN_Teste"), column, type);
    }
    auto q = store.open(QStringLiteral("Select name From pragma_table_info('QN_Teste') Order by cid"));
    QStringList order;
    for (; !q->eof(); q->next())
        order << q->text(QStringLiteral("name"));
    // Obs keeps its earlier place right after Ordem. The remaining columns follow in list order,
    // with Obs skipped because it already existed.
    QCOMPARE(order, (QStringList{QStringLiteral("Ordem"), QStringLiteral("Obs"), QStringLiteral("Atendimento"),
                                 QStringLiteral("Cod_Filial"), QStringLiteral("Data_Hora"), QStringLiteral("Ativo")}));
    // SET DATEFORMAT leads the insert in the same text, as the module sends it. 'abc' is three
    // characters, so it fits the kept Varchar(3).
    store.exec(
        QStringLiteral(" SET DATEFORMAT dmy INSERT INTO QN_Teste ( Atendimento, Cod_Filial, Obs, Data_Hora, Ativo )"
                       "  VALUES (1,2,'abc',GetDate(),1)"));
    auto row = store.open(QStringLiteral("Select * From QN_Teste"));
    // The first identity value is 1, the bit column reads back as a bool, and the datetime column
    // reads back as a QDateTime holding today.
    QCOMPARE(row->value(QStringLiteral("Ordem")), QVariant(qlonglong(1)));
    QCOMPARE(row->value(QStringLiteral("Ativo")), QVariant(true));
    QCOMPARE(row->dateTime(QStringLiteral("Data_Hora")).date(), QDate::currentDate());
    QVERIFY(row->value(QStringLiteral("Data_Hora")).metaType().id() == QMetaType::QDateTime);
}

void CatalogueTest::catalogueViewsStayOutOfTheFile()
{
    ScratchStore store;
    store.exec(QStringLiteral("Create Table QN_Terminais( Ordem int identity(1,1) PRIMARY KEY not null )"));
    // Another program opening the file sees only the store's own schema.
    sqlite3 *db = nullptr;
    // Opening the file with plain SQLite, read-only, shows what is really stored, apart from
    // anything the store connection layers on top.
    QCOMPARE(sqlite3_open_v2(store.file().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, "select group_concat(name, ',') from sqlite_master where type in ('table', 'view')", -1,
                       &stmt, nullptr);
    QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
    const QString names = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    // Only the one created table and sqlite_sequence may be in the file; no catalogue view the
    // store answers probes with may be persisted there.
    QCOMPARE(names, QStringLiteral("QN_Terminais,sqlite_sequence"));
}

void CatalogueTest::moduleTablesUpkeepTouchesOnlyWhatIsMissing()
{
    ScratchStore store;
    // An older store: one table with a column in other case and type, one
    // column of its own, and a column the module lists later.
    store.exec(QStringLiteral("Create Table QN_Terminais( Ordem int identity(1,1) PRIMARY KEY not null )"));
    store.exec(QStringLiteral("Alter Table QN_Terminais add cod_terminal Varchar(5)"));
    store.exec(QStringLiteral("Alter Table QN_Terminais add Extra int"));
    store.exec(QStringLiteral("Alter Table QN_Terminais add Retorno Varchar(40)"));
    // Lists each column as "name type" in declaration order, with the type lowercased, e.g.
    // "cod_terminal varchar(5)".
    const auto columns = [&](const char *table) {
        auto q = store.open(
            QStringLiteral("Select name, type From pragma_table_info('%1') Order by cid").arg(QLatin1String(table)));
        QStringList out;
        for (; !q->eof(); q->next())
            out << q->text(QStringLiteral("name")) + QLatin1Char(' ') + q->text(QStringLiteral("type")).toLower();
        return out;
    };
    // SQLite bumps schema_version on every schema change, so an equal value before and after a run
    // shows that the run changed nothing.
    const auto schemaVersion = [&] {
        return store.open(QStringLiteral("Select schema_version as v From pragma_schema_version"))
            ->value(QStringLiteral("v"))
            .toLongLong();
    };

    DbQuery q(store.connection);
    ModuleTables(store.connection, q).CriaTabelasModulo();
    const QStringList terminais = columns("QN_Terminais");
    // The four older columns keep their place, case and type: cod_terminal stays varchar(5), Extra
    // stays, and Retorno is not added a second time.
    QCOMPARE(terminais.mid(0, 4),
             (QStringList{QStringLiteral("Ordem integer"), QStringLiteral("cod_terminal varchar(5)"),
                          QStringLiteral("Extra int"), QStringLiteral("Retorno varchar(40)")}));
    QCOMPARE(terminais.size(), 10);
    // The regex drops a blank and everything up to the next comma, so "Status_Terminal
    // integer,Cod_Usuario integer" becomes "Status_Terminal,Cod_Usuario", leaving the names only.
    QCOMPARE(terminais.mid(4).join(QLatin1Char(',')).remove(QRegularExpression(QStringLiteral(" [^,]*"))),
             QStringLiteral("Status_Terminal,Cod_Usuario,Cod_Filial,Versao_Modulo,Computador,Instancia"));
    // A table that was missing is created whole, with its columns in the module's order.
    QCOMPARE(
        columns("QN_Atendimento_Agrupado").join(QLatin1Char(',')).remove(QRegularExpression(QStringLiteral(" [^,]*"))),
        QStringLiteral("Ordem,Atendimento,Cod_Filial,Operador,Obs"));
    QCOMPARE(columns("QN_Agrupamento_Sequencias").size(), 5);
    QCOMPARE(columns("QN_Executar_Comandos").size(), 8);

    // A whole store: the next start changes nothing.
    const qlonglong version = schemaVersion();
    ModuleTables(store.connection, q).CriaTabelasModulo();
    QCOMPARE(schemaVersion(), version);
    QCOMPARE(columns("QN_Terminais"), terminais);

    // A column gone missing again is put back, and only that one.
    store.exec(QStringLiteral("Alter Table QN_Executar_Comandos Drop Column Desligar_PC"));
    ModuleTables(store.connection, q).CriaTabelasModulo();
    // The re-added column goes to the end with type bit. No other column is duplicated, so the
    // count stays at 8.
    QCOMPARE(columns("QN_Executar_Comandos").last(), QStringLiteral("Desligar_PC bit"));
    QCOMPARE(columns("QN_Executar_Comandos").size(), 8);
}
