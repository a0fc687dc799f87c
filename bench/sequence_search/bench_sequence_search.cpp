// A day's filter of the sequence consultation screen ("Todas", the widest
// option) on the embedded store, as the program runs it (DbQuery: translation,
// bound values, rows kept as values, one row per sale), against the same
// statement written by hand on bare sqlite3 (prepared once, values bound, the
// same indexes), on stores of 10 k, 100 k and 1 M sales. A store: 5 branches
// of 200 sales a day each, 95 % of the history grouped in the module's table.
// Prints the ratios at the end. --no-1m leaves out the 1 M store.

#include "consultation/SequenceSearch.h"
#include "consultation/SequenceSearchSql.h"
#include "platform/Platform.h"
#include "storage/DbQuery.h"
#include "storage/EmbeddedEngine.h"
#include "tsql/TsqlDatabase.h"
#include "storage/ModuleTables.h"
#include "tsql/SqlFunctions.h"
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

// Builds one store file per size and registers two benchmarks for each store: the screen's filter
// through the program's query layer, and the same statement on a raw sqlite3 handle. Each
// benchmark writes the row count of its last pass into a per-store map. RatioReporter keeps the
// adjusted CPU time of each run under its benchmark name. After the runs, main prints the two
// times and their ratio per store, and returns 1 if any store's two row counts differ or are zero.
constexpr int kBranches = 5;
constexpr int kFirstBranch = 11; // Ordem 11..15 = codes 1..5; the screen's branch is 11 (code 1)
// Sales in one day across all branches (1000). buildStore divides by it to place each sale on a
// day.
constexpr int kPerDay = 200 * kBranches;
constexpr int kStaff = 50;
constexpr int kCustomers = 50;
constexpr int kDaysBack = 3; // the day filtered: three days ago

// Counts SQLITE_DONE and SQLITE_ROW as success as well as SQLITE_OK, so the same check can wrap
// sqlite3_step. Any other code throws with the connection's last message.
void check(sqlite3 *db, int rc)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// Both filters and the store builder take the day from the current date, so the filtered day lands
// on rows that buildStore wrote.
QDate filteredDay() { return QDate::currentDate().addDays(-kDaysBack); }

// The schema and module tables are made through the program's own layer inside a block, so that
// connection is closed before the raw handle below opens the same file.
void buildStore(const QString &path, int sales)
{
    {
        StoreConnection connection(std::make_unique<EmbeddedEngine>(path));
        connection.open();
        StoreScript::run(connection, StoreScript::erpSchema());
        DbQuery q(connection);
        ModuleTables(connection, q).CriaTabelasModulo();
    }
    sqlite3 *db = nullptr;
    check(db, sqlite3_open(path.toUtf8().constData(), &db));
    // Registered here too, because the schema's columns name the engine's collation.
    TsqlDatabase::registerFunctions(db);
    // Turning synchronous off and using one transaction, committed at the end, keeps a bulk load
    // of up to 1 M rows fast.
    check(db, sqlite3_exec(db, "PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr));
    for (int i = 1; i <= kStaff; ++i) {
        const std::string sql = "INSERT INTO Funcionarios (Ordem, Codigo, Apelido, Nome, Senha, Inativo) VALUES ("
                                + std::to_string(i) + "," + std::to_string(100 + i) + ",'V" + std::to_string(i)
                                + "','VENDEDOR " + std::to_string(i) + "','',0)";
        check(db, sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr));
    }
    for (int i = 1; i <= kCustomers; ++i) {
        const std::string sql = "INSERT INTO Cli_For (Ordem, Codigo, Nome) VALUES (" + std::to_string(i) + ","
                                + std::to_string(9000000000LL + i) + ",'CLIENTE " + std::to_string(i) + "')";
        check(db, sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr));
    }
    sqlite3_stmt *sale = nullptr, *grouped = nullptr;
    check(db, sqlite3_prepare_v2(db,
                                 "INSERT INTO Movimento (Ordem_Filial, Sequencia, Data, Tipo_Operacao, "
                                 "Preco_Final_Somado, Ordem_Cli_For, Ordem_Vendedor1, Ordem_Vendedor2, "
                                 "Efetivado_Financeiro, Data_Efetivado_Financeiro, Desefetivado_Financeiro, "
                                 "Referencia_Interna) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
                                 -1, &sale, nullptr));
    check(db, sqlite3_prepare_v2(db,
                                 "INSERT INTO QN_Agrupamento_Sequencias (Ordem_Atendimento, Sequencia, Data_Hora, "
                                 "Cod_Filial) VALUES (?,?,?,?)",
                                 -1, &grouped, nullptr));
    const QDate today = QDate::currentDate();
    // Worked example for sales = 10000. At i = 0: branch 11, Sequencia 1, daysBack (9999)/1000 =
    // 9. At i = 9999: branch 15, Sequencia 2000, daysBack 0. Each branch's Sequencia rises by one
    // every five sales, so it is unique within the branch.
    for (int i = 0; i < sales; ++i) {
        const int filial = kFirstBranch + i % kBranches;
        const int sequencia = i / kBranches + 1;
        const int daysBack = (sales - 1 - i) / kPerDay;
        // The largest offset is 999 × 43 = 42957 s, under 12 h, so every sale stays inside its own
        // day.
        const QDateTime when = today.addDays(-daysBack).startOfDay().addSecs((i % kPerDay) * 43);
        const QByteArray at = SqlFunctions::storedDateTime(when).toUtf8();
        const bool cancelled = i % 50 == 0;
        // Index i - 5 falls in the same branch, because (i - 5) % 5 == i % 5. Its Sequencia is the
        // one this row's Referencia_Interna points back to.
        const bool redo = i % 50 == 5; // redoes the sale cancelled just before
        // Cancelled sales and every twentieth index get no grouping row.
        const bool isGrouped = !cancelled && i % 20 != 0;
        const std::string referencia = redo ? std::to_string((i - 5) / kBranches + 1) : std::string();
        sqlite3_bind_int(sale, 1, filial);
        sqlite3_bind_int(sale, 2, sequencia);
        sqlite3_bind_text(sale, 3, at.constData(), int(at.size()), SQLITE_TRANSIENT);
        // DEV rows fall outside the filter's Tipo_Operacao IN ('VPC', 'VND'), so each day has rows
        // that are stored but not listed.
        sqlite3_bind_text(sale, 4, i % 30 == 7 ? "DEV" : "VND", -1, SQLITE_STATIC);
        sqlite3_bind_double(sale, 5, 10 + i % 500);
        sqlite3_bind_int(sale, 6, 1 + i % kCustomers);
        sqlite3_bind_int(sale, 7, 1 + i % kStaff);
        // Parameter 8 is Ordem_Vendedor2. It is 1 exactly when a grouping row is also written.
        sqlite3_bind_int(sale, 8, isGrouped ? 1 : 0);
        sqlite3_bind_int(sale, 9, 1);
        sqlite3_bind_text(sale, 10, at.constData(), int(at.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(sale, 11, cancelled ? 1 : 0);
        sqlite3_bind_text(sale, 12, referencia.c_str(), -1, SQLITE_TRANSIENT);
        check(db, sqlite3_step(sale));
        sqlite3_reset(sale);
        if (isGrouped) {
            // i/7+1 gives seven consecutive sales the same attendance. Those seven sales span
            // different branches.
            sqlite3_bind_int(grouped, 1, i / 7 + 1);
            sqlite3_bind_int(grouped, 2, sequencia);
            sqlite3_bind_text(grouped, 3, at.constData(), int(at.size()), SQLITE_TRANSIENT);
            // Maps Ordem_Filial 11..15 to Cod_Filial 1..5. The filter later binds 1 for branch 11.
            sqlite3_bind_int(grouped, 4, filial - kFirstBranch + 1);
            check(db, sqlite3_step(grouped));
            sqlite3_reset(grouped);
        }
    }
    sqlite3_finalize(sale);
    sqlite3_finalize(grouped);
    // ANALYZE gives the planner the same statistics in both benchmarks. analysis_limit caps how
    // many rows it reads per index.
    check(db, sqlite3_exec(db, "COMMIT; PRAGMA analysis_limit=400; ANALYZE", nullptr, nullptr, nullptr));
    sqlite3_close(db);
}

struct Store {
    int sales;
    QString path;
    std::string name() const { return "sales:" + std::to_string(sales); }
};

// A function-local static. main finishes every push_back before the lambdas take references to its
// elements, so no later growth moves them.
std::vector<Store> &stores()
{
    static std::vector<Store> s;
    return s;
}

// Opens its own connection once per benchmark run. Each pass rebuilds the statement text and its
// parameters, the way the screen does on every filter.
void filterThroughDbQuery(benchmark::State &state, const Store &store, int *rowsOut)
{
    StoreConnection connection(std::make_unique<EmbeddedEngine>(store.path));
    connection.open();
    DbQuery q(connection);
    SequenceFilter filter;
    // first and last are the same date, so the filter covers a single day.
    filter.first = filter.last = filteredDay();
    int rows = 0;
    for (auto _ : state) {
        const auto s = SequenceSearchSql::list(QString::number(kFirstBranch), QStringLiteral("1"), filter);
        // Closing and clearing first ensures the new text does not join the previous pass's SQL or
        // cursor.
        q.close();
        q.clearSql();
        q.addSql(s.text);
        for (const SqlParam &p : s.params)
            q.bind(p.name, p.value);
        q.open();
        QList<SequenceRow> read;
        // Every row becomes a SequenceRow value. This matches the bare loop, which reads every
        // column.
        for (q.first(); !q.eof(); q.next())
            read.append(SequenceRow::read(q));
        rows = int(read.size());
        benchmark::DoNotOptimize(rows);
    }
    *rowsOut = rows;
}

// The same filter by hand: prepared once, values bound, every column read.
void filterBare(benchmark::State &state, const Store &store, int *rowsOut)
{
    sqlite3 *db = nullptr;
    check(db, sqlite3_open(store.path.toUtf8().constData(), &db));
    TsqlDatabase::registerFunctions(db); // the file's columns name the engine's collation
    sqlite3_stmt *stmt = nullptr;
    // Prepared once with the persistent flag because it is reused every pass. ?1 is the branch's
    // Ordem, ?2 and ?3 bound the half-open day [start, next start), and ?4 is the branch code.
    check(db, sqlite3_prepare_v3(
                  db,
                  "SELECT M.Sequencia, M.Data, M.Data_Efetivado_Financeiro, M.Efetivado_Financeiro, "
                  "M.Desefetivado_Financeiro, M.Ordem_Vendedor2, M.Preco_Final_Somado, F.Codigo, F.Nome, C.Codigo, "
                  "C.Nome, A.Ordem_Atendimento, A.Data_Hora, CASE WHEN M.Desefetivado_Financeiro = 1 THEN "
                  "(SELECT max(R.Sequencia) FROM Movimento R WHERE R.Ordem_Filial = ?1 AND R.Efetivado_Financeiro = 1 "
                  "AND R.Referencia_Interna = CAST(M.Sequencia AS TEXT)) END "
                  "FROM Movimento M LEFT JOIN Funcionarios F ON F.Ordem = M.Ordem_Vendedor1 "
                  "LEFT JOIN Cli_For C ON C.Ordem = M.Ordem_Cli_For "
                  "LEFT JOIN (SELECT G.Sequencia, max(G.Ordem_Atendimento) AS Ordem_Atendimento, "
                  "max(G.Data_Hora) AS Data_Hora FROM QN_Agrupamento_Sequencias G WHERE G.Cod_Filial = ?4 "
                  "AND G.Sequencia IN (SELECT D.Sequencia FROM Movimento D WHERE D.Ordem_Filial = ?1 "
                  "AND D.Data >= ?2 AND D.Data < ?3) GROUP BY G.Sequencia) A ON A.Sequencia = M.Sequencia "
                  "WHERE M.Ordem_Filial = ?1 AND M.Data >= ?2 AND M.Data < ?3 AND M.Tipo_Operacao IN ('VPC', 'VND') "
                  "ORDER BY M.Data DESC, M.Sequencia DESC",
                  -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr));
    // These arrays live until after finalize, which the SQLITE_STATIC bindings below need.
    const QByteArray from = SqlFunctions::storedDateTime(filteredDay().startOfDay()).toUtf8();
    const QByteArray to = SqlFunctions::storedDateTime(filteredDay().addDays(1).startOfDay()).toUtf8();
    int rows = 0;
    for (auto _ : state) {
        // Bound on every pass to match the program's path, although reset keeps earlier bindings.
        sqlite3_bind_int(stmt, 1, kFirstBranch);
        sqlite3_bind_text(stmt, 2, from.constData(), int(from.size()), SQLITE_STATIC);
        sqlite3_bind_text(stmt, 3, to.constData(), int(to.size()), SQLITE_STATIC);
        sqlite3_bind_int(stmt, 4, 1);
        rows = 0;
        const int columns = sqlite3_column_count(stmt);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < columns; ++c) {
                // NULL and blob values are left unread.
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER:
                    benchmark::DoNotOptimize(sqlite3_column_int64(stmt, c));
                    break;
                case SQLITE_FLOAT:
                    benchmark::DoNotOptimize(sqlite3_column_double(stmt, c));
                    break;
                case SQLITE_TEXT:
                    benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
                    break;
                default:
                    break;
                }
            }
        }
        // Reset makes the next pass run the statement again from the start.
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    *rowsOut = rows;
}

// Keeps only plain iteration runs that had no error, so aggregate rows from repetitions do not
// overwrite a name. With microsecond units, the adjusted CPU time comes back in microseconds.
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
        // A name with no run yields 0, and the final table prints a ratio of 0 in that case.
        return it == cpu.end() ? 0 : it->second;
    }
};

} // namespace

int main(int argc, char **argv)
{
    Platform::keepLocalTimeZone();
    QCoreApplication app(argc, argv);
    bool with1m = true;
    // Removes --no-1m before benchmark::Initialize sees it. The memmove shifts argc - i pointers,
    // including the terminating null, and --i checks the shifted argument again.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-1m") == 0) {
            with1m = false;
            std::memmove(argv + i, argv + i + 1, sizeof(char *) * size_t(argc - i));
            --argc;
            --i;
        }
    }
    benchmark::Initialize(&argc, argv);

    // The store files live in this directory until main returns.
    QTemporaryDir dir;
    std::vector<int> sizes{10000, 100000};
    if (with1m)
        sizes.push_back(1000000);
    for (int sales : sizes) {
        const QString path = dir.filePath(QStringLiteral("loja-%1.db").arg(sales));
        buildStore(path, sales);
        stores().push_back({sales, path});
    }
    // Static so the registered lambdas can write to the maps without capturing them. operator[]
    // creates each store's entry on first use.
    static std::map<std::string, int> rowsViaQuery, rowsBare;
    for (const Store &store : stores()) {
        // The registered name must equal the key that reporter.of looks up below, because
        // run_name.str() is this same string.
        benchmark::RegisterBenchmark(("BM_FilterThroughDbQuery/" + store.name()).c_str(), [&store](
                                                                                              benchmark::State &s) {
            filterThroughDbQuery(s, store, &rowsViaQuery[store.name()]);
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_FilterBareSqlite/" + store.name()).c_str(), [&store](benchmark::State &s) {
            filterBare(s, store, &rowsBare[store.name()]);
        })->Unit(benchmark::kMicrosecond);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-16s %8s %14s %14s %8s\n", "store", "rows", "DbQuery (us)", "bare (us)", "ratio");
    int failures = 0;
    for (const Store &store : stores()) {
        const double viaQuery = reporter.of("BM_FilterThroughDbQuery/" + store.name());
        const double bare = reporter.of("BM_FilterBareSqlite/" + store.name());
        const int rows = rowsViaQuery[store.name()];
        // Also fails when both paths list zero rows. That would mean the filtered day found
        // nothing.
        if (rows != rowsBare[store.name()] || rows == 0) {
            std::printf("%s: the program listed %d rows, the hand-written statement %d\n", store.name().c_str(), rows,
                        rowsBare[store.name()]);
            ++failures;
        }
        std::printf("%-16s %8d %14.1f %14.1f %8.2f\n", store.name().c_str(), rows, viaQuery, bare,
                    bare > 0 ? viaQuery / bare : 0.0);
    }
    benchmark::Shutdown();
    return failures == 0 ? 0 : 1;
}
