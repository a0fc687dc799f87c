/*
 * Tests the layout of GroupingReport and SequenceListReport by printing to PDF and reading the
 * text back with PdfText. prepare() is a counting pass that returns the page count and writes it
 * into the page-total label. Each GroupingReport test therefore calls prepare() before print()
 * draws. Rows come from line(), so their totals follow from quantity, price and discount. When
 * layoutLog points at a LayoutLog, every placed text is recorded with its box and ink rectangles,
 * and checkLayout then tests containment and overlap.
 */
#include "printing/GroupingReport.h"
#include "printing/SequenceListReport.h"
#include "printing_common/SampleReport.h"
#include "printing_common/PdfText.h"

#include <QPdfWriter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Total is quantity × price and Final is Total less the discount. For example, 2 × 25.90 = 51.80,
// minus 1.80 gives 50.00.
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

// Names are zero-padded to three digits, so a page check for "PRODUTO 035" matches that row alone.
// Each row adds 1 to the total and 0.1 to the weight, so 40 rows give R$ 40,00 and 4,000.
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
    void longestTexts_stayInTheirBoxes();
    void sequenceList_rowsFilterAndTotals();

private:
    QString writePdf(GroupingReport &report, const QString &name);
    QTemporaryDir m_dir;
};

// The fixed time makes the date and time labels predictable. The writer is local, so it is
// destroyed before the path is returned.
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

    // Expected values follow from sampleLabels() and the three rows: weight 10 + 3 + 0.75 = 13.75,
    // total 1275.50 and, before the discount, 1277.30.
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
    // On page 1 the store appears only in the title, as "Loja: 1 - …". The running header, where
    // the name follows "Loja: " directly, must be absent.
    QVERIFY2(!text.contains(QStringLiteral("Loja: MARVENDO")), "page header on page 1");
}

// With 40 rows, page 1 holds rows 1 to 35 under the full title and page 2 holds the rest under the
// short header. Only the last page carries the sums and the footer.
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
    // Imprime_Rodape() must report true once the two-page print is done.
    QVERIFY(report.Imprime_Rodape());
}

void TestGroupingReport::pageCount_countingPassMatchesDrawing_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pages");
    // Page boundaries: an empty report still prints one page, and page 1 holds 35 rows. Page 2
    // holds 49 rows (35 + 49 = 84), so rows 36 and 85 each open a new page.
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
    // The count from prepare() must equal the pages actually drawn. The last page must show "n /
    // n" and the footer.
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
    // A total below one real prints with no leading zero, as ",30".
    QVERIFY(text.contains(QStringLiteral("Valor Total: R$ ,30")));
    QVERIFY(text.contains(QStringLiteral("TRINTA CENTAVOS")));
}

namespace {

// Every text inside its box, and no two texts of a page over each other.
void checkLayout(const LayoutLog &log)
{
    // Tolerance that absorbs rounding in the recorded rectangles.
    constexpr double Eps = 0.01;
    for (const PlacedText &p : log) {
        // Every ink rectangle of a text must lie inside that text's box, widened by Eps on each
        // side.
        for (const QRectF &ink : p.ink)
            QVERIFY2(p.box.adjusted(-Eps, -Eps, Eps, Eps).contains(ink),
                     qPrintable(QStringLiteral("\"%1\" runs out of its box").arg(p.text)));
    }
    // Each pair of entries is compared once, and only when both are on the same page. A pair fails
    // only when the common area is wider and taller than Eps, so texts that merely touch pass.
    for (int i = 0; i < log.size(); ++i) {
        for (int j = i + 1; j < log.size(); ++j) {
            if (log[i].page != log[j].page)
                continue;
            for (const QRectF &a : log[i].ink)
                for (const QRectF &b : log[j].ink) {
                    const QRectF both = a.intersected(b);
                    QVERIFY2(both.width() <= Eps || both.height() <= Eps,
                             qPrintable(QStringLiteral("\"%1\" overlaps \"%2\"").arg(log[i].text, log[j].text)));
                }
        }
    }
}

// Returns the first entry whose text matches exactly, or nullptr, which whole() treats as not
// whole.
const PlacedText *placed(const LayoutLog &log, const QString &text)
{
    for (const PlacedText &p : log)
        if (p.text == text)
            return &p;
    return nullptr;
}

// True when the text was placed and no line holds an ellipsis. The joined lines must also equal
// the text once spaces are removed from both, since wrapping may drop or move spaces; "A B" split
// into "A" and "B" passes. The copies are needed because remove() changes the string it is called
// on.
bool whole(const PlacedText *p)
{
    return p && !p->lines.join(QLatin1Char(' ')).contains(QChar(0x2026))
           && QString(p->lines.join(QString())).remove(QLatin1Char(' ')) == QString(p->text).remove(QLatin1Char(' '));
}

} // namespace

// The widest texts the store's columns hold, on every label at once.
void TestGroupingReport::longestTexts_stayInTheirBoxes()
{
    GroupingReport report;
    ReportLabels &L = report.labels;
    const QString name60 = QStringLiteral("MARIA APARECIDA DOS SANTOS OLIVEIRA FERNANDES DE ALBUQUERQUE");
    // The size checks keep the name at 60 characters and the observation at 100, the lengths the
    // test is built on.
    QCOMPARE(name60.size(), 60);
    L.QRLblLoja1 = QStringLiteral("9999 - ") + name60;
    L.QRLblLojaEnd = QStringLiteral("AVENIDA PRESIDENTE JUSCELINO KUBITSCHEK DE OLIVEIRA NORTE SUL, 1234567890 - "
                                    "JARDIM DAS FLORES DO CAMPO VERDE ALEGRE");
    L.QRLblLojaCidadeUF = QStringLiteral("SAO JOSE DOS CAMPOS DO SUL DA SERRA GERAL/SP");
    L.QRLblLojaFones = QStringLiteral("(19) 99999-0000 ram 12 / (19) 99999-0001 ram 13");
    L.QRLblLojaPag2 = name60;
    // 2147483647 and 9223372036854775807 are the largest signed 32-bit and 64-bit integers, the
    // widest codes these fields can show.
    L.QRLlbCodAgrupamento = QStringLiteral("2147483647");
    L.QRLblOperador = QStringLiteral("10 - FERNANDA SOUZA LIMA");
    L.QRLblDt = QStringLiteral("28/12/2026");
    L.QRLblCliente = QStringLiteral("9223372036854775807 - ") + name60;
    L.QRLblClienteFantasia = name60;
    L.QRLblClienteCNPJCPF = QStringLiteral("88.888.888/0001-88");
    L.QRLblClienteIERG = QStringLiteral("888.888.888.888.888");
    L.QRLblClienteFones = QStringLiteral("(19) 99999-0000 ram 12 / (19) 99999-0001 ram 13");
    L.QRLblClienteEnd = QStringLiteral("AVENIDA PRESIDENTE JUSCELINO KUBITSCHEK DE OLIVEIRA NORTE SUL, 1234567890");
    L.QRLblClienteCep = QStringLiteral("13000-000");
    L.QRLblClienteBairro = QStringLiteral("JARDIM DAS FLORES DO CAMPO VERDE ALEGRE");
    L.QRLblClienteCidade = QStringLiteral("SAO JOSE DOS CAMPOS DO SUL DA SERRA GERAL");
    L.QRLblClienteUF = QStringLiteral("SP");
    L.QRLblClienteRef1 = name60;
    const QString obs = QStringLiteral("ENTREGAR NO DEPOSITO DOS FUNDOS APOS AS QUATORZE HORAS, FALAR COM O "
                                       "SENHOR WASHINGTON MENDES DA ROCH");
    QCOMPARE(obs.size(), 100);
    L.QRLblObs = obs;
    L.QRLabel13 = QStringLiteral("Quintrel - (11) 4000-1234");
    // Sums of 999.999.999,99.
    ProdutoLinha big =
        line(QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"), 99999.999, 9999.99, 0, 99999.999);
    big.Nome_1 = QStringLiteral("WWWWW");
    big.Total = big.Final = big.Desconto_Valor = 999999999.99;
    report.rows = {big};

    LayoutLog log;
    // The log is attached before prepare() and print(), so every placement is recorded. More than
    // 60 entries shows that it filled.
    report.layoutLog = &log;
    report.prepare();
    writePdf(report, QStringLiteral("longest.pdf"));
    QVERIFY(log.size() > 60);
    checkLayout(log);
    // Whole, not cut: the documents, the date, the observation, the sums, a
    // common operator name.
    for (const QString &text :
         {L.QRLblClienteCNPJCPF, L.QRLblClienteIERG, L.QRLblDt, obs, L.QRLblOperador, QStringLiteral("Data Impressão:"),
          QStringLiteral("I.E./R.G.:"), QStringLiteral("999.999.999,99"), L.QRLblClienteCep})
        QVERIFY2(whole(placed(log, text)), qPrintable(text));

    // An observation of the widest letters takes two lines, whole.
    QString wide;
    // "WMWMWMWMW " is repeated and cut to 100 characters. With letters this wide, the observation
    // must wrap onto exactly two lines with nothing lost.
    while (wide.size() < 100)
        wide += QStringLiteral("WMWMWMWMW ");
    wide.truncate(100);
    report.labels.QRLblObs = wide;
    // Clearing the log lets placed() find the new observation and lets checkLayout see only this
    // print.
    log.clear();
    writePdf(report, QStringLiteral("wide.pdf"));
    checkLayout(log);
    QVERIFY(whole(placed(log, wide)));
    QCOMPARE(placed(log, wide)->lines.size(), 2);
}

void TestGroupingReport::sequenceList_rowsFilterAndTotals()
{
    SequenceListReport list;
    list.loja = QStringLiteral("1 - MARVENDO MATRIZ LTDA");
    list.filtro = QStringLiteral("Período: 01/03/2026 a 10/03/2026  |  Sem Agrupamento");
    // 70 sequences, 1000 to 1069, with minutes wrapping at i % 60. Odd rows carry the largest
    // 32-bit grouping code, and every third row from row 0 has the long status text. Row 0 is
    // 999999999.99 − 69 × 1000.5 = 999930965.49, so the 70 amounts add up to 999.999.999,99.
    for (int i = 0; i < 70; ++i)
        list.lines.append({QString::number(1000 + i), QStringLiteral("10/03/2026 09:%1").arg(i % 60, 2, 10, QChar('0')),
                           QStringLiteral("10 - FERNANDA SOUZA LIMA DE ALBUQUERQUE"),
                           QStringLiteral("9223372036854775807 - MARIA APARECIDA DOS SANTOS"),
                           i == 0 ? 999999999.99 - 69 * 1000.5 : 1000.5,
                           i % 2 ? QStringLiteral("2147483647") : QString(),
                           i % 3 ? QStringLiteral("Agrupada") : QStringLiteral("Refeita na sequência 123456789")});
    LayoutLog log;
    list.layoutLog = &log;
    const QString path = m_dir.filePath(QStringLiteral("list.pdf"));
    {
        QPdfWriter writer(path);
        QCOMPARE(list.print(writer, QDateTime(QDate(2026, 3, 11), QTime(8, 0))), 2);
    }
    checkLayout(log);
    QCOMPARE(PdfText::pageCount(path), 2);
    const QString page1 = PdfText::page(path, 1);
    QVERIFY2(page1.contains(QStringLiteral("Consulta de Sequências")), qPrintable(page1));
    // simplified() turns the two spaces around "|", and any line break in the extracted text, into
    // single spaces before the comparison.
    QVERIFY2(page1.simplified().contains(QStringLiteral("Período: 01/03/2026 a 10/03/2026 | Sem Agrupamento")),
             qPrintable(page1));
    QVERIFY(page1.contains(QStringLiteral("1 / 2")));
    QVERIFY(page1.contains(QStringLiteral("1000")));
    const QString page2 = PdfText::page(path, 2);
    QVERIFY(page2.contains(QStringLiteral("2 / 2")));
    QVERIFY(page2.contains(QStringLiteral("1069")));
    // The count and the grand total appear on the last page.
    QVERIFY2(page2.contains(QStringLiteral("Sequências listadas: 70")), qPrintable(page2));
    QVERIFY(page2.contains(QStringLiteral("999.999.999,99")));
}

QTEST_MAIN(TestGroupingReport)
#include "tst_grouping_report.moc"
