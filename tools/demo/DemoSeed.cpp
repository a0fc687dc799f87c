/*
 * Fills an empty store with a demo construction-materials shop. It writes three branches, four
 * access profiles, six staff with their branch rights, five customers, twelve products with their
 * units, the module's own tables, a history of grouped, cancelled and redone sales over the last
 * five days and today, and the printer parameters. seed runs the steps in a fixed order because
 * later rows refer to earlier Ordem values through the Staff, Customer and Product enums and the
 * header's branch constants. Sales are first built in memory; groupInto then marks the grouped
 * ones and records their attendances, cancellation flags are set next, and only then does
 * SaleWriter write every sale.
 */
#include "DemoSeed.h"

#include "DemoRows.h"
#include "salewriter/SaleWriter.h"

#include "storage/DbQuery.h"
#include "storage/ModuleTables.h"
#include "storage/StoreConnection.h"

namespace DemoSeed {

namespace {

// Staff Ordem values.
enum Staff { Roberto = 1, Fernanda, Marcos, Juliana, Paulo, Carla };
// Customer Ordem values.
enum Customer { Consumidor = 1, MariaAparecida, Horizonte, JoseCarlos, Primavera };
// Product Ordem values.
enum Product { Cimento = 1, Argamassa, Prego, Piso, Fio, Tinta, Parafuso, Mangueira, Tubo, Areia, Vergalhao, Luva };

// Writes three Filiais rows that share one company name, fax, state and municipal registration.
// The two open branches take their Ordem from kOrdemFilial and kOrdemFilial2, and the closed
// Valinhos branch gets Ordem 13 and Codigo 3.
void seedBranches(StoreConnection &c)
{
    // fechada feeds both Inativo and Bloqueado, so a closed branch is inactive and blocked at
    // once.
    const auto branch = [&](int ordem, int codigo, bool fechada, const QString &nome, const QString &endereco,
                            const QString &numero, const QString &bairro, const QString &fone, const QString &cidade,
                            const QString &cep, const QString &cnpj, const QString &ie) {
        insertRow(c, QStringLiteral("Filiais"),
                  {{"Ordem", ordem},
                   {"Codigo", codigo},
                   {"Inativo", fechada},
                   {"Bloqueado", fechada},
                   {"Nome", nome},
                   {"Razao_Social", QStringLiteral("CASA FORTE MATERIAIS DE CONSTRUÇÃO LTDA")},
                   {"Endereco", endereco},
                   {"Numero", numero},
                   {"Bairro", bairro},
                   {"Fone", fone},
                   {"Fax", QStringLiteral("(19) 3241-1001")},
                   {"Cidade", cidade},
                   {"UF", QStringLiteral("SP")},
                   {"CEP", cep},
                   {"CNPJ", cnpj},
                   {"Inscricao_Estadual", ie},
                   {"Inscricao_Municipal", QStringLiteral("1.234.567-8")}});
    };
    branch(kOrdemFilial, 1, false, QStringLiteral("MATRIZ CENTRO"), QStringLiteral("AV. BRASIL"),
           QStringLiteral("1500"), QStringLiteral("CENTRO"), QStringLiteral("(19) 3241-1000"),
           QStringLiteral("CAMPINAS"), QStringLiteral("13010-000"), QStringLiteral("12.345.678/0001-95"),
           QStringLiteral("244.123.456.110"));
    branch(kOrdemFilial2, 2, false, QStringLiteral("FILIAL TAQUARAL"), QStringLiteral("RUA BARATA RIBEIRO"),
           QStringLiteral("388"), QStringLiteral("TAQUARAL"), QStringLiteral("(19) 3255-2020"),
           QStringLiteral("CAMPINAS"), QStringLiteral("13076-040"), QStringLiteral("12.345.678/0002-76"),
           QStringLiteral("244.123.456.111"));
    branch(13, 3, true, QStringLiteral("FILIAL VALINHOS (FECHADA)"), QStringLiteral("AV. DOS ESPORTES"),
           QStringLiteral("77"), QStringLiteral("VILA SANTANA"), QStringLiteral("(19) 3871-3030"),
           QStringLiteral("VALINHOS"), QStringLiteral("13270-000"), QStringLiteral("12.345.678/0003-57"),
           QStringLiteral("244.123.456.112"));
}

// Writes the access profiles, then each employee together with its QN_Usuarios profile link, then
// which branch codes each user code may open.
void seedStaff(StoreConnection &c)
{
    // Cod_Perfil, Vendedor, Administrador, Abrir_Modulo, Visualiza, Reemprime, Visualiza_Param
    const QList<QList<int>> perfis = {
        {1, 0, 1, 1, 1, 1, 1}, // gerência
        {2, 1, 0, 1, 1, 1, 1}, // vendedor com todos os direitos
        {3, 1, 0, 0, 0, 0, 0}, // vendedor sem o módulo
        {4, 1, 0, 1, 1, 0, 0}, // vendedor sem reimpressão
    };
    // Each row's integers are read by position, in the order of the column comment above; every
    // value except Cod_Perfil is turned into a bool.
    for (const auto &p : perfis) {
        insertRow(c, QStringLiteral("QN_Perfil"),
                  {{"Cod_Perfil", p[0]},
                   {"Vendedor", bool(p[1])},
                   {"Administrador", bool(p[2])},
                   {"Abrir_Modulo_Agrupamento_Seq", bool(p[3])},
                   {"Visualiza_Agrupamento_Seq", bool(p[4])},
                   {"Reemprime_Agrupamento_Seq", bool(p[5])},
                   {"Visualiza_Param_Agrupamento_Seq", bool(p[6])}});
    }

    // perfil names a Cod_Perfil from the rows above. senha holds the stored password, which is
    // either the plain digits or the result of scramble.
    struct Person {
        int ordem, codigo;
        const char *apelido, *nome;
        QString senha;
        bool inativo;
        int perfil;
    };
    // FERNANDA and JULIANA are stored scrambled and the others as plain digits, so both stored
    // forms are present; operators() lists the digits each one types. PAULO is the only inactive
    // employee.
    const QList<Person> staff = {
        {Roberto, 1, "ROBERTO", "ROBERTO ALMEIDA PRADO", QStringLiteral("1234"), false, 1},
        {Fernanda, kCodVendedora, "FERNANDA", "FERNANDA SOUZA LIMA", scramble(QStringLiteral("2468")), false, 2},
        {Marcos, 11, "MARCOS", "MARCOS VINÍCIUS ROCHA", QStringLiteral("1111"), false, 3},
        {Juliana, 12, "JULIANA", "JULIANA PEREIRA COSTA", scramble(QStringLiteral("3579")), false, 4},
        {Paulo, 13, "PAULO", "PAULO HENRIQUE DIAS", QStringLiteral("0000"), true, 2},
        {Carla, 20, "CARLA", "CARLA MENDES D'ÁVILA", QStringLiteral("2020"), false, 2},
    };
    for (const Person &p : staff) {
        insertRow(c, QStringLiteral("Funcionarios"),
                  {{"Ordem", p.ordem},
                   {"Codigo", p.codigo},
                   {"Apelido", QString::fromUtf8(p.apelido)},
                   {"Nome", QString::fromUtf8(p.nome)},
                   {"Senha", p.senha},
                   {"Inativo", p.inativo}});
        // The QN_Usuarios row is keyed by the employee's Codigo, not its Ordem.
        insertRow(c, QStringLiteral("QN_Usuarios"), {{"Codigo", p.codigo}, {"Perfil", p.perfil}});
    }

    // The manager needs no row: administrators pass the branch check.
    const QList<QPair<QString, QString>> permitidas = {{"1", "10"}, {"2", "10"}, {"1", "11"},
                                                       {"1", "12"}, {"1", "13"}, {"2", "20"}};
    // Each pair is (branch Codigo, user Codigo) as text. User 10 may open branches 1 and 2, users
    // 11, 12 and 13 only branch 1, and user 20 only branch 2.
    for (const auto &[filial, usuario] : permitidas)
        insertRow(c, QStringLiteral("QN_Filiais_Permitidas"), {{"Cod_Filial", filial}, {"Cod_Usuario", usuario}});
}

// Writes five Cli_For rows, all of Tipo C in SP. The final consumer at Ordem 1 has only a name, a
// city and a person type.
void seedCustomers(StoreConnection &c)
{
    struct Client {
        int ordem;
        qlonglong codigo;
        const char *nome, *fantasia, *endereco, *numero, *bairro, *cidade, *cep, *fone1, *fone2, *referencia,
            *documento, *rgIe, *tipoPessoa;
    };
    const QList<Client> clients = {
        {Consumidor, 1, "CONSUMIDOR FINAL", "", "", "", "", "CAMPINAS", "", "", "", "", "", "", "F"},
        {MariaAparecida, 10452, "MARIA APARECIDA DOS SANTOS", "", "RUA DAS PALMEIRAS", "120", "JARDIM AMÉRICA",
         "CAMPINAS", "13070-120", "(19) 3232-4411", "(19) 99876-1020", "PRÓXIMO À PADARIA PÃO DOURADO",
         "529.982.247-25", "23.456.789-0", "F"},
        {Horizonte, 20877, "CONSTRUTORA HORIZONTE LTDA", "HORIZONTE OBRAS", "AV. JOHN BOYD DUNLOP", "3900",
         "JARDIM IPAUSSURAMA", "CAMPINAS", "13060-803", "(19) 3012-5500", "", "EM FRENTE AO POSTO IPIRANGA",
         "11.222.333/0001-81", "244.567.890.112", "J"},
        {JoseCarlos, 11230, "JOSÉ CARLOS D'ÁVILA", "", "RUA CORONEL QUIRINO", "1045", "CAMBUÍ", "CAMPINAS", "13025-002",
         "(19) 98111-2233", "", "ESQUINA COM A RUA MARIA MONTEIRO", "111.444.777-35", "12.345.678-9", "F"},
        {Primavera, 30115, "REFORMAS PRIMAVERA ME", "PRIMAVERA REFORMAS", "RUA ABOLIÇÃO", "2210", "PONTE PRETA",
         "CAMPINAS", "13041-445", "(19) 3272-8080", "(19) 99700-5566", "AO LADO DO MERCADO BOM PREÇO",
         "45.723.174/0001-10", "244.998.001.115", "J"},
    };
    for (const Client &k : clients) {
        // Type F marks a natural person, whose documento goes into CPF while CNPJ is left null.
        // Any other type puts documento into CNPJ instead.
        const bool pessoa = QString::fromUtf8(k.tipoPessoa) == QLatin1String("F");
        const QString documento = QString::fromUtf8(k.documento);
        insertRow(c, QStringLiteral("Cli_For"),
                  {{"Ordem", k.ordem},
                   {"Codigo", k.codigo},
                   {"Nome", QString::fromUtf8(k.nome)},
                   {"Tipo", QStringLiteral("C")},
                   {"Fantasia", QString::fromUtf8(k.fantasia)},
                   {"Endereco", QString::fromUtf8(k.endereco)},
                   {"Numero", QString::fromUtf8(k.numero)},
                   {"Bairro", QString::fromUtf8(k.bairro)},
                   {"Cidade", QString::fromUtf8(k.cidade)},
                   {"Estado", QStringLiteral("SP")},
                   {"Cep", QString::fromUtf8(k.cep)},
                   {"Fone_1", QString::fromUtf8(k.fone1)},
                   {"Fone_2", QString::fromUtf8(k.fone2)},
                   {"Rua_Proxima_1", QString::fromUtf8(k.referencia)},
                   {"Rua_Proxima_2", QString()},
                   {"CPF", pessoa ? documento : QString()},
                   {"CNPJ", pessoa ? QString() : documento},
                   {"RG_IE", QString::fromUtf8(k.rgIe)},
                   {"Fisica_Juridica", QString::fromUtf8(k.tipoPessoa)}});
    }
}

// Writes four sale units, then twelve products whose Ordem_Unidade_Venda names one of those unit
// Ordem values. The product Codigo is stored as text.
void seedProducts(StoreConnection &c)
{
    const QList<QPair<int, QString>> units = {{1, "UN"}, {2, "KG"}, {3, "CX"}, {4, "M"}};
    for (const auto &[ordem, nome] : units)
        insertRow(c, QStringLiteral("Unidades_Venda"), {{"Ordem", ordem}, {"Nome", nome}});

    struct Item {
        int ordem, codigo;
        const char *nome;
        double peso;
        int unidade;
    };
    const QList<Item> items = {
        {Cimento, 1001, "CIMENTO CP-II E32 50KG", 50.0, 1},
        {Argamassa, 1002, "ARGAMASSA AC-I INTERNA 20KG", 20.0, 1},
        {Prego, 1003, "PREGO 17X27 C/ CABEÇA", 1.0, 2},
        {Piso, 1004, "PISO CERÂMICO 60X60 ACETINADO CX 2,5M2", 23.5, 3},
        {Fio, 1005, "FIO FLEXÍVEL 2,5MM AZUL", 0.025, 4},
        {Tinta, 1006, "TINTA ACRÍLICA FOSCA BRANCO NEVE 18L", 24.0, 1},
        {Parafuso, 1007, "PARAFUSO CHIPBOARD 4X40 CX 500", 1.2, 3},
        {Mangueira, 1008, "MANGUEIRA JARDIM 1/2 TRANÇADA", 0.15, 4},
        {Tubo, 1009, "TUBO PVC ESGOTO 100MM", 0.9, 4},
        {Areia, 1010, "AREIA MÉDIA LAVADA SACO 20KG", 20.0, 1},
        {Vergalhao, 1011, "VERGALHÃO CA-50 10MM", 1.0, 2},
        {Luva, 1012, "LUVA DE RASPA CANO CURTO", 0.2, 1},
    };
    for (const Item &i : items) {
        insertRow(c, QStringLiteral("Prod_Serv"),
                  {{"Ordem", i.ordem},
                   {"Codigo", QString::number(i.codigo)},
                   {"Nome", QString::fromUtf8(i.nome)},
                   {"Peso_Bruto", i.peso},
                   {"Ordem_Unidade_Venda", i.unidade}});
    }
}

// A moment of today minutesAgo before now, squeezed into the part of the day
// already gone when the demo is built shortly after midnight.
QDateTime todayAt(const QDateTime &now, int minutesAgo)
{
    // Worked example at 01:00: elapsed is 3600 s, which is under the 4-hour span. minutesAgo 130
    // maps to 3600 − 3600·130·60/14400 = 1650 s, that is 00:27:30, and minutesAgo 25 maps to
    // 00:53:45. A larger minutesAgo still lands earlier, and the result is kept at least one
    // second past midnight.
    const QDateTime midnight = now.date().startOfDay();
    const qint64 elapsed = midnight.secsTo(now);
    // The span is four hours. Every today sale in seedSales uses fewer minutes than this, so after
    // 04:00 their times are simply now minus the minutes.
    const qint64 span = 240 * 60;
    if (elapsed >= span)
        return now.addSecs(-60 * minutesAgo);
    return midnight.addSecs(qMax<qint64>(1, elapsed - elapsed * minutesAgo * 60 / span));
}

// The time is built from the date alone, so the hour and minute are fixed whatever time now holds.
QDateTime daysAgo(const QDateTime &now, int days, int hour, int minute)
{
    return QDateTime(now.date().addDays(-days), QTime(hour, minute, 0));
}

// The opening time is seven minutes before the effectivation unless that falls on the previous
// day. For example, a sale effectivated at 00:03 would open at 23:56 of the day before, so data
// becomes 00:03 as well.
Sale sale(int ordemFilial, int sequencia, int vendedor, int cliente, const QDateTime &efetivado, QList<SaleLine> linhas)
{
    Sale s;
    s.ordemFilial = ordemFilial;
    s.sequencia = sequencia;
    s.ordemVendedor = vendedor;
    s.ordemCliFor = cliente;
    s.efetivadoEm = efetivado;
    s.data = efetivado.addSecs(-420);
    if (s.data.date() != efetivado.date())
        s.data = efetivado;
    s.linhas = std::move(linhas);
    return s;
}

// Records one attendance for branch code kCodFilial and marks each given sale as grouped in it. It
// changes the Sale objects in place, so it must run before SaleWriter writes them. Each sale gets
// ordemVendedor2 = 1 and an observation; for example, attendance 3 with ENTREGA SÁBADO gives
// "Agrup.: 3 Obs.: ENTREGA SÁBADO".
void groupInto(StoreConnection &c, int atendimento, const QString &obs, const QDateTime &quando, QList<Sale *> sales,
               int operador = kCodVendedora)
{
    insertRow(c, QStringLiteral("QN_Atendimento_Agrupado"),
              {{"Atendimento", atendimento}, {"Cod_Filial", kCodFilial}, {"Operador", operador}, {"Obs", obs}});
    for (Sale *s : sales) {
        s->ordemVendedor2 = 1;
        s->observacao = QStringLiteral("Agrup.: %1 Obs.: %2").arg(atendimento).arg(obs);
        DbQuery q(c);
        // The date goes in as a dd/MM/yyyy literal, so SET DATEFORMAT dmy must come first in the
        // same batch. An invalid date becomes NULL.
        q.setSql(QStringLiteral(" SET DATEFORMAT dmy; INSERT INTO QN_Agrupamento_Sequencias ( Ordem_Atendimento, "
                                "Sequencia, Data_Hora, Cod_Filial ) VALUES ( %1, %2, %3, %4 )")
                     .arg(atendimento)
                     .arg(s->sequencia)
                     .arg(SaleWriter::dateLiteral(quando))
                     .arg(kCodFilial));
        q.execute();
    }
}

// Builds 21 sales, 19 in the demo branch and 2 in the other. It then groups five attendances,
// flags the cancelled sales, and writes all of them in a single pass.
void seedSales(StoreConnection &c, const QDateTime &now)
{
    const int b1 = kOrdemFilial, b2 = kOrdemFilial2;

    // Five days ago: attendance 1; 4796 was cancelled afterwards and never redone.
    Sale s4795 = sale(b1, 4795, Fernanda, JoseCarlos, daysAgo(now, 5, 14, 3), {{Tinta, 2, 289.00}, {Fio, 100, 3.49}});
    Sale s4796 = sale(b1, 4796, Fernanda, JoseCarlos, daysAgo(now, 5, 14, 20), {{Luva, 10, 12.90}});

    // Two days ago: attendance 2, both sales grouped.
    Sale s4801 = sale(b1, 4801, Fernanda, Horizonte, daysAgo(now, 2, 9, 12),
                      {{Cimento, 20, 36.90}, {Areia, 40, 7.50}, {Vergalhao, 120, 8.90, 30.00}});
    Sale s4802 = sale(b1, 4802, Fernanda, Horizonte, daysAgo(now, 2, 9, 31), {{Luva, 6, 12.90}});

    // Yesterday: attendance 3 held 4803 and 4804; 4803 was later cancelled and redone as 4805.
    Sale s4803 =
        sale(b1, 4803, Fernanda, MariaAparecida, daysAgo(now, 1, 10, 5), {{Piso, 4, 89.90}, {Argamassa, 3, 18.50}});
    Sale s4804 = sale(b1, 4804, Fernanda, MariaAparecida, daysAgo(now, 1, 10, 18), {{Tinta, 1, 289.00}});
    Sale s4805 =
        sale(b1, 4805, Fernanda, MariaAparecida, daysAgo(now, 1, 11, 2), {{Piso, 5, 89.90}, {Argamassa, 3, 18.50}});
    // referenciaInterna names the cancelled sequence that this sale replaces, as 4816 does for
    // 4809 below.
    s4805.referenciaInterna = QStringLiteral("4803");
    // Yesterday afternoon: JULIANA's attendance 4.
    Sale s4797 = sale(b1, 4797, Juliana, Primavera, daysAgo(now, 1, 16, 10), {{Cimento, 10, 36.90}});
    // Yesterday, never grouped: an earlier day is not polled.
    Sale s4806 = sale(b1, 4806, Fernanda, JoseCarlos, daysAgo(now, 1, 15, 47), {{Mangueira, 25, 4.20}});

    // Today.
    Sale s4807 = sale(b1, 4807, Juliana, Consumidor, todayAt(now, 130), {{Prego, 2.5, 21.90}});
    Sale s4808 = sale(b1, 4808, Fernanda, Primavera, todayAt(now, 180), {{Parafuso, 2, 54.90}});
    Sale s4809 = sale(b1, 4809, Fernanda, JoseCarlos, todayAt(now, 150), {{Tubo, 12, 18.70}});
    // 4809 is marked cancelled for both finance and stock, and 4816 is its redo.
    s4809.desefetivadoFinanceiro = true;
    s4809.desefetivadoEstoque = true;
    Sale s4816 = sale(b1, 4816, Fernanda, JoseCarlos, todayAt(now, 140), {{Tubo, 9, 18.70}});
    s4816.referenciaInterna = QStringLiteral("4809");
    Sale s4810 = sale(b1, 4810, Fernanda, Consumidor, todayAt(now, 25), {{Luva, 2, 12.90}});
    s4810.efetivado = false; // still open at the cashier
    s4810.efetivadoEm = QDateTime();
    // sale() derived data from the effectivation time, which has just been cleared, so the opening
    // time is set on its own, one minute earlier than 25 minutes ago.
    s4810.data = todayAt(now, 26);
    Sale s4811 = sale(b1, 4811, Fernanda, Horizonte, todayAt(now, 95),
                      {{Cimento, 4, 36.90}, {Prego, 1, 21.90, 0, false, true}, {Argamassa, 10, 18.50}});
    Sale s4812 =
        sale(b1, 4812, Fernanda, Horizonte, todayAt(now, 60), {{Piso, 3, 89.90, 10.00}, {Tinta, 1, 259.00, 0, true}});
    s4812.pesoFinal = std::nullopt;
    Sale s4813 = sale(b1, 4813, Fernanda, Horizonte, todayAt(now, 30), {{Cimento, 2, 32.90, 0, true}, {Fio, 50, 3.49}});
    s4813.tipoOperacao = QStringLiteral("VPC");
    Sale s4814 = sale(b1, 4814, Fernanda, MariaAparecida, todayAt(now, 45), {{Argamassa, 1, 18.50}});
    s4814.tipoOperacao = QStringLiteral("DEV");
    Sale s4815 = sale(b1, 4815, Marcos, Consumidor, todayAt(now, 40), {{Areia, 5, 7.50}});

    // These are the other branch's sales. CARLA is admitted only there, while FERNANDA is admitted
    // in both branches.
    Sale s2301 = sale(b2, 2301, Carla, Primavera, todayAt(now, 70), {{Vergalhao, 60, 8.90}});
    Sale s2302 = sale(b2, 2302, Fernanda, MariaAparecida, todayAt(now, 50), {{Cimento, 1, 36.90}});

    // Each attendance time falls a few minutes after the sales it holds.
    groupInto(c, 1, QStringLiteral("RETIRA NO BALCÃO"), daysAgo(now, 5, 14, 30), {&s4795, &s4796});
    groupInto(c, 2, QStringLiteral("OBRA DA AV. JOHN BOYD"), daysAgo(now, 2, 9, 40), {&s4801, &s4802});
    groupInto(c, 3, QStringLiteral("ENTREGA SÁBADO"), daysAgo(now, 1, 10, 25), {&s4803, &s4804});
    // Attendance 4 is recorded with operator 12, JULIANA's code, instead of the default operator.
    groupInto(c, 4, QStringLiteral(""), daysAgo(now, 1, 16, 15), {&s4797}, 12);
    // Today's only attendance holds 4808 and is grouped five minutes after that sale.
    groupInto(c, 5, QStringLiteral(""), todayAt(now, 175), {&s4808});
    // 4796 and 4803 are grouped while still live and only flagged as cancelled afterwards, so
    // their attendance rows still list them.
    for (Sale *cancelled : {&s4796, &s4803}) {
        cancelled->desefetivadoFinanceiro = true;
        cancelled->desefetivadoEstoque = true;
    }

    // Sales are written in this list's order, which decides their Movimento Ordem values; grouped
    // and ungrouped sales go through the same writer.
    SaleWriter writer(c);
    for (const Sale *s : {&s4795, &s4796, &s4797, &s4801, &s4802, &s4803, &s4804, &s4805, &s4806, &s4807, &s4808,
                          &s4809, &s4810, &s4811, &s4812, &s4813, &s4814, &s4815, &s4816, &s2301, &s2302})
        writer.write(*s);
}

} // namespace

// Indexes kPasswordTable by each character's digit value. The stored passwords of FERNANDA and
// JULIANA are made this way.
QString scramble(const QString &digits)
{
    QString stored = QStringLiteral("ç");
    for (QChar d : digits)
        stored += kPasswordTable.at(d.digitValue());
    return stored;
}

// Lists the same six people as seedStaff, with the digits each one types rather than the stored
// form.
QList<Operator> operators()
{
    return {
        {QStringLiteral("10"), QStringLiteral("FERNANDA"), QStringLiteral("2468"),
         QStringLiteral("vendedora com todos os direitos: a operadora da demonstração")},
        {QStringLiteral("1"), QStringLiteral("ROBERTO"), QStringLiteral("1234"),
         QStringLiteral("administrador; libera reimpressões")},
        {QStringLiteral("12"), QStringLiteral("JULIANA"), QStringLiteral("3579"),
         QStringLiteral("sem direito de reimpressão (pede liberação de um supervisor)")},
        {QStringLiteral("11"), QStringLiteral("MARCOS"), QStringLiteral("1111"),
         QStringLiteral("sem direito ao módulo")},
        {QStringLiteral("20"), QStringLiteral("CARLA"), QStringLiteral("2020"),
         QStringLiteral("só admitida na filial 2")},
        {QStringLiteral("13"), QStringLiteral("PAULO"), QStringLiteral("0000"), QStringLiteral("inativo")},
    };
}

// Gives the regular unit prices that the seeded sales charge, keyed by product Ordem.
QList<QPair<int, double>> priceList()
{
    return {{Cimento, 36.90},  {Argamassa, 18.50}, {Prego, 21.90}, {Piso, 89.90}, {Fio, 3.49},       {Tinta, 289.00},
            {Parafuso, 54.90}, {Mangueira, 4.20},  {Tubo, 18.70},  {Areia, 7.50}, {Vergalhao, 8.90}, {Luva, 12.90}};
}

QList<int> customerOrdens() { return {Consumidor, MariaAparecida, Horizonte, JoseCarlos, Primavera}; }

// Base tables go first because the sales and parameters refer to their Ordem values. The module
// tables are provisioned next, and the sales and their attendances are written after them.
void seed(StoreConnection &connection, const QDateTime &now, const QString &computador)
{
    seedBranches(connection);
    seedStaff(connection);
    seedCustomers(connection);
    seedProducts(connection);

    // The module's own tables, as its start-up provisions them, so that the
    // consultation has past attendances to show.
    DbQuery provisioning(connection);
    ModuleTables(connection, provisioning).CriaTabelasModulo();
    seedSales(connection, now);

    // The printer row is tied to the demo branch and to computador. Impressora_Agrupamento is left
    // empty and Exibe_Preview is set to True.
    insertRow(connection, QStringLiteral("QN_Parametros_Impressoras"),
              {{"Ordem_Filial", kOrdemFilial},
               {"Computador", computador},
               {"Impressora_Agrupamento", QStringLiteral("")},
               {"Exibe_Preview", QStringLiteral("True")}});
}

} // namespace DemoSeed
