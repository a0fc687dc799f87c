// The attendance loop against the raw cost of the same work, in one run:
//  - a poll tick with 1,000 listed sequences vs the bare polling statement
//    on sqlite3 plus a walk over its rows;
//  - the store writes of a finalization of 100 sequences vs the same
//    statements run bare on sqlite3.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_grouping
#include "session/DM.h"
#include "grouping/PrincipalTab.h"
#include "salewriter/SaleWriter.h"
#include "session/SessaoTerminal.h"
#include "grouping/Attendance.h"
#include "grouping/AttendanceRecorder.h"
#include "grouping/GroupingSql.h"
#include "platform/Platform.h"
#include "storage/EmbeddedEngine.h"
#include "storage/ModuleTables.h"
#include "storage/SqlTranslator.h"
#include "storage/StoreScript.h"
#include "ui/Widgets.h"

#include <QApplication>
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
    c.execute(QStringLiteral("INSERT INTO Funcionarios (Codigo, Apelido) VALUES (12, 'JOAO')")); // Ordem 1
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
    EmbeddedEngine::registerFunctions(db);
    sqlite3_busy_timeout(db, 5000);
    return db;
}

void BM_BarePollingStatement(benchmark::State &state)
{
    sqlite3 *db = openBare();
    const QByteArray sql =
        SqlTranslator::translate(GroupingSql::polling(QStringLiteral("11"), QStringLiteral("12"))).sql.toUtf8();
    for (auto _ : state) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        int rows = 0;
        double sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                    benchmark::DoNotOptimize(sqlite3_column_text(st, c));
                else
                    sum += sqlite3_column_double(st, c);
            }
            ++rows;
        }
        sqlite3_finalize(st);
        if (rows != kListed)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(sum);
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
    QTimer timer;
    Attendance::Hooks hooks;
    hooks.window = &window;
    hooks.timerBuscaSeq = &timer;
    hooks.operatorCode = [] { return QStringLiteral("12"); };
    Attendance attendance(sessao, dm, tab, hooks);
    attendance.TimerBuscaSeqTimer(); // opens the list; later ticks refresh it
    for (auto _ : state) {
        attendance.TimerBuscaSeqTimer();
        if (attendance.UniQryBuscaSeq().recordCount() != kListed)
            state.SkipWithError("wrong row count");
    }
    timer.stop();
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

void BM_BareFinalizationWrites(benchmark::State &state)
{
    sqlite3 *db = openBare();
    const QStringList seqs = finalizedSequences();
    auto exec = [db](const QString &tsql) {
        const QByteArray sql = SqlTranslator::translate(tsql).sql.toUtf8();
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        int prox = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            prox = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        return prox;
    };
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3_exec(db, kUngroupFinalized, nullptr, nullptr, nullptr);
        state.ResumeTiming();
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        const int n = exec(GroupingSql::nextNumber(QStringLiteral("1"))) + 1;
        exec(QStringLiteral("INSERT INTO QN_Atendimento_Agrupado ( Atendimento, Cod_Filial, Operador, Obs ) VALUES "
                            "(%1,1,12,'BALCAO')").arg(n));
        for (const QString &seq : seqs) {
            exec(QStringLiteral("Update Movimento Set Observacao = 'Agrup.: %1 Obs.: BALCAO', Ordem_Vendedor2 = 1 "
                                "Where Ordem_Filial in (11) and Sequencia = %2 and Ordem_Vendedor2 = 0").arg(n).arg(seq));
            exec(QStringLiteral("INSERT INTO QN_Agrupamento_Sequencias ( Ordem_Atendimento, Sequencia, Data_Hora, "
                                "Cod_Filial ) VALUES (%1,%2,GetDate(),1)").arg(n).arg(seq));
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
}

void BM_FinalizationWrites(benchmark::State &state)
{
    StoreConnection c(std::make_unique<EmbeddedEngine>(storePath()));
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
        if (AttendanceRecorder::record(c, number, writes, a).numero == 0)
            state.SkipWithError("nothing recorded");
    }
}

} // namespace

BENCHMARK(BM_BarePollingStatement)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PollTick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareFinalizationWrites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FinalizationWrites)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    Platform::keepLocalTimeZone(); // as the program does at start
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    buildStore();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
