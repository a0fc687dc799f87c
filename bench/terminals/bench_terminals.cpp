// Many counter terminals on one embedded store of 1 M sales, with the ERP
// writing sales, terminals finalizing, and two rounds of 16 simultaneous
// "Zerar" presses: by operators with nothing left to clear, then by operators
// with a day's sales to clear. Reports the latency percentiles of the polls
// (with and without presses under way), of the ERP's sales, the
// finalizations and the presses, and every error, for N = 10, 50 and 200.
//
// Each terminal is a thread with its own connection through the program's
// store layer (StoreConnection, DbQuery, the statements of GroupingSql and
// AttendanceRecorder), polling every 3,000 ms from the end of its previous
// poll, as the program's timer does. Threads rather than processes: 200
// processes would each load Qt and spend the two cores on starting; a
// connection per thread has its own SQLite handle, busy time-out and locks,
// and SQLite treats two connections of one process as it treats two
// processes (its own lock table per file stands in for the system's locks).
//
// Run: build/bench/bench_terminals [--seconds S] [--terminals N[,N...]]
//      [--store FILE] [--zerar-all]
//   --seconds    length of each run (default 60; presses at 1/3 and 2/3)
//   --terminals  the N to run (default 10,50,200)
//   --store      a 1 M-sale store to reuse (built there when missing)
//   --zerar-all  press with the statement that rewrites every sale of the
//                operator in the branch, for comparison

#include "common/SalesStore.h"

#include "grouping/AttendanceRecorder.h"
#include "grouping/GroupingSql.h"
#include "platform/Platform.h"
#include "salewriter/SaleWriter.h"
#include "storage/DbError.h"
#include "storage/DbQuery.h"
#include "storage/ModuleTables.h"
#include "storage/StoreConnection.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace SalesStore;

constexpr int kPollIntervalMs = 3000; // the program's TimerBuscaSeq
constexpr int kPressers = 16;
constexpr int kStaff = 251;                       // 250 sellers, each in one branch
constexpr int kClearedFirst = 2;                  // 2..17: every sale marked already
constexpr int kToClearFirst = 2 + kPressers;      // 18..33: a day's sales to clear
constexpr int kTerminalFirst = 2 + 2 * kPressers; // 34..: the terminals' operators
constexpr int kSequenceBase = 5000000;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Sample {
    Clock::time_point start, end;
};

// What every thread records, under one lock (a few hundred entries a second).
struct Log {
    std::mutex mutex;
    std::vector<Sample> polls, sales, finalizations;
    std::vector<double> pressesCleared, pressesToClear;
    std::map<std::string, int> errors;
    std::vector<std::pair<Clock::time_point, Clock::time_point>> pressWindows;

    void add(std::vector<Sample> &to, Clock::time_point start)
    {
        const Sample s{start, Clock::now()};
        const std::lock_guard lock(mutex);
        to.push_back(s);
    }
    void error(const std::string &where, const QString &message)
    {
        const std::string kind = message.contains(QStringLiteral("bloqueado")) ? "bloqueado" : message.toStdString();
        const std::lock_guard lock(mutex);
        ++errors[where + ": " + kind.substr(0, 120)];
    }
};

struct Percentiles {
    size_t count = 0;
    double p50 = 0, p95 = 0, p99 = 0, max = 0;
};

Percentiles percentiles(std::vector<double> v)
{
    Percentiles p;
    p.count = v.size();
    if (v.empty())
        return p;
    std::sort(v.begin(), v.end());
    const auto at = [&v](double q) { return v[std::min(v.size() - 1, size_t(q * double(v.size())))]; };
    p.p50 = at(0.50);
    p.p95 = at(0.95);
    p.p99 = at(0.99);
    p.max = v.back();
    return p;
}

std::vector<double> latencies(const std::vector<Sample> &samples)
{
    std::vector<double> v;
    for (const Sample &s : samples)
        v.push_back(ms(s.end - s.start));
    return v;
}

void printRow(const char *what, const Percentiles &p)
{
    std::printf("| %-44s | %6zu | %8.2f | %8.2f | %8.2f | %8.2f |\n", what, p.count, p.p50, p.p95, p.p99, p.max);
}

std::unique_ptr<StoreConnection> connect(const QString &path)
{
    auto c = std::make_unique<StoreConnection>(std::make_unique<EmbeddedEngine>(path));
    c->open();
    return c;
}

void terminal(const QString &path, int ordemFuncionario, const std::atomic<bool> &stopping, std::atomic<bool> &ready,
              Log &log, unsigned seed)
{
    std::unique_ptr<StoreConnection> c;
    try {
        c = connect(path);
    } catch (const DbError &e) {
        log.error("open", e.message());
        ready = true;
        return;
    }
    ready = true;
    const QString filial = QString::number(branchOf(ordemFuncionario));
    const QString codFilial = QString::number(branchOf(ordemFuncionario) - 10);
    const QString operador = QString::number(codeOf(ordemFuncionario));
    DbQuery list(*c), number(*c), writes(*c);
    std::mt19937 random(seed);
    // Terminals start spread over one interval, as operators open attendances.
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % kPollIntervalMs));
    while (!stopping) {
        const Clock::time_point start = Clock::now();
        try {
            if (list.isEmpty()) {
                list.setSql(GroupingSql::polling(filial, operador));
                list.open();
            } else {
                list.refresh();
            }
            log.add(log.polls, start);
            // One listed attendance in four is finalized at this tick.
            if (!list.isEmpty() && random() % 4 == 0) {
                AttendanceRecorder::Attendance a;
                a.codFilial = codFilial;
                a.ordemFilial = filial;
                a.operador = operador;
                a.obs = QStringLiteral("BALCAO");
                for (list.first(); !list.eof(); list.next())
                    a.sequences << list.text(QStringLiteral("Sequencia"));
                const Clock::time_point finalizing = Clock::now();
                try {
                    AttendanceRecorder::record(*c, number, writes, a);
                    log.add(log.finalizations, finalizing);
                } catch (const DbError &e) {
                    log.error("finalization", e.message());
                }
                list.refresh();
            }
        } catch (const DbError &e) {
            log.error("poll", e.message());
            list.close();
        }
        std::this_thread::sleep_until(Clock::now() + std::chrono::milliseconds(kPollIntervalMs));
    }
}

// The ERP: 2 to 20 sales a second (a new rate each second), each for one of
// the terminals' operators, effectivated now, in one transaction.
void erp(const QString &path, int terminals, Clock::time_point end, Log &log)
{
    std::unique_ptr<StoreConnection> c = connect(path);
    SaleWriter writer(*c);
    std::mt19937 random(7);
    int sequencia = kSequenceBase;
    while (Clock::now() < end) {
        const int rate = 2 + int(random() % 19);
        const Clock::time_point second = Clock::now();
        for (int i = 0; i < rate && Clock::now() < end; ++i) {
            std::this_thread::sleep_until(second + std::chrono::milliseconds(1000 * i / rate));
            const int seller = kTerminalFirst + int(random() % unsigned(terminals));
            Sale sale;
            sale.ordemFilial = branchOf(seller);
            sale.sequencia = ++sequencia;
            sale.ordemVendedor = seller;
            sale.ordemCliFor = 1 + int(random() % kCustomers);
            sale.efetivadoEm = QDateTime::currentDateTime();
            sale.precoFinalSomado = 10 + random() % 300;
            const Clock::time_point start = Clock::now();
            try {
                BranchTransaction transaction(*c, QString::number(sale.ordemFilial));
                writer.write(sale);
                transaction.commit();
                log.add(log.sales, start);
            } catch (const DbError &e) {
                log.error("ERP sale", e.message());
            }
        }
        std::this_thread::sleep_until(second + std::chrono::seconds(1));
    }
}

// kPressers operators press "Zerar" at the same moment, each on its own connection.
void pressRound(const QString &path, int firstOperator, Clock::time_point at, bool rewriteAll, Log &log,
                std::vector<double> &latency)
{
    std::vector<std::thread> pressers;
    std::vector<std::unique_ptr<StoreConnection>> connections;
    for (int i = 0; i < kPressers; ++i)
        connections.push_back(connect(path));
    std::mutex mutex;
    Clock::time_point last = at;
    for (int i = 0; i < kPressers; ++i) {
        pressers.emplace_back([&, i] {
            const int ordem = firstOperator + i;
            const QString filial = QString::number(branchOf(ordem));
            DbQuery q(*connections[size_t(i)]);
            q.setSql(rewriteAll ? QStringLiteral(" Update Movimento Set Ordem_Vendedor2 = 1 Where Ordem_Filial = %1 "
                                                 "and Ordem_Vendedor1 = %2")
                                      .arg(filial)
                                      .arg(ordem)
                                : GroupingSql::zerar(filial, QString::number(ordem)));
            std::this_thread::sleep_until(at);
            const Clock::time_point start = Clock::now();
            try {
                q.execute();
                const Clock::time_point done = Clock::now();
                const std::lock_guard lock(mutex);
                latency.push_back(ms(done - start));
                last = std::max(last, done);
            } catch (const DbError &e) {
                log.error("Zerar", e.message());
            }
        });
    }
    for (std::thread &t : pressers)
        t.join();
    const std::lock_guard lock(log.mutex);
    log.pressWindows.emplace_back(at, last);
}

void run(const QString &master, const QString &dir, int terminals, int seconds, bool rewriteAll)
{
    const QString path = dir + QStringLiteral("/terminais-%1.db").arg(terminals);
    QFile::remove(path);
    if (!QFile::copy(master, path))
        throw std::runtime_error("cannot copy the store");
    {
        auto c = connect(path);
        DbQuery q(*c);
        ModuleTables(*c, q).CriaTabelasModulo();
    }
    Log log;
    std::vector<std::atomic<bool>> ready(static_cast<size_t>(terminals));
    std::atomic<bool> stopping{false};
    // Connections open first; the run's clock starts when all are open.
    std::vector<std::thread> threads;
    for (int t = 0; t < terminals; ++t)
        threads.emplace_back(terminal, path, kTerminalFirst + t, std::cref(stopping), std::ref(ready[size_t(t)]),
                             std::ref(log), unsigned(1000 + t));
    for (auto &r : ready)
        while (!r)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const Clock::time_point started = Clock::now();
    const Clock::time_point stop = started + std::chrono::seconds(seconds);
    std::thread writer(erp, path, terminals, stop, std::ref(log));
    const auto third = std::chrono::seconds(seconds) / 3;
    pressRound(path, kClearedFirst, started + third, rewriteAll, log, log.pressesCleared);
    pressRound(path, kToClearFirst, started + 2 * third, rewriteAll, log, log.pressesToClear);
    writer.join();
    stopping = true;
    for (std::thread &t : threads)
        t.join();

    // A poll "with presses" overlaps a round of presses or ends within 1 s after it.
    std::vector<double> quiet, pressed;
    for (const Sample &s : log.polls) {
        if (s.start < started)
            continue;
        bool near = false;
        for (const auto &[from, to] : log.pressWindows)
            near = near || (s.start < to + std::chrono::seconds(1) && s.end > from);
        (near ? pressed : quiet).push_back(ms(s.end - s.start));
    }
    std::printf("\n### %d terminals, %d s%s\n\n", terminals, seconds, rewriteAll ? ", Zerar rewriting every sale" : "");
    std::printf("| %-44s | %6s | %8s | %8s | %8s | %8s |\n|---|---|---|---|---|---|\n", "latency (ms)", "count", "p50",
                "p95", "p99", "max");
    const Percentiles q = percentiles(quiet), p = percentiles(pressed);
    printRow("poll, no presses under way", q);
    printRow("poll, presses under way or within 1 s", p);
    printRow("ERP sale (one transaction)", percentiles(latencies(log.sales)));
    printRow("finalization (one transaction)", percentiles(latencies(log.finalizations)));
    printRow("Zerar, nothing left to clear (16 at once)", percentiles(log.pressesCleared));
    printRow("Zerar, a day's sales to clear (16 at once)", percentiles(log.pressesToClear));
    if (q.p99 > 0)
        std::printf("\npoll p99 with presses / without: %.2f\n", p.p99 / q.p99);
    int total = 0;
    for (const auto &[what, count] : log.errors)
        total += count;
    std::printf("errors: %d\n", total);
    for (const auto &[what, count] : log.errors)
        std::printf("  %4d  %s\n", count, what.c_str());
    std::fflush(stdout);
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
}

} // namespace

int main(int argc, char **argv)
{
    Platform::keepLocalTimeZone(); // as the program does at start
    QCoreApplication app(argc, argv);
    int seconds = 60;
    std::vector<int> counts{10, 50, 200};
    QString store;
    bool rewriteAll = false;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--seconds") == 0 && hasValue) {
            seconds = std::max(3, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--terminals") == 0 && hasValue) {
            counts.clear();
            for (const QString &n : QString::fromLocal8Bit(argv[++i]).split(QLatin1Char(',')))
                counts.push_back(std::clamp(n.toInt(), 1, kStaff - kTerminalFirst + 1));
        } else if (std::strcmp(argv[i], "--store") == 0 && hasValue) {
            store = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strcmp(argv[i], "--zerar-all") == 0) {
            rewriteAll = true;
        } else {
            std::fprintf(stderr, "usage: %s [--seconds S] [--terminals N[,N...]] [--store FILE] [--zerar-all]\n",
                         argv[0]);
            return 2;
        }
    }
    QTemporaryDir dir;
    if (store.isEmpty())
        store = dir.filePath(QStringLiteral("loja-1m.db"));
    if (!QFile::exists(store)) {
        std::printf("building a store of 1 M sales...\n");
        std::fflush(stdout);
        Shape shape{1000000, 5, kStaff, kPressers};
        SalesStore::build(store, shape);
    }
    for (int n : counts)
        run(store, dir.path(), n, seconds, rewriteAll);
    return 0;
}
