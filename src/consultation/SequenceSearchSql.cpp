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
    // The module's tables have no index of ours: the branch's grouped
    // sequences are read once per filter, kept only for the days' sales (the
    // latest attendance of each), and joined; never looked up once per sale.
    // Only a cancelled sale looks for its redo, by Referencia_Interna's
    // index: the unary plus keeps a planner from walking the branch's
    // history by Ordem_Filial instead.
    s.text =
        QStringLiteral(
            " Select M.Sequencia, M.Data, M.Data_Efetivado_Financeiro, M.Efetivado_Financeiro, "
            "M.Desefetivado_Financeiro, M.Ordem_Vendedor2, M.Preco_Final_Somado, F.Codigo as Cod_Vendedor, "
            "F.Nome as Nome_Vendedor, C.Codigo as Cod_Cli, C.Nome as Nome_Cli, A_S.Atendimento, "
            "A_S.Data_Agrupamento, "
            " Case When M.Desefetivado_Financeiro = 1 Then (Select Max(R.Sequencia) From Movimento R "
            "Where R.Referencia_Interna = Cast(M.Sequencia as varchar(20)) and +R.Ordem_Filial = %1 "
            "and R.Efetivado_Financeiro = 1) End as Refeita "
            " From Movimento M Left Join Funcionarios F on F.Ordem = M.Ordem_Vendedor1 "
            " Left Join Cli_For C on C.Ordem = M.Ordem_Cli_For "
            " Left Join (Select G.Sequencia, Max(G.Ordem_Atendimento) as Atendimento, "
            "Max(G.Data_Hora) as Data_Agrupamento From QN_Agrupamento_Sequencias G Where G.Cod_Filial = %2 "
            "and G.Sequencia in (Select D.Sequencia From Movimento D Where D.Ordem_Filial = %1 "
            "and D.Data >= :inicioDia and D.Data < :fimDia) Group By G.Sequencia) A_S on A_S.Sequencia = M.Sequencia "
            " Where M.Ordem_Filial = %1 and M.Data >= :inicio and M.Data < :fim "
            " and M.Tipo_Operacao in ( 'VPC','VND' ) ")
            .arg(filial, cod);
    // Each placeholder once: every driver binds them by position.
    const QDateTime inicio(filter.first, QTime(0, 0));
    const QDateTime fim(filter.last.addDays(1), QTime(0, 0));
    s.params.append({QStringLiteral(":inicioDia"), inicio});
    s.params.append({QStringLiteral(":fimDia"), fim});
    s.params.append({QStringLiteral(":inicio"), inicio});
    s.params.append({QStringLiteral(":fim"), fim});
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
    s.text += QStringLiteral(" Order By M.Data Desc, M.Sequencia Desc");
    return s;
}

} // namespace SequenceSearchSql
