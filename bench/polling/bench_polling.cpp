// The polling statement on the embedded store, as the program runs it
// (DbQuery: translation, statement, rows kept as values), against the same
// query written by hand for SQLite and stepped through the sqlite3 C API on
// the same file, functions and collation. Store: 1,000 qualifying sales of
// today among 100,000 others. Prints the ratio at the end.

#include "grouping/GroupingSql.h"
#include "platform/Platform.h"
#include "storage/DbQuery.h"
#include "storage/EmbeddedEngine.h"
#include "storage/SqlFunctions.h"
#include "storage/StoreConnection.h"
#include "storage/StoreScript.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>

namespace {

constexpr int kQualifying = 1000;
constexpr int kOthers = 100000;
constexpr int kOrdemFilial = 11;
constexpr int kOutraFilial = 12;
constexpr int kStaff = 51;      // Ordem 1 is the operator, code 10
constexpr int kCustomers = 50;

// What the translator makes of the polling statement, written by hand.
const char *const kHandWritten =
    "Select Sequencia, Preco_Final_Somado, Qtde_Total_Prod, M.Ordem, Data, FC.Ordem_Caixa, Tipo_Operacao, "
    "C.Codigo as Cod_Cli, C.Nome as Nome_Cli, Ordem_Financeiro, ifnull(M.Peso_Final,0) Peso_Final "
    "From Movimento M, Financeiro_Contas FC, Funcionarios F, Cli_For C "
    "Where M.Ordem_Financeiro = FC.Ordem and Tipo_Operacao in ('VPC','VND') and M.Ordem_filial in (11) "
    "and Desefetivado_Financeiro = 0 and Desefetivado_Estoque = 0 and Efetivado_Financeiro = 1 "
    "and M.Ordem_Vendedor1 = F.Ordem and M.Ordem_Cli_For = C.Ordem "
    "and format(Data_Efetivado_Financeiro,'dd/MM/yyyy') = format(getdate(),'dd/MM/yyyy') "
    "and F.Codigo = 10 and M.Ordem_Vendedor2 = 0 and Referencia_Interna = '' Order By Sequencia Desc";

void check(sqlite3 *db, int rc)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

struct Sale {
    int filial = kOrdemFilial;
    int vendedor = 1;
    QDateTime efetivado;
    bool efetivadoFlag = true;
    bool desefFinanceiro = false;
    bool desefEstoque = false;
    int vendedor2 = 0;
    const char *tipo = "VND";
    const char *referencia = "";
};

// The others: mostly other salespeople and the operator's grouped past sales,
// and each way a sale of the operator can miss today's poll.
Sale other(int i, const QDateTime &now)
{
    Sale s;
    const QDateTime pastDay = now.addDays(-1 - i % 365);
    switch (i % 20) {
    case 10: case 11: case 12: case 13: case 14:
        s.efetivado = pastDay;
        s.vendedor2 = 1;
        break;
    case 15:
        s.efetivado = pastDay;
        break;
    case 16:
        s.efetivado = now;
        s.filial = kOutraFilial;
        break;
    case 17:
        s.efetivado = now;
        (i % 40 < 20 ? s.desefFinanceiro : s.desefEstoque) = true;
        break;
    case 18:
        s.efetivado = now;
        if (i % 40 < 20)
            s.efetivadoFlag = false;
        else
            s.tipo = "DEV";
        break;
    case 19:
        s.efetivado = now;
        if (i % 40 < 20)
            s.vendedor2 = 1;
        else
            s.referencia = "123";
        break;
    default:
        s.vendedor = 2 + i % (kStaff - 1);
        s.filial = i % 3 ? kOrdemFilial : kOutraFilial;
        s.efetivado = i % 4 ? pastDay : now;
        s.vendedor2 = i % 2;
        break;
    }
    return s;
}

// Builds the store through the ERP script, then fills it in one transaction
// on a bare connection: 101,000 sales through DbQuery would take minutes.
void buildStore(const QString &path)
{
    {
        StoreConnection connection(std::make_unique<EmbeddedEngine>(path));
        connection.open();
        StoreScript::run(connection, StoreScript::erpSchema());
    }
    sqlite3 *db = nullptr;
    check(db, sqlite3_open(path.toUtf8().constData(), &db));
    EmbeddedEngine::registerFunctions(db);
    check(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr));
    for (int i = 1; i <= kStaff; ++i) {
        const std::string sql = "INSERT INTO Funcionarios (Ordem, Codigo, Apelido, Nome, Senha, Inativo) VALUES ("
                                + std::to_string(i) + "," + std::to_string(i == 1 ? 10 : 100 + i) + ",'V"
                                + std::to_string(i) + "','VENDEDOR " + std::to_string(i) + "','',0)";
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
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime today = now.date().startOfDay().addSecs(now.date().startOfDay().secsTo(now) / 2);
    std::map<int, int> sequencia;
    for (int i = 0; i < kOthers + kQualifying; ++i) {
        Sale s;
        if (i % 101 == 100) // the qualifying sales, spread through the others
            s.efetivado = today;
        else
            s = other(i, today);
        const int ordem = i + 1;
        sqlite3_bind_int(account, 1, ordem);
        check(db, sqlite3_step(account));
        sqlite3_reset(account);

        const QByteArray when = SqlFunctions::storedDateTime(s.efetivado).toUtf8();
        sqlite3_bind_int(sale, 1, s.filial);
        sqlite3_bind_int(sale, 2, ++sequencia[s.filial]);
        sqlite3_bind_text(sale, 3, when.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(sale, 4, s.tipo, -1, SQLITE_STATIC);
        sqlite3_bind_double(sale, 5, 10 + i % 500);
        sqlite3_bind_double(sale, 6, 1 + i % 7);
        if (i % 9 == 0)
            sqlite3_bind_null(sale, 7);
        else
            sqlite3_bind_double(sale, 7, 0.5 * (i % 11));
        sqlite3_bind_int(sale, 8, ordem);
        sqlite3_bind_int(sale, 9, 1 + i % kCustomers);
        sqlite3_bind_int(sale, 10, s.vendedor);
        sqlite3_bind_int(sale, 11, s.vendedor2);
        sqlite3_bind_int(sale, 12, s.efetivadoFlag);
        sqlite3_bind_text(sale, 13, when.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(sale, 14, s.desefFinanceiro);
        sqlite3_bind_int(sale, 15, s.desefEstoque);
        sqlite3_bind_text(sale, 16, s.referencia, -1, SQLITE_STATIC);
        check(db, sqlite3_step(sale));
        sqlite3_reset(sale);
    }
    sqlite3_finalize(account);
    sqlite3_finalize(sale);
    check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
    sqlite3_close(db);
}

struct Store {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("loja.db"));
    Store() { buildStore(path); }
};

Store &store()
{
    static Store s;
    return s;
}

void BM_PollingThroughDbQuery(benchmark::State &state)
{
    StoreConnection connection(std::make_unique<EmbeddedEngine>(store().path));
    connection.open();
    DbQuery q(connection);
    const QStringList columns = {"Sequencia", "Preco_Final_Somado", "Qtde_Total_Prod", "Ordem", "Data", "Ordem_Caixa",
                                 "Tipo_Operacao", "Cod_Cli", "Nome_Cli", "Ordem_Financeiro", "Peso_Final"};
    int rows = 0;
    for (auto _ : state) {
        q.setSql(GroupingSql::polling(QString::number(kOrdemFilial), QStringLiteral("10")));
        q.open();
        rows = 0;
        for (q.first(); !q.eof(); q.next(), ++rows) {
            for (const QString &c : columns)
                benchmark::DoNotOptimize(q.value(c));
        }
    }
    if (rows != kQualifying)
        state.SkipWithError("the poll did not list exactly the qualifying sales");
    state.counters["rows"] = rows;
}

void BM_PollingRawSqlite(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    check(db, sqlite3_open(store().path.toUtf8().constData(), &db));
    EmbeddedEngine::registerFunctions(db);
    int rows = 0;
    for (auto _ : state) {
        sqlite3_stmt *stmt = nullptr;
        check(db, sqlite3_prepare_v2(db, kHandWritten, -1, &stmt, nullptr));
        rows = 0;
        const int columns = sqlite3_column_count(stmt);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER:
                    benchmark::DoNotOptimize(sqlite3_column_int64(stmt, c));
                    break;
                case SQLITE_FLOAT:
                    benchmark::DoNotOptimize(sqlite3_column_double(stmt, c));
                    break;
                case SQLITE_TEXT:
                    benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
                    benchmark::DoNotOptimize(sqlite3_column_bytes(stmt, c));
                    break;
                default:
                    break;
                }
            }
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    if (rows != kQualifying)
        state.SkipWithError("the hand-written query did not list exactly the qualifying sales");
    state.counters["rows"] = rows;
}

// One poll takes about a second on this store: a few runs each.
BENCHMARK(BM_PollingThroughDbQuery)->Unit(benchmark::kMillisecond)->MinTime(4);
BENCHMARK(BM_PollingRawSqlite)->Unit(benchmark::kMillisecond)->MinTime(4);

// Keeps each benchmark's times per iteration so that main can print the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Times { double real = 0, cpu = 0; };
    std::map<std::string, Times> times;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times[run.benchmark_name()] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    Platform::keepLocalTimeZone(); // as the program does at start
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    store(); // built before any timing
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // CPU time is the steadier figure on a shared machine; both are printed.
    const auto find = [&](const std::string &prefix) {
        return std::find_if(reporter.times.begin(), reporter.times.end(),
                            [&](const auto &entry) { return entry.first.rfind(prefix, 0) == 0; });
    };
    const auto viaQuery = find("BM_PollingThroughDbQuery");
    const auto raw = find("BM_PollingRawSqlite");
    if (viaQuery != reporter.times.end() && raw != reporter.times.end() && raw->second.cpu > 0)
        std::printf("polling through DbQuery / raw SQLite: %.3f CPU, %.3f real (target <= 1.2)\n",
                    viaQuery->second.cpu / raw->second.cpu, viaQuery->second.real / raw->second.real);
    else
        std::printf("ratio not available: a benchmark was filtered out or failed\n");
    benchmark::Shutdown();
    return 0;
}
