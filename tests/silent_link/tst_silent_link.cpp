// A store link that goes silent: a statement is given up on within the
// bound, the link is reported lost, and the next statement runs on a new
// connection. Statements are held forever by the observed engine, as a
// server that stopped answering holds them.
#include "support/ObservedEngine.h"

#include "storage/BoundedEngine.h"
#include "storage/DbError.h"
#include "storage/EmbeddedEngine.h"
#include "storage/StoreConnection.h"

#include <QList>
#include <QTemporaryDir>
#include <QtTest>

#include <mutex>

using namespace std::chrono_literals;

namespace {

// Every connection the bounded engine makes, each observed.
struct Engines {
    QString file;
    std::mutex mutex;
    QList<ObservedEngine *> made; // owned by their threads

    BoundedEngine::Factory factory()
    {
        return [this] {
            auto engine = std::make_unique<ObservedEngine>(std::make_unique<EmbeddedEngine>(file));
            std::lock_guard lock(mutex);
            made << engine.get();
            return engine;
        };
    }
    ObservedEngine *at(int i)
    {
        std::lock_guard lock(mutex);
        return made.value(i);
    }
};

struct SilentStore {
    QTemporaryDir dir;
    Engines engines;
    BoundedEngine *bounded = nullptr;
    StoreConnection connection{StoreConnection::Threading::Worker};
    QStringList events;

    SilentStore()
    {
        engines.file = dir.filePath(QStringLiteral("store.db"));
        auto engine = std::make_unique<BoundedEngine>(engines.factory(), 300ms, 2000ms);
        bounded = engine.get();
        connection.setEngine(std::move(engine));
        connection.setLinkObserver([this](StoreConnection::LinkEvent e, const QString &detail) {
            events << (e == StoreConnection::LinkEvent::Lost ? QStringLiteral("lost: ") + detail
                                                             : QStringLiteral("other"));
        });
        connection.open();
        connection.execute(QStringLiteral("Create Table T( Ordem int identity(1,1) PRIMARY KEY, N int )"));
    }
};

QString errorOf(const std::function<void()> &call, bool *silent = nullptr)
{
    try {
        call();
    } catch (const DbError &e) {
        if (silent)
            *silent = e.linkSilent();
        return e.message();
    }
    return {};
}

} // namespace

class SilentLinkTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void silentRead_failsWithinTheBound_andTheNextRunsOnANewConnection()
    {
        SilentStore s;
        ObservedEngine *first = s.engines.at(0);
        first->holdStatements();
        bool silent = false;
        const QString said = errorOf(
            [&] {
                s.connection.execute(QStringLiteral("Select N From T"), {}, StoreConnection::Rerun::OnceAfterReopen);
            },
            &silent);
        QVERIFY2(silent, qPrintable(said));
        QVERIFY(said.contains(QStringLiteral("não respondeu")));
        QTRY_COMPARE(s.events.size(), 1);
        QVERIFY(s.events.first().startsWith(QLatin1String("lost: ")));
        QVERIFY(s.connection.linkBroken());
        // Not tried again on a new connection at once: a silent server would
        // hold that one as long.
        QCOMPARE(s.bounded->enginesMade(), 1);

        const SqlResult r = s.connection.execute(QStringLiteral("Select Count(*) as n From T"));
        QCOMPARE(r.rows.value(0).value(0).toLongLong(), 0);
        QCOMPARE(s.bounded->enginesMade(), 2);
        QCOMPARE(s.engines.at(1)->count(QStringLiteral("Count(*)")), 1);
        QVERIFY(!s.connection.linkBroken());
        first->letThrough(); // the abandoned connection ends on its own
    }

    void silentWrite_isReportedAsNotKnownToBeWritten_andNeverRepeated()
    {
        SilentStore s;
        ObservedEngine *first = s.engines.at(0);
        first->holdStatements();
        const QString said = errorOf([&] { s.connection.execute(QStringLiteral("Insert into T (N) values (1)")); });
        QVERIFY2(said.contains(QStringLiteral("não se sabe se foram gravados")), qPrintable(said));
        first->letThrough(); // the write lands late, on the abandoned connection
        QTRY_COMPARE(s.connection.execute(QStringLiteral("Select Count(*) as n From T")).rows.value(0).value(0).toInt(),
                     1);
        QCOMPARE(s.engines.at(1)->count(QStringLiteral("Insert")), 0);
    }
};

QTEST_GUILESS_MAIN(SilentLinkTest)
#include "tst_silent_link.moc"
