// The attendance loop against the raw cost of the same work, in one run:
//  - a poll tick with 1,000 listed sequences vs the poll written by hand on
//    bare sqlite3 (common/BarePolling.h);
//  - the store writes of a finalization of 100 sequences vs the same writes
//    by hand on bare sqlite3: prepared once, values bound, the program's
//    synchronous setting.
// Each benchmark leaves the store as it found it, so any order gives the
// same results (--benchmark_enable_random_interleaving=true).
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_grouping
#include "common/BarePolling.h"

#include "session/DM.h"
#include "grouping/PrincipalTab.h"
#include "salewriter/SaleWriter.h"
#include "session/SessaoTerminal.h"
#include "grouping/Attendance.h"
#include "ui/Reactions.h"
#include "grouping/AttendanceRecorder.h"
#include "grouping/GroupingSql.h"
#include "platform/Platform.h"
#include "storage/EmbeddedEngine.h"
#include "storage/ModuleTables.h"
#include "tsql/SqlFunctions.h"
#include "storage/StoreScript.h"
#include "ui/Widgets.h"

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kListed = 1000;
constexpr int kOthers = 20000;
constexpr int kFinalized = 100;

QTemporaryDir *g_dir = nullptr;

QString storePath() { return g_dir->filePath(QStringLiteral("loja.db")); }

void buildStore()
{
    StoreConnection c(std::make_unique<EmbeddedEngine>(storePath()));
    c.open();
    StoreScript::run(c, StoreScript::erpSchema());
    DbQuery q(c);
    ModuleTables(c, q).CriaTabelasModulo();
    c.execute(QStringLiteral("INSERT INTO Funcionarios (Codigo, Apelido) VALUES (12, 'JOAO')"));  // Ordem 1
    c.execute(QStringLiteral("INSERT INTO Funcionarios (Codigo, Apelido) VALUES (13, 'MARIA')")); // Ordem 2
    c.execute(QStringLiteral("INSERT INTO Cli_For (Codigo, Nome) VALUES (1, 'CONSUMIDOR')"));
    c.beginBranchTransaction(QStringLiteral("1"));
    SaleWriter writer(c);
    Sale sale;
    sale.ordemFilial = 11;
    sale.ordemCliFor = 1;
    sale.precoFinalSomado = 10.5;
    sale.qtdeTotalProd = 2;
    sale.pesoFinal = 1.25;
    for (int i = 0; i < kListed + kOthers; ++i) {
        const bool listed = i < kListed;
        sale.sequencia = 100000 + i;
        sale.ordemVendedor = listed || i % 2 ? 1 : 2;
        sale.ordemVendedor2 = listed ? 0 : 1;
        writer.write(sale);
    }
    c.commit();
}

sqlite3 *openBare()
{
    sqlite3 *db = nullptr;
    sqlite3_open(storePath().toUtf8().constData(), &db);
    TsqlDatabase::registerFunctions(db);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr); // as the engine sets it
    return db;
}

void BM_BarePollingStatement(benchmark::State &state)
{
    sqlite3 *db = openBare();
    {
        BarePolling polling(db);
        for (auto _ : state) {
            if (polling.poll(11, 12) != kListed)
                state.SkipWithError("wrong row count");
        }
    }
    sqlite3_close(db);
}

void BM_PollTick(benchmark::State &state)
{
    QWidget window;
    QWidget page(&window);
    PrincipalTab tab(&page);
    SessaoTerminal sessao;
    sessao.Filial.Ordem = QStringLiteral("11");
    sessao.Cod_Filial = QStringLiteral("1");
    DM dm;
    dm.UniConnection1.setEngine(std::make_unique<EmbeddedEngine>(storePath()));
    dm.UniConnection1.open();
    Reactions reactions(&window);
    Attendance::Hooks hooks;
    hooks.window = &window;
    hooks.reactions = &reactions;
    hooks.operatorCode = [] { return QStringLiteral("12"); };
    Attendance attendance(sessao, dm, tab, hooks);
    // The tick sends the poll to the store's thread; its answer finishes it.
    // Ticks are run back to back by hand, each measured alone: the
    // attendance's own timer keeps the program's 3,000 ms, is restarted by
    // each tick and stopped by the next long before it could fire.
    auto tick = [&] {
        attendance.TimerBuscaSeqTimer();
        while (attendance.polling())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    tick(); // opens the list; later ticks refresh it
    for (auto _ : state) {
        tick();
        if (attendance.UniQryBuscaSeq().recordCount() != kListed)
            state.SkipWithError("wrong row count");
    }
    attendance.stop();
}

// Each finalization groups the same sales afresh.
constexpr const char *kUngroupFinalized =
    "UPDATE Movimento SET Ordem_Vendedor2 = 0 WHERE Sequencia >= 100000 AND Sequencia < 100100";
static_assert(kFinalized == 100);

QStringList finalizedSequences()
{
    QStringList s;
    for (int i = 0; i < kFinalized; ++i)
        s << QString::number(100000 + i);
    return s;
}

// A prepared statement of the bare baseline, reset after each step.
class Prepared {
public:
    Prepared(sqlite3 *db, const char *sql)
    {
        sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_st, nullptr);
    }
    ~Prepared() { sqlite3_finalize(m_st); }
    Prepared(const Prepared &) = delete;
    Prepared &operator=(const Prepared &) = delete;
    sqlite3_stmt *operator*() const { return m_st; }
    // Steps to the end; returns the first column of the last row, if any.
    int run()
    {
        int first = 0;
        while (sqlite3_step(m_st) == SQLITE_ROW)
            first = sqlite3_column_int(m_st, 0);
        sqlite3_reset(m_st);
        return first;
    }

private:
    sqlite3_stmt *m_st = nullptr;
};

void BM_BareFinalizationWrites(benchmark::State &state)
{
    sqlite3 *db = openBare();
    const QStringList seqs = finalizedSequences();
    {
        Prepared begin(db, "BEGIN IMMEDIATE"), commit(db, "COMMIT");
        Prepared number(db, "SELECT Atendimento FROM QN_Atendimento_Agrupado WHERE Cod_Filial = ?1 "
                            "ORDER BY Ordem DESC LIMIT 1");
        Prepared attendance(db, "INSERT INTO QN_Atendimento_Agrupado (Atendimento, Cod_Filial, Operador, Obs) "
                                "VALUES (?1, ?2, ?3, ?4)");
        Prepared mark(db, "UPDATE Movimento SET Observacao = ?1, Ordem_Vendedor2 = 1 WHERE Ordem_Filial = ?2 "
                          "AND Sequencia = ?3 AND Ordem_Vendedor2 = 0");
        Prepared link(db, "INSERT INTO QN_Agrupamento_Sequencias (Ordem_Atendimento, Sequencia, Data_Hora, "
                          "Cod_Filial) VALUES (?1, ?2, ?3, ?4)");
        for (auto _ : state) {
            state.PauseTiming();
            sqlite3_exec(db, kUngroupFinalized, nullptr, nullptr, nullptr);
            state.ResumeTiming();
            begin.run();
            sqlite3_bind_int(*number, 1, 1);
            const int n = number.run() + 1;
            sqlite3_bind_int(*attendance, 1, n);
            sqlite3_bind_int(*attendance, 2, 1);
            sqlite3_bind_int(*attendance, 3, 12);
            sqlite3_bind_text(*attendance, 4, "BALCAO", -1, SQLITE_STATIC);
            attendance.run();
            const QByteArray observacao = QStringLiteral("Agrup.: %1 Obs.: BALCAO").arg(n).toUtf8();
            const QByteArray agora = SqlFunctions::storedDateTime(QDateTime::currentDateTime()).toUtf8();
            for (const QString &seq : seqs) {
                sqlite3_bind_text(*mark, 1, observacao.constData(), int(observacao.size()), SQLITE_STATIC);
                sqlite3_bind_int(*mark, 2, 11);
                sqlite3_bind_int(*mark, 3, seq.toInt());
                mark.run();
                sqlite3_bind_int(*link, 1, n);
                sqlite3_bind_int(*link, 2, seq.toInt());
                sqlite3_bind_text(*link, 3, agora.constData(), int(agora.size()), SQLITE_STATIC);
                sqlite3_bind_int(*link, 4, 1);
                link.run();
            }
            commit.run();
        }
    }
    sqlite3_exec(db, kUngroupFinalized, nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void BM_FinalizationWrites(benchmark::State &state)
{
    // As the window does: on the store's thread, the transaction in one go.
    StoreConnection c(StoreConnection::Threading::Worker);
    c.setEngine(std::make_unique<EmbeddedEngine>(storePath()));
    c.open();
    DbQuery number(c), writes(c);
    AttendanceRecorder::Attendance a;
    a.codFilial = QStringLiteral("1");
    a.ordemFilial = QStringLiteral("11");
    a.operador = QStringLiteral("12");
    a.obs = QStringLiteral("BALCAO");
    a.sequences = finalizedSequences();
    for (auto _ : state) {
        state.PauseTiming();
        c.execute(QString::fromLatin1(kUngroupFinalized));
        state.ResumeTiming();
        int numero = 0;
        c.runTogether([&] { numero = AttendanceRecorder::record(c, number, writes, a).numero; });
        if (numero == 0)
            state.SkipWithError("nothing recorded");
    }
    c.execute(QString::fromLatin1(kUngroupFinalized));
}

} // namespace

// Wall time, and the CPU time of the whole process: the tick's work is
// shared between the window's thread and the store's.
BENCHMARK(BM_BarePollingStatement)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_PollTick)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_BareFinalizationWrites)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FinalizationWrites)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    Platform::keepLocalTimeZone(); // as the program does at start
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    buildStore();
    {
        // The statistics the engine keeps, taken before any benchmark opens the store.
        sqlite3 *db = openBare();
        sqlite3_exec(db, "PRAGMA analysis_limit=400; ANALYZE", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
