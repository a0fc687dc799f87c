#include "printing/GroupingReport.h"
#include "printing_common/SampleReport.h"
#include "printing_common/PdfText.h"

#include <QPdfWriter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

ProdutoLinha line(const QString &nome, double qtda, double preco, double desconto, double peso)
{
    ProdutoLinha r;
    r.Nome = nome;
    r.Nome_1 = QStringLiteral("UN");
    r.Qtda = qtda;
    r.Preco_Unitario = preco;
    r.Total = qtda * preco;
    r.Desconto_Valor = desconto;
    r.Final = r.Total - desconto;
    r.Peso = peso;
    return r;
}

QList<ProdutoLinha> numberedLines(int count)
{
    QList<ProdutoLinha> rows;
    for (int i = 1; i <= count; ++i)
        rows << line(QStringLiteral("PRODUTO %1").arg(i, 3, 10, QLatin1Char('0')), 1, 1, 0, 0.1);
    return rows;
}

} // namespace

class TestGroupingReport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void onePage_titleLinesAndFooterTogether();
    void twoPages_headerFromPage2_footerOnLastOnly();
    void pageCount_countingPassMatchesDrawing_data();
    void pageCount_countingPassMatchesDrawing();
    void wordsFollowThePrintedTotal();

private:
    QString writePdf(GroupingReport &report, const QString &name);
    QTemporaryDir m_dir;
};

QString TestGroupingReport::writePdf(GroupingReport &report, const QString &name)
{
    const QString path = m_dir.filePath(name);
    QPdfWriter writer(path);
    report.print(writer, QDateTime(QDate(2025, 3, 5), QTime(14, 30, 15)));
    return path;
}

void TestGroupingReport::onePage_titleLinesAndFooterTogether()
{
    GroupingReport report;
    report.labels = sampleLabels();
    report.rows = {line(QStringLiteral("ARROZ TIPO 1 5KG"), 2, 25.90, 1.80, 10.0),
                   line(QStringLiteral("FEIJAO CARIOCA 1KG"), 3, 8.50, 0, 3.0),
                   line(QStringLiteral("CAFE TORRADO 500G"), 1.5, 800.00, 0, 0.75)};
    // Final: 50.00 + 25.50 + 1200.00 = 1275.50; without discount 1277.30.
    QCOMPARE(report.prepare(), 1);
    QCOMPARE(report.labels.QRLblTotalPag1, QStringLiteral("1"));

    const QString pdf = writePdf(report, QStringLiteral("one.pdf"));
    QCOMPARE(PdfText::pageCount(pdf), 1);
    const QString text = PdfText::page(pdf, 1);

    for (const char *expected : {"Loja: 1 - MARVENDO MATRIZ LTDA",
                                 "Agrupamento Nº: 58",
                                 "Pág.: 1 / 1",
                                 "RUA DAS FLORES, 100 - CENTRO",
                                 "CAMPINAS/SP",
                                 "Vendedor: 12 - 12-JOANA",
                                 "Data Impressão: 05/03/2025",
                                 "Nome/Razão: 77 - MARIA DA SILVA",
                                 "CNPJ/CPF.....: 123.456.789-09",
                                 "Obs: CLIENTE BALCAO",
                                 "Qtda Und Nome Vlr Unit R$ Vlr Final R$",
                                 "2,000 UN ARROZ TIPO 1 5KG 25,90 50,00",
                                 "3,000 UN FEIJAO CARIOCA 1KG 8,50 25,50",
                                 "1,500 UN CAFE TORRADO 500G 800,00 1.200,00",
                                 "Peso: 13,750",
                                 "Valor Sem Desc.: R$ 1.277,30",
                                 "Desconto: R$ 1,80",
                                 "Valor Total: R$ 1.275,50",
                                 "UM MIL, DUZENTOS E SETENTA E CINCO REAIS E CINQUENTA CENTAVOS",
                                 "Impresso em: 05/03/2025 14:30:15",
                                 "Sem Valor Fiscal!",
                                 "Quintrel - (11) 4000-1234"}) {
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    }
    QVERIFY2(!text.contains(QStringLiteral("Loja: MARVENDO")), "page header on page 1");
}

void TestGroupingReport::twoPages_headerFromPage2_footerOnLastOnly()
{
    GroupingReport report;
    report.labels = sampleLabels();
    report.rows = numberedLines(40);
    QCOMPARE(report.prepare(), 2);

    const QString pdf = writePdf(report, QStringLiteral("two.pdf"));
    QCOMPARE(PdfText::pageCount(pdf), 2);
    const QString first = PdfText::page(pdf, 1);
    const QString second = PdfText::page(pdf, 2);

    QVERIFY(first.contains(QStringLiteral("Agrupamento Nº: 58")));
    QVERIFY(first.contains(QStringLiteral("Pág.: 1 / 2")));
    QVERIFY(first.contains(QStringLiteral("PRODUTO 035")));
    QVERIFY(!first.contains(QStringLiteral("PRODUTO 036")));
    QVERIFY(!first.contains(QStringLiteral("Loja: MARVENDO")));
    QVERIFY(!first.contains(QStringLiteral("Sem Valor Fiscal!")));
    QVERIFY(!first.contains(QStringLiteral("Valor Total")));

    QVERIFY(second.contains(QStringLiteral("Loja: MARVENDO MATRIZ LTDA Pág.: 2 / 2")));
    QVERIFY(!second.contains(QStringLiteral("Agrupamento")));
    QVERIFY(second.contains(QStringLiteral("PRODUTO 036")));
    QVERIFY(second.contains(QStringLiteral("PRODUTO 040")));
    // The sums run over both pages.
    QVERIFY(second.contains(QStringLiteral("Peso: 4,000")));
    QVERIFY(second.contains(QStringLiteral("Valor Total: R$ 40,00")));
    QVERIFY(second.contains(QStringLiteral("QUARENTA REAIS")));
    QVERIFY(second.contains(QStringLiteral("Sem Valor Fiscal!")));
    QVERIFY(report.Imprime_Rodape());
}

void TestGroupingReport::pageCount_countingPassMatchesDrawing_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pages");
    QTest::newRow("empty") << 0 << 1;
    QTest::newRow("page 1 full") << 35 << 1;
    QTest::newRow("one more") << 36 << 2;
    QTest::newRow("page 2 full") << 84 << 2;
    QTest::newRow("page 3") << 85 << 3;
}

void TestGroupingReport::pageCount_countingPassMatchesDrawing()
{
    QFETCH(int, rows);
    QFETCH(int, pages);
    GroupingReport report;
    report.labels = sampleLabels();
    report.rows = numberedLines(rows);
    QCOMPARE(report.prepare(), pages);
    const QString pdf = writePdf(report, QStringLiteral("count-%1.pdf").arg(rows));
    QCOMPARE(PdfText::pageCount(pdf), pages);
    const QString last = PdfText::page(pdf, pages);
    QVERIFY(last.contains(QStringLiteral("Pág.: %1 / %1").arg(pages)));
    QVERIFY(last.contains(QStringLiteral("Sem Valor Fiscal!")));
}

void TestGroupingReport::wordsFollowThePrintedTotal()
{
    GroupingReport report;
    report.labels = sampleLabels();
    // 0.1 + 0.2 is 0.30000000000000004 in binary: the words follow ",30".
    report.rows = {line(QStringLiteral("BALA"), 1, 0.1, 0, 0), line(QStringLiteral("CHICLETE"), 1, 0.2, 0, 0)};
    report.prepare();
    QCOMPARE(report.QRLblValorExtenso(), QStringLiteral("TRINTA CENTAVOS"));
    const QString text = PdfText::page(writePdf(report, QStringLiteral("cents.pdf")), 1);
    QVERIFY(text.contains(QStringLiteral("Valor Total: R$ ,30")));
    QVERIFY(text.contains(QStringLiteral("TRINTA CENTAVOS")));
}

QTEST_MAIN(TestGroupingReport)
#include "tst_grouping_report.moc"
