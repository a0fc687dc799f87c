/*
 * Builds the consultation's statements as plain text. Each spliced value passes through
 * wholeNumber with a label naming the field, and that label is what a refusal reports.
 * releaseRights is the exception: its int is formatted directly.
 */
#include "ConsultationSql.h"

#include "storage/SqlValues.h"

using SqlValues::wholeNumber;

namespace ConsultationSql {

namespace {

// Day first, matching the "Set DateFormat dmy" that opens the filter, so the server reads the day
// before the month.
QString dmyMidnight(const QDate &day)
{
    return day.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" 00:00:00");
}

// Labels used in wholeNumber's refusal; one label per kind of value, shared by every statement
// that splices it.
QString filial(const QString &value) { return wholeNumber(value, QStringLiteral("filial")); }
QString sequencia(const QString &value) { return wholeNumber(value, QStringLiteral("sequência")); }
QString atendimentoNumber(const QString &value) { return wholeNumber(value, QStringLiteral("atendimento")); }

} // namespace

// For first and last on the same day D, the range is Data_Hora >= 'D 00:00:00' and < 'D+1
// 00:00:00'. A first day later than the last gives an empty range, not an error.
QString filter(const QString &codFilial, const QDate &first, const QDate &last, const QString &operador)
{
    // Half-open on whole days: a sequence recorded in the first second of
    // the first day, or in the last second's fraction of the last, is in.
    // The attendance row is tied to the sequence's branch, so an operator
    // code never brings in another branch's attendance of the same number.
    QString text = QStringLiteral(" Set DateFormat dmy") + QString(76, QLatin1Char(' '))
                   + QStringLiteral("Select Distinct Atendimento From QN_Atendimento_Agrupado A_A, "
                                    "QN_Agrupamento_Sequencias A_S   Where A_A.Atendimento = A_S.Ordem_Atendimento "
                                    "and A_A.Cod_Filial = A_S.Cod_Filial and A_S.Cod_Filial = ")
                   + filial(codFilial) + QStringLiteral(" and Data_Hora >= '") + dmyMidnight(first)
                   + QStringLiteral("' and Data_Hora < '") + dmyMidnight(last.addDays(1)) + QLatin1Char('\'');
    // An empty operator adds no clause. A non-empty one is checked under the label "vendedor", on
    // its own line before the ordering.
    if (!operador.isEmpty())
        text += QStringLiteral("\n and Operador = ") + wholeNumber(operador, QStringLiteral("vendedor"));
    text += QStringLiteral("\n Order by Atendimento Desc");
    return text;
}

// Both the attendance number and the branch are checked. An attendance number repeated across
// branches yields only this branch's row.
QString header(const QString &atendimento, const QString &codFilial)
{
    return QStringLiteral(" Select F.Codigo, F.Nome, A_A.Obs From QN_Atendimento_Agrupado A_A, Funcionarios F  "
                          "Where A_A.Operador = F.Codigo and Atendimento = ")
           + atendimentoNumber(atendimento) + QStringLiteral(" and Cod_Filial = ") + filial(codFilial);
}

// Ordering by A_S.Ordem returns the sequences in the order they were grouped into the attendance.
QString sequences(const QString &codFilial, const QString &atendimento)
{
    return QStringLiteral(" Select A_S.Sequencia From QN_Atendimento_Agrupado A_A, QN_Agrupamento_Sequencias A_S  "
                          "Where A_A.Atendimento = A_S.Ordem_Atendimento and A_S.Cod_Filial = A_A.Cod_Filial  and "
                          "A_S.Cod_Filial = ")
           + filial(codFilial) + QStringLiteral(" and Atendimento = ") + atendimentoNumber(atendimento)
           + QStringLiteral(" Order by A_S.Ordem");
}

// Only a sequence not cancelled (Desefetivado_Financeiro = 0) yields a row, so an empty result
// means it was cancelled or does not exist.
QString standing(const QString &ordemFilial, const QString &seq)
{
    return QStringLiteral(" Select Sequencia From Movimento  Where Ordem_Filial = ") + filial(ordemFilial)
           + QStringLiteral(" and Desefetivado_Financeiro = 0  and Sequencia = ") + sequencia(seq);
}

QString redoOf(const QString &seq, const QString &ordemFilial)
{
    // Compared as the text the column holds: a number there would make the
    // server convert every reference of the branch, and fail on one with letters.
    return QStringLiteral(" Select Sequencia From Movimento where Referencia_Interna = '") + sequencia(seq)
           + QStringLiteral("' and Efetivado_Financeiro = 1 and Ordem_Filial = ") + filial(ordemFilial);
}

// Returns the effectivation timestamp of one sequence, read later by effectivationStatus.
QString effectivationDate(const QString &ordemFilial, const QString &seq)
{
    return QStringLiteral(" Select Data_Efetivado_Financeiro From Movimento Where Ordem_Filial = ")
           + filial(ordemFilial) + QStringLiteral(" and Sequencia = '") + sequencia(seq) + QLatin1Char('\'');
}

QString redoLookup(const QString &ordemFilial, const QString &seq)
{
    return QStringLiteral(" Select Sequencia From Movimento Where Ordem_Filial = ") + filial(ordemFilial)
           + QStringLiteral(" and Efetivado_Financeiro = 1  and Referencia_Interna = '") + sequencia(seq)
           + QLatin1Char('\'');
}

// Inactive staff are left out, so a code that belongs only to an inactive member finds nothing.
// The code is checked under the label "usuário".
QString staffByCode(const QString &codigo)
{
    return QStringLiteral(" Select Ordem, Apelido, Senha  From Funcionarios Where Inativo = 0 and Codigo = ")
           + wholeNumber(codigo, QStringLiteral("usuário"));
}

// Needs a matching QN_Usuarios row and a QN_Perfil row, so a staff member without a user or
// profile returns nothing. Ordem comes in as an int and is formatted directly.
QString releaseRights(int ordemLiberador)
{
    return QStringLiteral(" Select F.Ordem, F.Apelido, F.Senha, P.Administrador, P.Reemprime_Agrupamento_Seq  From "
                          "Funcionarios F, QN_Usuarios U, QN_Perfil P  where F.Codigo = U.Codigo and U.Perfil = "
                          "P.Cod_Perfil and F.Inativo = 0  and F.Ordem = ")
           + QString::number(ordemLiberador);
}

// Deleted lines (Linha_Excluida = 0) and cancelled movements are left out. Because grouping
// includes the unit price and the summed discount, one product sold at two prices shows as two
// rows. The "in (" list holds the single checked sequence.
QString products(const QString &ordemFilial, const QString &seq)
{
    return QStringLiteral(" Select Sum( MP.Quantidade ) Qtda, P.Nome, Sum(MP.Preco_Total_Sem_Desconto ) Total,  Sum( "
                          "MP.Preco_Final ) Final, Utilizou_Preco_Promocional, U.Nome Und,  Sum( P.Peso_Bruto * "
                          "MP.Quantidade ) Peso From Movimento_Prod_Serv MP, Prod_Serv P,  Movimento M, "
                          "Unidades_Venda U Where M.Ordem = MP.Ordem_Movimento and MP.Linha_Excluida = 0  and "
                          "MP.Ordem_Prod_Serv = P.Ordem and P.Ordem_Unidade_Venda = U.Ordem  and M.Ordem_Filial = ")
           + filial(ordemFilial) + QStringLiteral(" and M.Sequencia in (") + sequencia(seq)
           + QStringLiteral(") and M.Desefetivado_Financeiro = 0  Group By P.Codigo, P.Nome, MP.Preco_Unitario, "
                            "M.Desconto_Valor_Somado,  Utilizou_Preco_Promocional, U.Nome Order by P.Nome ");
}

} // namespace ConsultationSql
