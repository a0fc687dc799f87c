// One poll of the attendance loop on the embedded store, as the program runs
// it (DbQuery: translation, statement, rows kept as values), against the same
// poll written by hand on bare sqlite3 (common/BarePolling.h), with 5, 150 and
// 1,000 sales listed on stores of 10 k and 1 M sales (and 5 listed at 100 k);
// and "Zerar" for an operator with nothing left to clear, through DbQuery
// against the same update by hand, at 10 k, 100 k and 1 M sales (3 M with
// --3m). Stores: common/SalesStore.h. Prints the ratios at the end: the poll
// and "Zerar" must stay flat as the history grows.
// --no-1m leaves out the 1 M stores (each builds in about 15 s).

#include "common/BarePolling.h"
#include "common/SalesStore.h"

#include "grouping/GroupingSql.h"
#include "platform/Platform.h"
#include "storage/DbQuery.h"
#include "storage/EmbeddedEngine.h"
#include "storage/StoreConnection.h"
#include "storage/StoreScript.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace SalesStore;

// Builds one sales store per shape and, for each, registers a poll benchmark through DbQuery and
// one on bare sqlite3, plus a "Zerar" pair for the shapes that list 5 sales; each benchmark checks
// its result against the shape once its loop ends. All stores are built in main before any
// registration, and the registered lambdas hold references to elements of stores(), so that vector
// must not grow after registration. A RatioReporter records each run's CPU time per iteration.
// main then prints the DbQuery/bare ratio per store, and for each DbQuery benchmark the ratio of
// the largest store to the first 10 k store.
struct Store {
    Shape shape;
    QString path;
};

// A function-local static, so the elements outlive the registration loop and stay put while the
// benchmarks that reference them run.
std::vector<Store> &stores()
{
    static std::vector<Store> s;
    return s;
}

// setSql and open sit inside the timed loop, so each iteration pays what the program pays on every
// poll, not just the stepping; every column of every row is read by name.
void pollThroughDbQuery(benchmark::State &state, const Store &store)
{
    StoreConnection connection(std::make_unique<EmbeddedEngine>(store.path));
    connection.open();
    DbQuery q(connection);
    const QStringList columns = {"Sequencia", "Preco_Final_Somado", "Qtde_Total_Prod", "Ordem",
                                 "Data",      "Ordem_Caixa",        "Tipo_Operacao",   "Cod_Cli",
                                 "Nome_Cli",  "Ordem_Financeiro",   "Peso_Final"};
    int rows = 0;
    for (auto _ : state) {
        q.setSql(GroupingSql::polling(QString::number(kFirstBranch), QString::number(kOperatorCode)));
        q.open();
        rows = 0;
        // rows is reset each iteration, so the check after the loop tests the last poll only.
        for (q.first(); !q.eof(); q.next(), ++rows) {
            for (const QString &c : columns)
                benchmark::DoNotOptimize(q.value(c));
        }
    }
    // With listed 150, exactly those 150 rows: the five sales of today that saleAt makes each miss
    // one condition must all be left out.
    if (rows != store.shape.listed)
        state.SkipWithError("the poll did not list exactly the qualifying sales");
}

void pollBare(benchmark::State &state, const Store &store)
{
    sqlite3 *db = nullptr;
    check(db, sqlite3_open(store.path.toUtf8().constData(), &db));
    TsqlDatabase::registerFunctions(db); // the file's columns name the engine's collation
    int rows = 0, steps = 0;
    {
        // The statement is prepared once, outside the timed loop, so only binding, stepping and
        // reading the rows are measured.
        BarePolling polling(db);
        for (auto _ : state) {
            rows = polling.poll(kFirstBranch, kOperatorCode);
            steps = polling.steps();
        }
    }
    sqlite3_close(db);
    // The virtual machine steps of the last poll, reported next to the time so a plan that scans
    // the history shows up as a larger count.
    state.counters["steps"] = steps;
    if (rows != store.shape.listed)
        state.SkipWithError("the hand-written poll did not list exactly the qualifying sales");
}

// Staff member 2 sells in branch 11 and has every sale marked already.
constexpr int kClearedOperator = 2;

// Staff member 2 is covered by the default cleared of 1, which build turns into Ordem_Vendedor2 =
// 1 for all its sales, so every iteration should change nothing and the store stays as it was;
// changed sums over all iterations, so one changed row in any iteration fails the run.
void zerarThroughDbQuery(benchmark::State &state, const Store &store)
{
    StoreConnection connection(std::make_unique<EmbeddedEngine>(store.path));
    connection.open();
    DbQuery q(connection);
    int changed = 0;
    for (auto _ : state) {
        q.setSql(GroupingSql::zerar(QString::number(kFirstBranch), QString::number(kClearedOperator)));
        q.execute();
        changed += q.rowsAffected();
    }
    if (changed != 0)
        state.SkipWithError("Zerar changed rows of an operator with nothing left to clear");
}

// The WHERE clause treats a sale as not yet cleared when Ordem_Vendedor2 is anything but 1, NULL
// included: "Ordem_Vendedor2 <> 1" alone would not match NULL, hence the three branches that share
// the seller test.
void zerarBare(benchmark::State &state, const Store &store)
{
    sqlite3 *db = nullptr;
    check(db, sqlite3_open(store.path.toUtf8().constData(), &db));
    TsqlDatabase::registerFunctions(db);
    check(db, sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr)); // as the engine sets it
    sqlite3_stmt *update = nullptr;
    check(db, sqlite3_prepare_v3(db,
                                 "UPDATE Movimento SET Ordem_Vendedor2 = 1 WHERE Ordem_Filial = ?1 AND "
                                 "(Ordem_Vendedor1 = ?2 AND Ordem_Vendedor2 < 1 OR Ordem_Vendedor1 = ?2 AND "
                                 "Ordem_Vendedor2 > 1 OR Ordem_Vendedor1 = ?2 AND Ordem_Vendedor2 IS NULL)",
                                 -1, SQLITE_PREPARE_PERSISTENT, &update, nullptr));
    int changed = 0;
    for (auto _ : state) {
        sqlite3_bind_int(update, 1, kFirstBranch);
        sqlite3_bind_int(update, 2, kClearedOperator);
        check(db, sqlite3_step(update));
        sqlite3_reset(update);
        // Counts the rows changed by the update just stepped on this connection.
        changed += sqlite3_changes(db);
    }
    sqlite3_finalize(update);
    sqlite3_close(db);
    if (changed != 0)
        state.SkipWithError("the update changed rows of an operator with nothing left to clear");
}

// Keeps each benchmark's CPU time per iteration (the mean when repeated) so
// that main can print ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keyed by the full run name that main builds with its name lambda; a later run of the same
    // name overwrites the earlier one.
    std::map<std::string, double> cpu;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            // A plain run gives one iteration entry; with repetitions the per-repetition entries
            // are skipped and only the "mean" aggregate is kept. Runs with errors are left out, so
            // of() gives 0 for them.
            if (run.run_type == Run::RT_Iteration && run.repetitions <= 1)
                cpu[run.run_name.str()] = run.GetAdjustedCPUTime();
            else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean")
                cpu[run.run_name.str()] = run.GetAdjustedCPUTime();
        }
        // The console output is still printed as usual.
        ConsoleReporter::ReportRuns(runs);
    }
    // Returns 0 for a name with no recorded time, which the printing in main treats as no figure.
    double of(const std::string &name) const
    {
        const auto it = cpu.find(name);
        return it == cpu.end() ? 0 : it->second;
    }
};

} // namespace

int main(int argc, char **argv)
{
    Platform::keepLocalTimeZone(); // as the program does at start
    QCoreApplication app(argc, argv);
    bool with1m = true, with3m = false;
    // Removes this program's own flags so benchmark::Initialize sees only its own. memmove moves
    // argc - i pointers, the terminating null included, and --i rechecks the slot. Example: {prog,
    // --no-1m, --x} with argc 3: at i 1, --x and null move down, argc becomes 2, and the next pass
    // checks --x at i 1.
    for (int i = 1; i < argc; ++i) {
        const bool no1m = std::strcmp(argv[i], "--no-1m") == 0, add3m = std::strcmp(argv[i], "--3m") == 0;
        if (no1m || add3m) {
            with1m = with1m && !no1m;
            with3m = with3m || add3m;
            std::memmove(argv + i, argv + i + 1, sizeof(char *) * size_t(argc - i));
            --argc;
            --i;
        }
    }
    benchmark::Initialize(&argc, argv);

    QTemporaryDir dir;
    // Each shape gives sales and listed; staff and cleared keep their defaults.
    std::vector<Shape> shapes{{10000, 5}, {10000, 150}, {10000, 1000}, {100000, 5}};
    if (with1m) {
        shapes.push_back({1000000, 5});
        shapes.push_back({1000000, 150});
        shapes.push_back({1000000, 1000});
    }
    if (with3m)
        shapes.push_back({3000000, 5});
    for (const Shape &shape : shapes) {
        // The file name carries sales and listed, so each shape has its own file in the temporary
        // directory.
        const QString path = dir.filePath(
            QString::fromStdString("loja-" + std::to_string(shape.sales) + "-" + std::to_string(shape.listed) + ".db"));
        SalesStore::build(path, shape);
        stores().push_back({shape, path});
    }
    // For example "BM_PollBareSqlite/sales:10000/listed:150". This is also the key under which
    // RatioReporter stores the time.
    const auto name = [](const char *what, const Store &store) { return std::string(what) + "/" + store.shape.name(); };
    for (const Store &store : stores()) {
        benchmark::RegisterBenchmark(name("BM_PollThroughDbQuery", store).c_str(), [&store](benchmark::State &s) {
            pollThroughDbQuery(s, store);
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(name("BM_PollBareSqlite", store).c_str(), [&store](benchmark::State &s) {
            pollBare(s, store);
        })->Unit(benchmark::kMicrosecond);
        // "Zerar" runs only once per history size, on the stores that list 5.
        if (store.shape.listed != 5)
            continue;
        benchmark::RegisterBenchmark(name("BM_ZerarThroughDbQuery", store).c_str(), [&store](benchmark::State &s) {
            zerarThroughDbQuery(s, store);
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(name("BM_ZerarBareSqlite", store).c_str(), [&store](benchmark::State &s) {
            zerarBare(s, store);
        })->Unit(benchmark::kMicrosecond);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // CPU time is the steadier figure on a shared machine (the mean when repeated).
    std::printf("\n%-32s %14s %14s %8s\n", "poll", "DbQuery (us)", "bare (us)", "ratio");
    for (const Store &store : stores()) {
        const double viaQuery = reporter.of(name("BM_PollThroughDbQuery", store));
        const double bare = reporter.of(name("BM_PollBareSqlite", store));
        std::printf("%-32s %14.1f %14.1f %8.2f\n", store.shape.name().c_str(), viaQuery, bare,
                    bare > 0 ? viaQuery / bare : 0.0);
    }
    std::printf("\n%-32s %14s %14s %8s\n", "Zerar, nothing to clear", "DbQuery (us)", "bare (us)", "ratio");
    for (const Store &store : stores()) {
        if (store.shape.listed != 5)
            continue;
        const double viaQuery = reporter.of(name("BM_ZerarThroughDbQuery", store));
        const double bare = reporter.of(name("BM_ZerarBareSqlite", store));
        std::printf("%-32s %14.1f %14.1f %8.2f\n", store.shape.name().c_str(), viaQuery, bare,
                    bare > 0 ? viaQuery / bare : 0.0);
    }
    // The largest store that lists 5. With --3m it is the last store, 3 M/5. With 1 M and no --3m,
    // the last store lists 1000, so size() - 3 picks 1 M/5. With --no-1m alone, it is 100 k/5.
    const Store &largest = stores().back().shape.listed == 5 ? stores().back() : stores().at(stores().size() - 3);
    for (const char *what : {"BM_PollThroughDbQuery", "BM_ZerarThroughDbQuery"}) {
        // The first store is always 10 k/5, so both ratios compare stores that list the same count
        // and differ only in history.
        const double small = reporter.of(name(what, stores().front()));
        const double large = reporter.of(name(what, largest));
        if (small > 0 && large > 0)
            std::printf("%s at %d sales / at 10 k sales: %.2f\n", what, largest.shape.sales, large / small);
    }
    benchmark::Shutdown();
    return 0;
}
