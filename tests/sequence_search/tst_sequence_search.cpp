// The sequence consultation's list on the embedded store: a table of sales
// (grouped, ungrouped, cancelled, redone, cleared, another branch, another
// salesperson, the range's first and last instants, the day after) against
// each option and field; and the situation word of each kind of row.
#include "support/StoreFixture.h"

#include "consultation/SequenceSearch.h"
#include "consultation/SequenceSearchSql.h"
#include "storage/DbQuery.h"

#include <QAbstractItemModelTester>
#include <QTest>

namespace {

using Option = SequenceFilter::Option;

// Every seeded sale sits on or around this day, and the filter builder below uses it as both the
// first and the last day unless a row asks for others.
const QDate kDay(2026, 3, 10);

// One wanted row as three texts. The test joins them with '|' and compares whole lists, so order,
// attendance and situation all count; an empty attendance means no grouping shows.
struct Expected {
    QString sequencia;
    QString atendimento;
    QString situacao;
};

} // namespace

// Lets QTest data columns hold the filter and the expected lists; without these the addColumn
// calls below do not compile.
Q_DECLARE_METATYPE(SequenceFilter)
Q_DECLARE_METATYPE(QList<Expected>)

class SequenceSearchTest : public QObject {
    Q_OBJECT

    // Branch Ordem 11 (code 1) and branch 12 (code 2); salespeople 21 (code
    // 12, "JOAO") and 22 (code 13, "MARIA").
    void seed(StoreFixture &store)
    {
        // Branch Ordem 11 is code 1, the one list() always passes; sales of branch 12 must never
        // appear whatever the filter.
        store.addBranch(11, 1);
        store.addBranch(12, 2);
        // insert returns the new row's key, used as each sale's default salesperson, so most sales
        // belong to code 12.
        const int joao =
            store.insert(QStringLiteral("Funcionarios"), {{QStringLiteral("Codigo"), 12},
                                                          {QStringLiteral("Apelido"), QStringLiteral("JOAO")},
                                                          {QStringLiteral("Nome"), QStringLiteral("JOAO DA SILVA")},
                                                          {QStringLiteral("Inativo"), 0}});
        const int maria =
            store.insert(QStringLiteral("Funcionarios"), {{QStringLiteral("Codigo"), 13},
                                                          {QStringLiteral("Apelido"), QStringLiteral("MARIA")},
                                                          {QStringLiteral("Nome"), QStringLiteral("MARIA SOUZA")},
                                                          {QStringLiteral("Inativo"), 0}});
        // Customer code 500 is what clienteText shows as "500 - CLIENTE BALCAO".
        const int cliente = store.addCustomer(500, QStringLiteral("CLIENTE BALCAO"));
        store.provisionModuleTables();

        // Builds one sale with defaults, lets change adjust it, then stores it. It is effectivated
        // a minute after its date, so sale 102 at 12:01 reads "12:02", and its value is seq / 10,
        // so 102 gives 10.2.
        const auto sale = [&](int seq, QDateTime data, auto change) {
            FixtureSale s;
            s.ordemFilial = 11;
            s.sequencia = seq;
            s.ordemCliFor = cliente;
            s.ordemVendedor = joao;
            s.data = data;
            s.efetivadoEm = data.addSecs(60);
            s.precoFinalSomado = seq / 10.0;
            change(s);
            store.addSale(s);
        };
        const auto none = [](FixtureSale &) {};
        // Each later sale is a minute after the one before, which fixes the newest-first order the
        // expected lists rely on.
        const QDateTime noon(kDay, QTime(12, 0));
        sale(101, noon, none);                                                     // ungrouped
        sale(102, noon.addSecs(60), [](FixtureSale &s) { s.ordemVendedor2 = 1; }); // grouped in 7
        sale(103, noon.addSecs(120), [](FixtureSale &s) {                          // cancelled, redone as 104
            s.desefetivadoFinanceiro = true;
            s.ordemVendedor2 = 1;
        });
        sale(104, noon.addSecs(180), [](FixtureSale &s) { s.referenciaInterna = QStringLiteral("103"); });
        sale(105, noon.addSecs(240), [](FixtureSale &s) { s.desefetivadoFinanceiro = true; });        // no redo
        sale(106, noon.addSecs(300), [](FixtureSale &s) { s.ordemVendedor2 = 1; });                   // cleared
        sale(107, noon.addSecs(360), [&](FixtureSale &s) { s.ordemVendedor = maria; });               // MARIA
        sale(108, noon.addSecs(420), [](FixtureSale &s) { s.ordemFilial = 12; });                     // other branch
        // Sales 109 and 110 are the range's first and last instants and belong to kDay. 111 at the
        // next midnight and 112 one second before kDay do not, matching M.Data >= :inicio and
        // M.Data < :fim.
        sale(109, QDateTime(kDay, QTime(0, 0)), none);                                                // first instant
        sale(110, QDateTime(kDay, QTime(23, 59, 59, 997)), none);                                     // last instant
        sale(111, QDateTime(kDay.addDays(1), QTime(0, 0)), none);                                     // the day after
        sale(112, QDateTime(kDay.addDays(-1), QTime(23, 59, 59)), none);                              // the day before
        // Operation DEV never shows in any list, though it is on the day and branch.
        sale(113, noon.addSecs(480), [](FixtureSale &s) { s.tipoOperacao = QStringLiteral("DEV"); }); // not a sale
        // Stays listed under Todas with the situation "Não efetivada", but not under the other
        // options.
        sale(114, noon.addSecs(540), [](FixtureSale &s) { // not effectivated
            s.efetivado = false;
            s.efetivadoEm = QDateTime();
        });
        // Sequence 102 grouped in attendance 7 of branch code 1 (and, before
        // that, in 6: the latest shows); 101 in branch code 2's attendance 9
        // must not show.
        store.exec(
            QStringLiteral("INSERT INTO QN_Agrupamento_Sequencias (Ordem_Atendimento, Sequencia, Data_Hora, "
                           "Cod_Filial) VALUES (6, 102, :d, 1), (7, 102, :d, 1), (7, 103, :d, 1), (9, 101, :d, 2)"),
            {{QStringLiteral(":d"), QDateTime(kDay, QTime(12, 30))}});
    }

    // Builds the statement for branch Ordem "11" and code "1", binds every parameter by name and
    // reads the rows in the order the query returns them, because the tests compare that order.
    QList<SequenceRow> list(StoreFixture &store, const SequenceFilter &filter)
    {
        const auto s = SequenceSearchSql::list(QStringLiteral("11"), QStringLiteral("1"), filter);
        DbQuery q(store.connection());
        q.addSql(s.text);
        for (const SqlParam &p : s.params)
            q.bind(p.name, p.value);
        q.open();
        QList<SequenceRow> rows;
        for (q.first(); !q.eof(); q.next())
            rows << SequenceRow::read(q);
        return rows;
    }

private Q_SLOTS:
    void filter_listsExactlyTheSalesAsked_data()
    {
        QTest::addColumn<SequenceFilter>("filter");
        QTest::addColumn<QList<Expected>>("expected");
        // Builds a filter whose days default to kDay; an empty sequence or salesperson means no
        // restriction on that field.
        const auto f = [](Option o, QString seq = {}, QString vnd = {}, QDate first = kDay, QDate last = kDay) {
            SequenceFilter filter;
            filter.first = first;
            filter.last = last;
            filter.option = o;
            filter.sequencia = seq;
            filter.vendedor = vnd;
            return filter;
        };
        // Situations as the seed makes them. 103 is cancelled and shows "Refeita na sequência 104"
        // because 104 refers to "103". 102 shows attendance 7, not 6. 106 has a second salesperson
        // but no grouping row, so it reads "Zerada".
        const Expected s110{"110", "", "Sem agrupamento"};
        const Expected s114{"114", "", "Não efetivada"};
        const Expected s107{"107", "", "Sem agrupamento"};
        const Expected s106{"106", "", "Zerada"};
        const Expected s105{"105", "", "Desefetivada"};
        const Expected s104{"104", "", "Sem agrupamento"};
        const Expected s103{"103", "7", "Refeita na sequência 104"};
        const Expected s102{"102", "7", "Agrupada"};
        const Expected s101{"101", "", "Sem agrupamento"};
        const Expected s109{"109", "", "Sem agrupamento"};
        // Newest first.
        QTest::newRow("todas") << f(Option::Todas)
                               << QList<Expected>{s110, s114, s107, s106, s105, s104, s103, s102, s101, s109};
        // The two sales with desefetivadoFinanceiro set.
        QTest::newRow("desefetivadas") << f(Option::Desefetivadas) << QList<Expected>{s105, s103};
        // Leaves out the grouped, cancelled, cleared and not effectivated sales.
        QTest::newRow("sem agrupamento") << f(Option::SemAgrupamento) << QList<Expected>{s110, s107, s104, s101, s109};
        QTest::newRow("sequence") << f(Option::Todas, "103") << QList<Expected>{s103};
        // Asking for 108 by number still cannot cross the branch.
        QTest::newRow("sequence of another branch") << f(Option::Todas, "108") << QList<Expected>{};
        // The number and the option must both hold; 102 is grouped, not cancelled.
        QTest::newRow("sequence not in the option") << f(Option::Desefetivadas, "102") << QList<Expected>{};
        // Code 13 is MARIA, whose only sale is 107.
        QTest::newRow("salesperson") << f(Option::Todas, {}, "13") << QList<Expected>{s107};
        QTest::newRow("salesperson, ungrouped")
            << f(Option::SemAgrupamento, {}, "12") << QList<Expected>{s110, s104, s101, s109};
        QTest::newRow("unknown salesperson") << f(Option::Todas, {}, "99") << QList<Expected>{};
        // 107 is MARIA's, so asking for it under code 12 gives nothing.
        QTest::newRow("sequence and salesperson") << f(Option::Todas, "107", "12") << QList<Expected>{};
        const Expected s111{"111", "", "Sem agrupamento"};
        const Expected s112{"112", "", "Sem agrupamento"};
        QTest::newRow("the day after") << f(Option::Todas, {}, {}, kDay.addDays(1), kDay.addDays(1))
                                       << QList<Expected>{s111};
        // 112 from the day before comes last as the oldest.
        QTest::newRow("two days") << f(Option::SemAgrupamento, {}, {}, kDay.addDays(-1), kDay)
                                  << QList<Expected>{s110, s107, s104, s101, s109, s112};
        // A first day after the last gives an empty list, not the swapped range.
        QTest::newRow("first day after the last")
            << f(Option::Todas, {}, {}, kDay.addDays(1), kDay) << QList<Expected>{};
    }

    // Comparing joined strings makes a failure print both whole lists.
    void filter_listsExactlyTheSalesAsked()
    {
        QFETCH(SequenceFilter, filter);
        QFETCH(QList<Expected>, expected);
        StoreFixture store;
        seed(store);
        const QList<SequenceRow> rows = list(store, filter);
        QStringList got, want;
        for (const SequenceRow &r : rows)
            got << r.sequencia + QLatin1Char('|') + r.atendimento + QLatin1Char('|') + SequenceSearch::situation(r);
        for (const Expected &e : expected)
            want << e.sequencia + QLatin1Char('|') + e.atendimento + QLatin1Char('|') + e.situacao;
        QCOMPARE(got, want);
    }

    void filter_readsSalespersonCustomerAndValue()
    {
        StoreFixture store;
        seed(store);
        SequenceFilter f;
        f.first = f.last = kDay;
        f.sequencia = QStringLiteral("102");
        const QList<SequenceRow> rows = list(store, f);
        QCOMPARE(rows.size(), 1);
        const SequenceRow &r = rows.first();
        QCOMPARE(SequenceSearch::vendedorText(r), QStringLiteral("12 - JOAO DA SILVA"));
        QCOMPARE(SequenceSearch::clienteText(r), QStringLiteral("500 - CLIENTE BALCAO"));
        // 102 / 10.0 from the seed's value rule.
        QCOMPARE(r.valor, 10.2);
        QCOMPARE(SequenceSearch::efetivadoText(r), QStringLiteral("10/03/2026 12:02"));
        // Read from the grouping row's Data_Hora (12:30), not from the sale.
        QCOMPARE(r.agrupadoEm, QDateTime(kDay, QTime(12, 30)));
    }

    void filter_typedValuesAreBoundNotSpliced()
    {
        SequenceFilter f;
        f.first = f.last = kDay;
        f.sequencia = QStringLiteral("12");
        f.vendedor = QStringLiteral("34");
        const auto s = SequenceSearchSql::list(QStringLiteral("11"), QStringLiteral("1"), f);
        // The typed sequence, salesperson and days show only as named parameters in the text.
        QVERIFY(s.text.contains(QLatin1String("M.Sequencia = :sequencia")));
        QVERIFY(s.text.contains(QLatin1String("F.Codigo = :vendedor")));
        QVERIFY(s.text.contains(QLatin1String("M.Data >= :inicio and M.Data < :fim")));
        // A branch key that is no whole number never reaches the statement.
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 SequenceSearchSql::list(QStringLiteral("11 or 1=1"), QStringLiteral("1"), f));
        // A salesperson code that is not a whole number throws too.
        f.vendedor = QStringLiteral("3 or 1=1");
        QVERIFY_THROWS_EXCEPTION(std::exception, SequenceSearchSql::list(QStringLiteral("11"), QStringLiteral("1"), f));
    }

    // Asks SQLite for the query plan and checks its detail strings, so the test follows SQLite's
    // planner wording as well as the statement.
    void filter_seeksTheDaysByIndex()
    {
        StoreFixture store;
        seed(store);
        SequenceFilter f;
        f.first = f.last = kDay;
        auto s = SequenceSearchSql::list(QStringLiteral("11"), QStringLiteral("1"), f);
        // The prefix needs the statement to contain " Select M.Sequencia" with its leading space;
        // if it does not, nothing is replaced, no "detail" column comes back and every check below
        // fails.
        s.text.replace(QStringLiteral(" Select M.Sequencia"), QStringLiteral(" EXPLAIN QUERY PLAN Select M.Sequencia"));
        const SqlResult plan = store.exec(s.text, s.params);
        QStringList details;
        for (const QVariantList &row : plan.rows)
            details << row.value(int(plan.columns.indexOf(QStringLiteral("detail")))).toString();
        // The days by the (branch, date) index, the grouped sequences read
        // once (not per sale), a redo by its reference.
        const QString plain = details.join(QLatin1String(" | "));
        QVERIFY2(details.contains(QStringLiteral("SEARCH M USING INDEX IX_Movimento_Filial_Data (Ordem_Filial=? AND "
                                                 "Data>? AND Data<?)")),
                 qPrintable(plain));
        // The grouped subquery A_S is built once for the whole query.
        QVERIFY2(details.contains(QStringLiteral("MATERIALIZE A_S")), qPrintable(plain));
        // Exactly one search of R by the reference index, which is how a redo is found.
        QVERIFY2(details.filter(QStringLiteral("SEARCH R USING INDEX IX_Movimento_Referencia_Interna")).size() == 1,
                 qPrintable(plain));
    }

    void decisions_refuseWhatCannotOpen()
    {
        SequenceRow cancelled;
        cancelled.sequencia = QStringLiteral("55");
        cancelled.desefetivado = true;
        QVERIFY(SequenceSearch::productViewRefusal(cancelled).contains(QLatin1String("desefetivada")));
        QVERIFY(!SequenceSearch::consultasRefusal(cancelled).isEmpty());
        SequenceRow grouped;
        grouped.sequencia = QStringLiteral("56");
        grouped.efetivado = true;
        grouped.atendimento = QStringLiteral("7");
        QVERIFY(SequenceSearch::productViewRefusal(grouped).isEmpty());
        QVERIFY(SequenceSearch::consultasRefusal(grouped).isEmpty());

        // The count includes the cancelled row: 2.
        SequenceSearch::Totals t = SequenceSearch::totals({cancelled, grouped});
        QCOMPARE(t.count, 2);
        grouped.valor = 1234.5;
        t = SequenceSearch::totals({grouped, grouped});
        // 1234.5 twice is 2469, written with '.' for thousands and ',' for decimals.
        QCOMPARE(SequenceSearch::sumText(t), QStringLiteral("R$ 2.469,00"));
    }

    void model_isSound()
    {
        SequenceRowsModel model;
        // The tester watches every change the model signals, including the reset to an empty list
        // below.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        SequenceRow r;
        r.sequencia = QStringLiteral("9");
        r.valor = 1.5;
        r.efetivado = true;
        model.setRows({r, r});
        QCOMPARE(model.rowCount(), 2);
        // Column 4 is the value with a decimal comma, 1.5 as "1,50"; column 6 is the situation.
        QCOMPARE(model.data(model.index(0, 4), Qt::DisplayRole).toString(), QStringLiteral("1,50"));
        QCOMPARE(model.data(model.index(1, 6), Qt::DisplayRole).toString(), QStringLiteral("Sem agrupamento"));
        model.setRows({});
        QCOMPARE(model.rowCount(), 0);
    }

    void filterDescription_namesEveryChoice()
    {
        SequenceFilter f;
        f.first = QDate(2026, 3, 1);
        f.last = QDate(2026, 3, 10);
        f.option = Option::SemAgrupamento;
        f.vendedor = QStringLiteral("12");
        // The parts are separated by two spaces, '|' and two spaces.
        QCOMPARE(f.description(), QStringLiteral("Período: 01/03/2026 a 10/03/2026  |  Sem Agrupamento  |  "
                                                 "Vendedor: 12"));
    }
};

// Needs no widgets, so no QApplication is made.
QTEST_GUILESS_MAIN(SequenceSearchTest)
#include "tst_sequence_search.moc"
