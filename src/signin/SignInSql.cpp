/*
 * Builds the statement texts for the operator lookup, the branch check and the terminal register.
 * Numbers go through wholeNumber, which takes the value and a label naming what it is, and are
 * written into the text. The branch values, instance, version and computer are left as named
 * parameters for the caller to bind.
 */
#include "SignInSql.h"

#include "storage/SqlValues.h"

using SqlValues::wholeNumber;

namespace SignInSql {

QString operatorQuery(const QString &codigo)
{
    // Only active employees (Inativo = 0), joined to their user and profile rows.
    return QStringLiteral(" Select F.Ordem, F.Codigo, F.Apelido, F.Senha, P.Vendedor, P.Administrador, U.Perfil,    "
                          "P.Abrir_Modulo_Agrupamento_Seq, P.Visualiza_Agrupamento_Seq, P.Reemprime_Agrupamento_Seq,  "
                          "P.Visualiza_Param_Agrupamento_Seq    From Funcionarios F, QN_Usuarios U, QN_Perfil P    "
                          "where F.Codigo = U.Codigo and U.Perfil = P.Cod_Perfil and  F.Inativo = 0    and F.Codigo = ")
           + wholeNumber(codigo, QStringLiteral("usuário")) + QStringLiteral(" Order by F.Apelido");
}

QString branchQuery()
{
    return QStringLiteral(" Select * from QN_Filiais_Permitidas Where Cod_Filial = :filial and Cod_Usuario = :usuario");
}

QString terminalLookup(const QString &codTerminal)
{
    return QStringLiteral(" SELECT * FROM QN_Terminais WHERE Cod_Terminal = ")
           + wholeNumber(codTerminal, QStringLiteral("terminal")) + QStringLiteral(" and Instancia = :instancia");
}

// SET DATEFORMAT dmy runs in the same batch before the insert; Status_Terminal starts at '0' and
// the numbers go in as quoted text.
QString terminalInsert(const QString &codTerminal, const QString &codigo, const QString &codFilial)
{
    // The version text is ours; the numbers are checked, so the quoted form stays.
    return QStringLiteral(
               " SET DATEFORMAT dmy    INSERT INTO QN_Terminais ( Cod_Terminal, Status_Terminal, Cod_Usuario, "
               "Cod_Filial, Versao_Modulo, Computador, Instancia )  VALUES ('")
           + wholeNumber(codTerminal, QStringLiteral("terminal")) + QStringLiteral("','0','")
           + wholeNumber(codigo, QStringLiteral("usuário")) + QStringLiteral("','")
           + wholeNumber(codFilial, QStringLiteral("filial")) + QStringLiteral("',:versao,:computador,:instancia)");
}

// Removes only this branch's row of the terminal that carries this run's instance, which the
// caller binds.
QString terminalDelete(const QString &codFilial, const QString &codTerminal)
{
    return QStringLiteral(" Delete From QN_Terminais Where Cod_Filial = ")
           + wholeNumber(codFilial, QStringLiteral("filial")) + QStringLiteral(" and Cod_Terminal = ")
           + wholeNumber(codTerminal, QStringLiteral("terminal")) + QStringLiteral(" and Instancia = :instancia");
}

} // namespace SignInSql
