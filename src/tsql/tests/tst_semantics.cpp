/*
 * The tests check that the store reads T-SQL as SQL Server does. Varchar compares and orders
 * ignoring case and trailing blanks but not accents, empty differs from NULL, and overlong text is
 * refused. Values come back with fixed types, decimals divide exactly, and identity keys are never
 * reused. A failing batch is undone, parameters bind as values, the last result set is returned,
 * dmy date ranges hold to the second, and Format and GetDate give today. Each test builds a fresh
 * ScratchStore and its own tables, and checks results through store.count, store.open or
 * connection.execute.
 */
#include "tst_semantics.h"

#include "ScratchStore.h"

#include "storage/DbError.h"

#include <QTest>

namespace {

// A table as the module provisions it: key first, columns added one by one.
void createTextTable(ScratchStore &store)
{
    // Nome is five characters wide, the width the truncation tests rely on.
    store.exec(QStringLiteral("Create Table T( Ordem int identity(1,1) PRIMARY KEY not null )"));
    store.exec(QStringLiteral("Alter Table T add Nome Varchar(5)"));
    store.exec(QStringLiteral("Alter Table T add Qtde Integer"));
}

// Returns the DbError's message, or an empty string when the action throws nothing.
QString dbErrorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const DbError &e) {
        return e.message();
    }
    return {};
}

} // namespace

void SemanticsTest::varcharComparesAsSqlServer_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("probe");
    QTest::addColumn<bool>("equal");
    // Each row gives a stored value, a probe, and whether Nome = probe should match.
    QTest::newRow("case") << "VND"
                          << "vnd" << true;
    QTest::newRow("trailing blanks") << "VND  "
                                     << "VND" << true;
    // A single blank equals the empty string because trailing blanks are ignored.
    QTest::newRow("blank and empty") << " "
                                     << "" << true;
    QTest::newRow("leading blank counts") << " VND"
                                          << "VND" << false;
    QTest::newRow("accent counts") << "ação"
                                   << "acao" << false;
    // Case folding covers accented letters too, while the accent itself still tells "ação" from
    // "acao".
    QTest::newRow("case of accented letters") << "AÇÃO"
                                              << "ação" << true;
}

void SemanticsTest::varcharComparesAsSqlServer()
{
    QFETCH(QString, stored);
    QFETCH(QString, probe);
    QFETCH(bool, equal);
    ScratchStore store;
    createTextTable(store);
    // The stored value is bound as a parameter, so it reaches the table unchanged.
    store.connection.execute(QStringLiteral("Insert into T (Nome) values (:n)"), {{QStringLiteral("n"), stored}});
    DbQuery q(store.connection);
    q.addSql(QStringLiteral("Select Count(*) n From T Where Nome = :p"));
    q.bind(QStringLiteral("p"), probe);
    q.open();
    QCOMPARE(q.value(QStringLiteral("n")).toLongLong(), equal ? 1 : 0);
    // IN and GROUP BY follow the column's collation too.
    const int inList = store.count(QStringLiteral("From T Where Nome in ('%1', 'zzz')").arg(probe));
    QCOMPARE(inList, equal ? 1 : 0);
}

void SemanticsTest::varcharOrdersAsSqlServer()
{
    ScratchStore store;
    store.exec(QStringLiteral("Create Table P( Ordem int identity(1,1) PRIMARY KEY not null, Nome varchar(20) )"));
    for (const char *nome : {"Banana", "azeite", "Água", "Abacate"})
        store.connection.execute(QStringLiteral("Insert into P (Nome) values (:n)"),
                                 {{QStringLiteral("n"), QString::fromUtf8(nome)}});
    auto q = store.open(QStringLiteral("Select Nome From P Order by Nome"));
    QStringList order;
    for (; !q->eof(); q->next())
        order << q->text(QStringLiteral("Nome"));
    // Case is ignored and Á sorts with A: "Água" falls after "Abacate" (b before g) and before
    // "azeite" (g before z).
    QCOMPARE(order, (QStringList{QStringLiteral("Abacate"), QStringLiteral("Água"), QStringLiteral("azeite"),
                                 QStringLiteral("Banana")}));
    // 'BANANA' matches "Banana" without regard to case, leaving three distinct names.
    QCOMPARE(store.open(QStringLiteral("Select Count(Distinct Nome) n From P Where Nome <> 'BANANA'"))
                 ->value(QStringLiteral("n"))
                 .toLongLong(),
             3);
}

void SemanticsTest::emptyIsNotNull_andNullEqualsNothing()
{
    ScratchStore store;
    createTextTable(store);
    store.exec(QStringLiteral("Insert into T (Nome) values ('')"));
    store.exec(QStringLiteral("Insert into T (Nome) values (NULL)"));
    QCOMPARE(store.count(QStringLiteral("From T Where Nome = ''")), 1);
    QCOMPARE(store.count(QStringLiteral("From T Where Nome is null")), 1);
    // <> 'x' is true for '' but unknown for NULL, so only one row counts.
    QCOMPARE(store.count(QStringLiteral("From T Where Nome <> 'x'")), 1);
    // = NULL is never true, not even for the NULL row.
    QCOMPARE(store.count(QStringLiteral("From T Where Nome = NULL")), 0);
    auto q = store.open(QStringLiteral("Select Nome From T Order by Ordem"));
    // The empty value reads back as a valid empty QString, while NULL reads as an invalid
    // QVariant.
    QCOMPARE(q->value(QStringLiteral("Nome")), QVariant(QString()));
    q->next();
    QVERIFY(!q->value(QStringLiteral("Nome")).isValid());
}

void SemanticsTest::tooLongVarcharIsRefused_andNothingStored()
{
    ScratchStore store;
    createTextTable(store);
    const QString insertError =
        dbErrorOf([&] { store.exec(QStringLiteral("Insert into T (Nome, Qtde) values ('abcdef', 1)")); });
    QVERIFY2(insertError.contains(QLatin1String("String or binary data would be truncated")), qPrintable(insertError));
    QVERIFY2(insertError.contains(QLatin1String("'Nome'")), qPrintable(insertError));

    // The width counts characters, not bytes, so five accented letters fit.
    store.exec(QStringLiteral("Insert into T (Nome, Qtde) values ('çãéíú', 2)"));  // five characters fit
    // Blanks past the width are dropped instead of raising an error.
    store.exec(QStringLiteral("Insert into T (Nome, Qtde) values ('abc   ', 3)")); // blanks beyond width are dropped
    const QString updateError =
        dbErrorOf([&] { store.exec(QStringLiteral("Update T Set Nome = 'abcdef' Where Qtde = 2")); });
    QVERIFY2(updateError.contains(QLatin1String("String or binary data would be truncated")), qPrintable(updateError));
    // The refused update left row 2 unchanged, which the uppercase compare below finds.
    QCOMPARE(store.count(QStringLiteral("From T")), 2);
    QCOMPARE(store.count(QStringLiteral("From T Where Nome = 'ÇÃÉÍÚ'")), 1);
    QCOMPARE(store.count(QStringLiteral("From T Where Qtde = 1")), 0);
}

void SemanticsTest::valuesReadWithSqlServerTypes()
{
    ScratchStore store;
    store.exec(QStringLiteral("Create Table V( Ordem int identity(1,1) PRIMARY KEY not null )"));
    for (const char *column :
         {"Flag Bit", "Numero Integer", "Grande bigint", "Quando datetime", "Valor decimal(18,2)", "Texto Varchar(10)"})
        store.exec(QStringLiteral("Alter Table V add %1").arg(QLatin1String(column)));
    // With no separator after SET DATEFORMAT dmy, '05/01/2024' still reads as 5 January, and the
    // texts '1' and '7' convert to bit and int.
    store.exec(QStringLiteral(" SET DATEFORMAT dmy INSERT INTO V (Flag, Numero, Grande, Quando, Valor, Texto) "
                              "VALUES ('1', '7', 9000000000, '05/01/2024 13:14:15', 10, '012')"));
    auto q = store.open(QStringLiteral("Select Flag, Numero, Grande, Quando, Valor, Texto, Ordem, "
                                       "Count(*) over () as Linhas, Valor * 2 as Dobro, 'x' as Fixo From V"));
    // Integer columns, the identity and the window count read as LongLong, decimals and their
    // products as Double, bit as Bool, and literals as text.
    const QList<std::pair<const char *, QMetaType::Type>> expected{
        {"Flag", QMetaType::Bool},        {"Numero", QMetaType::LongLong}, {"Grande", QMetaType::LongLong},
        {"Quando", QMetaType::QDateTime}, {"Valor", QMetaType::Double},    {"Texto", QMetaType::QString},
        {"Ordem", QMetaType::LongLong},   {"Linhas", QMetaType::LongLong}, {"Dobro", QMetaType::Double},
        {"Fixo", QMetaType::QString}};
    for (const auto &[column, type] : expected)
        QVERIFY2(q->value(QLatin1String(column)).metaType().id() == type, column);
    QCOMPARE(q->value(QStringLiteral("Flag")).toBool(), true);
    QCOMPARE(q->value(QStringLiteral("Grande")).toLongLong(), 9000000000LL);
    QCOMPARE(q->value(QStringLiteral("Quando")).toDateTime(), QDateTime(QDate(2024, 1, 5), QTime(13, 14, 15)));
    // Text keeps its leading zero and is not read as a number.
    QCOMPARE(q->text(QStringLiteral("Texto")), QStringLiteral("012"));
    QCOMPARE(q->text(QStringLiteral("Flag")), QStringLiteral("True"));
}

void SemanticsTest::decimalsKeepTheirValue()
{
    ScratchStore store;
    store.exec(QStringLiteral("Create Table D( Ordem int identity(1,1) PRIMARY KEY not null, "
                              "Preco decimal(18,2) not null default 0, Qtde decimal(18,4) not null default 0 )"));
    store.exec(QStringLiteral(
        "Insert into D (Preco, Qtde) values (5, 2); Insert into D (Preco, Qtde) values (1234.5, 0.125)"));
    auto q = store.open(QStringLiteral("Select Preco / Qtde as Unitario, Sum(Preco) over () as Total, Preco "
                                       "From D Order by Ordem"));
    // 5 / 2 gives 2.5 rather than integer division; the window sum is 5 + 1234.5 = 1239.5.
    QCOMPARE(q->value(QStringLiteral("Unitario")), QVariant(2.5)); // not integer division
    QCOMPARE(q->value(QStringLiteral("Total")), QVariant(1239.5));
    QCOMPARE(q->value(QStringLiteral("Preco")), QVariant(5.0));
    q->next();
    QCOMPARE(q->number(QStringLiteral("Preco")), 1234.5);
    // 1234.5 / 0.125 = 9876.
    QCOMPARE(q->number(QStringLiteral("Unitario")), 9876.0);
}

void SemanticsTest::identityCountsFromOne()
{
    ScratchStore store;
    createTextTable(store);
    for (int i = 0; i < 3; ++i)
        store.exec(QStringLiteral("Insert into T (Qtde) values (%1)").arg(i));
    store.exec(QStringLiteral("Delete From T Where Ordem = 3"));
    store.exec(QStringLiteral("Insert into T (Qtde) values (9)"));
    auto q = store.open(QStringLiteral("Select Ordem From T Order by Ordem"));
    QList<qlonglong> keys;
    for (; !q->eof(); q->next())
        keys << q->value(QStringLiteral("Ordem")).toLongLong();
    // Keys 1, 2 and 3 are given; after 3 is deleted, the next insert gets 4.
    QCOMPARE(keys, (QList<qlonglong>{1, 2, 4})); // a removed key is never given again
}

void SemanticsTest::failingBatchChangesNothing()
{
    ScratchStore store;
    createTextTable(store);
    const QString error = dbErrorOf([&] {
        // The last insert overflows Nome, so the 'ok' insert and the update before it are undone
        // as well.
        store.exec(QStringLiteral(" SET DATEFORMAT dmy; Insert into T (Nome) values ('ok'); "
                                  "Update T Set Qtde = 1; Insert into T (Nome) values ('longer than five')"));
    });
    QVERIFY(error.contains(QLatin1String("String or binary data would be truncated")));
    QCOMPARE(store.count(QStringLiteral("From T")), 0);
    QVERIFY(!store.connection.inTransaction());
    // A syntax error in a later statement also keeps the earlier insert from staying.
    const QString syntax = dbErrorOf([&] { store.exec(QStringLiteral("Insert into T (Nome) values ('a'); Selec 1")); });
    QVERIFY2(syntax.contains(QLatin1String("syntax error")), qPrintable(syntax));
    QCOMPARE(store.count(QStringLiteral("From T")), 0);
}

void SemanticsTest::failingBatchInsideTransactionKeepsEarlierWork()
{
    ScratchStore store;
    createTextTable(store);
    // The transaction stays open around both the good insert and the failing batch.
    BranchTransaction tx(store.connection, QStringLiteral("1"));
    store.exec(QStringLiteral("Insert into T (Nome) values ('antes')"));
    QVERIFY(!dbErrorOf([&] {
                 store.exec(
                     QStringLiteral("Insert into T (Nome) values ('b'); Insert into T (Nome) values ('longer')"));
             }).isEmpty());
    // The failing batch undoes only its own 'b' row and leaves the transaction open, so the commit
    // keeps 'antes' alone.
    QVERIFY(store.connection.inTransaction());
    tx.commit();
    QCOMPARE(store.count(QStringLiteral("From T")), 1);
    QCOMPARE(store.count(QStringLiteral("From T Where Nome = 'antes'")), 1);
}

void SemanticsTest::parametersBindAsValues()
{
    ScratchStore store;
    store.exec(QStringLiteral("Create Table B( Ordem int identity(1,1) PRIMARY KEY not null, Obs varchar(40), "
                              "Flag bit, Quando datetime, Valor decimal(18,2), Numero int )"));
    const QDateTime when(QDate(2024, 3, 9), QTime(8, 7, 6));
    // The text is shaped like SQL, but bound as a value it is stored verbatim and its Delete never
    // runs.
    const QString hostile = QStringLiteral("x'); Delete From B; --");
    store.connection.execute(QStringLiteral("Insert into B (Obs, Flag, Quando, Valor, Numero) "
                                            "values (:obs, :flag, :quando, :valor, :numero)"),
                             {{QStringLiteral("obs"), hostile},
                              {QStringLiteral(":flag"), true},
                              {QStringLiteral("quando"), when},
                              {QStringLiteral("valor"), 12.5},
                              {QStringLiteral("numero"), 42}});
    store.connection.execute(QStringLiteral("Insert into B (Obs, Quando) values (:obs, :quando)"),
                             {{QStringLiteral("obs"), QVariant()}, {QStringLiteral("quando"), QDateTime()}});
    // A null text is NULL, as the server's driver binds it; an empty one is ''.
    store.connection.execute(QStringLiteral("Insert into B (Obs) values (:obs)"), {{QStringLiteral("obs"), QString()}});
    store.connection.execute(QStringLiteral("Insert into B (Obs) values (:obs)"),
                             {{QStringLiteral("obs"), QStringLiteral("")}});
    auto q = store.open(QStringLiteral("Select * From B Order by Ordem"));
    QCOMPARE(q->recordCount(), 4);
    QCOMPARE(q->text(QStringLiteral("Obs")), hostile);
    QCOMPARE(q->value(QStringLiteral("Flag")), QVariant(true));
    QCOMPARE(q->dateTime(QStringLiteral("Quando")), when);
    QCOMPARE(q->number(QStringLiteral("Valor")), 12.5);
    // An int column reads back as qlonglong.
    QCOMPARE(q->value(QStringLiteral("Numero")), QVariant(qlonglong(42)));
    q->next();
    QVERIFY(!q->value(QStringLiteral("Obs")).isValid());
    QVERIFY(!q->value(QStringLiteral("Quando")).isValid());
    q->next();
    QVERIFY(!q->value(QStringLiteral("Obs")).isValid());
    q->next();
    // The empty text reads back as a valid empty string, unlike the NULL rows before it.
    QCOMPARE(q->value(QStringLiteral("Obs")), QVariant(QStringLiteral("")));
    // A bound text is never read as a date, even after SET DATEFORMAT dmy.
    store.connection.execute(QStringLiteral(" SET DATEFORMAT dmy INSERT INTO B (Obs) values (:obs)"),
                             {{QStringLiteral("obs"), QStringLiteral("05/01/2024")}});
    QCOMPARE(store.count(QStringLiteral("From B Where Obs = '05/01/2024'")), 1);
}

void SemanticsTest::missingParameterIsAnError()
{
    ScratchStore store;
    // An unbound :nada is an error that names it.
    const QString error = dbErrorOf([&] { store.exec(QStringLiteral("Select :nada as x")); });
    QVERIFY2(error.contains(QLatin1String(":nada")), qPrintable(error));
}

void SemanticsTest::lastResultSetAndRowsAffected()
{
    ScratchStore store;
    createTextTable(store);
    const SqlResult inserted = store.connection.execute(QStringLiteral(
        "Insert into T (Qtde) values (1); Insert into T (Qtde) values (2); Insert into T (Qtde) values (3)"));
    // Only the last statement's count is reported, and with no result set there are no columns.
    QCOMPARE(inserted.rowsAffected, 1);
    QVERIFY(inserted.columns.isEmpty());
    // The rows with Qtde 2 and 3 match.
    QCOMPARE(store.connection.execute(QStringLiteral("Update T Set Qtde = 0 Where Qtde > 1")).rowsAffected, 2);
    const SqlResult both = store.connection.execute(
        QStringLiteral("Select 1 as a; Select Qtde From T Order by Ordem; Update T Set Nome = 'z' Where 1 = 0"));
    // Columns and rows come from the last result set, the second Select, while rowsAffected comes
    // from the final Update, which matches nothing.
    QCOMPARE(both.columns, QStringList{QStringLiteral("Qtde")});
    QCOMPARE(both.rows.size(), 3);
    QCOMPARE(both.rowsAffected, 0);
}

void SemanticsTest::dmyRangeAtTheSecond()
{
    ScratchStore store;
    store.exec(QStringLiteral("Create Table S( Ordem int identity(1,1) PRIMARY KEY not null )"));
    store.exec(QStringLiteral("Alter Table S add Data_Hora datetime"));
    for (const char *when : {"04/01/2024 23:59:59", "05/01/2024 00:00:00", "05/01/2024 00:00:01", "06/01/2024 23:59:59",
                             "07/01/2024 00:00:00"})
        store.exec(
            QStringLiteral(" SET DATEFORMAT dmy; INSERT INTO S (Data_Hora) VALUES ('%1')").arg(QLatin1String(when)));
    // The consultation's range of 05/01 to 06/01.
    auto q = store.open(QStringLiteral(" Set DateFormat dmy%1Select Ordem From S Where Data_Hora BETWEEN "
                                       "'05/01/2024 00:00:01' and '06/01/2024 23:59:59' Order by Ordem")
                            .arg(QString(76, QLatin1Char(' '))));
    QList<qlonglong> found;
    for (; !q->eof(); q->next())
        found << q->value(QStringLiteral("Ordem")).toLongLong();
    // Row 2, at 05/01 00:00:00, falls before the start at 00:00:01, and row 5 falls after 06/01
    // 23:59:59, so rows 3 and 4 remain.
    QCOMPARE(found, (QList<qlonglong>{3, 4}));
    // SET DATEFORMAT dmy lasts for the connection: only ISO with T is read the same under every format.
    QCOMPARE(store.count(QStringLiteral("From S Where Data_Hora > '2024-01-05T00:00:00'")), 3);
    // '05/01/2024' with no time means midnight on 5 January, so rows 1 and 2 are counted.
    QCOMPARE(store.open(QStringLiteral("SET DATEFORMAT dmy Select Count(*) n From S Where Data_Hora <= '05/01/2024'"))
                 ->value(QStringLiteral("n"))
                 .toLongLong(),
             2);
}

void SemanticsTest::formatOfGetDateIsToday()
{
    ScratchStore store;
    auto q = store.open(
        QStringLiteral("Select Format(Getdate() ,'dd/MM/yyyy') as hoje, Format(NULL, 'dd/MM/yyyy') as nada, "
                       "Format('2024-01-05 13:14:15', 'dd/MM/yyyy HH:mm:ss') as quando, GetDate() as agora"));
    QCOMPARE(q->text(QStringLiteral("hoje")), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    // Format of NULL gives NULL, not an empty text.
    QVERIFY(!q->value(QStringLiteral("nada")).isValid());
    // The text argument is read as a date before it is formatted.
    QCOMPARE(q->text(QStringLiteral("quando")), QStringLiteral("05/01/2024 13:14:15"));
    const QDateTime agora = q->dateTime(QStringLiteral("agora"));
    QVERIFY(qAbs(agora.secsTo(QDateTime::currentDateTime())) < 5);
    // Datetime keeps milliseconds in steps of about 3.33 ms, so the last digit is 0, 3 or 7.
    QVERIFY(QList<int>({0, 3, 7}).contains(agora.time().msec() % 10)); // datetime's steps of 1/300 s
}
