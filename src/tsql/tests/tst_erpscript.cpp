/*
 * Tests StoreScript's splitting of scripts into batches on GO lines and its error text, the ERP
 * schema's column widths and defaults, a replay of the module's own SQL in the order the module
 * sends it, and the polling query for today's open sales. The replay shares one seeded store
 * across all its data rows, so each row sees the changes made by the rows before it. The other
 * tests each seed a fresh store with buildStore.
 */
#include "tst_erpscript.h"

#include "ScratchStore.h"

#include "storage/DbError.h"
#include "storage/StoreScript.h"

#include <QTest>

namespace {

// The ERP, the module's own tables and a small believable seed: branch 1
// (Ordem 1), operator 10 (Ordem 1), today's effectivated sale 501 with two
// lines of the same product, and sale 400 of 2020, redone as 403.
void buildStore(ScratchStore &store)
{
    // The ERP schema must run first, because the seed below inserts into its tables.
    StoreScript::run(store.connection, StoreScript::erpSchema());
    // Separators appear as GO and go, and some batches hold several statements joined by
    // semicolons. Sale 501 uses 'vnd' in lower case and sale 403 refers to 400 through
    // Referencia_Interna. Later queries rely on both.
    StoreScript::run(store.connection, QStringLiteral(R"sql(
Create Table QN_Atendimento_Agrupado( Ordem int identity(1,1) PRIMARY KEY not null )
GO
Alter Table QN_Atendimento_Agrupado add Atendimento Integer
go
Alter Table QN_Atendimento_Agrupado add Cod_Filial Integer
GO
Alter Table QN_Atendimento_Agrupado add Operador Integer
GO
Alter Table QN_Atendimento_Agrupado add Obs Varchar(100)
GO
Create Table QN_Agrupamento_Sequencias( Ordem int identity(1,1) PRIMARY KEY not null );
Alter Table QN_Agrupamento_Sequencias add Ordem_Atendimento Integer;
Alter Table QN_Agrupamento_Sequencias add Sequencia Integer;
Alter Table QN_Agrupamento_Sequencias add Data_Hora datetime;
Alter Table QN_Agrupamento_Sequencias add Cod_Filial Integer;
GO
Create Table QN_Terminais( Ordem int identity(1,1) PRIMARY KEY not null );
Alter Table QN_Terminais add Cod_Terminal Integer;
Alter Table QN_Terminais add Status_Terminal Integer;
Alter Table QN_Terminais add Cod_Usuario Integer;
Alter Table QN_Terminais add Cod_Filial Integer;
Alter Table QN_Terminais add Versao_Modulo Varchar(15);
Alter Table QN_Terminais add Retorno Varchar(40);
GO
SET DATEFORMAT dmy;
INSERT INTO Filiais (Codigo, Nome, Razao_Social, UF) VALUES (1, 'Matriz', 'Loja Exemplo Ltda', 'SP');
INSERT INTO Funcionarios (Codigo, Apelido, Nome, Senha) VALUES (10, 'Ana', 'Ana Souza', '1234');
INSERT INTO QN_Perfil (Cod_Perfil, Nome, Vendedor, Abrir_Modulo_Agrupamento_Seq) VALUES (1, 'Vendedor', 1, 1);
INSERT INTO QN_Usuarios (Codigo, Perfil) VALUES (10, 1);
INSERT INTO QN_Filiais_Permitidas (Cod_Filial, Cod_Usuario) VALUES (1, '10');
INSERT INTO QN_Parametros_Impressoras (Ordem_Filial, Computador, Impressora_Agrupamento, Exibe_Preview)
  VALUES (1, 'CAIXA1', 'Balcao', 1);
INSERT INTO Cli_For (Codigo, Nome, Fisica_Juridica, CPF) VALUES (12345678901, 'Consumidor', 'F', '123.456.789-01');
INSERT INTO Unidades_Venda (Nome) VALUES ('UN');
INSERT INTO Prod_Serv (Codigo, Nome, Peso_Bruto, Ordem_Unidade_Venda) VALUES ('789', 'Arroz 5kg', 5, 1);
INSERT INTO Financeiro_Contas (Ordem_Caixa) VALUES (3);
INSERT INTO Movimento (Ordem_Filial, Sequencia, Data, Tipo_Operacao, Preco_Final_Somado, Qtde_Total_Prod,
  Ordem_Financeiro, Ordem_Cli_For, Ordem_Vendedor1, Efetivado_Financeiro, Data_Efetivado_Financeiro)
  VALUES (1, 501, GetDate(), 'vnd', 60.5, 3, 1, 1, 1, 1, GetDate());
INSERT INTO Movimento (Ordem_Filial, Sequencia, Data, Tipo_Operacao, Ordem_Financeiro, Ordem_Cli_For,
  Ordem_Vendedor1, Efetivado_Financeiro, Data_Efetivado_Financeiro)
  VALUES (1, 400, '01/02/2020 10:00:00', 'VND', 1, 1, 1, 1, '01/02/2020 10:05:00');
INSERT INTO Movimento (Ordem_Filial, Sequencia, Data, Tipo_Operacao, Ordem_Financeiro, Ordem_Cli_For,
  Ordem_Vendedor1, Efetivado_Financeiro, Data_Efetivado_Financeiro, Referencia_Interna)
  VALUES (1, 403, '01/02/2020 11:00:00', 'VND', 1, 1, 1, 1, '01/02/2020 11:00:00', '400');
INSERT INTO Movimento_Prod_Serv (Ordem_Movimento, Ordem_Prod_Serv, Quantidade, Preco_Unitario,
  Preco_Total_Sem_Desconto, Preco_Final) VALUES (1, 1, 1, 20.5, 20.5, 20.5);
INSERT INTO Movimento_Prod_Serv (Ordem_Movimento, Ordem_Prod_Serv, Quantidade, Preco_Unitario,
  Preco_Total_Sem_Desconto, Preco_Final) VALUES (1, 1, 2, 20, 40, 40);
GO
)sql"));
}

} // namespace

void ErpScriptTest::splitsBatchesOnGoLines()
{
    // GO lines end a batch: "GO" and "  go  \r\n" are both separators, and the empty batch between
    // them is dropped. 'GO' inside quotes, GOTO and a GO after a comment do not split. The final
    // "Go", with no newline after it, closes the last batch.
    const QStringList batches =
        StoreScript::batches(QStringLiteral("Select 1\nGO\n  go  \r\nSelect 'GO'\nGOTO x\nSelect 2 -- GO\nGo"));
    QCOMPARE(batches,
             (QStringList{QStringLiteral("Select 1\n"), QStringLiteral("Select 'GO'\nGOTO x\nSelect 2 -- GO\n")}));
}

void ErpScriptTest::scriptFailureNamesTheBatch()
{
    ScratchStore store;
    try {
        StoreScript::run(store.connection, QStringLiteral("Create Table A (x int)\nGO\nCreate Table A (x int)\nGO\n"));
        QFAIL("ran a script that creates a table twice");
    } catch (const DbError &e) {
        QVERIFY2(e.message().contains(QLatin1String("already exists")), qPrintable(e.message()));
        // The error must name the line where the failing batch starts.
        QVERIFY2(e.message().contains(QLatin1String("line 3")), qPrintable(e.message()));
    }
}

void ErpScriptTest::erpSchemaHasTheContractColumns()
{
    ScratchStore store;
    buildStore(store);
    // Each entry is a table and a "column width" pair, checked against the declared varchar type.
    const QList<std::pair<const char *, const char *>> widths{{"Prod_Serv", "Nome 50"},
                                                              {"Unidades_Venda", "Nome 5"},
                                                              {"Movimento", "Tipo_Operacao 3"},
                                                              {"Movimento", "Observacao 255"},
                                                              {"Cli_For", "Fisica_Juridica 1"}};
    for (const auto &[table, column] : widths) {
        // Splits "Nome 50" into the column name and its width.
        const QStringList parts = QString::fromLatin1(column).split(QLatin1Char(' '));
        auto q = store.open(QStringLiteral("Select type From pragma_table_info('%1') Where name = '%2'")
                                .arg(QLatin1String(table), parts.at(0)));
        // The declared type is lowercased before comparing, e.g. "varchar(50)".
        QCOMPARE(q->text(QStringLiteral("type")).toLower(), QStringLiteral("varchar(%1)").arg(parts.at(1)));
    }
    // Cli_For.Codigo holds 64-bit codes.
    QCOMPARE(store.open(QStringLiteral("Select Codigo From Cli_For"))->value(QStringLiteral("Codigo")),
             QVariant(qlonglong(12345678901)));
    // Unset flags and numbers take the ERP's defaults.
    auto m = store.open(QStringLiteral("Select Ordem_Vendedor2, Referencia_Interna, Desefetivado_Financeiro, "
                                       "Peso_Final From Movimento Where Sequencia = 501"));
    // Columns the seed left unset hold the ERP defaults: 0 for Ordem_Vendedor2, an empty text
    // rather than NULL for Referencia_Interna, and false for the flag.
    QCOMPARE(m->value(QStringLiteral("Ordem_Vendedor2")), QVariant(qlonglong(0)));
    QCOMPARE(m->value(QStringLiteral("Referencia_Interna")), QVariant(QString()));
    QCOMPARE(m->value(QStringLiteral("Desefetivado_Financeiro")), QVariant(false));
    // Peso_Final has no default, so it reads as NULL.
    QVERIFY(!m->value(QStringLiteral("Peso_Final")).isValid());
}

void ErpScriptTest::moduleStatementsRun_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("command");
    QTest::addColumn<int>("count"); // rows read, or rows changed by a command

    // The 40 blanks are placed between clauses of the products query below, so the long statement
    // is sent with its padding.
    const QString blanks(40, QLatin1Char(' '));
    QTest::newRow("branch")
        << " Select Ordem, Nome, Razao_Social, Endereco, Numero, Bairro, Fone, Fax, Cidade,  UF, CEP, "
           "CNPJ, Inscricao_Estadual, Inscricao_Municipal  From Filiais Where Inativo = 0 and "
           "Bloqueado = 0 and Codigo = 1"
        << false << 1;
    // 'caixa1' must match the stored 'CAIXA1' because comparisons ignore case.
    QTest::newRow("printer") << " Select Impressora_Agrupamento, Exibe_Preview From QN_Parametros_Impressoras  Where "
                                "Ordem_Filial = 1 and Computador = 'caixa1'"
                             << false << 1;
    QTest::newRow("operator")
        << " Select F.Ordem, F.Codigo, F.Apelido, F.Senha, P.Vendedor, P.Administrador, U.Perfil,   "
           "P.Abrir_Modulo_Agrupamento_Seq, P.Visualiza_Agrupamento_Seq, "
           "P.Reemprime_Agrupamento_Seq,  P.Visualiza_Param_Agrupamento_Seq   From Funcionarios F, "
           "QN_Usuarios U, QN_Perfil P   where F.Codigo = U.Codigo and U.Perfil = P.Cod_Perfil and  "
           "F.Inativo = 0   and F.Codigo = 10 Order by F.Apelido"
        << false << 1;
    // Both sides are compared as quoted texts. Cod_Usuario was seeded as the text '10'.
    QTest::newRow("allowed branch")
        << " Select * from QN_Filiais_Permitidas Where Cod_Filial = '1' and Cod_Usuario = '10'" << false << 1;
    // Inserts terminal 3 that the next rows find, mark busy and later free and delete.
    QTest::newRow("terminal insert")
        << " SET DATEFORMAT dmy     INSERT INTO QN_Terminais ( Cod_Terminal, Status_Terminal, "
           "Cod_Usuario, Cod_Filial, Versao_Modulo )  VALUES ('3','0','10','1','V. 1.4.1.1')"
        << true << 1;
    QTest::newRow("terminal") << " SELECT * FROM QN_Terminais WHERE Cod_Terminal = 3" << false << 1;
    QTest::newRow("terminal busy")
        << " UPDATE QN_Terminais Set Status_Terminal = 1 Where Cod_Terminal = 3 and Cod_Filial = 1" << true << 1;
    // Only sale 501 qualifies: 400 and 403 are from 2020, 403 also has a Referencia_Interna, and
    // 'vnd' matches 'VND' regardless of case.
    QTest::newRow("polling")
        << " SET DATEFORMAT dmy;  Select Sequencia, Preco_Final_Somado, Qtde_Total_Prod, M.Ordem, "
           "Data, FC.Ordem_Caixa,  Tipo_Operacao, C.Codigo as Cod_Cli, C.Nome as Nome_Cli, "
           "Ordem_Financeiro, IsNull(M.Peso_Final,0) Peso_Final  From Movimento M, Financeiro_Contas "
           "FC, Funcionarios F, Cli_For C  Where M.Ordem_Financeiro = FC.Ordem  and Tipo_Operacao in( "
           "'VPC','VND' ) and M.Ordem_filial in (1) and Desefetivado_Financeiro = 0  and "
           "Desefetivado_Estoque = 0 and Efetivado_Financeiro = 1 and M.Ordem_Vendedor1 = F.Ordem  "
           "and M.Ordem_Cli_For = C.Ordem and Format(Data_Efetivado_Financeiro,'dd/MM/yyyy')  = "
           "Format(Getdate() ,'dd/MM/yyyy')  and F.Codigo = 10 and M.Ordem_Vendedor2 = 0  and "
           "Referencia_Interna = '' Order By Sequencia Desc"
        << false << 1;
    // No attendance exists yet at this point, so the next-number query finds no row.
    QTest::newRow("next number")
        << "Select Top 1 Atendimento as prox From QN_Atendimento_Agrupado Where Cod_Filial = 1 "
           "Order by Ordem Desc"
        << false << 0;
    // Attendance 1 is the number the rows below mark, link and consult.
    QTest::newRow("attendance") << " SET DATEFORMAT dmy INSERT INTO QN_Atendimento_Agrupado ( Atendimento, Cod_Filial, "
                                   "Operador, Obs  )  VALUES (1,1,10,'Cliente João')"
                                << true << 1;
    // Ordem_Vendedor2 set to 1 takes sale 501 out of later polling, which requires 0.
    QTest::newRow("mark sequence")
        << " Update Movimento Set Observacao = 'Agrup.: 1 Obs.: Cliente João', Ordem_Vendedor2 "
           "= 1 Where Ordem_Filial in (1) and Sequencia = 501"
        << true << 1;
    // Data_Hora is today, which the consultation list below relies on.
    QTest::newRow("link sequence") << " SET DATEFORMAT dmy; INSERT INTO QN_Agrupamento_Sequencias ( Ordem_Atendimento, "
                                      "Sequencia, Data_Hora, Cod_Filial  )  VALUES (1,501,GetDate(),1)"
                                   << true << 1;
    QTest::newRow("customer")
        << " Select C.Tipo, C.Codigo, C.Nome, C.Fantasia, C.Endereco, C.Numero, C.Bairro, C.Cidade, "
           "C.Estado, C.Cep,  C.Fone_1, C.Fone_2, C.Rua_Proxima_1, C.Rua_Proxima_2, "
           "C.Fisica_Juridica, C.CPF, C.CNPJ, C.RG_IE  From Movimento M, Cli_For C  Where "
           "M.Ordem_Cli_For = C.Ordem and M.Ordem_Filial = 1 and Sequencia = 501"
        << false << 1;
    // Sale 501 has two lines of the same product at different unit prices, 20.5 and 20. Grouping
    // by Preco_Unitario therefore gives 2 rows, and sale 400 has no lines.
    QTest::newRow("products")
        << " Select P.Codigo, Sum( MP.Quantidade ) Qtda, P.Nome, MP.Preco_Unitario, Sum( "
           "MP.Preco_Total_Sem_Desconto ) Total,  Sum( MP.Preco_Final ) Final, Sum( MP.Desconto_Valor ) "
           "Desconto_Valor,"
               + blanks
               + "Utilizou_Preco_Promocional, U.Nome, Sum( P.Peso_Bruto * "
                 "MP.Quantidade ) Peso"
               + blanks
               + "From Movimento_Prod_Serv MP, Prod_Serv P, Movimento M, "
                 "Unidades_Venda U"
               + blanks
               + "Where M.Ordem = MP.Ordem_Movimento and MP.Linha_Excluida = 0 "
                 "and MP.Ordem_Prod_Serv = P.Ordem and P.Ordem_Unidade_Venda = U.Ordem"
               + blanks + "and M.Ordem_Filial = 1 and M.Sequencia in (501,400)" + blanks
               + " and M.Desefetivado_Financeiro = 0" + blanks
               + " Group By P.Codigo, P.Nome, MP.Preco_Unitario, Utilizou_Preco_Promocional, U.Nome Order "
                 "by P.Nome "
        << false << 2;
    // The date range is built from today's date as dd/MM/yyyy and read under dmy, so it covers the
    // link written by "link sequence".
    QTest::newRow("consultation list") << " Set DateFormat dmy" + QString(76, QLatin1Char(' '))
                                              + "Select Distinct Atendimento From QN_Atendimento_Agrupado A_A, "
                                                "QN_Agrupamento_Sequencias A_S   Where A_A.Atendimento = "
                                                "A_S.Ordem_Atendimento and A_S.Cod_Filial = 1 and Data_Hora BETWEEN '"
                                              + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))
                                              + " 00:00:01' and '"
                                              + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))
                                              + " 23:59:59'\n and Operador = 10\n Order by Atendimento Desc"
                                       << false << 1;
    QTest::newRow("consultation header") << " Select F.Codigo, F.Nome, A_A.Obs From QN_Atendimento_Agrupado A_A, "
                                            "Funcionarios F  Where A_A.Operador = F.Codigo and Atendimento = 1 and "
                                            "Cod_Filial = 1"
                                         << false << 1;
    QTest::newRow("consultation sequences") << " Select A_S.Sequencia From QN_Atendimento_Agrupado A_A, "
                                               "QN_Agrupamento_Sequencias A_S  Where A_A.Atendimento = "
                                               "A_S.Ordem_Atendimento and A_S.Cod_Filial = A_A.Cod_Filial  and "
                                               "A_S.Cod_Filial = 1 and Atendimento = 1 Order by A_S.Ordem"
                                            << false << 1;
    QTest::newRow("standing")
        << " Select Sequencia From Movimento  Where Ordem_Filial = 1 and Desefetivado_Financeiro = 0 "
           "  and Sequencia = 501"
        << false << 1;
    QTest::newRow("redone, number") << " Select Sequencia From Movimento where Referencia_Interna = '400' and "
                                       "Efetivado_Financeiro = 1 and Ordem_Filial = 1"
                                    << false << 1;
    // Sequencia is matched against the text '400'.
    QTest::newRow("effectivated at") << " Select Data_Efetivado_Financeiro From Movimento Where Ordem_Filial = 1 and "
                                        "Sequencia = '400'"
                                     << false << 1;
    QTest::newRow("redone, text")
        << " Select Sequencia From Movimento Where Ordem_Filial = 1 and Efetivado_Financeiro = 1 "
           "  and Referencia_Interna = '400'"
        << false << 1;
    // All three seeded sales have Ordem_Vendedor1 = 1, so 3 rows change.
    QTest::newRow("zerar")
        << " Update Movimento Set Ordem_Vendedor2 = 1                          Where Ordem_Filial = 1 "
           "and Ordem_Vendedor1 = 1"
        << true << 3;
    QTest::newRow("terminal free")
        << " UPDATE QN_Terminais Set Status_Terminal = 0 Where Cod_Terminal = 3 and Cod_Filial = 1" << true << 1;
    // The sign-out row is the last one, and the test function releases the shared store after it.
    QTest::newRow("sign-out") << " Delete From QN_Terminais Where Cod_Filial = 1 and Cod_Terminal = 3" << true << 1;
}

void ErpScriptTest::moduleStatementsRun()
{
    // One store for the whole table: the rows run in the order the module sends them.
    static std::unique_ptr<ScratchStore> store;
    // The store is built and seeded on the first row only and then kept across rows.
    if (!store) {
        store = std::make_unique<ScratchStore>();
        buildStore(*store);
    }
    QFETCH(QString, sql);
    QFETCH(bool, command);
    QFETCH(int, count);
    DbQuery q(store->connection);
    q.addSql(sql);
    // A command is judged by rowsAffected and a query by recordCount, as the count column says.
    if (command) {
        q.execute();
        QCOMPARE(q.rowsAffected(), count);
    } else {
        q.open();
        QCOMPARE(q.recordCount(), count);
    }
    // Releasing the store after the last row makes the next pass through the table build and seed
    // a fresh one.
    if (QByteArray(QTest::currentDataTag()) == "sign-out")
        store.reset();
}

void ErpScriptTest::pollingFindsTodaysOpenSales()
{
    ScratchStore store;
    buildStore(store);
    // Adds sale 502 of type VPC for today, with Peso_Final 2.5 and an empty Referencia_Interna.
    store.exec(
        QStringLiteral("SET DATEFORMAT dmy; INSERT INTO Movimento (Ordem_Filial, Sequencia, Data, Tipo_Operacao, "
                       "Preco_Final_Somado, Ordem_Financeiro, Ordem_Cli_For, Ordem_Vendedor1, Efetivado_Financeiro, "
                       "Data_Efetivado_Financeiro, Peso_Final, Referencia_Interna) VALUES "
                       "(1, 502, GetDate(), 'VPC', 10, 1, 1, 1, 1, GetDate(), 2.5, '')"));
    auto q = store.open(QStringLiteral(
        " SET DATEFORMAT dmy;  Select Sequencia, Preco_Final_Somado, IsNull(M.Peso_Final,0) Peso_Final, Data "
        " From Movimento M, Financeiro_Contas FC Where M.Ordem_Financeiro = FC.Ordem and Tipo_Operacao in( 'VPC','VND' "
        ") "
        " and Format(Data_Efetivado_Financeiro,'dd/MM/yyyy')  = Format(Getdate() ,'dd/MM/yyyy') "
        " and M.Ordem_Vendedor2 = 0  and Referencia_Interna = '' Order By Sequencia Desc"));
    QCOMPARE(q->recordCount(), 2); // 'vnd' is VND; the 2020 sale is not today's
    // Descending order puts 502 before 501.
    QCOMPARE(q->value(QStringLiteral("Sequencia")), QVariant(qlonglong(502)));
    // IsNull keeps 502's 2.5 unchanged.
    QCOMPARE(q->number(QStringLiteral("Peso_Final")), 2.5);
    QCOMPARE(q->value(QStringLiteral("Data")).toDateTime().date(), QDate::currentDate());
    q->next();
    // 501 has no Peso_Final, so IsNull turns it into 0.
    QCOMPARE(q->number(QStringLiteral("Peso_Final")), 0.0);
    // text() renders the value 60.5 with a comma as the decimal separator.
    QCOMPARE(q->text(QStringLiteral("Preco_Final_Somado")), QStringLiteral("60,5"));
}
