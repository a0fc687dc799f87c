/*
 * Exercises ReportProducer against a database built by StoreFixture. Abre_Produtos turns a
 * comma-separated list of sale sequence numbers into product rows in producer.report().rows.
 * Preenche_Relatorio and writePdf then print those rows, and PdfText reads the PDF back.
 * Busca_Cliente looks up the customer of one sequence on the session's branch. Each test builds
 * its own fixture and session, so no state is shared between tests.
 */
#include "session/ReportSetup.h"
#include "printing/ReportProducer.h"
#include "printing_common/PdfText.h"
#include "storage/DbError.h"
#include "storage/DbQuery.h"
#include "support/StoreFixture.h"

#include <QTemporaryDir>
#include <QtTest>

class TestReportStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void abreProdutos_oneLinePerProductPriceAndPromotion();
    void buscaCliente_documentByPersonKind();
    void abreProdutos_refusesListsThatAreNotNumbers();
};

// Builds four sales on branch 1 and one on branch 2, then asks for three sequence numbers. The
// rows show which sale lines Abre_Produtos keeps and how it merges them: lines of one product join
// only when both their unit price and their promotion flag match. The deleted line, the
// financially cancelled sale 3638 and the branch 2 sale that shares number 3636 must all stay out,
// which is why no CAFE row appears.
void TestReportStore::abreProdutos_oneLinePerProductPriceAndPromotion()
{
    StoreFixture store;
    store.addBranch(1, 1);
    store.addBranch(2, 2);
    const int cliente = store.addCustomer(77, QStringLiteral("MARIA DA SILVA"));
    const int un = store.addUnit(QStringLiteral("UN"));
    const int kg = store.addUnit(QStringLiteral("KG"));
    // The third argument is the weight of one unit: the expected Peso of 15 for three ARROZ units
    // is 3 × 5.0.
    const int arroz = store.addProduct(10, QStringLiteral("ARROZ TIPO 1"), 5.0, un);
    const int feijao = store.addProduct(11, QStringLiteral("FEIJAO CARIOCA"), 1.0, kg);
    const int cafe = store.addProduct(12, QStringLiteral("CAFE TORRADO"), 0.5, un);

    FixtureSale sale;
    sale.ordemFilial = 1;
    sale.ordemCliFor = cliente;
    sale.sequencia = 3636;
    const int s3636 = store.addSale(sale);
    // Line fields in order: product, quantity, unit price, discount, then the promotion flag and
    // the deleted flag.
    store.addLine(s3636, {arroz, 2, 25.90, 1.80});
    store.addLine(s3636, {feijao, 1, 8.50});
    store.addLine(s3636, {cafe, 4, 12.00, 0, false, true}); // deleted line
    sale.sequencia = 3637;
    const int s3637 = store.addSale(sale);
    store.addLine(s3637, {arroz, 1, 25.90});          // same price: joins the 3636 line
    store.addLine(s3637, {arroz, 1, 24.00});          // other price: a line of its own
    store.addLine(s3637, {feijao, 2, 8.50, 0, true}); // promotion: a line of its own
    sale.sequencia = 3638;
    sale.desefetivadoFinanceiro = true; // financially cancelled sale
    store.addLine(store.addSale(sale), {cafe, 5, 12.00});
    sale.ordemFilial = 2; // same number, other branch
    sale.sequencia = 3636;
    sale.desefetivadoFinanceiro = false;
    store.addLine(store.addSale(sale), {cafe, 6, 12.00});

    SessaoTerminal sessao;
    sessao.Cod_Filial = QStringLiteral("1");
    sessao.Filial.Ordem = QStringLiteral("1");
    sessao.Filial.Razao_Social = QStringLiteral("LOJA DE TESTE 1 LTDA");
    ReportProducer producer(reportSetup(sessao), QStringLiteral("(11) 4000-1234"));
    DbQuery produtos(store.connection());
    // The numbers are passed in a different order than the sales were made, so the rows must not
    // depend on the list order.
    producer.Abre_Produtos(produtos, QStringLiteral("3637,3636,3638"));

    const QList<ProdutoLinha> &rows = producer.report().rows;
    QStringList lines;
    for (const ProdutoLinha &r : rows) {
        // Nome and Nome_1 fill %1 and %2 in one call, and each later arg fills the next
        // placeholder. Doubles take their shortest form, such as 25.9, and the flag shows as 0 or
        // 1.
        lines << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                     .arg(r.Nome, r.Nome_1)
                     .arg(r.Qtda)
                     .arg(r.Preco_Unitario)
                     .arg(r.Total)
                     .arg(r.Final)
                     .arg(r.Desconto_Valor)
                     .arg(r.Utilizou_Preco_Promocional)
                     .arg(r.Peso);
    }
    // Ordered by product name; the two FEIJAO lines differ only by the flag.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(0).section(QLatin1Char('|'), 0, 0), QStringLiteral("ARROZ TIPO 1"));
    QCOMPARE(lines.at(1).section(QLatin1Char('|'), 0, 0), QStringLiteral("ARROZ TIPO 1"));
    // Lines with the same name have no fixed order between them, so each pair is checked as a set.
    const QStringList arrozLines = {lines.at(0), lines.at(1)};
    // Merged line: quantity 2 + 1 = 3, total 3 × 25.90 = 77.70, final 77.70 − 1.80 = 75.90, weight
    // 3 × 5.0 = 15.
    QVERIFY(arrozLines.contains(QStringLiteral("ARROZ TIPO 1|UN|3|25.9|77.7|75.9|1.8|0|15")));
    QVERIFY(arrozLines.contains(QStringLiteral("ARROZ TIPO 1|UN|1|24|24|24|0|0|5")));
    const QStringList feijaoLines = {lines.at(2), lines.at(3)};
    QVERIFY(feijaoLines.contains(QStringLiteral("FEIJAO CARIOCA|KG|1|8.5|8.5|8.5|0|0|1")));
    QVERIFY(feijaoLines.contains(QStringLiteral("FEIJAO CARIOCA|KG|2|8.5|17|17|0|1|2")));

    // The same rows printed: lines, sums and words on one page.
    producer.Preenche_Relatorio(QStringLiteral("58"), ClienteInfo{}, QStringLiteral("12 - 12-JOANA"), QString());
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("atendimento.pdf"));
    producer.writePdf(pdf);
    QCOMPARE(PdfText::pageCount(pdf), 1);
    const QString text = PdfText::page(pdf, 1);
    // A printed line shows the quantity with three decimals, then the unit, the name, the unit
    // price and the final value, all with decimal commas.
    QVERIFY(text.contains(QStringLiteral("3,000 UN ARROZ TIPO 1 25,90 75,90")));
    QVERIFY(text.contains(QStringLiteral("2,000 KG FEIJAO CARIOCA 8,50 17,00")));
    QVERIFY(!text.contains(QStringLiteral("CAFE")));
    // Sums over the four rows: weight 15 + 5 + 1 + 2 = 23; totals 77.70 + 24 + 8.50 + 17 = 127.20;
    // discount 1.80; final 127.20 − 1.80 = 125.40, which the amount in words also spells.
    QVERIFY(text.contains(QStringLiteral("Peso: 23,000")));
    QVERIFY(text.contains(QStringLiteral("Valor Sem Desc.: R$ 127,20")));
    QVERIFY(text.contains(QStringLiteral("Desconto: R$ 1,80")));
    QVERIFY(text.contains(QStringLiteral("Valor Total: R$ 125,40")));
    QVERIFY(text.contains(QStringLiteral("CENTO E VINTE E CINCO REAIS E QUARENTA CENTAVOS")));
}

// Each customer gets code 500 plus its sequence. The expected document is the CPF only when the
// person kind is exactly "F"; it is the CNPJ for "J", for an empty kind and for lower case "f".
void TestReportStore::buscaCliente_documentByPersonKind()
{
    StoreFixture store;
    store.addBranch(1, 1);
    store.addBranch(2, 2);
    const struct {
        int sequencia;
        const char *kind;
        const char *document;
    } cases[] = {
        {100, "F", "529.982.247-25"},
        {101, "J", "11.222.333/0001-81"},
        {102, "", "11.222.333/0001-81"},
        {103, "f", "11.222.333/0001-81"}, // exactly "F" only
    };
    FixtureSale sale;
    sale.ordemFilial = 1;
    for (const auto &c : cases) {
        sale.sequencia = c.sequencia;
        sale.ordemCliFor = store.addCustomer(500 + c.sequencia, QStringLiteral("CLIENTE %1").arg(c.sequencia),
                                             QString::fromLatin1(c.kind));
        store.addSale(sale);
    }

    SessaoTerminal sessao;
    sessao.Filial.Ordem = QStringLiteral("1");
    const ReportProducer producer(reportSetup(sessao), QString());
    DbQuery query(store.connection());
    for (const auto &c : cases) {
        // Busca_Cliente takes the sequence number as text and looks it up on the branch of the
        // producer's session.
        const ClienteInfo cliente = producer.Busca_Cliente(query, QString::number(c.sequencia));
        QCOMPARE(cliente.Codigo, QString::number(500 + c.sequencia));
        QCOMPARE(cliente.Nome, QStringLiteral("CLIENTE %1").arg(c.sequencia));
        QCOMPARE(cliente.Cidade, QStringLiteral("SÃO PAULO"));
        QCOMPARE(cliente.CNPJ_CPF, QString::fromLatin1(c.document));
    }

    // A sequence of another branch, or none at all: empty values everywhere.
    sessao.Filial.Ordem = QStringLiteral("2");
    // Branch 2 has no sale 100, so the lookup must come back empty rather than return the branch 1
    // customer.
    const ReportProducer otherBranch(reportSetup(sessao), QString());
    const ClienteInfo none = otherBranch.Busca_Cliente(query, QStringLiteral("100"));
    QVERIFY(none.Codigo.isEmpty() && none.Nome.isEmpty() && none.CNPJ_CPF.isEmpty());
}

// The store holds no data, yet each list must still raise DbError. The lists are an empty one, one
// with a trailing comma, and two that carry text besides numbers and commas.
void TestReportStore::abreProdutos_refusesListsThatAreNotNumbers()
{
    StoreFixture store;
    SessaoTerminal sessao;
    sessao.Filial.Ordem = QStringLiteral("1");
    ReportProducer producer(reportSetup(sessao), QString());
    DbQuery produtos(store.connection());
    for (const QString &list : {QString(), QStringLiteral("3637,"), QStringLiteral("3637) or (1=1"),
                                QStringLiteral("3637;DELETE FROM Movimento")}) {
        QVERIFY_THROWS_EXCEPTION(DbError, producer.Abre_Produtos(produtos, list));
    }
}

QTEST_MAIN(TestReportStore)
#include "tst_report_store.moc"
