#include "SequenceSearchSql.h"

#include "SequenceSearch.h"
#include "storage/SqlValues.h"

using SqlValues::wholeNumber;

namespace SequenceSearchSql {

Statement list(const QString &ordemFilial, const QString &codFilial, const SequenceFilter &filter)
{
    const QString filial = wholeNumber(ordemFilial, QStringLiteral("filial"));
    const QString cod = wholeNumber(codFilial, QStringLiteral("filial"));
    Statement s;
    // The range compares the bare column, so the index on (Ordem_Filial,
    // Data) seeks the days asked for instead of reading the branch's history.
    // The module's tables have no index of ours: one join reads the
    // branch's grouped sequences once per filter, not once per listed sale.
    // Only a cancelled sale looks for its redo.
    s.text = QStringLiteral(
                 " Select M.Sequencia, M.Data, M.Data_Efetivado_Financeiro, M.Efetivado_Financeiro, "
                 "M.Desefetivado_Financeiro, M.Ordem_Vendedor2, M.Preco_Final_Somado, F.Codigo as Cod_Vendedor, "
                 "F.Nome as Nome_Vendedor, C.Codigo as Cod_Cli, C.Nome as Nome_Cli, "
                 "A_S.Ordem_Atendimento as Atendimento, A_S.Data_Hora as Data_Agrupamento, "
                 " Case When M.Desefetivado_Financeiro = 1 Then (Select Max(R.Sequencia) From Movimento R "
                 "Where R.Ordem_Filial = %1 and R.Efetivado_Financeiro = 1 "
                 "and R.Referencia_Interna = Cast(M.Sequencia as varchar(20))) End as Refeita "
                 " From Movimento M Left Join Funcionarios F on F.Ordem = M.Ordem_Vendedor1 "
                 " Left Join Cli_For C on C.Ordem = M.Ordem_Cli_For "
                 " Left Join QN_Agrupamento_Sequencias A_S on A_S.Cod_Filial = %2 and A_S.Sequencia = M.Sequencia "
                 " Where M.Ordem_Filial = %1 and M.Data >= :inicio and M.Data < :fim "
                 " and M.Tipo_Operacao in ( 'VPC','VND' ) ")
                 .arg(filial, cod);
    s.params.append({QStringLiteral(":inicio"), QDateTime(filter.first, QTime(0, 0))});
    s.params.append({QStringLiteral(":fim"), QDateTime(filter.last.addDays(1), QTime(0, 0))});
    switch (filter.option) {
    case SequenceFilter::Option::Todas:
        break;
    case SequenceFilter::Option::Desefetivadas:
        s.text += QStringLiteral(" and M.Desefetivado_Financeiro = 1 ");
        break;
    case SequenceFilter::Option::SemAgrupamento:
        s.text += QStringLiteral(
            " and M.Efetivado_Financeiro = 1 and M.Desefetivado_Financeiro = 0 and M.Ordem_Vendedor2 = 0 ");
        break;
    }
    if (!filter.sequencia.isEmpty()) {
        s.text += QStringLiteral(" and M.Sequencia = :sequencia ");
        s.params.append(
            {QStringLiteral(":sequencia"), wholeNumber(filter.sequencia, QStringLiteral("sequência")).toLongLong()});
    }
    if (!filter.vendedor.isEmpty()) {
        s.text += QStringLiteral(" and F.Codigo = :vendedor ");
        s.params.append(
            {QStringLiteral(":vendedor"), wholeNumber(filter.vendedor, QStringLiteral("vendedor")).toLongLong()});
    }
    s.text += QStringLiteral(" Order By M.Data Desc, M.Sequencia Desc, A_S.Ordem Desc");
    return s;
}

} // namespace SequenceSearchSql
