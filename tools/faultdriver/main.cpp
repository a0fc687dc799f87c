// marvendo-faultdriver: one terminal's finalization (the recording, then the
// report with the printer switch), run as its own process so that the fault
// sweep can kill it at a chosen point, and the check of what is left.
//
//   prepare  <store> <sales> <queue>   new store with <sales> open sales; prints the queue's latest job id
//   default  <printer>                 makes <printer> the user's default
//   finalize <store> <queue> <point> <delay-us>
//            point: switch (dies right after the switch), record / print (dies
//            <delay-us> after the recording / the report starts), none
//   check    <store> <queue> <original> <after-job>
//            the start-up's journal recovery, then: default printer back,
//            every sale grouped once and consistently, every attendance with
//            its sales; lists attendances whose report never reached the
//            queue. Exit 1 when anything is inconsistent.
#include "grouping/AttendanceRecorder.h"
#include "printing/DefaultPrinter.h"
#include "printing/PrinterJournal.h"
#include "printing/PrintSystem.h"
#include "printing/ReportProducer.h"
#include "salewriter/SaleWriter.h"
#include "storage/DbQuery.h"
#include "storage/EmbeddedEngine.h"
#include "storage/ModuleTables.h"
#include "storage/StoreConnection.h"
#include "storage/StoreScript.h"

#include <QApplication>
#include <QCoroTask>
#include <QLocale>
#include <QTextStream>

#include <chrono>
#include <csignal>
#include <memory>
#include <cstdio>
#include <thread>

namespace {

QTextStream out(stdout);

std::unique_ptr<StoreConnection> openStore(const QString &path)
{
    auto store = std::make_unique<StoreConnection>(std::make_unique<EmbeddedEngine>(path, 30000));
    store->open();
    return store;
}

void dieAfter(int delayUs)
{
    std::thread([delayUs] {
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
        std::raise(SIGKILL);
    }).detach();
}

int prepare(const QString &path, int sales, const QString &queue)
{
    StoreConnection store(std::make_unique<EmbeddedEngine>(path));
    store.open();
    StoreScript::run(store, StoreScript::erpSchema());
    StoreScript::runFile(store, QStringLiteral(MARVENDO_SOURCE_DIR "/tests/fixtures/window_store.sql"));
    DbQuery q(store);
    ModuleTables(store, q).CriaTabelasModulo();
    SaleWriter writer(store);
    for (int i = 1; i <= sales; ++i) {
        Sale sale;
        sale.ordemFilial = 11;
        sale.sequencia = 7000 + i;
        sale.ordemCliFor = 31;
        sale.ordemVendedor = 21;
        sale.precoFinalSomado = 10 + i;
        writer.writeLine(writer.write(sale), {1, 1, 10.0 + i});
    }
    out << latestJobId(queue) << Qt::endl;
    return 0;
}

int finalize(const QString &path, const QString &queue, const QString &point, int delayUs)
{
    // As the start-up does: a journalled default comes back first.
    const QString journalled = PrinterJournal::recover();
    const QString padrao = journalled.isEmpty() ? currentDefaultPrinterName() : journalled;
    if (point == QLatin1String("switch")) {
        DefaultPrinterSwitch printer(queue, padrao);
        std::raise(SIGKILL);
    }
    const auto connection = openStore(path);
    StoreConnection &store = *connection;
    DbQuery list(store), number(store), writes(store), produtos(store);
    list.addSql(QStringLiteral("SELECT Sequencia FROM Movimento WHERE Ordem_Filial = 11 AND Ordem_Vendedor2 = 0 "
                               "ORDER BY Sequencia DESC LIMIT 3"));
    list.open();
    AttendanceRecorder::Attendance a;
    a.codFilial = QStringLiteral("1");
    a.ordemFilial = QStringLiteral("11");
    a.operador = QStringLiteral("12");
    a.obs = QStringLiteral("VARREDURA");
    for (list.first(); !list.eof(); list.next())
        a.sequences << list.text(QStringLiteral("Sequencia"));
    if (a.sequences.isEmpty())
        return 0;

    if (point == QLatin1String("record"))
        dieAfter(delayUs);
    const auto outcome = AttendanceRecorder::record(store, number, writes, a);
    if (outcome.numero == 0)
        return 0;

    if (point == QLatin1String("print"))
        dieAfter(delayUs);
    ReportSetup setup;
    setup.codFilial = QStringLiteral("1");
    setup.filial.Ordem = QStringLiteral("11");
    setup.impressoraAgrupamento = queue;
    setup.impressoraPadrao = padrao;
    ReportProducer producer(setup, QStringLiteral("(11) 4000-1234"));
    producer.setLog([](const QString &line) { out << line << Qt::endl; });
    producer.setJobWatchMs(10000);
    ReportRequest request;
    request.atendimento = QString::number(outcome.numero);
    request.sequences = outcome.recorded;
    request.operador = QStringLiteral("12 - 12-JOAO");
    request.obs = a.obs;
    QCoro::waitFor(producer.produce(setup, writes, produtos, request, nullptr));
    out << "printed " << outcome.numero << Qt::endl;
    return 0;
}

int scalar(StoreConnection &store, const QString &sql) { return store.execute(sql).rows.value(0).value(0).toInt(); }

int check(const QString &path, const QString &queue, const QString &original, int afterJob)
{
    PrinterJournal::recover();
    int faults = 0;
    const QString current = currentDefaultPrinterName();
    if (current != original) {
        out << "FAULT default printer is \"" << current << "\", not \"" << original << "\"" << Qt::endl;
        ++faults;
    }
    const auto connection = openStore(path);
    StoreConnection &store = *connection;
    const struct {
        const char *what;
        const char *sql;
    } rules[] = {
        {"sales linked more than once", "SELECT COUNT(*) FROM (SELECT Sequencia FROM QN_Agrupamento_Sequencias GROUP "
                                        "BY Sequencia HAVING COUNT(*) > 1) d"},
        {"grouped sales without a link",
         "SELECT COUNT(*) FROM Movimento m WHERE m.Ordem_Filial = 11 AND m.Ordem_Vendedor2 = 1 AND NOT EXISTS "
         "(SELECT 1 FROM QN_Agrupamento_Sequencias s WHERE s.Sequencia = m.Sequencia)"},
        {"links to an ungrouped sale",
         "SELECT COUNT(*) FROM QN_Agrupamento_Sequencias s JOIN Movimento m ON m.Sequencia = s.Sequencia "
         "WHERE m.Ordem_Vendedor2 = 0"},
        {"sales whose observation names another attendance",
         "SELECT COUNT(*) FROM QN_Agrupamento_Sequencias s JOIN Movimento m ON m.Sequencia = s.Sequencia "
         "WHERE m.Observacao NOT LIKE 'Agrup.: ' || s.Ordem_Atendimento || ' Obs.:%'"},
        {"attendances without sales",
         "SELECT COUNT(*) FROM QN_Atendimento_Agrupado a WHERE NOT EXISTS (SELECT 1 FROM QN_Agrupamento_Sequencias s "
         "WHERE s.Ordem_Atendimento = a.Atendimento AND s.Cod_Filial = a.Cod_Filial)"},
        {"links without an attendance",
         "SELECT COUNT(*) FROM QN_Agrupamento_Sequencias s WHERE NOT EXISTS (SELECT 1 FROM QN_Atendimento_Agrupado a "
         "WHERE s.Ordem_Atendimento = a.Atendimento AND s.Cod_Filial = a.Cod_Filial)"},
        {"attendance numbers used twice",
         "SELECT COUNT(*) FROM (SELECT Atendimento FROM QN_Atendimento_Agrupado GROUP BY Cod_Filial, Atendimento "
         "HAVING COUNT(*) > 1) d"},
    };
    for (const auto &rule : rules) {
        const int n = scalar(store, QString::fromLatin1(rule.sql));
        if (n != 0) {
            out << "FAULT " << n << ' ' << rule.what << Qt::endl;
            ++faults;
        }
    }
    const SqlResult numbers =
        store.execute(QStringLiteral("SELECT Atendimento FROM QN_Atendimento_Agrupado ORDER BY 1"));
    QStringList unprinted;
    for (const auto &row : numbers.rows) {
        const QString n = row.value(0).toString();
        if (submittedJobId(queue, QStringLiteral("Agrupamento ") + n, afterJob) == 0)
            unprinted << n;
    }
    out << "attendances " << numbers.rows.size() << ", grouped sales "
        << scalar(store, QStringLiteral("SELECT COUNT(*) FROM Movimento WHERE Ordem_Vendedor2 = 1"))
        << ", without a job on " << queue << ": "
        << (unprinted.isEmpty() ? QStringLiteral("none") : unprinted.join(QLatin1Char(','))) << Qt::endl;
    return faults == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const QStringList args = app.arguments().mid(1);
    const QString command = args.value(0);
    try {
        if (command == QLatin1String("prepare") && args.size() == 4)
            return prepare(args[1], args[2].toInt(), args[3]);
        if (command == QLatin1String("default") && args.size() == 2) {
            Altera_DefaultPrinter(args[1]);
            return currentDefaultPrinterName() == args[1] ? 0 : 1;
        }
        if (command == QLatin1String("finalize") && args.size() == 5)
            return finalize(args[1], args[2], args[3], args[4].toInt());
        if (command == QLatin1String("check") && args.size() == 5)
            return check(args[1], args[2], args[3], args[4].toInt());
    } catch (const std::exception &e) {
        out << "error: " << e.what() << Qt::endl;
        return 2;
    }
    std::fprintf(stderr, "usage: see the head of tools/faultdriver/main.cpp\n");
    return 64;
}
