/*
 * Checks the amount-in-words and mask formatting used on printed reports against fixed expected
 * strings. Extenso_Valor is table-driven over amounts up to just under a trillion, including the
 * comma and "DE" forms and how sub-cent amounts round, while separate slots check that negative,
 * too large and non-finite amounts, and malformed three-digit groups for Extenso_Centena, throw
 * std::invalid_argument. formatMask runs a table of money, weight and quantity masks, and
 * parseMasked reads printed totals back into numbers.
 */
#include "printing/Extensos.h"
#include "printing/Masks.h"

#include <QtTest>

#include <stdexcept>

class TestWordsAndMasks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void extensoValor_data();
    void extensoValor();
    void extensoValor_refusesWhatItCannotWord();
    void extensoCentena_groups();
    void formatMask_data();
    void formatMask();
    void parseMasked_readsPrintedTotals();
};

void TestWordsAndMasks::extensoValor_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("words");
    // The joins in the rows are part of the contract: 1100.00 gives "UM MIL E CEM REAIS" but
    // 1100.50 gives "UM MIL, CEM REAIS E CINQUENTA CENTAVOS", so the join after the thousands
    // turns from E to a comma when cents follow; a round million takes "DE REAIS", 1000001 does
    // not.
    const struct {
        double amount;
        const char *words;
    } rows[] = {
        {0, "ZERO"},
        {0.01, "UM CENTAVO"},
        {0.50, "CINQUENTA CENTAVOS"},
        {0.21, "VINTE E UM CENTAVOS"},
        {1.00, "UM REAL"},
        {1.01, "UM REAL E UM CENTAVO"},
        {2.00, "DOIS REAIS"},
        {21.00, "VINTE E UM REAIS"},
        {100.00, "CEM REAIS"},
        {101.00, "CENTO E UM REAIS"},
        {999.00, "NOVECENTOS E NOVENTA E NOVE REAIS"},
        {1000.00, "UM MIL REAIS"},
        {1001.00, "UM MIL E UM REAIS"},
        {1100.00, "UM MIL E CEM REAIS"},
        {1100.50, "UM MIL, CEM REAIS E CINQUENTA CENTAVOS"},
        {1234.00, "UM MIL E DUZENTOS E TRINTA E QUATRO REAIS"},
        {1234.56, "UM MIL, DUZENTOS E TRINTA E QUATRO REAIS E CINQUENTA E SEIS CENTAVOS"},
        {100000.00, "CEM MIL REAIS"},
        {1000000.00, "UM MILHAO DE REAIS"},
        {1000000.50, "UM MILHAO DE REAIS E CINQUENTA CENTAVOS"},
        {1000001.00, "UM MILHAO E UM REAIS"},
        {1001000.00, "UM MILHAO, UM MIL REAIS"},
        {2000000.00, "DOIS MILHOES DE REAIS"},
        {2500000.00, "DOIS MILHOES, QUINHENTOS MIL REAIS"},
        {1000000000.00, "UM BILHAO DE REAIS"},
        {2000000000.25, "DOIS BILHOES DE REAIS E VINTE E CINCO CENTAVOS"},
        {999999999999.99, "NOVECENTOS E NOVENTA E NOVE BILHOES, NOVECENTOS E NOVENTA E NOVE "
                          "MILHOES, NOVECENTOS E NOVENTA E NOVE MIL, NOVECENTOS E NOVENTA E "
                          "NOVE REAIS E NOVENTA E NOVE CENTAVOS"},
        // Sub-cent amounts are worded by their rounding, never as empty text
        // nor with a singular that the printed figure contradicts.
        {0.004, "ZERO"},
        {1.999, "DOIS REAIS"},
        {1.005, "UM REAL E UM CENTAVO"},
    };
    // Rows are named by the amount to three decimals, e.g. "1.005" and "0.004", which keeps every
    // row name in this table distinct.
    for (const auto &r : rows)
        QTest::addRow("%.3f", r.amount) << r.amount << QString::fromLatin1(r.words);
}

void TestWordsAndMasks::extensoValor()
{
    QFETCH(double, amount);
    QFETCH(QString, words);
    // An exact string comparison, so any change of spacing, accent or join fails the row.
    QCOMPARE(Extenso_Valor(amount), words);
}

void TestWordsAndMasks::extensoValor_refusesWhatItCannotWord()
{
    // 999999999999.995 is refused although it is below 1e12, so the bound holds for the amount
    // rounded to cents; negative amounts, infinity and NaN are refused as well.
    for (double amount : {-0.01, -1234.56, 1e12, 999999999999.995, 5e15, std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()}) {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Extenso_Valor(amount));
    }
}

void TestWordsAndMasks::extensoCentena_groups()
{
    // Extenso_Centena words one group of exactly three digits: "000" gives empty text, "100" gives
    // CEM but "101" CENTO E UM.
    const QList<QPair<const char *, const char *>> groups = {{"000", ""},
                                                             {"001", "UM"},
                                                             {"010", "DEZ"},
                                                             {"019", "DEZENOVE"},
                                                             {"021", "VINTE E UM"},
                                                             {"100", "CEM"},
                                                             {"101", "CENTO E UM"},
                                                             {"115", "CENTO E QUINZE"},
                                                             {"120", "CENTO E VINTE"},
                                                             {"125", "CENTO E VINTE E CINCO"},
                                                             {"205", "DUZENTOS E CINCO"},
                                                             {"999", "NOVECENTOS E NOVENTA E NOVE"}};
    for (const auto &[trio, words] : groups)
        QCOMPARE(Extenso_Centena(QString::fromLatin1(trio)), QString::fromLatin1(words));
    // Empty, two-digit, four-digit and non-digit groups must throw rather than be padded or cut.
    for (const char *bad : {"", "12", "1234", "1a2"})
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Extenso_Centena(QString::fromLatin1(bad)));
}

// In these masks ',' marks grouping, printed as '.', and '.' the decimal point, printed as ',';
// '0' forces a digit where '#' does not, and a prefix such as "R$ " is copied.
void TestWordsAndMasks::formatMask_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("text");
    QTest::newRow("money") << 1234.5 << "R$ ###,##0.00"
                           << "R$ 1.234,50";
    QTest::newRow("money zero") << 0.0 << "R$ ###,##0.00"
                                << "R$ 0,00";
    // The minus sign goes before the prefix, not after it.
    QTest::newRow("money negative") << -2.3 << "R$ ###,##0.00"
                                    << "-R$ 2,30";
    QTest::newRow("millions") << 1234567.891 << "R$ ###,##0.00"
                              << "R$ 1.234.567,89";
    QTest::newRow("weight") << 1234.5 << "###,##0.00"
                            << "1.234,50";
    QTest::newRow("weight zero") << 0.0 << "###,##0.00"
                                 << "0,00";
    QTest::newRow("quantity") << 12.0 << "##,##0.000"
                              << "12,000";
    QTest::newRow("quantity small") << 0.25 << "##,##0.000"
                                    << "0,250";
    QTest::newRow("sum") << 1234.5 << "##,###.00"
                         << "1.234,50";
    // "##,###.00" forces no integer digit, so 0.5 prints as ",50" with nothing before the comma.
    QTest::newRow("sum below one") << 0.5 << "##,###.00"
                                   << ",50";
    QTest::newRow("sum zero") << 0.0 << "##,###.00"
                              << ",00";
    // 1.005 is just below 1.005 as a double, yet it must round half up to 1,01.
    QTest::newRow("half up") << 1.005 << "##,##0.00"
                             << "1,01";
    // Rounding carries through the grouping: 999.999 becomes 1.000,00.
    QTest::newRow("carry") << 999.999 << "##,##0.00"
                           << "1.000,00";
    // -0.001 rounds to zero and loses its sign, giving "0,00" rather than "-0,00".
    QTest::newRow("tiny negative is zero") << -0.001 << "##,##0.00"
                                           << "0,00";
}

void TestWordsAndMasks::formatMask()
{
    QFETCH(double, value);
    QFETCH(QString, mask);
    QFETCH(QString, text);
    // The global qualifier picks the free function, since this slot has the same name.
    QCOMPARE(::formatMask(value, mask), text);
}

void TestWordsAndMasks::parseMasked_readsPrintedTotals()
{
    // Prefix, '.' grouping and ',' decimal are read back; QCOMPARE on doubles compares fuzzily, so
    // 1234.56 matches.
    QCOMPARE(parseMasked(QStringLiteral("1.234,56")), 1234.56);
    QCOMPARE(parseMasked(QStringLiteral(",50")), 0.5);
    QCOMPARE(parseMasked(QStringLiteral("R$ 1.000.000,00")), 1000000.0);
    // ok starts true, so the check proves parseMasked clears it for empty text.
    bool ok = true;
    parseMasked(QString(), &ok);
    QVERIFY(!ok);
}

// No widgets are needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestWordsAndMasks)
#include "tst_words_and_masks.moc"
