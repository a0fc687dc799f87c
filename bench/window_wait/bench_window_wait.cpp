// How long the window's thread is held while the store takes its time,
// with the store's work on the window's thread (as it was) and on the
// store's own thread (as the program runs it), side by side in one run:
//  - a poll tick on a store that answers after 5 s (the real embedded
//    engine, each statement started 5 s late, as a busy server answers);
//  - opening the connection to a listener on 127.0.0.1 that accepts and
//    never answers (the real FreeTDS ODBC driver, login time-out 5 s).
// The held time is the longest gap between two ticks of a 2 ms timer on
// the window's thread.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_window_wait
#include "grouping/Attendance.h"
#include "ui/Reactions.h"
#include "grouping/PrincipalTab.h"
#include "salewriter/SaleWriter.h"
#include "session/DM.h"
#include "session/SessaoTerminal.h"
#include "storage/DbError.h"
#include "storage/EmbeddedEngine.h"
#include "storage/ModuleTables.h"
#include "storage/OdbcEngine.h"
#include "storage/StoreScript.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cstdio>
#include <functional>

namespace {

constexpr int kLateMs = 5000;

// The real engine, each statement started late while armed.
class LateEngine : public StoreEngine {
public:
    explicit LateEngine(std::unique_ptr<StoreEngine> inner) : m_inner(std::move(inner)) {}
    std::atomic<bool> late{false};

    void open() override { m_inner->open(); }
    void close() override { m_inner->close(); }
    bool isOpen() const override { return m_inner->isOpen(); }
    SqlResult execute(const QString &sql, const QList<SqlParam> &params) override
    {
        if (late)
            QThread::msleep(kLateMs);
        return m_inner->execute(sql, params);
    }
    void beginBranchTransaction(const QString &key) override { m_inner->beginBranchTransaction(key); }
    void commit() override { m_inner->commit(); }
    void rollback() override { m_inner->rollback(); }
    bool inTransaction() const override { return m_inner->inTransaction(); }

private:
    std::unique_ptr<StoreEngine> m_inner;
};

void buildStore(const QString &path)
{
    StoreConnection c(std::make_unique<EmbeddedEngine>(path));
    c.open();
    StoreScript::run(c, StoreScript::erpSchema());
    DbQuery q(c);
    ModuleTables(c, q).CriaTabelasModulo();
    c.execute(QStringLiteral("INSERT INTO Funcionarios (Codigo, Apelido) VALUES (12, 'JOAO')")); // Ordem 1
    c.execute(QStringLiteral("INSERT INTO Cli_For (Codigo, Nome) VALUES (1, 'CONSUMIDOR')"));
    SaleWriter writer(c);
    Sale sale;
    sale.ordemFilial = 11;
    sale.ordemCliFor = 1;
    sale.ordemVendedor = 1;
    for (int i = 0; i < 5; ++i) {
        sale.sequencia = 100 + i;
        writer.write(sale);
    }
}

// Runs `start` from the event loop and lets the loop run until `done`;
// returns the longest time the thread was held, in ms.
struct Held {
    qint64 longestMs = 0;
    qint64 totalMs = 0;
};

Held measure(const std::function<void()> &start, const std::function<bool()> &done)
{
    QElapsedTimer clock, since;
    qint64 longest = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(2);
    QObject::connect(&probe, &QTimer::timeout, [&] { longest = qMax(longest, since.restart()); });
    bool started = false;
    QTimer::singleShot(20, [&] {
        start();
        started = true;
    });
    clock.start();
    since.start();
    probe.start();
    while (!started || !done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    longest = qMax(longest, since.elapsed());
    return {longest, clock.elapsed()};
}

Held pollTick(StoreConnection::Threading threading, const QString &storePath)
{
    QWidget window;
    QWidget page(&window);
    PrincipalTab tab(&page);
    SessaoTerminal sessao;
    sessao.Filial.Ordem = QStringLiteral("11");
    sessao.Cod_Filial = QStringLiteral("1");
    DM dm(threading);
    auto engine = std::make_unique<LateEngine>(std::make_unique<EmbeddedEngine>(storePath));
    LateEngine &late = *engine;
    dm.UniConnection1.setEngine(std::move(engine));
    dm.UniConnection1.open();
    Reactions reactions(&window);
    Attendance::Hooks hooks;
    hooks.window = &window;
    hooks.reactions = &reactions;
    hooks.operatorCode = [] { return QStringLiteral("12"); };
    Attendance attendance(sessao, dm, tab, hooks);
    // One tick run by hand, measured alone: the attendance's own timer keeps
    // the program's 3,000 ms and is stopped before it could fire.
    int ticks = 0;
    auto tick = [&] {
        ++ticks;
        attendance.TimerBuscaSeqTimer();
    };
    measure(tick, [&] { return !attendance.polling(); }); // opens the list
    late.late = true;
    const Held held = measure(tick, [&] { return !attendance.polling(); });
    attendance.stop();
    if (attendance.UniQryBuscaSeq().recordCount() != 5)
        std::fprintf(stderr, "poll: wrong row count %d\n", attendance.UniQryBuscaSeq().recordCount());
    return held;
}

Held silentLogin(StoreConnection::Threading threading, quint16 port)
{
    OdbcEngine::Options options;
    options.driver = QStringLiteral("FreeTDS");
    options.loginTimeoutSeconds = kLateMs / 1000;
    const ConnectionProfile profile{QStringLiteral("127.0.0.1"), QString::number(port), QStringLiteral("marvendo"),
                                    QStringLiteral("x"), QStringLiteral("Loja")};
    StoreConnection connection(threading);
    connection.setEngine(std::make_unique<OdbcEngine>(profile, options));
    bool answered = false;
    // Opened as the start-up opens it: awaited, the window's thread free.
    auto open = [](StoreConnection &c, bool &done) -> QCoro::Task<> {
        try {
            co_await c.openTask();
        } catch (const DbError &) {
            // The time-out is the answer.
        }
        done = true;
    };
    return measure([&] { open(connection, answered); }, [&] { return answered; });
}

void row(const char *what, const Held &window, const Held &store)
{
    std::printf("| %s | %lld ms (answered after %.1f s) | %lld ms (answered after %.1f s) |\n", what, window.longestMs,
                window.totalMs / 1000.0, store.longestMs, store.totalMs / 1000.0);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("loja.db"));
    buildStore(store);

    using T = StoreConnection::Threading;
    std::printf("| longest hold of the window's thread | store's work on the window's thread | on the store's "
                "thread |\n|---|---|---|\n");
    row("a poll tick, store answering after 5 s", pollTick(T::Caller, store), pollTick(T::Worker, store));

    QTcpServer silent; // accepts, never answers
    if (!silent.listen(QHostAddress::LocalHost, 0) || OdbcEngine::bestDriver().isEmpty()) {
        std::printf("| opening against a silent listener | skipped: no listener or no FreeTDS | |\n");
        return 0;
    }
    row("opening against a silent listener (login time-out 5 s)", silentLogin(T::Caller, silent.serverPort()),
        silentLogin(T::Worker, silent.serverPort()));
    return 0;
}
