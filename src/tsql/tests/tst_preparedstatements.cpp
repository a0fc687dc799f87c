/*
 * Each test runs the same statement text more than once on a ScratchStore's connection and checks
 * that a rerun means what the first run meant. The cases cover the session's date order, a schema
 * changed from a second connection to the same store file, fresh parameter values on each run, and
 * the undoing of a failing batch. The last test drives PreparedBatches directly: it is keyed by
 * text and date order and holds two entries. Two helpers catch a DbError's message and read the
 * first cast date of a batch.
 */
#include "tst_preparedstatements.h"

#include "ScratchStore.h"

#include "storage/DbError.h"
#include "tsql/PreparedBatches.h"

#include <QTest>

namespace {

// Runs the action and returns the DbError's message, or an empty string when nothing is thrown;
// any other exception type passes through to the test.
QString errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const DbError &e) {
        return e.message();
    }
    return {};
}

QDate castDate(ScratchStore &store, const QString &batch)
{
    // Opens the batch and reads its column d as a date, so each check below compares only the day
    // order the cast used.
    return store.open(batch)->dateTime(QStringLiteral("d")).date();
}

} // namespace

void PreparedStatementsTest::dateFormatOfTheSessionStillApplies()
{
    ScratchStore store;
    const QString select = QStringLiteral("Select Cast('01/02/2024' as datetime) as d");
    const QString dmyBatch = QStringLiteral("SET DATEFORMAT dmy; ") + select;
    // The session starts in mdy, so '01/02/2024' reads as 2 January; after the session switches to
    // dmy, the same kept text reads it as 1 February.
    QCOMPARE(castDate(store, select), QDate(2024, 1, 2));
    store.exec(QStringLiteral("SET DATEFORMAT dmy"));
    QCOMPARE(castDate(store, select), QDate(2024, 2, 1));

    // A known batch sets the order it sets, and the order lasts after it.
    QCOMPARE(castDate(store, dmyBatch), QDate(2024, 2, 1));
    // The session goes back to mdy, yet the batch that carries its own SET still reads dmy, and
    // running it leaves the session in dmy, so the plain select also reads 1 February.
    store.exec(QStringLiteral("SET DATEFORMAT mdy"));
    QCOMPARE(castDate(store, dmyBatch), QDate(2024, 2, 1));
    QCOMPARE(castDate(store, select), QDate(2024, 2, 1));
}

void PreparedStatementsTest::schemaChangedByAnotherTerminalIsTranslatedAfresh()
{
    ScratchStore store;
    // A width of 2 lets '12' in but makes 'abcdef' fail with a truncation error.
    store.exec(QStringLiteral("Create Table T (Nome varchar(2))"));
    const QString insert = QStringLiteral("Insert into T (Nome) values (:n)");
    const QString select = QStringLiteral("Select Nome From T");
    store.connection.execute(insert, {{QStringLiteral("n"), QStringLiteral("12")}});
    QVERIFY(errorOf([&] {
                store.connection.execute(insert, {{QStringLiteral("n"), QStringLiteral("abcdef")}});
            }).contains(QLatin1String("truncated")));
    QCOMPARE(store.connection.execute(select).rows.value(0).value(0), QVariant(QStringLiteral("12")));

    // A second connection on the same store file is a separate session, so these schema changes
    // come from another terminal.
    StoreConnection other(std::make_unique<EmbeddedEngine>(store.file()));
    other.open();
    other.execute(QStringLiteral("Drop Table T"));
    other.execute(QStringLiteral("Create Table T (Nome varchar(10))"));

    // The kept insert is translated again against varchar(10), so 'abcdef' now fits.
    store.connection.execute(insert, {{QStringLiteral("n"), QStringLiteral("abcdef")}});
    QCOMPARE(store.count(QStringLiteral("From T Where Nome = 'abcdef'")), 1);

    other.execute(QStringLiteral("Drop Table T"));
    other.execute(QStringLiteral("Create Table T (Nome int)"));
    other.execute(QStringLiteral("Insert into T (Nome) values (12)"));
    // The column is now int, so the kept select reads a 64-bit integer, not the old text.
    QCOMPARE(store.connection.execute(select).rows.value(0).value(0), QVariant(12LL)); // an int now

    // The same terminal changing the schema does not leave the kept insert on the old one either.
    store.exec(QStringLiteral("Drop Table T"));
    // With a width of 1, '12' is too long; the count of 0 below shows the failed insert stored
    // nothing.
    store.exec(QStringLiteral("Create Table T (Nome varchar(1))"));
    QVERIFY(errorOf([&] {
                store.connection.execute(insert, {{QStringLiteral("n"), QStringLiteral("12")}});
            }).contains(QLatin1String("truncated")));
    QCOMPARE(store.count(QStringLiteral("From T")), 0);
}

void PreparedStatementsTest::eachRunBindsItsOwnValues()
{
    ScratchStore store;
    store.exec(QStringLiteral("Create Table T (N int, Nome varchar(10))"));
    store.exec(QStringLiteral("Insert into T (N, Nome) values (1, 'um')"));
    const QString update = QStringLiteral("Update T Set Nome = :nome Where N = :n");
    // Returns only rowsAffected for the kept update run with the given parameters.
    auto run = [&](const QList<SqlParam> &params) { return store.connection.execute(update, params).rowsAffected; };

    // No row has N = 2, so nothing is updated.
    QCOMPARE(run({{QStringLiteral("nome"), QStringLiteral("outro")}, {QStringLiteral("n"), 2}}), 0);
    QCOMPARE(run({{QStringLiteral("nome"), QStringLiteral("UM")}, {QStringLiteral("n"), 1}}), 1);
    // A value of the run before is no value for this one.
    QVERIFY(errorOf([&] { run({{QStringLiteral("n"), 1}}); }).contains(QLatin1String(":nome")));
    QCOMPARE(run({{QStringLiteral("nome"), QStringLiteral("dois")}, {QStringLiteral("n"), 1}}), 1);
    QCOMPARE(store.count(QStringLiteral("From T Where Nome = 'dois'")), 1);
}

void PreparedStatementsTest::failingRunOfAKnownBatchChangesNothing()
{
    ScratchStore store;
    store.exec(QStringLiteral("Create Table T (N int)"));
    // The second statement fails whenever :v is not numeric text.
    const QString batch = QStringLiteral("Insert into T (N) values (1); Insert into T (N) values (Cast(:v as int))");
    store.connection.execute(batch, {{QStringLiteral("v"), QStringLiteral("2")}});
    QVERIFY(errorOf([&] {
                store.connection.execute(batch, {{QStringLiteral("v"), QStringLiteral("x")}});
            }).contains(QLatin1String("Conversion failed")));
    // The failing run leaves no transaction open and undoes its own first insert, so only the two
    // rows of the good run remain; the next good run brings the count to 4.
    QVERIFY(!store.connection.inTransaction());
    QCOMPARE(store.count(QStringLiteral("From T")), 2);
    store.connection.execute(batch, {{QStringLiteral("v"), QStringLiteral("3")}});
    QCOMPARE(store.count(QStringLiteral("From T")), 4);

    // A known read that fails leaves no transaction behind.
    const QString read = QStringLiteral("Select Cast(:v as int) as n From T");
    store.connection.execute(read, {{QStringLiteral("v"), QStringLiteral("1")}});
    QVERIFY(!errorOf([&] { store.connection.execute(read, {{QStringLiteral("v"), QStringLiteral("x")}}); }).isEmpty());
    // Opening a BranchTransaction after the failed read shows the connection was left free to
    // start one.
    BranchTransaction transaction(store.connection, QStringLiteral("1"));
    QVERIFY(store.connection.inTransaction());
}

void PreparedStatementsTest::keepsTheMostRecentlyUsedTexts()
{
    using SqlDates::Order;
    // Room for two texts; a third insert drops the one used longest ago.
    PreparedBatches batches(2);
    batches.insert(QStringLiteral("a"), Order::mdy, {});
    batches.insert(QStringLiteral("b"), Order::mdy, {});
    QVERIFY(batches.find(QStringLiteral("a"), Order::mdy));
    QVERIFY(!batches.find(QStringLiteral("a"), Order::dmy)); // another order translates otherwise
    // The find of "a" above counts as a use, so "b" is now the oldest and is the one dropped.
    batches.insert(QStringLiteral("c"), Order::mdy, {});
    QCOMPARE(batches.size(), 2);
    QVERIFY(batches.find(QStringLiteral("a"), Order::mdy));
    QVERIFY(batches.find(QStringLiteral("c"), Order::mdy));
    QVERIFY(!batches.find(QStringLiteral("b"), Order::mdy));
}
