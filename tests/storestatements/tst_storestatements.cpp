// The statements that read the store, run on a real embedded store seeded
// through the ERP script: each must return exactly the rows it is meant to.

#include "support/StoreFixture.h"

#include "app/StartupSql.h"
#include "consultation/ConsultationSql.h"
#include "grouping/AttendanceRecorder.h"
#include "grouping/GroupingSql.h"
#include "printing/ReportSql.h"
#include "signin/Decifra_Senha.h"
#include "signin/SignInSql.h"
#include "storage/AppSettings.h"
#include "storage/DbError.h"
#include "storage/DbQuery.h"
#include "storage/EmbeddedEngine.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <QtTest>

#include <functional>

namespace {

// Looks the column up by name and reads every row's value as an int. A name the result lacks gives
// index -1, so every entry comes back 0 rather than failing.
QList<int> column(const SqlResult &r, const QString &name)
{
    const int c = int(r.columns.indexOf(name));
    QList<int> values;
    for (const QVariantList &row : r.rows)
        values << row.value(c).toInt();
    return values;
}

// Both lookups are bounds-checked. A missing row or an unknown column name yields an invalid
// QVariant, which converts to 0, false or an empty string.
QVariant cell(const SqlResult &r, int row, const QString &name)
{
    return r.rows.value(row).value(int(r.columns.indexOf(name)));
}

// A store with one branch pair, one operator and one customer: the ground
// every polling case stands on.
struct PollingStore {
    // The embedded store every case here builds on. Its helpers seed the ERP tables and run
    // statements against them.
    StoreFixture store;
    // Hold what addStaff and addCustomer return. These are the Ordem keys that sales point at, not
    // the codes 10 and 12 passed in.
    int vendedor = 0, outroVendedor = 0, cliente = 0;
    // Ordem keys of the two branches. The startup case reads Ordem 11 back for branch code 1, so
    // the second argument to addBranch is the branch code.
    static constexpr int ordemFilial = 11, ordemOutraFilial = 12;

    // Seeds rows in a fixed order: two branches, then two operators, then one customer. The poll's
    // operator argument "10" matches FERNANDA's code, so JULIANA's sales serve as the other
    // operator's.
    PollingStore()
    {
        store.addBranch(ordemFilial, 1);
        store.addBranch(ordemOutraFilial, 2);
        vendedor = store.addStaff(10, QStringLiteral("FERNANDA"));
        outroVendedor = store.addStaff(12, QStringLiteral("JULIANA"));
        cliente = store.addCustomer(9000000000123LL, QStringLiteral("CONSTRUTORA HORIZONTE LTDA"));
    }
    // Builds a sale on branch 11 for FERNANDA and the one customer. All other fields keep
    // FixtureSale's defaults, which the "qualifying sale" row shows are enough for the poll to
    // list it.
    FixtureSale sale(int sequencia) const
    {
        FixtureSale s;
        s.ordemFilial = ordemFilial;
        s.sequencia = sequencia;
        s.ordemVendedor = vendedor;
        s.ordemCliFor = cliente;
        return s;
    }
    // Runs the polling statement for branch Ordem 11 and operator code 10. These are the same two
    // arguments the demo case passes.
    SqlResult poll() { return store.exec(GroupingSql::polling(QString::number(ordemFilial), QStringLiteral("10"))); }
};

using SaleChange = std::function<void(FixtureSale &, const PollingStore &)>;

} // namespace
// Registers the std::function alias with the meta-type system. QTest::addColumn and QFETCH can
// only carry registered types through the data table.
Q_DECLARE_METATYPE(SaleChange)

class TestStoreStatements : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each private slot is run by QtTest in declaration order. A slot ending in _data fills the
    // rows that its namesake is then run once per row with.
    void polling_listsOnlyQualifyingSales_data();
    void polling_listsOnlyQualifyingSales();
    void polling_columnsOrderAndMissingWeight();
    void polling_dayRangeMatchesTheDateTextAtTheDaysEdges();
    void polling_seeksTheBranchAndDateIndex();

    void signIn_operatorQueryTakesActiveStaffWithProfile();
    void signIn_branchQueryMatchesBranchAndUser();
    void startup_branchAndPrinterRows();

    void report_customerOfTheBranchSequence();
    void report_productsOnePerProductPriceAndFlag();

    void consultation_dateRangeStartsOneSecondAfterMidnight();
    void consultation_redoLookupAnswersBesideAReferenceWithLetters();

    void finalization_marksAndLinksEachListedSaleOnce();
    void zerar_marksEveryBranchSaleOfTheOperatorWritingOnlyUnmarkedOnes();
    void zerar_seeksTheSalespersonsUnmarkedSales();

    void demo_pollingListsTodaysQualifyingSalesOfTheDemoOperator();
    void demo_sqlServerTargetTakesTheParametersProfile();
};

// Each row pairs a change applied to an otherwise qualifying sale with whether the poll must still
// list it. Listed rows come first and excluded rows follow.
void TestStoreStatements::polling_listsOnlyQualifyingSales_data()
{
    QTest::addColumn<SaleChange>("change");
    QTest::addColumn<bool>("listed");

    // Today's midnight comes from the local clock. The midnight row and the "last second of
    // yesterday" row bracket the day's lower edge one second apart.
    const QDateTime midnight = QDate::currentDate().startOfDay();
    QTest::newRow("qualifying sale") << SaleChange([](FixtureSale &, const PollingStore &) {}) << true;
    QTest::newRow("VPC") << SaleChange([](FixtureSale &s, const PollingStore &) { s.tipoOperacao = "VPC"; }) << true;
    QTest::newRow("vnd in lower case") << SaleChange([](FixtureSale &s, const PollingStore &) {
        s.tipoOperacao = "vnd";
    }) << true;
    QTest::newRow("effectivated at midnight today")
        << SaleChange([midnight](FixtureSale &s, const PollingStore &) { s.efetivadoEm = midnight; }) << true;
    QTest::newRow("blank Referencia_Interna")
        << SaleChange([](FixtureSale &s, const PollingStore &) { s.referenciaInterna = QStringLiteral(" "); }) << true;

    QTest::newRow("other branch") << SaleChange([](FixtureSale &s, const PollingStore &p) {
        s.ordemFilial = p.ordemOutraFilial;
    }) << false;
    QTest::newRow("other operator") << SaleChange([](FixtureSale &s, const PollingStore &p) {
        s.ordemVendedor = p.outroVendedor;
    }) << false;
    QTest::newRow("last second of yesterday")
        << SaleChange([midnight](FixtureSale &s, const PollingStore &) { s.efetivadoEm = midnight.addSecs(-1); })
        << false;
    QTest::newRow("a week ago") << SaleChange([](FixtureSale &s, const PollingStore &) {
        // Shifts the fixture's default effectivation time, so the row stays a week back whatever
        // time of day the case runs.
        s.efetivadoEm = s.efetivadoEm.addDays(-7);
    }) << false;
    QTest::newRow("not effectivated") << SaleChange([](FixtureSale &s, const PollingStore &) { s.efetivado = false; })
                                      << false;
    QTest::newRow("cancelled financially")
        << SaleChange([](FixtureSale &s, const PollingStore &) { s.desefetivadoFinanceiro = true; }) << false;
    QTest::newRow("stock reversed") << SaleChange([](FixtureSale &s, const PollingStore &) {
        s.desefetivadoEstoque = true;
    }) << false;
    QTest::newRow("already grouped") << SaleChange([](FixtureSale &s, const PollingStore &) { s.ordemVendedor2 = 1; })
                                     << false;
    QTest::newRow("redo of a cancelled sale")
        << SaleChange([](FixtureSale &s, const PollingStore &) { s.referenciaInterna = QStringLiteral("100"); })
        << false;
    QTest::newRow("other operation type")
        << SaleChange([](FixtureSale &s, const PollingStore &) { s.tipoOperacao = "DEV"; }) << false;
    QTest::newRow("no Financeiro_Contas row")
        << SaleChange([](FixtureSale &s, const PollingStore &) { s.withFinanceiro = false; }) << false;
    QTest::newRow("no Cli_For row") << SaleChange([](FixtureSale &s, const PollingStore &p) {
        // Points at a Cli_For Ordem that no row holds. The sale is then kept out because its
        // customer row is missing.
        s.ordemCliFor = p.cliente + 100;
    }) << false;
}

// Beside a sale that always qualifies, the sale under test is listed or not.
void TestStoreStatements::polling_listsOnlyQualifyingSales()
{
    // Fetches this row's change and expected outcome from the data table.
    QFETCH(SaleChange, change);
    QFETCH(bool, listed);

    // A fresh store per row, so no sale from an earlier row can leak into this one's result.
    PollingStore p;
    // Sequence 100 always qualifies. A statement that wrongly returned nothing would therefore
    // fail the excluded rows too, not only the listed ones.
    p.store.addSale(p.sale(100));
    FixtureSale probe = p.sale(200);
    change(probe, p);
    p.store.addSale(probe);

    // The poll orders by Sequencia descending. When the probe qualifies, 200 therefore precedes
    // 100.
    const QList<int> expected = listed ? QList<int>{200, 100} : QList<int>{100};
    QCOMPARE(column(p.poll(), QStringLiteral("Sequencia")), expected);
}

// The poll's index-friendly day range must keep exactly the rows the
// comparison of Format(..., 'dd/MM/yyyy') texts keeps, at the edges of the
// server's day. The dates are set from GetDate() itself; should the day turn
// while the case runs, it runs again on a fresh store.
void TestStoreStatements::polling_dayRangeMatchesTheDateTextAtTheDaysEdges()
{
    // Midnight of the server's day: DateDiff counts the whole days since day 0, and DateAdd adds
    // them back. "tomorrow" adds one more day.
    const QString today = QStringLiteral("DateAdd(day, DateDiff(day, 0, GetDate()), 0)");
    const QString tomorrow = QStringLiteral("DateAdd(day, DateDiff(day, 0, GetDate()) + 1, 0)");
    // Sequences 1 and 2 lie inside today and 3 and 4 just outside it. The text comparison
    // therefore keeps {2, 1}. The 3 ms step is the smallest step a datetime value keeps.
    const QList<QPair<int, QString>> edges{
        {1, today},                                               // 00:00:00.000 today
        {2, QStringLiteral("DateAdd(ms, -3, %1)").arg(tomorrow)}, // 23:59:59.997 today
        {3, tomorrow},                                            // 00:00:00 tomorrow
        {4, QStringLiteral("DateAdd(ms, -3, %1)").arg(today)},    // 23:59:59.997 yesterday
    };
    const QString serverDay = QStringLiteral("Select Format(GetDate(), 'dd/MM/yyyy') as d");
    // Two attempts at most. An attempt during which the server's date changes is thrown away.
    for (int attempt = 0; attempt < 2; ++attempt) {
        PollingStore p;
        // The server's date before any row is written, compared again after both queries have run.
        const QString dayBefore = p.store.exec(serverDay).rows.value(0).value(0).toString();
        for (const auto &[sequencia, when] : edges) {
            p.store.addSale(p.sale(sequencia));
            // The sale is first written by the fixture, then its effectivation time is overwritten
            // with the server-side expression. The edge values thus come from GetDate() itself,
            // not from the test's clock.
            p.store.exec(QStringLiteral("Update Movimento Set Data_Efetivado_Financeiro = %1 Where Sequencia = %2")
                             .arg(when)
                             .arg(sequencia));
        }
        // Style 121 gives yyyy-mm-dd hh:mi:ss.mmm. This lets the check below see that the .997
        // milliseconds of sequence 2 were kept and not rounded to the next day.
        const SqlResult stored = p.store.exec(
            QStringLiteral("Select Convert(varchar(23), Data_Efetivado_Financeiro, 121) as t From Movimento "
                           "Where Sequencia = 2"));
        // The two ways of picking today's rows, taken back to back so they see the same server
        // day.
        const QList<int> byRange = column(p.poll(), QStringLiteral("Sequencia"));
        const QList<int> byText = column(
            p.store.exec(QStringLiteral("Select Sequencia From Movimento Where Format(Data_Efetivado_Financeiro,"
                                        "'dd/MM/yyyy') = Format(GetDate(), 'dd/MM/yyyy') Order By Sequencia Desc")),
            QStringLiteral("Sequencia"));
        // If the date changed meanwhile, the edges no longer sit where they were meant to. The
        // case then runs again on a new store.
        if (p.store.exec(serverDay).rows.value(0).value(0).toString() != dayBefore)
            continue;
        QVERIFY2(stored.rows.value(0).value(0).toString().endsWith(QLatin1String("23:59:59.997")),
                 qPrintable(stored.rows.value(0).value(0).toString()));
        QCOMPARE(byText, (QList<int>{2, 1}));
        QCOMPARE(byRange, byText);
        return;
    }
    QFAIL("the server's day turned twice while the case ran");
}

// On a store with history the poll reads today's sales of the branch
// through the (branch, date) index, with the statistics the engine keeps.
void TestStoreStatements::polling_seeksTheBranchAndDateIndex()
{
    // Sale i is effectivated i/4 days back, so 1 to 3 fall on today and each older day holds four
    // sales. Only every twentieth sale is left unmarked, giving the index and its statistics a
    // history to plan over.
    PollingStore p;
    for (int i = 1; i <= 200; ++i) {
        FixtureSale s = p.sale(i);
        s.efetivadoEm = s.efetivadoEm.addDays(-i / 4);
        // The bool converts to 1 or 0. Sales 20, 40 and so on keep 0, and all the others read as
        // already grouped.
        s.ordemVendedor2 = i % 20 != 0;
        p.store.addSale(s);
    }
    // The plan is taken on a separate connection opened on the same file, not on the fixture's
    // own.
    StoreConnection reopened(std::make_unique<EmbeddedEngine>(p.store.filePath()));
    reopened.open();
    QString sql = GroupingSql::polling(QString::number(p.ordemFilial), QStringLiteral("10"));
    // Prefixing turns the statement into a plan request. This relies on the text containing
    // "Select Sequencia"; otherwise nothing is replaced and no "detail" column comes back.
    sql.replace(QStringLiteral("Select Sequencia"), QStringLiteral("EXPLAIN QUERY PLAN Select Sequencia"));
    const SqlResult plan = reopened.execute(sql);
    QStringList details;
    for (const QVariantList &row : plan.rows)
        details << row.value(int(plan.columns.indexOf(QStringLiteral("detail")))).toString();
    // Exactly one plan line must show a seek on the branch with both bounds of the date range, not
    // a scan.
    QVERIFY2(details.filter(QStringLiteral("IX_Movimento_Filial_Efetivado (Ordem_Filial=? AND "
                                           "Data_Efetivado_Financeiro>? AND Data_Efetivado_Financeiro<?)"))
                     .size()
                 == 1,
             qPrintable(details.join(QLatin1String(" | "))));
}

// Three sales inserted out of sequence order: 5, 30 and 12. Sale 30 has no weight at all, and sale
// 12 is a VPC with a till.
void TestStoreStatements::polling_columnsOrderAndMissingWeight()
{
    PollingStore p;
    FixtureSale a = p.sale(5);
    a.precoFinalSomado = 10.0;
    a.qtdeTotalProd = 1;
    a.pesoFinal = 0.5;
    FixtureSale b = p.sale(30);
    b.precoFinalSomado = 32.30;
    b.qtdeTotalProd = 2.5;
    b.pesoFinal.reset();
    FixtureSale c = p.sale(12);
    c.tipoOperacao = QStringLiteral("VPC");
    c.ordemCaixa = 7;
    p.store.addSale(a);
    // addSale returns the sale's Ordem, which the poll's "Ordem" column must echo.
    const int ordemB = p.store.addSale(b);
    p.store.addSale(c);

    const SqlResult r = p.poll();
    // The exact column names and order the poll must return.
    QCOMPARE(r.columns,
             (QStringList{"Sequencia", "Preco_Final_Somado", "Qtde_Total_Prod", "Ordem", "Data", "Ordem_Caixa",
                          "Tipo_Operacao", "Cod_Cli", "Nome_Cli", "Ordem_Financeiro", "Peso_Final"}));
    // Descending by Sequencia, so row 0 is sale 30, row 1 is sale 12 and row 2 is sale 5.
    QCOMPARE(column(r, QStringLiteral("Sequencia")), (QList<int>{30, 12, 5}));

    // Sequence 30: no weight reads as the number 0, not as NULL.
    const QVariant peso = cell(r, 0, QStringLiteral("Peso_Final"));
    // An invalid QVariant would mean the value came back as NULL. A valid one holding 0 shows the
    // statement substitutes zero.
    QVERIFY(peso.isValid());
    QCOMPARE(peso.toDouble(), 0.0);
    QCOMPARE(cell(r, 0, QStringLiteral("Preco_Final_Somado")).toDouble(), 32.30);
    QCOMPARE(cell(r, 0, QStringLiteral("Qtde_Total_Prod")).toDouble(), 2.5);
    QCOMPARE(cell(r, 0, QStringLiteral("Ordem")).toInt(), ordemB);
    QCOMPARE(cell(r, 0, QStringLiteral("Cod_Cli")).toLongLong(), 9000000000123LL);
    QCOMPARE(cell(r, 0, QStringLiteral("Nome_Cli")).toString(), QStringLiteral("CONSTRUTORA HORIZONTE LTDA"));
    // The date must arrive typed as a QDateTime, not as text.
    QCOMPARE(cell(r, 0, QStringLiteral("Data")).metaType().id(), int(QMetaType::QDateTime));
    QCOMPARE(cell(r, 1, QStringLiteral("Ordem_Caixa")).toInt(), 7);
    QCOMPARE(cell(r, 1, QStringLiteral("Tipo_Operacao")).toString(), QStringLiteral("VPC"));
    QCOMPARE(cell(r, 2, QStringLiteral("Peso_Final")).toDouble(), 0.5);

    // Through the query object the three rows sum as the poll sums them.
    DbQuery q(p.store.connection());
    q.setSql(GroupingSql::polling(QString::number(p.ordemFilial), QStringLiteral("10")));
    q.open();
    double valor = 0, qtde = 0, peso_total = 0;
    // The sums 52.30, 4.5 and 0.5 imply that sale 12 contributes 10.0, 1 and 0 from its defaults.
    // QCOMPARE on doubles compares fuzzily, so the decimal sums match.
    for (q.first(); !q.eof(); q.next()) {
        valor += q.number(QStringLiteral("Preco_Final_Somado"));
        qtde += q.number(QStringLiteral("Qtde_Total_Prod"));
        peso_total += q.number(QStringLiteral("Peso_Final"));
    }
    QCOMPARE(valor, 52.30);
    QCOMPARE(qtde, 4.5);
    QCOMPARE(peso_total, 0.5);
}

// Profile 1 carries the administrator flag. Profile 2 carries the flags read back below in the
// same order: not administrator, opens grouping, reprints, does not view parameters.
void TestStoreStatements::signIn_operatorQueryTakesActiveStaffWithProfile()
{
    StoreFixture s;
    s.addProfile(1, true, false);
    s.addProfile(2, false, true, true, false);
    // Two active staff rows share code 10: the nickname order picks ANA.
    s.addStaff(10, QStringLiteral("ZECA"), QStringLiteral("1"));
    // Only ANA's Ordem is kept; the query must return it as the first of the two code-10 rows.
    const int ana = s.addStaff(10, QStringLiteral("ANA"), QStringLiteral("çKQ"));
    s.addUser(10, 2);
    // The fourth argument set to true makes this staff row inactive. The query must skip it even
    // though a user row exists.
    s.addStaff(11, QStringLiteral("INATIVO"), QStringLiteral("2"), true);
    s.addUser(11, 2);
    // Staff without a user row, and below, a user pointing at a profile that does not exist. Both
    // must give no row.
    s.addStaff(12, QStringLiteral("SEM USUARIO"));
    s.addStaff(13, QStringLiteral("SEM PERFIL"));
    s.addUser(13, 99);
    s.addStaff(1, QStringLiteral("GERENTE"));
    s.addUser(1, 1);

    DbQuery q(s.connection());
    q.setSql(SignInSql::operatorQuery(QStringLiteral("10")));
    q.open();
    // Both active code-10 rows come back. The field reads below see the first of them.
    QCOMPARE(q.recordCount(), 2);
    QCOMPARE(q.text(QStringLiteral("Ordem")), QString::number(ana));
    QCOMPARE(q.text(QStringLiteral("Apelido")), QStringLiteral("ANA"));
    QCOMPARE(q.text(QStringLiteral("Senha")), QStringLiteral("çKQ"));
    QCOMPARE(q.boolean(QStringLiteral("Administrador")), false);
    QCOMPARE(q.boolean(QStringLiteral("Abrir_Modulo_Agrupamento_Seq")), true);
    QCOMPARE(q.boolean(QStringLiteral("Reemprime_Agrupamento_Seq")), true);
    QCOMPARE(q.boolean(QStringLiteral("Visualiza_Param_Agrupamento_Seq")), false);

    // Code 11 is inactive, 12 has no user, 13 has no profile and 14 has no staff row at all. Each
    // must leave the query empty.
    for (const char *absent : {"11", "12", "13", "14"}) {
        q.setSql(SignInSql::operatorQuery(QString::fromLatin1(absent)));
        q.open();
        QVERIFY2(q.isEmpty(), absent);
    }
    // The same statement text reused with a new code; setSql and open reset the query each time.
    q.setSql(SignInSql::operatorQuery(QStringLiteral("1")));
    q.open();
    QVERIFY(q.boolean(QStringLiteral("Administrador")));
}

// Two branch-user permissions. The bound query must match only when both the branch and the user
// agree.
void TestStoreStatements::signIn_branchQueryMatchesBranchAndUser()
{
    StoreFixture s;
    s.permitBranch(QStringLiteral("1"), QStringLiteral("10"));
    s.permitBranch(QStringLiteral("2"), QStringLiteral("20"));

    // Binds both named parameters on a fresh query and returns how many rows match, either 0 or 1
    // here.
    const auto permitted = [&](const QString &filial, const QString &usuario) {
        DbQuery q(s.connection());
        q.setSql(SignInSql::branchQuery());
        q.bind(QStringLiteral(":filial"), filial);
        q.bind(QStringLiteral(":usuario"), usuario);
        q.open();
        return q.recordCount();
    };
    QCOMPARE(permitted("1", "10"), 1);
    QCOMPARE(permitted("2", "10"), 0);
    QCOMPARE(permitted("1", "20"), 0);
    QCOMPARE(permitted("2", "20"), 1);
}

void TestStoreStatements::startup_branchAndPrinterRows()
{
    // Branch code 1 is usable. Codes 3 and 4 each have one of the extra flags flipped, and code 5
    // does not exist.
    StoreFixture s;
    s.addBranch(11, 1);
    s.addBranch(13, 3, true, false);
    s.addBranch(14, 4, false, true);
    // A printer row for branch Ordem 11 on CAIXA-01, and a second on the same computer for Ordem
    // 12. The lookup for 11 must not pick up the second.
    s.insert(QStringLiteral("QN_Parametros_Impressoras"),
             {{"Ordem_Filial", 11},
              {"Computador", QStringLiteral("CAIXA-01")},
              {"Impressora_Agrupamento", QStringLiteral("Grupo")},
              {"Exibe_Preview", QStringLiteral("True")}},
             false);
    s.insert(QStringLiteral("QN_Parametros_Impressoras"),
             {{"Ordem_Filial", 12},
              {"Computador", QStringLiteral("CAIXA-01")},
              {"Impressora_Agrupamento", QStringLiteral("Outra")},
              {"Exibe_Preview", QStringLiteral("False")}},
             false);

    DbQuery q(s.connection());
    // The branch is looked up by its code "1" and answers with Ordem 11.
    q.setSql(StartupSql::filial(QStringLiteral("1")));
    q.open();
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.text(QStringLiteral("Ordem")), QStringLiteral("11"));
    QCOMPARE(q.text(QStringLiteral("Razao_Social")), QStringLiteral("LOJA DE TESTE 1 LTDA"));
    // Codes 3 and 4, with their flags set as above, and the absent code 5 must all leave the query
    // empty.
    for (const char *unusable : {"3", "4", "5"}) {
        q.setSql(StartupSql::filial(QString::fromLatin1(unusable)));
        q.open();
        QVERIFY2(q.isEmpty(), unusable);
    }

    const auto printer = [&](const QString &computador) {
        q.setSql(StartupSql::impressoras(QStringLiteral("11")));
        q.bind(QStringLiteral(":computador"), computador);
        q.open();
        return q.isEmpty() ? QStringLiteral("<none>")
                           : q.text(QStringLiteral("Impressora_Agrupamento")) + QLatin1Char('/')
                                 + q.text(QStringLiteral("Exibe_Preview"));
    };
    QCOMPARE(printer(QStringLiteral("CAIXA-01")), QStringLiteral("Grupo/True"));
    QCOMPARE(printer(QStringLiteral("CAIXA-02")), QStringLiteral("<none>"));
}

// Both branches hold a sale numbered 50, each with a different customer. The statement must pick
// the customer by branch and sequence together.
void TestStoreStatements::report_customerOfTheBranchSequence()
{
    PollingStore p;
    // The third argument is the natural or legal person flag, read back as Fisica_Juridica.
    const int empresa = p.store.addCustomer(777, QStringLiteral("REFORMAS PRIMAVERA ME"), QStringLiteral("J"));
    p.store.addSale(p.sale(50));
    FixtureSale elsewhere = p.sale(50);
    elsewhere.ordemFilial = p.ordemOutraFilial;
    elsewhere.ordemCliFor = empresa;
    p.store.addSale(elsewhere);

    DbQuery q(p.store.connection());
    // The other branch's sale 50 must give the company, not the operator-branch customer.
    q.setSql(ReportSql::clienteStatement(QString::number(p.ordemOutraFilial), QStringLiteral("50")));
    q.open();
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.text(QStringLiteral("Codigo")), QStringLiteral("777"));
    QCOMPARE(q.text(QStringLiteral("Nome")), QStringLiteral("REFORMAS PRIMAVERA ME"));
    QCOMPARE(q.text(QStringLiteral("Fisica_Juridica")), QStringLiteral("J"));
    QCOMPARE(q.text(QStringLiteral("CNPJ")), QStringLiteral("11.222.333/0001-81"));

    // Branch 11 has no sale 51, so the statement yields no row.
    q.setSql(ReportSql::clienteStatement(QString::number(p.ordemFilial), QStringLiteral("51")));
    q.open();
    QVERIFY(q.isEmpty());
}

// The report groups lines by product, unit price and promotion flag. It skips deleted lines, sales
// cancelled financially, other branches' sales and sequences outside the list.
void TestStoreStatements::report_productsOnePerProductPriceAndFlag()
{
    PollingStore p;
    StoreFixture &s = p.store;
    const int un = s.addUnit(QStringLiteral("UN"));
    const int kg = s.addUnit(QStringLiteral("KG"));
    const int cimento = s.addProduct(1001, QStringLiteral("CIMENTO CP-II 50KG"), 50.0, un);
    const int prego = s.addProduct(1003, QStringLiteral("PREGO 17X27"), 1.0, kg);
    const int areia = s.addProduct(1010, QStringLiteral("AREIA MEDIA"), 20.0, un);

    // Line fields as passed: product, quantity, unit price, discount, promotion, deleted.
    const int s1 = s.addSale(p.sale(1));
    s.addLine(s1, {cimento, 2, 36.90, 1.80});
    s.addLine(s1, {prego, 1.5, 21.90});
    s.addLine(s1, {areia, 3, 7.50, 0, false, true}); // deleted line
    const int s2 = s.addSale(p.sale(2));
    // Joins sale 1's cement line: 2 + 3 = 5 units, Total 5 × 36.90 = 184.50, less the 1.80
    // discount gives Final 182.70. Weight is 5 × 50 = 250.
    s.addLine(s2, {cimento, 3, 36.90});          // same price: joins sale 1's line
    s.addLine(s2, {cimento, 1, 32.90, 0, true}); // another price, promotion
    s.addLine(s2, {cimento, 1, 36.90, 0, true}); // same price, promotion: a line of its own
    // Sequence 3 is in the list but cancelled financially, so its ten units of sand must not
    // appear.
    FixtureSale cancelada = p.sale(3);
    cancelada.desefetivadoFinanceiro = true;
    s.addLine(s.addSale(cancelada), {areia, 10, 7.50});
    // Also sequence 1, but in the other branch, so it must be left out.
    FixtureSale outraFilial = p.sale(1);
    outraFilial.ordemFilial = p.ordemOutraFilial;
    s.addLine(s.addSale(outraFilial), {areia, 4, 7.50});
    s.addLine(s.addSale(p.sale(4)), {areia, 6, 7.50}); // not in the list

    // Sales 1, 2 and 3 of branch 11. Sale 4 exists but is not named.
    const SqlResult r = s.exec(ReportSql::produtosStatement(QString::number(p.ordemFilial), QStringLiteral("1,2,3")));
    // By position, since the unit's column is the second one named Nome:
    // code | quantity | product | unit price | Total | Final | discount | promo | unit | weight
    const auto describe = [](const QVariantList &row) {
        QStringList parts;
        for (int c = 0; c < row.size(); ++c) {
            const QVariant &v = row.at(c);
            // Formatting only doubles keeps integers and booleans in their own text form, matching
            // the expected "true", "false" and "1001".
            parts << (v.metaType().id() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 3) : v.toString());
        }
        return parts.join(QLatin1Char('|'));
    };
    QStringList got;
    for (const QVariantList &row : r.rows)
        got << describe(row);
    // The three cement rows share a name, so their order among themselves is open.
    QStringList names;
    for (const QVariantList &row : r.rows)
        names << row.value(2).toString();
    QVERIFY2(std::is_sorted(names.begin(), names.end()), qPrintable(names.join(", ")));
    // Sorting settles the cement rows' open order before the exact comparison.
    got.sort();
    QCOMPARE(got, (QStringList{
                      "1001|1.000|CIMENTO CP-II 50KG|32.900|32.900|32.900|0.000|true|UN|50.000",
                      "1001|1.000|CIMENTO CP-II 50KG|36.900|36.900|36.900|0.000|true|UN|50.000",
                      "1001|5.000|CIMENTO CP-II 50KG|36.900|184.500|182.700|1.800|false|UN|250.000",
                      "1003|1.500|PREGO 17X27|21.900|32.850|32.850|0.000|false|KG|1.500",
                  }));
}

void TestStoreStatements::consultation_dateRangeStartsOneSecondAfterMidnight()
{
    // Creates the module's own attendance tables on top of the ERP tables.
    StoreFixture s;
    s.provisionModuleTables();
    const QDate first(2026, 3, 5), last(2026, 3, 9); // day <= 12: a month-first reading would show
    // Atendimento, Cod_Filial of the attendance, Operador, recorded at, Cod_Filial of the sequence
    struct Rec {
        int atendimento, filial, operador;
        QDateTime quando;
        int filialSeq;
    };
    // Expected result: only 2 and 3 fall inside 5 March 00:00:01 to 9 March 23:59:59 with a
    // branch-1 sequence. Midnight sharp, the next day, the day before and branch 2's record stay
    // out.
    const QList<Rec> recs = {
        {1, 1, 10, QDateTime(first, QTime(0, 0, 0)), 1},   // midnight sharp: out
        {2, 1, 10, QDateTime(first, QTime(0, 0, 1)), 1},   // in
        {3, 1, 12, QDateTime(last, QTime(23, 59, 59)), 1}, // in
        {4, 1, 10, QDateTime(last.addDays(1), QTime(0, 0, 0)), 1},
        {5, 2, 10, QDateTime(first.addDays(1), QTime(12, 0)), 2}, // other branch's sequence
        {6, 1, 10, QDateTime(first.addDays(-1), QTime(23, 59, 59)), 1},
    };
    for (const Rec &r : recs) {
        // The attendance row carries the operator, and the operator filter is applied on it.
        s.insert(
            QStringLiteral("QN_Atendimento_Agrupado"),
            {{"Atendimento", r.atendimento}, {"Cod_Filial", r.filial}, {"Operador", r.operador}, {"Obs", QString()}});
        // The date goes in as day-first text. SET DATEFORMAT dmy in the same batch makes the
        // engine read it that way.
        s.exec(QStringLiteral(" SET DATEFORMAT dmy; INSERT INTO QN_Agrupamento_Sequencias ( Ordem_Atendimento, "
                              "Sequencia, Data_Hora, Cod_Filial ) VALUES ( %1, %2, %3, %4 )")
                   .arg(r.atendimento)
                   .arg(100 + r.atendimento)
                   .arg(StoreFixture::dmy(r.quando))
                   .arg(r.filialSeq));
    }

    // The filter as the "Filtrar" button builds it, for branch 1.
    const auto filter = [&](const QDate &d1, const QDate &d2, const QString &operador) {
        QStringList lines;
        // The padding and line breaks repeat the statement's text as built. The range opens at
        // 00:00:01, so a record at midnight sharp falls outside.
        lines << QStringLiteral(" Set DateFormat dmy") + QString(76, QLatin1Char(' '))
                     + QStringLiteral("Select Distinct Atendimento From QN_Atendimento_Agrupado A_A, "
                                      "QN_Agrupamento_Sequencias A_S   Where A_A.Atendimento = A_S.Ordem_Atendimento "
                                      "and A_S.Cod_Filial = 1 and Data_Hora BETWEEN '")
                     + d1.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" 00:00:01' and '")
                     + d2.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" 23:59:59'");
        // An empty operator adds no clause, so all operators are taken.
        if (!operador.isEmpty())
            lines << QStringLiteral(" and Operador = ") + operador;
        lines << QStringLiteral(" Order by Atendimento Desc");
        return column(s.exec(lines.join(QLatin1Char('\n'))), QStringLiteral("Atendimento"));
    };
    // Descending by attendance number: {3, 2}. Operator 10 leaves only 2, since 3 belongs to
    // operator 12.
    QCOMPARE(filter(first, last, QString()), (QList<int>{3, 2}));
    QCOMPARE(filter(first, last, QStringLiteral("10")), (QList<int>{2}));
    // Start and end swapped: BETWEEN with its low end above its high end matches nothing.
    QCOMPARE(filter(last, first, QString()), QList<int>{});
}

// Another program may keep a reference with letters in the branch: the
// lookup compares texts and answers, where a bare number would make the
// server convert every reference and fail (error 245).
void TestStoreStatements::consultation_redoLookupAnswersBesideAReferenceWithLetters()
{
    // A cancelled sale 700, its redo 701 carrying reference "700", and an unrelated sale whose
    // reference is not numeric.
    PollingStore p;
    FixtureSale cancelled = p.sale(700);
    cancelled.desefetivadoFinanceiro = true;
    p.store.addSale(cancelled);
    FixtureSale redo = p.sale(701);
    redo.referenciaInterna = QStringLiteral("700");
    p.store.addSale(redo);
    FixtureSale other = p.sale(702);
    other.referenciaInterna = QStringLiteral("TROCA 12");
    p.store.addSale(other);

    const QString filial = QString::number(p.ordemFilial);
    // The redo of 700 is found by the reference text.
    const SqlResult found = p.store.exec(ConsultationSql::redoOf(QStringLiteral("700"), filial));
    QCOMPARE(column(found, QStringLiteral("Sequencia")), QList<int>{701});
    // No sale refers to 701, so the lookup is empty.
    QVERIFY(p.store.exec(ConsultationSql::redoOf(QStringLiteral("701"), filial)).rows.isEmpty());
    try {
        // Comparing the same column with a bare 700 must raise DbError, carrying the server's
        // error number, because the reference "TROCA 12" cannot convert.
        p.store.exec(QStringLiteral(" Select Sequencia From Movimento where Referencia_Interna = 700 and "
                                    "Efetivado_Financeiro = 1 and Ordem_Filial = ")
                     + filial);
        QFAIL("a bare number against the references should fail as on SQL Server");
    } catch (const DbError &e) {
        QVERIFY2(e.message().contains(QLatin1String("error 245")), qPrintable(e.message()));
    }
}

void TestStoreStatements::finalization_marksAndLinksEachListedSaleOnce()
{
    PollingStore p;
    // The attendance and link tables must exist before record() writes to them.
    p.store.provisionModuleTables();
    for (int sequencia : {21, 22, 23})
        p.store.addSale(p.sale(sequencia));
    // record() takes the connection and two separate queries, one for the attendance number and
    // one for the writes.
    DbQuery number(p.store.connection()), writes(p.store.connection());
    AttendanceRecorder::Attendance a;
    // Branch code and branch Ordem travel separately: "1" for the attendance rows and 11 for the
    // Movimento rows.
    a.codFilial = QStringLiteral("1");
    a.ordemFilial = QString::number(PollingStore::ordemFilial);
    a.operador = QStringLiteral("10");
    a.obs = QStringLiteral("BALCAO");
    // Reuses the same attendance with new sequences and returns the recorder's outcome.
    const auto record = [&](const QStringList &sequences) {
        a.sequences = sequences;
        return AttendanceRecorder::record(p.store.connection(), number, writes, a);
    };
    // Each link is encoded as attendance × 100 + sequence, so 223 reads as attendance 2 and
    // sequence 23.
    const auto links = [&] {
        const SqlResult r = p.store.exec(QStringLiteral(
            "Select Ordem_Atendimento * 100 + Sequencia as l From QN_Agrupamento_Sequencias Order by l"));
        return column(r, QStringLiteral("l"));
    };

    // The first attendance takes number 1 and links 21 and 22.
    const AttendanceRecorder::Outcome first = record({QStringLiteral("21"), QStringLiteral("22")});
    QCOMPARE(first.numero, 1);
    // 21 is grouped by then and 24 is no sale: both left out.
    const AttendanceRecorder::Outcome second =
        record({QStringLiteral("21"), QStringLiteral("23"), QStringLiteral("24")});
    // The number goes up by one per attendance. Only 23 is written; 21 and 24 come back in the
    // taken list.
    QCOMPARE(second.numero, 2);
    QCOMPARE(second.recorded, QStringList{QStringLiteral("23")});
    QCOMPARE(second.taken, (QStringList{QStringLiteral("21"), QStringLiteral("24")}));
    QCOMPARE(links(), (QList<int>{121, 122, 223}));
    const SqlResult marks = p.store.exec(
        QStringLiteral("Select Sequencia, Observacao From Movimento Where Ordem_Vendedor2 = 1 Order by Sequencia"));
    // Each sale named once is marked grouped, and 24 has no row to mark.
    QCOMPARE(column(marks, QStringLiteral("Sequencia")), (QList<int>{21, 22, 23}));
    // The observation records the attendance number and the note.
    QCOMPARE(cell(marks, 2, QStringLiteral("Observacao")).toString(), QStringLiteral("Agrup.: 2 Obs.: BALCAO"));

    // A sequence is a whole number or nothing of the attendance is written.
    p.store.addSale(p.sale(25));
    // A sequence that is not a whole number makes record() throw before anything is written.
    QVERIFY_THROWS_EXCEPTION(DbError, record({QStringLiteral("25"), QStringLiteral("26 or 1=1")}));
    // No link was added, and 25 is still unmarked, so the poll still lists it.
    QCOMPARE(links(), (QList<int>{121, 122, 223}));
    QCOMPARE(column(p.poll(), QStringLiteral("Sequencia")), QList<int>{25});
}

// The end state is every sale of the operator in the branch marked, of any
// day, effectivated or not, whatever it held (NULL too); a trigger on the
// file records each row the press writes: only those not marked before.
void TestStoreStatements::zerar_marksEveryBranchSaleOfTheOperatorWritingOnlyUnmarkedOnes()
{
    PollingStore p;
    // Adds one sale built from the store's defaults with a single change.
    const auto add = [&p](int sequencia, const std::function<void(FixtureSale &)> &change) {
        FixtureSale s = p.sale(sequencia);
        change(s);
        p.store.addSale(s);
    };
    // Sales 1 to 6 belong to FERNANDA in branch 11: unmarked, marked, NULL, marked 2, a month old,
    // not effectivated. Sales 7 and 8 belong to another operator and another branch.
    add(1, [](FixtureSale &) {});
    add(2, [](FixtureSale &s) { s.ordemVendedor2 = 1; });
    add(3, [](FixtureSale &) {}); // NULL below
    add(4, [](FixtureSale &s) { s.ordemVendedor2 = 2; });
    add(5, [](FixtureSale &s) { s.efetivadoEm = s.efetivadoEm.addDays(-30); });
    add(6, [](FixtureSale &s) { s.efetivado = false; });
    add(7, [&p](FixtureSale &s) { s.ordemVendedor = p.outroVendedor; });
    add(8, [&p](FixtureSale &s) { s.ordemFilial = p.ordemOutraFilial; });
    // NULL is written directly, after the fixture has stored sale 3.
    p.store.exec(QStringLiteral("Update Movimento Set Ordem_Vendedor2 = NULL Where Sequencia = 3"));
    {
        // A plain SQLite connection on the same file installs a trigger. The trigger appends one
        // row to Escritas for each Movimento row that any update writes.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("zerar-escritas"));
        db.setDatabaseName(p.store.filePath());
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE Escritas (Sequencia int)")));
        QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER Conta_Escritas AFTER UPDATE ON Movimento BEGIN "
                                      "INSERT INTO Escritas VALUES (new.Sequencia); END")));
        // The handle goes out of scope at the block's end, before removeDatabase. Qt wants no
        // QSqlDatabase copy alive when a connection is removed.
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("zerar-escritas"));

    // Built once and run twice below.
    const QString zerar = GroupingSql::zerar(QString::number(p.ordemFilial), QString::number(p.vendedor));
    const auto written = [&p] {
        return column(p.store.exec(QStringLiteral("Select Sequencia From Escritas Order by Sequencia")),
                      QStringLiteral("Sequencia"));
    };
    // Five rows are written: 1 (0), 3 (NULL), 4 (2), 5 and 6. Sale 2 already holds 1 and is
    // skipped.
    QCOMPARE(p.store.exec(zerar).rowsAffected, 5);
    QCOMPARE(written(), (QList<int>{1, 3, 4, 5, 6}));
    const SqlResult end =
        p.store.exec(QStringLiteral("Select Sequencia, Ordem_Vendedor2 From Movimento Order by Sequencia"));
    QCOMPARE(column(end, QStringLiteral("Sequencia")), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    // Sales 1 to 6 end at 1. Sales 7 and 8 keep the fixture's 0.
    QCOMPARE(column(end, QStringLiteral("Ordem_Vendedor2")), (QList<int>{1, 1, 1, 1, 1, 1, 0, 0}));

    // A second press has nothing left to write.
    QCOMPARE(p.store.exec(zerar).rowsAffected, 0);
    // Still five trigger rows, so the second run wrote nothing.
    QCOMPARE(written().size(), 5);
}

// On a store with history "Zerar" finds the operator's unmarked sales
// through the salesperson's index, each alternative a seek, with the
// statistics the engine takes: its cost does not grow with the history.
void TestStoreStatements::zerar_seeksTheSalespersonsUnmarkedSales()
{
    PollingStore p;
    // Twelve staff in all. Sale i goes to staff i % 12, so FERNANDA holds a share of every
    // branch's history.
    QList<int> staff{p.vendedor, p.outroVendedor};
    for (int codigo = 20; codigo < 30; ++codigo)
        staff << p.store.addStaff(codigo, QStringLiteral("V%1").arg(codigo));
    for (int i = 1; i <= 400; ++i) {
        FixtureSale s = p.sale(i);
        // Odd sequences go to branch 11 and even ones to branch 12. Every sale is marked, so there
        // is nothing for "Zerar" to find.
        s.ordemFilial = i % 2 ? p.ordemFilial : p.ordemOutraFilial;
        s.ordemVendedor = staff.at(i % staff.size());
        s.efetivadoEm = s.efetivadoEm.addDays(-i / 20);
        s.ordemVendedor2 = 1;
        p.store.addSale(s);
    }
    StoreConnection reopened(std::make_unique<EmbeddedEngine>(p.store.filePath()));
    reopened.open();
    // The plan prefix is joined without a space, so this relies on the statement's text beginning
    // with a separator.
    const SqlResult plan =
        reopened.execute(QStringLiteral("EXPLAIN QUERY PLAN")
                         + GroupingSql::zerar(QString::number(p.ordemFilial), QString::number(p.vendedor)));
    QStringList details;
    for (const QVariantList &row : plan.rows)
        details << row.value(int(plan.columns.indexOf(QStringLiteral("detail")))).toString();
    // The plan must seek the salesperson's index once each with <, > and = on Ordem_Vendedor2, so
    // every alternative of the filter is a seek.
    const QString seek = QStringLiteral("IX_Movimento_Vendedor (Ordem_Vendedor1=? AND Ordem_Vendedor2%1?)");
    for (const QString &op : {QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("=")})
        QVERIFY2(details.filter(seek.arg(op)).size() == 1, qPrintable(details.join(QLatin1String(" | "))));
}

namespace {

// Runs the built tool; returns what it printed.
QString runDemo(const QStringList &args)
{
    // Error output goes straight to the test's own stderr, so only stdout is captured.
    QProcess demo;
    demo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    demo.start(QStringLiteral(MARVENDO_BINARY_DIR "/bin/marvendo-demo"), args);
    // Two minutes at most. A crash, a timeout or a nonzero exit returns text starting "<failed",
    // which callers check for.
    if (!demo.waitForFinished(120000) || demo.exitStatus() != QProcess::NormalExit || demo.exitCode() != 0)
        return QStringLiteral("<failed: %1>").arg(demo.errorString());
    return QString::fromUtf8(demo.readAllStandardOutput());
}

// Returns the Ordem for a code, or 0 when the table has no such row.
int ordemByCodigo(StoreConnection &c, const QString &table, int codigo)
{
    const SqlResult r = c.execute(QStringLiteral("Select Ordem From %1 Where Codigo = %2").arg(table).arg(codigo));
    return r.rows.value(0).value(0).toInt();
}

// Today's sales of the operator in the branch that the poll must list, found
// from the raw rows rather than by the statement under test.
QList<int> qualifyingToday(StoreConnection &c, int ordemFilial, int ordemVendedor, int *allToday)
{
    // Reads every sale with its raw fields and counts its account and customer rows, so the filter
    // below can be applied in C++.
    const SqlResult r = c.execute(QStringLiteral(
        "Select M.Sequencia, M.Ordem_Filial, M.Ordem_Vendedor1, M.Tipo_Operacao, M.Efetivado_Financeiro, "
        "M.Data_Efetivado_Financeiro, M.Data, M.Desefetivado_Financeiro, M.Desefetivado_Estoque, M.Ordem_Vendedor2, "
        "M.Referencia_Interna, (Select Count(*) From Financeiro_Contas FC Where FC.Ordem = M.Ordem_Financeiro) as "
        "Contas, "
        "(Select Count(*) From Cli_For C Where C.Ordem = M.Ordem_Cli_For) as Clientes From Movimento M"));
    QList<int> listed;
    *allToday = 0;
    const QDate today = QDate::currentDate();
    for (int i = 0; i < r.rows.size(); ++i) {
        const auto v = [&](const char *name) { return cell(r, i, QString::fromLatin1(name)); };
        if (v("Ordem_Filial").toInt() != ordemFilial || v("Ordem_Vendedor1").toInt() != ordemVendedor)
            continue;
        if (v("Data").toDateTime().date() == today)
            ++*allToday;
        const QString tipo = v("Tipo_Operacao").toString();
        // The poll's conditions restated: VND or VPC, effectivated today and not reversed either
        // way, unmarked, a blank reference, and exactly one account row and one customer row.
        if ((tipo == QLatin1String("VND") || tipo == QLatin1String("VPC")) && v("Efetivado_Financeiro").toBool()
            && v("Data_Efetivado_Financeiro").toDateTime().date() == today && !v("Desefetivado_Financeiro").toBool()
            && !v("Desefetivado_Estoque").toBool() && v("Ordem_Vendedor2").toInt() == 0
            && v("Referencia_Interna").toString().trimmed().isEmpty() && v("Contas").toInt() == 1
            && v("Clientes").toInt() == 1)
            listed << v("Sequencia").toInt();
    }
    // Descending order, as the poll returns its rows.
    std::sort(listed.begin(), listed.end(), std::greater<int>());
    return listed;
}

// The tool's refusal: its exit code and what it said on stderr.
std::pair<int, QString> runDemoFailing(const QStringList &args)
{
    // No channel mode is set, so stderr stays separate and is read back as the tool's message.
    QProcess demo;
    demo.start(QStringLiteral(MARVENDO_BINARY_DIR "/bin/marvendo-demo"), args);
    // A timeout or a crash returns -1 with the process error instead of an exit code.
    if (!demo.waitForFinished(120000) || demo.exitStatus() != QProcess::NormalExit)
        return {-1, demo.errorString()};
    return {demo.exitCode(), QString::fromUtf8(demo.readAllStandardError())};
}

} // namespace

// No SQL Server here: the tool is seen to take the profile from the data
// folder's parameters file, and to reach for that server through ODBC.
void TestStoreStatements::demo_sqlServerTargetTakesTheParametersProfile()
{
    // The first init with --sqlserver must refuse with exit code 1, asking for the SQL Server
    // profile. It has still written the parameters file.
    QTemporaryDir home;
    const QStringList init{QStringLiteral("init"), home.path(), QStringLiteral("--sqlserver")};
    auto [code, said] = runDemoFailing(init);
    QCOMPARE(code, 1);
    QVERIFY2(said.contains(QLatin1String("preencha o perfil do SQL Server")), qPrintable(said));
    const QString parameters = home.path() + QStringLiteral("/Quintrel/Banco/Parametros.db");
    QVERIFY(QFile::exists(parameters));
    {
        // Fills the profile directly in the parameters file: a local address, port 1 and a
        // password.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("demo-perfil"));
        db.setDatabaseName(parameters);
        QVERIFY(db.open());
        // A port nobody listens on: the login fails at once.
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("UPDATE Rede SET Endereco = '127.0.0.1', Instancia_Porta = '1', "
                                                  "Senha = 'Segredo-9' WHERE ID = 1")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("demo-perfil"));
    // The same init now tries to connect and fails. Its message names SQL Server or ODBC and never
    // echoes the password.
    std::tie(code, said) = runDemoFailing(init);
    QCOMPARE(code, 1);
    QVERIFY2(said.contains(QLatin1String("SQL Server")) || said.contains(QLatin1String("ODBC")), qPrintable(said));
    QVERIFY(!said.contains(QLatin1String("Segredo-9")));
    // A failed connection leaves no embedded store behind.
    QVERIFY(!QFile::exists(home.path() + QStringLiteral("/Quintrel/Banco/Loja-demo.db")));
    // simulate with --sqlserver fails the same way, without echoing the password.
    std::tie(code, said) = runDemoFailing({QStringLiteral("simulate"), home.path(), QStringLiteral("--sqlserver"),
                                           QStringLiteral("--count"), QStringLiteral("1")});
    QCOMPARE(code, 1);
    QVERIFY(!said.contains(QLatin1String("Segredo-9")));
}

void TestStoreStatements::demo_pollingListsTodaysQualifyingSalesOfTheDemoOperator()
{
    QTemporaryDir home;
    // Runs init into a temporary home. Its stdout is kept for the operator lines checked below.
    const QString printed = runDemo({QStringLiteral("init"), home.path()});
    QVERIFY2(!printed.startsWith(QLatin1String("<failed")), qPrintable(printed));
    const QString root = home.path() + QStringLiteral("/Quintrel/");

    // The settings written by init point at the embedded engine and its store file, and carry a
    // valid password table.
    const AppSettings settings = AppSettings::load(root + QStringLiteral("Marvendo.ini"));
    QCOMPARE(settings.engine, AppSettings::Engine::Embedded);
    QCOMPARE(settings.embeddedFile, root + QStringLiteral("Banco/Loja-demo.db"));
    QVERIFY(settings.passwordTableValid());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("demo-parametros"));
        db.setDatabaseName(root + QStringLiteral("Banco/Parametros.db"));
        QVERIFY(db.open());
        // The default network row must name branch code 1 and terminal 1.
        QSqlQuery q(
            QStringLiteral("Select R.Cod_Filial, R.Cod_Terminal From Rede R, Geral G Where R.ID = G.ID_Rede_Padrao"),
            db);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("1"));
        QCOMPARE(q.value(1).toInt(), 1);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("demo-parametros"));

    StoreConnection c(std::make_unique<EmbeddedEngine>(settings.embeddedFile));
    c.open();
    // Ordem keys of branch code 1 and staff code 10 in the demo store.
    const int ordemFilial = ordemByCodigo(c, QStringLiteral("Filiais"), 1);
    const int vendedora = ordemByCodigo(c, QStringLiteral("Funcionarios"), 10);
    const auto poll = [&] {
        return column(c.execute(GroupingSql::polling(QString::number(ordemFilial), QStringLiteral("10"))),
                      QStringLiteral("Sequencia"));
    };

    int allToday = 0;
    // Expected rows come from the raw fields, not from the statement under test.
    const QList<int> expected = qualifyingToday(c, ordemFilial, vendedora, &allToday);
    QVERIFY(!expected.isEmpty());
    // Some of today's sales must be left out, so the comparison tests the filter and not just the
    // date.
    QVERIFY2(allToday > expected.size(), "the demo also shows today's sales that the poll leaves out");
    QCOMPARE(poll(), expected);

    // Every code and password the tool prints signs in: the stored password,
    // unscrambled with the table the demo wrote into its settings.
    const QRegularExpression operatorLine(QStringLiteral("^\\s*(\\d+) / (\\d+)\\s"),
                                          QRegularExpression::MultilineOption);
    int operators = 0, scrambled = 0;
    for (auto it = operatorLine.globalMatch(printed); it.hasNext(); ++operators) {
        const QRegularExpressionMatch m = it.next();
        const SqlResult r = c.execute(QStringLiteral("Select Senha From Funcionarios Where Codigo = ") + m.captured(1));
        const QString stored = r.rows.value(0).value(0).toString();
        scrambled += isScrambledPassword(stored);
        // Scrambled passwords are unscrambled with the table from the settings, and plain ones are
        // compared as stored.
        const QString senha = isScrambledPassword(stored) ? Decifra_Senha(stored, settings.passwordTable) : stored;
        QCOMPARE(senha, m.captured(2));
    }
    // Six operator lines must be printed, and at least one stored password must be scrambled.
    QCOMPARE(operators, 6);
    QVERIFY(scrambled > 0);

    // The simulator effectivates the branch's next sequence for the demo operator.
    const QString simulated =
        runDemo({QStringLiteral("simulate"), home.path(), QStringLiteral("--count"), QStringLiteral("1")});
    QVERIFY2(!simulated.startsWith(QLatin1String("<failed")), qPrintable(simulated));
    const QList<int> after = poll();
    const SqlResult top =
        c.execute(QStringLiteral("Select Max(Sequencia) From Movimento Where Ordem_Filial = %1").arg(ordemFilial));
    // The simulated sale must be the branch's highest sequence. It therefore heads the poll's
    // descending list, ahead of the sales listed before.
    QCOMPARE(after, QList<int>{top.rows.value(0).value(0).toInt()} + expected);
}

// Runs the test class under a QCoreApplication with no GUI. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestStoreStatements)
#include "tst_storestatements.moc"
