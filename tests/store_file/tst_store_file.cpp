// The embedded store file is never silently replaced: the program does not
// create one, and a file deleted or replaced under it fails the next
// statement (or the commit of the transaction it happened in) instead of
// taking writes nobody will see.
#include "storage/AppSettings.h"
#include "storage/ConnectionProfile.h"
#include "storage/DbError.h"
#include "storage/EmbeddedEngine.h"
#include "storage/StoreConnection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class StoreFileTest : public QObject {
    Q_OBJECT

    static void makeStore(const QString &path, int marker)
    {
        StoreConnection c(std::make_unique<EmbeddedEngine>(path));
        c.open();
        c.execute(QStringLiteral("CREATE TABLE T (N int)"));
        c.execute(QStringLiteral("INSERT INTO T VALUES (%1)").arg(marker));
    }

    // False where the system refuses to remove a file another handle holds
    // open (Windows): there the store cannot go from under the program.
    static bool removeStore(const QString &path)
    {
        const bool removed = QFile::remove(path);
        for (const char *suffix : {"-wal", "-shm"})
            QFile::remove(path + QLatin1String(suffix));
        return removed;
    }
#ifdef Q_OS_WIN
    static constexpr bool kOpenFilesRemovable = false;
#else
    static constexpr bool kOpenFilesRemovable = true;
#endif

private Q_SLOTS:
    void program_neverCreatesTheStore()
    {
        QTemporaryDir dir;
        AppSettings settings;
        settings.engine = AppSettings::Engine::Embedded;
        settings.embeddedFile = dir.filePath(QStringLiteral("Banco/Loja.db"));
        StoreConnection c(StoreConnection::makeEngine(settings, ConnectionProfile()));
        try {
            c.open();
            QFAIL("a missing store was opened");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(settings.embeddedFile), qPrintable(e.message()));
        }
        QVERIFY(!QFile::exists(settings.embeddedFile));
    }

    void fileGoneOrReplaced_failsTheNextStatement_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("deleted") << false;
        QTest::newRow("replaced by another store") << true;
    }
    void fileGoneOrReplaced_failsTheNextStatement()
    {
        QFETCH(bool, replaced);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Loja.db"));
        makeStore(path, 1);
        EmbeddedEngine engine(path, 5000, EmbeddedEngine::Missing::Refuse);
        engine.open();
        QCOMPARE(engine.execute(QStringLiteral("SELECT N FROM T"), {}).rows.value(0).value(0).toInt(), 1);

        const bool removed = removeStore(path);
        QVERIFY(removed || !kOpenFilesRemovable);
        if (!removed) {
            // The store stayed and still answers.
            QCOMPARE(engine.execute(QStringLiteral("SELECT N FROM T"), {}).rows.value(0).value(0).toInt(), 1);
            return;
        }
        if (replaced)
            makeStore(path, 2);

        for (const bool transaction : {false, true}) {
            try {
                if (transaction)
                    engine.beginBranchTransaction(QStringLiteral("1"));
                else
                    engine.execute(QStringLiteral("INSERT INTO T VALUES (3)"), {});
                QFAIL("a statement ran on a store that is no longer there");
            } catch (const DbError &e) {
                QVERIFY(e.linkBroken());
                QVERIFY2(e.message().contains(QStringLiteral("removido ou substituído")), qPrintable(e.message()));
            }
        }
        engine.close();
        // Nothing came back in its place, and the replacement was not written to.
        if (!replaced) {
            QVERIFY(!QFile::exists(path));
            QVERIFY_THROWS_EXCEPTION(DbError, engine.open());
            QVERIFY(!QFile::exists(path));
        } else {
            StoreConnection check(std::make_unique<EmbeddedEngine>(path));
            check.open();
            QCOMPARE(check.execute(QStringLiteral("SELECT COUNT(*) FROM T WHERE N = 3")).rows[0][0].toInt(), 0);
        }
    }

    void fileReplacedDuringTransaction_failsTheCommit()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Loja.db"));
        makeStore(path, 1);
        StoreConnection c(std::make_unique<EmbeddedEngine>(path, 5000, EmbeddedEngine::Missing::Refuse));
        c.open();
        c.beginBranchTransaction(QStringLiteral("1"));
        c.execute(QStringLiteral("INSERT INTO T VALUES (3)"));
        const bool removed = removeStore(path);
        QVERIFY(removed || !kOpenFilesRemovable);
        if (!removed) {
            c.commit();
            QCOMPARE(c.execute(QStringLiteral("SELECT COUNT(*) FROM T WHERE N = 3")).rows[0][0].toInt(), 1);
            return;
        }
        makeStore(path, 2);
        c.execute(QStringLiteral("INSERT INTO T VALUES (3)"));
        try {
            c.commit();
            QFAIL("a transaction committed into a store that is no longer there");
        } catch (const DbError &e) {
            QVERIFY(e.linkBroken());
            QVERIFY2(e.message().contains(QStringLiteral("removido ou substituído")), qPrintable(e.message()));
        }
        QVERIFY(!c.inTransaction());
        // The connection reopens on the store now at the path, which took none of it.
        QCOMPARE(c.execute(QStringLiteral("SELECT COUNT(*) FROM T WHERE N = 3")).rows[0][0].toInt(), 0);
        QCOMPARE(c.execute(QStringLiteral("SELECT N FROM T")).rows[0][0].toInt(), 2);
    }

    // The store keeps its -wal and -shm by name in its folder: a folder moved
    // whole (a share remounted elsewhere) keeps them together, and the store
    // as opened goes on taking writes, none of them lost.
    void folderMovedWhole_keepsTheStore()
    {
        if (!kOpenFilesRemovable)
            QSKIP("an open store's folder cannot be moved on this system");
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Banco"));
        QVERIFY(QDir().mkpath(folder));
        makeStore(folder + QStringLiteral("/Loja.db"), 1);
        {
            StoreConnection c(std::make_unique<EmbeddedEngine>(folder + QStringLiteral("/Loja.db"), 5000,
                                                               EmbeddedEngine::Missing::Refuse));
            c.open();
            QVERIFY(QDir().rename(folder, dir.filePath(QStringLiteral("Movido"))));
            c.execute(QStringLiteral("INSERT INTO T VALUES (3)"));
        }
        StoreConnection check(std::make_unique<EmbeddedEngine>(dir.filePath(QStringLiteral("Movido/Loja.db"))));
        check.open();
        QCOMPARE(check.execute(QStringLiteral("SELECT COUNT(*) FROM T WHERE N = 3")).rows[0][0].toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(StoreFileTest)
#include "tst_store_file.moc"
