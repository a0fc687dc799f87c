/*
 * Writes a random sale for the demo operator at the demo branch every few seconds and prints one
 * line per sale. The branch and operator Ordem values are first looked up by their codes, so the
 * store must already be seeded. Each sale takes the branch's next sequence number from SaleWriter
 * just before it is written.
 */
#include "DemoCommands.h"

#include "DemoSeed.h"
#include "salewriter/SaleWriter.h"

#include "storage/DbError.h"
#include "storage/DbQuery.h"
#include "storage/StoreConnection.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QTextStream>
#include <QThread>

namespace {

// Looks up a row's Ordem by its Codigo. No row means the demo was never initialised, which is
// reported as a DbError.
int ordemOf(StoreConnection &connection, const QString &table, int codigo)
{
    DbQuery q(connection);
    q.setSql(QStringLiteral("Select Ordem From %1 Where Codigo = %2").arg(table).arg(codigo));
    q.open();
    if (q.isEmpty())
        throw DbError(QStringLiteral("%1 sem código %2: rode \"marvendo-demo init\" antes.").arg(table).arg(codigo));
    return int(q.number(QStringLiteral("Ordem")));
}

// The customer and the products are picked at random from the seeded lists. A sale has 1 to 4
// lines, each of 1 to 10 units at list price, and products may repeat. The opening time is 1 to 10
// minutes before the effectivation, kept on the same day.
Sale randomSale(int ordemFilial, int ordemVendedor, int sequencia)
{
    auto *random = QRandomGenerator::global();
    const auto prices = DemoSeed::priceList();
    const auto customers = DemoSeed::customerOrdens();

    Sale sale;
    sale.ordemFilial = ordemFilial;
    sale.sequencia = sequencia;
    sale.ordemVendedor = ordemVendedor;
    sale.ordemCliFor = customers.at(random->bounded(int(customers.size())));
    sale.efetivadoEm = QDateTime::currentDateTime();
    sale.data = sale.efetivadoEm.addSecs(-random->bounded(60, 600));
    if (sale.data.date() != sale.efetivadoEm.date())
        sale.data = sale.efetivadoEm;
    const int lines = random->bounded(1, 5);
    for (int i = 0; i < lines; ++i) {
        const auto &[produto, preco] = prices.at(random->bounded(int(prices.size())));
        sale.linhas.append({produto, double(random->bounded(1, 11)), preco});
    }
    return sale;
}

} // namespace

namespace DemoCommands {

// count 0 runs until the process is stopped. The pause comes only between sales, never before the
// first one. connect(false) requires an existing embedded store.
int simulate(const DemoTarget &target, int everySeconds, int count)
{
    const std::unique_ptr<StoreConnection> store = target.connect(false);
    StoreConnection &connection = *store;
    const int ordemFilial = ordemOf(connection, QStringLiteral("Filiais"), DemoSeed::kCodFilial);
    const int ordemVendedor = ordemOf(connection, QStringLiteral("Funcionarios"), DemoSeed::kCodVendedora);
    SaleWriter writer(connection);
    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);

    QTextStream out(stdout);
    for (int made = 0; count == 0 || made < count; ++made) {
        if (made > 0)
            QThread::sleep(everySeconds);
        const Sale sale = randomSale(ordemFilial, ordemVendedor, writer.nextSequencia(ordemFilial));
        writer.write(sale);
        // The printed total is quantity times unit price, summed over all lines.
        double total = 0;
        for (const SaleLine &l : sale.linhas)
            total += l.quantidade * l.precoUnitario;
        out << QStringLiteral("%1  sequência %2 efetivada: %3 item(ns), R$ %4\n")
                   .arg(sale.efetivadoEm.toString(QStringLiteral("HH:mm:ss")))
                   .arg(sale.sequencia)
                   .arg(sale.linhas.size())
                   .arg(brasil.toString(total, 'f', 2));
        out.flush();
    }
    return 0;
}

} // namespace DemoCommands
