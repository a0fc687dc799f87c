/*
 * Builds the two query texts used at start-up: one for the active, unblocked branch with a given
 * code, and one for the Impressora_Agrupamento and Exibe_Preview settings of a branch order. Both
 * numbers pass through SqlValues::wholeNumber before being appended, while the computer name stays
 * as a :computador placeholder that the caller binds.
 */
#include "StartupSql.h"

#include "storage/SqlValues.h"

namespace StartupSql {

QString filial(const QString &codFilial)
{
    return QStringLiteral(
               " Select Ordem, Nome, Razao_Social, Endereco, Numero, Bairro, Fone, Fax, Cidade,  UF, CEP, CNPJ, "
               "Inscricao_Estadual, Inscricao_Municipal  From Filiais Where Inativo = 0 and Bloqueado = 0 and "
               "Codigo = ")
           + SqlValues::wholeNumber(codFilial, QStringLiteral("filial"));
}

QString impressoras(const QString &ordemFilial)
{
    return QStringLiteral(" Select Impressora_Agrupamento, Exibe_Preview From QN_Parametros_Impressoras  Where "
                          "Ordem_Filial = ")
           + SqlValues::wholeNumber(ordemFilial, QStringLiteral("filial"))
           + QStringLiteral(" and Computador = :computador");
}

} // namespace StartupSql
