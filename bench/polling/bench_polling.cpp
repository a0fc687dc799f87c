// One poll of the attendance loop on the embedded store, as the program runs
// it (DbQuery: translation, statement, rows kept as values), against the same
// poll written by hand on bare sqlite3 (common/BarePolling.h), on stores of
// 10 k, 100 k and 1 M sales. A store: 5 branches of 200 sales a day each,
// 95 % of the history grouped; today the operator has 5 sales listed (and 150
// on a second 100 k store, to weigh the cost per listed row). Prints the
// ratios at the end: the poll must stay flat as the history grows.
// --no-1m leaves out the 1 M store (built in well under a minute).

#include "common/BarePolling.h"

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

constexpr int kBranches = 5;
constexpr int kFirstBranch = 11; // Ordem 11..15; the operator's branch is 11
constexpr int kPerDay = 200 * kBranches;
constexpr int kOperator = 1; // Funcionarios.Ordem of code 10
constexpr int kOperatorCode = 10;
constexpr int kStaff = 51;
constexpr int kCustomers = 50;

void check(sqlite3 *db, int rc)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

struct Shape {
    int sales;
    int listed;
    std::string name() const { return "sales:" + std::to_string(sales) + "/listed:" + std::to_string(listed); }
};

struct Row {
    int filial, vendedor, vendedor2 = 0, efetivado = 1, desefFin = 0, desefEst = 0;
    const char *tipo = "VND";
    const char *referencia = "";
    QDateTime when;
};

// Sale i of a store of n: the last kPerDay are today's. Among today's sales
// of branch 11 the first `listed` qualify, the next five are the operator's
// but each misses the poll one way.
Row saleAt(int i, const Shape &shape, const QDate &today)
{
    Row r;
    r.filial = kFirstBranch + i % kBranches;
    const int daysBack = (shape.sales - 1 - i) / kPerDay;
    r.when = today.addDays(-daysBack).startOfDay().addSecs((i % kPerDay) * 43);
    if (daysBack > 0) {
        r.vendedor = i % 7 == 0 ? kOperator : 2 + i % (kStaff - 1);
        r.vendedor2 = i % 20 != 0;
        return r;
    }
    const int k = (i - (shape.sales - kPerDay)) / kBranches;
    r.vendedor = r.filial == kFirstBranch && k < shape.listed + 5 ? kOperator : 2 + i % (kStaff - 1);
    if (r.filial != kFirstBranch || k < shape.listed)
        return r;
    switch (k - shape.listed) {
    case 0:
        r.vendedor2 = 1;
        break;
    case 1:
        r.desefFin = 1;
        break;
    case 2:
        r.desefEst = 1;
        break;
    case 3:
        r.tipo = "DEV";
        break;
    case 4:
        r.referencia = "123";
        break;
    default:
        break;
    }
    return r;
}

// The ERP script through the program, then a bulk load on bare sqlite3 with
// prepared statements, and the statistics the engine keeps at open.
void buildStore(const QString &path, const Shape &shape)
{
    {
        StoreConnection connection(std::make_unique<EmbeddedEngine>(path));
        connection.open();
        StoreScript::run(connection, StoreScript::erpSchema());
    }
    sqlite3 *db = nullptr;
    check(db, sqlite3_open(path.toUtf8().constData(), &db));
    TsqlDatabase::registerFunctions(db);
    check(db, sqlite3_exec(db, "PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr));
    for (int i = 1; i <= kStaff; ++i) {
        const std::string sql = "INSERT INTO Funcionarios (Ordem, Codigo, Apelido, Nome, Senha, Inativo) VALUES ("
                                + std::to_string(i) + "," + std::to_string(i == kOperator ? kOperatorCode : 100 + i)
                                + ",'V" + std::to_string(i) + "','VENDEDOR " + std::to_string(i) + "','',0)";
        check(db, sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr));
    }
    for (int i = 1; i <= kCustomers; ++i) {
        const std::string sql = "INSERT INTO Cli_For (Ordem, Codigo, Nome) VALUES (" + std::to_string(i) + ","
                                + std::to_string(9000000000LL + i) + ",'CLIENTE " + std::to_string(i) + "')";
        check(db, sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr));
    }
    sqlite3_stmt *account = nullptr, *sale = nullptr;
    check(db, sqlite3_prepare_v2(db, "INSERT INTO Financeiro_Contas (Ordem, Ordem_Caixa) VALUES (?, 1)", -1, &account,
                                 nullptr));
    check(db, sqlite3_prepare_v2(db,
                                 "INSERT INTO Movimento (Ordem_Filial, Sequencia, Data, Tipo_Operacao, "
                                 "Preco_Final_Somado, Qtde_Total_Prod, Peso_Final, Ordem_Financeiro, Ordem_Cli_For, "
                                 "Ordem_Vendedor1, Ordem_Vendedor2, Efetivado_Financeiro, Data_Efetivado_Financeiro, "
                                 "Desefetivado_Financeiro, Desefetivado_Estoque, Referencia_Interna) "
                                 "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                                 -1, &sale, nullptr));
    const QDate today = QDate::currentDate();
    for (int i = 0; i < shape.sales; ++i) {
        const Row r = saleAt(i, shape, today);
        const int ordem = i + 1;
        sqlite3_bind_int(account, 1, ordem);
        check(db, sqlite3_step(account));
        sqlite3_reset(account);

        const QByteArray when = SqlFunctions::storedDateTime(r.when).toUtf8();
        sqlite3_bind_int(sale, 1, r.filial);
        sqlite3_bind_int(sale, 2, i / kBranches + 1);
        sqlite3_bind_text(sale, 3, when.constData(), int(when.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(sale, 4, r.tipo, -1, SQLITE_STATIC);
        sqlite3_bind_double(sale, 5, 10 + i % 500);
        sqlite3_bind_double(sale, 6, 1 + i % 7);
        if (i % 9 == 0)
            sqlite3_bind_null(sale, 7);
        else
            sqlite3_bind_double(sale, 7, 0.5 * (i % 11));
        sqlite3_bind_int(sale, 8, ordem);
        sqlite3_bind_int(sale, 9, 1 + i % kCustomers);
        sqlite3_bind_int(sale, 10, r.vendedor);
        sqlite3_bind_int(sale, 11, r.vendedor2);
        sqlite3_bind_int(sale, 12, r.efetivado);
        sqlite3_bind_text(sale, 13, when.constData(), int(when.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(sale, 14, r.desefFin);
        sqlite3_bind_int(sale, 15, r.desefEst);
        sqlite3_bind_text(sale, 16, r.referencia, -1, SQLITE_STATIC);
        check(db, sqlite3_step(sale));
        sqlite3_reset(sale);
    }
    sqlite3_finalize(account);
    sqlite3_finalize(sale);
    check(db, sqlite3_exec(db, "COMMIT; PRAGMA analysis_limit=400; ANALYZE", nullptr, nullptr, nullptr));
    sqlite3_close(db);
}

struct Store {
    Shape shape;
    QString path;
};

std::vector<Store> &stores()
{
    static std::vector<Store> s;
    return s;
}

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
        for (q.first(); !q.eof(); q.next(), ++rows) {
            for (const QString &c : columns)
                benchmark::DoNotOptimize(q.value(c));
        }
    }
    if (rows != store.shape.listed)
        state.SkipWithError("the poll did not list exactly the qualifying sales");
}

void pollBare(benchmark::State &state, const Store &store)
{
    sqlite3 *db = nullptr;
    check(db, sqlite3_open(store.path.toUtf8().constData(), &db));
    TsqlDatabase::registerFunctions(db); // the file's columns name the engine's collation
    int rows = 0;
    {
        BarePolling polling(db);
        for (auto _ : state)
            rows = polling.poll(kFirstBranch, kOperatorCode);
    }
    sqlite3_close(db);
    if (rows != store.shape.listed)
        state.SkipWithError("the hand-written poll did not list exactly the qualifying sales");
}

// Keeps each benchmark's CPU time per iteration so that main can print ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> cpu;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                cpu[run.run_name.str()] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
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
    bool with1m = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-1m") == 0) {
            with1m = false;
            std::memmove(argv + i, argv + i + 1, sizeof(char *) * size_t(argc - i));
            --argc;
            --i;
        }
    }
    benchmark::Initialize(&argc, argv);

    QTemporaryDir dir;
    std::vector<Shape> shapes{{10000, 5}, {100000, 5}, {100000, 150}};
    if (with1m)
        shapes.push_back({1000000, 5});
    for (const Shape &shape : shapes) {
        const QString path = dir.filePath(
            QString::fromStdString("loja-" + std::to_string(shape.sales) + "-" + std::to_string(shape.listed) + ".db"));
        buildStore(path, shape);
        stores().push_back({shape, path});
    }
    for (const Store &store : stores()) {
        benchmark::RegisterBenchmark(("BM_PollThroughDbQuery/" + store.shape.name()).c_str(), [&store](
                                                                                                  benchmark::State &s) {
            pollThroughDbQuery(s, store);
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_PollBareSqlite/" + store.shape.name()).c_str(), [&store](
                                                                                              benchmark::State &s) {
            pollBare(s, store);
        })->Unit(benchmark::kMicrosecond);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // CPU time is the steadier figure on a shared machine.
    std::printf("\n%-24s %14s %14s %8s\n", "store", "DbQuery (us)", "bare (us)", "ratio");
    for (const Store &store : stores()) {
        const double viaQuery = reporter.of("BM_PollThroughDbQuery/" + store.shape.name());
        const double bare = reporter.of("BM_PollBareSqlite/" + store.shape.name());
        std::printf("%-24s %14.1f %14.1f %8.2f\n", store.shape.name().c_str(), viaQuery, bare,
                    bare > 0 ? viaQuery / bare : 0.0);
    }
    const double small = reporter.of("BM_PollThroughDbQuery/sales:10000/listed:5");
    const double large = reporter.of(with1m ? "BM_PollThroughDbQuery/sales:1000000/listed:5"
                                            : "BM_PollThroughDbQuery/sales:100000/listed:5");
    if (small > 0 && large > 0)
        std::printf("poll at %s / poll at 10 k sales: %.2f\n", with1m ? "1 M" : "100 k", large / small);
    benchmark::Shutdown();
    return 0;
}
