/*
 * Builds the two SQL texts the producer runs: the customer of one sequence of a branch, and the
 * product lines of several sequences summed per group. The branch key and the sequences enter the
 * text only through wholeNumber and numberList, each given a label that names the value.
 */
#include "ReportSql.h"

#include "storage/SqlValues.h"

using SqlValues::numberList;
using SqlValues::wholeNumber;

namespace ReportSql {

// Joins the sale to its Cli_For row by Ordem_Cli_For; clienteFrom reads only the first row
// returned.
QString clienteStatement(const QString &ordemFilial, const QString &sequencia)
{
    return QStringLiteral(" Select C.Tipo, C.Codigo, C.Nome, C.Fantasia, C.Endereco, C.Numero, C.Bairro, "
                          "C.Cidade, C.Estado, C.Cep,  C.Fone_1, C.Fone_2, C.Rua_Proxima_1, "
                          "C.Rua_Proxima_2, C.Fisica_Juridica, C.CPF, C.CNPJ, C.RG_IE  From Movimento M, "
                          "Cli_For C  Where M.Ordem_Cli_For = C.Ordem and M.Ordem_Filial = ")
           + wholeNumber(ordemFilial, QStringLiteral("filial")) + QStringLiteral(" and Sequencia = ")
           + wholeNumber(sequencia, QStringLiteral("sequência"));
}

// Sums quantity, totals, final price, discount and gross weight × quantity per product, unit
// price, promotional flag and unit name. So a product sold at two prices, or once with and once
// without the promotion, gives two lines. Rows with Linha_Excluida or Desefetivado_Financeiro
// other than 0 are left out. The unit's U.Nome comes ninth, after P.Nome, which is why the
// producer reads it by index.
QString produtosStatement(const QString &ordemFilial, const QString &sequenceList)
{
    return QStringLiteral(" Select P.Codigo, Sum( MP.Quantidade ) Qtda, P.Nome, MP.Preco_Unitario, Sum( "
                          "MP.Preco_Total_Sem_Desconto ) Total,  Sum( MP.Preco_Final ) Final, Sum( "
                          "MP.Desconto_Valor ) Desconto_Valor,                                             "
                          "Utilizou_Preco_Promocional, U.Nome, Sum( P.Peso_Bruto * MP.Quantidade ) "
                          "Peso                                      From Movimento_Prod_Serv MP, "
                          "Prod_Serv P, Movimento M, Unidades_Venda "
                          "U                                           Where M.Ordem = MP.Ordem_Movimento "
                          "and MP.Linha_Excluida = 0 and MP.Ordem_Prod_Serv = P.Ordem                     "
                          "and P.Ordem_Unidade_Venda = "
                          "U.Ordem                                                                               "
                          "and M.Ordem_Filial = ")
           + wholeNumber(ordemFilial, QStringLiteral("filial")) + QStringLiteral(" and M.Sequencia in (")
           + numberList(sequenceList, QStringLiteral("lista de sequências"))
           + QStringLiteral(")                                        ")
           + QStringLiteral(" and M.Desefetivado_Financeiro = "
                            "0                                                                                ")
           + QStringLiteral(" Group By P.Codigo, P.Nome, MP.Preco_Unitario, Utilizou_Preco_Promocional, "
                            "U.Nome Order by P.Nome ");
}

} // namespace ReportSql
