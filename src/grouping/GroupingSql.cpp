#include "GroupingSql.h"

#include "storage/SqlValues.h"

#include <limits>

using SqlValues::wholeNumber;

namespace GroupingSql {

QString todayOnTheServer(const QString &column)
{
    // A half-open range on the server's day: the same rows as comparing
    // Format(column, 'dd/MM/yyyy') with today's, but the column stays bare so
    // an index on (Ordem_Filial, column) seeks today instead of reading the
    // branch's whole history at every poll.
    return QStringLiteral(" and %1 >= DateAdd(day, DateDiff(day, 0, GetDate()), 0)"
                          " and %1 < DateAdd(day, DateDiff(day, 0, GetDate()) + 1, 0) ")
        .arg(column);
}

QString polling(const QString &ordemFilial, const QString &codOperador)
{
    // The rows of the statement as first written, its conditions in the
    // order the store does best to test them: the branch and the day (the
    // index), the salesperson, the flags, then the texts, whose comparisons
    // under the store's collation cost the most. The joins to the account and
    // the customer come last, as the rows that reach them are listed.
    return QStringLiteral(" SET DATEFORMAT dmy;  Select Sequencia, Preco_Final_Somado, Qtde_Total_Prod, M.Ordem, Data, "
                          "FC.Ordem_Caixa,  Tipo_Operacao, C.Codigo as Cod_Cli, C.Nome as Nome_Cli, Ordem_Financeiro, "
                          "IsNull(M.Peso_Final,0) Peso_Final  From Movimento M, Financeiro_Contas FC, Funcionarios F, "
                          "Cli_For C  Where M.Ordem_filial in (")
           + wholeNumber(ordemFilial, QStringLiteral("filial")) + QStringLiteral(") ")
           + todayOnTheServer(QStringLiteral("Data_Efetivado_Financeiro"))
           + QStringLiteral(" and M.Ordem_Vendedor1 = F.Ordem and F.Codigo = ")
           + wholeNumber(codOperador, QStringLiteral("operador"))
           + QStringLiteral(" and M.Ordem_Vendedor2 = 0 and Efetivado_Financeiro = 1 and Desefetivado_Financeiro = 0 "
                            " and Desefetivado_Estoque = 0 and Tipo_Operacao in( 'VPC','VND' ) "
                            " and Referencia_Interna = '' and M.Ordem_Financeiro = FC.Ordem "
                            " and M.Ordem_Cli_For = C.Ordem  Order By Sequencia Desc");
}

QString terminalStatus(int status, const QString &codTerminal, const QString &codFilial)
{
    return QStringLiteral(" UPDATE QN_Terminais Set Status_Terminal = %1 Where Cod_Terminal = ").arg(status)
           + wholeNumber(codTerminal, QStringLiteral("terminal")) + QStringLiteral(" and Cod_Filial = ")
           + wholeNumber(codFilial, QStringLiteral("filial")) + QStringLiteral(" and Instancia = :instancia");
}

QString nextNumber(const QString &codFilial)
{
    return QStringLiteral("Select Top 1 Atendimento as prox From QN_Atendimento_Agrupado Where Cod_Filial = ")
           + wholeNumber(codFilial, QStringLiteral("filial")) + QStringLiteral(" Order by Ordem Desc");
}

QString insertAtendimento(const QString &codFilial, const QString &codOperador)
{
    return QStringLiteral(
               " SET DATEFORMAT dmy INSERT INTO QN_Atendimento_Agrupado ( Atendimento, Cod_Filial, Operador, "
               "Obs  )  VALUES (:numero,")
           + wholeNumber(codFilial, QStringLiteral("filial")) + QLatin1Char(',')
           + wholeNumber(codOperador, QStringLiteral("operador")) + QStringLiteral(",:obs)");
}

QString markSequence(const QString &ordemFilial)
{
    return QStringLiteral(" Update Movimento Set Observacao = :observacao, Ordem_Vendedor2 = 1 Where Ordem_Filial in (")
           + wholeNumber(ordemFilial, QStringLiteral("filial"))
           + QStringLiteral(") and Sequencia = :sequencia and Ordem_Vendedor2 = 0");
}

QString linkSequence(const QString &codFilial)
{
    return QStringLiteral(" SET DATEFORMAT dmy; INSERT INTO QN_Agrupamento_Sequencias ( Ordem_Atendimento, Sequencia, "
                          "Data_Hora, Cod_Filial  )  VALUES (:numero,:sequencia,GetDate(),")
           + wholeNumber(codFilial, QStringLiteral("filial")) + QLatin1Char(')');
}

QVariant sequenceValue(const QString &sequencia)
{
    const qlonglong value = wholeNumber(sequencia, QStringLiteral("sequência")).toLongLong();
    if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
        return int(value);
    return value;
}

QString pendingCheck()
{
    return QStringLiteral("SELECT Ordem_Atendimento FROM QN_Agrupamento_Sequencias WHERE Ordem_Atendimento = :numero "
                          "AND Cod_Filial = :filial AND Sequencia = :sequencia");
}

QString zerar(const QString &ordemFilial, const QString &ordemOperador)
{
    // Every sale of the operator in the branch ends marked, as when all were
    // rewritten, but only those not marked yet are written: a press with
    // nothing left to clear writes nothing and holds the store's write lock
    // for a moment. Each alternative names the salesperson, so that an index
    // on (Ordem_Vendedor1, Ordem_Vendedor2) seeks all three.
    const QString operador = wholeNumber(ordemOperador, QStringLiteral("operador"));
    return QStringLiteral(" Update Movimento Set Ordem_Vendedor2 = 1 Where Ordem_Filial = ")
           + wholeNumber(ordemFilial, QStringLiteral("filial"))
           + QStringLiteral(" and (Ordem_Vendedor1 = %1 and "
                            "Ordem_Vendedor2 < 1 or Ordem_Vendedor1 = %1 and Ordem_Vendedor2 > 1 or "
                            "Ordem_Vendedor1 = %1 and Ordem_Vendedor2 is null)")
                 .arg(operador);
}

} // namespace GroupingSql
