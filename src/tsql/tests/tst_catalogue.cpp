#include "tst_catalogue.h"

#include "ScratchStore.h"

#include "storage/ModuleTables.h"

#include <QTest>

#include <sqlite3.h>

namespace {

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
    q.open();
    return !q.isEmpty();
}

void addColumnIfMissing(ScratchStore &store, const QString &table, const QString &column, const QString &type)
{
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
    QVERIFY(!tableExists(store, QStringLiteral("sqlite_sequence")));
}

void CatalogueTest::syscolumnsProbeFindsColumns()
{
    ScratchStore store;
    store.exec(QStringLiteral("Create Table QN_Terminais( Ordem int identity(1,1) PRIMARY KEY not null )"));
    store.exec(QStringLiteral("Create Table Outra( Ordem int identity(1,1) PRIMARY KEY not null, Retorno int )"));
    QVERIFY(columnExists(store, QStringLiteral("QN_Terminais"), QStringLiteral("Ordem")));
    QVERIFY(!columnExists(store, QStringLiteral("QN_Terminais"), QStringLiteral("Retorno")));
    store.exec(QStringLiteral("Alter Table QN_Terminais add Retorno Varchar(40)"));
    QVERIFY(columnExists(store, QStringLiteral("QN_Terminais"), QStringLiteral("retorno")));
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
    QCOMPARE(order, (QStringList{QStringLiteral("Ordem"), QStringLiteral("Obs"), QStringLiteral("Atendimento"),
                                 QStringLiteral("Cod_Filial"), QStringLiteral("Data_Hora"), QStringLiteral("Ativo")}));
    store.exec(
        QStringLiteral(" SET DATEFORMAT dmy INSERT INTO QN_Teste ( Atendimento, Cod_Filial, Obs, Data_Hora, Ativo )"
                       "  VALUES (1,2,'abc',GetDate(),1)"));
    auto row = store.open(QStringLiteral("Select * From QN_Teste"));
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
    QCOMPARE(sqlite3_open_v2(store.file().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, "select group_concat(name, ',') from sqlite_master where type in ('table', 'view')", -1,
                       &stmt, nullptr);
    QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
    const QString names = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    QCOMPARE(names, QStringLiteral("QN_Terminais,sqlite_sequence"));
}
